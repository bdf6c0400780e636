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
