'use strict';
// A day with a return: the items the reports and the dashboard count are the units sold less the
// units returned, at what they were paid, so they add up to the day's revenue. Run: node --test (in
// sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

test('a day with a return: items sold agree with the day\'s revenue on the reports and the dashboard', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const ok = (r) => assert.equal(r.status, 200, JSON.stringify(r.data));
  const sum = (rows, key) => rows.reduce((s, r) => s + r[key], 0);

  const figures = async () => {
    const byDay = (await call('GET', '/api/reports/preview?type=sales_by_day&period=day', undefined, manager)).data;
    const byItem = (await call('GET', '/api/reports/preview?type=sales_by_item&period=day', undefined, manager)).data;
    const dash = (await call('GET', '/api/dashboard', undefined, manager)).data;
    const coffee = (rows, key) => (rows.find((r) => r[key] === 'Cà phê hạt Robusta 250g') || { qty: 0, revenue: 0 });
    return {
      dayRevenue: sum(byDay.sections[0].rows, 'revenue'),
      itemRevenue: sum(byItem.sections[0].rows, 'revenue'),
      coffee: coffee(byItem.sections[0].rows, 'item'),
      dashRevenue: dash.revenue,
      dashItems: sum(dash.topItems, 'revenue'),
      dashCoffee: coffee(dash.topItems, 'name'),
    };
  };

  ok(await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier));
  const before = await figures();
  // Three bags and a tea box with 10.000đ off the bill: each line carries its share of the discount.
  const sale = await call('POST', '/api/retail/checkout', {
    client_request_id: 'day-sale-1', manual_discount: 10000,
    items: [{ sku_id: 'sku-cf-hat-250', qty: 3 }, { sku_id: 'sku-tra-sen-hop', qty: 1 }],
    payments: [{ method: 'cash', amount: 500000 }],
  }, cashier);
  ok(sale);
  const receipt = (await call('GET', `/api/orders/${sale.data.order_id}/receipt`, undefined, cashier)).data;
  const coffeeLine = receipt.items.find((l) => l.sku_id === 'sku-cf-hat-250' || l.name === 'Cà phê hạt Robusta 250g');
  const returned = await call('POST', `/api/retail/${sale.data.order_id}/return`, {
    items: [{ order_item_id: coffeeLine.id, qty: 1, disposition: 'restock' }], reason: 'Khách đổi ý', refund_method: 'cash',
  }, manager);
  ok(returned);
  const after = await figures();

  const paid = sale.data.total - returned.data.refund_total;
  assert.equal(after.dayRevenue - before.dayRevenue, paid);
  assert.equal(after.itemRevenue - before.itemRevenue, paid, '"Bán hàng theo món" agrees with "Doanh thu theo ngày"');
  assert.equal(after.coffee.qty - before.coffee.qty, 2, 'three sold, one returned');
  assert.equal(after.dashRevenue - before.dashRevenue, paid);
  assert.equal(after.dashItems - before.dashItems, paid, 'the top items agree with the dashboard\'s revenue');
  assert.equal(after.dashCoffee.qty - before.dashCoffee.qty, 2);
});
