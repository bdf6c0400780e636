'use strict';
// The warehouse's list of its SKUs for the document forms: codes, costs per base unit, alternative
// units with their factors and barcodes, the stock there; and the refusals (no stock right, another
// branch's warehouse, no warehouse). Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

test('a retail warehouse lists its SKUs with codes, costs and units; the counter list is unchanged', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  const r = await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.length, 16);
  const coca = r.data.find((s) => s.id === 'sku-coca');
  assert.deepEqual(
    { code: coca.code, barcode: coca.barcode, unit: coca.unit, cost: coca.cost, stock: coca.stock, type: coca.stock_type },
    { code: 'DU-COCA330', barcode: '8936012300116', unit: 'lon', cost: 7000, stock: 96, type: 'sku' });
  assert.deepEqual(coca.units.map((u) => [u.name, u.factor, u.barcode, u.cost]),
    [['lốc', 6, '8936012301169', 40000], ['thùng', 24, '18936012300113', 156000]]);
  // Items without alternative units still carry an empty list.
  assert.deepEqual(r.data.find((s) => s.id === 'sku-tui-vai').units, []);

  // The counter's own list keeps its shape.
  const counter = await call('GET', '/api/skus?channel=retail', undefined, keeper);
  assert.equal(counter.status, 200);
  assert.equal(counter.data.find((s) => s.id === 'sku-coca').code, undefined);

  // A kitchen warehouse holds no SKUs.
  const kitchen = await call('GET', '/api/skus?warehouse_id=wh-sala-bep', undefined, keeper);
  assert.deepEqual([kitchen.status, kitchen.data], [200, []]);
});

test('the warehouse list refuses without the stock right, across branches and without a warehouse', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');

  let r = await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, cashier);
  assert.equal(r.status, 403);
  r = await call('GET', '/api/skus?warehouse_id=wh-q1', undefined, keeper);
  assert.equal(r.status, 404);
  r = await call('GET', '/api/skus?warehouse_id=wh-none', undefined, keeper);
  assert.equal(r.status, 404);
  r = await call('GET', '/api/skus?warehouse_id=', undefined, keeper);
  assert.equal(r.status, 400);
  r = await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, {});
  assert.equal(r.status, 401);
});

test('the warehouse screen reads: warehouses, stock by kind, lots, movements and documents of one warehouse', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  const ws = await call('GET', '/api/warehouses', undefined, keeper);
  assert.equal(ws.status, 200);
  assert.deepEqual(ws.data.map((w) => [w.id, w.type]), [['wh-sala', 'retail'], ['wh-sala-bep', 'kitchen'], ['wh-sala-tap-hoa', 'retail']]);

  // The grocery store holds a few hundred SKUs with categories, brands, VAT rates and low flags.
  const grocery = await call('GET', '/api/skus?warehouse_id=wh-sala-tap-hoa', undefined, keeper);
  assert.equal(grocery.data.length, 240);
  assert.ok(grocery.data.some((s) => s.vat === null) && grocery.data.some((s) => s.low) && grocery.data.some((s) => s.stock <= 0));

  const kitchen = await call('GET', '/api/inventory?warehouse_id=wh-sala-bep', undefined, keeper);
  assert.deepEqual(kitchen.data.map((g) => g.id).slice(0, 2), ['ing-ca-phe', 'ing-sua-dac']);
  assert.deepEqual([kitchen.data[2].stock, kitchen.data[1].low], [0, true]);
  // The menu editor's list without a warehouse keeps its shape; a retail warehouse holds no ingredients.
  assert.equal((await call('GET', '/api/inventory', undefined, keeper)).data[0].stock, undefined);
  assert.deepEqual((await call('GET', '/api/inventory?warehouse_id=wh-sala', undefined, keeper)).data, []);

  const lots = await call('GET', '/api/warehouse/lots?warehouse_id=wh-sala-bep', undefined, keeper);
  assert.equal(lots.data.length, 6);
  assert.ok(lots.data.every((l) => l.warehouse_id === 'wh-sala-bep' && l.name && typeof l.qty === 'number'));
  const today = new Date().toISOString().slice(0, 10);
  assert.ok(lots.data.some((l) => l.expiry_date < today), 'an expired lot');

  const mv = await call('GET', '/api/movements?limit=80&warehouse_id=wh-sala-tap-hoa', undefined, keeper);
  assert.equal(mv.data.length, 80);
  assert.ok(mv.data.every((m) => m.warehouse_id === 'wh-sala-tap-hoa'));
  assert.ok(mv.data[0].created_at >= mv.data[79].created_at, 'newest first');
  assert.equal((await call('GET', '/api/movements?limit=5', undefined, keeper)).data.length, 5);

  const docs = await call('GET', '/api/warehouse/documents?warehouse_id=wh-sala', undefined, keeper);
  assert.equal(docs.data.length, 7);
  assert.deepEqual((await call('GET', '/api/warehouse/documents?warehouse_id=wh-sala&type=transfer', undefined, keeper)).data.map((d) => d.type), ['transfer']);
});

test('the warehouse screen reads refuse without the right, across branches and with a bad limit', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');
  const cases = [
    ['/api/warehouses', cashier, 403],
    ['/api/warehouses', {}, 401],
    ['/api/inventory?warehouse_id=wh-sala-bep', cashier, 403],
    ['/api/inventory?warehouse_id=wh-q1', keeper, 404],
    ['/api/warehouse/lots?warehouse_id=wh-q1', keeper, 404],
    ['/api/movements?limit=80&warehouse_id=wh-q1', keeper, 404],
    ['/api/movements?limit=0', keeper, 400],
    ['/api/movements?limit=80', cashier, 403],
    ['/api/warehouse/documents?warehouse_id=wh-none', keeper, 404],
    ['/api/warehouse/documents', cashier, 403],
  ];
  for (const [path, who, status] of cases) {
    const r = await call('GET', path, undefined, who);
    assert.equal(r.status, status, `${path}: ${JSON.stringify(r.data)}`);
  }
});
