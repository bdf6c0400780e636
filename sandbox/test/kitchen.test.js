'use strict';
// The kitchen board's side of the server: the tickets of sent lines, the cook moving them on with
// the events the tills hear, cancelled lines waiting for the cook's dismissal, the refusals, and the
// control that lets time pass for the tickets. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function kitchenClient(base) {
  const { call, login } = apiClient(base);
  return { call, login };
}

async function kitchenSocket(base, { token, branch }) {
  const socket = io(base, { auth: { branch, token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match) => new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      const found = heard.find((h) => h.event === event && match(h.payload));
      if (found) { clearInterval(poll); clearTimeout(timer); resolve(found.payload); }
    }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error(`no ${event}; heard ${heard.map((h) => h.event)}`)); }, 3000);
  });
  return { socket, heard, waitFor };
}

test('sent lines become tickets; the cook moves them on and the tills hear it', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kitchenClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const cook = await login('3690', 'bep.tuan');
  const till = await kitchenSocket(base, cashier);
  t.after(() => till.socket.close());

  let r = await call('POST', '/api/orders', {
    table_id: 't-a2', source: 'cashier',
    items: [
      { menu_item_id: 'm-pho-bo', qty: 2, note: 'ít bánh', mods: [{ name: 'Không hành', price: 0 }] },
      { menu_item_id: 'm-cf-sua', qty: 1, note: '', mods: [] },
    ],
  }, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  // Waiting lines are not the kitchen's yet.
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.equal(r.data.filter((k) => k.order_id === order.id).length, 0);

  const before = Date.now();
  assert.equal((await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, cashier)).status, 200);
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.equal(r.status, 200);
  const tickets = r.data.filter((k) => k.order_id === order.id);
  assert.equal(tickets.length, 2);
  const pho = tickets.find((k) => k.name === 'Phở bò tái');
  assert.deepEqual(
    { station: pho.station, qty: pho.qty, status: pho.status, sla: pho.sla_minutes, note: pho.note, mods: pho.mods, table: pho.table_code, path: pho.table_path },
    { station: 'kitchen', qty: 2, status: 'new', sla: 12, note: 'ít bánh', mods: [{ name: 'Không hành' }], table: 'A2', path: 'Trong nhà / A2' });
  assert.ok(Date.parse(pho.created_at) >= before - 1000);
  assert.equal(tickets.find((k) => k.name === 'Cà phê sữa đá').station, 'bar');

  for (const status of ['accepted', 'preparing', 'ready']) {
    r = await call('POST', `/api/orders/items/${pho.id}/status`, { status }, cook);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    await till.waitFor('order:item', (p) => p.items.some((i) => i.id === pho.id && i.status === status));
  }
  await till.waitFor('table:updated', (p) => p.table_id === 't-a2');
  r = await call('GET', `/api/orders/${order.id}`, undefined, cashier);
  assert.equal(r.data.items.find((l) => l.id === pho.id).status, 'ready');

  // Served stays listed (the board hides it) until dismissed; then it is gone, and the board hears so.
  assert.equal((await call('POST', `/api/orders/items/${pho.id}/status`, { status: 'served' }, cook)).status, 200);
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.equal(r.data.find((k) => k.id === pho.id).status, 'served');
  assert.equal((await call('POST', `/api/orders/items/${pho.id}/kds-dismiss`, undefined, cook)).status, 200);
  await till.waitFor('kds:refresh', (p) => p.reason === 'dismiss' && p.item_id === pho.id);
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.equal(r.data.some((k) => k.id === pho.id), false);
});

test('a line cancelled after it was sent waits on the board for the cook; refusals change nothing', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kitchenClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cook = await login('3690', 'bep.tuan');
  const storeman = await login('7531', 'kho.nam');
  const otherCook = await login('3691', 'bep.mai', 'q1');

  let r = await call('POST', '/api/orders', {
    table_id: 't-a3', source: 'cashier',
    items: [{ menu_item_id: 'm-com-tam', qty: 1, mods: [] }, { menu_item_id: 'm-flan', qty: 1, mods: [] }],
  }, manager);
  const order = r.data;
  const [comTam, flan] = order.items.map((l) => l.id);
  // One line cancelled before it was sent never reaches the board.
  await call('POST', '/api/orders', { id: order.id, table_id: 't-a3', items: [{ menu_item_id: 'm-tra-dao', qty: 1, mods: [] }] }, manager);
  r = await call('GET', `/api/orders/${order.id}`, undefined, manager);
  const unsent = r.data.items.find((l) => l.status === 'pending_confirm' && l.name === 'Trà đào cam sả').id;
  assert.equal((await call('POST', `/api/orders/items/${unsent}/cancel`, { reason: 'Khách đổi ý' }, manager)).status, 200);
  assert.equal((await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [comTam, flan] }, manager)).status, 200);
  assert.equal((await call('POST', `/api/orders/items/${comTam}/cancel`, { reason: 'Hết sườn' }, manager)).status, 200);

  r = await call('GET', '/api/kds/all', undefined, cook);
  const mine = r.data.filter((k) => k.order_id === order.id);
  assert.deepEqual(mine.map((k) => [k.id, k.status]).sort(), [[comTam, 'cancelled'], [flan, 'new']].sort());

  // Refusals: no right, a bad status, an unknown line, a cancelled line, another branch's line.
  assert.equal((await call('GET', '/api/kds/all', undefined, storeman)).status, 403);
  assert.equal((await call('POST', `/api/orders/items/${flan}/status`, { status: 'ready' }, storeman)).status, 403);
  assert.equal((await call('POST', `/api/orders/items/${flan}/status`, { status: 'cooking' }, cook)).status, 400);
  assert.equal((await call('POST', `/api/orders/items/${flan}/status`, {}, cook)).status, 400);
  assert.equal((await call('POST', '/api/orders/items/li-nope/status', { status: 'ready' }, cook)).status, 404);
  assert.equal((await call('POST', `/api/orders/items/${comTam}/status`, { status: 'ready' }, cook)).status, 409);
  assert.equal((await call('POST', `/api/orders/items/${flan}/status`, { status: 'ready' }, otherCook)).status, 404);
  assert.equal((await call('POST', `/api/orders/items/${flan}/kds-dismiss`, undefined, cook)).status, 409);
  r = await call('GET', '/api/kds/all', undefined, otherCook);
  assert.equal(r.data.some((k) => k.order_id === order.id), false);
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.equal(r.data.find((k) => k.id === flan).status, 'new');

  // The cook acknowledges the cancelled one: gone from the board.
  assert.equal((await call('POST', `/api/orders/items/${comTam}/kds-dismiss`, undefined, cook)).status, 200);
  r = await call('GET', '/api/kds/all', undefined, cook);
  assert.deepEqual(r.data.filter((k) => k.order_id === order.id).map((k) => k.id), [flan]);
});

