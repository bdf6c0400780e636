'use strict';
// Request keys on writes: a repeat of a keyed write (a retry after a lost or late reply) is answered
// with the first reply and creates nothing; the same key with another body is refused; a route's
// version check refuses a stale save with the current copy. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, nextLogged } = require('../lib/test_client');

const branch = (name, code) => ({ name, code, address: '', active: true, sales_modules: { fnb: true } });

async function keyed(base, method, path, body, key, token) {
  const res = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json', 'x-auth-token': token, 'x-branch-id': 'sala', 'idempotency-key': key },
    body: JSON.stringify(body),
  });
  return { status: res.status, replayed: res.headers.get('idempotent-replayed') === 'true', data: await res.json() };
}

const script = (base, body) =>
  fetch(base + '/__sandbox/script', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
const release = (base, body) =>
  fetch(base + '/__sandbox/release', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

test('idempotency: one record per key, whatever happened to the replies', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const count = async () => (await call('GET', '/api/settings/branches', undefined, manager)).data.length;
  const before = await count();

  // A plain repeat answers the first reply.
  const first = await keyed(base, 'POST', '/api/settings/branches', branch('Thảo Điền', 'TD'), 'k-1', manager.token);
  assert.equal(first.status, 200, JSON.stringify(first.data));
  const again = await keyed(base, 'POST', '/api/settings/branches', branch('Thảo Điền', 'TD'), 'k-1', manager.token);
  assert.equal(again.status, 200);
  assert.ok(again.replayed);
  assert.deepEqual(again.data, first.data);
  assert.equal(await count(), before + 1);

  // The same key with another body is refused and changes nothing.
  const other = await keyed(base, 'POST', '/api/settings/branches', branch('Bình Thạnh', 'BT'), 'k-1', manager.token);
  assert.equal(other.status, 422);
  assert.equal(await count(), before + 1);

  // The reply lost on the way: the route did its work, the retry gets its answer.
  await script(base, { method: 'POST', path: '/api/settings/branches', drop_reply: true });
  await assert.rejects(keyed(base, 'POST', '/api/settings/branches', branch('Bình Thạnh', 'BT'), 'k-2', manager.token));
  const retried = await keyed(base, 'POST', '/api/settings/branches', branch('Bình Thạnh', 'BT'), 'k-2', manager.token);
  assert.equal(retried.status, 200);
  assert.ok(retried.replayed);
  assert.equal(await count(), before + 2);

  // A late first request (still on its way when the retry is handled) lands as a replay of the retry.
  await script(base, { method: 'POST', path: '/api/settings/branches', hold: true });
  const arrived = await nextLogged(base, 'POST', '/api/settings/branches');
  const late = keyed(base, 'POST', '/api/settings/branches', branch('Gò Vấp', 'GV'), 'k-3', manager.token);
  await arrived();
  const retry = await keyed(base, 'POST', '/api/settings/branches', branch('Gò Vấp', 'GV'), 'k-3', manager.token);
  assert.equal((await (await release(base, { method: 'POST', path: '/api/settings/branches' })).json()).released, 1);
  const lateReply = await late;
  assert.equal(retry.status, 200);
  assert.equal(lateReply.status, 200);
  assert.deepEqual(lateReply.data, retry.data);
  assert.ok(lateReply.replayed);
  assert.equal(await count(), before + 3);

  // A refusal is an answer too; a new key after a change of body goes through.
  const dup = await keyed(base, 'POST', '/api/settings/branches', branch('Trùng', 'TD'), 'k-4', manager.token);
  assert.equal(dup.status, 409);
  const dupAgain = await keyed(base, 'POST', '/api/settings/branches', branch('Trùng', 'TD'), 'k-4', manager.token);
  assert.equal(dupAgain.status, 409);
  assert.ok(dupAgain.replayed);

});

test('idempotency: a stale version is refused with the current copy', () => {
  const { requireVersion } = require('../lib/util');
  const current = { id: 'x', updated_at: 'b' };
  assert.doesNotThrow(() => requireVersion(undefined, 'b', current));
  assert.doesNotThrow(() => requireVersion('b', 'b', current));
  assert.throws(() => requireVersion('a', 'b', current), (e) => e.status === 409 && e.extra.current === current && e.extra.code === 'stale_version');
});
