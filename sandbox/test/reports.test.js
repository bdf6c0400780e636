'use strict';
// The report centre: what the catalogue offers, previews computed from real sales, stock and
// expenses, the store-day bounds (UTC+7), the exported files read back by other programs (openpyxl,
// pdftoppm) and the refusals. Run: node --test test/reports.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFile } = require('child_process');
const { promisify } = require('util');

// Asynchronous, so the sandbox in this process keeps serving (a blocked loop drops kept-alive sockets).
const run = async (cmd, args) => (await promisify(execFile)(cmd, args, { maxBuffer: 1 << 24 })).stdout.toString();
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { Reports, rangeOf } = require('../lib/reports');
const { businessDay } = require('../lib/util');

// Debian's python3, which has openpyxl (scripts/setup-deps).
const PYTHON = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const today = () => businessDay(new Date().toISOString());

async function sellAtTill(call, till) {
  let r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', '/api/orders', {
    table_id: 't-a5', source: 'cashier',
    items: [{ menu_item_id: 'm-pho-bo', qty: 2, note: '', mods: [] }, { menu_item_id: 'm-cf-sua', qty: 3, note: '', mods: [] }],
  }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', `/api/orders/${order.id}/pay`, { lines: [{ method: 'cash', amount: 1000000, reference: '' }], idempotency_key: 'rep-1' }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  return { order, total: r.data.total };
}

test('the catalogue: groups, reports and branches for a manager; no report without the right', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  let r = await call('GET', '/api/reports/catalog?lang=vi', undefined, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(r.data.groups.map((g) => g.key), ['sales', 'stock', 'finance']);
  assert.deepEqual(r.data.reports.map((x) => x.key), ['sales_by_day', 'sales_by_item', 'sales_by_payment', 'stock_on_hand', 'cash_flow']);
  assert.ok(r.data.reports.every((x) => x.label && x.group && x.description));
  assert.deepEqual(r.data.branches.map((b) => b.id), ['sala', 'q1']);
  assert.equal(r.data.default_branch_id, 'sala');
  r = await call('GET', '/api/reports/catalog?lang=en', undefined, manager);
  assert.equal(r.data.reports[1].label, 'Sales by item');

  const cashier = await login('1357', 'thungan.lan');
  r = await call('GET', '/api/reports/catalog?lang=vi', undefined, cashier);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.reports, []);
  assert.deepEqual(r.data.branches.map((b) => b.id), ['sala']);
  r = await call('GET', '/api/reports/preview?type=sales_by_item&period=day', undefined, cashier);
  assert.equal(r.status, 403);
  r = await call('GET', '/api/reports/export?type=sales_by_item&format=pdf&period=day', undefined, cashier);
  assert.equal(r.status, 403);
  r = await call('GET', '/api/reports/catalog', undefined, {});
  assert.equal(r.status, 401);
});

