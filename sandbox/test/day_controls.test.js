'use strict';
// The controls whole-day tests use: the day's view, the kitchen serving a table, another till on the
// same table, and a pay request whose reply is lost after the server recorded it.

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');

const start = startTestSandbox;

async function call(base, method, path, body, token) {
  const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
  if (token) headers['x-auth-token'] = token;
  const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: res.status, data: await res.json() };
}

async function heard(base, token) {
  const socket = io(base, { auth: { branch: 'sala', token }, transports: ['websocket'], reconnection: false });
  const events = [];
  socket.onAny((event, payload) => events.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match = () => true) => new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      const found = events.find((e) => e.event === event && match(e.payload));
      if (found) {
        clearInterval(poll);
        clearTimeout(timer);
        resolve(found.payload);
      }
    }, 5);
    const timer = setTimeout(() => {
      clearInterval(poll);
      reject(new Error(`no ${event}; heard ${events.map((e) => e.event).join(', ')}`));
    }, 3000);
  });
  return { socket, waitFor };
}

test('the day view, serving a table, another till and a lost pay reply', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const login = await call(base, 'POST', '/api/login', { username: '', pin: '1357', branch_id: 'sala' });
  const token = login.data.token;
  const till = await heard(base, token);
  t.after(() => till.socket.close());

  // The seeded past day is not part of the day.
  let day = await call(base, 'GET', '/__sandbox/day?branch=sala');
  assert.deepEqual([day.data.orders.length, day.data.payments.length, day.data.shifts.length], [0, 0, 0]);

  await call(base, 'POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, token);
  let r = await call(base, 'POST', '/api/orders', { table_id: 't-a2', source: 'cashier', items: [{ menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [] }] }, token);
  const order = r.data;
  await call(base, 'POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, token);

  // Serving: every sent line of the table, with the kitchen's events.
  r = await call(base, 'POST', '/__sandbox/tables/serve', { table_code: 'A2' });
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.item_ids, [order.items[0].id]);
  await till.waitFor('order:item', (p) => p.order_id === order.id && p.items[0].status === 'served');
  await till.waitFor('table:updated', (p) => p.table_id === 't-a2' && p.reason === 'item_status');
  r = await call(base, 'POST', '/__sandbox/tables/serve', { table_code: 'ZZ' });
  assert.equal(r.status, 404);

  // Another till adds a coffee to the same bill and sends it.
  r = await call(base, 'POST', '/__sandbox/tables/other-device', { table_id: 't-a2', send: true });
  assert.equal(r.status, 200);
  assert.equal(r.data.id, order.id);
  await till.waitFor('order:updated', (p) => p.order_id === order.id && p.reason === 'items_added');

  // The pay request is recorded and settles the bill, but its reply never arrives.
  day = await call(base, 'GET', '/__sandbox/day?branch=sala');
  const due = day.data.orders[0].remaining_due;
  await call(base, 'POST', '/__sandbox/script', { method: 'POST', path: `/api/orders/${order.id}/pay`, drop_reply: true });
  await assert.rejects(call(base, 'POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: due }], idempotency_key: 'k1' }, token));
  await till.waitFor('payment:done', (p) => p.order_id === order.id);
  // Asking again with the same key answers the first result.
  r = await call(base, 'POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: due }], idempotency_key: 'k1' }, token);
  assert.equal(r.data.idempotent_replay, true);

  day = await call(base, 'GET', '/__sandbox/day?branch=sala');
  const [o] = day.data.orders;
  assert.equal(o.status, 'paid');
  assert.deepEqual(o.items.map((l) => [l.menu_item_id, l.status]), [['m-pho-bo', 'served'], ['m-cf-den', 'new']]);
  assert.deepEqual(day.data.payments.map((p) => [p.method, p.amount]), [['cash', due]]);
  assert.equal(day.data.shifts[0].report.expected_cash, 1000000 + due);
  assert.ok(day.data.print_jobs.some((j) => j.type === 'receipt'));
});

test('a large floor for the benchmarks', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const login = await call(base, 'POST', '/api/login', { username: '', pin: '1357', branch_id: 'sala' });
  let r = await call(base, 'POST', '/__sandbox/tables/add', { count: 200 });
  assert.equal(r.status, 200);
  assert.equal(r.data.table_ids.length, 200);
  r = await call(base, 'GET', '/api/tables', undefined, login.data.token);
  assert.equal(r.data.length, 20 + 200);
  const t200 = r.data.find((x) => x.code === 'T200');
  assert.deepEqual([t200.zone, t200.pos_x, t200.pos_y, t200.status], ['Khu 4', 18, 8, 'empty']);
  r = await call(base, 'GET', '/api/zones', undefined, login.data.token);
  assert.equal(r.data.length, 3 + 4);
  assert.equal((await call(base, 'POST', '/__sandbox/tables/add', { count: 0 })).status, 400);
  await call(base, 'POST', '/__sandbox/reset', {});
  r = await call(base, 'GET', '/api/tables', undefined, (await call(base, 'POST', '/api/login', { username: '', pin: '1357', branch_id: 'sala' })).data.token);
  assert.equal(r.data.length, 20);
});

test('the bank pays a table\'s QR, found by the table', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const token = (await call(base, 'POST', '/api/login', { username: '', pin: '1357', branch_id: 'sala' })).data.token;
  let r = await call(base, 'POST', '/__sandbox/payments/mark-paid', { table_code: 'A4' });
  assert.equal(r.status, 404);
  r = await call(base, 'POST', '/api/orders', { table_id: 't-a4', source: 'cashier', items: [{ menu_item_id: 'm-cf-den', qty: 2, note: '', mods: [] }] }, token);
  const id = r.data.id;
  await call(base, 'POST', `/api/orders/${id}/confirm`, { item_ids: [] }, token);
  r = await call(base, 'POST', `/api/orders/${id}/payment-qr`, { method: 'bank' }, token);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call(base, 'POST', '/__sandbox/payments/mark-paid', { table_code: 'A4' });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.fully_settled, true);
  const day = await call(base, 'GET', '/__sandbox/day');
  assert.deepEqual(day.data.payments.map((p) => [p.method, p.source]), [['bank', 'bank']]);
});

