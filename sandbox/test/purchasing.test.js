'use strict';
// Purchase receipts and returns: the lists with search and the suppliers' debt; completing moves
// stock once; cancel and delete by status; a payment recorded once (double press, lost reply, second
// device on an old version); refusals without a token, a right, a key or a valid body.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function keyed(base, method, path, body, key, token) {
  const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': token };
  if (key) headers['idempotency-key'] = key;
  const res = await fetch(base + path, { method, headers, body: JSON.stringify(body) });
  return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
}
const script = (base, s) => fetch(`${base}/__sandbox/script`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(s) });

test('purchase lists: receipts with the debt summary, returns as a list, search by code or supplier', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  const r = await call('GET', '/api/purchase?status=&q=', undefined, keeper);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.orders.length, 9);
  assert.deepEqual(new Set(r.data.orders.map((d) => d.status)), new Set(['draft', 'confirmed', 'received', 'cancelled']));
  const due = r.data.orders.filter((d) => ['confirmed', 'received'].includes(d.status)).reduce((s, d) => s + d.amount_due, 0);
  assert.equal(r.data.summary.total_due, due);
  assert.equal(r.data.summary.suppliers.length, 6);
  const dues = r.data.summary.suppliers.map((s) => s.due);
  assert.deepEqual(dues, [...dues].sort((a, b) => b - a));
  assert.equal(r.data.orders[0].branch_id, undefined);

  const byCode = await call('GET', '/api/purchase?status=&q=pn000003', undefined, keeper);
  assert.deepEqual(byCode.data.orders.map((d) => d.id), ['po-3']);
  const bySupplier = await call('GET', `/api/purchase?status=&q=${encodeURIComponent('cau dat')}`, undefined, keeper);
  assert.deepEqual(bySupplier.data.orders.map((d) => d.id).sort(), ['po-2', 'po-9']);

  const returns = await call('GET', '/api/purchase-returns?status=&q=', undefined, keeper);
  assert.ok(Array.isArray(returns.data));
  assert.deepEqual(returns.data.map((d) => d.status).sort(), ['cancelled', 'draft', 'returned']);
  assert.equal((await call('GET', '/api/purchase-returns?status=bogus&q=', undefined, keeper)).status, 400);

  // Another branch sees none of Sala's documents.
  const admin = await login('1234', 'admin', 'q1');
  assert.equal((await call('GET', '/api/purchase?status=&q=', undefined, admin)).data.orders.length, 0);
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await call('GET', '/api/purchase?status=&q=', undefined, cashier)).status, 403);
  assert.equal((await call('GET', '/api/purchase?status=&q=', undefined, {})).status, 401);
});

