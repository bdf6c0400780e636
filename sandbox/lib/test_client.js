'use strict';
// For the node tests: calls to the API as a till makes them (token and branch headers), and sign-in.

const assert = require('node:assert/strict');

function apiClient(base) {
  // JSON replies come back parsed, anything else as its bytes.
  const call = async (method, path, body, { token, branch = 'sala' } = {}) => {
    const headers = { 'content-type': 'application/json' };
    if (token) headers['x-auth-token'] = token;
    if (branch) headers['x-branch-id'] = branch;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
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

module.exports = { apiClient, allHeard };
