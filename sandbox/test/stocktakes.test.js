'use strict';
// Stocktakes: the list and its filters, a draft saved and updated with its version, approval that sets
// the stock to the counts once, cancellation, request keys on the create, and the refusals. Run:
// node --test test/stocktakes.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function keyed(base, path, body, key, auth) {
  const res = await fetch(base + path, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': auth.token, 'x-branch-id': auth.branch, 'idempotency-key': key },
    body: JSON.stringify(body),
  });
  return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
}

const stockOf = async (call, auth, wh, id) => {
  const r = await call('GET', `/api/skus?warehouse_id=${wh}`, undefined, auth);
  return r.data.find((s) => s.id === id).stock;
};

test('the list filters by status set, warehouse and code; the detail carries lines and totals', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  const cases = [
    ['/api/warehouse/stocktakes?status=draft,approved', ['KK000003', 'KK000002']],
    ['/api/warehouse/stocktakes?status=draft%2Capproved', ['KK000003', 'KK000002']],
    ['/api/warehouse/stocktakes?status=cancelled', ['KK000001']],
    ['/api/warehouse/stocktakes', ['KK000003', 'KK000002', 'KK000001']],
    ['/api/warehouse/stocktakes?status=draft,approved,cancelled&warehouse_id=wh-sala', ['KK000002']],
    ['/api/warehouse/stocktakes?status=draft,approved&q=%20kk000003', ['KK000003']],
    ['/api/warehouse/stocktakes?status=draft,approved&q=cuoi%20thang', ['KK000002']],
  ];
  for (const [path, codes] of cases) {
    const r = await call('GET', path, undefined, keeper);
    assert.equal(r.status, 200, `${path}: ${JSON.stringify(r.data)}`);
    assert.deepEqual(r.data.map((s) => s.code), codes, path);
  }
  const listed = (await call('GET', '/api/warehouse/stocktakes?status=approved', undefined, keeper)).data[0];
  assert.deepEqual([listed.total_counted, listed.total_delta, listed.delta_inc, listed.delta_dec, listed.lines],
    [149, -1, 3, -4, undefined]);
  const one = await call('GET', '/api/warehouse/stocktakes/st-seed-2', undefined, keeper);
  assert.equal(one.status, 200);
  assert.deepEqual(one.data.lines.map((l) => [l.item_code, l.lot_no, l.expected_qty, l.counted_qty, l.delta_qty]),
    [['DU-COCA330', '', 100, 96, -4], ['CF-RB250', 'RB2607', 30, 30, 0], ['QT-TUI', '', 20, 23, 3]]);

  const refusals = [
    ['GET', '/api/warehouse/stocktakes?status=open', keeper, 400],
    ['GET', '/api/warehouse/stocktakes?warehouse_id=wh-q1', keeper, 404],
    ['GET', '/api/warehouse/stocktakes/st-none', keeper, 404],
    ['GET', '/api/warehouse/stocktakes', {}, 401],
    ['GET', '/api/warehouse/stocktakes', await login('1357', 'thungan.lan'), 403],
  ];
  for (const [method, path, auth, status] of refusals) {
    const r = await call(method, path, undefined, auth);
    assert.equal(r.status, status, `${path}: ${JSON.stringify(r.data)}`);
  }
});

test('a draft is created once per request key, updated with its version, and approved once', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const before = await stockOf(call, keeper, 'wh-sala', 'sku-coca');
  const body = { warehouse_id: 'wh-sala', note: ' kệ 1 ', lines: [
    { stock_type: 'sku', item_id: 'sku-coca', counted_qty: 90 },
    { stock_type: 'sku', item_id: 'sku-coca', counted_qty: 4 },
    { stock_type: 'sku', item_id: 'sku-cf-hat-250', counted_qty: 0, lot_no: 'RB2607', expiry_date: '2026-12-31' },
  ] };

  const first = await keyed(base, '/api/warehouse/stocktakes', body, 'k-1', keeper);
  assert.equal(first.status, 201, JSON.stringify(first.data));
  const again = await keyed(base, '/api/warehouse/stocktakes', body, 'k-1', keeper);
  assert.deepEqual([again.status, again.replayed, again.data.id], [201, true, first.data.id]);
  const drafts = await call('GET', '/api/warehouse/stocktakes?status=draft&warehouse_id=wh-sala', undefined, keeper);
  assert.equal(drafts.data.length, 1);
  const st = first.data;
  assert.deepEqual([st.status, st.note, st.version, st.created_by], ['draft', 'kệ 1', 1, 'Bùi Hải Nam']);
  assert.deepEqual(st.lines.map((l) => [l.expected_qty, l.delta_qty]), [[before, 90 - before], [before, 4 - before], [30, -30]]);

  // A second device saves first; a save made from version 1 is then refused with the current copy.
  const other = await call('POST', '/api/warehouse/stocktakes', { ...body, id: st.id, version: 1, note: 'máy 2' }, keeper);
  assert.equal(other.status, 200, JSON.stringify(other.data));
  const stale = await call('POST', '/api/warehouse/stocktakes', { ...body, id: st.id, version: 1 }, keeper);
  assert.deepEqual([stale.status, stale.data.code, stale.data.current.note, stale.data.current.version], [409, 'stale_version', 'máy 2', 2]);

  const approved = await call('POST', `/api/warehouse/stocktakes/${st.id}/approve`, { version: 2 }, { ...keeper, key: 'ap-1' });
  assert.equal(approved.status, 200, JSON.stringify(approved.data));
  assert.equal(approved.data.status, 'approved');
  assert.equal(await stockOf(call, keeper, 'wh-sala', 'sku-coca'), 94);
  const lot = (await call('GET', '/api/warehouse/lots?warehouse_id=wh-sala', undefined, keeper)).data.find((l) => l.lot_no === 'RB2607');
  assert.equal(lot.qty, 0);
  const moves = (await call('GET', '/api/movements?warehouse_id=wh-sala&item_id=sku-coca', undefined, keeper)).data;
  assert.deepEqual([moves[0].type, moves[0].qty], ['stocktake', 94 - before]);

  // Approval acts once; an approved count is final.
  const repeat = await call('POST', `/api/warehouse/stocktakes/${st.id}/approve`, { version: 2 }, { ...keeper, key: 'ap-1' });
  assert.deepEqual([repeat.status, repeat.data.status], [200, 'approved']);
  for (const path of [`/api/warehouse/stocktakes/${st.id}/approve`, `/api/warehouse/stocktakes/${st.id}/cancel`]) {
    const r = await call('POST', path, { version: 3 }, { ...keeper, key: `again-${path}` });
    assert.equal(r.status, 409, path);
    assert.equal(r.data.current.status, 'approved');
  }
  const edit = await call('POST', '/api/warehouse/stocktakes', { ...body, id: st.id, version: 3 }, keeper);
  assert.equal(edit.status, 409);
  assert.equal(await stockOf(call, keeper, 'wh-sala', 'sku-coca'), 94);
});

