'use strict';
// The branch's price books and the warehouses of the settings: reads, writes and their refusals
// (token, right, PIN, branch, shape), versions that refuse a stale change with the current copy, and
// creates sent twice under one request key. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

// A write with a request key in the header, as the app sends its creates.
const keyed = (base) => async (path, body, who, key) => {
  const res = await fetch(base + path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': who.branch, 'idempotency-key': key },
    body: JSON.stringify(body),
  });
  return { status: res.status, data: await res.json() };
};

test('price books: the general price, then the branch\'s books; refused without a token or a right', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');

  const r = await call('GET', '/api/warehouse/price-books', undefined, keeper);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(r.data.map((b) => [b.id, b.name, b.status, b.builtin, b.item_count]), [
    ['default', 'Giá chung', 'active', true, 16],
    ['pb-si', 'Giá sỉ', 'active', false, 5],
    ['pb-thanh-vien', 'Giá thành viên', 'inactive', false, 1],
  ]);
  assert.equal(r.data[1].branch_id, undefined);

  assert.equal((await call('GET', '/api/warehouse/price-books', undefined, cashier)).status, 403);
  assert.equal((await call('GET', '/api/warehouse/price-books', undefined, {})).status, 401);
});

test('price book writes: create once per key, rename with its version, switch, delete; the refusals', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const post = keyed(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const list = async () => (await call('GET', '/api/warehouse/price-books', undefined, manager)).data;

  // A create repeated under its key (a lost reply) makes one book.
  const first = await post('/api/warehouse/price-books', { name: 'Giá GrabMart' }, manager, 'pb-k1');
  const again = await post('/api/warehouse/price-books', { name: 'Giá GrabMart' }, manager, 'pb-k1');
  assert.equal(first.status, 200, JSON.stringify(first.data));
  assert.equal(again.data.id, first.data.id);
  assert.equal((await list()).filter((b) => b.name === 'Giá GrabMart').length, 1);

  const cases = [
    [{ name: '  ' }, manager, 400],
    [{ name: 'Giá sỉ' }, manager, 409], // the name is taken
    [{ id: 'default', name: 'Chung' }, manager, 400],
    [{ id: 'pb-q1-si', name: 'X', version: 1 }, manager, 404], // another branch's book
    [{ id: 'pb-si', name: 'Giá sỉ 2', status: 'paused', version: 1 }, manager, 400],
    [{ name: 'Giá mới' }, cashier, 403],
    [{ name: 'Giá mới' }, {}, 401],
  ];
  let n = 0;
  for (const [body, who, status] of cases) {
    const r = await call('POST', '/api/warehouse/price-books', body, { ...who, key: `pb-case-${++n}` });
    assert.equal(r.status, status, `${JSON.stringify(body)}: ${JSON.stringify(r.data)}`);
  }

  // Rename at the version read; a second change at the same version is stale and gets the current copy.
  const si = (await list()).find((b) => b.id === 'pb-si');
  let r = await call('POST', '/api/warehouse/price-books', { id: 'pb-si', name: 'Giá sỉ lẻ', status: 'active', version: si.version }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', '/api/warehouse/price-books', { id: 'pb-si', name: 'Giá buôn', status: 'inactive', version: si.version }, manager);
  assert.equal(r.status, 409);
  assert.equal(r.data.code, 'stale_version');
  assert.equal(r.data.current.name, 'Giá sỉ lẻ');
  r = await call('POST', '/api/warehouse/price-books', { id: 'pb-si', name: 'Giá sỉ lẻ', status: 'inactive', version: r.data.current.version }, manager);
  assert.equal(r.data.status, 'inactive');

  // Delete at the version read: the general price and other branches' books are refused; a repeat
  // under its key gets the first answer, without it finds nothing.
  const at = { version: r.data.version };
  assert.equal((await call('POST', '/api/warehouse/price-books/default/delete', at, manager)).status, 400);
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-q1-si/delete', at, manager)).status, 404);
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-si/delete', at, cashier)).status, 403);
  // Without the version read, or at an older one (the book was switched since), nothing is deleted.
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-si/delete', {}, manager)).status, 428);
  const stale = await call('POST', '/api/warehouse/price-books/pb-si/delete', { version: si.version }, manager);
  assert.deepEqual([stale.status, stale.data.current.status], [409, 'inactive']);
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-si/delete', at, { ...manager, key: 'del-1' })).status, 200);
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-si/delete', at, { ...manager, key: 'del-1' })).status, 200);
  assert.equal((await call('POST', '/api/warehouse/price-books/pb-si/delete', at, manager)).status, 404);
  assert.deepEqual((await list()).map((b) => b.id).filter((id) => id === 'pb-si'), []);
  assert.equal((await call('GET', '/api/warehouse/price-book?book_id=pb-si', undefined, manager)).status, 404);
});

test('price book page: rows with the book\'s own prices; entries and general prices at their versions', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');

  const general = (await call('GET', '/api/warehouse/price-book', undefined, keeper)).data;
  const coca = general.find((r) => r.id === 'sku-coca');
  assert.deepEqual([coca.code, coca.price, coca.sale_price, coca.vat, coca.price_includes_vat, coca.book_price],
    ['DU-COCA330', 15000, 15000, 8, true, undefined]);
  const named = (await call('GET', '/api/warehouse/price-book?book_id=pb-si', undefined, keeper)).data;
  assert.equal(named.find((r) => r.id === 'sku-coca').book_price, 13000);
  assert.equal(named.find((r) => r.id === 'sku-tui-vai').book_price, undefined);
  assert.equal(named.find((r) => r.id === 'sku-tui-vai').version, 0);

  // An entry set where there was none, then cleared at its version; a stale clear is refused.
  const entry = (body, who = keeper) => call('POST', '/api/warehouse/price-book/entry', body, who);
  let r = await entry({ book_id: 'pb-si', sku_id: 'sku-tui-vai', price: 70000, version: 0 });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual([r.data.book_price, r.data.version], [70000, 1]);
  r = await entry({ book_id: 'pb-si', sku_id: 'sku-tui-vai', price: null, version: 0 });
  assert.equal(r.status, 409);
  assert.equal(r.data.current.book_price, 70000);
  r = await entry({ book_id: 'pb-si', sku_id: 'sku-tui-vai', price: null, version: 1 });
  assert.equal(r.status, 200);
  assert.equal(r.data.book_price, undefined);

  const refusals = [
    [{ book_id: 'default', sku_id: 'sku-coca', price: 1 }, keeper, 400],
    [{ book_id: 'pb-si', sku_id: 'sku-coca', price: -1 }, keeper, 400],
    [{ book_id: 'pb-si', sku_id: 'sku-coca', price: '9000' }, keeper, 400],
    [{ book_id: 'pb-si', sku_id: 'sku-coca' }, keeper, 400],
    [{ book_id: 'pb-q1-si', sku_id: 'sku-coca', price: 1 }, keeper, 404],
    [{ book_id: 'pb-si', sku_id: 'sku-none', price: 1 }, keeper, 404],
    [{ book_id: 'pb-si', sku_id: 'sku-coca', price: 1 }, cashier, 403],
  ];
  for (const [body, who, status] of refusals) assert.equal((await entry(body, who)).status, status, JSON.stringify(body));

  // The general price: prices before VAT, then no VAT at all (null); a stale write is refused.
  const sku = (body, who = keeper) => call('POST', '/api/skus/sku-coca/update', body, who);
  r = await sku({ price: 500, vat: 8, price_includes_vat: false, version: coca.version });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual([r.data.sale_price, r.data.price_pre_tax], [540, 500]);
  assert.equal((await sku({ price: 600, vat: 8, price_includes_vat: false, version: coca.version })).status, 409);
  r = await sku({ price: 600, vat: null, price_includes_vat: true, version: r.data.version });
  assert.deepEqual([r.status, r.data.vat, r.data.sale_price], [200, null, 600]);
  for (const body of [{ price: -5 }, { vat: '8' }, { vat: 101 }, { price_includes_vat: 1 }]) {
    assert.equal((await sku(body)).status, 400, JSON.stringify(body));
  }
  assert.equal((await sku({ price: 1 }, cashier)).status, 403);
  assert.equal((await call('POST', '/api/skus/sku-none/update', { price: 1 }, keeper)).status, 404);
});

