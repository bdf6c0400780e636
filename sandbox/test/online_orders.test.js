'use strict';
// Working online orders: steps along the workflow and their refusals, a bulk step with a partial
// failure, assigning, cancel and refund with their rights and PINs, a refund repeated with its request
// key, the waybill PDFs and the shipping-label print, each change heard by the branch; the keys and
// versions every write of an order carries, and what is refused without them.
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

// A write with a request key, as the app sends it.
function keyedCall(base) {
  return async (method, path, body, who, key) => {
    const res = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': who.branch || 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
  };
}

let keys = 0;
const newKey = () => `rk_test_${++keys}`;

test('working online orders', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call: plainCall, login } = apiClient(base);
  const keyed = keyedCall(base);
  // Every write as the app sends it: with a key; the tests of the refusals call plainCall.
  const call = (method, path, body, who) => (method === 'GET' || !who ? plainCall(method, path, body, who) : keyed(method, path, body, who, newKey()));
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
      const r = await call('POST', path, { action, version: (await order(first.id)).version }, admin);
      assert.equal(r.status, 200, JSON.stringify(r.data));
      assert.equal(r.data.order.workflow_status, status);
      await until(() => heard.some((h) => h.event === 'online:updated' && h.payload.id === first.id && h.payload.workflow_status === status));
    }
    // Ready to ship hands out a tracking number and a bill.
    const done = await order(first.id);
    assert.equal(done.shipping.tracking_numbers.length, 1);
    assert.notEqual(done.bill_no, '');
    const version = done.version;
    const again = await call('POST', path, { action: 'confirm', version }, admin);
    assert.equal(again.status, 409);
    assert.equal((await call('POST', path, { action: 'fly', version }, admin)).status, 400);
    assert.equal((await call('POST', path, { action: 'close', version }, cashier)).status, 403);
    assert.equal((await call('POST', '/api/online/operations/orders/onl-9999/transition', { action: 'confirm', version: 1 }, admin)).status, 404);
  });

  await t.test('a bulk step moves what it can and names what it could not', async () => {
    const pending = await listOf('pending');
    const processed = (await listOf('processed')).find((o) => o.workflow_status === 'processed');
    const ids = [pending[0].id, processed.id, pending[1].id];
    const versions = Object.fromEntries([pending[0], processed, pending[1]].map((o) => [o.id, o.version]));
    const r = await call('POST', '/api/online/operations/orders/bulk-transition', { ids, action: 'confirm', versions }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.ok_count, 2);
    assert.equal(r.data.fail_count, 1);
    assert.equal(r.data.results.find((x) => !x.ok).id, processed.id);
    // Each result tells where the order stands now, so the list can follow without a read.
    assert.deepEqual(r.data.results.find((x) => x.id === pending[0].id),
      { id: pending[0].id, ok: true, workflow_status: 'processed', version: pending[0].version + 1 });
    assert.equal((await order(pending[0].id)).workflow_status, 'processed');
    assert.equal((await order(processed.id)).workflow_status, 'processed');
    for (const bad of [{ ids, action: 'close', versions }, { ids: [], action: 'confirm', versions }, { ids: [1], action: 'confirm', versions }]) {
      assert.equal((await call('POST', '/api/online/operations/orders/bulk-transition', bad, admin)).status, 400, JSON.stringify(bad));
    }
  });

  await t.test('assigning names a staff member of the store', async () => {
    const [o] = await listOf('pending');
    const r = await call('POST', `/api/online/operations/orders/${o.id}/assign`, { user_id: 'u-thungan', version: o.version }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await order(o.id)).assignee_name, 'Nguyễn Thị Lan');
    assert.equal((await call('POST', `/api/online/operations/orders/${o.id}/assign`, { user_id: 'u-nobody', version: r.data.order.version }, admin)).status, 404);
  });

  await t.test('cancel and refund need their right or a PIN of someone who holds it', async () => {
    const [o] = await listOf('pending');
    const { version } = o;
    const cancel = `/api/online/operations/orders/${o.id}/cancel`;
    const noPin = await call('POST', cancel, { reason: 'Khách đổi ý', version }, clerk);
    assert.equal(noPin.status, 403);
    assert.equal(noPin.data.code, 'manager_pin_required');
    assert.equal((await call('POST', cancel, { reason: 'x', security_pin: '2468', version }, clerk)).status, 403);
    const ok = await call('POST', cancel, { reason: 'Khách đổi ý', security_pin: '8642', version }, clerk);
    assert.equal(ok.status, 200, JSON.stringify(ok.data));
    assert.equal(ok.data.order.cancel_reason, 'Khách đổi ý');
    assert.equal(ok.data.order.cancelled_by, 'Trần Thị Hoa');
    assert.equal((await call('POST', cancel, { reason: '', version: ok.data.order.version }, admin)).status, 409);
    const shipping = (await listOf('shipping'))[0];
    assert.equal((await call('POST', `/api/online/operations/orders/${shipping.id}/cancel`, { version: shipping.version }, admin)).status, 409);

    const delivered = (await listOf('delivered'))[0];
    const refund = `/api/online/operations/orders/${delivered.id}/refund`;
    assert.equal((await call('POST', refund, { reason: 'Hàng lỗi', version: delivered.version }, clerk)).status, 403);
    assert.equal((await call('POST', `/api/online/operations/orders/${shipping.id}/refund`, { reason: '', version: shipping.version }, admin)).status, 409);
    const done = await call('POST', refund, { reason: 'Hàng lỗi', security_pin: '1357', version: delivered.version }, clerk);
    assert.equal(done.status, 200, JSON.stringify(done.data));
    assert.equal(done.data.order.workflow_status, 'return_refund');
    assert.equal((await call('POST', refund, { reason: 'Hàng lỗi', version: done.data.order.version }, admin)).status, 409);
  });

  await t.test('a refund sent again with its request key is made once', async () => {
    const delivered = (await listOf('delivered'))[0];
    const send = () => keyed('POST', `/api/online/operations/orders/${delivered.id}/refund`,
      { reason: 'Giao nhầm', version: delivered.version }, admin, 'rk_refund_1');
    const a = await send();
    const b = await send();
    assert.equal(a.status, 200);
    assert.equal(b.status, 200);
    assert.equal(b.replayed, true);
    assert.equal((await order(delivered.id)).refunds.length, 1);
  });

  await t.test('every write of an order carries its version, and the bulk step, cancel, refund and label their key', async () => {
    const [o] = await listOf('pending');
    const delivered = (await listOf('delivered'))[0];
    const base = `/api/online/operations/orders/${o.id}`;
    const before = await order(o.id);
    // [what, path, body without the version, the key it needs, how the version is given]
    const routes = [
      ['step', `${base}/transition`, { action: 'confirm' }, false, 'version'],
      ['assignment', `${base}/assign`, { user_id: 'u-thungan' }, false, 'version'],
      ['cancel', `${base}/cancel`, { reason: 'Hết hàng' }, true, 'version'],
      ['refund', `/api/online/operations/orders/${delivered.id}/refund`, { reason: 'Lỗi' }, true, 'version'],
      ['bulk step', '/api/online/operations/orders/bulk-transition', { ids: [o.id], action: 'confirm' }, true, 'versions'],
    ];
    const withVersion = (r, v) => {
      const version = r[1].includes(delivered.id) ? delivered.version : v;
      return r[4] === 'versions' ? { ...r[2], versions: { [o.id]: version } } : { ...r[2], version };
    };
    for (const r of routes) {
      if (r[3]) {
        const unkeyed = await plainCall('POST', r[1], withVersion(r, before.version), admin);
        assert.equal(unkeyed.status, 400, r[0]);
        assert.equal(unkeyed.data.code, 'idempotency_key_required', r[0]);
      }
      const missing = await keyed('POST', r[1], r[2], admin, newKey());
      assert.equal(missing.status, 428, `${r[0]} ${JSON.stringify(missing.data)}`);
      assert.equal(missing.data.code, 'version_required', r[0]);
    }
    // Nothing moved.
    assert.deepEqual(await order(o.id), before);
    assert.equal((await order(delivered.id)).workflow_status, 'delivered');

    // Another device assigns the order: a step read before it is stale and told how the order stands now.
    const other = await keyed('POST', `${base}/assign`, { user_id: 'u-thungan', version: before.version }, admin, newKey());
    assert.equal(other.status, 200);
    const stale = await keyed('POST', `${base}/transition`, { action: 'confirm', version: before.version }, admin, newKey());
    assert.equal(stale.status, 409);
    assert.equal(stale.data.code, 'stale_version');
    assert.equal(stale.data.current.assignee_name, 'Nguyễn Thị Lan');
    assert.equal(stale.data.current.version, before.version + 1);
    const bulk = await keyed('POST', '/api/online/operations/orders/bulk-transition',
      { ids: [o.id], action: 'confirm', versions: { [o.id]: before.version } }, admin, newKey());
    assert.equal(bulk.status, 200);
    assert.deepEqual(bulk.data.results[0], {
      id: o.id, ok: false, error: bulk.data.results[0].error, code: 'stale_version', workflow_status: 'pending', version: before.version + 1,
    });
    assert.equal((await order(o.id)).workflow_status, 'pending');

    // A step repeated under its key is answered with the first answer; the key with another body is refused.
    const key = newKey();
    const first = await keyed('POST', `${base}/transition`, { action: 'confirm', version: before.version + 1 }, admin, key);
    const repeat = await keyed('POST', `${base}/transition`, { action: 'confirm', version: before.version + 1 }, admin, key);
    assert.equal(first.status, 200);
    assert.equal(repeat.status, 200);
    assert.equal(repeat.replayed, true);
    assert.equal(repeat.data.order.version, before.version + 2);
    const reused = await keyed('POST', `${base}/transition`, { action: 'preparing', version: before.version + 2 }, admin, key);
    assert.equal(reused.status, 422);
    assert.equal((await order(o.id)).version, before.version + 2);
  });

  await t.test('a label print repeated under its key prints once; the key with other copies is refused', async () => {
    const haravan = (await listOf('shipping')).find((o) => o.provider === 'haravan');
    const body = { order_id: haravan.id, size: '100x150', copies: 1 };
    const a = await keyed('POST', '/api/print/shipping-label', body, admin, 'rk_label_1');
    const b = await keyed('POST', '/api/print/shipping-label', body, admin, 'rk_label_1');
    assert.equal(a.status, 200);
    assert.equal(b.replayed, true);
    assert.deepEqual(b.data.job_ids, a.data.job_ids);
    const other = await keyed('POST', '/api/print/shipping-label', { ...body, copies: 2 }, admin, 'rk_label_1');
    assert.equal(other.status, 422);
    const unkeyed = await plainCall('POST', '/api/print/shipping-label', body, admin);
    assert.equal(unkeyed.status, 400);
    assert.equal(unkeyed.data.code, 'idempotency_key_required');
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
