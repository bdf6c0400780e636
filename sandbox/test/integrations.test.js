'use strict';
// Partner integrations: stored secrets go out masked and survive a save that sends the mask back, a
// save needs the settings right and a manager's PIN and replaces only the channels it sends, and the
// test of a channel answers ok only when the partner's required fields are there (typed or stored).
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { sandbox, base, stop } = await startTestSandbox();
  const call = async (method, path, body, token, branch = 'sala') => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': branch };
    if (token) headers['x-auth-token'] = token;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { sandbox, call, login, stop };
}

test('integrations: masked reads, guarded saves, secrets kept', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const path = '/api/settings/integrations';

  // Refusals: no token, a cashier, no PIN, a wrong PIN, a malformed body; nothing is stored.
  assert.equal((await call('GET', path)).status, 401);
  assert.equal((await call('GET', path, undefined, cashier)).status, 403);
  const sepayTyped = { enabled: true, apiKey: 'sp_new_secret', accountNumber: '99' };
  for (const [body, token, status] of [
    [{ channels: { sepay: sepayTyped }, security_pin: '8642' }, cashier, 403],
    [{ channels: { sepay: sepayTyped } }, manager, 403],
    [{ channels: { sepay: sepayTyped }, security_pin: '1357' }, manager, 403],
    [{ channels: [], security_pin: '8642' }, manager, 400],
    [{ channels: { sepay: 'x' }, security_pin: '8642' }, manager, 400],
    [{ channels: { sepay: { enabled: 'yes' } }, security_pin: '8642' }, manager, 400],
  ]) {
    assert.equal((await call('POST', path, body, token)).status, status, JSON.stringify(body));
  }
  assert.equal(sandbox.state.data.integrations.channels.sepay.apiKey, 'sp_live_7Qw2Lk9Xr4');

  // The read masks every stored secret and nothing else.
  const read = (await call('GET', path, undefined, manager)).data;
  assert.equal(read.channels.sepay.apiKey, '********');
  assert.equal(read.channels.sepay.accountNumber, '0071000123456');
  assert.equal(read.channels.payos.checksumKey, '********');
  assert.ok(!JSON.stringify(read).includes('sp_live_7Qw2Lk9Xr4'));

  // The masks sent back keep the stored secrets; a typed one replaces its own; unsent channels stay.
  const saved = await call('POST', path, {
    channels: { sepay: { ...read.channels.sepay, accountNumber: '42' }, payos: { ...read.channels.payos, apiKey: 'pk_typed' } },
    security_pin: '8642',
  }, manager);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const stored = sandbox.state.data.integrations.channels;
  assert.equal(stored.sepay.apiKey, 'sp_live_7Qw2Lk9Xr4');
  assert.equal(stored.sepay.accountNumber, '42');
  assert.equal(stored.payos.apiKey, 'pk_typed');
  assert.equal(stored.payos.checksumKey, 'ck_test_9911');
  assert.equal(stored.website.orderMode, 'auto_confirm');
  assert.equal(saved.data.channels.payos.apiKey, '********');
  // A mask for a secret that was never stored stores nothing for it.
  await call('POST', path, { channels: { casso: { webhookSecret: '••••', accountNumber: '1' } }, security_pin: '8642' }, manager);
  assert.equal(stored.casso.webhookSecret, undefined);
});

test('integrations: the test of a channel', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const test = (key, config, token = manager) => call('POST', `/api/settings/integrations/${key}/test`, { config }, token);

  assert.equal((await test('sepay', {}, cashier)).status, 403);
  assert.equal((await test('nope', {})).status, 404);
  assert.equal((await call('POST', '/api/settings/integrations/sepay/test', { config: 'x' }, manager)).status, 400);
  // An empty secret means the stored one: sepay has its key stored, casso has nothing.
  const sepay = await test('sepay', { apiKey: '', accountNumber: '0071000123456' });
  assert.deepEqual(sepay.data, { ok: true, message: 'Kết nối sepay thành công' });
  const casso = await test('casso', { webhookSecret: '', accountNumber: '1' });
  assert.equal(casso.data.ok, false);
  assert.match(casso.data.message, /webhookSecret/);
  const misa = await test('misa', { apiBase: 'https://x', taxCode: '0312', username: 'u', password: 'p', appId: 'a' });
  assert.equal(misa.data.status, 'READY');
  assert.equal(misa.data.company.invoiceWithCode, true);
  assert.equal(misa.data.templates.length, 2);
});
