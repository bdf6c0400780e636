'use strict';
// The warehouse's item writes, moves and labels: SKU create, update with its version, delete;
// inventory items; picture upload; receive and issue moving stock once per request key; the product
// label's copies; and the refusals (rights, branch, bad bodies). Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { io } = require('socket.io-client');

async function setUp(t) {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  // A write with an Idempotency-Key header.
  const keyed = async (path, body, key, who = keeper) => {
    const res = await fetch(base + path, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': who.branch, 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, replayed: res.headers.get('idempotent-replayed') === 'true', data: await res.json() };
  };
  const rows = async (warehouseId) => {
    const path = warehouseId === 'wh-sala-bep' ? '/api/inventory?warehouse_id=wh-sala-bep' : `/api/skus?warehouse_id=${warehouseId}`;
    const r = await call('GET', path, undefined, keeper);
    assert.equal(r.status, 200);
    return r.data;
  };
  const row = async (warehouseId, id) => (await rows(warehouseId)).find((x) => x.id === id);
  // A write under a fresh key of its own: the refusals tested are the route's, not the missing key's.
  let sent = 0;
  const post = (path, body, who = keeper) => call('POST', path, body, { ...who, key: `t-${++sent}` });
  return { base, call, post, login, keeper, keyed, rows, row };
}

const skuBody = (extra = {}) => ({
  name: 'Nước suối Lavie 500ml', code: 'NS-LV500', barcode: '8935005801234', brand: 'Lavie', category: 'Đồ uống',
  unit: 'chai', cost: 3000, price: 5400, price_includes_vat: true, vat: 8, min_stock: 12, track_lot: false,
  expiry_required: false, warehouse_id: 'wh-sala-tap-hoa', description: '', image: '',
  units: [{ name: 'thùng', factor: 24, barcode: '18935005801231', cost: 70000, price: 120000, price_includes_vat: true, vat: 8 }],
  ...extra,
});

test('a SKU is created once per key, listed with its units, and a repeat changes nothing', async (t) => {
  const { keyed, rows } = await setUp(t);
  const before = (await rows('wh-sala-tap-hoa')).length;
  const first = await keyed('/api/skus', skuBody(), 'k-create-1');
  assert.equal(first.status, 201, JSON.stringify(first.data));
  const again = await keyed('/api/skus', skuBody(), 'k-create-1');
  assert.deepEqual([again.status, again.replayed, again.data.id], [201, true, first.data.id]);
  const listed = await rows('wh-sala-tap-hoa');
  assert.equal(listed.length, before + 1);
  const made = listed.find((s) => s.id === first.data.id);
  assert.deepEqual([made.code, made.price, made.price_pre_tax, made.stock, made.units.map((u) => [u.name, u.factor])],
    ['NS-LV500', 5400, 5000, 0, [['thùng', 24]]]);
  // A price entered before VAT is kept as entered; the view adds the price with VAT.
  const preTax = await keyed('/api/skus', skuBody({ code: 'NS-2', price: 5000, price_includes_vat: false }), 'k-create-2');
  assert.deepEqual([preTax.data.price, preTax.data.sale_price, preTax.data.price_pre_tax, preTax.data.price_includes_vat], [5000, 5400, 5000, false]);
});

test('SKU bodies are refused as the server refuses them', async (t) => {
  const { post, keeper, login } = await setUp(t);
  const cases = [
    [skuBody({ name: '  ' }), 400],
    [skuBody({ unit: '' }), 400],
    [skuBody({ units: [{ name: 'Chai', factor: 6 }] }), 400], // the base unit again, another letter case
    [skuBody({ units: [{ name: 'lốc', factor: 0 }] }), 400],
    [skuBody({ price: '25.000' }), 400],
    [skuBody({ vat: 120 }), 400],
    [skuBody({ warehouse_id: 'wh-sala-bep' }), 400],
    [skuBody({ warehouse_id: 'wh-q1' }), 404],
    [skuBody({ code: 'TH001' }), 409], // a code the warehouse already has
  ];
  for (const [body, status] of cases) {
    const r = await post('/api/skus', body, keeper);
    assert.equal(r.status, status, `${JSON.stringify(body).slice(0, 120)} -> ${JSON.stringify(r.data)}`);
  }
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await post('/api/skus', skuBody(), cashier)).status, 403);
  assert.equal((await post('/api/skus', skuBody(), {})).status, 401);
});

