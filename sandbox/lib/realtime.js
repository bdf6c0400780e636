'use strict';
// Real-time side: the Socket.IO server, events with the "_rt" envelope, the replay buffer for
// "realtime:resume", and the connection switches that tests flip through /__sandbox/socket-config.
// Every connection is authenticated by its session token and joins only the rooms its account may
// hear (`authenticate`, set by the app): its branch's, and the management room for the "admin"
// client kind; anything else is refused with a connect_error naming why.

const { Server } = require('socket.io');

const REPLAY_BUFFER_SIZE = 200;

// "order:new" -> "order", "kitchen.item_updated" -> "kitchen", "ping" -> "ping"
function entityOf(eventName) {
  return eventName.split(/[:.]/)[0] || eventName;
}

function paramsOf(socket) {
  const auth = socket.handshake.auth && typeof socket.handshake.auth === 'object' ? socket.handshake.auth : {};
  const query = socket.handshake.query || {};
  const pick = (name) => String(auth[name] ?? query[name] ?? '');
  return { branch: pick('branch'), device: pick('device'), token: pick('token'), deviceId: pick('deviceId') };
}

// A socket hears a branch's events when it asked for that branch and, once authenticated, is in its room.
const hears = (socket, branch) => socket.data.params.branch === branch
  && (!socket.data.rooms || socket.rooms.has(`branch:${branch}`));

class Realtime {
  constructor(httpServer, options) {
    this.io = new Server(httpServer, {
      path: '/socket.io/',
      transports: options.transports,
      ...(options.pingInterval !== undefined ? { pingInterval: options.pingInterval } : {}),
      ...(options.pingTimeout !== undefined ? { pingTimeout: options.pingTimeout } : {}),
      // "silent": new handshakes get no answer at all, so the client runs into its own connection
      // time-out. Connections already open are left alone.
      allowRequest: (req, callback) => {
        if (!this.config.silent) return callback(null, true);
        const held = { req, callback };
        this.held.add(held);
        req.socket.once('close', () => this.held.delete(held));
      },
    });
    // Event ids and versions keep counting across resets, so a client that lives through a reset
    // never sees an id or version repeat.
    this.nextEventId = 1;
    this.versions = new Map();
    this.buffer = [];
    this.held = new Set();
    this.config = { reject: null, silent: false };

    // (params) -> {rooms} or {refused, code}; without it every connection is let in (no app).
    this.authenticate = null;

    this.io.use((socket, next) => {
      if (this.config.reject) return next(new Error(this.config.reject));
      if (this.authenticate) {
        const verdict = this.authenticate(paramsOf(socket));
        if (verdict.refused) {
          const refusal = new Error(verdict.refused);
          refusal.data = { code: verdict.code };
          return next(refusal);
        }
        socket.data.rooms = verdict.rooms;
      }
      next();
    });

    this.io.on('connection', (socket) => {
      socket.data.params = paramsOf(socket);
      if (socket.data.rooms) socket.join(socket.data.rooms);
      socket.on('realtime:resume', (payload) => this.resume(socket, payload));
    });
  }

  resetConfig() {
    this.setConfig({ reject: null, silent: false });
    this.buffer = [];
  }

  setConfig(config) {
    this.config = { reject: config.reject || null, silent: !!config.silent };
    if (!this.config.silent) this.releaseHeld();
  }

  // Handshakes held while silent are refused (403) rather than let through: their clients have
  // usually given up by then.
  releaseHeld() {
    const held = [...this.held];
    this.held.clear();
    for (const { callback } of held) callback('Sandbox stopped holding connections', false);
  }

  connectedSockets() {
    return [...this.io.of('/').sockets.values()];
  }

  // Sends the event to every connected socket, or only to those of `branch` when given. Unless `rt`
  // is false an object payload gets the "_rt" envelope; `rt` may set any of its fields.
  // Returns the event id, or null without an envelope. `skip(socket)`, when given, leaves out the
  // connections it is true for (the sender's own, for events that only the others need).
  emit(event, payload, branch, rt, skip) {
    let eventId = null;
    if (rt !== false && payload !== null && typeof payload === 'object' && !Array.isArray(payload)) {
      const branchId = String(rt.branch_id ?? branch ?? '');
      const entity = String(rt.entity ?? entityOf(event));
      const key = `${branchId}|${entity}`;
      let version = rt.version;
      if (version === undefined) {
        version = (this.versions.get(key) || 0) + 1;
        this.versions.set(key, version);
      }
      eventId = rt.event_id !== undefined ? String(rt.event_id) : `ev-${this.nextEventId++}`;
      payload = { ...payload, _rt: { event_id: eventId, branch_id: branchId, entity, version } };
    }
    if (eventId !== null) {
      this.buffer.push({ eventId, event, payload, branch });
      if (this.buffer.length > REPLAY_BUFFER_SIZE) this.buffer.shift();
    }
    for (const socket of this.connectedSockets()) {
      if (skip && skip(socket)) continue;
      if (!branch || hears(socket, branch)) socket.emit(event, payload);
    }
    return eventId;
  }

  // "realtime:resume" {"after": <last event id>}: replays what came after it for the socket's
  // branch, or asks for a full resync when the id is no longer (or never was) in the buffer.
  resume(socket, payload) {
    const after = payload && typeof payload === 'object' && payload.after != null ? String(payload.after) : '';
    const at = after ? this.buffer.findIndex((e) => e.eventId === after) : -1;
    if (at < 0) {
      socket.emit('realtime:resync_required', { after, reason: 'unknown_event_id' });
      return;
    }
    const branch = socket.data.params.branch;
    let replayed = 0;
    let last = after;
    for (const entry of this.buffer.slice(at + 1)) {
      if (entry.branch && (entry.branch !== branch || !hears(socket, entry.branch))) continue;
      socket.emit(entry.event, entry.payload);
      replayed += 1;
      last = entry.eventId;
    }
    socket.emit('realtime:resume_complete', { after, replayed, last_event_id: last });
  }

  listSockets() {
    return this.connectedSockets().map((socket) => ({
      id: socket.id,
      query: { ...socket.handshake.query },
      auth: socket.handshake.auth || {},
      transport: socket.conn.transport.name,
    }));
  }

  disconnectAll() {
    const sockets = this.connectedSockets();
    for (const socket of sockets) socket.disconnect(true);
    return sockets.length;
  }

  close() {
    this.releaseHeld();
    this.io.close();
  }
}

module.exports = { Realtime, entityOf };
