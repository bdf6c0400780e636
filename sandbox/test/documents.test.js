'use strict';
// The archive of imported spreadsheets: a file is stored with its name, type, source screen and
// sender; the same bytes are one document; a repeat of one request key stores it once; refusals for a missing token, a missing right,
// a type that is not a spreadsheet and bytes that are not Base64. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, base64Json } = require('../lib/test_client');

const XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
const upload = (over = {}) => ({
  data: Buffer.from('Mã sản phẩm,Số lượng\n00060,2\n').toString('base64'),
  original_name: 'kiem kho.csv',
  mime_type: 'text/csv',
  source_screen: 'Kho — Nhập kiểm kho',
  ...over,
});

test('an imported file is archived with its details; one request key stores it once', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');

  const r = await call('POST', '/api/documents/import-upload', upload(), keeper);
  assert.equal(r.status, 201, JSON.stringify(r.data));
  assert.match(r.data.id, /^doc-/);
  assert.deepEqual(
    [r.data.original_name, r.data.mime_type, r.data.source_screen, r.data.size, r.data.uploaded_by, r.data.branch_id],
    ['kiem kho.csv', 'text/csv', 'Kho — Nhập kiểm kho', Buffer.byteLength('Mã sản phẩm,Số lượng\n00060,2\n'), 'u-kho', 'sala']);
  const stored = sandbox.state.data.documents.find((d) => d.id === r.data.id);
  assert.equal(Buffer.from(stored.data, 'base64').toString(), 'Mã sản phẩm,Số lượng\n00060,2\n');

  // The same bytes again are the same document; other bytes another one; a repeated key the first answer.
  const same = await call('POST', '/api/documents/import-upload', upload({ original_name: 'lan 2.csv' }), keeper);
  assert.deepEqual([same.status, same.data.id, same.data.duplicate, same.data.data], [200, r.data.id, true, undefined]);
  const other = upload({ mime_type: XLSX, original_name: 'a.xlsx', data: Buffer.from('PK other').toString('base64') });
  const again = await call('POST', '/api/documents/import-upload', other, keeper);
  assert.equal(again.status, 201);
  assert.notEqual(again.data.id, r.data.id);
  const keyed = async () => {
    const res = await fetch(`${base}/api/documents/import-upload`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': keeper.token, 'x-branch-id': 'sala', 'idempotency-key': 'k-1' },
      body: JSON.stringify(upload({ data: Buffer.from('third file').toString('base64') })),
    });
    return res.json();
  };
  const first = await keyed();
  const second = await keyed();
  assert.equal(second.id, first.id);
  assert.equal(first.duplicate, undefined);
  assert.equal(sandbox.state.data.documents.length, 3);
});

test('the archive refuses without a token or the right, and files that are not spreadsheets or not Base64', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');

  const cases = [
    [{}, upload(), 401],
    [cashier, upload(), 403],
    [keeper, upload({ mime_type: 'application/pdf' }), 400],
    [keeper, upload({ data: 'not base64!' }), 400],
    [keeper, upload({ data: '' }), 400],
    [keeper, upload({ original_name: ' ' }), 400],
    [keeper, { ...upload(), data: undefined }, 400],
  ];
  for (const [who, body, status] of cases) {
    const r = await call('POST', '/api/documents/import-upload', body, who);
    assert.equal(r.status, status, `${JSON.stringify(body).slice(0, 80)} -> ${JSON.stringify(r.data)}`);
  }
  // 28 MiB of Base64 ("AAAA…"): 21 MiB of file.
  const large = await call('POST', '/api/documents/import-upload', undefined, { ...keeper, raw: base64Json(upload(), 'data', 21 * 1024 * 1024) });
  assert.equal(large.status, 413, JSON.stringify(large.data));
  assert.equal((sandbox.state.data.documents || []).length, 0);
});
