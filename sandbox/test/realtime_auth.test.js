'use strict';
// Who may listen: every real-time connection is authenticated by its session token and joins only the
// rooms its account's branch and rights allow; the others are refused with a reason. Run: node --test.

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, allHeard } = require('../lib/test_client');

// Connects and gives {socket, heard} or {refused: {message, code}}.
function connect(base, auth) {
  const socket = io(base, { auth, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event) => heard.push(event));
  return new Promise((resolve) => {
    socket.once('connect', () => resolve({ socket, heard }));
    socket.once('connect_error', (err) => {
      socket.close();
      resolve({ refused: { message: err.message, code: err.data && err.data.code } });
    });
  });
}

test('connections without a token, with a made-up or ended one, or for a branch not theirs are refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const salaCashier = (await login('1357', 'thungan.lan')).token;
  const ended = (await login('1357', 'thungan.lan')).token;
  await call('POST', '/api/logout', undefined, { token: ended });
  const cases = [
    ['no token', { branch: 'sala', device: 'pos' }, 'unauthorized'],
    ['made-up token', { branch: 'sala', device: 'pos', token: 'f'.repeat(48) }, 'unauthorized'],
    ['signed-out token', { branch: 'sala', device: 'pos', token: ended }, 'unauthorized'],
    ["a Sala cashier asking for Q1", { branch: 'q1', device: 'pos', token: salaCashier }, 'branch_forbidden'],
    ['no branch', { device: 'pos', token: salaCashier }, 'branch_unknown'],
    ['a cashier as the management screen', { branch: 'sala', device: 'admin', token: salaCashier }, 'forbidden'],
  ];
  for (const [name, auth, code] of cases) {
    const r = await connect(base, auth);
    if (r.socket) r.socket.close();
    assert.ok(r.refused, `${name} is refused`);
    assert.equal(r.refused.code, code, name);
    assert.ok(r.refused.message.length > 0, name);
  }
});

test('accepted connections hear their own branch only; the management room needs the right', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { login } = apiClient(base);
  const salaCashier = (await login('1357', 'thungan.lan')).token;
  const q1Cashier = (await login('5173', 'thungan.vy', 'q1')).token;
  const manager = (await login('8642', 'quanly.hoa')).token;
  const sala = await connect(base, { branch: 'sala', device: 'pos', token: salaCashier });
  const q1 = await connect(base, { branch: 'q1', device: 'pos', token: q1Cashier });
  const managing = await connect(base, { branch: 'sala', device: 'admin', token: manager });
  for (const c of [sala, q1, managing]) {
    assert.ok(c.socket, JSON.stringify(c.refused));
    t.after(() => c.socket.close());
  }
  const emit = (event, branch) => fetch(`${base}/__sandbox/emit`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ event, branch, payload: { order_id: 'o-1' } }),
  });
  await emit('payment:done', 'sala');
  await emit('order:new', 'q1');
  await allHeard(base, sala.socket, q1.socket, managing.socket);
  const business = (c) => c.heard.filter((e) => e !== 'test:marker');
  assert.deepEqual(business(sala), ['payment:done']);
  assert.deepEqual(business(managing), ['payment:done']);
  assert.deepEqual(business(q1), ['order:new'], 'Q1 hears nothing of Sala');
});
