'use strict';
// Creating and changing the branch's warehouses from the settings ("Kho & kênh bán"): every write
// needs a manager's PIN (`security_pin`), an update carries the `version` it was read at (without it
// 428) and is refused with the current record when someone saved in between (409), and a create needs
// an Idempotency-Key (400 without): sent again with the same key (a lost reply) it makes one warehouse
// only (lib/idempotency.js).

const { fail, bodyOf, text, isObject, versionRequired } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');

const TYPES = ['retail', 'kitchen'];

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;
  state.onReset((s) => {
    for (const w of s.data.warehouses || []) w.version = w.version ?? 1;
  });

  const mayWrite = (user) => can(user, 'settings.edit') || can(user, 'warehouse.create');

  // The fields of a create or update, all checked before anything changes.
  const fieldsOf = (req, body, self) => {
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 120 }).trim();
    let code = text(body, 'code', { max: 40 }).trim();
    const type = body.type === undefined ? 'retail' : body.type;
    if (!TYPES.includes(type)) fail(400, `Loại kho "${type}" không hợp lệ`);
    if (body.active !== undefined && typeof body.active !== 'boolean') fail(400, '"active" phải là true hoặc false');
    const channels = body.sales_channels === undefined ? [] : body.sales_channels;
    if (!Array.isArray(channels) || channels.some((c) => typeof c !== 'string' || !c)) {
      fail(400, '"sales_channels" phải là danh sách mã kênh');
    }
    if (body.sort !== undefined && !(Number.isInteger(body.sort))) fail(400, '"sort" phải là số nguyên');
    const mine = (data().warehouses || []).filter((w) => w.branch_id === req.branchId && w !== self);
    if (!code) {
      // The server makes a code when none is given.
      for (let n = mine.length + 1; ; n++) {
        const made = `K${String(n).padStart(2, '0')}`;
        if (!mine.some((w) => w.code === made)) { code = made; break; }
      }
    }
    if (mine.some((w) => String(w.code).toLowerCase() === code.toLowerCase())) fail(409, `Mã kho "${code}" đã có`);
    const out = { name, code, type, active: body.active ?? true, sales_channels: [...new Set(channels)] };
    if (body.sort !== undefined) out.sort = body.sort;
    return out;
  };

  const guard = (req, body) => {
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền sửa kho');
    if (!isObject(body)) fail(400, 'Thân yêu cầu phải là đối tượng');
    if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) fail(403, 'Mã PIN quản lý không đúng');
  };

  router.post('/warehouses', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    guard(req, body);
    const fields = fieldsOf(req, body, null);
    const list = (data().warehouses ||= []);
    const w = { id: `wh-${Date.now().toString(36)}-${list.length + 1}`, branch_id: req.branchId, ...fields, version: 1 };
    if (w.sort === undefined) w.sort = list.filter((x) => x.branch_id === req.branchId).length + 1;
    list.push(w);
    pos.emitAll('warehouses:updated', { id: w.id });
    res.json({ ...w });
  });

  router.post('/warehouses/:id/update', staff, (req, res) => {
    const body = bodyOf(req);
    guard(req, body);
    const w = (data().warehouses || []).find((x) => x.id === req.params.id && x.branch_id === req.branchId);
    if (!w) fail(404, `Không tìm thấy kho ${req.params.id}`);
    versionRequired(body.version, w.version, { ...w }, 'Kho');
    const fields = fieldsOf(req, body, w);
    // A sort left out keeps the stored one.
    Object.assign(w, fields, { version: (w.version ?? 1) + 1 });
    pos.emitAll('warehouses:updated', { id: w.id });
    res.json({ ...w });
  });
}

module.exports = { register };
