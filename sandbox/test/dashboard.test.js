'use strict';
// The management dashboard's figures follow the day's real sales, and each sale tells the management
// screens once. Run: node --test test/dashboard.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function adminSocket(base, token) {
  const socket = io(base, { auth: { branch: 'sala', token, device: 'admin' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return { socket, heard };
}

const localHour = () => new Date(Date.now() + 7 * 3600 * 1000).getUTCHours();

test('a sale at a till moves the figures and emits stats:dirty once', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const till = await login('1357', 'thungan.lan');
  const manager = await login('8642', 'quanly.hoa');
  const admin = await adminSocket(base, manager.token);
  t.after(() => admin.socket.close());

  // Before the day starts: the calendar day, nothing sold yet today.
  let r = await call('GET', '/api/dashboard', undefined, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const before = r.data;
  assert.equal(before.window.source, 'calendar');
  assert.equal(before.window.end, null);
  assert.equal(before.revenue, 0);
  assert.equal(before.bills, 0);
  assert.equal(before.byHour.length, 24);
  assert.deepEqual(before.topItems, []);
  assert.ok(before.lowStock.every((s) => s.stock <= s.min_stock && 'unit' in s));

  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', '/api/orders', {
    table_id: 't-a5', source: 'cashier',
    items: [
      { menu_item_id: 'm-pho-bo', qty: 2, note: '', mods: [] },
      { menu_item_id: 'm-cf-sua', qty: 3, note: '', mods: [] },
    ],
  }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, till);
  assert.equal(r.status, 200);

  // Sent and not yet made: an open order and the stations' load.
  r = await call('GET', '/api/dashboard', undefined, manager);
  assert.equal(r.data.window.source, 'shift');
  assert.equal(r.data.window.closed, false);
  assert.equal(r.data.openOrders, 1);
  const load = Object.fromEntries(r.data.stations.map((s) => [s.station, s.n]));
  const lines = order.items.reduce((s, l) => s + l.qty, 0);
  assert.equal(Object.values(load).reduce((s, n) => s + n, 0), lines);

  const pay = { lines: [{ method: 'cash', amount: 500000, reference: '' }], idempotency_key: 'dash-1' };
  r = await call('POST', `/api/orders/${order.id}/pay`, pay, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const total = r.data.total;
  // A retry of the same payment is a replay: no second sale, no second cue.
  r = await call('POST', `/api/orders/${order.id}/pay`, pay, till);
  assert.equal(r.status, 200);

  r = await call('GET', '/api/dashboard', undefined, manager);
  const after = r.data;
  assert.equal(after.revenue, total);
  assert.equal(after.bills, 1);
  assert.equal(after.avg, total);
  assert.equal(after.openOrders, 0);
  assert.deepEqual(after.stations, []);
  assert.equal(after.byHour[localHour()], total);
  assert.deepEqual(after.byChannel, { dine_in: total });
  assert.deepEqual(after.methods, [{ method: 'cash', amt: total }]);
  assert.deepEqual(after.topItems.map((i) => [i.name, i.qty]).sort(), order.items.map((l) => [l.name, l.qty]).sort());
  assert.ok(after.topItems[0].revenue >= after.topItems[1].revenue);

  r = await call('GET', '/api/dashboard/trends', undefined, manager);
  assert.equal(r.status, 200);
  const lengths = Object.fromEntries(Object.entries(r.data).map(([k, v]) => [k, v.length]));
  assert.deepEqual(lengths, { byDay: 7, byWeek: 8, byMonth: 12, byQuarter: 8, byYear: 5 });
  assert.equal(r.data.byDay[6].value, total);
  assert.ok(r.data.byDay[5].value > 0, 'yesterday\'s seeded bills count');
  assert.ok(r.data.byYear[4].value >= r.data.byDay[6].value + r.data.byDay[5].value);
  assert.ok(r.data.byDay.every((p) => /^\d\d\/\d\d$/.test(p.label)));

  // A marker sent after everything: once it is heard, every earlier event is too.
  const marked = new Promise((resolve) => admin.socket.once('test:marker', resolve));
  await call('POST', '/__sandbox/emit', { event: 'test:marker', payload: {}, branch: 'sala' });
  await marked;
  const cues = admin.heard.filter((h) => h.event === 'stats:dirty');
  assert.equal(cues.length, 1);
  assert.equal(cues[0].payload.order_id, order.id);
  assert.equal(cues[0].payload._rt.entity, 'stats');

  // The same day's refund of that bill takes its money back out of the day's revenue, its hour, its
  // method and the day's trend.
  r = await call('POST', `/api/orders/${order.id}/refund`, { reason: 'Khách trả lại', pin: '', idempotency_key: 'dash-rf-1' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('GET', '/api/dashboard', undefined, manager);
  assert.equal(r.data.revenue, 0);
  assert.equal(r.data.byHour.reduce((s, v) => s + v, 0), 0);
  assert.deepEqual(r.data.methods, []);
  r = await call('GET', '/api/dashboard/trends', undefined, manager);
  assert.equal(r.data.byDay[6].value, 0);
});

test('the figures need a signed-in person with the reports right', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  for (const path of ['/api/dashboard', '/api/dashboard/trends']) {
    assert.equal((await call('GET', path, undefined, {})).status, 401, path);
    const refused = await call('GET', path, undefined, waiter);
    assert.equal(refused.status, 403, path);
    assert.ok(refused.data.error);
  }
  // Another branch's figures are not this branch's: q1's manager sees none of Sala's sale.
  const owner = await login('1234', 'admin');
  const r = await call('GET', '/api/dashboard', undefined, { token: owner.token, branch: 'q1' });
  assert.equal(r.status, 200);
  assert.equal(r.data.revenue, 0);
});

test('a burst from the control: every copy its own event', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const admin = await adminSocket(base, manager.token);
  t.after(() => admin.socket.close());
  const heard = new Promise((resolve) => {
    let n = 0;
    admin.socket.on('stats:dirty', () => { if (++n === 5) resolve(); });
  });
  const r = await call('POST', '/__sandbox/emit', { event: 'stats:dirty', payload: {}, branch: 'sala', count: 5 });
  assert.equal(r.status, 200);
  await heard;
  const ids = admin.heard.filter((h) => h.event === 'stats:dirty').map((h) => h.payload._rt.event_id);
  assert.equal(new Set(ids).size, 5);
  assert.equal((await call('POST', '/__sandbox/emit', { event: 'x', count: 0 })).status, 400);
});

test('a busy day for the benchmarks: 5,000 bills in the figures', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  let r = await call('POST', '/__sandbox/day/sales', { branch: 'sala', count: 5000 });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('GET', '/api/dashboard', undefined, manager);
  assert.equal(r.status, 200);
  // Bills of the last six hours that fall in today's calendar window.
  assert.ok(r.data.bills > 0 && r.data.bills <= 5000);
  assert.equal(r.data.byHour.reduce((s, v) => s + v, 0), r.data.revenue);
  assert.equal(r.data.methods.reduce((s, m) => s + m.amt, 0), r.data.revenue);
  assert.equal((await call('POST', '/__sandbox/day/sales', { count: 0 })).status, 400);
});