test('purchase actions: completing moves stock once; cancel and delete only where the status allows', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const stockOf = async (id) => (await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper)).data.find((s) => s.id === id).stock;
  const versionOf = async (path, id) => {
    const reply = (await call('GET', `/api/${path}?status=&q=`, undefined, keeper)).data;
    const doc = (Array.isArray(reply) ? reply : reply.orders).find((d) => d.id === id);
    return doc ? doc.version : 1;
  };
  let n = 0;
  // An action as the list sends it: the version it shows, under a key of its own.
  const act = async (path, extra = {}, who = keeper) => {
    const [, kind, id] = path.match(/^\/api\/([^/]+)\/([^/]+)\//);
    return keyed(base, 'POST', path, { version: await versionOf(kind, id), ...extra }, `act-${++n}`, who.token);
  };

  const before = await stockOf('sku-cf-hat-500');
  const done = await act('/api/purchase/po-2/complete');
  assert.equal(done.status, 200, JSON.stringify(done.data));
  assert.equal(done.data.status, 'received');
  assert.equal(done.data.lines[0].received_qty, 10);
  assert.equal(done.data.amount_due, done.data.total);
  assert.equal(await stockOf('sku-cf-hat-500'), before + 10);
  // Pressed again (another device, on the version it now shows): refused, stock unchanged.
  assert.equal((await act('/api/purchase/po-2/complete')).status, 409);
  assert.equal(await stockOf('sku-cf-hat-500'), before + 10);

  // A return takes its lines out of stock.
  const phin = await stockOf('sku-cf-phin-giay');
  assert.equal((await act('/api/purchase-returns/pr-1/complete')).data.status, 'returned');
  assert.equal(await stockOf('sku-cf-phin-giay'), phin - 1);

  // Into a warehouse of another branch: refused, nothing changed.
  assert.equal((await act('/api/purchase/po-1/complete', { warehouse_id: 'wh-q1' })).status, 404);
  const cases = [
    ['cancel a received receipt', '/api/purchase/po-3/cancel', 409],
    ['cancel a confirmed receipt', '/api/purchase/po-6/cancel', 200],
    ['delete a received receipt', '/api/purchase/po-3/delete', 409],
    ['delete a draft receipt', '/api/purchase/po-1/delete', 200],
    ['delete it again', '/api/purchase/po-1/delete', 404],
    ['complete a cancelled return', '/api/purchase-returns/pr-3/complete', 409],
    ['complete an unknown receipt', '/api/purchase/nope/complete', 404],
  ];
  for (const [name, path, status] of cases) {
    const r = await act(path);
    assert.equal(r.status, status, `${name}: ${JSON.stringify(r.data)}`);
  }
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await act('/api/purchase/po-2/cancel', {}, cashier)).status, 403);
  const list = (await call('GET', '/api/purchase?status=&q=', undefined, keeper)).data.orders;
  assert.equal(list.find((d) => d.id === 'po-6').status, 'cancelled');
  assert.equal(list.find((d) => d.id === 'po-1'), undefined);
});

test('purchase writes: a new draft, a completion and a payment need their key; a rewrite and every action the version read', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const draft = {
    supplier_id: 'sup-ea-tu', supplier_name_manual: '', warehouse_id: 'wh-sala', note: '',
    lines: [{ item_type: 'sku', item_id: 'sku-coca', name: 'Coca-Cola lon 330ml', unit: 'lon', qty: 2, unit_cost: 9000 }], vat_amount: 0,
  };
  const pay = { amount: 1000, source: 'direct', method: 'cash', note: '' };
  const cases = [
    // [what, path, body, key, status, code]
    ['new draft without a key', '/api/purchase', draft, null, 400, 'idempotency_key_required'],
    ['new return without a key', '/api/purchase-returns', { ...draft, vat_refund: 0 }, null, 400, 'idempotency_key_required'],
    ['completion without a key', '/api/purchase/po-2/complete', { version: 1 }, null, 400, 'idempotency_key_required'],
    ['payment without a key', '/api/purchase/po-3/pay', { ...pay, version: 1 }, null, 400, 'idempotency_key_required'],
    ['rewrite without its version', '/api/purchase', { ...draft, id: 'po-1' }, null, 428, 'version_required'],
    ['completion without its version', '/api/purchase/po-2/complete', {}, 'k-c', 428, 'version_required'],
    ['return completion without its version', '/api/purchase-returns/pr-1/complete', {}, 'k-rc', 428, 'version_required'],
    ['cancel without its version', '/api/purchase/po-6/cancel', {}, null, 428, 'version_required'],
    ['delete without its version', '/api/purchase/po-1/delete', undefined, null, 428, 'version_required'],
    ['return delete without its version', '/api/purchase-returns/pr-1/delete', {}, null, 428, 'version_required'],
    ['payment without its version', '/api/purchase/po-3/pay', pay, 'k-p', 428, 'version_required'],
    ['rewrite on an older version', '/api/purchase', { ...draft, id: 'po-1', version: 0 }, null, 409, 'stale_version'],
    ['completion on an older version', '/api/purchase/po-2/complete', { version: 0 }, 'k-c2', 409, 'stale_version'],
    ['payment on an older version', '/api/purchase/po-3/pay', { ...pay, version: 0 }, 'k-p2', 409, 'stale_version'],
  ];
  for (const [what, path, body, key, status, code] of cases) {
    const r = await keyed(base, 'POST', path, body, key, keeper.token);
    assert.equal(r.status, status, `${what}: ${JSON.stringify(r.data)}`);
    assert.equal(r.data.code, code, what);
    if (status === 409) assert.equal(r.data.current.version, 1, what);
  }
  // Nothing was done by any of them.
  const { call } = apiClient(base);
  const orders = (await call('GET', '/api/purchase?status=&q=', undefined, keeper)).data.orders;
  assert.equal(orders.length, 9);
  assert.ok(orders.every((d) => d.version === 1));

  // A key reused for another body is refused, the first answer kept.
  const first = await keyed(base, 'POST', '/api/purchase', draft, 'k-new', keeper.token);
  assert.equal(first.status, 200, JSON.stringify(first.data));
  const other = await keyed(base, 'POST', '/api/purchase', { ...draft, note: 'khác' }, 'k-new', keeper.token);
  assert.equal(other.status, 422);
  const paid = await keyed(base, 'POST', '/api/purchase/po-3/pay', { ...pay, version: 1 }, 'k-pay', keeper.token);
  assert.equal(paid.status, 200, JSON.stringify(paid.data));
  assert.equal((await keyed(base, 'POST', '/api/purchase/po-3/pay', { ...pay, amount: 2000, version: 1 }, 'k-pay', keeper.token)).status, 422);
  assert.equal((await call('GET', '/api/purchase?status=&q=PN000003', undefined, keeper)).data.orders[0].payments.length, 1);
});

