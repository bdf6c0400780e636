'use strict';
// Builds the HTTP app, the Socket.IO server and the control API on one http.Server.

const http = require('http');
const express = require('express');
const { State } = require('./state');
const { Realtime } = require('./realtime');
const { Control } = require('./control');
const { bodyParser } = require('./body');
const { sendError, requireAuth, requireBranch } = require('./http_util');
const { Pos, can, inBranch } = require('./pos');
const { assetsRouter } = require('./assets');
const { idempotency } = require('./idempotency');
const { pinContext } = require('./pin_guard');
const { buildApiRouter } = require('../routes');

function createSandbox(options) {
  const state = new State();
  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  const server = http.createServer(app);
  const realtime = new Realtime(server, options);
  const pos = new Pos(state, realtime);
  realtime.authenticate = socketAuthenticator(state);
  state.onReset(() => pos.reset());
  const control = new Control(state, realtime, pos);
  const startedAt = Date.now();

  app.use(bodyParser);
  app.use(control.recorder());
  app.use('/__sandbox', control.router());
  app.use(control.scripted());
  // Behind the scripts, so a reply the script drops is still the one a retry gets again.
  app.use(idempotency(state));
  // Every PIN a route looks up counts towards the lock-out (lib/pin_guard.js).
  app.use(pinContext(state));
  if (!options.quiet) app.use(accessLog);

  app.get('/health', (req, res) => {
    res.json({ ok: true, service: 'tillora-sandbox', uptime_ms: Date.now() - startedAt });
  });

  app.use(assetsRouter(pos));

  const auth = requireAuth(state);
  // Signed in and working at the request's branch.
  const staff = [auth, requireBranch(state)];
  const ctx = { state, realtime, pos, requireAuth: auth, staff };
  app.use('/api', buildApiRouter(ctx));
  // The control API adds rows to the activity log the routes keep.
  control.activity = ctx.activity;
  control.purchasing = ctx.purchasing;

  app.use((req, res) => sendError(res, 404, `Not found: ${req.method} ${req.originalUrl.split('?')[0]}`));
  // A route that throws answers 500 with the message, so a broken handler shows up in the test.
  app.use((err, req, res, next) => {
    if (res.headersSent) return next(err);
    // Refusals the routes raise on purpose carry their status and text.
    if (err.httpError) return sendError(res, err.status, err.message, err.extra);
    // A body the JSON reader could not take is the client's fault.
    if (err.type === 'entity.too.large') return sendError(res, 413, 'Request body too large');
    const status = err.status || err.statusCode || 500;
    process.stderr.write(`sandbox: ${req.method} ${req.originalUrl}: ${err.stack || err}\n`);
    sendError(res, status, err.expose ? err.message : String(err.message || err));
  });

  return { app, server, state, realtime, control, pos, ctx };
}

// Who may listen: a live session's token, at a branch its account works at; the management screen's
// connection (client kind "admin") needs the dashboard right as well.
function socketAuthenticator(state) {
  return ({ token, branch, device }) => {
    const session = token ? state.sessions.get(token) : undefined;
    const user = session ? (state.data.users || []).find((u) => u.id === session.userId && u.active !== false) : undefined;
    if (!user) return { refused: 'Phiên đăng nhập không hợp lệ', code: 'unauthorized' };
    if (!branch || !(state.data.branches || []).some((b) => b.id === branch)) {
      return { refused: 'Thiếu chi nhánh hoặc chi nhánh không tồn tại', code: 'branch_unknown' };
    }
    if (!inBranch(user, branch)) return { refused: 'Tài khoản không làm việc tại chi nhánh này', code: 'branch_forbidden' };
    const rooms = [`branch:${branch}`];
    if (device === 'admin') {
      if (!can(user, 'reports.view')) return { refused: 'Tài khoản không có quyền xem quản lý', code: 'forbidden' };
      rooms.push(`manage:${branch}`);
    }
    return { rooms };
  };
}

function accessLog(req, res, next) {
  const started = Date.now();
  res.on('finish', () => {
    process.stdout.write(`${req.method} ${req.originalUrl} ${res.statusCode} ${Date.now() - started}ms\n`);
  });
  next();
}

module.exports = { createSandbox };
