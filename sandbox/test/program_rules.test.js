'use strict';
// Promotion programs run only for the sales their restrictions name (branch, customer group, staff,
// weekdays, hours, dates), at the counter's preview and its checkout alike; a program whose dates or
// hours cannot be read back, or that ends before it starts, is refused naming the field. Run:
// node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { businessClock } = require('../lib/util');

const pad = (n) => String(n).padStart(2, '0');
const hhmm = (m) => `${pad(Math.floor(((m + 1440) % 1440) / 60))}:${pad((m + 1440) % 60)}`;
const dayOffset = (days) => businessClock(new Date(Date.now() + days * 86400000)).date;

async function start(t) {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  let keys = 0;
  const create = (program) => call('POST', '/api/vouchers', {
    scope: 'order', type: 'amount', value: 5000, min_total: 0, active: true, schedule: {}, scope_config: {},
    security_pin: '8642', ...program,
  }, { ...manager, key: `prog-${++keys}` });
  return { call, manager, cashier, create };
}

test('each restriction: a cart that meets it gets the discount, one that does not is refused', async (t) => {
  const { call, manager, cashier, create } = await start(t);
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const now = businessClock();
  const other = now.weekday === 1 ? 2 : 1;
  const vip = { id: 'c-walk-in-vip', name: 'Khách VIP', phone: '0900000001', group: 'VIP' };
  const plain = { id: 'c-walk-in', name: 'Khách lẻ', phone: '0900000002', group: 'Thường' };
  // [what, program, who sells, customer, applies]
  const cases = [
    ['this branch', { scope_config: { branches: ['sala'] } }, cashier, null, true],
    ['another branch', { scope_config: { branches: ['q1'] } }, cashier, null, false],
    ['the customer\'s group, case aside', { scope_config: { customerGroups: ['vip'] } }, cashier, vip, true],
    ['another group', { scope_config: { customerGroups: ['VIP'] } }, cashier, plain, false],
    ['a group without a customer', { scope_config: { customerGroups: ['VIP'] } }, cashier, null, false],
    ['the cashier', { scope_config: { staffIds: ['u-thungan'] } }, cashier, null, true],
    ['other staff', { scope_config: { staffIds: ['u-thungan'] } }, manager, null, false],
    ['today\'s weekday', { schedule: { weekdays: [now.weekday] } }, cashier, null, true],
    ['another weekday', { schedule: { weekdays: [other] } }, cashier, null, false],
    ['these hours', { schedule: { timeStart: hhmm(now.minutes - 60), timeEnd: hhmm(now.minutes + 60) } }, cashier, null, true],
    ['other hours', { schedule: { timeStart: hhmm(now.minutes + 120), timeEnd: hhmm(now.minutes + 180) } }, cashier, null, false],
    ['dates around today', { starts_at: dayOffset(-1), ends_at: `${dayOffset(1)} 23:00` }, cashier, null, true],
    ['starting tomorrow', { starts_at: `${dayOffset(1)} 00:00` }, cashier, null, false],
    ['ended yesterday', { ends_at: dayOffset(-1) }, cashier, null, false],
  ];
  let sale = 0;
  for (const [what, program, who, customer, applies] of cases) {
    const made = await create({ name: `CT ${what}`, ...program });
    assert.ok(made.status === 200 || made.status === 201, `${what}: ${JSON.stringify(made.data)}`);
    const cart = { items: [{ sku_id: 'sku-coca', qty: 2 }], order_voucher_id: made.data.id, customer };
    const preview = await call('POST', '/api/retail/discount-preview', cart, who);
    assert.equal(preview.status, applies ? 200 : 400, `${what}: ${JSON.stringify(preview.data)}`);
    if (applies) assert.equal(preview.data.orderDiscount, 5000, what);
    const paid = await call('POST', '/api/retail/checkout', {
      client_request_id: `prog-sale-${++sale}`, items: cart.items, voucher_id: made.data.id, customer,
      payments: [{ method: 'cash', amount: 30000 }],
    }, who);
    if (applies) assert.equal(paid.status, 200, `${what}: ${JSON.stringify(paid.data)}`);
    else assert.equal(paid.status, 400, `${what}: ${JSON.stringify(paid.data)}`);
  }
});

test('a program is saved only with dates and hours it can be read back by, ending after it starts', async (t) => {
  const { call, cashier, create } = await start(t);
  const before = (await call('GET', '/api/vouchers', undefined, cashier)).data.length;
  // [what, program, the field named]
  const refused = [
    ['a start typed day first', { starts_at: '01/01/2027' }, 'starts_at'],
    ['an end that is no date', { ends_at: '2027-02-30' }, 'ends_at'],
    ['an hour typed "18h"', { schedule: { timeStart: '18h', timeEnd: '22:00' } }, 'timeStart'],
    ['an end hour past the day', { schedule: { timeStart: '18:00', timeEnd: '24:30' } }, 'timeEnd'],
    ['an end before its start', { starts_at: '2027-03-01', ends_at: '2027-02-01' }, 'ends_at'],
    ['an end at its start', { starts_at: '2027-03-01 10:00', ends_at: '2027-03-01 10:00' }, 'ends_at'],
  ];
  for (const [what, program, field] of refused) {
    const r = await create({ name: `CT ${what}`, ...program });
    assert.equal(r.status, 400, `${what}: ${JSON.stringify(r.data)}`);
    assert.equal(r.data.field, field, what);
  }
  assert.equal((await call('GET', '/api/vouchers', undefined, cashier)).data.length, before, 'nothing saved');
  const ok = await create({ name: 'CT tối', starts_at: '2027-01-01', ends_at: '2027-01-31 22:00', schedule: { timeStart: '18:00', timeEnd: '22:00' } });
  assert.ok(ok.status === 200 || ok.status === 201, JSON.stringify(ok.data));
});