test('a draft rewritten by two people keeps its lines by id: each line keeps its id, new lines get new ones', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const seeded = (await call('GET', '/api/purchase?status=&q=PN000003', undefined, keeper)).data.orders[0];
  assert.deepEqual(seeded.lines.map((l) => l.id), ['po-3-l1', 'po-3-l2', 'po-3-l3']);
  const draft = (await call('GET', '/api/purchase?status=&q=PN000001', undefined, keeper)).data.orders[0];
  const [l1] = draft.lines;
  const added = { item_type: 'sku', item_id: 'sku-coca', name: 'Coca-Cola lon 330ml', unit: 'lon', qty: 6, unit_cost: 9000 };
  const body = { id: draft.id, version: draft.version, supplier_id: draft.supplier_id, warehouse_id: 'wh-sala', note: '', vat_amount: 0,
    lines: [added, { ...l1, qty: 25 }] };
  const saved = await call('POST', '/api/purchase', body, keeper);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.deepEqual(saved.data.lines.map((l) => [l.id, l.qty]), [['po-1-l2', 6], [l1.id, 25]]);
  // Removed, then a line added again: a new id, never one given before.
  const again = await call('POST', '/api/purchase', { ...body, version: saved.data.version, lines: [added] }, keeper);
  assert.deepEqual(again.data.lines.map((l) => l.id), ['po-1-l3']);
  // Two lines sent with one id: the second gets its own.
  const twice = await call('POST', '/api/purchase', { ...body, version: again.data.version, lines: [{ ...added, id: 'po-1-l3' }, { ...added, id: 'po-1-l3' }] }, keeper);
  assert.deepEqual(twice.data.lines.map((l) => l.id), ['po-1-l3', 'po-1-l4']);
});