test('two boards on one ticket: a move from a status no longer true, or backwards, is refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kitchenClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const cook = await login('3690', 'bep.tuan');
  let r = await call('POST', '/api/orders', { table_id: 't-a4', source: 'cashier', items: [{ menu_item_id: 'm-flan', qty: 1, mods: [] }] }, cashier);
  const order = r.data;
  const flan = order.items[0].id;
  assert.equal((await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, cashier)).status, 200);
  const move = (status, expected) => call('POST', `/api/orders/items/${flan}/status`, expected === undefined ? { status } : { status, expected }, cook);
  const now = async () => (await call('GET', '/api/kds/all', undefined, cook)).data.find((k) => k.id === flan).status;

  // Board one takes the dish all the way to the guest.
  for (const [status, expected] of [['accepted', 'new'], ['preparing', 'accepted'], ['ready', 'preparing'], ['served', 'ready']]) {
    assert.equal((await move(status, expected)).status, 200);
  }
  // Board two still shows it "new" (and "preparing"): each tap is refused with the dish as it is now.
  for (const [status, expected] of [['accepted', 'new'], ['ready', 'preparing'], ['served', 'ready'], ['new', 'served']]) {
    r = await move(status, expected);
    if (status === 'new') {
      assert.equal(r.status, 400); // never a status a board sends
    } else if (status === 'served') {
      // The same move as board one's, its reply lost and sent again: done already, nothing changes.
      assert.equal(r.status, 200);
      assert.equal(r.data.item.status, 'served');
    } else {
      assert.equal(r.status, 409, JSON.stringify(r.data));
      assert.equal(r.data.code, 'stale_status');
      assert.equal(r.data.current.status, 'served');
    }
    assert.equal(await now(), 'served');
  }
  // Without the status the board showed, a backward move is refused all the same; the same status is no move.
  for (const [status, code] of [['accepted', 409], ['preparing', 409], ['ready', 409], ['served', 200]]) {
    r = await move(status);
    assert.equal(r.status, code, `${status}: ${JSON.stringify(r.data)}`);
    assert.equal(await now(), 'served');
  }
});

test('time passes for a table\'s tickets, or for one', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kitchenClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const control = (body) => call('POST', '/__sandbox/kitchen/age', body);
  let r = await call('POST', '/api/orders', { table_id: 't-a1', items: [{ menu_item_id: 'm-pho-ga', qty: 1 }, { menu_item_id: 'm-coca', qty: 1 }] }, cashier);
  const order = r.data;
  // Not sent yet: nothing to age.
  r = await control({ table_code: 'A1', minutes: 5 });
  assert.deepEqual(r.data.item_ids, []);
  await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, cashier);
  const sentAt = async () => Object.fromEntries((await call('GET', '/api/kds/all', undefined, cashier)).data
    .filter((k) => k.order_id === order.id).map((k) => [k.id, Date.parse(k.created_at)]));
  const t0 = await sentAt();
  r = await control({ table_code: 'A1', minutes: 15 });
  assert.equal(r.data.item_ids.length, 2);
  const [first, second] = order.items.map((l) => l.id);
  r = await control({ item_id: first, minutes: 1 });
  assert.deepEqual(r.data.item_ids, [first]);
  const t1 = await sentAt();
  assert.equal(t0[first] - t1[first], 16 * 60000);
  assert.equal(t0[second] - t1[second], 15 * 60000);
  assert.equal((await control({ table_code: 'A1', minutes: 0 })).status, 400);
  assert.equal((await control({ table_code: 'A1', minutes: 'x' })).status, 400);
  assert.equal((await control({ item_id: 'li-nope', minutes: 1 })).status, 404);
  assert.equal((await control({ table_code: 'Z9', minutes: 1 })).status, 404);
});