test('warehouses from the settings: a PIN for every write, one create per key, versions, shapes', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const post = keyed(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const q1 = await login('6420', 'quanly.duc', 'q1');
  const list = async () => (await call('GET', '/api/warehouses', undefined, manager)).data;

  // The manager sees them through the settings right.
  assert.deepEqual((await list()).map((w) => w.id), ['wh-sala', 'wh-sala-bep', 'wh-sala-tap-hoa']);

  const body = { name: 'Kho online', code: '', type: 'retail', active: true, sales_channels: ['website', 'tiki'], security_pin: '8642' };
  const first = await post('/api/warehouses', body, manager, 'wh-k1');
  const again = await post('/api/warehouses', body, manager, 'wh-k1');
  assert.equal(first.status, 200, JSON.stringify(first.data));
  assert.equal(again.data.id, first.data.id);
  assert.equal((await list()).filter((w) => w.name === 'Kho online').length, 1);
  // The server made a code; unknown channel keys are kept; no sort sent: it goes last.
  assert.ok(first.data.code);
  assert.deepEqual(first.data.sales_channels, ['website', 'tiki']);
  assert.equal(first.data.sort, 4);

  const refusals = [
    [{ ...body, security_pin: '' }, manager, 403],
    [{ ...body, security_pin: '1357' }, manager, 403], // a cashier's PIN
    [{ ...body, name: ' ' }, manager, 400],
    [{ ...body, type: 'bar' }, manager, 400],
    [{ ...body, active: 'true' }, manager, 400],
    [{ ...body, sales_channels: 'retail' }, manager, 400],
    [{ ...body, sort: 1.5 }, manager, 400],
    [{ ...body, code: 'ks' }, manager, 409], // Kho Sala's code
    [body, cashier, 403],
    [body, {}, 401],
  ];
  let n = 0;
  for (const [b, who, status] of refusals) {
    const r = await call('POST', '/api/warehouses', b, { ...who, key: `wh-case-${++n}` });
    assert.equal(r.status, status, `${JSON.stringify(b)}: ${JSON.stringify(r.data)}`);
  }

  // Updates at the version read; a stale one gets the current record.
  const wh = (await list()).find((w) => w.id === 'wh-sala-bep');
  const upd = { name: 'Bếp chính', code: 'KB', type: 'kitchen', active: false, sales_channels: ['ipad', 'pos'], security_pin: '8642', version: wh.version };
  let r = await call('POST', '/api/warehouses/wh-sala-bep/update', upd, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual([r.data.name, r.data.active, r.data.sort], ['Bếp chính', false, 2]);
  r = await call('POST', '/api/warehouses/wh-sala-bep/update', { ...upd, name: 'Bếp 2' }, manager);
  assert.equal(r.status, 409);
  assert.equal(r.data.current.name, 'Bếp chính');
  assert.equal((await call('POST', '/api/warehouses/wh-sala-bep/update', { ...upd, security_pin: '0000' }, manager)).status, 403);
  assert.equal((await call('POST', '/api/warehouses/wh-none/update', upd, manager)).status, 404);
  // Another branch's warehouse is not found; that branch's manager without the settings right is refused.
  assert.equal((await call('POST', '/api/warehouses/wh-q1/update', upd, manager)).status, 404);
  assert.equal((await call('POST', '/api/warehouses/wh-q1/update', { ...upd, security_pin: '6420' }, q1)).status, 403);
});

test('retail_config in the app settings: saved alone, other keys kept; a malformed one refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const before = (await call('GET', '/api/settings/app', undefined, manager)).data;
  const cfg = { sync: false, standalone: { warehouse_id: 'wh-sala', price_book_id: 'pb-si' }, fnb: { warehouse_id: '', price_book_id: 'default' } };
  const r = await call('POST', '/api/settings/app', { retail_config: cfg }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(r.data.retail_config, cfg);
  assert.deepEqual(r.data.operations_config, before.operations_config);
  for (const bad of ['x', { sync: 'false' }, { standalone: [] }, { fnb: { warehouse_id: 3 } }, { standalone: { price_book_id: '' } }]) {
    assert.equal((await call('POST', '/api/settings/app', { retail_config: bad }, manager)).status, 400, JSON.stringify(bad));
  }
});