test('an update carries its version: a stale one is refused with the current copy', async (t) => {
  const { post, keeper, row } = await setUp(t);
  const read = await row('wh-sala-tap-hoa', 'sku-th-001');
  assert.ok(read.updated_at);
  const mine = { ...skuBody({ code: read.code, name: 'Mì gói mới' }), updated_at: read.updated_at };
  const saved = await post('/api/skus/sku-th-001/update', mine, keeper);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.notEqual(saved.data.updated_at, read.updated_at);
  // A second device still holding the first read.
  const stale = await post('/api/skus/sku-th-001/update', { ...mine, name: 'Tên khác' }, keeper);
  assert.deepEqual([stale.status, stale.data.code, stale.data.current.name], [409, 'stale_version', 'Mì gói mới']);
  // The stock is not touched by an edit.
  assert.equal((await row('wh-sala-tap-hoa', 'sku-th-001')).stock, read.stock);
  // The counter's SKUs keep code, cost and units beside the SKU.
  const coca = await row('wh-sala', 'sku-coca');
  const body = { ...skuBody({ warehouse_id: 'wh-sala', code: coca.code, unit: 'lon', cost: 7500, units: [] }), updated_at: coca.updated_at };
  assert.equal((await post('/api/skus/sku-coca/update', body, keeper)).status, 200);
  const after = await row('wh-sala', 'sku-coca');
  assert.deepEqual([after.cost, after.units, after.stock], [7500, [], coca.stock]);
});

test('delete needs the delete right or stock adjustment; inventory items are created, updated and deleted', async (t) => {
  const { post, keeper, login, rows, row } = await setUp(t);
  const manager = await login('8642', 'quanly.hoa');
  assert.equal((await post('/api/skus/sku-th-002/delete', undefined, manager)).status, 403);
  assert.equal((await post('/api/skus/sku-th-002/delete', undefined, keeper)).status, 200);
  assert.equal(await row('wh-sala-tap-hoa', 'sku-th-002'), undefined);

  const made = await post('/api/inventory', { name: 'Ống hút giấy', unit: 'cái', cost: 200, item_type: 'supply', warehouse_id: 'wh-sala-bep' }, keeper);
  assert.equal(made.status, 201, JSON.stringify(made.data));
  for (const [body, status] of [
    [{ name: '', unit: 'cái', cost: 0, item_type: 'supply' }, 400],
    [{ name: 'X', unit: 'cái', cost: 0, item_type: 'tool' }, 400],
    [{ name: 'X', unit: 'cái', cost: 0, item_type: 'supply', warehouse_id: 'wh-sala' }, 400],
  ]) assert.equal((await post('/api/inventory', body, keeper)).status, status);
  const listed = (await rows('wh-sala-bep')).find((x) => x.id === made.data.id);
  assert.deepEqual([listed.name, listed.stock, listed.item_type], ['Ống hút giấy', 0, 'supply']);
  const upd = { ...skuBody({ name: 'Ống hút giấy 20cm', code: 'VD-OH', unit: 'cái', min_stock: 100, units: [] }), updated_at: listed.updated_at };
  assert.equal((await post(`/api/inventory/${made.data.id}/update`, upd, keeper)).status, 200);
  const changed = await row('wh-sala-bep', made.data.id);
  assert.deepEqual([changed.name, changed.code, changed.min_stock], ['Ống hút giấy 20cm', 'VD-OH', 100]);
  assert.equal((await post(`/api/inventory/${made.data.id}/update`, upd, keeper)).status, 409);
  assert.equal((await post(`/api/inventory/${made.data.id}/delete`, {}, keeper)).status, 200);
  assert.equal(await row('wh-sala-bep', made.data.id), undefined);
});

