'use strict';
// The module catalogue each account is given: a module is listed to an account only when its screen's
// first read lets that account in, and the database module reaches the owner and the administrator.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

// The read each module's screen starts with.
const PROBES = {
  online: '/api/online/operations/summary',
  admin: '/api/dashboard',
  warehouse: '/api/skus?warehouse_id=wh-sala',
  purchase: '/api/purchase',
  expenses: '/api/expenses',
  invoice: '/api/invoices',
  database: '/api/database/status',
};

const ACCOUNTS = [
  // [pin, user, modules listed among the probed ones]
  ['1234', 'admin', ['online', 'admin', 'warehouse', 'purchase', 'expenses', 'invoice', 'database']],
  ['9012', 'quantri.khoa', ['online', 'admin', 'warehouse', 'purchase', 'expenses', 'invoice', 'database']],
  ['8642', 'quanly.hoa', ['online', 'admin', 'warehouse', 'purchase', 'expenses', 'invoice']],
  ['1357', 'thungan.lan', ['expenses', 'invoice']],
  ['2468', 'phucvu.minh', []],
  ['3690', 'bep.tuan', []],
  ['7531', 'kho.nam', ['warehouse', 'purchase']],
];

test('a module is listed to exactly the accounts its screen lets in', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  for (const [pin, user, expected] of ACCOUNTS) {
    const who = await login(pin, user);
    const r = await call('GET', '/api/modules', undefined, who);
    assert.equal(r.status, 200);
    const listed = r.data.modules.map((m) => m.key).filter((k) => PROBES[k]);
    assert.deepEqual(listed.sort(), [...expected].sort(), user);
    for (const [key, path] of Object.entries(PROBES)) {
      const read = await call('GET', path, undefined, who);
      assert.equal(read.status === 200, listed.includes(key), `${user} ${key}: ${read.status} ${JSON.stringify(read.data).slice(0, 120)}`);
    }
  }
});

test('the database module is visible and active for the administrators', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const r = await call('GET', '/api/modules', undefined, await login('1234', 'admin'));
  const db = r.data.modules.find((m) => m.key === 'database');
  assert.deepEqual([db.label, db.visible, db.status], ['Cơ sở dữ liệu', true, 'active']);
});
