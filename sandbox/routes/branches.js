'use strict';
// The branches of the settings screen and the customer display's advertisement pictures. Reading the
// branches needs a settings right, changing them the right to edit settings (no manager PIN); a code
// names one branch only. Pictures are images only, stored in memory and public, as the server's
// uploads are.

const crypto = require('crypto');
const { fail, text, bodyOf, isObject } = require('../lib/util');

const READ_RIGHTS = ['settings.view', 'settings.edit', 'settings.manage'];
const EDIT_RIGHTS = ['settings.edit', 'settings.manage'];
const MODULES = ['fnb', 'retail', 'kds'];
const ADDRESS_KEYS = ['address', 'address_detail', 'address_ward', 'address_province', 'ward_code', 'province_code'];
const PICTURE_TYPES = new Map([
  ['image/png', 'png'], ['image/jpeg', 'jpg'], ['image/webp', 'webp'], ['image/gif', 'gif'], ['image/bmp', 'bmp'],
]);
const PICTURE_MAX_BYTES = 20 * 1024 * 1024;

function can(user, perm) {
  if (!user) return false;
  const perms = Array.isArray(user.perms) ? user.perms : [];
  return user.role === 'owner' || perms.includes('*') || perms.includes(perm);
}
const canAny = (user, perms) => perms.some((p) => can(user, p));

// The fields a create or update sends, checked; `existing` keeps what the body leaves out.
function branchFields(body, existing) {
  const fields = {};
  if (!existing || body.name !== undefined) {
    fields.name = text(body, 'name', { required: !existing, allowEmpty: false, max: 200 }).trim();
  }
  if (!existing || body.code !== undefined) fields.code = text(body, 'code', { max: 40 }).trim();
  for (const key of ADDRESS_KEYS) {
    if (!existing || body[key] !== undefined) fields[key] = text(body, key, { max: 500 }).trim();
  }
  if (body.active !== undefined) {
    if (typeof body.active !== 'boolean') fail(400, '"active" phải là true hoặc false');
    fields.active = body.active;
  } else if (!existing) {
    fields.active = true;
  }
  if (body.sales_modules !== undefined) {
    if (!isObject(body.sales_modules)) fail(400, '"sales_modules" phải là đối tượng');
    const modules = {};
    for (const [key, value] of Object.entries(body.sales_modules)) {
      if (!MODULES.includes(key)) fail(400, `Module "${key}" không tồn tại`);
      if (typeof value !== 'boolean') fail(400, `"sales_modules.${key}" phải là true hoặc false`);
      modules[key] = value;
    }
    fields.sales_modules = { ...((existing && existing.sales_modules) || {}), ...modules };
  } else if (!existing) {
    fields.sales_modules = { fnb: true, retail: true, kds: true };
  }
  return fields;
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const branches = () => state.data.branches || [];

  state.onReset((s) => {
    s.displayPictures = new Map();
  });

  const needs = (req, rights, what) => {
    if (!canAny(req.user, rights)) fail(403, `Tài khoản không có quyền ${what}`);
  };
  const codeTaken = (code, except) => code && branches().some((b) => b !== except && String(b.code || '').toLowerCase() === code.toLowerCase());

  router.get('/settings/branches', staff, (req, res) => {
    needs(req, READ_RIGHTS, 'xem chi nhánh');
    res.json(branches());
  });

  router.post('/settings/branches', staff, (req, res) => {
    needs(req, EDIT_RIGHTS, 'sửa chi nhánh');
    const fields = branchFields(bodyOf(req), null);
    if (codeTaken(fields.code)) fail(409, `Mã chi nhánh "${fields.code}" đã có`);
    const base = (fields.code || 'cn').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') || 'cn';
    let id = base;
    for (let n = 2; branches().some((b) => b.id === id); n += 1) id = `${base}-${n}`;
    const branch = { id, ...fields };
    state.data.branches = [...branches(), branch];
    pos.emitAll('settings:updated', { keys: ['branches', 'sales_modules'] });
    res.json(branch);
  });

  router.post('/settings/branches/:id/update', staff, (req, res) => {
    needs(req, EDIT_RIGHTS, 'sửa chi nhánh');
    const branch = branches().find((b) => b.id === req.params.id);
    if (!branch) fail(404, 'Không tìm thấy chi nhánh');
    const fields = branchFields(bodyOf(req), branch);
    if (fields.code !== undefined && codeTaken(fields.code, branch)) fail(409, `Mã chi nhánh "${fields.code}" đã có`);
    const switched = fields.sales_modules !== undefined
      && JSON.stringify(fields.sales_modules) !== JSON.stringify(branch.sales_modules || {});
    Object.assign(branch, fields);
    // The tills reload their modules on "sales_modules": a switch reaches every device of the branch.
    pos.emitAll('settings:updated', { keys: switched ? ['branches', 'sales_modules'] : ['branches'] });
    res.json(branch);
  });

  router.post('/settings/customer-display/image-upload', staff, (req, res) => {
    needs(req, EDIT_RIGHTS, 'sửa cấu hình');
    const body = bodyOf(req);
    const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 });
    const mime = text(body, 'mime_type', { required: true, allowEmpty: false });
    const data = text(body, 'data', { required: true, allowEmpty: false, max: 64 * 1024 * 1024 });
    const ext = PICTURE_TYPES.get(mime);
    if (!ext) fail(400, `Định dạng ảnh "${mime}" không hỗ trợ`);
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 !== 0) fail(400, '"data" không phải base64');
    const bytes = Buffer.from(data, 'base64');
    if (!bytes.length) fail(400, 'Ảnh rỗng');
    if (bytes.length > PICTURE_MAX_BYTES) fail(413, 'Ảnh tối đa 20MB');
    const file = `${crypto.randomBytes(6).toString('hex')}.${ext}`;
    state.displayPictures.set(file, { mime, bytes, name });
    res.json({ url: `/api/settings/customer-display/images/${file}` });
  });

  // The display process reads them before anyone signs in.
  router.get('/settings/customer-display/images/:file', (req, res) => {
    const found = state.displayPictures.get(req.params.file);
    if (!found) fail(404, 'Không tìm thấy ảnh');
    res.type(found.mime).send(found.bytes);
  });
}

module.exports = { register, branchFields };
