'use strict';
// Working online orders: steps along the workflow and their refusals, a bulk step with a partial
// failure, assigning, cancel and refund with their rights and PINs, a refund repeated with its request
// key, the waybill PDFs and the shipping-label print, each change heard by the branch.
// Run: node --test test/online_orders.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function listen(base, token, branch = 'sala') {
  const socket = io(base, { auth: { branch, token, device: `orders-${branch}` }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return { socket, heard };
}

const until = async (check, ms = 2000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 10));
  }
};

test('working online orders', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const admin = await login('1234', 'admin');
  const cashier = await login('1357', 'thungan.lan');
  const listOf = async (status) => (await call('GET', `/api/online/operations/orders?status=${status}&limit=200`, undefined, admin)).data.rows;
  const order = async (id) => (await call('GET', `/api/online/operations/orders/${encodeURIComponent(id)}`, undefined, admin)).data;
  const { socket, heard } = await listen(base, admin.token);
  t.after(() => socket.close());

  // A clerk who may work the orders but holds neither "void" nor "refund".
  const made = await call('POST', '/api/settings/users', {
    username: 'online.an', name: 'Online An', role: 'waiter', pin: '4680', perms: ['reports.view'], security_pin: '1234',
  }, admin);
  assert.equal(made.status, 200, JSON.stringify(made.data));
  const clerk = await login('4680', 'online.an');

  await t.test('each action moves the order one step and the branch hears it; a wrong step is refused', async () => {
    const [first] = await listOf('pending');
    const path = `/api/online/operations/orders/${first.id}/transition`;
    const steps = [['confirm', 'processed'], ['preparing', 'preparing'], ['ready_to_ship', 'ready_to_ship'],
      ['mark_shipping', 'shipping'], ['close', 'delivered']];
    for (const [action, status] of steps) {
      const r = await call('POST', path, { action }, admin);
      assert.equal(r.status, 200, JSON.stringify(r.data));
      assert.equal(r.data.order.workflow_status, status);
      await until(() => heard.some((h) => h.event === 'online:updated' && h.payload.id === first.id && h.payload.workflow_status === status));
    }
    // Ready to ship hands out a tracking number and a bill.
    const done = await order(first.id);
    assert.equal(done.shipping.tracking_numbers.length, 1);
    assert.notEqual(done.bill_no, '');
    const again = await call('POST', path, { action: 'confirm' }, admin);
    assert.equal(again.status, 409);
    assert.equal((await call('POST', path, { action: 'fly' }, admin)).status, 400);
    assert.equal((await call('POST', path, { action: 'close' }, cashier)).status, 403);
    assert.equal((await call('POST', '/api/online/operations/orders/onl-9999/transition', { action: 'confirm' }, admin)).status, 404);
  });

  await t.test('a bulk step moves what it can and names what it could not', async () => {
    const pending = await listOf('pending');
    const processed = (await listOf('processed')).find((o) => o.workflow_status === 'processed');
    const ids = [pending[0].id, processed.id, pending[1].id];
    const r = await call('POST', '/api/online/operations/orders/bulk-transition', { ids, action: 'confirm' }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.ok_count, 2);
    assert.equal(r.data.fail_count, 1);
    assert.equal(r.data.results.find((x) => !x.ok).id, processed.id);
    assert.equal((await order(pending[0].id)).workflow_status, 'processed');
    assert.equal((await order(processed.id)).workflow_status, 'processed');
    for (const bad of [{ ids, action: 'close' }, { ids: [], action: 'confirm' }, { ids: [1], action: 'confirm' }]) {
      assert.equal((await call('POST', '/api/online/operations/orders/bulk-transition', bad, admin)).status, 400, JSON.stringify(bad));
    }
  });

  await t.test('assigning names a staff member of the store', async () => {
    const [o] = await listOf('pending');
    const r = await call('POST', `/api/online/operations/orders/${o.id}/assign`, { user_id: 'u-thungan' }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await order(o.id)).assignee_name, 'Nguyễn Thị Lan');
    assert.equal((await call('POST', `/api/online/operations/orders/${o.id}/assign`, { user_id: 'u-nobody' }, admin)).status, 404);
  });

  await t.test('cancel and refund need their right or a PIN of someone who holds it', async () => {
    const [o] = await listOf('pending');
    const cancel = `/api/online/operations/orders/${o.id}/cancel`;
    const noPin = await call('POST', cancel, { reason: 'Khách đổi ý' }, clerk);
    assert.equal(noPin.status, 403);
    assert.equal(noPin.data.code, 'manager_pin_required');
    assert.equal((await call('POST', cancel, { reason: 'x', security_pin: '2468' }, clerk)).status, 403);
    const ok = await call('POST', cancel, { reason: 'Khách đổi ý', security_pin: '8642' }, clerk);
    assert.equal(ok.status, 200, JSON.stringify(ok.data));
    assert.equal(ok.data.order.cancel_reason, 'Khách đổi ý');
    assert.equal(ok.data.order.cancelled_by, 'Trần Thị Hoa');
    assert.equal((await call('POST', cancel, { reason: '' }, admin)).status, 409);
    const shipping = (await listOf('shipping'))[0];
    assert.equal((await call('POST', `/api/online/operations/orders/${shipping.id}/cancel`, {}, admin)).status, 409);

    const delivered = (await listOf('delivered'))[0];
    const refund = `/api/online/operations/orders/${delivered.id}/refund`;
    assert.equal((await call('POST', refund, { reason: 'Hàng lỗi' }, clerk)).status, 403);
    assert.equal((await call('POST', `/api/online/operations/orders/${shipping.id}/refund`, { reason: '' }, admin)).status, 409);
    const done = await call('POST', refund, { reason: 'Hàng lỗi', security_pin: '1357' }, clerk);
    assert.equal(done.status, 200, JSON.stringify(done.data));
    assert.equal(done.data.order.workflow_status, 'return_refund');
    assert.equal((await call('POST', refund, { reason: 'Hàng lỗi' }, admin)).status, 409);
  });

  await t.test('a refund sent again with its request key is made once', async () => {
    const delivered = (await listOf('delivered'))[0];
    const send = () => fetch(`${base}/api/online/operations/orders/${delivered.id}/refund`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': admin.token, 'x-branch-id': 'sala', 'idempotency-key': 'rk_refund_1' },
      body: JSON.stringify({ reason: 'Giao nhầm' }),
    });
    const a = await send();
    const b = await send();
    assert.equal(a.status, 200);
    assert.equal(b.status, 200);
    assert.equal(b.headers.get('idempotent-replayed'), 'true');
    assert.equal((await order(delivered.id)).refunds.length, 1);
  });

  await t.test('waybills are PDFs of the marketplace orders that have one', async () => {
    const ready = (await listOf('processed')).filter((o) => o.workflow_status === 'ready_to_ship');
    const shopee = ready.find((o) => o.provider === 'shopee');
    const lazada = ready.find((o) => o.provider === 'lazada');
    const a = await call('GET', `/api/online/connectors/shopee/waybill/${encodeURIComponent(shopee.external_order_code)}`, undefined, admin);
    assert.equal(a.status, 200);
    assert.match(a.type, /application\/pdf/);
    assert.equal(a.data.subarray(0, 5).toString(), '%PDF-');
    const b = await call('GET', `/api/online/connectors/lazada/waybill?order_id=${lazada.external_order_code}`, undefined, admin);
    assert.equal(b.status, 200);
    // Another channel's code, an order without a waybill yet, and no code at all.
    assert.equal((await call('GET', `/api/online/connectors/tiktok/waybill/${shopee.external_order_code}`, undefined, admin)).status, 404);
    const pending = (await call('POST', '/__sandbox/online/orders', { provider: 'shopee' })).data.order;
    assert.equal((await call('GET', `/api/online/connectors/shopee/waybill/${pending.external_order_code}`, undefined, admin)).status, 409);
    assert.equal((await call('GET', '/api/online/connectors/lazada/waybill', undefined, admin)).status, 400);
  });

  await t.test('a shipping label is queued once per copy; bad sizes and counts are refused', async () => {
    const haravan = (await listOf('shipping')).find((o) => o.provider === 'haravan');
    const r = await call('POST', '/api/print/shipping-label', { order_id: haravan.id, size: '76x130', copies: 3 }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.job_ids.length, 3);
    for (const bad of [{ order_id: haravan.id, size: 'A4', copies: 1 }, { order_id: haravan.id, size: '100x150', copies: 6 },
      { order_id: haravan.id, size: '100x150', copies: '2' }]) {
      assert.equal((await call('POST', '/api/print/shipping-label', bad, admin)).status, 400, JSON.stringify(bad));
    }
    assert.equal((await call('POST', '/api/print/shipping-label', { order_id: 'onl-9999', size: '100x150', copies: 1 }, admin)).status, 404);
  });
});