test('supplier payment: one payment per key, lost reply retried, stale device refused, bad bodies refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const doc = async () => (await call('GET', '/api/purchase?status=&q=PN000003', undefined, keeper)).data.orders[0];
  const start = await doc();
  assert.equal(start.status, 'received');
  assert.ok(start.amount_due > 300000);
  const pay = { amount: 200000, source: 'direct', method: 'transfer', note: '', version: start.version };

  // Double press: one payment.
  const [a, b] = await Promise.all([
    keyed(base, 'POST', '/api/purchase/po-3/pay', pay, 'pay-1', keeper.token),
    keyed(base, 'POST', '/api/purchase/po-3/pay', pay, 'pay-1', keeper.token),
  ]);
  assert.equal(a.status, 200, JSON.stringify(a.data));
  assert.deepEqual(a.data, b.data);
  let now = await doc();
  assert.equal(now.amount_due, start.amount_due - 200000);
  assert.equal(now.payments.length, 1);

  // The reply lost: the retry under the same key gets the answer, nothing more is paid.
  const pay2 = { amount: 50000, source: 'direct', method: 'cash', note: 'tiền lẻ', version: now.version };
  await script(base, { method: 'POST', path: '/api/purchase/po-3/pay', drop_reply: true });
  await assert.rejects(keyed(base, 'POST', '/api/purchase/po-3/pay', pay2, 'pay-2', keeper.token));
  const retried = await keyed(base, 'POST', '/api/purchase/po-3/pay', pay2, 'pay-2', keeper.token);
  assert.equal(retried.status, 200);
  assert.ok(retried.replayed);
  now = await doc();
  assert.equal(now.amount_due, start.amount_due - 250000);
  assert.equal(now.payments.length, 2);

  // A second device still showing the first version: refused with the current copy.
  const stale = await keyed(base, 'POST', '/api/purchase/po-3/pay', { ...pay, amount: 1000 }, 'pay-3', keeper.token);
  assert.equal(stale.status, 409);
  assert.equal(stale.data.code, 'stale_version');
  assert.equal(stale.data.current.amount_due, now.amount_due);

  const cashier = await login('1357', 'thungan.lan');
  const refusals = [
    ['no key', { ...pay2, version: undefined }, null, keeper, 400],
    ['zero', { ...pay2, amount: 0, version: undefined }, 'k-z', keeper, 400],
    ['text amount', { ...pay2, amount: '1000', version: undefined }, 'k-t', keeper, 400],
    ['drawer by transfer', { ...pay2, source: 'drawer', method: 'transfer', version: undefined }, 'k-d', keeper, 400],
    ['drawer without the right', { ...pay2, source: 'drawer', version: undefined }, 'k-dr', keeper, 403],
    ['unknown source', { ...pay2, source: 'bank', version: undefined }, 'k-s', keeper, 400],
    ['more than owed', { ...pay2, amount: now.amount_due + 1, version: now.version }, 'k-m', keeper, 409],
    ['no warehouse right', { ...pay2, version: undefined }, 'k-c', cashier, 403],
    ['draft receipt', { ...pay2, version: 1 }, 'k-r', keeper, 409, 'po-1'],
    ['cancelled receipt', { ...pay2, version: 1 }, 'k-x', keeper, 409, 'po-8'],
  ];
  for (const [name, body, key, who, status, id = 'po-3'] of refusals) {
    const r = await keyed(base, 'POST', `/api/purchase/${id}/pay`, body, key, who.token);
    assert.equal(r.status, status, `${name}: ${JSON.stringify(r.data)}`);
  }
  assert.equal((await doc()).amount_due, now.amount_due);
  // From the cash drawer by someone who may take cash out of it.
  const admin = await login('1234', 'admin');
  const drawer = await keyed(base, 'POST', '/api/purchase/po-3/pay', { amount: 1000, source: 'drawer', method: 'cash', note: '', version: now.version }, 'pay-d', admin.token);
  assert.equal(drawer.status, 200, JSON.stringify(drawer.data));
  now = await doc();
  // The whole rest paid: the receipt owes nothing and the debt banner drops the supplier.
  const rest = await keyed(base, 'POST', '/api/purchase/po-3/pay', { amount: now.amount_due, source: 'direct', method: 'cash', note: '', version: now.version }, 'pay-4', keeper.token);
  assert.equal(rest.data.amount_due, 0);
  const summary = (await call('GET', '/api/purchase?status=&q=', undefined, keeper)).data.summary;
  assert.equal(summary.suppliers.find((s) => s.supplier_name === 'Công ty Phin Việt'), undefined);
});