test('a kitchen count moves the kitchen stock; a cancelled draft moves nothing', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const kitchenStock = async () => (await call('GET', '/api/inventory?warehouse_id=wh-sala-bep', undefined, keeper)).data
    .find((g) => g.id === 'ing-ca-phe').stock;
  const body = { warehouse_id: 'wh-sala-bep', lines: [{ stock_type: 'inventory', item_id: 'ing-ca-phe', counted_qty: 3950.5 }] };

  const dropped = await call('POST', '/api/warehouse/stocktakes', body, { ...keeper, key: 'd-1' });
  const cancelled = await call('POST', `/api/warehouse/stocktakes/${dropped.data.id}/cancel`, { version: 1 }, { ...keeper, key: 'c-1' });
  assert.equal(cancelled.data.status, 'cancelled');
  assert.equal(await kitchenStock(), 4200);

  const kept = await call('POST', '/api/warehouse/stocktakes', body, { ...keeper, key: 'd-2' });
  await call('POST', `/api/warehouse/stocktakes/${kept.data.id}/approve`, { version: 1 }, { ...keeper, key: 'a-2' });
  assert.equal(await kitchenStock(), 3950.5);
});

test('saves and decisions are refused for bad lines, other branches and missing rights', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');
  const line = { stock_type: 'sku', item_id: 'sku-coca', counted_qty: 1 };
  const cases = [
    [{ warehouse_id: 'wh-sala', lines: [] }, keeper, 400],
    [{ lines: [line] }, keeper, 400],
    [{ warehouse_id: 'wh-q1', lines: [line] }, keeper, 404],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, counted_qty: -2 }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, counted_qty: '5' }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, stock_type: 'inventory' }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, item_id: 'ing-ca-phe' }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, expiry_date: '15/10/2020' }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', lines: [{ ...line, expiry_date: '2020-02-30' }] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', id: 'st-none', version: 1, lines: [line] }, keeper, 404],
    [{ warehouse_id: 'wh-sala', id: 'st-seed-3', version: 1, lines: [line] }, keeper, 400],
    [{ warehouse_id: 'wh-sala', id: 'st-seed-2', version: 1, lines: [line] }, keeper, 409],
    [{ warehouse_id: 'wh-sala', lines: [line] }, cashier, 403],
  ];
  let n = 0;
  for (const [body, auth, status] of cases) {
    const r = await call('POST', '/api/warehouse/stocktakes', body, { ...auth, key: `st-case-${++n}` });
    assert.equal(r.status, status, `${JSON.stringify(body)}: ${JSON.stringify(r.data)}`);
  }
  const decide = (path, who) => call('POST', path, { version: 1 }, { ...who, key: `k-${path}-${who.token}` });
  assert.equal((await decide('/api/warehouse/stocktakes/st-seed-3/approve', cashier)).status, 403);
  assert.equal((await decide('/api/warehouse/stocktakes/st-seed-3/cancel', cashier)).status, 403);
  assert.equal((await decide('/api/warehouse/stocktakes/st-seed-1/approve', keeper)).status, 409);
  const q1 = await login('1234', 'admin', 'q1');
  assert.equal((await decide('/api/warehouse/stocktakes/st-seed-3/cancel', q1)).status, 404);
  const drafts = await call('GET', '/api/warehouse/stocktakes?status=draft', undefined, keeper);
  assert.deepEqual(drafts.data.map((s) => s.code), ['KK000003']);
});
