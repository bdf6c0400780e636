'use strict';
// The multi-channel chat inbox of the request's branch (lib/online_chat.js): the connectors' rights,
// the conversations (newest message first), one conversation, its messages, and the triage changes
// (read, status, note), each announced as "omni:conversation.updated". Working the inbox needs
// "online" (or "reports.view", a manager's overview), as the online orders do.

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');
const { onlineChatOf } = require('../lib/online_chat');

const one = (v) => (Array.isArray(v) ? v[0] : v);
const textOf = (req, key) => String(one(req.query[key]) ?? '').trim();

function wholeOf(req, key, { fallback, min, max }) {
  const raw = textOf(req, key);
  if (raw === '') return fallback;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < min || n > max) fail(400, `"${key}" phải là số nguyên từ ${min} đến ${max}`);
  return n;
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const chat = onlineChatOf(state, pos);

  const needInbox = (req) => {
    if (!can(req.user, 'online') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem hội thoại');
  };

  router.get('/omni/capabilities', staff, (req, res) => {
    needInbox(req);
    res.json(chat.capabilities(req.branchId));
  });

  router.get('/omni/conversations', staff, (req, res) => {
    needInbox(req);
    const unread = textOf(req, 'unread');
    if (unread !== '' && unread !== 'true' && unread !== 'false') fail(400, '"unread" phải là true hoặc false');
    res.json(chat.list(req.branchId, {
      unread: unread === 'true',
      q: textOf(req, 'q'),
      limit: wholeOf(req, 'limit', { fallback: 50, min: 1, max: 200 }),
      offset: wholeOf(req, 'offset', { fallback: 0, min: 0, max: 1e6 }),
    }));
  });

  router.get('/omni/conversations/:id', staff, (req, res) => {
    needInbox(req);
    res.json(chat.find(req.branchId, req.params.id));
  });

  router.get('/omni/conversations/:id/messages', staff, (req, res) => {
    needInbox(req);
    res.json(chat.messages(req.branchId, req.params.id, {
      limit: wholeOf(req, 'limit', { fallback: 50, min: 1, max: 200 }),
      before: textOf(req, 'before'),
    }));
  });

  router.patch('/omni/conversations/:id', staff, (req, res) => {
    needInbox(req);
    res.json(chat.update(req.branchId, req.params.id, req.body));
  });
}

module.exports = { register };
