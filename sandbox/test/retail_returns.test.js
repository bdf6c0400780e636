'use strict';
// A paid retail bill as the retail counter's return tab reads it, through HTTP: each receipt line's
// order item id, SKU, code, amounts after its promotion and the refund of each unit still to return;
// returns that refund those units in order; and the return voucher printed for a recorded return.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

test('retail bills for returns and the return voucher', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const { token } = await login('1357', 'thungan.lan');
  const as = { token };
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, as);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  // 3 coffee bags with their product promotion, 1 tea box without.
  const sale = await call('POST', '/api/retail/checkout', {
    client_request_id: 'sale-rt',
    items: [{ sku_id: 'sku-cf-hat-250', qty: 3, voucher_id: 'v-cf-hat' }, { sku_id: 'sku-tra-sen-hop', qty: 1 }],
    payments: [{ method: 'cash', amount: 600000 }],
  }, as);
  assert.equal(sale.status, 200, JSON.stringify(sale.data));
  const orderId = sale.data.order_id;
  const receipt = async () => (await call('GET', `/api/orders/${orderId}/receipt`, undefined, as)).data.items;

  let coffee;
  await t.test('each line says what each unit refunds', async () => {
    const [c, tea] = await receipt();
    coffee = c;
    assert.equal(c.order_item_id, c.id);
    assert.equal(c.sku_id, 'sku-cf-hat-250');
    assert.equal(c.item_barcode, '8936012300017');
    assert.ok(c.item_code);
    assert.equal(c.gross_amount, 360000);
    assert.ok(c.promotion_amount > 0, JSON.stringify(c));
    assert.equal(c.net_amount, c.gross_amount - c.promotion_amount);
    assert.equal(c.unit_refunds.length, 3);
    assert.equal(c.unit_refunds.reduce((s, u) => s + u, 0), c.net_amount);
    assert.deepEqual(tea.unit_refunds, [150000]);
    assert.equal(tea.net_unit_price, 150000);
    assert.equal(tea.promotion_amount, 0);
  });

  await t.test('units shared out whole, the first ones taking the remainder', () => {
    const line = { unit_price: 30000, qty: 3 };
    assert.deepEqual(sandbox.pos.unitRefunds(line, 1), [30000, 30000, 29999]);
    assert.deepEqual(sandbox.pos.unitRefunds(line, 0), [30000, 30000, 30000]);
    assert.deepEqual(sandbox.pos.unitRefunds({ unit_price: 10, qty: 0 }, 0), []);
  });

  let returnId;
  await t.test('a return refunds the next units; the receipt then lists the rest', async () => {
    const r = await call('POST', `/api/retail/${orderId}/return`, {
      items: [{ order_item_id: coffee.id, qty: 2, disposition: 'restock' }], reason: 'Trả hàng', refund_method: 'original',
    }, as);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.refund_total, coffee.unit_refunds[0] + coffee.unit_refunds[1]);
    returnId = r.data.return_id;
    const [after] = await receipt();
    assert.deepEqual(after.unit_refunds, coffee.unit_refunds.slice(2));
    const last = await call('POST', `/api/retail/${orderId}/return`, {
      items: [{ order_item_id: coffee.id, qty: 1, disposition: 'damaged' }], reason: 'Trả hàng', refund_method: 'cash',
    }, as);
    assert.equal(last.data.refund_total, coffee.unit_refunds[2]);
    const total = (await call('GET', `/api/retail/${orderId}/returns`, undefined, as)).data.reduce((s, x) => s + x.refund_total, 0);
    assert.equal(total, coffee.net_amount);
  });

  await t.test('the return voucher prints on the receipt printer', async () => {
    const printed = await call('POST', '/api/print/return-voucher', { return_id: returnId }, as);
    assert.equal(printed.status, 200, JSON.stringify(printed.data));
    assert.equal(printed.data.job.type, 'return_voucher');
    assert.equal(printed.data.job.payload.return_id, returnId);
    assert.match(printed.data.job.preview, /PHIẾU TRẢ HÀNG/);
    for (const [body, status] of [[{}, 400], [{ return_id: '' }, 400], [{ return_id: 'rt-none' }, 404]]) {
      const r = await call('POST', '/api/print/return-voucher', body, as);
      assert.equal(r.status, status, JSON.stringify(r.data));
    }
    assert.equal((await call('POST', '/api/print/return-voucher', { return_id: returnId })).status, 401);
  });
});

test('a return never refunds more than the bill took: bill discounts are shared over the units', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const { token } = await login('1357', 'thungan.lan');
  const as = { token };
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, as);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const cases = [
    { name: 'an order voucher', paid: 120000, sale: { items: [{ sku_id: 'sku-tra-sen-hop', qty: 1 }], voucher_id: 'v-giam30k' } },
    { name: 'a combo price', paid: 199000, sale: { items: [{ sku_id: 'sku-tra-sen-hop', qty: 1 }, { sku_id: 'sku-tra-olong', qty: 1 }, { sku_id: 'sku-hat-dieu', qty: 1 }], selected_combos: ['v-combo-qua'] } },
    { name: 'a manual discount', paid: 250000, sale: { items: [{ sku_id: 'sku-tra-sen-hop', qty: 1 }, { sku_id: 'sku-cf-hat-250', qty: 1 }], manual_discount: 20000 } },
    { name: 'all at once, three units', paid: null, sale: { items: [{ sku_id: 'sku-keo-dua', qty: 3 }, { sku_id: 'sku-cf-hat-250', qty: 2, voucher_id: 'v-cf-hat' }], voucher_id: 'v-giam10', manual_discount: 7001 } },
  ];
  for (const [i, c] of cases.entries()) {
    await t.test(c.name, async () => {
      const sale = await call('POST', '/api/retail/checkout', { client_request_id: `share-${i}`, payments: [{ method: 'cash', amount: 1000000 }], ...c.sale }, as);
      assert.equal(sale.status, 200, JSON.stringify(sale.data));
      if (c.paid !== null) assert.equal(sale.data.total, c.paid);
      const orderId = sale.data.order_id;
      const lines = (await call('GET', `/api/orders/${orderId}/receipt`, undefined, as)).data.items;
      const offered = lines.reduce((s, l) => s + l.unit_refunds.reduce((a, u) => a + u, 0), 0);
      assert.equal(offered, sale.data.total, 'the units refund what was paid, all together');
      // One unit back first, then the rest: the two refunds add up to what was paid.
      const first = await call('POST', `/api/retail/${orderId}/return`, {
        items: [{ order_item_id: lines[0].order_item_id, qty: 1, disposition: 'restock' }], reason: 'x', refund_method: 'cash',
      }, as);
      assert.equal(first.status, 200, JSON.stringify(first.data));
      assert.equal(first.data.refund_total, lines[0].unit_refunds[0]);
      const rest = (await call('GET', `/api/orders/${orderId}/receipt`, undefined, as)).data.items
        .filter((l) => l.unit_refunds.length)
        .map((l) => ({ order_item_id: l.order_item_id, qty: l.unit_refunds.length, disposition: 'restock' }));
      let second = 0;
      if (rest.length) {
        const r = await call('POST', `/api/retail/${orderId}/return`, { items: rest, reason: 'x', refund_method: 'cash' }, as);
        assert.equal(r.status, 200, JSON.stringify(r.data));
        second = r.data.refund_total;
      }
      assert.equal(first.data.refund_total + second, sale.data.total);
    });
  }
});
