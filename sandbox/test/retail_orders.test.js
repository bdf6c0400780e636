'use strict';
// Server-held retail orders: creation with a lease, commands with their id, revision and lease token
// (the four refusals, replays, bad payloads that change nothing), heartbeat, takeover with its event
// to the device that lost the lease, release, and the checkout that pays the order as the server
// priced it. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { allHeard } = require('../lib/test_client');

async function start() {
  const { base, stop } = await startTestSandbox();
  const call = async (method, path, body, { token, device } = {}) => {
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

async function listen(base, token, deviceId) {
  const socket = io(base, { auth: { branch: 'sala', token, device: 'pos', deviceId }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match = () => true, timeoutMs = 3000) => new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const found = heard.find((h) => h.event === event && match(h.payload));
      if (found) return resolve(found.payload);
      if (Date.now() - started > timeoutMs) return reject(new Error(`no ${event}; heard ${heard.map((h) => h.event).join(', ')}`));
      setTimeout(poll, 10);
    };
    poll();
  });
  return { socket, heard, waitFor };
}

test('a server-held retail order', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  let seq = 0;
  const as = (device) => ({ token: cashier, device });
  const create = async (device) => {
    const r = await call('POST', '/api/retail/orders', { device, register_id: 'sala', session_id: device }, as(device));
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };
  const command = (order, device, token, revision, name, payload) => call('POST', `/api/retail/orders/${order}/command`, {
    command_id: `${device}_${Date.now()}_${seq++}`, expected_revision: revision, lease_token: token, device, command: name, payload,
  }, as(device));

  await t.test('created with a lease, a running number and an empty priced snapshot', async () => {
    const a = await create('rt-a');
    const b = await create('rt-a');
    assert.equal(a.status, 'open');
    assert.equal(a.revision, 1);
    assert.equal(b.display_sequence, a.display_sequence + 1);
    assert.match(a.lease_token, /^[0-9a-f]{32}$/);
    assert.deepEqual(a.snapshot.priced_lines, []);
    assert.deepEqual(a.snapshot.pricing, { subtotal: 0, discount: 0, lineDiscount: 0, orderDiscount: 0, total: 0 });
    // The token stays with its holder.
    const read = await call('GET', `/api/retail/orders/${a.order_id}`, undefined, as('rt-b'));
    assert.equal(read.status, 200);
    assert.equal(read.data.lease_token, undefined);
    assert.equal(read.data.lease.device, 'rt-a');
    const missing = await call('GET', '/api/retail/orders/ro-999', undefined, as('rt-a'));
    assert.equal(missing.status, 404);
    assert.equal(missing.data.code, 'ORDER_NOT_FOUND');
    const anon = await call('POST', '/api/retail/orders', { device: 'rt-a' }, {});
    assert.equal(anon.status, 401);
  });

  await t.test('commands change and price the order; a replayed id applies nothing twice', async () => {
    const o = await create('rt-a');
    const id = o.order_id;
    const tok = o.lease_token;
    let r = await command(id, 'rt-a', tok, 1, 'ADD_LINE', { sku_id: 'sku-cf-hat-250', qty: 1, lot_id: 'lot-1' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.revision, 2);
    const line = r.data.snapshot.priced_lines[0];
    assert.deepEqual([line.sku_id, line.qty, line.unit_price, line.line_total, line.lot_id], ['sku-cf-hat-250', 1, 120000, 120000, 'lot-1']);
    r = await command(id, 'rt-a', tok, 2, 'CHANGE_QTY', { line_id: line.line_id, qty: 3 });
    assert.equal(r.data.snapshot.priced_lines[0].line_total, 360000);
    r = await command(id, 'rt-a', tok, 3, 'SET_MANUAL_DISCOUNT', { manual_discount: 10000 });
    r = await command(id, 'rt-a', tok, 4, 'APPLY_PROMOTION', { voucher_id: 'v-giam10' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.deepEqual(r.data.snapshot.pricing, { subtotal: 360000, discount: 46000, lineDiscount: 0, orderDiscount: 36000, total: 314000 });
    r = await command(id, 'rt-a', tok, 5, 'SET_NOTE', { note: 'Giao trước 17h' });
    r = await command(id, 'rt-a', tok, 6, 'SET_CUSTOMER', { customer: { id: 'c-1', name: 'Chị Mai' } });
    assert.equal(r.data.snapshot.note, 'Giao trước 17h');
    assert.equal(r.data.snapshot.customer.name, 'Chị Mai');
    assert.equal(r.data.revision, 7);

    // The same command id again: the first answer, nothing applied a second time.
    const body = { command_id: 'rt-a_1_99', expected_revision: 7, lease_token: tok, device: 'rt-a', command: 'CHANGE_QTY', payload: { line_id: line.line_id, qty: 4 } };
    const first = await call('POST', `/api/retail/orders/${id}/command`, body, as('rt-a'));
    const again = await call('POST', `/api/retail/orders/${id}/command`, body, as('rt-a'));
    assert.equal(first.data.revision, 8);
    assert.equal(again.status, 200);
    assert.equal(again.data.revision, 8);
    assert.equal(again.data.idempotent_replay, true);

    // Refused inputs change nothing: quantity 0 removes, a voucher whose minimum is no longer met is a 400.
    for (const [name, payload] of [
      ['ADD_LINE', { sku_id: 'sku-nope' }], ['CHANGE_QTY', { line_id: 'x', qty: 1 }], ['CHANGE_QTY', { line_id: line.line_id, qty: -1 }],
      ['SET_MANUAL_DISCOUNT', { manual_discount: -5 }], ['SET_CUSTOMER', { customer: 'Mai' }], ['FLY', {}],
      ['ADD_LINE', { sku_id: 'sku-cf-hat-250', lot_id: 'lot-of-another' }],
    ]) {
      const bad = await command(id, 'rt-a', tok, 8, name, payload);
      assert.equal(bad.status, 400, `${name} ${JSON.stringify(payload)}`);
    }
    const tooSmall = await command(id, 'rt-a', tok, 8, 'CHANGE_QTY', { line_id: line.line_id, qty: 1 });
    assert.equal(tooSmall.status, 400, 'GIAM10 needs 200.000đ');
    const after = await call('GET', `/api/retail/orders/${id}`, undefined, as('rt-a'));
    assert.equal(after.data.revision, 8);
    assert.equal(after.data.snapshot.priced_lines[0].qty, 4);
    r = await command(id, 'rt-a', tok, 8, 'REMOVE_PROMOTION', {});
    r = await command(id, 'rt-a', tok, 9, 'CHANGE_QTY', { line_id: line.line_id, qty: 0 });
    assert.deepEqual(r.data.snapshot.priced_lines, []);
  });

  await t.test('the refusals: outdated revision, lost lease, finished order', async () => {
    const o = await create('rt-a');
    const id = o.order_id;
    const stale = await command(id, 'rt-a', o.lease_token, 0, 'SET_NOTE', { note: 'x' });
    assert.equal(stale.status, 409);
    assert.equal(stale.data.code, 'ORDER_VERSION_CONFLICT');
    const wrongToken = await command(id, 'rt-a', 'nope', 1, 'SET_NOTE', { note: 'x' });
    assert.equal(wrongToken.data.code, 'EDIT_LEASE_LOST');
    const otherDevice = await command(id, 'rt-b', o.lease_token, 1, 'SET_NOTE', { note: 'x' });
    assert.equal(otherDevice.data.code, 'EDIT_LEASE_LOST');
    const unknown = await command('ro-999', 'rt-a', o.lease_token, 1, 'SET_NOTE', { note: 'x' });
    assert.equal(unknown.status, 404);
  });

  await t.test('heartbeat, takeover with its event, release', async () => {
    const o = await create('rt-a');
    const id = o.order_id;
    const a = await listen(base, cashier, 'rt-a');
    const b = await listen(base, cashier, 'rt-b');
    t.after(() => { a.socket.close(); b.socket.close(); });
    let hb = await call('POST', `/api/retail/orders/${id}/lease/heartbeat`, { device: 'rt-a', lease_token: o.lease_token }, as('rt-a'));
    assert.equal(hb.status, 200);
    assert.ok(Date.parse(hb.data.lease_expires_at) > Date.now());

    const taken = await call('POST', `/api/retail/orders/${id}/lease/takeover`, { device: 'rt-b', approval_token: '' }, as('rt-b'));
    assert.equal(taken.status, 200);
    assert.notEqual(taken.data.lease_token, o.lease_token);
    const revoked = await a.waitFor('order.lease.revoked', (p) => p.order_id === id);
    assert.equal(revoked.revoked_device, 'rt-a');
    assert.equal(revoked.device, 'rt-b');
    hb = await call('POST', `/api/retail/orders/${id}/lease/heartbeat`, { device: 'rt-a', lease_token: o.lease_token }, as('rt-a'));
    assert.equal(hb.status, 409);
    assert.equal(hb.data.code, 'EDIT_LEASE_LOST');

    // B's change reaches A (not B itself) as "order.changed" with the new revision.
    const changed = await command(id, 'rt-b', taken.data.lease_token, 1, 'ADD_LINE', { sku_id: 'sku-coca' });
    assert.equal(changed.status, 200);
    const heardA = await a.waitFor('order.changed', (p) => p.order_id === id);
    assert.equal(heardA.revision, 2);
    await allHeard(base, b.socket);
    assert.ok(!b.heard.some((h) => h.event === 'order.changed' && h.payload.order_id === id), 'not back to the sender');

    const notHolder = await call('POST', `/api/retail/orders/${id}/lease/release`, { device: 'rt-a', lease_token: o.lease_token }, as('rt-a'));
    assert.equal(notHolder.status, 409);
    const released = await call('POST', `/api/retail/orders/${id}/lease/release`, { device: 'rt-b', lease_token: taken.data.lease_token }, as('rt-b'));
    assert.equal(released.status, 200);
    const read = await call('GET', `/api/retail/orders/${id}`, undefined, as('rt-a'));
    assert.equal(read.data.lease, null);
  });

  await t.test('the checkout pays the order as the server priced it, by the lease holder only', async () => {
    const manager = await login('quanly.hoa', '8642');
    const shift = await call('POST', '/api/shifts/open', { opening_cash: 0, cash_manual: false, counts: {}, shift_key: 'morning' }, { token: manager });
    assert.ok([200, 409].includes(shift.status), JSON.stringify(shift.data));
    const o = await create('rt-a');
    const id = o.order_id;
    const listener = await listen(base, cashier, 'rt-z');
    t.after(() => listener.socket.close());
    await command(id, 'rt-a', o.lease_token, 1, 'ADD_LINE', { sku_id: 'sku-cf-hat-250' });
    await command(id, 'rt-a', o.lease_token, 2, 'ADD_LINE', { sku_id: 'sku-cf-hat-250' });
    const priced = await command(id, 'rt-a', o.lease_token, 3, 'APPLY_PROMOTION', { voucher_id: 'v-giam10' });
    assert.equal(priced.data.snapshot.pricing.total, 216000);
    // The lines sent are not what is sold: the order is.
    const pay = (device, amount, key) => call('POST', '/api/retail/checkout', {
      client_request_id: key, order_id: id, device_id: device, items: [{ sku_id: 'sku-coca', qty: 1 }],
      payments: [{ method: 'cash', amount }],
    }, as(device));
    const byOther = await pay('rt-b', 216000, 'k-other');
    assert.equal(byOther.status, 409);
    assert.equal(byOther.data.code, 'EDIT_LEASE_LOST');
    const short = await pay('rt-a', 200000, 'k-short');
    assert.equal(short.status, 400);
    const paid = await pay('rt-a', 216000, 'k-paid');
    assert.equal(paid.status, 200, JSON.stringify(paid.data));
    assert.equal(paid.data.total, 216000);
    assert.equal(paid.data.fully_settled, true);
    await listener.waitFor('order.paid', (p) => p.order_id === id);
    const read = await call('GET', `/api/retail/orders/${id}`, undefined, as('rt-a'));
    assert.equal(read.data.status, 'paid');
    const late = await command(id, 'rt-a', o.lease_token, read.data.revision, 'SET_NOTE', { note: 'x' });
    assert.equal(late.data.code, 'ORDER_FINALIZED');
    const again = await pay('rt-a', 216000, 'k-again');
    assert.equal(again.data.code, 'ORDER_FINALIZED');
    const takeover = await call('POST', `/api/retail/orders/${id}/lease/takeover`, { device: 'rt-b', approval_token: '' }, as('rt-b'));
    assert.equal(takeover.data.code, 'ORDER_FINALIZED');
  });
});