test('purchase form: a draft created once per key, rewritten on its version, completed into stock and cost', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  // The suppliers come from the contacts register; one made there is one the form can save with.
  const partners = await call('GET', '/api/partners?type=supplier&q=', undefined, keeper);
  assert.equal(partners.status, 200);
  assert.ok(partners.data.partners.some((p) => p.id === 'p-ncc-ca-phe'));
  const made = await keyed(base, 'POST', '/api/partners', { name: 'Chợ Bình Điền', phone: '0909 000 111', company: '', partner_type: 'supplier' }, 'sup-1', (await login('1234', 'admin')).token);
  assert.equal(made.status, 200, JSON.stringify(made.data));

  // A new SKU for a line that matched nothing.
  const sku = await keyed(base, 'POST', '/api/skus', { code: 'NEW-1', barcode: '', name: 'Bột cacao 500g', unit: 'gói', cost: 0, price: 90000, warehouse_id: 'wh-sala', opening_stock: 0 }, 'sku-1', keeper.token);
  assert.equal(sku.status, 201, JSON.stringify(sku.data));
  const skuId = sku.data.id;
  const entry = await call('POST', '/api/warehouse/price-book/entry', { book_id: 'pb-si', sku_id: skuId, price: 140000, version: 0 }, keeper);
  assert.equal(entry.status, 200, JSON.stringify(entry.data));
  for (const [bad, status] of [[{ book_id: 'pb-q1-si', sku_id: skuId, price: 1, version: 1 }, 404], [{ book_id: 'pb-si', sku_id: 'sku-none', price: 1, version: 1 }, 404],
    [{ book_id: 'pb-si', sku_id: skuId, price: -1, version: 1 }, 400]]) {
    assert.equal((await call('POST', '/api/warehouse/price-book/entry', bad, keeper)).status, status, JSON.stringify(bad));
  }
  assert.equal((await keyed(base, 'POST', '/api/skus', { code: 'new-1', name: 'Trùng mã', unit: 'gói', price: 1, warehouse_id: 'wh-sala' }, 'sku-2', keeper.token)).status, 409);
  assert.equal((await keyed(base, 'POST', '/api/skus', { code: 'X', name: 'Bếp', unit: 'kg', price: 1, warehouse_id: 'wh-sala-bep' }, 'sku-3', keeper.token)).status, 400);

  const body = {
    supplier_id: made.data.id, supplier_name_manual: '', warehouse_id: 'wh-sala', note: ' Giao sáng ',
    lines: [
      { item_type: 'sku', item_id: skuId, name: 'Bột cacao 500g', unit: 'gói', uom: 'gói', qty: 40, unit_cost: 175, lot_no: 'L1', expiry_date: '2027-01-31' },
      { item_type: 'sku', item_id: '', name: 'Chưa khớp', unit: '', uom: '', qty: 1, unit_cost: 5 },
    ],
    vat_amount: 0, invoice_no: 'HD-9',
  };
  // Double press and a lost reply: one draft per key.
  const [a, b] = await Promise.all([
    keyed(base, 'POST', '/api/purchase', body, 'po-new-1', keeper.token),
    keyed(base, 'POST', '/api/purchase', body, 'po-new-1', keeper.token),
  ]);
  assert.equal(a.status, 200, JSON.stringify(a.data));
  assert.equal(a.data.id, b.data.id);
  await script(base, { method: 'POST', path: '/api/purchase', drop_reply: true });
  await assert.rejects(keyed(base, 'POST', '/api/purchase', body, 'po-new-2', keeper.token));
  const again = await keyed(base, 'POST', '/api/purchase', body, 'po-new-2', keeper.token);
  assert.ok(again.replayed);
  const list = (await call('GET', '/api/purchase?status=draft&q=', undefined, keeper)).data.orders;
  assert.equal(list.filter((d) => d.invoice_no === 'HD-9').length, 2);
  assert.equal(a.data.supplier_name, 'Chợ Bình Điền');
  assert.equal(a.data.note, 'Giao sáng');

  // Rewritten on its version; a second device on the old version is refused with the current copy.
  const draft = a.data;
  const fixed = { ...body, id: draft.id, version: draft.version, lines: [body.lines[0]] };
  const saved = await call('POST', '/api/purchase', fixed, keeper);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.equal(saved.data.lines.length, 1);
  const stale = await call('POST', '/api/purchase', { ...fixed, note: 'máy kia' }, keeper);
  assert.equal(stale.status, 409);
  assert.equal(stale.data.code, 'stale_version');

  const done = await keyed(base, 'POST', `/api/purchase/${draft.id}/complete`, { warehouse_id: 'wh-sala', version: saved.data.version }, 'done-1', keeper.token);
  assert.equal(done.status, 200, JSON.stringify(done.data));
  const skus = (await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper)).data;
  const row = skus.find((s) => s.id === skuId);
  assert.equal(row.stock, 40);
  assert.equal(row.cost, 175);
  assert.equal(row.code, 'NEW-1');
  // A completed document is not rewritten.
  assert.equal((await call('POST', '/api/purchase', { ...fixed, version: done.data.version }, keeper)).status, 409);

  const refusals = [
    [{ ...body, supplier_id: null, supplier_name_manual: '' }, 400],
    [{ ...body, lines: [] }, 400],
    [{ ...body, lines: [{ ...body.lines[0], qty: 0 }] }, 400],
    [{ ...body, lines: [{ ...body.lines[0], unit_cost: -1 }] }, 400],
    [{ ...body, supplier_id: 'sup-none' }, 404],
    [{ ...body, warehouse_id: 'wh-q1' }, 404],
  ];
  let n = 0;
  for (const [bad, status] of refusals) assert.equal((await keyed(base, 'POST', '/api/purchase', bad, `bad-${++n}`, keeper.token)).status, status, JSON.stringify(bad));
  const ret = await keyed(base, 'POST', '/api/purchase-returns', { supplier_id: 'sup-ea-tu', warehouse_id: 'wh-sala', note: '', lines: [body.lines[0]], vat_refund: 0 }, 'ret-1', keeper.token);
  assert.equal(ret.status, 200);
  assert.equal(ret.data.lines[0].lot_no, undefined);
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await keyed(base, 'POST', '/api/purchase', body, 'by-cashier', cashier.token)).status, 403);
  assert.equal((await call('POST', '/api/purchase', body)).status, 401);
});

