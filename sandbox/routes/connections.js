'use strict';
// The connections section of the settings: what the server measures of its own network and storage,
// the live real-time connections of the branch, and the machines that run the hardware agent with the
// printers their operating system reports. All are reads for someone who may see the settings
// (`settings.view`), at the request's branch.

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');

const LANGS = new Set(['vi', 'en', 'zh']);

function register(router, ctx) {
  const { state, realtime, staff } = ctx;
  const one = (v) => (Array.isArray(v) ? v[0] : v);
  const viewer = (req, res, next) => {
    if (!can(req.user, 'settings.view')) return next(Object.assign(new Error('Tài khoản không có quyền xem cấu hình'), { httpError: true, status: 403 }));
    next();
  };
  const flag = (req, key) => {
    const v = one(req.query[key]);
    if (v !== undefined && v !== '0' && v !== '1') fail(400, `"${key}" phải là 0 hoặc 1`);
    return v === '1';
  };
  // Each forced measure counts, so a client can tell a forced read from a cached one.
  state.onReset((s) => { s.connectionsChecks = 0; });
  const devicesOf = (branchId) => (state.data.agent_devices || []).filter((d) => d.branch_id === branchId);

  router.get('/settings/connections/status', staff, viewer, (req, res) => {
    const force = flag(req, 'force');
    const lang = one(req.query.lang);
    if (lang !== undefined && !LANGS.has(String(lang))) fail(400, `Ngôn ngữ "${lang}" không hỗ trợ`);
    if (force || !state.connectionsChecks) state.connectionsChecks = (state.connectionsChecks || 0) + 1;
    const connections = realtime.connectedSockets()
      .filter((s) => s.data.params && s.data.params.branch === req.branchId)
      .map((s) => {
        const session = state.sessions.get(s.data.params.token);
        const user = session ? (state.data.users || []).find((u) => u.id === session.userId) : undefined;
        return {
          device: s.data.params.device || 'unknown',
          user_name: user ? (user.name || user.username) : '',
          user_role: user ? user.role : '',
          ip: s.handshake.address || '',
          connectedAt: new Date(s.handshake.issued).toISOString(),
        };
      });
    res.json({
      internet: true,
      internetCheck: { latency_ms: 35, checks: state.connectionsChecks },
      // The sandbox listens on the loopback address only.
      serverIps: ['127.0.0.1'],
      storage: { database: 'SQLite', databaseMode: 'WAL', realtime: 'Socket.IO', longTerm: 'Permanent JSON' },
      connections,
    });
  });

  // The printers the operating systems of the branch's agent machines report, one entry per printer.
  router.get('/settings/system/printers', staff, viewer, (req, res) => {
    flag(req, 'force');
    const printers = [];
    for (const d of devicesOf(req.branchId)) {
      for (const p of d.printers || []) printers.push({ name: p.name, device_id: d.device_id, device_name: d.device_name, online: p.online !== false });
    }
    res.json({ printers });
  });

  router.get('/agent/devices', staff, viewer, (req, res) => {
    res.json({
      devices: devicesOf(req.branchId).map((d) => ({
        device_id: d.device_id, device_name: d.device_name, agent_version: d.agent_version, last_seen_at: d.last_seen_at,
        printer_count: (d.printers || []).length,
      })),
    });
  });
}

module.exports = { register };
