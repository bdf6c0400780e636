'use strict';
// E-invoices: a VAT request at the counter's checkout becomes an invoice (processing, then issued and
// announced), listed with the sold bills, paged and filtered; its detail and its PDF; the provider
// switched off fails it; who may read. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function einvoiceSetup(t) {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const manager = await login('8642', 'quanly.hoa');
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const sell = (key, invoice) => call('POST', '/api/retail/checkout', {
    client_request_id: key, items: [{ sku_id: 'sku-cf-hat-250', qty: 2 }],
    payments: [{ method: 'cash', amount: 1000000 }], invoice_customer: invoice,
  }, cashier);
  return { base, call, login, cashier, manager, sell };
}

const anPhat = { invoice_request: true, tax_code: '0312345678', company: 'Công ty TNHH Thương mại An Phát', name: 'Chị Hạnh',
  address: '12 Nguyễn Huệ, Quận 1', email: 'ketoan@anphat.example.com', phone: '0283822333' };

const until = async (what, check, ms = 3000) => {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

test('a VAT request at the checkout is issued, announced and listed with its PDF', async (t) => {
  const { base, call, cashier, sell } = await einvoiceSetup(t);
  const socket = io(base, { auth: { branch: 'sala', token: cashier.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  const heard = [];
  socket.on('invoice:issued', (p) => heard.push(p));
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });

  const sale = await sell('vat-1', anPhat);
  assert.equal(sale.status, 200, JSON.stringify(sale.data));
  const orderId = sale.data.order_id;
  const rowOf = async () => (await call('GET', `/api/invoices?q=${encodeURIComponent('an phat')}`, undefined, cashier)).data.items.find((r) => r.order_id === orderId);
  const first = await rowOf();
  // The provider answers a moment later (a slow machine may already have its answer).
  assert.ok(['processing', 'issued'].includes(first.status), first.status);
  assert.equal(first.customer.tax_code, '0312345678');
  assert.equal(first.return_status, 'none');
  assert.equal(first.total, sale.data.total);

  await until('the issue event', () => heard.length === 1);
  assert.equal(heard[0].order_id, orderId);
  const issued = await rowOf();
  assert.equal(issued.status, 'issued');
  assert.equal(issued.invoice_no, heard[0].invoice_no);
  // The same press again is the same sale: still one invoice, and none on its way (a request is
  // listed, processing, as soon as its bill is paid).
  const listed = async (query) => (await call('GET', `/api/invoices?${query}`, undefined, cashier)).data.items.map((r) => r.order_id);
  const anPhatRows = await listed(`q=${encodeURIComponent('an phat')}`);
  assert.equal((await sell('vat-1', anPhat)).data.order_id, orderId);
  assert.deepEqual(await listed(`q=${encodeURIComponent('an phat')}`), anPhatRows);
  assert.deepEqual(await listed('status=processing'), []);

  const detail = await call('GET', `/api/invoices/${orderId}/detail`, undefined, cashier);
  assert.equal(detail.status, 200, JSON.stringify(detail.data));
  const d = detail.data;
  assert.equal(d.bill.einvoice_status, 'issued');
  assert.equal(d.bill.invoice_no, issued.invoice_no);
  assert.equal(d.buyer_snapshot.name, anPhat.company);
  assert.equal(d.item_snapshot.length, 1);
  assert.equal(d.item_snapshot[0].qty, 2);
  assert.equal(d.item_snapshot[0].item_barcode.length > 0, true);
  assert.equal(d.totals.total, sale.data.total);
  assert.deepEqual(d.payment_history.map((p) => p.amount), [sale.data.total]);
  assert.deepEqual(d.timeline.map((e) => e.new_status), ['not_issued', 'processing', 'issued']);
  assert.match(d.bill.lookup_url, /^https:\/\//);

  // The provider's document: fetched without sign-in, a real PDF; another name is nothing.
  const pdf = await fetch(d.bill.pdf_url);
  assert.equal(pdf.status, 200);
  const bytes = Buffer.from(await pdf.arrayBuffer());
  assert.equal(bytes.subarray(0, 5).toString(), '%PDF-');
  assert.match(bytes.toString('latin1'), /%%EOF\n$/);
  assert.equal((await fetch(d.bill.pdf_url.replace(/[0-9a-f]{4}\.pdf$/, '0000.pdf'))).status, 404);
  assert.equal(heard.length, 1);
});

test('the list: bills without a request, paging, the status filter and refusals', async (t) => {
  const { call, login, cashier, manager, sell } = await einvoiceSetup(t);
  const plain = await sell('plain-1', null);
  assert.equal(plain.status, 200);
  const all = (await call('GET', '/api/invoices', undefined, manager)).data;
  assert.equal(all.pages, 1);
  assert.ok(all.total >= 2, 'the seeded day and the new bill');
  assert.equal(all.items[0].order_id, plain.data.order_id, 'newest first');
  assert.equal(all.items[0].status, 'not_issued');
  // The seeded past day carries one issued invoice and one fully refunded bill.
  assert.ok(all.items.some((r) => r.status === 'issued'));
  assert.ok(all.items.some((r) => r.return_status === 'full'));

  const paged = (await call('GET', '/api/invoices?page=2&limit=1', undefined, manager)).data;
  assert.equal(paged.items.length, 1);
  assert.equal(paged.pages, all.total);
  assert.equal(paged.items[0].order_id, all.items[1].order_id);
  const issuedOnly = (await call('GET', '/api/invoices?status=issued', undefined, manager)).data.items;
  assert.ok(issuedOnly.length >= 1 && issuedOnly.every((r) => r.status === 'issued'));

  const cases = [
    ['a page of 0', '/api/invoices?page=0', manager, 400],
    ['an unknown status', '/api/invoices?status=lost', manager, 400],
    ['a waiter may not read', '/api/invoices', await login('2468', 'phucvu.minh'), 403],
    ['no sign-in', '/api/invoices', {}, 401],
    ['an unknown bill', '/api/invoices/o-none/detail', cashier, 404],
    ['another branch\'s bill', `/api/invoices/${plain.data.order_id}/detail`, await login('6420', 'quanly.duc', 'q1'), 404],
  ];
  for (const [name, path, who, status] of cases) assert.equal((await call('GET', path, undefined, who)).status, status, name);
  // A bill without an issued invoice has no document address.
  const d = (await call('GET', `/api/invoices/${plain.data.order_id}/detail`, undefined, cashier)).data;
  assert.equal(d.bill.pdf_url, '');
  assert.equal(d.bill.einvoice_status, 'not_issued');
});

test('a cursor of the last row pages on without repeating a row when a bill is paid between pages', async (t) => {
  const { call, manager, sell } = await einvoiceSetup(t);
  for (let i = 0; i < 4; i++) assert.equal((await sell(`cur-${i}`, null)).status, 200);
  const everything = (await call('GET', '/api/invoices?limit=500', undefined, manager)).data.items.map((r) => r.order_id);
  assert.ok(everything.length >= 6, everything.join());
  const read = [];
  let next = '';
  let first = true;
  for (let pages = 0; pages < 50; pages++) {
    const r = await call('GET', `/api/invoices?limit=2${next}`, undefined, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    read.push(...r.data.items.map((x) => x.order_id));
    if (first) {
      // A bill paid between the first page and the second.
      first = false;
      assert.equal((await sell('cur-between', null)).status, 200);
    }
    if (!r.data.has_more) break;
    const last = r.data.items[r.data.items.length - 1];
    next = `&before=${encodeURIComponent(last.created_at)}&before_id=${encodeURIComponent(last.order_id)}`;
  }
  assert.deepEqual(read, everything);
  for (const q of ['before=2026-01-01T00%3A00%3A00.000Z', 'before_id=o-1']) {
    assert.equal((await call('GET', `/api/invoices?${q}`, undefined, manager)).status, 400, q);
  }
});

test('the provider switched off fails the invoice, announced as an order change', async (t) => {
  const { base, call, cashier, manager, sell } = await einvoiceSetup(t);
  const { version } = (await call('GET', '/api/settings/integrations', undefined, manager)).data;
  const saved = await call('POST', '/api/settings/integrations', { security_pin: '8642', channels: { misa: { enabled: false } }, version }, manager);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const socket = io(base, { auth: { branch: 'sala', token: cashier.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  const reasons = [];
  socket.on('order:updated', (p) => reasons.push(p.reason));
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
  const sale = await sell('vat-off', anPhat);
  assert.equal(sale.status, 200);
  await until('the failure', () => reasons.includes('einvoice_failed'));
  const row = (await call('GET', '/api/invoices?status=failed', undefined, cashier)).data.items;
  assert.deepEqual(row.map((r) => r.order_id), [sale.data.order_id]);
});
