'use strict';
// Diagnostics that the client uploads: system log batches and client error/crash reports.
// Kept in memory so tests can read them back under /__sandbox/.

const { sendError } = require('../lib/http_util');

function register(router, ctx) {
  const { state } = ctx;

  router.post('/system-logs', (req, res) => {
    const entries = req.body && Array.isArray(req.body.entries) ? req.body.entries : null;
    if (!entries) return sendError(res, 400, 'entries must be a list');
    state.systemLogs.push(...entries);
    if (ctx.activity) ctx.activity.uploaded(entries);
    res.json({ ok: true });
  });

  router.post('/client-log', (req, res) => {
    state.clientLogs.push(req.json === undefined ? null : req.json);
    res.json({ ok: true });
  });
}

module.exports = { register };
