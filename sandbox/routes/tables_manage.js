'use strict';
// The settings side of the floor: the floor plan (zones and tables with their places), creating,
// renaming and deleting tables and zones, and saving the places of moved tables. Reading needs a
// settings right; every change needs the PIN of someone of the branch who may edit the settings.
// Each change emits "table:updated", on which the tills reload their floor.

const crypto = require('crypto');
const { pinLookedUp } = require('../lib/pin_guard');
const { fail, text, bodyOf } = require('../lib/util');

const READ_RIGHTS = ['settings.view', 'settings.edit', 'settings.manage'];
const EDIT_RIGHTS = ['settings.edit', 'settings.manage'];
// A table is 1.4 cells wide on a 16-cell floor: its corner stops at 14.6, which snaps to 15. Rows go
// down to 200.
const MAX_X = 15;
const MAX_Y = 200;
const MAX_SEATS = 999;

function can(user, perm) {
  if (!user) return false;
  const perms = Array.isArray(user.perms) ? user.perms : [];
  return user.role === 'owner' || perms.includes('*') || perms.includes(perm);
}
const canAny = (user, perms) => perms.some((p) => can(user, p));

function inBranch(user, branchId) {
  if (user.branch_access === 'all') return true;
  return Array.isArray(user.branch_ids) ? user.branch_ids.includes(branchId) : user.branch_id === branchId;
}

