'use strict';
// Staff accounts, roles and the permission catalog of the settings screen. Reading needs a settings
// right; every change needs the PIN of someone of the branch who holds the staff (or roles) right,
// and nobody grants a permission the approver does not hold, so a cashier cannot raise his own
// rights. Accounts that follow their role take the role's new defaults; signed-in users are checked
// against their account on every request, so a change holds at once.

const crypto = require('crypto');
const { pinLookedUp } = require('../lib/pin_guard');
const { fail, text, bool, textList, bodyOf } = require('../lib/util');
const { publicUser } = require('./auth');

const LANGS = new Set(['vi', 'en', 'zh']);
const AVATAR_TYPES = new Map([
  ['image/png', 'png'], ['image/jpeg', 'jpg'], ['image/webp', 'webp'], ['image/gif', 'gif'],
  ['image/bmp', 'bmp'], ['image/tiff', 'tif'], ['image/heic', 'heic'], ['image/heif', 'heif'],
]);
const AVATAR_MAX_BYTES = 20 * 1024 * 1024;

function can(user, perm) {
  if (!user) return false;
  const perms = Array.isArray(user.perms) ? user.perms : [];
  return user.role === 'owner' || perms.includes('*') || perms.includes(perm);
}
const canAny = (user, perms) => perms.some((p) => can(user, p));
const STAFF_RIGHTS = ['settings.users', 'settings.edit', 'settings.manage'];
const ROLE_RIGHTS = ['settings.perms', 'settings.edit', 'settings.manage'];
const READ_RIGHTS = ['settings.users', 'settings.perms', 'settings.view', 'settings.edit', 'settings.manage'];

function inBranch(user, branchId) {
  if (user.branch_access === 'all') return true;
  return Array.isArray(user.branch_ids) ? user.branch_ids.includes(branchId) : user.branch_id === branchId;
}

const sameSet = (a, b) => a.length === b.length && [...a].sort().join('\n') === [...b].sort().join('\n');

