'use strict';
// Settlement of online orders (totals equal to the rows they cover, filters, limit) and the marketplace
// shop connection (attempt to done, expired and not_found; mapping checks; the path to working; the
// refusals of users without "settings.integrations"; the keys and versions a connection's writes
// carry). Run: node --test test/online_settlement.test.js

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

let keys = 0;

test('settlement and marketplace connections', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call: plainCall, login } = apiClient(base);
  // Writes as the app sends them, with a request key (`key` to repeat one).
  const keyed = async (method, path, body, who, key = `rk_mc_${++keys}`) => {
    const res = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
  };
  const call = (method, path, body, who) => (method === 'GET' || !who ? plainCall(method, path, body, who) : keyed(method, path, body, who));
  const admin = await login('1234', 'admin');
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const ok = async (method, path, body, who = admin) => {
    const r = await call(method, path, body, who);
    assert.equal(r.status, 200, `${method} ${path}: ${JSON.stringify(r.data)}`);
    return r.data;
  };

  await t.test('the totals are the sums of the rows they cover, settled once delivered', async () => {
    const all = await ok('GET', '/api/online/operations/reconciliation/orders?limit=200&offset=0');
    const s = await ok('GET', '/api/online/operations/reconciliation/summary');
    assert.equal(all.total, all.rows.length);
    assert.equal(s.totals.orders, all.rows.length);
    assert.equal(s.totals.revenue, all.rows.reduce((n, r) => n + r.customer_pays, 0));
    assert.equal(s.totals.settled, all.rows.filter((r) => r.settled).reduce((n, r) => n + r.platform_pays, 0));
    assert.equal(s.totals.unsettled, all.rows.filter((r) => !r.settled).reduce((n, r) => n + r.platform_pays, 0));
    assert.ok(s.totals.settled > 0 && s.totals.unsettled > 0, JSON.stringify(s.totals));
    assert.ok(all.rows.every((r) => r.settled === (r.workflow_status === 'delivered')));
    assert.ok(all.rows.every((r) => r.workflow_status !== 'cancelled' && r.workflow_status !== 'return_refund'));
    // The channel keeps its commission; the own shop pays in full for the goods.
    const shopee = all.rows.find((r) => r.provider === 'shopee');
    assert.ok(shopee.platform_pays < shopee.customer_pays);
    assert.deepEqual(s.providers.map((p) => p.provider), ['haravan', 'lazada', 'shopee', 'tiktokshop']);
    assert.equal(s.providers.reduce((n, p) => n + p.orders, 0), s.totals.orders);
    assert.ok(s.note.length > 0);
  });

  await t.test('filters: the provider narrows both, the settlement state only the rows', async () => {
    const s = await ok('GET', '/api/online/operations/reconciliation/summary?provider=lazada');
    const rows = await ok('GET', '/api/online/operations/reconciliation/orders?provider=lazada&settled=unpaid&limit=100&offset=0');
    assert.deepEqual(s.providers.map((p) => p.provider), ['lazada']);
    assert.ok(rows.rows.length > 0 && rows.rows.every((r) => r.provider === 'lazada' && !r.settled));
    assert.equal(rows.rows.reduce((n, r) => n + r.platform_pays, 0), s.totals.unsettled);
    const paid = await ok('GET', '/api/online/operations/reconciliation/orders?settled=paid');
    assert.ok(paid.rows.length > 0 && paid.rows.every((r) => r.settled));
    const q1 = await ok('GET', '/api/online/operations/reconciliation/summary', undefined, { token: admin.token, branch: 'q1' });
    assert.equal(q1.totals.orders, 3);
  });

  await t.test('more than the limit: the page holds the limit, the totals cover all', async () => {
    for (let i = 0; i < 110; i++) {
      const r = await call('POST', '/__sandbox/online/orders', { provider: 'tiktokshop', external_order_id: `BULK${i}`, workflow_status: 'delivered' });
      assert.equal(r.status, 200, JSON.stringify(r.data));
    }
    const rows = await ok('GET', '/api/online/operations/reconciliation/orders?limit=100&offset=0');
    const s = await ok('GET', '/api/online/operations/reconciliation/summary');
    assert.equal(rows.rows.length, 100);
    assert.equal(s.totals.orders, rows.total);
    assert.ok(rows.total > 100);
  });

  await t.test('settlement refusals', async () => {
    const cases = [
      ['GET', '/api/online/operations/reconciliation/summary', cashier, 403],
      ['GET', '/api/online/operations/reconciliation/orders?settled=maybe', admin, 400],
      ['GET', '/api/online/operations/reconciliation/orders?limit=0', admin, 400],
      ['GET', '/api/online/operations/reconciliation/summary?provider=nowhere', admin, 400],
      ['GET', '/api/online/operations/reconciliation/summary', {}, 401],
    ];
    for (const [method, path, who, status] of cases) {
      const r = await call(method, path, undefined, who);
      assert.equal(r.status, status, `${path}: ${JSON.stringify(r.data)}`);
      assert.ok(r.data.error, path);
    }
  });

  await t.test('connect: the attempt to done, then map, first sync, reconcile and disconnect', async () => {
    const before = await ok('GET', '/api/marketplace/connections?provider=lazada');
    assert.deepEqual(before.connections, []);
    const start = await ok('POST', '/api/marketplace/lazada/connect', {});
    assert.match(start.url, /^http:\/\/127\.0\.0\.1:\d+\/__sandbox\/marketplace\/authorize\//);
    assert.equal((await ok('GET', `/api/marketplace/connect-attempts/${start.attempt_id}`)).status, 'pending');
    // The seller agrees by opening the address.
    const page = await fetch(start.url);
    assert.equal(page.status, 200);
    const done = await ok('GET', `/api/marketplace/connect-attempts/${start.attempt_id}`);
    assert.equal(done.status, 'done');
    let [c] = (await ok('GET', '/api/marketplace/connections?provider=lazada')).connections;
    assert.equal(c.id, done.connection_id);
    assert.equal(c.status, 'pending_shop_selection');
    assert.equal(c.shops.length, 1);

    const options = await ok('GET', '/api/marketplace/mapping-options');
    assert.ok(options.branches.some((b) => b.id === 'q1'));
    assert.ok(options.warehouses.some((w) => w.id === 'wh-q1'));
    // A shop of another connection, a warehouse of another branch: refused, nothing changes.
    const badMaps = [
      [{ shop_id: '880112233', branch_id: 'sala', warehouse_id: 'wh-sala' }, 400],
      [{ shop_id: 'VN1L7QX2', branch_id: 'sala', warehouse_id: 'wh-q1' }, 400],
      [{ shop_id: 'VN1L7QX2', branch_id: 'nowhere', warehouse_id: 'wh-q1' }, 400],
    ];
    const { version } = c;
    for (const [body, status] of badMaps) {
      const r = await call('POST', `/api/marketplace/connections/${c.id}/map-shop`, { ...body, version }, admin);
      assert.equal(r.status, status, JSON.stringify(body));
    }
    assert.equal((await call('POST', `/api/marketplace/connections/${c.id}/reconcile`, { version }, admin)).status, 409);
    c = (await ok('POST', `/api/marketplace/connections/${c.id}/map-shop`, { shop_id: 'VN1L7QX2', branch_id: 'q1', warehouse_id: 'wh-q1', version })).connection;
    assert.equal(c.version, version + 1);
    // Mapped twice: moved, not doubled.
    c = (await ok('POST', `/api/marketplace/connections/${c.id}/map-shop`, { shop_id: 'VN1L7QX2', branch_id: 'sala', warehouse_id: 'wh-sala', version: c.version })).connection;
    assert.equal(c.status, 'initial_sync');
    assert.deepEqual(c.mappings.map((m) => m.warehouse_id), ['wh-sala']);
    c = (await ok('POST', `/api/marketplace/connections/${c.id}/initial-sync`, { version: c.version })).connection;
    assert.equal(c.status, 'active');
    assert.equal((await call('POST', `/api/marketplace/connections/${c.id}/initial-sync`, { version: c.version }, admin)).status, 409);
    c = (await ok('POST', `/api/marketplace/connections/${c.id}/reconcile`, { version: c.version })).connection;
    assert.match(c.last_reconciliation_at, /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
    const gone = await ok('DELETE', `/api/marketplace/connections/${c.id}`, { version: c.version });
    assert.equal(gone.connection.status, 'disconnected');
    assert.equal((await call('DELETE', `/api/marketplace/connections/${c.id}`, { version: gone.connection.version }, admin)).status, 404);
    [c] = (await ok('GET', '/api/marketplace/connections?provider=lazada')).connections;
    assert.equal(c.status, 'disconnected');
  });

  await t.test('attempts end as expired, error or not found; a reauthorisation restores the connection', async () => {
    const cases = [['expired', 'expired'], ['error', 'error']];
    for (const [moved, seen] of cases) {
      const start = await ok('POST', '/api/marketplace/shopee/connect', {});
      await ok('POST', `/__sandbox/marketplace/attempts/${start.attempt_id}`, { status: moved });
      assert.equal((await ok('GET', `/api/marketplace/connect-attempts/${start.attempt_id}`)).status, seen);
    }
    assert.equal((await ok('GET', '/api/marketplace/connect-attempts/att-none')).status, 'not_found');
    const start = await ok('POST', '/api/marketplace/tiktokshop/connect', {});
    await ok('POST', `/__sandbox/marketplace/attempts/${start.attempt_id}`, { status: 'done' });
    const list = (await ok('GET', '/api/marketplace/connections?provider=tiktokshop')).connections;
    assert.deepEqual(list.map((c) => c.status), ['active']);
    assert.equal((await call('POST', '/api/marketplace/tiki/connect', {}, admin)).status, 400);
  });

  await t.test('a connection\'s writes carry its version, the start, first sync and reconciliation their key', async () => {
    const shopee = (await ok('GET', '/api/marketplace/connections?provider=shopee')).connections.find((c) => c.status !== 'disconnected');
    const path = `/api/marketplace/connections/${shopee.id}`;
    const map = { shop_id: '880112233', branch_id: 'sala', warehouse_id: 'wh-sala' };
    // [method, path, body without version, needs a key]
    const routes = [
      ['POST', `${path}/map-shop`, map, false],
      ['POST', `${path}/initial-sync`, {}, true],
      ['POST', `${path}/reconcile`, {}, true],
      ['DELETE', path, {}, false],
    ];
    for (const [method, to, body, needsKey] of routes) {
      const missing = await keyed(method, to, body, admin);
      assert.equal(missing.status, 428, `${method} ${to}`);
      assert.equal(missing.data.code, 'version_required');
      const stale = await keyed(method, to, { ...body, version: shopee.version - 1 }, admin);
      assert.equal(stale.status, 409, `${method} ${to}`);
      assert.equal(stale.data.current.status, shopee.status);
      if (needsKey) {
        const unkeyed = await plainCall(method, to, { ...body, version: shopee.version }, admin);
        assert.equal(unkeyed.status, 400, `${method} ${to}`);
        assert.equal(unkeyed.data.code, 'idempotency_key_required');
      }
    }
    const unkeyedStart = await plainCall('POST', '/api/marketplace/shopee/connect', {}, admin);
    assert.equal(unkeyedStart.status, 400);
    // A start repeated under its key is the same attempt.
    const a = await keyed('POST', '/api/marketplace/shopee/connect', {}, admin, 'rk_start_1');
    const b = await keyed('POST', '/api/marketplace/shopee/connect', {}, admin, 'rk_start_1');
    assert.equal(b.replayed, true);
    assert.equal(b.data.attempt_id, a.data.attempt_id);
    assert.deepEqual((await ok('GET', '/api/marketplace/connections?provider=shopee')).connections.find((c) => c.id === shopee.id), shopee);
    // A mapping by another device moves the version: a first sync read before it is stale.
    const mapped = await ok('POST', `${path}/map-shop`, { ...map, version: shopee.version });
    assert.equal(mapped.connection.version, shopee.version + 1);
    const late = await keyed('POST', `${path}/initial-sync`, { version: shopee.version }, admin);
    assert.equal(late.status, 409);
    assert.equal(late.data.current.status, 'initial_sync');
  });

  await t.test('without settings.integrations: reads allowed, every change refused', async () => {
    const list = await ok('GET', '/api/marketplace/connections?provider=shopee', undefined, manager);
    const id = list.connections.find((c) => c.status !== 'disconnected').id;
    const writes = [
      ['POST', '/api/marketplace/shopee/connect', {}],
      ['GET', '/api/marketplace/connect-attempts/att-0001', undefined],
      ['GET', '/api/marketplace/mapping-options', undefined],
      ['POST', `/api/marketplace/connections/${id}/map-shop`, { shop_id: '880112233', branch_id: 'sala', warehouse_id: 'wh-sala', version: 1 }],
      ['POST', `/api/marketplace/connections/${id}/initial-sync`, { version: 1 }],
      ['POST', `/api/marketplace/connections/${id}/reconcile`, { version: 1 }],
      ['DELETE', `/api/marketplace/connections/${id}`, { version: 1 }],
    ];
    for (const [method, path, body] of writes) {
      const r = await call(method, path, body, manager);
      assert.equal(r.status, 403, `${method} ${path}`);
      assert.equal(r.data.error, 'Tài khoản không có quyền quản lý kết nối sàn');
    }
    assert.equal((await call('GET', '/api/marketplace/connections', undefined, cashier)).status, 403);
    const after = await ok('GET', '/api/marketplace/connections?provider=shopee', undefined, manager);
    assert.deepEqual(after, list);
  });
});
