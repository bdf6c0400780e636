'use strict';
// The save rules on every write of the warehouse area, route family by route family: a create or a
// stock move without its request key is refused before it acts (400, naming the key), a key sent
// again with another body is refused (422), a save or decision on a versioned record without the
// version it was read at is refused (428) and a stale one gets the current copy (409); nothing
// changes on a refusal. Also the ids of a SKU's units, which let two people's unit edits meet row by
// row. Run: node --test test/warehouse_write_rules.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function open(t) {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const manager = await login('8642', 'quanly.hoa');
  return { call, keeper, manager };
}

const sku = (extra = {}) => ({ name: 'Trà sữa chai', code: 'TS-1', unit: 'chai', cost: 9000, price: 15000, price_includes_vat: true,
  vat: 8, min_stock: 0, warehouse_id: 'wh-sala-tap-hoa', units: [], ...extra });
const receipt = (qty) => ({ warehouse_id: 'wh-sala-bep', stock_type: 'inventory', item_id: 'ing-gao', qty, lot_no: '',
  expiry_date: null, unit_cost: 0, supplier: '' });
const line = { stock_type: 'sku', item_id: 'sku-coca', qty: 1 };

// Each create or move: its path, a body, another body, who may send it, and how to count what it made.
const KEYED = [
  ['SKU create', '/api/skus', sku(), sku({ code: 'TS-2' }), 'keeper'],
  ['kitchen item create', '/api/inventory', { name: 'Ống hút', unit: 'cái', cost: 0, item_type: 'supply' },
    { name: 'Ống hút tre', unit: 'cái', cost: 0, item_type: 'supply' }, 'keeper'],
  ['receipt', '/api/warehouse/receive', receipt(40), receipt(45), 'keeper'],
  ['issue', '/api/warehouse/issue', { ...receipt(2), reason: 'waste' }, { ...receipt(3), reason: 'waste' }, 'keeper'],
  ['product label', '/api/print/product-label', { sku_id: 'sku-th-001', copies: 3 }, { sku_id: 'sku-th-001', copies: 5 }, 'keeper'],
  ['transfer', '/api/warehouse/transfer', { from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', note: '', lines: [line] },
    { from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', note: '', lines: [{ ...line, qty: 2 }] }, 'keeper'],
  ['internal use', '/api/warehouse/internal-use', { warehouse_id: 'wh-sala', note: '', lines: [line] },
    { warehouse_id: 'wh-sala', note: '', lines: [{ ...line, qty: 2 }] }, 'keeper'],
  ['stocktake create', '/api/warehouse/stocktakes', { warehouse_id: 'wh-sala', note: '', lines: [{ stock_type: 'sku', item_id: 'sku-coca', counted_qty: 5 }] },
    { warehouse_id: 'wh-sala', note: '', lines: [{ stock_type: 'sku', item_id: 'sku-coca', counted_qty: 6 }] }, 'keeper'],
  ['price book create', '/api/warehouse/price-books', { name: 'Giá Grab' }, { name: 'Giá Grab 2' }, 'manager'],
  ['warehouse create', '/api/warehouses', { name: 'Kho online', code: '', type: 'retail', active: true, sales_channels: [], security_pin: '8642' },
    { name: 'Kho web', code: '', type: 'retail', active: true, sales_channels: [], security_pin: '8642' }, 'manager'],
];

test('creates and stock moves need their key, and a key is never taken for another body', async (t) => {
  const ctx = await open(t);
  const { call } = ctx;
  const movesOf = async () => (await call('GET', '/api/movements?limit=500', undefined, ctx.keeper)).data.length;
  for (const [what, path, body, other, who] of KEYED) {
    const auth = ctx[who];
    const moves = await movesOf();
    const missing = await call('POST', path, body, auth);
    assert.equal(missing.status, 400, `${what}: ${JSON.stringify(missing.data)}`);
    assert.equal(missing.data.code, 'idempotency_key_required', what);
    assert.match(missing.data.error, /Idempotency-Key/, what);
    assert.equal(await movesOf(), moves, `${what}: nothing moved without a key`);

    const first = await call('POST', path, body, { ...auth, key: `k-${what}` });
    assert.ok(first.status < 300, `${what}: ${JSON.stringify(first.data)}`);
    const again = await call('POST', path, body, { ...auth, key: `k-${what}` });
    assert.deepEqual(again.data, first.data, `${what}: the repeat gets the first answer`);
    const changed = await call('POST', path, other, { ...auth, key: `k-${what}` });
    assert.equal(changed.status, 422, `${what}: ${JSON.stringify(changed.data)}`);
  }
  // One receipt of 40, one issue of 2: the repeats and the refused bodies moved nothing.
  const rice = (await call('GET', '/api/inventory?warehouse_id=wh-sala-bep', undefined, ctx.keeper)).data.find((g) => g.id === 'ing-gao');
  assert.equal(rice.stock, 25000 + 40 - 2);
});

test('saves and decisions on versioned records need the version read, and a stale one gets the current copy', async (t) => {
  const ctx = await open(t);
  const { call, keeper, manager } = ctx;
  const skuRow = async (id) => (await call('GET', '/api/skus?warehouse_id=wh-sala-tap-hoa', undefined, keeper)).data.find((s) => s.id === id);
  const kitchenRow = async (id) => (await call('GET', '/api/inventory?warehouse_id=wh-sala-bep', undefined, keeper)).data.find((g) => g.id === id);
  const th = await skuRow('sku-th-003');
  const tra = await kitchenRow('ing-tra-den');
  const book = (await call('GET', '/api/warehouse/price-books', undefined, manager)).data.find((b) => b.id === 'pb-si');
  const wh = (await call('GET', '/api/warehouses', undefined, manager)).data.find((w) => w.id === 'wh-sala-bep');
  const coca = (await call('GET', '/api/warehouse/price-book', undefined, manager)).data.find((r) => r.id === 'sku-coca');
  const entry = (await call('GET', '/api/warehouse/price-book?book_id=pb-si', undefined, manager)).data.find((r) => r.id === 'sku-coca');
  const draft = (await call('GET', '/api/warehouse/stocktakes/st-seed-3', undefined, keeper)).data;

  // [what, path, body without its version, the version field, the version read, who, how the current copy shows it]
  const CASES = [
    ['SKU update', '/api/skus/sku-th-003/update', sku({ code: th.code, name: 'Tên mới' }), 'updated_at', th.updated_at, keeper, 'name'],
    ['kitchen item update', '/api/inventory/ing-tra-den/update', sku({ name: 'Trà đen mới', unit: 'g', warehouse_id: 'wh-sala-bep' }),
      'updated_at', tra.updated_at, keeper, 'name'],
    ['general price', '/api/skus/sku-coca/update', { price: 11000, vat: 8, price_includes_vat: true }, 'version', coca.version, manager, 'price'],
    ['book price', '/api/warehouse/price-book/entry', { book_id: 'pb-si', sku_id: 'sku-coca', price: 12500 }, 'version', entry.version, manager, 'book_price'],
    ['price book rename', '/api/warehouse/price-books', { id: 'pb-si', name: 'Giá buôn', status: 'active' }, 'version', book.version, manager, 'name'],
    ['warehouse update', '/api/warehouses/wh-sala-bep/update', { name: 'Bếp chính', code: wh.code, type: 'kitchen', active: true,
      sales_channels: ['pos'], security_pin: '8642' }, 'version', wh.version, manager, 'name'],
    ['stocktake update', '/api/warehouse/stocktakes', { id: 'st-seed-3', warehouse_id: 'wh-sala-tap-hoa', note: 'đếm lại',
      lines: [{ stock_type: 'sku', item_id: 'sku-th-001', counted_qty: 9 }] }, 'version', draft.version, keeper, 'note'],
  ];
  let n = 0;
  for (const [what, path, body, field, read, who, shown] of CASES) {
    const missing = await call('POST', path, body, { ...who, key: `v-${++n}` });
    assert.equal(missing.status, 428, `${what}: ${JSON.stringify(missing.data)}`);
    assert.equal(missing.data.code, 'version_required', what);
    const saved = await call('POST', path, { ...body, [field]: read }, { ...who, key: `v-${++n}` });
    assert.equal(saved.status, 200, `${what}: ${JSON.stringify(saved.data)}`);
    assert.notEqual(String(saved.data[field]), String(read), `${what}: the save moved the version`);
    // A second device still holding the first read.
    const stale = await call('POST', path, { ...body, [field]: read, [shown]: typeof body[shown] === 'number' ? 1 : 'khác' }, { ...who, key: `v-${++n}` });
    assert.equal(stale.status, 409, `${what}: ${JSON.stringify(stale.data)}`);
    assert.equal(stale.data.code, 'stale_version', what);
    assert.deepEqual(stale.data.current[shown], saved.data[shown], `${what}: the current copy`);
  }
});

test('a count is balanced or cancelled only at the version it was decided on, once per key', async (t) => {
  const { call, keeper } = await open(t);
  const stockOf = async () => (await call('GET', '/api/skus?warehouse_id=wh-sala-tap-hoa', undefined, keeper)).data.find((s) => s.id === 'sku-th-001').stock;
  const before = await stockOf();
  const approve = (body, key) => call('POST', '/api/warehouse/stocktakes/st-seed-3/approve', body, { ...keeper, key });
  assert.equal((await call('POST', '/api/warehouse/stocktakes/st-seed-3/approve', { version: 1 }, keeper)).status, 400);
  assert.equal((await approve({}, 'a-0')).status, 428);
  // Another device changed the count after this one read it: the balance is refused with what it now holds.
  const other = await call('POST', '/api/warehouse/stocktakes', { id: 'st-seed-3', version: 1, warehouse_id: 'wh-sala-tap-hoa', note: '',
    lines: [{ stock_type: 'sku', item_id: 'sku-th-001', counted_qty: 7 }] }, keeper);
  assert.equal(other.status, 200, JSON.stringify(other.data));
  const stale = await approve({ version: 1 }, 'a-1');
  assert.deepEqual([stale.status, stale.data.code, stale.data.current.lines[0].counted_qty], [409, 'stale_version', 7]);
  assert.equal(await stockOf(), before);
  const cancelStale = await call('POST', '/api/warehouse/stocktakes/st-seed-3/cancel', { version: 1 }, { ...keeper, key: 'c-1' });
  assert.equal(cancelStale.status, 409);
  // At the version seen, once; its repeat gets the same answer and moves nothing more.
  const done = await approve({ version: 2 }, 'a-2');
  assert.equal(done.status, 200, JSON.stringify(done.data));
  assert.deepEqual((await approve({ version: 2 }, 'a-2')).data, done.data);
  assert.equal(await stockOf(), 7);
});

test('a SKU\'s units carry ids: seeded ones stay the same, sent ones are kept, missing ones are made', async (t) => {
  const { call, keeper } = await open(t);
  const salaRow = async (id) => (await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper)).data.find((s) => s.id === id);
  const coca = await salaRow('sku-coca');
  assert.ok(coca.units.length > 0);
  assert.deepEqual(coca.units.map((u) => u.id), coca.units.map((_, i) => `sku-coca-u${i + 1}`));
  const units = [...coca.units, { name: 'két', factor: 12, cost: 0, price: 0 }];
  const saved = await call('POST', '/api/skus/sku-coca/update', { ...sku({ warehouse_id: 'wh-sala', code: coca.code, unit: coca.unit, units }),
    updated_at: coca.updated_at }, { ...keeper, key: 'u-1' });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const after = (await salaRow('sku-coca')).units;
  assert.deepEqual(after.slice(0, -1).map((u) => u.id), coca.units.map((u) => u.id));
  assert.match(after[after.length - 1].id, /^u-/);
  const twice = [{ id: 'x', name: 'lốc', factor: 6 }, { id: 'x', name: 'thùng', factor: 24 }];
  const refused = await call('POST', '/api/skus', sku({ units: twice }), { ...keeper, key: 'u-2' });
  assert.equal(refused.status, 400);
});