test('a sale at a till appears in today\'s reports', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const till = await login('1357', 'thungan.lan');
  const preview = async (type, extra = '') => {
    const r = await call('GET', `/api/reports/preview?type=${type}&lang=vi&period=day${extra}`, undefined, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data;
  };

  let items = await preview('sales_by_item');
  assert.deepEqual(items.sections[0].rows, []);
  assert.equal(items.range.from, today());

  const { order, total } = await sellAtTill(call, till);
  items = await preview('sales_by_item');
  const rows = Object.fromEntries(items.sections[0].rows.map((x) => [x.item, x]));
  const pho = order.items.find((l) => l.menu_item_id === 'm-pho-bo');
  assert.deepEqual(rows[pho.name], { item: pho.name, qty: 2, revenue: pho.unit_price * 2 });
  assert.equal(rows[order.items.find((l) => l.menu_item_id === 'm-cf-sua').name].qty, 3);
  assert.equal(items.title, 'Bán hàng theo món');
  assert.deepEqual(items.sections[0].columns.map((c) => [c.key, c.align, c.format]), [['item', 'left', 'text'], ['qty', 'right', 'int'], ['revenue', 'right', 'money']]);

  const days = await preview('sales_by_day');
  assert.deepEqual(days.sections[0].rows, [{ date: today(), bills: 1, revenue: total }]);
  const methods = await preview('sales_by_payment');
  assert.deepEqual(methods.sections[0].rows, [{ method: 'Tiền mặt', payments: 1, amount: total }]);

  // Yesterday's seeded bills are not today's; asked by date they are there.
  const yesterday = businessDay(new Date(Date.now() - 24 * 3600 * 1000).toISOString());
  const past = await preview('sales_by_day', `&from=${yesterday}&to=${yesterday}`);
  assert.equal(past.sections[0].rows.length, 1);
  assert.equal(past.sections[0].rows[0].date, yesterday);
  assert.ok(past.sections[0].rows[0].bills > 0);

  // Every branch: the other branch's seeded bills join in.
  const sala = await preview('sales_by_day', `&from=${yesterday}`);
  const all = await preview('sales_by_day', `&from=${yesterday}&branch_ids=all`);
  assert.deepEqual(all.branch_ids, ['sala', 'q1']);
  assert.ok(all.sections[0].rows[0].bills > sala.sections[0].rows[0].bills);

  // Cash flow: the sale comes in; a drawer payout and a recorded expense go out, each once.
  const shift = sandbox.pos.openShift('sala');
  sandbox.pos.drawer.push({ id: 'cd-x1', branch_id: 'sala', shift_id: shift.id, kind: 'expense', amount: 50000, occurred_at: new Date().toISOString(), counterparty: 'Chợ', reason: 'Mua đá', product: 'Đá viên', created_at: new Date().toISOString() });
  sandbox.pos.expenses = [
    { id: 'ex-1', branch_id: 'sala', amount: 30000, category_name: 'Vật tư', source: 'drawer', method: 'cash', payee: 'Chợ', spent_at: new Date().toISOString(), drawer_entry_id: 'cd-x1-linked', deleted: false },
    { id: 'ex-2', branch_id: 'sala', amount: 99000, category_name: 'Điện', source: 'direct', method: 'bank', payee: 'EVN', spent_at: new Date().toISOString(), drawer_entry_id: null, deleted: true },
    { id: 'ex-3', branch_id: 'q1', amount: 77000, category_name: 'Điện', source: 'direct', method: 'bank', payee: 'EVN', spent_at: new Date().toISOString(), drawer_entry_id: null, deleted: false },
  ];
  sandbox.pos.drawer.push({ id: 'cd-x1-linked', branch_id: 'sala', shift_id: shift.id, kind: 'expense', amount: 30000, occurred_at: new Date().toISOString(), counterparty: 'Chợ', reason: 'Vật tư', product: '', created_at: new Date().toISOString() });
  const flow = await preview('cash_flow');
  assert.deepEqual(flow.sections[0].rows, [{ source: 'Tiền mặt', amount: total }]);
  assert.deepEqual(flow.sections[1].rows.map((x) => x.amount).sort((a, b) => a - b), [30000, 50000]);
  assert.deepEqual(flow.summary.map((s) => s.value), [`${total.toLocaleString('de-DE')}đ`, '80.000đ', `${(total - 80000).toLocaleString('de-DE')}đ`]);

  // Stock on hand reads the live levels.
  sandbox.pos.skuStock.set('sku-cf-hat-250', 7);
  const stock = await preview('stock_on_hand');
  const bean = stock.sections[0].rows.find((x) => x.name === 'Cà phê hạt Robusta 250g');
  assert.equal(bean.qty, 7);
  assert.equal(bean.warehouse, 'Kho Sala');
  assert.ok(stock.sections[0].rows.every((x) => x.warehouse !== 'Kho Quận 1'));
});

test('store days run from 00:00 to 24:00 UTC+7', () => {
  // 2026-12-16 10:00 in the store.
  const now = Date.parse('2026-12-16T03:00:00Z');
  const cases = [
    ['day', '', '', '2026-12-16', '2026-12-16'],
    ['week', '', '', '2026-12-14', '2026-12-16'],
    ['month', '', '', '2026-12-01', '2026-12-16'],
    ['quarter', '', '', '2026-10-01', '2026-12-16'],
    ['year', '', '', '2026-01-01', '2026-12-16'],
    ['day', '2026-12-01', '2026-12-03', '2026-12-01', '2026-12-03'],
    ['month', '', '2026-11-20', '2026-11-20', '2026-11-20'],
    ['day', '2026-12-20', '', '2026-12-20', '2026-12-20'],
  ];
  for (const [period, from, to, fromDay, toDay] of cases) {
    const r = rangeOf(period, from, to, now);
    assert.deepEqual([r.fromDay, r.toDay], [fromDay, toDay], `${period} ${from} ${to}`);
    assert.equal(new Date(r.startAt).toISOString(), new Date(Date.parse(`${fromDay}T00:00:00+07:00`)).toISOString());
    assert.equal(r.endAt - Date.parse(`${toDay}T00:00:00+07:00`), 24 * 3600 * 1000);
  }
  // Just after midnight in the store is already the next store day, though still the day before in UTC.
  assert.equal(rangeOf('day', '', '', Date.parse('2026-12-16T17:30:00Z')).fromDay, '2026-12-17');

  const pay = (at, amount) => ({ branch_id: 'sala', method: 'cash', amount, change: 0, created_at: at, kind: 'sale' });
  const pos = {
    payments: [pay('2026-12-15T16:59:59.999Z', 1), pay('2026-12-15T17:00:00.000Z', 10), pay('2026-12-16T16:59:59.999Z', 100), pay('2026-12-16T17:00:00.000Z', 1000)],
    orders: new Map(), activeLines: () => [], drawer: [], skuStock: new Map(), methodKind: () => 'cash',
  };
  const reports = new Reports(pos, { data: { branches: [] } });
  const report = reports.preview({ type: 'sales_by_day', period: 'day', from: '2026-12-16', to: '2026-12-16', branchIds: ['sala'], lang: 'vi', now });
  assert.deepEqual(report.sections[0].rows, [{ date: '2026-12-16', bills: 0, revenue: 110 }]);
  const two = reports.preview({ type: 'sales_by_day', period: 'day', from: '2026-12-15', to: '2026-12-17', branchIds: ['sala'], lang: 'vi', now });
  assert.deepEqual(two.sections[0].rows.map((x) => [x.date, x.revenue]), [['2026-12-15', 1], ['2026-12-16', 110], ['2026-12-17', 1000]]);
});