test('a stored area read back as the routes keep it, and an unknown one refused', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const login = await call(base, 'POST', '/api/login', { username: 'admin', pin: '1234', branch_id: 'sala' });
  const token = login.data.token;
  let r = await call(base, 'POST', '/api/menu/m-cf-den/availability', { available: false }, token);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call(base, 'GET', '/__sandbox/data/menu');
  assert.equal(r.status, 200);
  assert.equal(r.data.find((m) => m.id === 'm-cf-den').available, false);
  assert.equal(r.data.find((m) => m.id === 'm-cf-sua').available, true);
  for (const area of ['nothing', 'constructor', '__proto__']) {
    r = await call(base, 'GET', `/__sandbox/data/${area}`);
    assert.equal(r.status, 404, area);
  }
});

test('a large shop: products added for the benchmarks are paged, searched and scanned, then gone at the reset', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const login = async () => (await call(base, 'POST', '/api/login', { username: '', pin: '1357', branch_id: 'sala' })).data.token;
  let token = await login();
  const before = (await call(base, 'GET', '/api/skus', undefined, token)).data.length;
  for (const count of [0, -3, 20001, 'many']) {
    assert.equal((await call(base, 'POST', '/__sandbox/skus/add', { count })).status, 400, String(count));
  }
  let r = await call(base, 'POST', '/__sandbox/skus/add', { count: 5000 });
  assert.equal(r.status, 200);
  assert.equal(r.data.sku_ids.length, 5000);
  // A second call goes on numbering where the first stopped.
  r = await call(base, 'POST', '/__sandbox/skus/add', { count: 2 });
  assert.deepEqual(r.data.sku_ids, ['sku-sp5001', 'sku-sp5002']);
  r = await call(base, 'GET', '/api/skus?page=3&limit=40', undefined, token);
  assert.equal(r.data.total, before + 5002);
  assert.equal(r.data.items.length, 40);
  r = await call(base, 'GET', '/api/skus?page=1&limit=40&q=SP4999', undefined, token);
  assert.deepEqual(r.data.items.map((s) => [s.barcode, s.stock > 0]), [['8938000004999', true]]);
  r = await call(base, 'GET', '/api/skus/barcode/8938000000023', undefined, token);
  assert.deepEqual([r.status, r.data.name, r.data.stock], [200, 'Khô bò SP0023', 0]);
  await call(base, 'POST', '/__sandbox/reset', {});
  token = await login();
  assert.equal((await call(base, 'GET', '/api/skus', undefined, token)).data.length, before);
  assert.equal((await call(base, 'GET', '/api/skus/barcode/8938000000023', undefined, token)).status, 404);
});

test('a held request waits for its release while others are answered; a reset drops what is still held', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call: api, login } = require('../lib/test_client').apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const branch = (name, code) => ({ name, code, address: '', active: true, sales_modules: { fnb: true } });
  const names = async () => (await api('GET', '/api/settings/branches', undefined, manager)).data.map((b) => b.name);
  const creates = async () => (await call(base, 'GET', '/__sandbox/requests')).data
    .filter((r) => r.method === 'POST' && r.path === '/api/settings/branches').length;
  const until = async (check) => {
    for (let i = 0; i < 400 && !(await check()); i++) await new Promise((r) => setTimeout(r, 5));
    assert.ok(await check());
  };

  await call(base, 'POST', '/__sandbox/script', { method: 'POST', path: '/api/settings/branches', hold: true });
  let answered = false;
  const held = api('POST', '/api/settings/branches', branch('Thảo Điền', 'TD'), manager).then((r) => {
    answered = true;
    return r;
  });
  await until(async () => (await creates()) === 1);
  // Another create is answered while the first is held, which has changed nothing yet.
  assert.equal((await api('POST', '/api/settings/branches', branch('Bình Thạnh', 'BT'), manager)).status, 200);
  assert.equal(answered, false);
  assert.ok(!(await names()).includes('Thảo Điền'));
  assert.equal((await call(base, 'POST', '/__sandbox/release', { method: 'POST', path: '/api/orders' })).data.released, 0);
  assert.equal(answered, false);
  assert.equal((await call(base, 'POST', '/__sandbox/release', { method: 'POST', path: '/api/settings/branches' })).data.released, 1);
  assert.equal((await held).status, 200);
  assert.ok((await names()).includes('Thảo Điền'));

  // Still held at a reset: its connection closes unanswered, and nothing is left to release.
  await call(base, 'POST', '/__sandbox/script', { method: 'POST', path: '/api/settings/branches', hold: true });
  const dropped = api('POST', '/api/settings/branches', branch('Gò Vấp', 'GV'), manager);
  await until(async () => (await creates()) === 3);
  await call(base, 'POST', '/__sandbox/reset', {});
  await assert.rejects(dropped);
  assert.equal((await call(base, 'POST', '/__sandbox/release', {})).data.released, 0);
});
