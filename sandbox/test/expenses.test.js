'use strict';
// Expenses: the list of business days with its summary and filters; a drawer expense lowers the
// open shift's expected cash and is kept in pos.expenses with its drawer entry; a create repeated
// under one request key is done once; an update carries its version; deletes; categories made on the
// spot; the refusals; the voucher print. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

const businessDay = (d = new Date()) => new Date(d.getTime() + 7 * 3600 * 1000).toISOString().slice(0, 10);

test('expenses', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const waiter = await login('2468', 'phucvu.minh');
  const admin = await login('1234', 'admin');
  const keyed = async (path, body, key, who = cashier) => {
    const res = await fetch(`${base}${path}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
  };
  const today = businessDay();
  const list = async (q = `from=${today.slice(0, 8)}01&to=${today}`) => {
    const r = await call('GET', `/api/expenses?${q}`, undefined, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };
  const expense = (extra = {}) => ({
    source: 'direct', method: 'transfer', category_id: 'ec-dien-nuoc-sala', amount: 150000,
    expense_date: new Date().toISOString(), note: 'Hóa đơn nước', payee_name: 'Cấp nước Bến Thành', invoice_image: '', ...extra,
  });
  const drawerSummary = async () => (await call('GET', '/api/cash-drawer/current', undefined, cashier)).data.summary;

  await t.test('lists a range of business days with its total and categories', async () => {
    const cats = (await call('GET', '/api/expenses/categories', undefined, cashier)).data;
    assert.ok(cats.some((c) => c.id === 'ec-dien-nuoc-sala' && c.name === 'Điện nước'));
    const all = await list(`from=2020-01-01&to=${today}`);
    assert.ok(all.expenses.length >= 3);
    assert.equal(all.summary.total, all.expenses.reduce((s, e) => s + e.amount, 0));
    assert.equal(all.summary.categories.reduce((s, c) => s + c.amount, 0), all.summary.total);
    // Newest first, every row with the keys the screen reads.
    const dates = all.expenses.map((e) => e.expense_date);
    assert.deepEqual(dates, [...dates].sort().reverse());
    for (const key of ['id', 'code', 'source', 'method', 'category_id', 'category_name', 'amount', 'expense_date', 'payee_name', 'note', 'invoice_image', 'actor_name', 'from_drawer']) {
      assert.ok(key in all.expenses[0], key);
    }
    const water = await list(`from=2020-01-01&to=${today}&category_id=ec-dien-nuoc-sala`);
    assert.ok(water.expenses.every((e) => e.category_id === 'ec-dien-nuoc-sala'));
    const drawer = await list(`from=2020-01-01&to=${today}&source=drawer`);
    assert.equal(drawer.expenses.length, 0);
    // A range that ends before it starts has nothing.
    assert.equal((await list('from=2030-01-02&to=2030-01-01')).expenses.length, 0);
  });

  await t.test('a drawer expense lowers the open shift expected cash and is kept in pos.expenses', async () => {
    let r = await call('POST', '/api/expenses', expense({ source: 'drawer', method: 'cash' }), cashier);
    assert.equal(r.status, 409, 'no open shift');
    r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await drawerSummary()).expected_cash, 1000000);
    const payout = expense({ source: 'drawer', method: 'cash', amount: 120000 });
    r = await keyed('/api/expenses', payout, 'rk-drawer-1');
    assert.equal(r.status, 200, JSON.stringify(r.data));
    const made = r.data;
    assert.equal(made.source, 'drawer');
    assert.ok(made.drawer_entry_id);
    assert.equal((await drawerSummary()).expected_cash, 880000);
    // The same press again under its key: one payout, one expense.
    const again = await keyed('/api/expenses', payout, 'rk-drawer-1');
    assert.equal(again.status, 200);
    assert.equal(again.replayed, 'true');
    assert.equal(again.data.id, made.id);
    assert.equal((await drawerSummary()).expected_cash, 880000);
    const shown = (await list(`from=2020-01-01&to=${today}&source=drawer`)).expenses;
    assert.deepEqual(shown.map((e) => e.id), [made.id]);
    // More than the drawer holds is refused.
    r = await call('POST', '/api/expenses', expense({ source: 'drawer', method: 'cash', amount: 5000000 }), cashier);
    assert.equal(r.status, 409);
    // The drawer expense keeps its amount and source; its delete gives the cash back.
    r = await call('POST', `/api/expenses/${made.id}`, expense({ source: 'drawer', method: 'cash', amount: 100000 }), cashier);
    assert.equal(r.status, 409);
    r = await call('POST', `/api/expenses/${made.id}`, expense({ source: 'direct', amount: 120000 }), cashier);
    assert.equal(r.status, 409);
    r = await call('POST', `/api/expenses/${made.id}/delete`, undefined, cashier);
    assert.equal(r.status, 200);
    assert.equal((await drawerSummary()).expected_cash, 1000000);
    assert.equal((await list(`from=2020-01-01&to=${today}&source=drawer`)).expenses.length, 0);
  });

  await t.test('a payout of the shift dialog is listed as drawer:<entry> and deletable', async () => {
    let r = await call('POST', '/api/cash-drawer/expense', { amount: 30000, occurred_at: new Date().toISOString(), counterparty: 'Grab', reason: 'Ship đá', idempotency_key: 'k-dlg-1' }, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    const rows = (await list(`from=2020-01-01&to=${today}&source=drawer`)).expenses;
    assert.equal(rows.length, 1);
    assert.equal(rows[0].id, `drawer:${r.data.entry.id}`);
    assert.equal(rows[0].from_drawer, true);
    assert.equal(rows[0].payee_name, 'Grab');
    r = await call('POST', `/api/expenses/${encodeURIComponent(rows[0].id)}/print`, {}, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    r = await call('POST', `/api/expenses/${encodeURIComponent(rows[0].id)}/delete`, undefined, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await drawerSummary()).expected_cash, 1000000);
  });

  await t.test('a direct create once per key; an update carries its version; a delete hides it', async () => {
    const body = expense({ amount: 250000, invoice_image: 'data:image/png;base64,iVBORw0KGgo=' });
    const first = await keyed('/api/expenses', body, 'rk-direct-1');
    assert.equal(first.status, 200);
    const second = await keyed('/api/expenses', body, 'rk-direct-1');
    assert.equal(second.data.id, first.data.id);
    const changed = await keyed('/api/expenses', { ...body, amount: 1 }, 'rk-direct-1');
    assert.equal(changed.status, 422);
    const rows = (await list(`from=2020-01-01&to=${today}`)).expenses.filter((e) => e.amount === 250000);
    assert.equal(rows.length, 1);
    assert.equal(rows[0].invoice_image, body.invoice_image);
    const id = first.data.id;
    let r = await call('POST', `/api/expenses/${id}`, { ...body, amount: 260000, version: first.data.version }, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.amount, 260000);
    // A second device saving on the version it read is refused with the current copy.
    r = await call('POST', `/api/expenses/${id}`, { ...body, amount: 270000, version: first.data.version }, admin);
    assert.equal(r.status, 409);
    assert.equal(r.data.code, 'stale_version');
    assert.equal(r.data.current.amount, 260000);
    r = await call('POST', `/api/expenses/${id}/delete`, undefined, cashier);
    assert.equal(r.status, 200);
    r = await call('POST', `/api/expenses/${id}/delete`, undefined, cashier);
    assert.equal(r.status, 404);
  });

  await t.test('categories: made on the spot, the same name is the same category', async () => {
    let r = await keyed('/api/expenses/categories', { name: '  Điện ' }, 'rk-cat-1');
    assert.equal(r.status, 200);
    assert.equal(r.data.name, 'Điện');
    const again = await call('POST', '/api/expenses/categories', { name: 'điện' }, cashier);
    assert.equal(again.data.id, r.data.id);
    r = await call('POST', '/api/expenses/categories', { name: '   ' }, cashier);
    assert.equal(r.status, 400);
    const cats = (await call('GET', '/api/expenses/categories', undefined, cashier)).data;
    assert.equal(cats.filter((c) => c.name === 'Điện').length, 1);
  });

  await t.test('refusals change nothing', async () => {
    const before = await list(`from=2020-01-01&to=${today}`);
    const cases = [
      ['GET', '/api/expenses', undefined, {}, 401],
      ['GET', '/api/expenses', undefined, { token: waiter.token }, 403],
      ['POST', '/api/expenses', expense(), { token: waiter.token }, 403],
      ['POST', '/api/expenses/categories', { name: 'X' }, { token: waiter.token }, 403],
      ['GET', '/api/expenses?from=01/03/2026', undefined, { token: cashier.token }, 400],
      ['GET', '/api/expenses?source=bank', undefined, { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ amount: 150 + 0.5 }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ amount: 0 }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ amount: '150000' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ source: 'bank' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ category_id: 'khong-co' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ expense_date: '15/03/2026' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ invoice_image: 'data:text/html;base64,PGI+' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses', expense({ source: 'drawer', method: 'transfer' }), { token: cashier.token }, 400],
      ['POST', '/api/expenses/khong-co', expense(), { token: cashier.token }, 404],
      ['POST', '/api/expenses/khong-co/delete', undefined, { token: cashier.token }, 404],
      ['POST', '/api/expenses/drawer%3Acd-999/delete', undefined, { token: cashier.token }, 404],
      ['GET', '/api/expenses', undefined, { token: cashier.token, branch: 'q1' }, 403],
    ];
    for (const [method, path, body, opts, status] of cases) {
      const r = await call(method, path, body, opts);
      assert.equal(r.status, status, `${method} ${path}: ${JSON.stringify(r.data)}`);
    }
    assert.deepEqual(await list(`from=2020-01-01&to=${today}`), before);
  });

  await t.test('a business day starts at 00:00 in Vietnam', async () => {
    // 17:30 UTC is 00:30 of the next day in Vietnam.
    const r = await call('POST', '/api/expenses', expense({ amount: 77000, expense_date: '2026-03-14T17:30:00.000Z' }), cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await list('from=2026-03-15&to=2026-03-15')).expenses.length, 1);
    assert.equal((await list('from=2026-03-14&to=2026-03-14')).expenses.length, 0);
  });
});
