'use strict';
// The activity log's reads and its two actions (lib/activity.js holds the logs):
//   GET  /audit?limit&before&before_id&search&from&to                         -> [row]
//   GET  /system-logs?limit&before&before_id&levels&sources&event_types&q&from&to -> {logs: [row]}
//   POST /system-logs/:id/resolve                                             -> {ok, resolved}
//   POST /database/decrypt-audit {id, security_pin}                           -> {id, decrypted}
// Reading needs "settings.view", resolving "settings.edit"; decrypting always needs the PIN of someone
// of the branch who holds "settings.edit", whoever asks. Writes to either log emit "activity:new".

const { fail, bodyOf, text } = require('../lib/util');
const { can } = require('../lib/pos');
const { ActivityLog, decrypt, PAGE_MAX } = require('../lib/activity');

function register(router, ctx) {
  const { state, realtime, pos, staff } = ctx;
  const log = new ActivityLog(state, realtime);
  // Other areas write to the logs through it (client uploads, cancelled lines).
  ctx.activity = log;

  const mayRead = (req) => {
    if (!can(req.user, 'settings.view')) fail(403, 'Tài khoản không có quyền xem nhật ký');
  };
  const query = (req) => {
    const q = {};
    for (const [k, v] of Object.entries(req.query)) {
      if (Array.isArray(v) || typeof v === 'object') fail(400, `"${k}" không hợp lệ`);
      q[k] = v;
    }
    const limit = q.limit === undefined ? 50 : Number(q.limit);
    if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX) fail(400, '"limit" không hợp lệ');
    for (const k of ['before', 'from', 'to']) {
      if (q[k] !== undefined && q[k] !== '' && !Number.isFinite(Date.parse(q[k]))) fail(400, `"${k}" không phải thời điểm hợp lệ`);
    }
    if (q.before_id !== undefined && q.before_id !== '' && !q.before) fail(400, '"before_id" cần đi cùng "before"');
    return { ...q, limit };
  };

  router.get('/audit', staff, (req, res) => {
    mayRead(req);
    res.json(log.auditPage(req.branchId, query(req)));
  });

  router.get('/system-logs', staff, (req, res) => {
    mayRead(req);
    res.json({ logs: log.systemPage(req.branchId, query(req)) });
  });

  router.post('/system-logs/:id/resolve', staff, (req, res) => {
    if (!can(req.user, 'settings.edit')) fail(403, 'Tài khoản không có quyền xử lý nhật ký');
    const row = log.system.find((r) => r.id === req.params.id && (!r.branch_id || r.branch_id === req.branchId));
    if (!row) fail(404, 'Không tìm thấy dòng nhật ký');
    // Marking twice changes nothing more: the first mark keeps its person and time.
    const resolved = Number(row.is_resolved) === 1 ? 0 : 1;
    if (resolved) {
      row.is_resolved = 1;
      row.resolved_by = req.user.name;
      row.resolved_at = new Date().toISOString();
      log.announce(req.branchId, 'system', row.id);
    }
    res.json({ ok: true, resolved });
  });

  router.post('/database/decrypt-audit', staff, (req, res) => {
    const body = bodyOf(req);
    const id = body.id;
    if ((typeof id !== 'string' && typeof id !== 'number') || String(id).trim() === '') fail(400, 'Thiếu "id"');
    const pin = text(body, 'security_pin');
    if (!pin) fail(403, 'Cần PIN quản lý để giải mã nhật ký', { code: 'manager_pin_required' });
    const row = log.audit.find((r) => String(r.id) === String(id) && (!r.branch_id || r.branch_id === req.branchId));
    if (!row) fail(404, 'Không tìm thấy nhật ký');
    if (!pos.pinHolder(req.branchId, pin, 'settings.edit')) fail(403, 'Mã PIN quản lý không đúng');
    let plain;
    try {
      plain = decrypt(row.detail);
    } catch (e) {
      fail(422, 'Chi tiết đã mã hóa bị hỏng, không giải mã được');
    }
    res.json({ id: row.id, decrypted: plain });
  });
}

module.exports = { register };
