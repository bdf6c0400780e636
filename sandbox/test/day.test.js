'use strict';
// One table-service day against the sandbox, through HTTP and the real-time socket, and the answers
// a careful server gives to bad requests. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');

const start = startTestSandbox;

function client(base) {
  const call = async (method, path, body, { token, branch = 'sala', raw } = {}) => {
    const headers = { 'content-type': 'application/json' };
    if (token) headers['x-auth-token'] = token;
    if (branch) headers['x-branch-id'] = branch;
    const res = await fetch(base + path, { method, headers, body: raw !== undefined ? raw : body === undefined ? undefined : JSON.stringify(body) });
    const type = res.headers.get('content-type') || '';
    const data = type.includes('json') ? await res.json() : Buffer.from(await res.arrayBuffer());
    return { status: res.status, data, type };
  };
  const login = async (pin, username = '', branch = 'sala') => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: branch });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { call, login };
}

// Collects the events a till's socket hears.
async function listen(base, { branch, token }) {
  const socket = io(base, { auth: { branch, token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match = () => true, timeoutMs = 3000) => new Promise((resolve, reject) => {
    const found = heard.find((h) => h.event === event && match(h.payload));
    if (found) return resolve(found.payload);
    const timer = setTimeout(() => {
      socket.offAny(onAny);
      reject(new Error(`no ${event} within ${timeoutMs} ms; heard ${heard.map((h) => h.event).join(', ')}`));
    }, timeoutMs);
    const onAny = (e, p) => {
      if (e === event && match(p)) {
        clearTimeout(timer);
        socket.offAny(onAny);
        resolve(p);
      }
    };
    socket.onAny(onAny);
  });
  return { socket, heard, waitFor, of: (event) => heard.filter((h) => h.event === event).map((h) => h.payload) };
}

test('a table-service day: sign in, shift, table, items, kitchen, payment once, history, close', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call, login } = client(base);
  const control = (path, body) => call('POST', `/__sandbox${path}`, body);
  await control('/print/config', { auto: false });

  const token = await login('1357');
  const as = { token };
  const till = await listen(base, { branch: 'sala', token });
  t.after(() => till.socket.close());

  // The branch starts the day without a shift; opening one takes the count.
  let r = await call('GET', '/api/shifts/current', undefined, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.shift, null);
  assert.ok(r.data.opening_suggestion > 0);
  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2, 100000: 5 }, opening_cash: 1500000, cash_manual: true }, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const shiftEvent = await till.waitFor('shift:updated');
  assert.equal(shiftEvent._rt.branch_id, 'sala');
  assert.equal(shiftEvent._rt.entity, 'shift');

  // An empty table, then a first save: the unavailable dish is skipped by its index.
  r = await call('GET', '/api/tables', undefined, as);
  const table = r.data.find((x) => x.id === 't-a5');
  assert.equal(table.status, 'empty');
  r = await call('POST', '/api/orders', {
    table_id: 't-a5', source: 'cashier',
    items: [
      { menu_item_id: 'm-pho-bo', qty: 2, note: 'ít hành', mods: [{ name: 'Tô lớn', price: 10000 }] },
      { menu_item_id: 'm-bun-cha', qty: 1, note: '', mods: [] },
      { menu_item_id: 'm-cf-sua', qty: 2, note: '', mods: [] },
    ],
  }, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  assert.deepEqual(order.skipped_items.map((s) => s.index), [1]);
  assert.match(order.skipped_items[0].reason, /tạm hết/);
  assert.equal(order.items.length, 2);
  assert.ok(order.items.every((l) => l.id && l.status === 'pending_confirm'));
  assert.equal(order.items[0].unit_price, 75000);
  const total = 2 * 75000 + 2 * 29000;
  assert.equal(order.total, total);

  // A second save adds to the same order; the floor shows it in use.
  r = await call('POST', '/api/orders', { id: order.id, table_id: 't-a5', source: 'cashier', items: [{ menu_item_id: 'm-flan', qty: 1, note: '', mods: [] }] }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.id, order.id);
  assert.equal(r.data.items.length, 3);
  // The new line leads, so the till pairs it with the line it sent.
  assert.equal(r.data.items[0].menu_item_id, 'm-flan');
  const grand = total + 25000;
  r = await call('GET', '/api/tables/t-a5', undefined, as);
  assert.equal(r.data.status, 'serving');
  assert.equal(r.data.active_order_id, order.id);
  assert.equal(r.data.active_order_total, grand);
  const tableEvents = till.of('table:updated').filter((p) => p.table_id === 't-a5');
  assert.ok(tableEvents.length >= 2);
  const versions = tableEvents.map((p) => p._rt.version);
  assert.deepEqual(versions, [...versions].sort((a, b) => a - b));
  assert.equal(new Set(versions).size, versions.length, 'versions rise');

  // Paying before the kitchen has the lines is refused.
  r = await call('POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: grand, reference: '' }], idempotency_key: 'early' }, as);
  assert.equal(r.status, 409);

  // Confirm: the lines go to the kitchen and its tickets print.
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, as);
  assert.equal(r.status, 200);
  assert.ok(r.data.items.every((l) => l.status === 'new'));
  await till.waitFor('order:item', (p) => p.order_id === order.id);
  r = await call('GET', '/api/kds/all', undefined, as);
  assert.equal(r.data.filter((k) => k.order_id === order.id).length, 3);

  // Pay twice with one key: one payment, the second answer a replay of the first.
  const pay = {
    lines: [{ method: 'cash', amount: 300000, reference: '' }], voucher_id: null, selected_combos: [], manual_discount: 0,
    customer: null, invoice_customer: null, note: '', idempotency_key: 'retail_1765700000000000',
  };
  const first = await call('POST', `/api/orders/${order.id}/pay`, pay, as);
  assert.equal(first.status, 200, JSON.stringify(first.data));
  assert.equal(first.data.fully_settled, true);
  assert.equal(first.data.idempotent_replay, false);
  assert.equal(first.data.total, grand);
  assert.equal(first.data.change, 300000 - grand);
  assert.equal(first.data.print_status, 'queued');
  const second = await call('POST', `/api/orders/${order.id}/pay`, pay, as);
  assert.equal(second.status, 200);
  assert.equal(second.data.idempotent_replay, true);
  assert.equal(second.data.payment_id, first.data.payment_id);
  const done = await till.waitFor('payment:done', (p) => p.order_id === order.id);
  assert.equal(done.receipt.total, grand);
  assert.equal(till.of('payment:done').filter((p) => p.order_id === order.id).length, 1);
  r = await call('GET', '/api/tables/t-a5', undefined, as);
  assert.equal(r.data.status, 'empty');

  // The receipt prints: queued -> printing -> printed, announced to the branch.
  await control('/print/advance', { job_id: first.data.print_job_ids[0] });
  const printed = await till.waitFor('print:done', (p) => p.payment_id === first.data.payment_id);
  assert.equal(printed.id, first.data.print_job_ids[0]);
  r = await call('GET', `/api/payments/${first.data.payment_id}/print-status`, undefined, as);
  assert.equal(r.data.status, 'printed');

  // History: the bill on top with one payment; the receipt and its text; paging.
  r = await call('GET', '/api/orders/history?limit=200&page=1', undefined, as);
  assert.equal(r.status, 200);
  assert.equal(r.data[0].id, order.id);
  assert.equal(r.data[0].total, grand);
  assert.deepEqual(r.data[0].methods, [{ method: 'cash', amount: 300000 }]);
  const all = r.data.length;
  r = await call('GET', '/api/orders/history?limit=5&page=2', undefined, as);
  assert.equal(r.data.length, Math.min(5, all - 5));
  r = await call('GET', `/api/orders/${order.id}/receipt`, undefined, as);
  assert.equal(r.data.total, grand);
  assert.equal(r.data.change, 300000 - grand);
  assert.match(r.data.total_words, /đồng$/);
  r = await call('GET', `/api/orders/${order.id}/receipt/text?reprint=1`, undefined, as);
  assert.match(r.data.text, /IN LẠI/);

  // The shift report counts the bill once; closing with the expected cash closes the shift.
  r = await call('GET', '/api/shifts/current', undefined, as);
  assert.equal(r.data.report.bill_count, 1);
  assert.equal(r.data.report.cash_sales, grand);
  assert.equal(r.data.report.expected_cash, 1500000 + grand);
  const expected = r.data.report.expected_cash;
  const counts = {};
  let rest = expected;
  for (const d of [500000, 200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000]) {
    counts[d] = Math.floor(rest / d);
    rest -= counts[d] * d;
  }
  r = await call('POST', '/api/shifts/close', { shift_key: 'morning', counts, closing_cash: expected }, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.report.difference, 0);
  r = await call('GET', '/api/shifts/current', undefined, as);
  assert.equal(r.data.shift, null);
  // The bill now belongs to a closed shift.
  r = await call('GET', '/api/orders/history?limit=200&page=1', undefined, as);
  assert.equal(r.data[0].locked, true);
});

