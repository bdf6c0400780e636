'use strict';
// Promotion programs written from the settings: create, update, switch and delete, each behind the PIN
// of someone of the branch who may edit settings (the list is in catalogue.js). What is stored here is
// exactly what the counters price with (lib/pos.js), so a program made in the settings is the one the
// tills offer. A create needs its Idempotency-Key (a repeat is answered once, lib/idempotency.js); an
// update, switch or delete needs the `version` the client read (428 without it) and is refused with
// the current program when it changed since (409). Every change, the card's switch included, raises
// the version.

const { fail, bodyOf, text, integer, bool, object, nowIso, versionRequired } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { checkProgramTimes } = require('../lib/program_rules');

const SCOPES = ['order', 'sku', 'all_sku', 'combo'];
const TYPES = { order: ['pct', 'amount'], sku: ['pct', 'amount', 'buy_x_get_1'], all_sku: ['pct', 'amount', 'buy_x_get_1'], combo: ['fixed', 'amount', 'pct'] };
const PROGRAM_TYPES = ['QA_TESTING', 'KITCHEN_USE', 'PRODUCTION_USE'];

function ints(obj, key, min, max) {
  const v = obj[key];
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v) || v.some((x) => !Number.isInteger(x) || x < min || x > max)) {
    fail(400, `"schedule.${key}" phải là danh sách số từ ${min} đến ${max}`);
  }
  return [...new Set(v)].sort((a, b) => a - b);
}

