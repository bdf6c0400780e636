'use strict';
// Test control: the request log, scripted replies and the /__sandbox/ routes.

const express = require('express');
const { sendError } = require('./http_util');
const { addStoreControls } = require('./control_store');
const { addDayControls } = require('./control_day');
const { addBulkControls } = require('./control_bulk');
const { addKitchenControls } = require('./control_kitchen');
const { addOnlineControls } = require('./control_online');
const { addMarketplaceControls } = require('./online_settlement');
const { pinGuardOf } = require('./pin_guard');

const MAX_LOGGED_REQUESTS = 10000;
// Uploads of several MiB would make every read of the log that large (and slow to parse in a debug
// client): past this size the log keeps the body's fields but not their long strings.
const MAX_LOGGED_BODY = 1024 * 1024;
const MAX_LOGGED_STRING = 4096;

function elided(value) {
  if (typeof value === 'string') {
    return value.length > MAX_LOGGED_STRING ? `<${value.length} characters>` : value;
  }
  if (Array.isArray(value)) return value.map(elided);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, elided(v)]));
  }
  return value;
}

function loggedBody(req) {
  const body = req.rawBody || '';
  if (body.length <= MAX_LOGGED_BODY) return { body, json: req.json };
  const json = elided(req.json);
  return { body: json == null ? `<${body.length} characters>` : JSON.stringify(json), json };
}

function isControlPath(p) {
  return p.startsWith('/__sandbox/') || p === '/__sandbox' || p.startsWith('/socket.io/');
}

class Control {
  constructor(state, realtime, pos) {
    this.state = state;
    this.realtime = realtime;
    this.pos = pos;
    this.seq = 0;
    this.clear();
  }

  clear() {
    this.requests = [];
    this.scripts = [];
    // Requests a script holds until /release lets them go: {method, path, act, drop}.
    for (const h of this.held || []) h.drop();
    this.held = [];
  }

  // Middleware: records every request except control and socket ones.
  recorder() {
    return (req, res, next) => {
      if (isControlPath(req.path)) return next();
      const qAt = req.originalUrl.indexOf('?');
      this.requests.push({
        seq: ++this.seq,
        method: req.method,
        path: req.path,
        query: qAt >= 0 ? req.originalUrl.slice(qAt + 1) : '',
        url: req.originalUrl,
        headers: { ...req.headers },
        ...loggedBody(req),
        time: new Date().toISOString(),
      });
      if (this.requests.length > MAX_LOGGED_REQUESTS) this.requests.shift();
      next();
    };
  }

  // Middleware: answers from the script queue when an entry matches method and path.
  scripted() {
    return (req, res, next) => {
      if (isControlPath(req.path)) return next();
      const i = this.scripts.findIndex((s) => (s.method === '*' || s.method === req.method) && s.path === req.path);
      if (i < 0) return next();
      const script = this.scripts[i];
      script.times -= 1;
      if (script.times <= 0) this.scripts.splice(i, 1);
      const act = () => {
        if (script.drop) {
          req.socket.destroy();
          return;
        }
        if (script.dropReply) {
          // The route does its work; its answer never leaves the server.
          res.end = () => {
            req.socket.destroy();
            return res;
          };
          return next();
        }
        if (script.passThrough) return next();
        sendScripted(res, script);
      };
      if (script.hold) this.held.push({ method: req.method, path: req.path, act, drop: () => req.socket.destroy() });
      else if (script.delay_ms > 0) setTimeout(act, script.delay_ms);
      else act();
    };
  }