const sameName = (a, b) => String(a || '').trim().toLocaleLowerCase('vi') === String(b || '').trim().toLocaleLowerCase('vi');

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const zoneList = () => state.data.zones || (state.data.zones = []);
  const tableList = () => state.data.tables || (state.data.tables = []);
  const zonesOf = (branchId) => zoneList().filter((z) => z.branch_id === branchId)
    .sort((a, b) => (a.sort ?? 0) - (b.sort ?? 0));
  const zoneOf = (branchId, id) => zonesOf(branchId).find((z) => z.id === id);

  const approverOf = (req, what) => {
    const pin = text(bodyOf(req), 'security_pin');
    if (!pin) fail(403, `Cần PIN quản lý để ${what}`);
    const approver = (state.data.users || []).find((u) => u.pin === pin && u.active !== false
      && inBranch(u, req.branchId) && canAny(u, EDIT_RIGHTS));
    pinLookedUp(state, pin, approver);
    if (!approver) fail(403, `Mã PIN không đúng hoặc không có quyền ${what}`);
    return approver;
  };
  const floorChanged = (branchId, reason, extra = {}) => pos.emit(branchId, 'table:updated', { reason, ...extra });

  const planView = (t) => ({
    id: t.id, code: t.code, name: t.name, seats: t.seats, zone_id: t.zone_id ?? null, zone: t.zone ?? null,
    pos_x: typeof t.pos_x === 'number' ? t.pos_x : -1, pos_y: typeof t.pos_y === 'number' ? t.pos_y : -1,
  });

  router.get('/settings/floor-plan', staff, (req, res) => {
    if (!canAny(req.user, READ_RIGHTS)) fail(403, 'Tài khoản không có quyền xem cấu hình bàn');
    res.json({
      zones: zonesOf(req.branchId).map((z) => ({ id: z.id, name: z.name, sort: z.sort })),
      tables: pos.tablesOf(req.branchId).map(planView),
    });
  });

  // ---- zones

  router.post('/settings/zones', staff, (req, res) => {
    const name = text(bodyOf(req), 'name', { required: true, allowEmpty: false, max: 60 }).trim();
    approverOf(req, 'sửa khu vực');
    if (zonesOf(req.branchId).some((z) => sameName(z.name, name))) fail(409, `Khu vực "${name}" đã có`);
    const zone = { id: `z-${crypto.randomBytes(4).toString('hex')}`, name, branch_id: req.branchId, sort: nextSort(req.branchId) };
    zoneList().push(zone);
    floorChanged(req.branchId, 'zone_created', { zone_id: zone.id });
    res.json({ id: zone.id, name: zone.name, sort: zone.sort });
  });

  const nextSort = (branchId) => zonesOf(branchId).reduce((m, z) => Math.max(m, z.sort ?? 0), 0) + 1;

  // The zone's tables stay, without a zone and off the plan.
  router.post('/settings/zones/:id/delete', staff, (req, res) => {
    const zone = zoneOf(req.branchId, req.params.id);
    if (!zone) fail(404, `Không tìm thấy khu vực ${req.params.id}`);
    approverOf(req, 'sửa khu vực');
    const freed = [];
    for (const t of pos.tablesOf(req.branchId)) {
      if (t.zone_id !== zone.id) continue;
      Object.assign(t, { zone_id: null, zone: null, pos_x: -1, pos_y: -1 });
      freed.push(t.id);
    }
    state.data.zones = zoneList().filter((z) => z !== zone);
    floorChanged(req.branchId, 'zone_deleted', { zone_id: zone.id });
    res.json({ ok: true, freed_table_ids: freed });
  });

  // ---- tables

  // {"zone" (a zone's name; a new name makes the zone), "code", "seats"}: checked in full first.
  // An update keeps what its body leaves out, so a save changes only what the manager changed.
  const tableFields = (req, existing) => {
    const body = bodyOf(req);
    const kept = (key) => existing && body[key] === undefined;
    const zone = kept('zone') ? existing.zone : text(body, 'zone', { required: true, allowEmpty: false, max: 60 }).trim();
    const code = kept('code') ? existing.code : text(body, 'code', { required: true, allowEmpty: false, max: 20 }).trim();
    const seats = kept('seats') ? existing.seats : body.seats;
    if (typeof seats !== 'number' || !Number.isInteger(seats) || seats < 0 || seats > MAX_SEATS) {
      fail(400, `Số chỗ ngồi phải là số nguyên từ 0 đến ${MAX_SEATS}`);
    }
    const twin = pos.tablesOf(req.branchId).find((t) => t !== existing && sameName(t.code, code));
    if (twin) fail(409, `Bàn ${code} đã có`);
    return { zone, code, seats };
  };
  const zoneNamed = (branchId, name) => {
    let zone = zonesOf(branchId).find((z) => sameName(z.name, name));
    if (!zone) {
      zone = { id: `z-${crypto.randomBytes(4).toString('hex')}`, name, branch_id: branchId, sort: nextSort(branchId) };
      zoneList().push(zone);
    }
    return zone;
  };
  const tableOrFail = (req) => {
    const t = pos.table(req.branchId, req.params.id);
    if (!t) fail(404, `Không tìm thấy bàn ${req.params.id}`);
    return t;
  };

  router.post('/settings/tables', staff, (req, res) => {
    const fields = tableFields(req, null);
    approverOf(req, 'sửa bàn');
    const zone = zoneNamed(req.branchId, fields.zone);
    const table = {
      id: `t-${crypto.randomBytes(4).toString('hex')}`, code: fields.code, name: `Bàn ${fields.code}`,
      zone_id: zone.id, zone: zone.name, branch_id: req.branchId, pos_x: -1, pos_y: -1, seats: fields.seats,
    };
    tableList().push(table);
    floorChanged(req.branchId, 'table_created', { table_id: table.id });
    res.json(planView(table));
  });

  // A table moved to another zone leaves its place on the old zone's plan.
  router.post('/settings/tables/:id/update', staff, (req, res) => {
    const table = tableOrFail(req);
    const fields = tableFields(req, table);
    approverOf(req, 'sửa bàn');
    const zone = zoneNamed(req.branchId, fields.zone);
    if (zone.id !== table.zone_id) Object.assign(table, { pos_x: -1, pos_y: -1 });
    Object.assign(table, { code: fields.code, name: `Bàn ${fields.code}`, seats: fields.seats, zone_id: zone.id, zone: zone.name });
    floorChanged(req.branchId, 'table_updated', { table_id: table.id });
    res.json(planView(table));
  });

  router.post('/settings/tables/:id/delete', staff, (req, res) => {
    const table = tableOrFail(req);
    approverOf(req, 'xóa bàn');
    if (pos.openOrdersOf(req.branchId, table.id).length) fail(409, `Bàn ${table.code} đang có khách, không xóa được`);
    state.data.tables = tableList().filter((t) => t !== table);
    floorChanged(req.branchId, 'table_deleted', { table_id: table.id });
    res.json({ ok: true });
  });

  // {"positions": [{"id", "pos_x", "pos_y", "zone_id"?}]}: all or nothing. A negative "pos_x" takes
  // the table off the plan (stored as -1, -1).
  router.post('/settings/tables/positions', staff, (req, res) => {
    const body = bodyOf(req);
    const list = body.positions;
    if (!Array.isArray(list)) fail(400, '"positions" phải là danh sách');
    const changes = list.map((p, i) => {
      if (p === null || typeof p !== 'object' || Array.isArray(p)) fail(400, `positions[${i}] không hợp lệ`);
      const table = pos.table(req.branchId, String(p.id ?? ''));
      if (!table) fail(404, `Không tìm thấy bàn ${p.id}`);
      const { pos_x: x, pos_y: y } = p;
      if (typeof x !== 'number' || !Number.isFinite(x) || typeof y !== 'number' || !Number.isFinite(y)) {
        fail(400, `Vị trí của bàn ${table.code} phải là số`);
      }
      const off = x < 0;
      if (!off && (x > MAX_X || y < 0 || y > MAX_Y)) fail(400, `Vị trí của bàn ${table.code} nằm ngoài sơ đồ`);
      let zone = null;
      if (p.zone_id !== undefined && p.zone_id !== null && String(p.zone_id) !== '') {
        zone = zoneOf(req.branchId, String(p.zone_id));
        if (!zone) fail(400, `Không tìm thấy khu vực ${p.zone_id}`);
      }
      return { table, x: off ? -1 : x, y: off ? -1 : y, zone };
    });
    approverOf(req, 'lưu sơ đồ bàn');
    for (const c of changes) {
      Object.assign(c.table, { pos_x: c.x, pos_y: c.y });
      if (c.zone) Object.assign(c.table, { zone_id: c.zone.id, zone: c.zone.name });
    }
    if (changes.length) floorChanged(req.branchId, 'floor_plan', { table_ids: changes.map((c) => c.table.id) });
    res.json({ ok: true, updated: changes.length });
  });
}

module.exports = { register };