function texts(obj, key) {
  const v = obj[key];
  if (v === undefined || v === null) return [];
  if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) fail(400, `"scope_config.${key}" phải là danh sách chuỗi`);
  return v.map((x) => x.trim()).filter(Boolean);
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;

  const authorise = (req, body) => {
    const pin = text(body, 'security_pin');
    if (!pin) fail(403, 'Cần PIN quản lý để lưu CTKM', { code: 'manager_pin_required' });
    if (!pos.pinHolder(req.branchId, pin, 'settings.edit')) fail(403, 'Mã PIN không đúng hoặc không có quyền sửa CTKM');
  };

  // The whole program from a save's body; anything malformed refuses the save before anything changes.
  const program = (body) => {
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 200 }).trim();
    const scope = text(body, 'scope', { required: true });
    if (!SCOPES.includes(scope)) fail(400, `Phạm vi "${scope}" không hợp lệ`);
    const type = text(body, 'type', { required: true });
    if (!TYPES[scope].includes(type)) fail(400, `Hình thức "${type}" không dùng được cho phạm vi "${scope}"`);
    const value = integer(body, 'value', { required: true, min: 0 });
    if (type === 'pct' && value > 100) fail(400, 'Phần trăm giảm không được quá 100');
    if (type === 'buy_x_get_1' && value < 1) fail(400, '"Mua X" phải từ 1');
    const minTotal = integer(body, 'min_total', { min: 0 });
    let skuId = null;
    let lotNo = null;
    if (scope === 'sku') {
      skuId = text(body, 'sku_id', { required: true, allowEmpty: false });
      if (!(data().skus || []).some((s) => s.id === skuId)) fail(400, `Không tìm thấy SKU ${skuId}`);
      lotNo = text(body, 'lot_no').trim();
    }
    const s = object(body, 'schedule') || {};
    const mode = s.birthdayMode ?? 'off';
    if (!['off', 'day', 'month'].includes(mode)) fail(400, '"schedule.birthdayMode" không hợp lệ');
    const limit = s.usageLimit ?? 'unlimited';
    if (!['unlimited', 'once'].includes(limit)) fail(400, '"schedule.usageLimit" không hợp lệ');
    const schedule = {
      months: ints(s, 'months', 1, 12), monthDays: ints(s, 'monthDays', 1, 31), weekdays: ints(s, 'weekdays', 1, 7),
      timeStart: text(s, 'timeStart').trim(), timeEnd: text(s, 'timeEnd').trim(), birthdayMode: mode, usageLimit: limit,
    };
    const c = object(body, 'scope_config') || {};
    const scopeConfig = { branches: texts(c, 'branches'), customerGroups: texts(c, 'customerGroups'), staffIds: texts(c, 'staffIds') };
    if (scope === 'combo') {
      scopeConfig.skus = texts(c, 'skus');
      scopeConfig.groups = texts(c, 'groups');
      if (!scopeConfig.skus.length && !scopeConfig.groups.length) fail(400, 'Combo cần chọn ít nhất 1 SKU hoặc 1 nhóm hàng');
      scopeConfig.qty = integer(c, 'qty', { required: true, min: 1 });
    }
    const internal = bool(body, 'is_internal_use');
    const out = {
      name, code: text(body, 'code', { max: 40 }).trim().toUpperCase(), scope, sku_id: skuId, lot_no: lotNo, type, value,
      min_total: minTotal, active: bool(body, 'active', { fallback: true }),
      starts_at: text(body, 'starts_at').trim(), ends_at: text(body, 'ends_at').trim(), note: text(body, 'note').trim(),
      schedule, scope_config: scopeConfig, is_internal_use: internal,
    };
    checkProgramTimes(out);
    if (internal) {
      const pt = text(body, 'program_type') || 'PRODUCTION_USE';
      if (!PROGRAM_TYPES.includes(pt)) fail(400, `"program_type" không hợp lệ`);
      out.program_type = pt;
    }
    const cn = text(body, 'compliance_note').trim();
    if (cn) out.compliance_note = cn;
    const ar = text(body, 'approval_reference').trim();
    if (ar) out.approval_reference = ar;
    if (skuId) out.sku_name = ((data().skus || []).find((x) => x.id === skuId) || {}).name || '';
    return out;
  };

  const codeTaken = (code, exceptId) => (data().vouchers || []).some((v) => v.id !== exceptId && String(v.code || '').toUpperCase() === code);

  router.post('/vouchers', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    const made = program(body);
    authorise(req, body);
    if (!made.code) {
      let n = (data().vouchers || []).length + 1;
      while (codeTaken(`KM${String(n).padStart(4, '0')}`)) n += 1;
      made.code = `KM${String(n).padStart(4, '0')}`;
    }
    if (codeTaken(made.code)) fail(409, `Mã voucher ${made.code} đã có`, { code: 'duplicate_code' });
    const v = { id: `v-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 6)}`, ...made, version: 1, updated_at: nowIso() };
    if (!data().vouchers) data().vouchers = [];
    data().vouchers.push(v);
    pos.emitAll('vouchers:updated', { id: v.id });
    res.status(201).json(v);
  });

  const found = (id) => {
    const v = pos.voucher(id);
    if (!v) fail(404, `Không tìm thấy CTKM ${id}`);
    return v;
  };

  router.post('/vouchers/:id/update', staff, (req, res) => {
    const body = bodyOf(req);
    const v = found(req.params.id);
    const made = program(body);
    authorise(req, body);
    versionRequired(body.version, v.version, v, 'Chương trình khuyến mại');
    if (!made.code) made.code = v.code;
    if (codeTaken(made.code, v.id)) fail(409, `Mã voucher ${made.code} đã có`, { code: 'duplicate_code' });
    for (const k of ['program_type', 'compliance_note', 'approval_reference', 'sku_name']) delete v[k];
    Object.assign(v, made, { version: (Number(v.version) || 0) + 1, updated_at: nowIso() });
    pos.emitAll('vouchers:updated', { id: v.id });
    res.json(v);
  });

  // The card's switch: a change like any other, so a save made from an older copy cannot undo it.
  router.post('/vouchers/:id/toggle', staff, (req, res) => {
    const body = bodyOf(req);
    const active = bool(body, 'active', { required: true });
    const v = found(req.params.id);
    if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) fail(403, 'Cần PIN quản lý để bật/tắt CTKM');
    versionRequired(body.version, v.version, v, 'Chương trình khuyến mại');
    Object.assign(v, { active, version: (Number(v.version) || 0) + 1, updated_at: nowIso() });
    pos.emitAll('vouchers:updated', { id: v.id, active });
    res.json({ ...v });
  });

  router.post('/vouchers/:id/delete', staff, (req, res) => {
    const body = bodyOf(req);
    const v = found(req.params.id);
    authorise(req, body);
    versionRequired(body.version, v.version, v, 'Chương trình khuyến mại');
    data().vouchers = data().vouchers.filter((x) => x.id !== v.id);
    pos.emitAll('vouchers:updated', { id: v.id, deleted: true });
    res.json({ ok: true, id: v.id });
  });
}

module.exports = { register };
