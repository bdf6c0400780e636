'use strict';
// Expenses: the list of business days with its summary and filters; a drawer expense lowers the
// open shift's expected cash and is kept in pos.expenses with its drawer entry; a create repeated
// under one request key is done once; an update and a delete carry their version; categories made on
// the spot; the refusals (a write without its key or version); the voucher print.
// Run: node --test (in sandbox/).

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
    const headers = { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala' };
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(`${base}${path}`, { method: 'POST', headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
  };
  let keys = 0;
  // A write as the screens send it: under a key of its own.
  const post = (path, body, who = cashier) => keyed(path, body, `rk-t-${++keys}`, who);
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
    let r = await post('/api/expenses', expense({ source: 'drawer', method: 'cash' }));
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
    r = await post('/api/expenses', expense({ source: 'drawer', method: 'cash', amount: 5000000 }));
    assert.equal(r.status, 409);
    // The drawer expense keeps its amount and source; its delete gives the cash back.
    const v = { version: made.version };
    r = await call('POST', `/api/expenses/${made.id}`, expense({ source: 'drawer', method: 'cash', amount: 100000, ...v }), cashier);
    assert.equal(r.status, 409);
    r = await call('POST', `/api/expenses/${made.id}`, expense({ source: 'direct', amount: 120000, ...v }), cashier);
    assert.equal(r.status, 409);
    r = await post(`/api/expenses/${made.id}/delete`, v);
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
    assert.equal(rows[0].version, 1);
    r = await post(`/api/expenses/${encodeURIComponent(rows[0].id)}/print`, {});
    assert.equal(r.status, 200, JSON.stringify(r.data));
    r = await post(`/api/expenses/${encodeURIComponent(rows[0].id)}/delete`, { version: 1 });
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
    // A delete from the copy read before the last save is refused with the current one.
    r = await post(`/api/expenses/${id}/delete`, { version: first.data.version });
    assert.equal(r.status, 409);
    assert.equal(r.data.current.amount, 260000);
    // Its reply lost, the same delete again under its key answers as the first did.
    r = await keyed(`/api/expenses/${id}/delete`, { version: first.data.version + 1 }, 'rk-del-1');
    assert.equal(r.status, 200);
    r = await keyed(`/api/expenses/${id}/delete`, { version: first.data.version + 1 }, 'rk-del-1');
    assert.equal(r.status, 200);
    assert.equal(r.replayed, 'true');
    r = await post(`/api/expenses/${id}/delete`, { version: first.data.version + 1 });
    assert.equal(r.status, 404);
  });

  await t.test('categories: made on the spot, the same name is the same category', async () => {
    let r = await keyed('/api/expenses/categories', { name: '  Điện ' }, 'rk-cat-1');
    assert.equal(r.status, 200);
    assert.equal(r.data.name, 'Điện');
    assert.equal(r.data.version, 1);
    const again = await post('/api/expenses/categories', { name: 'điện' });
    assert.equal(again.data.id, r.data.id);
    r = await post('/api/expenses/categories', { name: '   ' });
    assert.equal(r.status, 400);
    const cats = (await call('GET', '/api/expenses/categories', undefined, cashier)).data;
    assert.equal(cats.filter((c) => c.name === 'Điện').length, 1);
    // A rename carries the version it was read at.
    const id = again.data.id;
    r = await call('POST', '/api/expenses/categories', { id, name: 'Điện sáng' }, cashier);
    assert.equal(r.status, 428);
    r = await call('POST', '/api/expenses/categories', { id, name: 'Điện sáng', version: 1 }, cashier);
    assert.equal(r.status, 200);
    assert.equal(r.data.version, 2);
    r = await call('POST', '/api/expenses/categories', { id, name: 'Điện tối', version: 1 }, cashier);
    assert.equal(r.status, 409);
    assert.equal(r.data.current.name, 'Điện sáng');
  });

  await t.test('refusals change nothing', async () => {
    const before = await list(`from=2020-01-01&to=${today}`);
    const seeded = before.expenses.find((e) => e.source === 'direct');
    const one = `/api/expenses/${seeded.id}`;
    // Writes as the screens send them, each with what it lacks: [path, body, key, status, code].
    const unkeyed = [
      ['/api/expenses', expense(), '', 400, 'idempotency_key_required'],
      ['/api/expenses/categories', { name: 'Gas' }, '', 400, 'idempotency_key_required'],
      [`${one}/delete`, { version: seeded.version }, '', 400, 'idempotency_key_required'],
      [`${one}/print`, {}, '', 400, 'idempotency_key_required'],
      [`${one}/delete`, {}, 'rk-miss-1', 428, 'version_required'],
      [`${one}/delete`, { version: seeded.version + 5 }, 'rk-miss-2', 409, 'stale_version'],
      [one, expense(), '', 428, 'version_required'],
      [one, expense({ version: seeded.version + 5 }), '', 409, 'stale_version'],
    ];
    for (const [path, body, key, status, code] of unkeyed) {
      const r = await keyed(path, body, key);
      assert.equal(r.status, status, `${path} ${JSON.stringify(r.data)}`);
      assert.equal(r.data.code, code, path);
      if (status === 400) assert.match(r.data.error, /Idempotency-Key/);
    }
    // A key sent again with another body is refused, whatever the route.
    assert.equal((await keyed('/api/expenses', expense({ amount: 11000 }), 'rk-twice')).status, 200);
    assert.equal((await keyed('/api/expenses', expense({ amount: 12000 }), 'rk-twice')).status, 422);
    assert.equal((await keyed('/api/expenses/categories', { name: 'Gas A' }, 'rk-cat-twice')).status, 200);
    assert.equal((await keyed('/api/expenses/categories', { name: 'Gas B' }, 'rk-cat-twice')).status, 422);
    const after = await list(`from=2020-01-01&to=${today}`);
    assert.equal(after.expenses.length, before.expenses.length + 1);
    await post(`/api/expenses/${after.expenses.find((e) => e.amount === 11000).id}/delete`, { version: 1 });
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
      ['POST', '/api/expenses/khong-co', expense({ version: 1 }), { token: cashier.token }, 404],
      ['POST', '/api/expenses/khong-co/delete', { version: 1 }, { token: cashier.token }, 404],
      ['POST', '/api/expenses/drawer%3Acd-999/delete', { version: 1 }, { token: cashier.token }, 404],
      ['GET', '/api/expenses', undefined, { token: cashier.token, branch: 'q1' }, 403],
    ];
    for (const [method, path, body, opts, status] of cases) {
      const r = method === 'POST' && opts.token ? await keyed(path, body, `rk-r-${++keys}`, opts) : await call(method, path, body, opts);
      assert.equal(r.status, status, `${method} ${path}: ${JSON.stringify(r.data)}`);
    }
    assert.deepEqual(await list(`from=2020-01-01&to=${today}`), before);
  });

  await t.test('a business day starts at 00:00 in Vietnam', async () => {
    // 17:30 UTC is 00:30 of the next day in Vietnam.
    const r = await post('/api/expenses', expense({ amount: 77000, expense_date: '2026-03-14T17:30:00.000Z' }));
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await list('from=2026-03-15&to=2026-03-15')).expenses.length, 1);
    assert.equal((await list('from=2026-03-14&to=2026-03-14')).expenses.length, 0);
  });
});