test('a receipt line in a pack moves the base units it holds into stock, at the cost of one unit', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const coca = async () => (await call('GET', '/api/skus?warehouse_id=wh-sala', undefined, keeper)).data.find((s) => s.id === 'sku-coca');
  const before = await coca();
  const lines = [
    { item_type: 'sku', item_id: 'sku-coca', name: 'Coca-Cola lon 330ml', unit: 'thùng', qty: 2, unit_cost: 150000 },
    { item_type: 'sku', item_id: 'sku-coca', name: 'Coca-Cola lon 330ml', unit: 'lon', qty: 4, unit_cost: 7000 },
  ];
  const draft = await keyed(base, 'POST', '/api/purchase', { supplier_id: 'p-ncc-ca-phe', warehouse_id: 'wh-sala', lines, vat_amount: 0 }, 'pack-1', keeper.token);
  assert.equal(draft.status, 200, JSON.stringify(draft.data));
  const done = await keyed(base, 'POST', `/api/purchase/${draft.data.id}/complete`, { warehouse_id: 'wh-sala', version: draft.data.version }, 'pack-2', keeper.token);
  assert.equal(done.status, 200, JSON.stringify(done.data));
  const after = await coca();
  assert.equal(after.stock, before.stock + 2 * 24 + 4);
  // 96 cans at 7 000đ, 48 at 6 250đ, then 4 at 7 000đ.
  const mid = Math.round((before.stock * before.cost + 48 * 6250) / (before.stock + 48));
  assert.equal(after.cost, Math.round(((before.stock + 48) * mid + 4 * 7000) / (before.stock + 52)));
  assert.equal(done.data.lines[0].qty, 2);
  assert.equal(done.data.lines[0].unit, 'thùng');
});
