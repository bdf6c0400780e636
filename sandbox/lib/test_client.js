'use strict';
// For the node tests: calls to the API as a till makes them (token and branch headers), and sign-in.

const assert = require('node:assert/strict');

function apiClient(base) {
  // JSON replies come back parsed, anything else as its bytes. "raw": a body already made; "key": the
  // request's Idempotency-Key.
  const call = async (method, path, body, { token, branch = 'sala', raw, key } = {}) => {
    const headers = { 'content-type': 'application/json' };
    if (token) headers['x-auth-token'] = token;
    if (branch) headers['x-branch-id'] = branch;
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(base + path, { method, headers, body: raw !== undefined ? raw : body === undefined ? undefined : JSON.stringify(body) });
    const type = res.headers.get('content-type') || '';
    return { status: res.status, type, data: type.includes('json') ? await res.json() : Buffer.from(await res.arrayBuffer()) };
  };
  const login = async (pin, username, branch = 'sala') => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: branch });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return { token: r.data.token, branch };
  };
  return { call, login };
}

// A check that something was NOT announced waits for this rather than for a clock: a marker sent to
// every socket after the requests, and once each has heard it, each has heard all sent before it.
async function allHeard(base, ...sockets) {
  const marked = sockets.map((socket) => new Promise((resolve) => socket.once('test:marker', resolve)));
  const res = await fetch(`${base}/__sandbox/emit`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ event: 'test:marker', rt: false }),
  });
  assert.equal(res.status, 200);
  await Promise.all(marked);
}

// A JSON body whose field `key` is the Base64 of `size` bytes of `fill`, made as bytes: made as
// text, JSON.stringify and the text encoder would each pass over its tens of megabytes.
function base64Json(fields, key, size, fill = 0) {
  const text = JSON.stringify({ ...fields, [key]: '' });
  const at = text.indexOf(`${JSON.stringify(key)}:""`) + JSON.stringify(key).length + 2;
  const whole = size - (size % 3);
  const head = Buffer.from(text.slice(0, at));
  const rest = Buffer.from(Buffer.alloc(size - whole, fill).toString('base64') + text.slice(at));
  // Filled in place: a concatenation would copy the megabytes once more.
  const body = Buffer.allocUnsafe(head.length + (whole / 3) * 4 + rest.length);
  head.copy(body, 0);
  body.fill(Buffer.alloc(3, fill).toString('base64'), head.length, body.length - rest.length);
  rest.copy(body, body.length - rest.length);
  return body;
}

// For a request that a script holds: call before sending it, and await what it returns to know the
// request has reached the server (the server's request log holds one more of its method and path).
async function nextLogged(base, method, path) {
  const logged = async () => (await (await fetch(`${base}/__sandbox/requests`)).json())
    .filter((r) => r.method === method && r.path === path).length;
  const count = (await logged()) + 1;
  return async () => {
    const end = Date.now() + 5000;
    while ((await logged()) < count) {
      assert.ok(Date.now() < end, `${method} ${path} never reached the server`);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  };
}

module.exports = { apiClient, allHeard, base64Json, nextLogged };
