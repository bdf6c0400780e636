'use strict';
// Partner integrations: stored secrets go out masked and survive a save that sends the mask back, a
// save needs the settings right, a manager's PIN and the document's version it was read at (each save
// raises it) and replaces only the channels it sends, the test of a channel answers ok only when the
// partner's required fields are there (typed or stored), and the QR upload and Haravan sync need their
// request keys. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { sandbox, base, stop } = await startTestSandbox();
  let keys = 0;
  // Writes carry a request key of their own unless `key` is null.
  const call = async (method, path, body, token, branch = 'sala', key = method === 'POST' ? `rk_int_${++keys}` : null) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': branch };
    if (token) headers['x-auth-token'] = token;
    if (key) headers['idempotency-key'] = key;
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
    [{ channels: { sepay: sepayTyped }, security_pin: '8642', version: 1 }, cashier, 403],
    [{ channels: { sepay: sepayTyped }, version: 1 }, manager, 403],
    [{ channels: { sepay: sepayTyped }, security_pin: '1357', version: 1 }, manager, 403],
    [{ channels: [], security_pin: '8642', version: 1 }, manager, 400],
    [{ channels: { sepay: 'x' }, security_pin: '8642', version: 1 }, manager, 400],
    [{ channels: { sepay: { enabled: 'yes' } }, security_pin: '8642', version: 1 }, manager, 400],
    [{ channels: { sepay: sepayTyped }, security_pin: '8642' }, manager, 428],
    [{ channels: { sepay: sepayTyped }, security_pin: '8642', version: 0 }, manager, 409],
  ]) {
    assert.equal((await call('POST', path, body, token)).status, status, JSON.stringify(body));
  }
  assert.equal(sandbox.state.data.integrations.channels.sepay.apiKey, 'sp_live_7Qw2Lk9Xr4');

  // The read masks every stored secret and nothing else; it names the version it shows.
  const read = (await call('GET', path, undefined, manager)).data;
  assert.equal(read.version, 1);
  assert.equal(read.channels.sepay.apiKey, '********');
  assert.equal(read.channels.sepay.accountNumber, '0071000123456');
  assert.equal(read.channels.payos.checksumKey, '********');
  assert.ok(!JSON.stringify(read).includes('sp_live_7Qw2Lk9Xr4'));

  // The masks sent back keep the stored secrets; a typed one replaces its own; unsent channels stay.
  const saved = await call('POST', path, {
    channels: { sepay: { ...read.channels.sepay, accountNumber: '42' }, payos: { ...read.channels.payos, apiKey: 'pk_typed' } },
    security_pin: '8642', version: read.version,
  }, manager);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.equal(saved.data.version, 2);
  const stored = sandbox.state.data.integrations.channels;
  assert.equal(stored.sepay.apiKey, 'sp_live_7Qw2Lk9Xr4');
  assert.equal(stored.sepay.accountNumber, '42');
  assert.equal(stored.payos.apiKey, 'pk_typed');
  assert.equal(stored.payos.checksumKey, 'ck_test_9911');
  assert.equal(stored.website.orderMode, 'auto_confirm');
  assert.equal(saved.data.channels.payos.apiKey, '********');
  // A mask for a secret that was never stored stores nothing for it.
  await call('POST', path, { channels: { casso: { webhookSecret: '••••', accountNumber: '1' } }, security_pin: '8642', version: 2 }, manager);
  assert.equal(stored.casso.webhookSecret, undefined);
  // A save made from the first read comes after two others: refused with the document as it now is.
  const late = await call('POST', path, { channels: { sepay: { ...read.channels.sepay, note: 'muộn' } }, security_pin: '8642', version: read.version }, manager);
  assert.equal(late.status, 409);
  assert.equal(late.data.current.version, 3);
  assert.equal(late.data.current.channels.sepay.accountNumber, '42');
  assert.equal(late.data.current.channels.sepay.apiKey, '********');
  assert.equal(stored.sepay.note, 'Tài khoản Vietcombank quầy Sala');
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