test('bad requests are refused and change nothing', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call, login } = client(base);
  const cashier = { token: await login('1357') };
  const waiter = { token: await login('2468') };

  // 401: no token, an unknown one.
  assert.equal((await call('GET', '/api/tables')).status, 401);
  assert.equal((await call('GET', '/api/tables', undefined, { token: 'nope' })).status, 401);
  // 403: a branch the user does not work at; a permission the user lacks.
  let r = await call('GET', '/api/tables', undefined, { ...cashier, branch: 'q1' });
  assert.equal(r.status, 403);
  assert.ok(r.data.error);
  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: false }, waiter);
  assert.equal(r.status, 403);
  // 404: unknown ids.
  assert.equal((await call('GET', '/api/orders/ord-999', undefined, cashier)).status, 404);
  assert.equal((await call('POST', '/api/orders', { table_id: 't-zz', items: [] }, cashier)).status, 404);
  assert.equal((await call('POST', '/api/orders/items/li-999/cancel', { reason: 'x' }, cashier)).status, 404);

  // 400: malformed bodies name the field, and a bad item anywhere saves nothing.
  r = await call('POST', '/api/orders', { table_id: 't-a2', items: 'pho' }, cashier);
  assert.equal(r.status, 400);
  assert.match(r.data.error, /items/);
  r = await call('POST', '/api/orders', { table_id: 't-a2', items: [{ menu_item_id: 'm-pho-bo', qty: 1 }, { menu_item_id: 'm-cf-sua', qty: 0 }] }, cashier);
  assert.equal(r.status, 400);
  assert.match(r.data.error, /items\[1\]\.qty/);
  r = await call('GET', '/api/tables/t-a2', undefined, cashier);
  assert.equal(r.data.status, 'empty');
  assert.equal((await call('POST', '/api/orders', undefined, { ...cashier, raw: '{"table_id":' })).status, 400);
  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 1 }, opening_cash: '500000', cash_manual: true }, cashier);
  assert.equal(r.status, 400);
  assert.match(r.data.error, /opening_cash/);
  r = await call('GET', '/api/orders/history?limit=abc', undefined, cashier);
  assert.equal(r.status, 400);

  // A sent line needs "void" or a manager's PIN: the waiter without it is refused, a wrong PIN too.
  r = await call('POST', '/api/orders', { table_id: 't-a2', items: [{ menu_item_id: 'm-pho-bo', qty: 1 }, { menu_item_id: 'm-cf-sua', qty: 1 }] }, waiter);
  const order = r.data;
  await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, waiter);
  const line = order.items[0].id;
  r = await call('POST', `/api/orders/items/${line}/cancel`, { reason: 'Khách đổi món' }, waiter);
  assert.equal(r.status, 403);
  r = await call('POST', `/api/orders/items/${line}/cancel`, { reason: 'Khách đổi món', pin: '0000' }, waiter);
  assert.equal(r.status, 403);
  r = await call('GET', `/api/orders/${order.id}`, undefined, waiter);
  assert.equal(r.data.items[0].status, 'new');
  r = await call('POST', `/api/orders/items/${line}/cancel`, { reason: 'Khách đổi món', pin: '8642' }, waiter);
  assert.equal(r.status, 200);
  assert.equal(r.data.order.items[0].status, 'cancelled');
  // The kitchen moves it on; a made line needs "void.made", which the cashier lacks.
  const other = order.items[1].id;
  assert.equal((await call('POST', `/api/orders/items/${other}/status`, { status: 'ready' }, cashier)).status, 200);
  assert.equal((await call('POST', `/api/orders/items/${other}/cancel`, { reason: 'x' }, cashier)).status, 403);

  // 409: a stale version, a second shift, a paid bill paid again with another key.
  r = await call('POST', '/api/orders', { id: order.id, table_id: 't-a2', expected_version: 1, items: [{ menu_item_id: 'm-flan', qty: 1 }] }, cashier);
  assert.equal(r.status, 409);
  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: false }, cashier);
  assert.equal(r.status, 200);
  r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: false }, cashier);
  assert.equal(r.status, 409);
  r = await call('POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: 29000 }], idempotency_key: 'a' }, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: 29000 }], idempotency_key: 'b' }, cashier);
  assert.equal(r.status, 409);
  // One key for another order is refused too.
  r = await call('POST', '/api/orders', { table_id: 't-a3', items: [{ menu_item_id: 'm-flan', qty: 1 }] }, cashier);
  r = await call('POST', `/api/orders/${r.data.id}/pay`, { lines: [{ method: 'cash', amount: 25000 }], idempotency_key: 'a' }, cashier);
  assert.equal(r.status, 409);
});