test('exports: the workbook read back by openpyxl equals the preview, the PDF renders, the page escapes', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const till = await login('1357', 'thungan.lan');
  await sellAtTill(call, till);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'reports-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));

  const exported = [];
  for (const type of ['sales_by_item', 'stock_on_hand', 'cash_flow']) {
    const query = `type=${type}&lang=vi&period=day`;
    const preview = (await call('GET', `/api/reports/preview?${query}`, undefined, manager)).data;
    for (const format of ['xlsx', 'gsheet']) {
      const r = await call('GET', `/api/reports/export?${query}&format=${format}`, undefined, manager);
      assert.equal(r.status, 200, String(r.data));
      assert.match(r.type, /spreadsheetml/);
      const file = path.join(dir, `${type}-${format}.xlsx`);
      fs.writeFileSync(file, r.data);
      exported.push({ type, preview, file });
    }
  }
  // One python reads every workbook: loading openpyxl costs more than reading one.
  const books = JSON.parse(await run(PYTHON, ['-c', `
import json, sys, openpyxl
books = [openpyxl.load_workbook(f) for f in sys.argv[1:]]
print(json.dumps([[[[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in book.worksheets] for book in books], default=str))
`, ...exported.map((e) => e.file)]));
  assert.equal(books.length, exported.length);
  exported.forEach(({ type, preview }, b) => {
    const read = books[b];
    assert.equal(read[0][0][0], preview.title);
    assert.equal(read.length, 1 + preview.sections.length);
    preview.sections.forEach((sec, i) => {
      const sheet = read[i + 1];
      assert.deepEqual(sheet[0], sec.columns.map((c) => c.label));
      assert.deepEqual(sheet.slice(1), sec.rows.map((row) => sec.columns.map((c) => row[c.key] ?? null)), `${type} ${sec.title}`);
    });
  });

  const r = await call('GET', '/api/reports/export?type=sales_by_item&lang=vi&period=day&format=pdf', undefined, manager);
  assert.equal(r.status, 200, String(r.data));
  assert.equal(r.type, 'application/pdf');
  assert.equal(r.data.subarray(0, 5).toString(), '%PDF-');
  const pdfFile = path.join(dir, 'baocao.pdf');
  fs.writeFileSync(pdfFile, r.data);
  await run('pdftoppm', ['-png', '-r', '40', pdfFile, path.join(dir, 'page')]);
  assert.ok(fs.readdirSync(dir).some((f) => f.startsWith('page') && f.endsWith('.png')));
  const text = await run('pdftotext', [pdfFile, '-']);
  assert.match(text, /Bán hàng theo món/);
  assert.match(text, /Phở/);

  const page = await call('GET', '/api/reports/export?type=sales_by_item&lang=vi&period=day&format=html', undefined, manager);
  assert.equal(page.status, 200);
  assert.match(page.type, /text\/html/);
  const html = page.data.toString('utf8');
  assert.match(html, /<h1>Bán hàng theo món<\/h1>/);
  assert.ok(!/<script/i.test(html));
});

test('refusals change nothing and say why', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const q1 = await login('6420', 'quanly.duc', 'q1');
  const cases = [
    [manager, 'preview?type=nope&period=day', 404],
    [manager, 'preview?period=day', 400],
    [manager, 'preview?type=sales_by_day&period=decade', 400],
    [manager, 'preview?type=sales_by_day&period=day&from=2026-02-30', 400],
    [manager, 'preview?type=sales_by_day&period=day&from=2019-12-31', 400],
    [manager, 'preview?type=sales_by_day&period=day&to=2100-01-02', 400],
    [manager, 'preview?type=sales_by_day&period=day&from=2026-03-02&to=2026-03-01', 400],
    [manager, 'preview?type=sales_by_day&period=day&branch_ids=nowhere', 400],
    [q1, 'preview?type=sales_by_day&period=day&branch_ids=sala', 403],
    [q1, 'preview?type=sales_by_day&period=day&branch_ids=q1,sala', 403],
    [manager, 'export?type=sales_by_day&period=day&format=exe', 400],
    [manager, 'export?type=sales_by_day&period=day', 400],
  ];
  for (const [who, query, status] of cases) {
    const r = await call('GET', `/api/reports/${query}`, undefined, who);
    assert.equal(r.status, status, query);
    assert.ok(r.data.error, query);
  }
  // The edges of the pickers are accepted.
  const r = await call('GET', '/api/reports/preview?type=sales_by_day&period=day&from=2020-01-01&to=2100-01-01', undefined, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const own = await call('GET', '/api/reports/preview?type=sales_by_day&period=day&branch_ids=q1', undefined, q1);
  assert.equal(own.status, 200);
});