test('integrations: the static QR picture is kept, served back and named in the payment settings', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const path = '/api/settings/catalogue/qr-upload';
  const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex').toString('base64');
  const good = { original_name: 'QR.PNG', mime_type: 'image/png', data: png, security_pin: '8642' };
  for (const [body, token, status] of [
    [good, undefined, 401],
    [good, cashier, 403],
    [{ ...good, mime_type: 'text/plain' }, manager, 400],
    [{ ...good, data: 'not base64!' }, manager, 400],
    [{ mime_type: 'image/png', data: png, security_pin: '8642' }, manager, 400],
  ]) {
    assert.equal((await call('POST', path, body, token)).status, status, JSON.stringify(body));
  }
  const unkeyed = await call('POST', path, good, manager, 'sala', null);
  assert.equal(unkeyed.status, 400);
  assert.equal(unkeyed.data.code, 'idempotency_key_required');
  assert.equal(sandbox.state.data.operations_config.payment.staticQrUrl, 'api/settings/catalogue/qr/sala-transfer.png');
  // The seeded picture is there before any upload.
  const seeded = await fetch(`http://127.0.0.1:${sandbox.server.address().port}/api/settings/catalogue/qr/sala-transfer.png`);
  assert.equal(seeded.headers.get('content-type'), 'image/png');

  const up = await call('POST', path, good, manager);
  assert.equal(up.status, 200, JSON.stringify(up.data));
  const payment = (await call('GET', '/api/settings/app', undefined, manager)).data.operations_config.payment;
  assert.equal(payment.staticQrUrl, up.data.url);
  assert.equal(payment.bankName, 'Vietcombank'); // the other payment keys stay
  // Served without a token, as sent.
  const served = await fetch(`http://127.0.0.1:${sandbox.server.address().port}${up.data.url}`);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-type'), 'image/png');
  assert.equal(Buffer.from(await served.arrayBuffer()).toString('base64'), png);
});

test('integrations: Haravan sync now and its sessions', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const sessions = '/api/v1/integrations/haravan/sync-sessions';
  const sync = '/api/v1/integrations/haravan/sync-all';

  assert.equal((await call('GET', `${sessions}?limit=50`)).status, 401);
  assert.equal((await call('GET', `${sessions}?limit=50`, undefined, cashier)).status, 403);
  const list = (await call('GET', `${sessions}?limit=50`, undefined, manager)).data;
  assert.equal(list.length, 3);
  assert.equal(list[0].details, undefined);
  // An id with a blank and a slash is found through its encoded form.
  const detail = await call('GET', `${sessions}/${encodeURIComponent('hs 0002/b')}`, undefined, manager);
  assert.equal(detail.status, 200);
  assert.deepEqual(detail.data, [{ topic: 'customers', status: 'pending', external_id: 'KH-1042' }]);
  assert.equal((await call('GET', `${sessions}/nope`, undefined, manager)).status, 404);

  assert.equal((await call('POST', sync, { delta: true }, cashier)).status, 403);
  assert.equal((await call('POST', sync, { delta: 'yes' }, manager)).status, 400);
  assert.equal((await call('POST', sync, { delta: true }, manager, 'sala', null)).status, 400, 'no key, no sync');
  assert.equal((await call('GET', `${sessions}?limit=50`, undefined, manager)).data.length, 3);
  // A repeat under the same request key is the first answer; one session is recorded.
  const keyed = async () => {
    const res = await fetch(`http://127.0.0.1:${sandbox.server.address().port}${sync}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': manager, 'idempotency-key': 'hv-1' },
      body: JSON.stringify({ delta: true }),
    });
    return { status: res.status, data: await res.json() };
  };
  const first = await keyed();
  const again = await keyed();
  assert.equal(first.status, 200);
  assert.deepEqual(again.data, first.data);
  assert.ok(first.data.queued > 0);
  const after = (await call('GET', `${sessions}?limit=50`, undefined, manager)).data;
  assert.equal(after.length, 4);
  assert.equal(after[0].id, first.data.session_id);
  assert.equal(after[0].pending, first.data.queued);

  // Without the shop's token stored there is nothing to sync with.
  delete sandbox.state.data.integrations.channels.haravan.accessToken;
  assert.equal((await call('POST', sync, { delta: true }, manager)).status, 400);
});
