'use strict';
// Returns from a paid retail bill and the manager's one-time approval, through HTTP: what is still
// returnable, refusals that change nothing, the approval token used once, idempotent retries, and the
// stock that comes back. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { sandbox, base, stop } = await startTestSandbox();
  const call = async (method, path, body, token) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
    if (token) headers['x-auth-token'] = token;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { sandbox, call, login, stop };
}

// A cashier opens the shift and sells 3 coffee bags and 1 tea box.
async function paidBill(call, token) {
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, token);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const sale = await call('POST', '/api/retail/checkout', {
    client_request_id: 'sale-1',
    items: [{ sku_id: 'sku-cf-hat-250', qty: 3 }, { sku_id: 'sku-tra-sen-hop', qty: 1 }],
    payments: [{ method: 'cash', amount: 510000 }],
  }, token);
  assert.equal(sale.status, 200, JSON.stringify(sale.data));
  const receipt = await call('GET', `/api/orders/${sale.data.order_id}/receipt`, undefined, token);
  return { orderId: sale.data.order_id, lines: receipt.data.items.map((l) => l.id) };
}

test('returns, approvals and idempotent retries', async (t) => {
  const { sandbox, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const waiter = await login('phucvu.minh', '2468');
  const { orderId, lines: [coffee, tea] } = await paidBill(call, cashier);
  const path = `/api/retail/${orderId}/return`;
  const stockOf = (id) => sandbox.pos.skuStock.get(id);
  const coffeeStock = stockOf('sku-cf-hat-250');
  const teaStock = stockOf('sku-tra-sen-hop');
  const body = (items, extra = {}) => ({ items, reason: 'Khách đổi ý', refund_method: 'cash', ...extra });

  await t.test('bad requests change nothing', async () => {
    for (const [b, status] of [
      [body([]), 400],
      [body([{ order_item_id: coffee, qty: 0, disposition: 'restock' }]), 400],
      [body([{ order_item_id: coffee, qty: 1, disposition: 'lost' }]), 400],
      [body([{ order_item_id: 'li-none', qty: 1, disposition: 'restock' }]), 400],
      [body([{ order_item_id: coffee, qty: 1, disposition: 'restock' }], { refund_method: 'voucher' }), 400],
      [body([{ order_item_id: coffee, qty: 4, disposition: 'restock' }]), 409],
    ]) {
      const r = await call('POST', path, b, cashier);
      assert.equal(r.status, status, JSON.stringify(r.data));
    }
    assert.deepEqual((await call('GET', `/api/retail/${orderId}/returns`, undefined, cashier)).data, []);
  });

  await t.test('returns add up; over-returning is refused', async () => {
    const first = await call('POST', path, body([{ order_item_id: coffee, qty: 2, disposition: 'restock' }], { idempotency_key: 'k1' }), cashier);
    assert.equal(first.status, 200, JSON.stringify(first.data));
    assert.equal(first.data.refund_total, 240000);
    assert.equal(first.data.return_status, 'PARTIAL');
    const again = await call('POST', path, body([{ order_item_id: coffee, qty: 2, disposition: 'restock' }], { idempotency_key: 'k1' }), cashier);
    assert.equal(again.data.idempotent_replay, true);
    assert.equal(again.data.return_id, first.data.return_id);
    const over = await call('POST', path, body([{ order_item_id: coffee, qty: 2, disposition: 'restock' }]), cashier);
    assert.equal(over.status, 409);
    const list = (await call('GET', `/api/retail/${orderId}/returns`, undefined, cashier)).data;
    assert.equal(list.length, 1);
    assert.deepEqual(list[0].items.map((i) => [i.order_item_id, i.qty]), [[coffee, 2]]);
    assert.equal(stockOf('sku-cf-hat-250'), coffeeStock + 2); // restocked once, not on the replay
  });

  await t.test('without the refund right a manager approves, once', async () => {
    const refused = await call('POST', path, body([{ order_item_id: tea, qty: 1, disposition: 'damaged' }]), waiter);
    assert.equal(refused.status, 403);
    assert.match(refused.data.error, /uỷ quyền/);
    const grantBody = { action: 'return', target_id: orderId, required_perm: 'refund' };
    const wrong = await call('POST', '/api/approvals/grant', { ...grantBody, pin: '1357' }, waiter);
    assert.equal(wrong.status, 403);
    const grant = await call('POST', '/api/approvals/grant', { ...grantBody, pin: '8642' }, waiter);
    assert.equal(grant.status, 200, JSON.stringify(grant.data));
    const approved = await call('POST', path, body([{ order_item_id: tea, qty: 1, disposition: 'damaged' }], { approval_token: grant.data.token }), waiter);
    assert.equal(approved.status, 200, JSON.stringify(approved.data));
    assert.equal(approved.data.return.approved_by, 'Trần Thị Hoa');
    const reused = await call('POST', path, body([{ order_item_id: coffee, qty: 1, disposition: 'restock' }], { approval_token: grant.data.token }), waiter);
    assert.equal(reused.status, 403);
    assert.equal(stockOf('sku-tra-sen-hop'), teaStock); // written off
  });

  await t.test('a reset forgets the returns', async () => {
    assert.equal((await call('POST', '/__sandbox/reset', {})).status, 200);
    const token = await login('thungan.lan', '1357');
    const { orderId: fresh } = await paidBill(call, token);
    assert.deepEqual((await call('GET', `/api/retail/${fresh}/returns`, undefined, token)).data, []);
  });
});