  router() {
    const r = express.Router();

    r.post('/reset', (req, res) => {
      this.state.reset();
      this.clear();
      this.realtime.resetConfig();
      res.json({ ok: true });
    });

    r.post('/script', (req, res) => {
      const b = req.body;
      const method = String(b.method || '').trim().toUpperCase();
      let p = String(b.path || '').trim();
      if (!method || !p.startsWith('/')) return sendError(res, 400, 'script needs "method" and a "path" starting with "/"');
      const qAt = p.indexOf('?');
      if (qAt >= 0) p = p.slice(0, qAt);
      const hasStatus = b.status !== undefined && b.status !== null;
      const times = b.times === undefined || b.times === null ? 1 : Number(b.times);
      if (!Number.isInteger(times) || times < 1) return sendError(res, 400, '"times" must be a whole number of at least 1');
      const status = hasStatus ? Number(b.status) : 200;
      if (!Number.isInteger(status) || status < 100 || status > 599) return sendError(res, 400, '"status" must be an HTTP status');
      this.scripts.push({
        method,
        path: p,
        status,
        hasBody: Object.prototype.hasOwnProperty.call(b, 'body'),
        body: b.body,
        content_type: b.content_type ? String(b.content_type) : '',
        delay_ms: Math.max(0, Number(b.delay_ms) || 0),
        drop: b.drop === true,
        dropReply: b.drop_reply === true,
        hold: b.hold === true,
        // Only a delay or a hold: wait, then let the real route answer.
        passThrough: !hasStatus && !Object.prototype.hasOwnProperty.call(b, 'body') && b.drop !== true,
        times,
      });
      res.json({ ok: true, queued: this.scripts.length });
    });

    // The outage a test scripted is over: every queued reply not used yet is dropped.
    r.delete('/script', (req, res) => {
      const cleared = this.scripts.length;
      this.scripts = [];
      res.json({ ok: true, cleared });
    });

    // The held requests of this method and path (all of them without either) go on, oldest first.
    r.post('/release', (req, res) => {
      const b = req.body || {};
      const method = String(b.method || '').trim().toUpperCase();
      const p = String(b.path || '').trim();
      const go = this.held.filter((h) => (!method || h.method === method) && (!p || h.path === p));
      this.held = this.held.filter((h) => !go.includes(h));
      for (const h of go) h.act();
      res.json({ ok: true, released: go.length });
    });

    r.get('/requests', (req, res) => res.json(this.requests));
    r.delete('/requests', (req, res) => {
      this.requests = [];
      res.json({ ok: true });
    });

    // One stored area as the routes keep it (menu, settings, tables, permissions, ...): what a test
    // checks after driving a screen. Read only.
    r.get('/data/:area', (req, res) => {
      const area = req.params.area;
      if (!Object.prototype.hasOwnProperty.call(this.state.data, area)) return sendError(res, 404, `No stored area "${area}"`);
      res.json(this.state.data[area]);
    });

    r.get('/system-logs', (req, res) => res.json(this.state.systemLogs));
    r.get('/client-logs', (req, res) => res.json(this.state.clientLogs));

    r.post('/emit', (req, res) => {
      const b = req.body;
      const event = String(b.event || '').trim();
      if (!event) return sendError(res, 400, 'emit needs "event"');
      const branch = b.branch === undefined || b.branch === null ? '' : String(b.branch);
      const rt = b.rt === false ? false : b.rt && typeof b.rt === 'object' ? b.rt : {};
      const payload = Object.prototype.hasOwnProperty.call(b, 'payload') ? b.payload : {};
      // "count": that many copies at once, each with an envelope of its own (a burst).
      const count = b.count === undefined ? 1 : Number(b.count);
      if (!Number.isInteger(count) || count < 1 || count > 1000) return sendError(res, 400, '"count" must be a whole number from 1 to 1000');
      let eventId = null;
      for (let i = 0; i < count; i++) eventId = this.realtime.emit(event, payload, branch, rt);
      res.json({ event_id: eventId });
    });

    r.get('/sockets', (req, res) => res.json(this.realtime.listSockets()));
    r.post('/sockets/disconnect', (req, res) => {
      const count = this.realtime.disconnectAll();
      res.json({ ok: true, disconnected: count });
    });

    r.post('/socket-config', (req, res) => {
      const b = req.body;
      this.realtime.setConfig({
        reject: b.reject === undefined || b.reject === null || b.reject === '' ? null : String(b.reject),
        silent: b.silent === true,
      });
      res.json({ ok: true, ...this.realtime.config });
    });

    // {"token", "username", "branch"}: a session under a token the test chose (the server's tokens may
    // hold "+", "/", "=" and such), for transport tests that check how a token travels.
    r.post('/sessions', (req, res) => {
      const b = req.body || {};
      const token = String(b.token || '');
      const user = (this.state.data.users || []).find((u) => u.username === b.username);
      if (!token || !user) return sendError(res, 400, 'sessions needs "token" and a known "username"');
      this.state.sessions.set(token, { token, userId: user.id, branchId: String(b.branch || user.branch_id || ''), createdAt: new Date().toISOString() });
      res.json({ ok: true });
    });

    // {"ms"}: the PIN lock-out's clock moves on, as if that much time had passed.
    r.post('/pin-locks/pass', (req, res) => {
      const ms = Number(req.body && req.body.ms);
      if (!Number.isFinite(ms) || ms <= 0) return sendError(res, 400, '"ms" must be above 0');
      pinGuardOf(this.state).pass(ms);
      res.json({ ok: true });
    });

    // {"kind": "audit" | "system", "count"? (1 to 500), "at"? (ISO time: every row at that one instant;
    // now when absent), "branch"? ("sala"), "fields"? (the rows' other keys)}: rows arrive in that log
    // and the branch hears "activity:new" once. Answers the rows' ids.
    r.post('/activity', (req, res) => {
      const b = req.body && typeof req.body === 'object' ? req.body : {};
      const log = this.activity;
      if (!log) return sendError(res, 503, 'the activity log is not built');
      if (!['audit', 'system'].includes(b.kind)) return sendError(res, 400, '"kind" must be audit or system');
      const count = b.count === undefined ? 1 : Number(b.count);
      if (!Number.isInteger(count) || count < 1 || count > 500) return sendError(res, 400, '"count" must be a whole number from 1 to 500');
      const at = b.at === undefined ? new Date() : new Date(String(b.at));
      if (!Number.isFinite(at.getTime())) return sendError(res, 400, '"at" must be a time');
      const branch = b.branch === undefined ? 'sala' : String(b.branch);
      const fields = b.fields && typeof b.fields === 'object' && !Array.isArray(b.fields) ? b.fields : {};
      const ids = [];
      for (let i = 0; i < count; i++) {
        if (b.kind === 'audit') {
          const row = log.record(branch, fields.action || 'menu.item.update', fields.actor || 'admin', fields.detail ?? { target: `Dòng ${i + 1}` }, { at });
          ids.push(row.id);
        } else {
          const row = log.addSystem({ branch_id: branch, level: 'info', source: 'backend', event_type: 'slow_request', title: `Dòng ${i + 1}`, message: '', ...fields }, { at });
          ids.push(row.id);
        }
      }
      log.announce(branch, b.kind, null);
      res.json({ ok: true, ids });
    });

    addStoreControls(r, this.pos);
    addDayControls(r, this.state, this.pos);
    addBulkControls(r, this.state, this.pos, () => this.purchasing);
    addKitchenControls(r, this.pos);
    addOnlineControls(r, this.state, this.pos);
    addMarketplaceControls(r, this.state, this.pos);

    r.use((req, res) => sendError(res, 404, `Not found: ${req.method} ${req.originalUrl.split('?')[0]}`));
    return r;
  }
}

function sendScripted(res, script) {
  res.status(script.status);
  if (!script.hasBody) {
    if (script.content_type) res.type(script.content_type);
    res.end();
    return;
  }
  if (typeof script.body === 'string') {
    res.type(script.content_type || 'text/plain; charset=utf-8');
    res.send(script.body);
    return;
  }
  res.type(script.content_type || 'application/json; charset=utf-8');
  res.send(JSON.stringify(script.body));
}

module.exports = { Control };
