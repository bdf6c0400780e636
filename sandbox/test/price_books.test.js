'use strict';
// The branch's price books: the general price first, then the branch's own books; refusals without
// a token or a right to the warehouse or the settings. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

test('price books: the general price, then the branch\'s books; refused without a token or a right', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const cashier = await login('1357', 'thungan.lan');

  const r = await call('GET', '/api/warehouse/price-books', undefined, keeper);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(r.data.map((b) => [b.id, b.name, b.status, b.builtin]), [
    ['default', 'Giá chung', 'active', true],
    ['pb-si', 'Giá sỉ', 'active', false],
    ['pb-thanh-vien', 'Giá thành viên', 'inactive', false],
  ]);
  assert.equal(r.data[1].branch_id, undefined);
  assert.equal(typeof r.data[0].item_count, 'number');

  assert.equal((await call('GET', '/api/warehouse/price-books', undefined, cashier)).status, 403);
  assert.equal((await call('GET', '/api/warehouse/price-books', undefined, {})).status, 401);
});
