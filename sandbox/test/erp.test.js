'use strict';
// The ERP connector: the secret never leaves the server and is kept by an empty or masked save; reads
// need a settings right and writes the right to change settings; a save needs the version it was read
// at (each save raises it); the push moves the pending events once under its request key; a dead event
// goes back to the queue once, under its key. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { sandbox, base, stop } = await startTestSandbox();
  const call = async (method, path, body, token, { branch = 'sala', key } = {}) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': branch };
    if (token) headers['x-auth-token'] = token;
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin, branch = 'sala') => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: branch }, undefined, { branch });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { sandbox, call, login, stop };
}

const form = (over = {}) => ({
  enabled: true, tenantId: 't-1', clientId: 'c-1', clientSecret: '', companyId: 'CRONUS VN', environment: 'production',
  defaultCustomerNo: 'KL-0001', defaultLocationCode: 'SALA', salesEndpoint: 'salesInvoices', ...over,
});

test('erp: the configuration keeps its secret and checks who writes', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const viewer = await login('quanly.duc', '6420', 'q1'); // settings.view only, working at q1 only

  assert.equal((await call('GET', '/api/erp/config')).status, 401);
  assert.equal((await call('GET', '/api/erp/config', undefined, cashier)).status, 403);
  const read = await call('GET', '/api/erp/config', undefined, manager);
  assert.equal(read.status, 200);
  assert.equal(read.data.hasSecret, true);
  assert.equal(read.data.clientSecret, undefined);
  assert.equal(read.data.version, 1);
  assert.ok(!JSON.stringify(read.data).includes('bc-secret-Zq81-kept'));

  // Refusals change nothing: no right, a branch the account does not work at, bad shapes, no version.
  for (const [body, token, status, opts] of [
    [form({ version: 1 }), cashier, 403],
    [form({ version: 1 }), viewer, 403, { branch: 'q1' }],
    [form({ version: 1 }), viewer, 403, { branch: 'sala' }],
    [form({ version: 1 }), manager, 400, { branch: 'nowhere' }],
    [form({ enabled: 'true', version: 1 }), manager, 400],
    [form({ tenantId: 5, version: 1 }), manager, 400],
    [form({ environment: 'staging', version: 1 }), manager, 400],
    [form(), manager, 428],
  ]) {
    assert.equal((await call('POST', '/api/erp/config', body, token, opts)).status, status, JSON.stringify(body));
  }
  assert.equal(sandbox.state.erp.config.enabled, false);
  assert.equal(sandbox.state.erp.version, 1);

  // An empty secret and the mask keep the stored one; a typed one replaces it, trimmed. Each save
  // moves the version on.
  let version = 1;
  for (const kept of ['', '********', '  ']) {
    const r = await call('POST', '/api/erp/config', form({ clientSecret: kept, version }), manager);
    assert.equal(r.status, 200);
    assert.equal(r.data.version, version + 1);
    version = r.data.version;
    assert.equal(sandbox.state.erp.secret, 'bc-secret-Zq81-kept');
  }
  const saved = await call('POST', '/api/erp/config', form({ clientSecret: ' new-secret ', tenantId: ' t-2 ', version }), manager);
  assert.equal(saved.status, 200);
  assert.equal(sandbox.state.erp.secret, 'new-secret');
  assert.equal(saved.data.tenantId, 't-2');
  assert.equal(saved.data.clientSecret, undefined);
  assert.equal(saved.data.enabled, true);

  // A save made from an older read is refused with the configuration as it now is.
  const stale = await call('POST', '/api/erp/config', form({ tenantId: 't-3', version }), manager);
  assert.equal(stale.status, 409);
  assert.equal(stale.data.code, 'stale_version');
  assert.equal(stale.data.current.tenantId, 't-2');
  assert.equal(stale.data.current.version, version + 1);
  assert.equal(stale.data.current.clientSecret, undefined);
  assert.equal(sandbox.state.erp.config.tenantId, 't-2');
});

test('erp: status, queue, test, push and retry', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');

  const status = (await call('GET', '/api/erp/status', undefined, manager)).data;
  assert.deepEqual(status.counts, { pending: 2, processing: 1, synced: 13, dead: 2 });
  const queue = (await call('GET', '/api/erp/queue', undefined, manager)).data.rows;
  assert.equal(queue.length, 18);
  assert.equal(queue[0].status, 'pending');

  // The test answers for the stored form.
  assert.equal((await call('POST', '/api/erp/test-connection', {}, cashier)).status, 403);
  assert.deepEqual((await call('POST', '/api/erp/test-connection', {}, manager)).data, { ok: true, company: 'CRONUS VN', environment: 'sandbox' });
  sandbox.state.erp.config.companyId = '';
  const missing = (await call('POST', '/api/erp/test-connection', {}, manager)).data;
  assert.equal(missing.ok, false);
  assert.equal(missing.error_class, 'config');

  // Off, nothing is pushed; on, the pending events go once under one key, and not without one.
  assert.equal((await call('POST', '/api/erp/process-now', {}, manager, { key: 'p-0' })).status, 409);
  sandbox.state.erp.config.enabled = true;
  assert.equal((await call('POST', '/api/erp/process-now', {}, cashier, { key: 'p-c' })).status, 403);
  assert.equal((await call('POST', '/api/erp/process-now', {}, manager)).status, 400);
  assert.equal((await call('GET', '/api/erp/status', undefined, manager)).data.counts.pending, 2);
  const push = await call('POST', '/api/erp/process-now', {}, manager, { key: 'p-1' });
  assert.deepEqual(push.data.stats, { synced: 2, retried: 0, dead: 0 });
  const again = await call('POST', '/api/erp/process-now', {}, manager, { key: 'p-1' });
  assert.deepEqual(again.data, push.data);
  assert.equal((await call('GET', '/api/erp/status', undefined, manager)).data.counts.synced, 15);

  // A dead event goes back once; an unknown one is 404, one not dead 409.
  const dead = queue.find((r) => r.status === 'dead');
  assert.equal((await call('POST', `/api/erp/retry/${encodeURIComponent(dead.id)}`, {}, cashier, { key: 'r-c' })).status, 403);
  assert.equal((await call('POST', '/api/erp/retry/nope', {}, manager, { key: 'r-0' })).status, 404);
  assert.equal((await call('POST', `/api/erp/retry/${dead.id}`, {}, manager)).status, 400);
  const first = await call('POST', `/api/erp/retry/${dead.id}`, {}, manager, { key: 'r-1' });
  assert.equal(first.status, 200);
  assert.equal(first.data.row.status, 'pending');
  assert.equal((await call('POST', `/api/erp/retry/${dead.id}`, {}, manager, { key: 'r-1' })).status, 200);
  assert.equal((await call('POST', `/api/erp/retry/${dead.id}`, {}, manager, { key: 'r-2' })).status, 409);
  assert.equal((await call('GET', '/api/erp/status', undefined, manager)).data.counts.dead, 1);
});