function register(router, ctx) {
  const { state, staff, pos } = ctx;
  const users = () => state.data.users || [];
  const permissions = () => state.data.permissions || { catalog: [], roles: [] };
  const roles = () => permissions().roles;
  const roleOf = (key) => roles().find((r) => r.key === key);
  const catalogKeys = () => new Set(permissions().catalog.map((c) => c.key));

  state.onReset((s) => {
    s.avatars = new Map();
  });

  // An account follows its role while it holds exactly the role's defaults.
  const customized = (user) => {
    const role = roleOf(user.role);
    if (!role || user.role === 'owner') return false;
    return !sameSet(user.perms || [], role.perms || []);
  };
  const view = (user) => ({ ...publicUser(user), customized: customized(user) });

  // The branch's holder of one of `rights` whose PIN this is.
  const approverOf = (req, rights, what) => {
    const pin = text(bodyOf(req), 'security_pin');
    if (!pin) fail(403, `Cần PIN quản lý để ${what}`);
    const approver = users().find((u) => u.pin === pin && u.active !== false && inBranch(u, req.branchId) && canAny(u, rights));
    pinLookedUp(state, pin, approver);
    if (!approver) fail(403, `Mã PIN không đúng hoặc không có quyền ${what}`);
    return approver;
  };
  // Nobody grants what he does not hold himself.
  const checkGrant = (approver, before, after) => {
    const added = after.filter((p) => !before.includes(p));
    const beyond = added.filter((p) => !can(approver, p));
    if (beyond.length) fail(403, `Người duyệt không có quyền ${beyond.join(', ')} nên không thể cấp`);
  };
  // The mirror of the grant rule: nobody changes an account or a role holding a right he lacks.
  const checkHolds = (approver, holder, what) => {
    const lacking = (holder.perms || []).filter((p) => !can(approver, p));
    if (holder.role === 'owner' && !can(approver, '*')) lacking.unshift('*');
    if (lacking.length) fail(403, `Người duyệt không có quyền ${[...new Set(lacking)].join(', ')} nên không thể sửa ${what}`);
  };
  // The branches an account works in: a PIN must name one person in each of them.
  const branchesOf = (user) => {
    if (user.branch_access === 'all') return (state.data.branches || []).map((b) => b.id);
    return Array.isArray(user.branch_ids) ? user.branch_ids : [user.branch_id];
  };
  const pinTaken = (pin, account) => {
    const where = branchesOf(account);
    return users().some((u) => u.id !== account.id && u.pin === pin && where.some((b) => inBranch(u, b)));
  };
  // Tills of these accounts read their rights again, so their buttons follow at once.
  const rightsChanged = (ids) => {
    if (ids.length && pos) pos.emitAll('staff:rights_changed', { user_ids: ids });
  };
  const permsOf = (body) => {
    const perms = textList(body, 'perms');
    const known = catalogKeys();
    const unknown = perms.filter((p) => !known.has(p));
    if (unknown.length) fail(400, `Quyền không tồn tại: ${unknown.join(', ')}`);
    return perms;
  };
  const readable = (req) => {
    if (!canAny(req.user, READ_RIGHTS)) fail(403, 'Tài khoản không có quyền xem nhân sự và phân quyền');
  };

  router.get('/settings/users', staff, (req, res) => {
    readable(req);
    res.json(users().map(view));
  });

  router.get('/settings/permissions', staff, (req, res) => {
    readable(req);
    res.json(permissions());
  });

  // The fields of a create or an update, checked in full before anything changes.
  const accountFields = (req, existing) => {
    const body = bodyOf(req);
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 120 }).trim();
    const username = text(body, 'username', { required: true, allowEmpty: false, max: 60 }).trim();
    const pin = text(body, 'pin');
    if (!existing && !pin) fail(400, 'Thiếu "pin"');
    if (pin && !/^[0-9]{4}$/.test(pin)) fail(400, 'Mã PIN phải đúng 4 chữ số');
    const role = text(body, 'role', { required: true, allowEmpty: false });
    if (!roleOf(role) && !(existing && existing.role === role)) fail(400, `Vai trò "${role}" không tồn tại`);
    const lang = text(body, 'lang') || 'vi';
    if (!LANGS.has(lang)) fail(400, `Ngôn ngữ "${lang}" không hỗ trợ`);
    const avatar = text(body, 'avatar', { max: 2000 });
    const active = body.active === undefined ? undefined : bool(body, 'active');
    const perms = permsOf(body);
    if (existing && username.toLowerCase() !== String(existing.username || '').toLowerCase()) {
      fail(400, 'Không đổi được tên đăng nhập');
    }
    if (!existing && users().some((u) => String(u.username || '').toLowerCase() === username.toLowerCase())) {
      fail(409, `Tên đăng nhập "${username}" đã có`);
    }
    return { name, username, pin, role, lang, avatar, active, perms };
  };
  const guardOwner = (approver, fields, existing) => {
    const touchesOwner = fields.role === 'owner' || (existing && existing.role === 'owner');
    if (touchesOwner && approver.role !== 'owner') fail(403, 'Chỉ Admin mới sửa được tài khoản Admin');
    if (existing && existing.role === 'owner' && fields.role !== 'owner') fail(400, 'Không đổi được vai trò của Admin');
  };

  router.post('/settings/users', staff, (req, res) => {
    const fields = accountFields(req, null);
    const approver = approverOf(req, STAFF_RIGHTS, 'quản lý nhân viên');
    guardOwner(approver, fields, null);
    checkGrant(approver, [], fields.perms);
    if (pinTaken(fields.pin, { branch_ids: [req.branchId], branch_access: 'list' })) fail(409, 'Mã PIN đã được nhân viên khác dùng');
    const user = {
      id: `u-${crypto.randomBytes(4).toString('hex')}`,
      username: fields.username,
      name: fields.name,
      role: fields.role,
      pin: fields.pin,
      lang: fields.lang,
      perms: fields.perms,
      avatar: fields.avatar,
      active: fields.active === undefined ? true : fields.active,
      branch_id: req.branchId,
      branch_ids: [req.branchId],
      branch_access: 'list',
    };
    users().push(user);
    res.json(view(user));
  });

  router.post('/settings/users/:id/update', staff, (req, res) => {
    const user = users().find((u) => u.id === req.params.id);
    if (!user) fail(404, 'Không tìm thấy nhân viên');
    const fields = accountFields(req, user);
    const approver = approverOf(req, STAFF_RIGHTS, 'quản lý nhân viên');
    guardOwner(approver, fields, user);
    checkHolds(approver, user, 'tài khoản này');
    checkGrant(approver, user.perms || [], fields.perms);
    if (fields.pin && pinTaken(fields.pin, user)) fail(409, 'Mã PIN đã được nhân viên khác dùng');
    const rightsMoved = !sameSet(user.perms || [], fields.perms) || user.role !== fields.role;
    Object.assign(user, { name: fields.name, role: fields.role, lang: fields.lang, avatar: fields.avatar, perms: fields.perms });
    if (fields.pin) user.pin = fields.pin;
    if (fields.active !== undefined) user.active = fields.active;
    if (user.active === false) {
      for (const [token, s] of state.sessions) if (s.userId === user.id) state.sessions.delete(token);
    }
    if (rightsMoved) rightsChanged([user.id]);
    res.json(view(user));
  });

  router.post('/settings/users/:id/delete', staff, (req, res) => {
    const index = users().findIndex((u) => u.id === req.params.id);
    if (index < 0) fail(404, 'Không tìm thấy nhân viên');
    const user = users()[index];
    const approver = approverOf(req, STAFF_RIGHTS, 'xóa nhân viên');
    if (user.role === 'owner') fail(403, 'Không thể xóa tài khoản Admin');
    checkHolds(approver, user, 'tài khoản này');
    users().splice(index, 1);
    for (const [token, s] of state.sessions) if (s.userId === user.id) state.sessions.delete(token);
    res.json({ ok: true });
  });

  router.post('/settings/users/avatar-upload', staff, (req, res) => {
    if (!canAny(req.user, STAFF_RIGHTS)) fail(403, 'Tài khoản không có quyền quản lý nhân viên');
    const body = bodyOf(req);
    const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 });
    const mime = text(body, 'mime_type', { required: true, allowEmpty: false });
    const data = text(body, 'data', { required: true, allowEmpty: false, max: 64 * 1024 * 1024 });
    const ext = AVATAR_TYPES.get(mime);
    if (!ext) fail(400, `Định dạng ảnh "${mime}" không hỗ trợ`);
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 !== 0) fail(400, '"data" không phải base64');
    const bytes = Buffer.from(data, 'base64');
    if (!bytes.length) fail(400, 'Ảnh rỗng');
    if (bytes.length > AVATAR_MAX_BYTES) fail(413, 'Ảnh tối đa 20MB');
    const file = `${crypto.randomBytes(6).toString('hex')}.${ext}`;
    state.avatars.set(file, { mime, bytes, name });
    res.json({ url: `/api/settings/users/avatars/${file}` });
  });

  // The pictures are public, as the server's uploads are.
  router.get('/settings/users/avatars/:file', (req, res) => {
    const found = state.avatars.get(req.params.file);
    if (!found) fail(404, 'Không tìm thấy ảnh');
    res.type(found.mime).send(found.bytes);
  });

  router.post('/settings/roles', staff, (req, res) => {
    const body = bodyOf(req);
    const label = text(body, 'label', { required: true, allowEmpty: false, max: 80 }).trim();
    const key = text(body, 'key', { required: true, allowEmpty: false, max: 80 }).trim();
    const note = text(body, 'note', { max: 500 });
    approverOf(req, ROLE_RIGHTS, 'quản lý vai trò');
    if (roleOf(key)) fail(409, `Vai trò "${key}" đã có`);
    const role = { key, label, custom: true, note, perms: [] };
    roles().push(role);
    res.json(role);
  });

  router.delete('/settings/roles/:key', staff, (req, res) => {
    const role = roleOf(req.params.key);
    if (!role) fail(404, 'Không tìm thấy vai trò');
    const approver = approverOf(req, ROLE_RIGHTS, 'quản lý vai trò');
    if (role.custom !== true) fail(403, 'Vai trò mặc định không xóa được');
    checkHolds(approver, role, 'vai trò này');
    const holders = users().filter((u) => u.role === role.key).length;
    if (holders) fail(409, `Vai trò đang được ${holders} nhân viên dùng`);
    permissions().roles = roles().filter((r) => r !== role);
    res.json({ ok: true });
  });

  router.post('/settings/roles/:key/permissions', staff, (req, res) => {
    const role = roleOf(req.params.key);
    if (!role) fail(404, 'Không tìm thấy vai trò');
    const perms = permsOf(bodyOf(req));
    const approver = approverOf(req, ROLE_RIGHTS, 'quản lý vai trò');
    if (role.key === 'owner') fail(403, 'Admin luôn có toàn quyền');
    checkHolds(approver, role, 'vai trò này');
    checkGrant(approver, role.perms || [], perms);
    // Accounts following the role take the new defaults; accounts with their own set keep it.
    const moved = [];
    for (const user of users()) {
      if (user.role === role.key && !customized(user)) {
        user.perms = [...perms];
        moved.push(user.id);
      }
    }
    role.perms = perms;
    rightsChanged(moved);
    res.json({ ok: true, role });
  });
}

module.exports = { register };
