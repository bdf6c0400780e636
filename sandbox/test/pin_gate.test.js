'use strict';
// PINs that cannot be guessed: every route that takes a PIN counts wrong ones per account and device,
// refuses every try during the wait that follows (the right PIN too), and takes the right PIN once the
// wait is over; money destinations need a manager's PIN. Run: node --test.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { waitInWords } = require('../lib/pin_guard');

let keys = 0;

function client(base) {
  // `key`: true for a fresh Idempotency-Key; `device`: the x-device-id header.
  const call = async (method, path, body, { token, branch = 'sala', key, device = 'pos-1' } = {}) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': branch, 'x-device-id': device };
    if (token) headers['x-auth-token'] = token;
    if (key) headers['idempotency-key'] = `rk_pin_${++keys}`;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const type = res.headers.get('content-type') || '';
    return {
      status: res.status,
      check: res.headers.get('x-pin-check'),
      retryAfter: res.headers.get('retry-after'),
      data: type.includes('json') ? await res.json() : null,
    };
  };
  const login = async (username, pin, branch = 'sala') => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: branch });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  const pass = (ms) => fetch(`${base}/__sandbox/pin-locks/pass`, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ ms }),
  });
  return { call, login, pass };
}

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex').toString('base64');

// Every PIN prompt of the app, by the route it guards: [name, signed in as, right PIN, try(pin)].
// `try` gets {call, token, pin, sandbox}; the wrong PIN is always '0000'.
const PROMPTS = [
  ['sign-in', null, '1357', ({ call, pin }) => call('POST', '/api/login', { username: 'thungan.lan', pin, branch_id: 'sala' })],
  ['audit decrypt', ['thungan.lan', '1357'], '8642',
    ({ call, token, pin, sandbox }) => call('POST', '/api/database/decrypt-audit',
      { id: sandbox.ctx.activity.audit.find((r) => r.detail.startsWith('__ENC')).id, security_pin: pin }, { token })],
  ['receiving bank account', ['quanly.hoa', '8642'], '8642',
    ({ call, token, pin }) => call('POST', '/api/settings/app',
      { operations_config: { payment: { bankAccount: `99${keys}` } }, security_pin: pin }, { token })],
  ['static QR picture', ['quanly.hoa', '8642'], '8642',
    ({ call, token, pin }) => call('POST', '/api/settings/catalogue/qr-upload',
      { original_name: 'qr.png', mime_type: 'image/png', data: PNG, security_pin: pin }, { token, key: true })],
  ['bank-QR switch', ['quanly.hoa', '8642'], '8642',
    ({ call, token, pin }) => call('POST', '/api/settings/app',
      { operations_config: { payment: { bankQrEnabled: false } }, security_pin: pin }, { token, key: true })],
  ['payment integration', ['quanly.hoa', '8642'], '8642', async ({ call, token, pin }) => {
    const { version } = (await call('GET', '/api/settings/integrations', undefined, { token })).data;
    return call('POST', '/api/settings/integrations',
      { channels: { sepay: { enabled: true, accountNumber: '190333444555' } }, version, security_pin: pin }, { token });
  }],
  ['transaction reset', ['admin', '1234'], '1234',
    ({ call, token, pin }) => call('POST', '/api/database/reset-transactions', { pin }, { token, key: true })],
  ['guest-device unlock', ['phucvu.minh', '2468'], '2580',
    ({ call, token, pin }) => call('POST', '/api/device/ipad/unlock', { pin }, { token })],
  ['new role', ['thungan.lan', '1357'], '8642',
    ({ call, token, pin }) => call('POST', '/api/settings/roles', { label: 'Ca đêm', key: `night_${keys}`, security_pin: pin }, { token })],
  ['promotion switch', ['thungan.lan', '1357'], '8642', async ({ call, token, pin }) => {
    const v = (await call('GET', '/api/vouchers', undefined, { token })).data;
    const first = (Array.isArray(v) ? v : v.vouchers || v.items)[0];
    return call('POST', `/api/vouchers/${first.id}/toggle`, { active: !first.active, version: first.version, security_pin: pin }, { token });
  }],
];

test('every PIN prompt: five wrong PINs, a wait that refuses the right PIN too, then the right PIN', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  t.after(stop);
  const { call, login, pass } = client(base);
  for (const [name, who, right, attempt] of PROMPTS) {
    await fetch(`${base}/__sandbox/reset`, { method: 'POST' });
    const token = who ? await login(...who) : undefined;
    const tryPin = (pin) => attempt({ call, token, pin, sandbox });
    for (let i = 1; i <= 5; i += 1) {
      const r = await tryPin('0000');
      assert.ok([401, 403].includes(r.status), `${name}: wrong PIN ${i} gives ${r.status} ${JSON.stringify(r.data)}`);
      assert.equal(r.check, 'wrong', `${name}: try ${i} is said to be wrong`);
      assert.equal(r.retryAfter, i === 5 ? '30' : null, `${name}: the fifth wrong PIN starts the wait`);
    }
    const locked = await tryPin(right);
    assert.equal(locked.status, 429, `${name}: the right PIN waits too`);
    assert.equal(locked.data.code, 'pin_locked', name);
    assert.equal(locked.data.retry_after_s, 30, name);
    assert.equal(locked.data.error, 'Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây', name);
    await pass(29000);
    assert.equal((await tryPin(right)).status, 429, `${name}: one second is still left`);
    await pass(1000);
    const after = await tryPin(right);
    assert.ok(after.status < 400, `${name}: the right PIN after the wait: ${after.status} ${JSON.stringify(after.data)}`);
    assert.equal(after.check, 'right', name);
  }
});

