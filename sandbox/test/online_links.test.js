'use strict';
// Listings and their links to SKUs: the list with counts under each filter, auto-link by the seller
// SKU code (and its refusal to guess), link by hand (a repeat under its key harmless, another device's
// link kept unless read), unlink, the product sync, the refusals (no version, a stale one, a sync
// without its key), and the events the changes announce.
// Run: node --test test/online_links.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, allHeard } = require('../lib/test_client');

const BASE = '/api/online/operations/product-mappings';
const keyOf = (row) => ({
  provider: row.provider, shop_domain: row.shop_domain,
  external_product_id: row.external_product_id, external_variant_id: row.external_variant_id,
});
// The listing as read: its identity and the version a change carries.
const readOf = (row) => ({ ...keyOf(row), version: row.version });

let keys = 0;

test('online product links', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call: plainCall, login } = apiClient(base);
  // Writes as the app sends them, with a request key (`key` to repeat one).
  const keyed = async (method, path, body, who, key = `rk_links_${++keys}`) => {
    const res = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
  };
  const call = (method, path, body, who) => (method === 'GET' || !who ? plainCall(method, path, body, who) : keyed(method, path, body, who));
  let admin;
  let cashier;
  // A reset ends the sessions too: sign in again after it.
  const reset = async () => {
    await call('POST', '/__sandbox/reset', {});
    admin = await login('1234', 'admin');
    cashier = await login('1357', 'thungan.lan');
  };
  const list = async (query = '') => {
    const r = await call('GET', `${BASE}?${query.includes('limit=') ? '' : 'limit=200&'}${query}`, undefined, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };
  const byName = async (provider, name) => (await list(`provider=${provider}`)).rows.find((r) => r.external_name.startsWith(name));

  await t.test('the list counts all, linked and not linked under the marketplace and search filters', async () => {
    await reset();
    const all = await list();
    assert.deepEqual(all.counts, { all: 15, linked: 6, unlinked: 9 });
    assert.equal(all.rows.length, 15);
    const linked = all.rows.find((r) => r.mapping_status === 'catalog_linked');
    assert.deepEqual(Object.keys(linked.pos), ['sku_id', 'name', 'code', 'image', 'price', 'stock']);
    assert.equal(linked.pos.code, 'CF-RB250');
    assert.equal(all.rows.find((r) => r.mapping_status !== 'catalog_linked').pos, null);

    const cases = [
      { query: 'status=linked', rows: 6, counts: { all: 15, linked: 6, unlinked: 9 } },
      { query: 'status=unlinked&provider=shopee', rows: 3, counts: { all: 5, linked: 2, unlinked: 3 } },
      // Words in any order, without accents, over name and seller SKU.
      { query: `q=${encodeURIComponent('tay ho tra')}`, rows: 3, counts: { all: 3, linked: 0, unlinked: 3 } },
      { query: 'q=cf-rb250&provider=lazada', rows: 1, counts: { all: 1, linked: 1, unlinked: 0 } },
      { query: 'limit=2', rows: 2, counts: { all: 15, linked: 6, unlinked: 9 } },
    ];
    for (const c of cases) {
      const got = await list(c.query);
      assert.equal(got.rows.length, c.rows, c.query);
      assert.deepEqual(got.counts, c.counts, c.query);
    }
  });

  await t.test('auto-link matches the seller SKU code by SKU id, warehouse code or barcode, and guesses nothing else', async () => {
    await reset();
    const cases = [
      { name: 'Cà phê phin giấy', matched: true, sku: 'sku-cf-phin-giay' }, // the SKU's id
      { name: 'Trà sen Tây Hồ', matched: true, sku: 'sku-tra-sen-hop' }, // its barcode
      { name: 'Combo quà tặng', matched: false, reason: /COMBO-TET/ },
    ];
    for (const c of cases) {
      const row = await byName('shopee', c.name);
      const r = await call('POST', `${BASE}/auto-link`, readOf(row), admin);
      assert.equal(r.status, 200, JSON.stringify(r.data));
      assert.equal(r.data.matched, c.matched, c.name);
      if (c.matched) assert.equal((await byName('shopee', c.name)).pos.sku_id, c.sku);
      else assert.match(r.data.reason, c.reason);
    }
    // The same listing on another marketplace is its own listing: still not linked there.
    assert.equal((await byName('lazada', 'Trà sen Tây Hồ')).mapping_status, 'unmapped');
  });

  await t.test('a link by hand: repeated under its key it links once; read before another device linked, it is stale', async () => {
    await reset();
    const row = await byName('tiktokshop', 'Combo quà tặng');
    const link = (sku, version, who = admin, key) => keyed('POST', `${BASE}/link`, { ...keyOf(row), sku_id: sku, version }, who, key);
    const first = await link('sku-ly-giu-nhiet', row.version, admin, 'rk_link_1');
    assert.equal(first.status, 200);
    assert.equal(first.data.row.version, row.version + 1);
    const repeat = await link('sku-ly-giu-nhiet', row.version, admin, 'rk_link_1');
    assert.equal(repeat.replayed, true);
    assert.equal((await link('sku-tui-vai', row.version, admin, 'rk_link_1')).status, 422);
    // Another device, still on the listing as it was, links another SKU: refused with the listing now.
    const other = await link('sku-tui-vai', row.version);
    assert.equal(other.status, 409);
    assert.equal(other.data.code, 'stale_version');
    assert.equal(other.data.current.pos.sku_id, 'sku-ly-giu-nhiet');
    assert.equal((await byName('tiktokshop', 'Combo quà tặng')).pos.sku_id, 'sku-ly-giu-nhiet');
    // Read at the version that shows the link, a link may move it.
    const moved = await link('sku-tui-vai', row.version + 1);
    assert.equal(moved.status, 200);
    assert.equal((await byName('tiktokshop', 'Combo quà tặng')).pos.sku_id, 'sku-tui-vai');

    const now = (await byName('tiktokshop', 'Combo quà tặng')).version;
    const refusals = [
      { body: { ...keyOf(row), sku_id: 'sku-khong-co', version: now }, status: 404 },
      { body: { ...keyOf(row), sku_id: '', version: now }, status: 400 },
      { body: { ...keyOf(row), external_product_id: '999', sku_id: 'sku-tui-vai', version: now }, status: 404 },
      { body: { ...keyOf(row), provider: 5, sku_id: 'sku-tui-vai', version: now }, status: 400 },
    ];
    for (const c of refusals) {
      const r = await call('POST', `${BASE}/link`, c.body, admin);
      assert.equal(r.status, c.status, JSON.stringify(c.body));
      assert.ok(r.data.error, JSON.stringify(r.data));
    }
    assert.equal((await link('sku-tui-vai', now, cashier)).status, 403);
  });

  await t.test('link, auto-link and unlink need the version read; a sync its key', async () => {
    await reset();
    const row = await byName('shopee', 'Cà phê hạt Robusta');
    for (const path of ['link', 'auto-link', 'unlink']) {
      const r = await call('POST', `${BASE}/${path}`, { ...keyOf(row), sku_id: 'sku-tui-vai' }, admin);
      assert.equal(r.status, 428, path);
      assert.equal(r.data.code, 'version_required', path);
      const stale = await call('POST', `${BASE}/${path}`, { ...keyOf(row), sku_id: 'sku-tui-vai', version: row.version - 1 }, admin);
      assert.equal(stale.status, 409, path);
      assert.equal(stale.data.current.version, row.version, path);
    }
    assert.deepEqual(await byName('shopee', 'Cà phê hạt Robusta'), row);
    const unkeyed = await plainCall('POST', '/api/online/connectors/shopee/sync-products', {}, admin);
    assert.equal(unkeyed.status, 400);
    assert.equal(unkeyed.data.code, 'idempotency_key_required');
  });

  await t.test('unlink frees the listing; unlinking again changes nothing', async () => {
    await reset();
    const row = await byName('shopee', 'Cà phê hạt Robusta');
    assert.equal(row.mapping_status, 'catalog_linked');
    let version = row.version;
    for (let i = 0; i < 2; i++) {
      const r = await call('POST', `${BASE}/unlink`, { ...keyOf(row), version }, admin);
      assert.equal(r.status, 200, JSON.stringify(r.data));
      version = r.data.row.version;
    }
    assert.equal(version, row.version + 1);
    assert.equal((await byName('shopee', 'Cà phê hạt Robusta')).mapping_status, 'unmapped');
    assert.deepEqual((await list()).counts, { all: 15, linked: 5, unlinked: 10 });
  });

  await t.test('a product sync pulls the whole shop of that marketplace and keeps the links', async () => {
    await reset();
    const r = await call('POST', '/api/online/connectors/tiktok/sync-products', {}, admin);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.synced, 8);
    assert.equal(r.data.added, 3);
    assert.deepEqual((await list('provider=tiktokshop')).counts, { all: 8, linked: 2, unlinked: 6 });
    assert.equal((await call('POST', '/api/online/connectors/tiktok/sync-products', {}, admin)).data.added, 0);
    assert.equal((await call('POST', '/api/online/connectors/tiki/sync-products', {}, admin)).status, 404);
    assert.equal((await call('POST', '/api/online/connectors/shopee/sync-products', {}, cashier)).status, 403);
  });

  await t.test('reads refuse a bad filter and a stranger', async () => {
    await reset();
    assert.equal((await call('GET', `${BASE}?status=maybe`, undefined, admin)).status, 400);
    assert.equal((await call('GET', `${BASE}?limit=500`, undefined, admin)).status, 400);
    assert.equal((await call('GET', BASE)).status, 401);
  });

  await t.test('each change is announced to the branch', async () => {
    await reset();
    const socket = io(base, { auth: { branch: 'sala', token: admin.token, device: 'links-test' }, transports: ['websocket'], reconnection: false });
    t.after(() => socket.close());
    const heard = [];
    socket.onAny((event, payload) => heard.push({ event, payload }));
    await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
    const row = await byName('lazada', 'Cà phê phin giấy');
    const linked = await call('POST', `${BASE}/auto-link`, readOf(row), admin);
    await call('POST', `${BASE}/unlink`, readOf(linked.data.row), admin);
    await call('POST', '/api/online/connectors/lazada/sync-products', {}, admin);
    await allHeard(base, socket);
    assert.deepEqual(heard.filter((h) => h.event !== 'test:marker').map((h) => [h.event, h.payload.action || h.payload.provider]),
      [['online:product_mapping', 'link'], ['online:product_mapping', 'unlink'], ['online:products_synced', 'lazada']]);
  });
});