test('partial payment, bank-transfer QR, guests and the world around the till', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call, login } = client(base);
  const control = (path, body) => call('POST', `/__sandbox${path}`, body);
  const as = { token: await login('1357') };
  const till = await listen(base, { branch: 'sala', token: as.token });
  t.after(() => till.socket.close());
  await call('POST', '/api/shifts/open', { shift_key: 'evening', counts: {}, opening_cash: 0, cash_manual: false }, as);

  // A guest orders from the table: the lines wait for staff and ring the till.
  let r = await control('/self-order', { branch: 'sala', table_code: 'S3' });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const orderId = r.data.id;
  await till.waitFor('order:pending', (p) => p.order_id === orderId && !p.confirmed);
  r = await call('GET', '/api/orders/pending-confirmation', undefined, as);
  assert.equal(r.data.length, 1);
  const pending = r.data[0];
  assert.equal(pending.table_code, 'S3');
  assert.equal(pending.items.length, 2);
  r = await call('POST', `/api/orders/${orderId}/reject`, { item_ids: [pending.items[1].id], reason: '   ' }, as);
  assert.equal(r.status, 400);
  r = await call('POST', `/api/orders/${orderId}/reject`, { item_ids: [pending.items[1].id], reason: 'Hết gỏi cuốn' }, as);
  assert.equal(r.status, 200);
  r = await call('POST', `/api/orders/${orderId}/confirm`, { item_ids: [pending.items[0].id] }, as);
  assert.equal(r.status, 200);
  await till.waitFor('order:pending', (p) => p.order_id === orderId && p.confirmed === true);
  assert.deepEqual((await call('GET', '/api/orders/pending-confirmation', undefined, as)).data, []);

  // A staff call shows on the table until the till resolves it by the table's id.
  await control('/staff-call', { branch: 'sala', table_code: 'S3', reason: 'Xin thêm đá' });
  const call1 = await till.waitFor('staff:call');
  assert.equal(call1.table_id, 't-s3');
  assert.equal((await call('GET', '/api/tables/t-s3', undefined, as)).data.call, 'Xin thêm đá');
  assert.equal((await call('POST', '/api/calls/t-s3/resolve', undefined, as)).status, 200);
  assert.equal((await call('GET', '/api/tables/t-s3', undefined, as)).data.call, '');

  // Part of the bill in cash: the order stays open, the table is paying.
  const due = (await call('GET', `/api/orders/${orderId}`, undefined, as)).data.total;
  r = await call('POST', `/api/orders/${orderId}/pay`, { lines: [{ method: 'cash', amount: 20000, reference: '' }], idempotency_key: 'part-1' }, as);
  assert.equal(r.data.fully_settled, false);
  assert.equal(r.data.remaining_due, due - 20000);
  assert.equal((await call('GET', '/api/tables/t-s3', undefined, as)).data.status, 'paying');

  // A QR for a part asks that part, never more than is due; a later QR replaces it.
  for (const [amount, status] of [[5000, 200], [due - 20000 + 1, 400], [0, 400], [1.5, 400]]) {
    r = await call('POST', `/api/orders/${encodeURIComponent(orderId)}/payment-qr`, { method: 'bank', amount }, as);
    assert.equal(r.status, status, `QR of ${amount}`);
    if (status === 200) assert.equal(r.data.amount, amount);
  }

  // The rest by transfer: a real QR picture of the payment text; the bank confirms it.
  r = await call('POST', `/api/orders/${encodeURIComponent(orderId)}/payment-qr`, { method: 'bank' }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.amount, due - 20000);
  assert.match(r.data.qrString, /^000201/);
  assert.ok(r.data.qrString.includes(r.data.reference));
  const png = await fetch(r.data.imageUrl);
  assert.equal(png.headers.get('content-type'), 'image/png');
  assert.deepEqual([...Buffer.from(await png.arrayBuffer()).subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  assert.equal((await call('GET', `/api/orders/${orderId}/payment-intent`, undefined, as)).data.state, 'PENDING');
  r = await control('/payments/mark-paid', { order_id: orderId });
  assert.equal(r.data.fully_settled, true);
  const done = await till.waitFor('payment:done', (p) => p.order_id === orderId);
  assert.equal(done.receipt.total, due);
  assert.equal((await call('GET', `/api/orders/${orderId}/payment-intent`, undefined, as)).data.state, 'PAID');
  r = await call('GET', `/api/orders/${orderId}/receipt`, undefined, as);
  assert.equal(r.data.payment_reconciliation.length, 1);

  // A failing printer is announced, and printing again puts the job back in the queue.
  await control('/print/config', { auto: false });
  r = await call('GET', '/api/print/jobs?limit=50', undefined, as);
  const receiptJob = r.data.jobs.find((j) => j.type === 'receipt' && j.payload.order_id === orderId);
  await control('/print/advance', { job_id: receiptJob.id, outcome: 'failed', error: 'Hết giấy' });
  const failed = await till.waitFor('print:failed', (p) => p.id === receiptJob.id);
  assert.equal(failed.error, 'Hết giấy');
  r = await call('POST', `/api/print/jobs/${receiptJob.id}/print`, undefined, as);
  assert.equal(r.data.status, 'queued');

  // The updater's manifest, its installer and the notification sounds.
  r = await call('GET', '/api/app/version?platform=windows');
  assert.equal(r.data.buildNumber, 196);
  await control('/app-version', { buildNumber: 197, version: '2026.10.01.01', notes: 'Sửa lỗi in' });
  r = await call('GET', '/api/app/version?platform=windows');
  assert.equal(r.data.buildNumber, 197);
  r = await call('GET', r.data.url);
  assert.equal(r.status, 200);
  assert.equal(r.data.subarray(0, 2).toString(), 'MZ');
  r = await call('GET', '/assets/sounds/notifications/Information_Bell.ogg');
  assert.equal(r.status, 200);
  assert.equal(r.data.subarray(0, 4).toString(), 'OggS');
  r = await call('GET', '/assets/menu/m-pho-bo.png');
  assert.equal(r.type, 'image/png');
  assert.equal((await call('GET', '/assets/sounds/notifications/..%2Fpackage.json')).status, 404);

  // Reset brings the seed back.
  await control('/reset', {});
  assert.equal((await call('GET', `/api/orders/${orderId}`, undefined, { token: await login('1357') })).status, 404);
});

