'use strict';
// Online orders: the summary's counts and channel connections per branch, the list by bucket, channel
// and search, the refusals, a channel delivering an order (heard once by its branch; a repeated
// delivery kept once) and reporting one delivered, cancelled or returned. Run: node --test test/online.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, allHeard } = require('../lib/test_client');

async function onlineSocket(base, token, branch) {
  const socket = io(base, { auth: { branch, token, device: `online-${branch}` }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return { socket, heard };
}

test('online orders', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const admin = await login('1234', 'admin');
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const control = (body) => call('POST', '/__sandbox/online/orders', body);
  const summary = async (who = admin) => {
    const r = await call('GET', '/api/online/operations/summary', undefined, who);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };
  const list = async (query, who = admin) => {
    const r = await call('GET', `/api/online/operations/orders?${query}`, undefined, who);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };

  await t.test('the summary counts every workflow status of the branch and the goods to sort out', async () => {
    const s = await summary();
    const statuses = ['pending', 'processed', 'preparing', 'ready_to_ship', 'shipping', 'delivered', 'cancelled', 'return_refund'];
    assert.deepEqual(Object.keys(s.buckets), [...statuses, 'product_attention']);
    assert.equal(statuses.reduce((n, k) => n + s.buckets[k], 0), s.total);
    assert.ok(statuses.every((k) => s.buckets[k] > 0), JSON.stringify(s.buckets));
    assert.equal(s.buckets.product_attention, 2);
    // Three marketplaces and the shop connector, each with orders at Sala.
    const all = await list('limit=200');
    assert.equal(all.total, s.total);
    assert.deepEqual([...new Set(all.rows.map((o) => o.provider))].sort(), ['haravan', 'lazada', 'shopee', 'tiktokshop']);
    // Haravan's orders arrive although its channel is switched off in the settings.
    assert.deepEqual(s.capabilities.haravan, { active: false, inbound: true, shop_domain: 'tillora-sala.myharavan.com' });
    // Another branch counts only its own; a manager reads the overview too.
    const q1 = await summary({ token: admin.token, branch: 'q1' });
    assert.equal(q1.total, 3);
    assert.equal(q1.capabilities.haravan.inbound, false);
    assert.deepEqual(await summary(manager), s);
  });

  await t.test('the list by bucket, channel, shop and folded search, newest first', async () => {
    const processed = await list('status=processed');
    assert.deepEqual([...new Set(processed.rows.map((o) => o.workflow_status))].sort(), ['preparing', 'processed', 'ready_to_ship']);
    const times = processed.rows.map((o) => Date.parse(o.created_at));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    const attention = await list('status=product_attention');
    assert.equal(attention.total, 2);
    assert.ok(attention.rows.every((o) => o.needs_product_mapping === true && o.unmapped_items > 0));
    const lazada = await list('provider=Lazada&limit=200');
    assert.ok(lazada.total > 0 && lazada.rows.every((o) => o.provider === 'lazada'));
    const shop = await list(`shop_domain=${encodeURIComponent('Tillora Cà Phê')}&limit=200`);
    assert.ok(shop.total > 0 && shop.rows.every((o) => o.provider === 'tiktokshop'));
    const found = await list(`q=${encodeURIComponent('thao vy robusta')}`);
    assert.ok(found.total >= 1 && found.rows.every((o) => o.customer.name === 'Nguyễn Thảo Vy'));
    const page = await list('limit=5&offset=5');
    assert.equal(page.rows.length, 5);
    assert.equal(page.rows[0].id, (await list('limit=6')).rows[5].id);
    const order = await call('GET', `/api/online/operations/orders/${page.rows[0].id}`, undefined, admin);
    assert.equal(order.status, 200);
    assert.deepEqual(order.data, page.rows[0]);
  });

  await t.test('refusals: token, branch, right, filters, unknown order', async () => {
    const q1Order = (await list('limit=1', { token: admin.token, branch: 'q1' })).rows[0];
    const cases = [
      ['/api/online/operations/summary', {}, 401],
      ['/api/online/operations/summary', { token: cashier.token }, 403], // no right to the online orders
      ['/api/online/operations/summary', { token: cashier.token, branch: 'q1' }, 403], // not her branch
      ['/api/online/operations/orders?status=waiting', { token: admin.token }, 400],
      ['/api/online/operations/orders?limit=0', { token: admin.token }, 400],
      ['/api/online/operations/orders?offset=-1', { token: admin.token }, 400],
      ['/api/online/operations/orders/onl-9999', { token: admin.token }, 404],
      [`/api/online/operations/orders/${q1Order.id}`, { token: admin.token }, 404], // another branch's
    ];
    for (const [path, opts, status] of cases) {
      const r = await call('GET', path, undefined, opts);
      assert.equal(r.status, status, `${path} ${JSON.stringify(r.data)}`);
      assert.equal(typeof r.data.error, 'string');
    }
  });

  await t.test('a delivered order arrives pending with its event, once however often it is delivered', async () => {
    const sala = await onlineSocket(base, admin.token, 'sala');
    const q1 = await onlineSocket(base, admin.token, 'q1');
    t.after(() => { sala.socket.close(); q1.socket.close(); });
    const before = await summary();

    const first = await control({ provider: 'tiktokshop', external_order_id: '577099990000000001', unlinked: true });
    assert.equal(first.status, 200, JSON.stringify(first.data));
    assert.equal(first.data.created, true);
    const order = first.data.order;
    assert.equal(order.workflow_status, 'pending');
    assert.equal(order.external_order_code, '577099990000000001');
    assert.equal(order.needs_product_mapping, true);
    assert.equal(order.total, order.subtotal - order.discount + order.shipping_fee);
    const after = await summary();
    assert.equal(after.total, before.total + 1);
    assert.equal(after.buckets.pending, before.buckets.pending + 1);
    assert.equal(after.buckets.product_attention, before.buckets.product_attention + 1);
    assert.equal((await list('status=pending')).rows[0].id, order.id);

    // The channel delivers it again (its webhook retried): the same order, no second event.
    const again = await control({ provider: 'tiktokshop', external_order_id: '577099990000000001' });
    assert.equal(again.status, 200);
    assert.equal(again.data.created, false);
    assert.equal(again.data.order.id, order.id);
    assert.equal((await summary()).total, after.total);
    // The same order id from another channel is another order.
    const other = await control({ provider: 'lazada', external_order_id: '577099990000000001' });
    assert.equal(other.data.created, true);

    await allHeard(base, sala.socket, q1.socket);
    const events = sala.heard.filter((h) => h.event === 'online:order');
    assert.deepEqual(events.map((h) => h.payload.id), [order.id, other.data.order.id]);
    assert.equal(events[0].payload.provider, 'tiktokshop');
    assert.equal(events[0].payload._rt.branch_id, 'sala');
    assert.deepEqual(q1.heard.filter((h) => h.event === 'online:order'), []);
  });

  await t.test('the control refuses what no channel sends, and changes nothing', async () => {
    const before = await summary();
    const cases = [
      { provider: 'amazon' },
      { workflow_status: 'lost' },
      { items: [] },
      { items: [{ sku_id: 'sku-khong-co' }] },
      { items: [{ name: 'Quà', unit_price: -1 }] },
      { items: [{ sku_id: 'sku-cf-hat-250', qty: 0 }] },
      { branch: 'hanoi' },
    ];
    for (const body of cases) {
      const r = await control(body);
      assert.equal(r.status, 400, JSON.stringify(body));
    }
    // An order id already delivered to Sala cannot arrive at another branch.
    const moved = await control({ branch: 'q1', provider: 'tiktokshop', external_order_id: '577099990000000001' });
    assert.equal(moved.status, 409);
    assert.deepEqual(await summary(), before);
    assert.equal((await summary({ token: admin.token, branch: 'q1' })).total, 3);
  });

  await t.test('the channel reports an order delivered, cancelled or returned only from where it can', async () => {
    const sala = await onlineSocket(base, admin.token, 'sala');
    t.after(() => sala.socket.close());
    const move = (id, body) => call('POST', `/__sandbox/online/orders/${id}/status`, body);
    const settled = async (id) => {
      const r = await call('GET', '/api/online/operations/reconciliation/orders?limit=200', undefined, admin);
      const row = r.data.rows.find((x) => x.id === id);
      return row ? row.settled : undefined;
    };
    const shipping = (await list('status=shipping')).rows[0];
    const pending = (await list('status=pending')).rows[0];
    assert.equal(await settled(shipping.id), false);

    // Refused moves change nothing and say nothing: a pending order cannot be delivered, nor a shipped
    // one cancelled; unknown statuses, orders and other branches' orders are refused.
    const before = await summary();
    const refusals = [
      [pending.id, { workflow_status: 'delivered' }, 409],
      [shipping.id, { workflow_status: 'cancelled' }, 409],
      [shipping.id, { workflow_status: 'return_refund' }, 409],
      [shipping.id, { workflow_status: 'processed' }, 400],
      [shipping.id, {}, 400],
      ['onl-9999', { workflow_status: 'delivered' }, 404],
      [shipping.id, { workflow_status: 'delivered', branch: 'q1' }, 404],
    ];
    for (const [id, body, status] of refusals) {
      const r = await move(id, body);
      assert.equal(r.status, status, `${id} ${JSON.stringify(body)}: ${JSON.stringify(r.data)}`);
    }
    assert.deepEqual(await summary(), before);

    // Delivered: settled by the channel, its version moved on, and the branch hears it.
    const delivered = await move(shipping.id, { workflow_status: 'delivered' });
    assert.equal(delivered.status, 200, JSON.stringify(delivered.data));
    assert.equal(delivered.data.order.workflow_status, 'delivered');
    assert.equal(delivered.data.order.channel_status, 'COMPLETED');
    assert.equal(delivered.data.order.version, shipping.version + 1);
    assert.equal(await settled(shipping.id), true);
    // The buyer cancels a pending order; a delivered parcel comes back.
    assert.equal((await move(pending.id, { workflow_status: 'cancelled' })).status, 200);
    const returned = await move(shipping.id, { workflow_status: 'return_refund' });
    assert.equal(returned.data.order.workflow_status, 'return_refund');
    assert.equal(await settled(shipping.id), undefined);
    const after = await summary();
    assert.equal(after.buckets.pending, before.buckets.pending - 1);
    assert.equal(after.buckets.shipping, before.buckets.shipping - 1);
    assert.equal(after.buckets.cancelled, before.buckets.cancelled + 1);
    assert.equal(after.buckets.return_refund, before.buckets.return_refund + 1);

    await allHeard(base, sala.socket);
    const events = sala.heard.filter((h) => h.event === 'online:updated');
    assert.deepEqual(events.map((h) => [h.payload.id, h.payload.workflow_status]),
      [[shipping.id, 'delivered'], [pending.id, 'cancelled'], [shipping.id, 'return_refund']]);
  });

  await t.test('scripted replies stand until used or cleared, as a test ends an outage', async () => {
    const path = '/api/online/operations/summary';
    for (let i = 0; i < 2; i++) {
      const r = await call('POST', '/__sandbox/script', { method: 'GET', path, status: 503, body: { error: 'Bảo trì' }, times: 5 });
      assert.equal(r.status, 200);
    }
    const down = await call('GET', path, undefined, admin);
    assert.equal(down.status, 503);
    const cleared = await call('DELETE', '/__sandbox/script');
    assert.deepEqual(cleared.data, { ok: true, cleared: 2 });
    assert.equal((await call('GET', path, undefined, admin)).status, 200);
    assert.deepEqual((await call('DELETE', '/__sandbox/script')).data, { ok: true, cleared: 0 });
  });

  await t.test('the module catalogue shows a module on the launchers until the next reset', async () => {
    const keys = async () => (await call('GET', '/api/modules', undefined, admin)).data.modules
      .filter((m) => m.visible).map((m) => m.key);
    assert.ok((await keys()).includes('database'));
    const hidden = await call('POST', '/__sandbox/modules/database', { visible: false });
    assert.equal(hidden.status, 200, JSON.stringify(hidden.data));
    assert.ok(!(await keys()).includes('database'));
    assert.equal((await call('POST', '/__sandbox/modules/database', { visible: true })).status, 200);
    assert.ok((await keys()).includes('database'));
    for (const [path, body, status] of [['/__sandbox/modules/database', {}, 400], ['/__sandbox/modules/nothing', { visible: true }, 404]]) {
      assert.equal((await call('POST', path, body)).status, status);
    }
  });

  await t.test('Haravan counts as set up once its channel is switched on with its shop and token', async () => {
    const { channels, version } = (await call('GET', '/api/settings/integrations', undefined, admin)).data;
    const r = await call('POST', '/api/settings/integrations', {
      channels: { haravan: { ...channels.haravan, enabled: true } }, security_pin: '1234', version,
    }, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await summary()).capabilities.haravan.active, true);
    // A reset brings the seeded day back (and signs everyone out).
    await call('POST', '/__sandbox/reset');
    const fresh = await summary(await login('1234', 'admin'));
    assert.equal(fresh.capabilities.haravan.active, false);
    assert.equal(fresh.total, 25);
  });
});