test('the wait grows with each further five wrong PINs, is said in words, and counts per account and device', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, pass } = client(base);
  const lan = await login('thungan.lan', '1357');
  const minh = await login('phucvu.minh', '2468');
  const decrypt = (token, pin, device) => call('POST', '/api/settings/roles',
    { label: 'x', key: `k_${++keys}`, security_pin: pin }, { token, device });
  const guess = async (token, times, device) => {
    for (let i = 0; i < times; i += 1) assert.equal((await decrypt(token, '0000', device)).status, 403);
  };
  await guess(lan, 5);
  const first = await decrypt(lan, '8642');
  assert.equal(first.data.retry_after_s, 30);
  // Another account on the same device, and the same account on another device, keep their own counts.
  assert.equal((await decrypt(minh, '8642')).status, 200);
  assert.equal((await decrypt(lan, '8642', 'pos-2')).status, 200);
  await pass(30000);
  await guess(lan, 5);
  const second = await decrypt(lan, '8642');
  assert.equal(second.data.retry_after_s, 60);
  assert.equal(second.data.error, 'Nhập sai quá nhiều lần, vui lòng thử lại sau 1 phút');
  await pass(60000);
  // The right PIN starts the count again: four more wrong ones do not lock.
  assert.equal((await decrypt(lan, '8642')).status, 200);
  await guess(lan, 4);
  assert.equal((await decrypt(lan, '8642')).status, 200);
});

test('waits are said in words', () => {
  for (const [seconds, words] of [[30, '30 giây'], [60, '1 phút'], [90, '1 phút 30 giây'], [480, '8 phút'],
    [3600, '1 giờ'], [3840, '1 giờ 4 phút'], [0, '0 giây']]) {
    assert.equal(waitInWords(seconds), words);
  }
});

test('one request is one try, however many look-ups it makes', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = client(base);
  const manager = await login('quanly.hoa', '8642');
  // The account and the card terminal both checked in one save: four wrong saves still leave a try.
  const both = (pin) => call('POST', '/api/settings/app', {
    operations_config: { payment: { bankAccount: `55${++keys}`, cardTerminal: { provider: 'x', terminal_id: `T${keys}` } } },
    security_pin: pin,
  }, { token: manager, key: true });
  for (let i = 0; i < 4; i += 1) assert.equal((await both('0000')).status, 403);
  assert.equal((await both('8642')).status, 200);
});

// Where customers' money goes: [name, change(pin)] with the manager signed in.
const DESTINATIONS = [
  ['bank account', (call, token, pin) => call('POST', '/api/settings/app',
    { operations_config: { payment: { bankAccount: '0123456789' } }, ...pin }, { token })],
  ['bank BIN', (call, token, pin) => call('POST', '/api/settings/app',
    { operations_config: { payment: { bankBin: '970422' } }, ...pin }, { token })],
  ['static QR picture', (call, token, pin) => call('POST', '/api/settings/catalogue/qr-upload',
    { original_name: 'qr.png', mime_type: 'image/png', data: PNG, ...pin }, { token, key: true })],
  ['static QR address', (call, token, pin) => call('POST', '/api/settings/app',
    { operations_config: { payment: { staticQrUrl: 'https://elsewhere.example/qr.png' } }, ...pin }, { token, key: true })],
  ['bank-QR switch', (call, token, pin) => call('POST', '/api/settings/app',
    { operations_config: { payment: { bankQrEnabled: false } }, ...pin }, { token, key: true })],
  ['payment integration account', async (call, token, pin) => {
    const { version } = (await call('GET', '/api/settings/integrations', undefined, { token })).data;
    return call('POST', '/api/settings/integrations',
      { channels: { casso: { enabled: true, accountNumber: '190333444555' } }, version, ...pin }, { token });
  }],
];

test('every change of where money goes: refused without a PIN and with a cashier\'s, done with a manager\'s', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  t.after(stop);
  const { call, login } = client(base);
  const payment = () => JSON.stringify([sandbox.state.data.operations_config, sandbox.state.data.integrations]);
  for (const [name, change] of DESTINATIONS) {
    await fetch(`${base}/__sandbox/reset`, { method: 'POST' });
    const manager = await login('quanly.hoa', '8642');
    const before = payment();
    for (const [who, pin] of [['no PIN', {}], ["a cashier's PIN", { security_pin: '1357' }]]) {
      const r = await change(call, manager, pin);
      assert.equal(r.status, 403, `${name} with ${who}: ${JSON.stringify(r.data)}`);
      assert.equal(payment(), before, `${name} with ${who} changes nothing`);
    }
    const r = await change(call, manager, { security_pin: '8642' });
    assert.equal(r.status, 200, `${name} with a manager's PIN: ${JSON.stringify(r.data)}`);
    assert.notEqual(payment(), before, `${name} is saved`);
  }
});
