'use strict';
// The retail counter's draft order (the order a cart's bank-transfer QR is made for), through HTTP: it
// is priced as the checkout prices the same cart, each line's own promotion included, so the QR asks
// for what the cashier's screen shows, and a payment that does not name the lines' promotions keeps them. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

test('a draft is priced as the checkout prices the cart', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const { token } = await login('1357', 'thungan.lan');
  const as = { token };
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, as);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));

  const cases = [
    { name: 'a line with its own voucher and a bill voucher', items: [{ sku_id: 'sku-cf-hat-250', qty: 1, voucher_id: 'v-cf-hat' }, { sku_id: 'sku-tra-sen-hop', qty: 1 }], voucher_id: 'v-giam10' },
    { name: 'a line voucher alone', items: [{ sku_id: 'sku-cf-hat-250', qty: 2, voucher_id: 'v-cf-hat' }] },
    { name: 'no promotion', items: [{ sku_id: 'sku-tra-sen-hop', qty: 1 }] },
  ];
  for (const [i, c] of cases.entries()) {
    await t.test(c.name, async () => {
      const preview = await call('POST', '/api/retail/discount-preview', { items: c.items, order_voucher_id: c.voucher_id || null }, as);
      assert.equal(preview.status, 200, JSON.stringify(preview.data));
      const draft = await call('POST', '/api/retail/draft', { items: c.items, voucher_id: c.voucher_id || null, client_request_id: `draft-${i}` }, as);
      assert.equal(draft.status, 200, JSON.stringify(draft.data));
      assert.equal(draft.data.total, preview.data.total);
      const qr = await call('POST', `/api/orders/${draft.data.order_id}/payment-qr`, { method: 'bank' }, as);
      assert.equal(qr.status, 200, JSON.stringify(qr.data));
      assert.equal(qr.data.amount, preview.data.total);
      // Paid without naming the lines' promotions (the till does not know the draft's line ids): they stay.
      const pay = await call('POST', `/api/orders/${draft.data.order_id}/pay`, {
        lines: [{ method: 'cash', amount: preview.data.total, reference: '' }], voucher_id: c.voucher_id || null,
        selected_combos: [], idempotency_key: `pay-draft-${i}`, payment_intent_id: qr.data.payment_intent_id,
      }, as);
      assert.equal(pay.status, 200, JSON.stringify(pay.data));
      assert.equal(pay.data.fully_settled, true, JSON.stringify(pay.data));
      assert.equal(pay.data.total, preview.data.total);
    });
  }
});