test('table operations, promotions, pre-bill, refund and the cash drawer', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call, login } = client(base);
  const as = { token: await login('1357') };
  await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: false }, as);
  const save = async (tableId, items, id) => {
    const r = await call('POST', '/api/orders', { ...(id ? { id } : {}), table_id: tableId, source: 'cashier', items }, as);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };
  const dish = (id, qty = 1) => ({ menu_item_id: id, qty, note: '', mods: [] });

  // Move A1 to the free A6, then merge A6 into A7; moving onto a table in use is refused.
  const a1 = await save('t-a1', [dish('m-com-tam'), dish('m-cf-den')]);
  const a7 = await save('t-a7', [dish('m-bo-luc-lac')]);
  assert.equal((await call('POST', '/api/tables/t-a1/move', { to_table_id: 't-a7' }, as)).status, 409);
  let r = await call('POST', '/api/tables/t-a1/move', { to_table_id: 't-a6' }, as);
  assert.equal(r.data.table_id, 't-a6');
  assert.equal((await call('GET', '/api/tables/t-a1', undefined, as)).data.status, 'empty');
  r = await call('POST', '/api/tables/t-a6/merge', { target_table_id: 't-a7' }, as);
  assert.equal(r.data.table_id, 't-a7');
  assert.equal(r.data.order.items.length, 3);
  assert.equal((await call('GET', `/api/orders/${a1.id}`, undefined, as)).data.status, 'merged');

  // Split two of the three lines off; the split bill stays on the table, paid on its own.
  const lines = r.data.order.items.map((l) => l.id);
  assert.equal((await call('POST', `/api/orders/${a7.id}/split`, { item_ids: lines }, as)).status, 400);
  r = await call('POST', `/api/orders/${a7.id}/split`, { item_ids: lines.slice(1) }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.split.items.length, 2);
  assert.equal(r.data.split.table_id, 't-a7');
  assert.equal(r.data.order.items.length, 1);

  // A discount preview keeps the till's choice on the order; a voucher that does not apply is named.
  const big = await save('t-l4', [dish('m-lau-thai', 1), dish('m-ga-nuong', 2)]);
  assert.deepEqual(big.skipped_items.map((s) => s.index), [0]);
  r = await call('POST', `/api/orders/${big.id}/discount-preview`, { voucher_id: 'v-giam10', manual_discount: 10000.0, selected_combos: [] }, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.subtotal, 238000);
  assert.equal(r.data.breakdown.voucher, 23800);
  assert.equal(r.data.breakdown.manual, 10000);
  assert.equal(r.data.total, 238000 - 23800 - 10000);
  assert.equal((await call('GET', `/api/orders/${big.id}`, undefined, as)).data.discount, 10000);
  r = await call('POST', `/api/orders/${big.id}/discount-preview`, { voucher_id: 'v-tet-2026', manual_discount: 0.0, selected_combos: [] }, as);
  assert.equal(r.status, 400);
  assert.match(r.data.error, /Lì xì Tết/);

  // The pre-bill marks the table; the bill is paid, then deleted with a refund.
  r = await call('POST', `/api/orders/${big.id}/receipt/print`, undefined, as);
  assert.equal(r.data[0].type, 'prebill');
  assert.equal((await call('GET', '/api/tables/t-l4', undefined, as)).data.prebill_printed, 1);
  await call('POST', `/api/orders/${big.id}/confirm`, { item_ids: [] }, as);
  // "manual_discount" is the bill's whole manual discount, not one more on top of the kept one.
  r = await call('POST', `/api/orders/${big.id}/pay`, { lines: [{ method: 'visa', amount: 204200, reference: 'POS-1' }], voucher_id: 'v-giam10', selected_combos: [], manual_discount: 10000, idempotency_key: 'k-big' }, as);
  assert.equal(r.data.fully_settled, true, JSON.stringify(r.data));
  assert.equal(r.data.total, 204200);
  assert.equal(r.data.change, 0);
  r = await call('POST', `/api/orders/${big.id}/refund`, { reason: 'Khách trả lại', pin: '', idempotency_key: 'rf-big' }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.refunded_amount, 204200);
  // A retry with the same key (its reply was lost) answers the first refund and refunds nothing more.
  r = await call('POST', `/api/orders/${big.id}/refund`, { reason: 'Khách trả lại', pin: '', idempotency_key: 'rf-big' }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.idempotent_replay, true);
  assert.equal(r.data.refunded_amount, 204200);
  assert.equal((await call('POST', `/api/orders/${big.id}/refund`, { reason: 'lần hai', pin: '' }, as)).status, 409);
  r = await call('GET', '/api/orders/history?limit=200&page=1', undefined, as);
  assert.equal(r.data.find((x) => x.id === big.id).return_status, 'FULL');

  // Money already taken blocks clearing a table, unless it is refunded under a manager's PIN.
  const s1 = await save('t-s1', [dish('m-st-bo')]);
  await call('POST', `/api/orders/${s1.id}/confirm`, { item_ids: [] }, as);
  await call('POST', `/api/orders/${s1.id}/pay`, { lines: [{ method: 'cash', amount: 20000 }], idempotency_key: 'k-s1' }, as);
  r = await call('POST', '/api/tables/t-s1/reset', { reason: '' }, as);
  assert.equal(r.status, 409);
  assert.match(r.data.error, /đã ghi nhận/);
  r = await call('POST', '/api/tables/t-s1/reset', { reason: 'khách bỏ về', refund_paid: true, security_pin: '1357' }, as);
  assert.equal(r.status, 403);
  r = await call('POST', '/api/tables/t-s1/reset', { reason: 'khách bỏ về', refund_paid: true, security_pin: '8642' }, as);
  assert.equal(r.status, 200);
  assert.equal(r.data.refunded_amount, 20000);
  assert.equal((await call('GET', '/api/tables/t-s1', undefined, as)).data.status, 'empty');

  // Cash drawer: a payout, then its reimbursement; each key is honoured once.
  await call('POST', `/api/orders/${a7.id}/confirm`, { item_ids: [] }, as);
  await call('POST', `/api/orders/${a7.id}/pay`, { lines: [{ method: 'cash', amount: 200000 }], idempotency_key: 'k-a7' }, as);
  const expense = { amount: 50000, occurred_at: '2026-12-14T03:00:00.000Z', counterparty: 'Chợ Thủ Đức', reason: 'Mua đá viên', product: 'Đá viên 2 bao', invoice_image: '', note: '', idempotency_key: 'ce_1_1' };
  r = await call('POST', '/api/cash-drawer/expense', expense, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const again = await call('POST', '/api/cash-drawer/expense', expense, as);
  assert.equal(again.data.idempotent_replay, true);
  r = await call('GET', '/api/cash-drawer/current', undefined, as);
  assert.equal(r.data.entries.length, 1);
  assert.equal(r.data.reimbursable_expenses[0].outstanding_amount, 50000);
  const before = r.data.summary.expected_cash;
  const payout = r.data.reimbursable_expenses[0].id;
  r = await call('POST', '/api/cash-drawer/reimbursement', { amount: 60000, occurred_at: '2026-12-14T05:00:00.000Z', counterparty: 'Kế toán', note: '', reimburses_entry_ids: [payout], idempotency_key: 'cr_1_1' }, as);
  assert.equal(r.status, 400);
  r = await call('POST', '/api/cash-drawer/reimbursement', { amount: 50000, occurred_at: '2026-12-14T05:00:00.000Z', counterparty: 'Kế toán', note: '', reimburses_entry_ids: [payout], idempotency_key: 'cr_1_1' }, as);
  assert.equal(r.status, 200);
  r = await call('GET', '/api/cash-drawer/current', undefined, as);
  assert.equal(r.data.summary.expected_cash, before + 50000);
  assert.equal(r.data.reimbursable_expenses.length, 0);
  assert.equal(r.data.entries[1].linked_expense_title, 'Đá viên 2 bao');
});

test('a bill whose lines were all cancelled frees its table and takes new lines again', async (t) => {
  const { base, stop } = await start();
  t.after(stop);
  const { call, login } = client(base);
  const as = { token: await login('1357') };
  let r = await call('POST', '/api/orders', { table_id: 't-l2', items: [{ menu_item_id: 'm-cf-den', qty: 1 }] }, as);
  const order = r.data;
  r = await call('POST', `/api/orders/items/${order.items[0].id}/cancel`, { reason: 'Nhân viên hủy' }, as);
  assert.equal(r.data.order.status, 'void');
  assert.equal((await call('GET', '/api/tables/t-l2', undefined, as)).data.status, 'empty');
  r = await call('POST', '/api/orders', { id: order.id, table_id: 't-l2', items: [{ menu_item_id: 'm-bac-xiu', qty: 1 }] }, as);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.id, order.id);
  assert.equal(r.data.status, 'open');
  assert.equal((await call('GET', '/api/tables/t-l2', undefined, as)).data.active_order_id, order.id);
});
