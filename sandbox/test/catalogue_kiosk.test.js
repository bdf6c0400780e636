'use strict';
// The catalogue kiosk against the sandbox: registration by device, configuration, the cart that the
// counter receives as a shared tab, the request for staff, the transfer checkout (once per request
// id) and its status, and the staff exit. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { allHeard } = require('../lib/test_client');

async function start() {
  const { base, stop } = await startTestSandbox();
  const call = async (method, path, body, { token, device = 'cat-test-1' } = {}) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
    if (token) headers['x-auth-token'] = token;
    if (device) headers['x-device-id'] = device;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { base, call, login, stop };
}

const skuLine = (id, qty, price = 100000) => ({ sku: { id, name: id, price }, qty, lot_id: null });

test('catalogue kiosk', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const token = await login('thungan.lan', '1357');
  const as = (device) => ({ token, device });

  await t.test('registration: a device needs its id, is remembered, and gets the configuration', async () => {
    assert.equal((await call('POST', '/api/catalogue/register', {}, { token, device: '' })).status, 400);
    assert.equal((await call('POST', '/api/catalogue/register', {}, { device: 'cat-sala-ke-hat' })).status, 401);
    const known = await call('POST', '/api/catalogue/register', {}, as('cat-sala-ke-hat'));
    assert.equal(known.status, 200);
    assert.equal(known.data.name, 'Kệ hạt điều');
    assert.deepEqual(known.data.config, { welcomeText: 'Chào mừng quý khách đến Tillora Sala', methods: ['qr', 'cash'] });
    const fresh = await call('POST', '/api/catalogue/register', {}, as('cat-new'));
    assert.equal(fresh.data.name, '');
    const manager = await login('quanly.hoa', '8642');
    const listed = await call('GET', '/api/settings/catalogue/devices', undefined, { token: manager });
    assert.ok(listed.data.devices.some((d) => d.device_id === 'cat-new' && d.last_seen_at));
    const config = await call('GET', '/api/catalogue/config', undefined, as('cat-new'));
    assert.deepEqual(config.data, known.data.config);
  });

  await t.test('the cart becomes one counter tab per device, with its origin and name; bad carts change nothing', async () => {
    const socket = io(base, { auth: { branch: 'sala', token, device: 'pos', deviceId: 'rt-quay-1' }, transports: ['websocket'], reconnection: false });
    const heard = [];
    socket.on('retail:cart', (p) => heard.push(p));
    await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
    t.after(() => socket.close());

    const bad = [
      [{ snapshot: { lines: [skuLine('sku-unknown', 1)] } }, 400],
      [{ snapshot: { lines: [skuLine('sku-cf-hat-250', 0)] } }, 400],
      [{ snapshot: { lines: [skuLine('sku-cf-hat-250', 1), skuLine('sku-cf-hat-250', 2)] } }, 400],
      [{ snapshot: { lines: {} } }, 400],
      [{ snapshot: { lines: [], customer: 'x' } }, 400],
      [{}, 400],
    ];
    for (const [body, status] of bad) assert.equal((await call('POST', '/api/catalogue/cart', body, as('cat-sala-ke-hat'))).status, status, JSON.stringify(body));
    assert.deepEqual((await call('GET', '/api/retail/carts', undefined, as('x'))).data.carts, []);

    const first = await call('POST', '/api/catalogue/cart', { snapshot: { lines: [skuLine('sku-cf-hat-250', 1)], customer: null } }, as('cat-sala-ke-hat'));
    assert.equal(first.status, 200);
    const second = await call('POST', '/api/catalogue/cart', { snapshot: { lines: [skuLine('sku-cf-hat-250', 3)], customer: { id: 'c1', name: 'Lan' } } }, as('cat-sala-ke-hat'));
    assert.equal(second.data.slot, first.data.slot);
    assert.equal(second.data.version, first.data.version + 1);
    const other = await call('POST', '/api/catalogue/cart', { snapshot: { lines: [skuLine('sku-tra-sen-hop', 1)] } }, as('cat-new'));
    assert.notEqual(other.data.slot, first.data.slot);

    const carts = (await call('GET', '/api/retail/carts', undefined, as('x'))).data.carts;
    assert.equal(carts.length, 2);
    const mine = carts.find((c) => c.device === 'cat-sala-ke-hat');
    assert.equal(mine.origin, 'catalogue');
    assert.equal(mine.device_name, 'Kệ hạt điều');
    assert.equal(mine.lines[0].qty, 3);
    assert.equal(mine.customer.name, 'Lan');
    assert.equal(mine.pay_requested, false);
    await allHeard(base, socket);
    assert.equal(heard.filter((r) => r.device === 'cat-sala-ke-hat').length, 2);
  });

  await t.test('request for staff: needs goods, marks the tab, and stays while the cart changes', async () => {
    assert.equal((await call('POST', '/api/catalogue/request-payment', { method: 'cash' }, as('cat-empty'))).status, 409);
    assert.equal((await call('POST', '/api/catalogue/request-payment', {}, as('cat-sala-ke-hat'))).status, 400);
    assert.equal((await call('POST', '/api/catalogue/request-payment', { method: 'card' }, as('cat-sala-ke-hat'))).status, 200);
    await call('POST', '/api/catalogue/cart', { snapshot: { lines: [skuLine('sku-cf-hat-250', 4)] } }, as('cat-sala-ke-hat'));
    let mine = (await call('GET', '/api/retail/carts', undefined, as('x'))).data.carts.find((c) => c.device === 'cat-sala-ke-hat');
    assert.equal(mine.pay_requested, true);
    assert.equal(mine.pay_method, 'card');
    await call('POST', '/api/catalogue/cart', { snapshot: { lines: [] } }, as('cat-sala-ke-hat'));
    mine = (await call('GET', '/api/retail/carts', undefined, as('x'))).data.carts.find((c) => c.device === 'cat-sala-ke-hat');
    assert.equal(mine.pay_requested, false);
  });

  await t.test('transfer checkout: from the last cart, once per request id, paid when the bank reports it', async () => {
    await call('POST', '/api/catalogue/cart', { snapshot: { lines: [skuLine('sku-cf-hat-250', 2)] } }, as('cat-pay'));
    assert.equal((await call('POST', '/api/catalogue/checkout', { method: 'cash', client_request_id: 'cat_1' }, as('cat-pay'))).status, 400);
    assert.equal((await call('POST', '/api/catalogue/checkout', { method: 'qr' }, as('cat-pay'))).status, 400);
    assert.equal((await call('POST', '/api/catalogue/checkout', { method: 'qr', client_request_id: 'cat_1' }, as('cat-nothing'))).status, 409);
    const paying = await call('POST', '/api/catalogue/checkout', { method: 'qr', client_request_id: 'cat_1' }, as('cat-pay'));
    assert.equal(paying.status, 200, JSON.stringify(paying.data));
    assert.ok(paying.data.order_id);
    assert.match(paying.data.qr.imageUrl, /^http:\/\/.*\/assets\/qr\//);
    assert.ok('bankAccountMasked' in paying.data.qr && 'userBankName' in paying.data.qr);
    const again = await call('POST', '/api/catalogue/checkout', { method: 'qr', client_request_id: 'cat_1' }, as('cat-pay'));
    assert.equal(again.data.order_id, paying.data.order_id);
    const next = await call('POST', '/api/catalogue/checkout', { method: 'qr', client_request_id: 'cat_2' }, as('cat-pay'));
    assert.notEqual(next.data.order_id, paying.data.order_id);

    const status = () => call('GET', `/api/catalogue/order-status/${paying.data.order_id}`, undefined, as('cat-pay'));
    assert.equal((await status()).data.paid, false);
    const bank = await fetch(`${base}/__sandbox/payments/mark-paid`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ order_id: paying.data.order_id }) });
    assert.equal(bank.status, 200);
    assert.equal((await status()).data.paid, true);
    assert.equal((await call('GET', '/api/catalogue/order-status/ord-nope', undefined, as('cat-pay'))).status, 404);
  });

  await t.test('staff exit: only the guest-device PIN', async () => {
    for (const [pin, status] of [['2580', 200], ['0000', 403], ['', 403]]) {
      assert.equal((await call('POST', '/api/catalogue/exit', { pin }, as('cat-pay'))).status, status, pin);
    }
    assert.equal((await call('POST', '/api/catalogue/exit', {}, as('cat-pay'))).status, 400);
  });

  await t.test('staff exit: wrong PINs lock the device out, another device keeps its own count', async () => {
    const exit = (pin, device = 'cat-guess') => call('POST', '/api/catalogue/exit', { pin }, as(device));
    for (let i = 0; i < 5; i += 1) assert.equal((await exit('0000')).status, 403);
    const locked = await exit('2580');
    assert.equal(locked.status, 429);
    assert.equal(locked.data.retry_after_s, 30);
    assert.equal((await exit('2580', 'cat-other')).status, 200);
    await fetch(`${base}/__sandbox/pin-locks/pass`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ ms: 30000 }) });
    assert.equal((await exit('2580')).status, 200);
  });

  await t.test("the shopper's customer: found by the exact phone only, made with a name and a phone only", async () => {
    const find = (phone, device = 'cat-pay') => call('GET', `/api/catalogue/customer?phone=${encodeURIComponent(phone)}`, undefined, as(device));
    let r = await find('0903123456');
    assert.equal(r.status, 200);
    assert.deepEqual(r.data.customer, { id: 'c-ngoc-anh', name: 'Trần Ngọc Anh', phone: '0903123456' }, 'no discounts, no tax code');
    assert.equal((await find('0903123457')).data.customer, null);
    for (const bad of ['09', '0903', '903123456', '09031234x6']) assert.equal((await find(bad)).status, 400, bad);
    assert.equal((await call('GET', '/api/catalogue/customer?phone=0903123456', undefined, { token, device: '' })).status, 400);
    assert.equal((await call('GET', '/api/catalogue/customer?phone=0903123456', undefined, { device: 'cat-pay' })).status, 401);

    const make = (body) => call('POST', '/api/catalogue/customer', body, as('cat-pay'));
    for (const bad of [{ phone: '0987000111' }, { name: '  ', phone: '0987000111' }, { name: 'Hà', phone: '12' }]) {
      assert.equal((await make(bad)).status, 400, JSON.stringify(bad));
    }
    assert.equal((await make({ name: 'Ngọc', phone: '0903123456' })).status, 409);
    r = await make({ name: 'Mai Hương', phone: '0987000111', perk_type: 'pct', perk_value: 50 });
    assert.equal(r.status, 200);
    assert.deepEqual(Object.keys(r.data.customer), ['id', 'name', 'phone']);
    assert.deepEqual((await find('0987000111')).data.customer, r.data.customer);
    const staffView = await call('GET', '/api/customers?q=0987000111', undefined, { token });
    assert.equal(staffView.data[0].perk_type, 'none', 'the kiosk gives no discount');
  });
});
