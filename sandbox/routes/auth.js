'use strict';
// Sign-in group: login, logout, the signed-in user, branches, staff and the module catalogue.

const crypto = require('crypto');
const { pinGuardOf, keysOf } = require('../lib/pin_guard');
const { sendError, branchOf } = require('../lib/http_util');
const { can } = require('../lib/pos');

// The branch's module switches (settings, branches) and the modules each one governs.
const SWITCHED = { pos: 'fnb', ipad: 'fnb', retail: 'retail', kds: 'kds' };

// An administrator still signing in with this PIN is told to change it.
const DEFAULT_ADMIN_PIN = '1234';

const LANGS = new Set(['vi', 'en', 'zh']);

function isAdmin(user) {
  return user.role === 'owner' || String(user.username || '').toLowerCase() === 'admin';
}

function inBranch(user, branchId) {
  if (user.branch_access === 'all') return true;
  return Array.isArray(user.branch_ids) ? user.branch_ids.includes(branchId) : user.branch_id === branchId;
}

// What the server shows of a user: everything but the PIN.
function publicUser(user) {
  const { pin, ...rest } = user;
  return rest;
}

function register(router, ctx) {
  const { state, requireAuth } = ctx;
  const users = () => state.data.users || [];

  router.post('/login', (req, res) => {
    const body = req.body && typeof req.body === 'object' ? req.body : {};
    const username = String(body.username ?? '').trim();
    const pin = String(body.pin ?? '').trim();
    const branchId = String(body.branch_id ?? '').trim() || branchOf(req);

    // Wrong PINs count per name tried (or per device for a PIN alone) towards the lock-out.
    const guard = pinGuardOf(state);
    const keys = keysOf(req, username ? `login:${username.toLowerCase()}` : '');
    if (pin) guard.refuseWhileLocked(req, keys);
    let user;
    if (!pin) {
      user = undefined;
    } else if (username) {
      const wanted = username.toLowerCase();
      user = users().find((u) => String(u.username || '').toLowerCase() === wanted || u.id === username);
      if (user && user.pin !== pin) user = undefined;
    } else {
      // PIN alone: only staff of the branch, and only when the PIN names one person.
      const matches = users().filter((u) => !isAdmin(u) && u.pin === pin && (!branchId || inBranch(u, branchId)));
      user = matches.length === 1 ? matches[0] : undefined;
    }
    if (pin) guard.settle(req, keys, !!user);
    if (!user) return sendError(res, 401, 'Sai mã PIN');
    if (user.active === false) return sendError(res, 403, 'Tài khoản đã bị khóa');
    if (branchId && !(state.data.branches || []).some((b) => b.id === branchId)) {
      return sendError(res, 400, `Chi nhánh "${branchId}" không tồn tại`);
    }
    if (branchId && !inBranch(user, branchId)) return sendError(res, 403, 'Tài khoản không làm việc tại chi nhánh này');

    const token = crypto.randomBytes(24).toString('hex');
    const session = { token, userId: user.id, branchId: branchId || user.branch_id || '', createdAt: new Date().toISOString() };
    state.sessions.set(token, session);

    const reply = { token, user: publicUser(user), perms: [...(user.perms || [])], branch_id: session.branchId };
    if (isAdmin(user) && user.pin === DEFAULT_ADMIN_PIN) reply.security_warning = 'default_admin_pin';
    res.json(reply);
  });

  router.post('/logout', requireAuth, (req, res) => {
    state.sessions.delete(req.session.token);
    res.json({ ok: true });
  });

  router.get('/me', requireAuth, (req, res) => {
    res.json(publicUser(req.user));
  });

  router.post('/me/pin', requireAuth, (req, res) => {
    const body = req.body && typeof req.body === 'object' ? req.body : {};
    const current = String(body.current_pin ?? '').trim();
    const next = String(body.new_pin ?? '').trim();
    if (current !== req.user.pin) return sendError(res, 400, 'Mã PIN hiện tại không đúng');
    if (!/^[0-9]{4,6}$/.test(next)) return sendError(res, 400, 'PIN mới phải gồm 4–6 chữ số.');
    req.user.pin = next;
    res.json({ ok: true, user: publicUser(req.user) });
  });

  router.post('/me/lang', requireAuth, (req, res) => {
    const body = req.body && typeof req.body === 'object' ? req.body : {};
    const lang = String(body.lang ?? '').trim().toLowerCase();
    req.user.lang = LANGS.has(lang) ? lang : 'vi';
    res.json(publicUser(req.user));
  });

  router.get('/branches', (req, res) => {
    res.json((state.data.branches || []).map(({ id, name, code, address }) => ({ id, name, code, address })));
  });

  // Staff of the request's branch (all staff when the request names none).
  router.get('/users', (req, res) => {
    const branchId = branchOf(req);
    res.json(users().filter((u) => !branchId || inBranch(u, branchId)).map(publicUser));
  });

  // The branch's modules: its own list when it has one, less the selling modules its switches turn
  // off, so a switch in the branch settings reaches every till of the branch.
  router.get('/modules', requireAuth, (req, res) => {
    const catalogue = state.data.modules || { groups: [], modules: [] };
    const enabled = (catalogue.branch_modules || {})[branchOf(req)];
    const branch = (state.data.branches || []).find((b) => b.id === branchOf(req));
    const switches = (branch && branch.sales_modules) || {};
    // A module that names its rights ("perm": one or a list, any of them) is listed only to those who
    // hold one, so a launcher never offers a tile whose screen would refuse the person.
    const mayOpen = (m) => !m.perm || [].concat(m.perm).some((p) => can(req.user, p));
    const modules = catalogue.modules.filter((m) => (!Array.isArray(enabled) || enabled.includes(m.key))
      && !(SWITCHED[m.key] && switches[SWITCHED[m.key]] === false) && mayOpen(m));
    res.json({ groups: catalogue.groups, modules });
  });
}

module.exports = { register, DEFAULT_ADMIN_PIN, publicUser };