test('receive then issue move the stock exactly once per key and write a movement each', async (t) => {
  const { call, post, keeper, keyed, row, login } = await setUp(t);
  const start = (await row('wh-sala-bep', 'ing-ca-phe')).stock;
  const receipt = { warehouse_id: 'wh-sala-bep', stock_type: 'inventory', item_id: 'ing-ca-phe', qty: 1.5, lot_no: '', expiry_date: null, unit_cost: 320, supplier: '' };
  const r1 = await keyed('/api/warehouse/receive', receipt, 'k-rcv');
  assert.equal(r1.status, 200, JSON.stringify(r1.data));
  const r2 = await keyed('/api/warehouse/receive', receipt, 'k-rcv'); // the retry after a lost reply
  assert.equal(r2.replayed, true);
  assert.equal((await row('wh-sala-bep', 'ing-ca-phe')).stock, start + 1.5);
  const issue = { warehouse_id: 'wh-sala-bep', stock_type: 'inventory', item_id: 'ing-ca-phe', qty: 200, reason: 'waste' };
  assert.equal((await keyed('/api/warehouse/issue', issue, 'k-iss')).status, 200);
  assert.equal((await row('wh-sala-bep', 'ing-ca-phe')).stock, start + 1.5 - 200);
  const moves = await call('GET', '/api/movements?warehouse_id=wh-sala-bep&item_id=ing-ca-phe&limit=2', undefined, keeper);
  assert.deepEqual(moves.data.map((m) => [m.type, m.qty]), [['issue', -200], ['receipt', 1.5]]);

  // A SKU of a retail warehouse tracked by lot needs its lot; the lot is listed after.
  const lotted = { warehouse_id: 'wh-sala', stock_type: 'sku', item_id: 'sku-cf-hat-250', qty: 5, lot_no: '', expiry_date: null, unit_cost: 0, supplier: '' };
  assert.equal((await post('/api/warehouse/receive', lotted, keeper)).status, 400);
  const withLot = { ...lotted, lot_no: 'L-2026-12', expiry_date: '2027-06-30' };
  assert.equal((await post('/api/warehouse/receive', withLot, keeper)).status, 200);
  const lots = await call('GET', '/api/warehouse/lots?warehouse_id=wh-sala', undefined, keeper);
  assert.ok(lots.data.some((l) => l.lot_no === 'L-2026-12' && l.qty === 5));

  const bad = [
    [{ ...issue, qty: 0 }, 400], [{ ...issue, qty: -1 }, 400], [{ ...issue, qty: '2' }, 400],
    [{ ...issue, reason: 'gift' }, 400], [{ ...issue, qty: 1e9 }, 409], [{ ...issue, stock_type: 'sku' }, 400],
    [{ ...issue, item_id: 'ing-none' }, 404], [{ ...receipt, expiry_date: '30/06/2027' }, 400],
    [{ ...issue, warehouse_id: 'wh-q1', stock_type: 'sku' }, 404],
  ];
  for (const [body, status] of bad) {
    const r = await post(body.reason ? '/api/warehouse/issue' : '/api/warehouse/receive', body, keeper);
    assert.equal(r.status, status, `${JSON.stringify(body)} -> ${JSON.stringify(r.data)}`);
  }
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await post('/api/warehouse/issue', issue, cashier)).status, 403);
});

test('a move is announced to the branch as inventory:updated', async (t) => {
  const { base, keyed, keeper } = await setUp(t);
  const socket = io(base, { auth: { branch: 'sala', token: keeper.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const heard = new Promise((resolve) => socket.on('inventory:updated', resolve));
  const receipt = { warehouse_id: 'wh-sala-bep', stock_type: 'inventory', item_id: 'ing-tra-den', qty: 5, lot_no: '', expiry_date: null, unit_cost: 0, supplier: '' };
  assert.equal((await keyed('/api/warehouse/receive', receipt, 'k-ev')).status, 200);
  const event = await heard;
  assert.deepEqual([event.warehouse_id, event.item_type, event.item_ids], ['wh-sala-bep', 'inventory', ['ing-tra-den']]);
});

test('product labels: copies from 1 to 999, one print job per key', async (t) => {
  const { call, post, keeper, keyed } = await setUp(t);
  for (const copies of [0, -1, 1000, 2.5, '3']) {
    const r = await post('/api/print/product-label', { sku_id: 'sku-th-001', copies }, keeper);
    assert.equal(r.status, 400, `${copies}`);
  }
  assert.equal((await post('/api/print/product-label', { sku_id: 'sku-none', copies: 1 }, keeper)).status, 404);
  const first = await keyed('/api/print/product-label', { sku_id: 'sku-th-001', copies: 3 }, 'k-label');
  assert.equal(first.status, 200, JSON.stringify(first.data));
  await keyed('/api/print/product-label', { sku_id: 'sku-th-001', copies: 3 }, 'k-label');
  const jobs = await call('GET', '/api/print/jobs', undefined, keeper);
  assert.equal(jobs.data.jobs.filter((j) => j.type === 'product_label').length, 1);
});

test('a SKU picture is uploaded and served; other types are refused', async (t) => {
  const { base, post, keeper } = await setUp(t);
  const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex').toString('base64');
  const r = await post('/api/skus/image-upload', { original_name: 'a.png', mime_type: 'image/png', data: png }, keeper);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const got = await fetch(base + r.data.url);
  assert.deepEqual([got.status, got.headers.get('content-type')], [200, 'image/png']);
  const svg = await post('/api/skus/image-upload', { original_name: 'a.svg', mime_type: 'image/svg+xml', data: png }, keeper);
  assert.equal(svg.status, 400);
});
