'use strict';
// The cash-flow panel's figures follow the store's real money: sales at a till, drawer entries and
// expenses; the store's day starts at its own midnight (UTC+7); rules classify by keyword; every write
// carries its key or the version it was read at. Run: node --test test/cash_flow.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

const HOUR = 3600 * 1000;

async function setUp(t) {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  let keys = 0;
  // A write as the panel sends it: under a key of its own unless one is given ('' sends none).
  const post = async (path, body, { who = manager, key = `k-${++keys}` } = {}) => {
    const headers = { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala' };
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(base + path, { method: 'POST', headers, body: JSON.stringify(body) });
    return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
  };
  return { sandbox, base, call, post, login, manager };
}

// A payment record as a till leaves it, at a given instant.
function payment(id, at, amount, method = 'cash', reference = '') {
  return { id: `${id}-1`, payment_id: id, order_id: `o-${id}`, branch_id: 'sala', method, amount, change: 0, reference,
    bank_tx_id: null, manual_confirm: null, shift_id: null, created_at: at, kind: 'sale', actor: 'test', source: 'till' };
}

test('the store day runs from its own midnight: 23:30 is yesterday, 00:30 is today', async (t) => {
  const { sandbox, call, manager } = await setUp(t);
  // 13 Dec 2026 10:00 in the store (03:00 UTC).
  const now = Date.parse('2026-12-13T03:00:00Z');
  sandbox.pos.cashFlow.clock = () => now;
  sandbox.pos.payments = [
    payment('late', '2026-12-12T16:30:00.000Z', 111000), // 23:30 on the 12th, store time
    payment('early', '2026-12-12T17:30:00.000Z', 222000), // 00:30 on the 13th
    payment('future', '2026-12-13T04:00:00.000Z', 5000), // after now
  ];
  const cases = [
    { from: '', inflow: 222000 },
    { from: '2026-12-12T17:00:00.000Z', inflow: 222000 }, // midnight of the 13th sent by the panel
    { from: '2026-12-12T16:30:00.000Z', inflow: 333000 }, // the start is inclusive
    { from: '2026-12-06T17:00:00.000Z', inflow: 333000 }, // 7 days
  ];
  for (const c of cases) {
    const r = await call('GET', `/api/money/cashflow${c.from ? `?from=${c.from}` : ''}`, undefined, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.inflow_period, c.inflow, c.from);
    assert.equal(r.data.net_period, c.inflow, c.from);
    assert.deepEqual(r.data.by_account, [{ account: 'cash', direction: 'in', total: c.inflow }], c.from);
  }
  const r = await call('GET', '/api/money/cashflow', undefined, manager);
  assert.equal(r.data.from, '2026-12-12T17:00:00.000Z');

  for (const bad of ['yesterday', '2026-12-06', '2026-13-40T00:00:00Z']) {
    const refused = await call('GET', `/api/money/cashflow?from=${bad}`, undefined, manager);
    assert.equal(refused.status, 400, bad);
  }
});

test('a cash sale at a till and a drawer expense appear in today\'s overview', async (t) => {
  const { call, login, manager } = await setUp(t);
  const till = await login('1357', 'thungan.lan');
  let r = await call('GET', '/api/money/cashflow', undefined, manager);
  assert.equal(r.status, 200);
  const before = r.data;
  assert.equal(before.inflow_period, 0);
  assert.equal(before.bank_balance_needs_opening, true);
  assert.ok(before.accounts_payable > 0, 'the seeded receipts owe suppliers');
  assert.equal(before.exceptions_pending, 3);

  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', '/api/orders', { table_id: 't-a5', source: 'cashier', items: [{ menu_item_id: 'm-pho-bo', qty: 2, note: '', mods: [] }] }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, till);
  assert.equal(r.status, 200);
  r = await call('POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: 500000, reference: '' }], idempotency_key: 'cf-1' }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const total = r.data.total;
  r = await call('POST', '/api/cash-drawer/expense', {
    idempotency_key: 'cf-exp-1', amount: 45000, counterparty: 'Ahamove', reason: 'Ship nguyên liệu', occurred_at: new Date().toISOString(),
  }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));

  r = await call('GET', '/api/money/cashflow', undefined, manager);
  const after = r.data;
  assert.equal(after.inflow_period, total);
  assert.equal(after.outflow_period, 45000);
  assert.equal(after.net_period, total - 45000);
  assert.equal(after.cash_on_hand, 1000000 + total - 45000);
  assert.deepEqual(after.by_account, [
    { account: 'cash', direction: 'in', total },
    { account: 'cash', direction: 'out', total: 45000 },
  ]);
  // The seeded rule "ahamove" took the drawer expense as it arrived.
  assert.deepEqual(after.by_category_out, [{ category: 'Vận chuyển', total: 45000 }]);

  // Another branch sees none of it.
  const q1 = await login('6420', 'quanly.duc', 'q1');
  r = await call('GET', '/api/money/cashflow', undefined, q1);
  assert.equal(r.data.inflow_period, 0);
  // Without the reports right the figures are refused.
  r = await call('GET', '/api/money/cashflow', undefined, till);
  assert.equal(r.status, 403);
});

test('expenses recorded by the expense module count once, drawer ones not twice', async (t) => {
  const { sandbox, call, manager } = await setUp(t);
  const now = Date.now();
  sandbox.pos.drawer.push({ id: 'cd-90', branch_id: 'sala', shift_id: null, kind: 'expense', amount: 70000, reason: 'Đá', created_at: new Date(now - HOUR).toISOString() });
  sandbox.pos.expenses = [
    { id: 'ex-1', branch_id: 'sala', amount: 70000, category_id: 'c1', category_name: 'Nguyên liệu', source: 'drawer', method: 'cash', payee: 'Đá viên', spent_at: new Date(now - HOUR).toISOString(), note: '', drawer_entry_id: 'cd-90', deleted: false },
    { id: 'ex-2', branch_id: 'sala', amount: 1200000, category_id: 'c2', category_name: 'Điện nước', source: 'direct', method: 'transfer', payee: 'EVN HCMC', spent_at: new Date(now - 2 * HOUR).toISOString(), note: '', drawer_entry_id: null, deleted: false },
    { id: 'ex-3', branch_id: 'sala', amount: 999000, category_id: 'c3', category_name: 'Khác', source: 'direct', method: 'cash', payee: 'x', spent_at: new Date(now - HOUR).toISOString(), note: '', drawer_entry_id: null, deleted: true },
  ];
  const r = await call('GET', `/api/money/cashflow?from=${new Date(now - 24 * HOUR).toISOString()}`, undefined, manager);
  assert.equal(r.data.outflow_period, 1270000);
  assert.deepEqual(r.data.by_category_out, [{ category: 'Điện nước', total: 1200000 }, { category: 'Nguyên liệu', total: 70000 }]);
  assert.deepEqual(r.data.by_account.filter((a) => a.direction === 'out'), [{ account: 'cash', direction: 'out', total: 70000 }, { account: 'bank', direction: 'out', total: 1200000 }]);
});

test('a rule reclassifies a matching entry only when asked', async (t) => {
  const { sandbox, call, post, manager } = await setUp(t);
  // Midday in the store: an hour earlier is still today, whenever the test runs.
  const now = Date.parse('2026-12-13T05:00:00Z');
  sandbox.pos.cashFlow.clock = () => now;
  sandbox.pos.drawer.push(
    { id: 'cd-91', branch_id: 'sala', shift_id: null, kind: 'expense', amount: 300000, reason: 'Grab giao hàng', created_at: new Date(now - HOUR).toISOString() },
    { id: 'cd-92', branch_id: 'sala', shift_id: null, kind: 'expense', amount: 50000, reason: 'Mua chanh', created_at: new Date(now - HOUR).toISOString() },
  );
  const categories = async () => {
    const r = await call('GET', '/api/money/cashflow', undefined, manager);
    return Object.fromEntries(r.data.by_category_out.map((c) => [c.category, c.total]));
  };
  assert.deepEqual(await categories(), { 'Chi tại két': 350000 });

  const rule = { pattern: '  GRAB ', category: 'Vận chuyển', cost_center: 'fnb', direction: 'out' };
  let r = await post('/api/money/rules', rule);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const saved = r.data.rule;
  assert.equal(saved.pattern, 'GRAB');
  assert.equal(saved.branch_id, 'sala');
  // The rule does not move what was already classified...
  assert.deepEqual(await categories(), { 'Chi tại két': 350000 });
  // ...until a reclassification applies it (accents and case ignored).
  r = await post('/api/money/reclassify', {});
  assert.equal(r.status, 200);
  assert.equal(r.data.reclassified, 1);
  assert.deepEqual(await categories(), { 'Chi tại két': 50000, 'Vận chuyển': 300000 });
  r = await post('/api/money/reclassify', {});
  assert.equal(r.data.reclassified, 0);

  // A rule for money in only leaves money out alone.
  r = await post('/api/money/rules', { id: saved.id, version: saved.version, pattern: 'grab', category: 'Vận chuyển', cost_center: '', direction: 'in' });
  assert.equal(r.status, 200);
  assert.equal(r.data.rule.version, saved.version + 1);
  r = await post('/api/money/reclassify', {});
  assert.equal(r.data.reclassified, 1);
  assert.deepEqual(await categories(), { 'Chi tại két': 350000 });

  r = await call('GET', '/api/money/rules', undefined, manager);
  assert.deepEqual(r.data.map((x) => x.id), ['mr-1', 'mr-2', saved.id]);
  r = await post(`/api/money/rules/${encodeURIComponent(saved.id)}/delete`, { version: saved.version + 1 });
  assert.equal(r.status, 200);
  r = await post('/api/money/rules/nope/delete', { version: 1 });
  assert.equal(r.status, 404);

  for (const bad of [{ pattern: '   ' }, { pattern: 'x', direction: 'both' }, { pattern: 5 }, { id: 'mr-404', pattern: 'x', version: 1 }]) {
    r = await post('/api/money/rules', bad);
    assert.ok([400, 404].includes(r.status), JSON.stringify(bad));
  }
});

test('obligations feed the forecast; a repeated create under one key is made once', async (t) => {
  const { sandbox, base, call, post, manager } = await setUp(t);
  // 3 Dec 2026, store time: rent (day 5) and salaries (day 10) fall within 7 days.
  sandbox.pos.cashFlow.clock = () => Date.parse('2026-12-03T03:00:00Z');
  let r = await call('GET', '/api/money/forecast', undefined, manager);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.forecast.map((h) => h.horizon_days), [7, 14, 30]);
  const h7 = r.data.forecast[0];
  assert.equal(h7.recurring_due, 25000000 + 48000000);
  assert.ok(h7.expected_outflow >= h7.recurring_due + h7.accounts_payable);
  assert.equal(h7.projected_cash, h7.opening_cash + h7.expected_inflow - h7.expected_outflow);
  assert.equal(h7.shortfall, Math.max(0, -h7.projected_cash));
  assert.ok(h7.shortfall > 0, 'the seeded obligations outrun the cash');

  const body = { name: 'Tiền điện', amount: 3500000, category: 'Điện nước', day_of_month: 31 };
  const keyed = async () => {
    const res = await fetch(`${base}/api/money/obligations`, {
      method: 'POST', headers: { 'content-type': 'application/json', 'x-auth-token': manager.token, 'x-branch-id': 'sala', 'idempotency-key': 'ob-key-1' },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json() };
  };
  const first = await keyed();
  const again = await keyed();
  assert.equal(first.status, 200);
  assert.deepEqual(again.data, first.data);
  r = await call('GET', '/api/money/obligations', undefined, manager);
  assert.equal(r.data.length, 3);
  // Day 31 falls on the 31st of December within 30 days.
  r = await call('GET', '/api/money/forecast', undefined, manager);
  assert.equal(r.data.forecast[2].recurring_due, 25000000 + 48000000 + 3500000);

  for (const bad of [{ ...body, amount: 0 }, { ...body, amount: 1500.5 }, { ...body, day_of_month: 32 }, { ...body, name: ' ' }]) {
    r = await post('/api/money/obligations', bad);
    assert.equal(r.status, 400, JSON.stringify(bad));
  }
  r = await post(`/api/money/obligations/${first.data.obligation.id}/delete`, { version: 1 });
  assert.equal(r.status, 200);
  r = await post(`/api/money/obligations/${first.data.obligation.id}/delete`, { version: 1 });
  assert.equal(r.status, 404);
});

test('an edit made from an older copy of an obligation or a rule is refused with the current one', async (t) => {
  const { call, post, manager } = await setUp(t);
  const cases = [
    { path: '/api/money/obligations', id: 'ob-1', key: 'obligation', edit: { name: 'Thuê mặt bằng', amount: 26000000, category: 'Thuê nhà', day_of_month: 5 } },
    { path: '/api/money/rules', id: 'mr-2', key: 'rule', edit: { pattern: 'evn', category: 'Điện', direction: 'out', cost_center: 'fnb' } },
  ];
  for (const c of cases) {
    let r = await post(c.path, { ...c.edit, id: c.id, version: 1 });
    assert.equal(r.status, 200, c.path);
    assert.equal(r.data[c.key].version, 2);
    // A second device still holding version 1.
    r = await post(c.path, { ...c.edit, id: c.id, version: 1, category: 'Khác' });
    assert.equal(r.status, 409, c.path);
    assert.equal(r.data.code, 'stale_version');
    assert.equal(r.data.current.version, 2);
    assert.equal(r.data.current.category, c.edit.category);
    // A save without the version it was read at is refused, and changes nothing.
    r = await post(c.path, { ...c.edit, id: c.id, category: 'Khác' });
    assert.equal(r.status, 428, c.path);
    assert.equal(r.data.code, 'version_required');
    // So is a delete from the older copy, or without a version.
    r = await post(`${c.path}/${c.id}/delete`, { version: 1 });
    assert.equal(r.status, 409, c.path);
    assert.equal(r.data.current.version, 2);
    r = await post(`${c.path}/${c.id}/delete`, {});
    assert.equal(r.status, 428, c.path);
    r = await post(c.path, { ...c.edit, id: c.id, version: 2 });
    assert.equal(r.status, 200);
    assert.equal(r.data[c.key].version, 3);
  }
});

test('writes without their key are refused before they act; a key is not reused for another body', async (t) => {
  const { call, post, manager } = await setUp(t);
  const before = async () => ({
    rules: (await call('GET', '/api/money/rules', undefined, manager)).data,
    obligations: (await call('GET', '/api/money/obligations', undefined, manager)).data,
    exceptions: (await call('GET', '/api/money/exceptions', undefined, manager)).data.rows,
  });
  const was = await before();
  const rule = { pattern: 'shopee', category: 'Sàn', cost_center: '', direction: 'in' };
  const obligation = { name: 'Internet', amount: 300000, category: '', day_of_month: 2 };
  const unkeyed = [
    ['/api/money/rules', rule],
    ['/api/money/obligations', obligation],
    ['/api/money/rules/mr-1/delete', { version: 1 }],
    ['/api/money/obligations/ob-1/delete', { version: 1 }],
    ['/api/money/reclassify', {}],
    ['/api/money/exceptions/mx-1/resolve', { action: 'ignore' }],
  ];
  for (const [path, body] of unkeyed) {
    const r = await post(path, body, { key: '' });
    assert.equal(r.status, 400, path);
    assert.equal(r.data.code, 'idempotency_key_required', path);
  }
  assert.deepEqual(await before(), was);
  // The same key with another body is refused; with the same body it answers as the first time.
  for (const [path, body, other] of [['/api/money/rules', rule, { ...rule, pattern: 'lazada' }],
    ['/api/money/obligations', obligation, { ...obligation, amount: 350000 }]]) {
    const first = await post(path, body, { key: `twice-${path}` });
    assert.equal(first.status, 200, path);
    const again = await post(path, body, { key: `twice-${path}` });
    assert.equal(again.replayed, 'true');
    assert.deepEqual(again.data, first.data);
    assert.equal((await post(path, other, { key: `twice-${path}` })).status, 422, path);
  }
  const now = await before();
  assert.equal(now.rules.length, was.rules.length + 1);
  assert.equal(now.obligations.length, was.obligations.length + 1);
  // An ignore whose reply was lost, sent again under its key: the first answer, not "already handled".
  const first = await post('/api/money/exceptions/mx-2/resolve', { action: 'ignore' }, { key: 'ign-1' });
  const again = await post('/api/money/exceptions/mx-2/resolve', { action: 'ignore' }, { key: 'ign-1' });
  assert.equal(first.status, 200);
  assert.equal(again.status, 200);
  assert.equal(again.replayed, 'true');
});

test('exceptions: ignored ones leave the list and the count; unclaimed transfers join it', async (t) => {
  const { sandbox, call, post, manager } = await setUp(t);
  sandbox.pos.bankTransactions.push({ id: 'btx-1', branch_id: 'sala', amount: 150000, content: 'CK ban 5', bank: 'Vietcombank', status: 'unmatched', received_at: new Date().toISOString() });
  let r = await call('GET', '/api/money/exceptions', undefined, manager);
  assert.equal(r.status, 200);
  assert.equal(r.data.rows.length, 4);
  assert.equal(r.data.rows[0].id, 'btx-1');
  assert.equal(r.data.rows[0].account_number, '0071001234567');
  assert.equal(r.data.legend.underpaid, 'Chuyển thiếu');

  r = await post('/api/money/exceptions/mx-1/resolve', { action: 'delete' });
  assert.equal(r.status, 400);
  for (const id of ['mx-1', 'btx-1']) {
    r = await post(`/api/money/exceptions/${id}/resolve`, { action: 'ignore' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
  }
  r = await post('/api/money/exceptions/mx-1/resolve', { action: 'ignore' });
  assert.equal(r.status, 409);
  r = await call('GET', '/api/money/exceptions', undefined, manager);
  assert.deepEqual(r.data.rows.map((x) => x.id), ['mx-2', 'mx-3']);
  r = await call('GET', '/api/money/cashflow', undefined, manager);
  assert.equal(r.data.exceptions_pending, 2);
});
