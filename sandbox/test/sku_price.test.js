'use strict';
// What a SKU sells for, read on every route that shows or charges it: a stored price means with or
// without VAT by the SKU's own flag, and the counter sells by the price book its retail settings
// name. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { saleOf, preTaxOf } = require('../lib/sku_price');

test('a stored price converts by the SKU\'s own flag', () => {
  const cases = [
    // price, vat, includes, sale, before VAT
    [540, 8, false, 583, 540],
    [540, 8, true, 540, 500],
    [540, 8, 0, 583, 540],
    [540, null, false, 540, 540],
    [10000, 10, undefined, 10000, 9091],
  ];
  for (const [price, vat, includes, sale, preTax] of cases) {
    const s = { price, vat, price_includes_vat: includes };
    assert.deepEqual([saleOf(price, s), preTaxOf(price, s)], [sale, preTax], JSON.stringify(s));
  }
});

// [sku, general price {price, vat, price_includes_vat} or null (as seeded), price in "Giá sỉ" or
//  null (none there), sold with the general book, sold with "Giá sỉ"]
const SKUS = [
  ['sku-cf-phin-giay', { price: 50000, vat: 8, price_includes_vat: false }, null, 54000, 54000],
  ['sku-tra-olong', { price: 135000, vat: 8, price_includes_vat: true }, null, 135000, 135000],
  ['sku-cf-hat-500', { price: 250000, vat: 8, price_includes_vat: false }, 200000, 270000, 216000],
  ['sku-coca', null, 9000, 15000, 9000],
  ['sku-banh-pia', { price: 60000, vat: null, price_includes_vat: false }, 55000, 60000, 55000],
];

test('every route prices a SKU alike, by the book the retail settings name', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const ok = (r) => assert.ok(r.status === 200 || r.status === 201, JSON.stringify(r.data));

  for (const [id, general, book] of SKUS) {
    if (general) {
      const row = (await call('GET', '/api/warehouse/price-book', undefined, keeper)).data.find((r) => r.id === id);
      ok(await call('POST', `/api/skus/${id}/update`, { ...general, version: row.version }, keeper));
    }
    if (book !== null) {
      const row = (await call('GET', '/api/warehouse/price-book?book_id=pb-si', undefined, keeper)).data.find((r) => r.id === id);
      ok(await call('POST', '/api/warehouse/price-book/entry', { book_id: 'pb-si', sku_id: id, price: book, version: row.version }, keeper));
    }
  }
  ok(await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier));

  let sale = 0;
  const soldAt = async (bookId, column) => {
    const settings = (await call('GET', '/api/settings/app', undefined, manager)).data;
    const cfg = { ...(settings.retail_config || {}), sync: false, standalone: { warehouse_id: '', price_book_id: bookId } };
    ok(await call('POST', '/api/settings/app', { retail_config: cfg }, manager));
    const counter = (await call('GET', '/api/skus?channel=retail', undefined, cashier)).data;
    const stock = (await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper)).data;
    const page = (await call('GET', '/api/warehouse/price-book', undefined, keeper)).data;
    for (const c of SKUS) {
      const [id] = c;
      const want = c[column];
      const where = `${id} in ${bookId}`;
      // The general price reads the same on the stock list and the price book page.
      const general = c[3];
      assert.equal(stock.find((s) => s.id === id).sale_price, general, where);
      assert.equal(page.find((s) => s.id === id).sale_price, general, where);
      assert.equal(counter.find((s) => s.id === id).sale_price, want, where);
      const items = [{ sku_id: id, qty: 2 }];
      const preview = await call('POST', '/api/retail/discount-preview', { items }, cashier);
      assert.equal(preview.data.subtotal, 2 * want, where);
      // The line's price as the preview priced it: a till holding an older one takes it.
      assert.deepEqual(preview.data.items, [{ index: 0, sku_id: id, price: want }], where);
      const paid = await call('POST', '/api/retail/checkout', {
        client_request_id: `sku-price-${++sale}`, items, payments: [{ method: 'cash', amount: 2 * want }],
      }, cashier);
      assert.equal(paid.status, 200, `${where}: ${JSON.stringify(paid.data)}`);
      assert.equal(paid.data.total, 2 * want, where);
    }
  };
  await soldAt('default', 3);
  await soldAt('pb-si', 4);
  // A book switched off sells at the general price.
  const books = (await call('GET', '/api/warehouse/price-books', undefined, keeper)).data;
  const si = books.find((b) => b.id === 'pb-si');
  ok(await call('POST', '/api/warehouse/price-books', { id: 'pb-si', name: si.name, status: 'inactive', version: si.version }, keeper));
  await soldAt('pb-si', 3);
});
