'use strict';
// The bulk fills of the benchmarks: purchase receipts and customers added in thousands are listed,
// searched and acted on as seeded ones, refused for a bad count or branch, and gone at the reset.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

const control = async (base, path, body) => {
  const res = await fetch(base + path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  return { status: res.status, data: await res.json() };
};

test('bulk fills refuse a count outside 1 to 20000 and an unknown branch', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  for (const path of ['/__sandbox/purchases/add', '/__sandbox/customers/add']) {
    for (const count of [0, -3, 20001, 'many', undefined]) {
      assert.equal((await control(base, path, { count })).status, 400, `${path} ${count}`);
    }
  }
  assert.equal((await control(base, '/__sandbox/purchases/add', { count: 5, branch: 'nowhere' })).status, 400);
});

test('bulk receipts: the branch lists them newest first in this month, with their debt, acts on one, and forgets them at the reset', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  let keeper = await login('7531', 'kho.nam');
  const list = async (q = '') => (await call('GET', `/api/purchase?status=&q=${encodeURIComponent(q)}`, undefined, keeper)).data;
  const seeded = await list();

  let r = await control(base, '/__sandbox/purchases/add', { count: 5000 });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.purchase_ids.length, 5000);
  assert.equal(new Set(r.data.purchase_ids).size, 5000);
  const after = await list();
  assert.equal(after.orders.length, seeded.orders.length + 5000);
  const added = after.orders.filter((d) => r.data.purchase_ids.includes(d.id));
  assert.deepEqual(new Set(added.map((d) => d.status)), new Set(['draft', 'confirmed', 'received', 'cancelled']));
  assert.deepEqual(new Set(added.map((d) => d.warehouse_id)), new Set(['wh-sala', 'wh-sala-bep', 'wh-sala-tap-hoa']));
  const month = new Date(Date.now() + 7 * 3600 * 1000).toISOString().slice(0, 7);
  assert.ok(added.every((d) => new Date(Date.parse(d.created_at) + 7 * 3600 * 1000).toISOString().startsWith(month)));
  const times = after.orders.map((d) => d.created_at);
  assert.deepEqual(times, [...times].sort().reverse());
  for (const d of added) {
    assert.equal(d.total, d.subtotal + d.vat_amount);
    assert.equal(d.amount_due, ['confirmed', 'received'].includes(d.status) ? d.total : 0);
  }
  const owed = added.reduce((s, d) => s + d.amount_due, 0);
  assert.equal(after.summary.total_due, seeded.summary.total_due + owed);

  // A second fill goes on numbering, and a draft made afterwards takes the next number.
  r = await control(base, '/__sandbox/purchases/add', { count: 2 });
  const last = Number(r.data.purchase_ids[1].slice(3));
  assert.equal(Number(r.data.purchase_ids[0].slice(3)), last - 1);
  const code = `PN${String(last).padStart(6, '0')}`;
  assert.deepEqual((await list(code)).orders.map((d) => d.id), [`po-${last}`]);
  const draft = await call('POST', '/api/purchase', { supplier_id: 'sup-ea-tu', warehouse_id: 'wh-sala', lines: [{ item_id: 'sku-coca', name: 'Coca-Cola lon 330ml', qty: 1, unit_cost: 9000 }] }, { ...keeper, key: 'bulk-draft-1' });
  assert.equal(draft.status, 200, JSON.stringify(draft.data));
  assert.equal(draft.data.id, `po-${last + 1}`);

  // An added receipt is a real one: completed once under its version and key.
  const confirmed = added.find((d) => d.status === 'confirmed');
  const done = await call('POST', `/api/purchase/${confirmed.id}/complete`, { version: confirmed.version }, { ...keeper, key: 'bulk-complete-1' });
  assert.equal(done.status, 200, JSON.stringify(done.data));
  assert.equal(done.data.status, 'received');

  // Another branch's list is untouched.
  const q1 = await login('1234', 'admin', 'q1');
  const other = (await call('GET', '/api/purchase?status=&q=', undefined, q1)).data;
  assert.ok(other.orders.every((d) => !r.data.purchase_ids.includes(d.id) && !added.some((a) => a.id === d.id)));

  await control(base, '/__sandbox/reset', {});
  keeper = await login('7531', 'kho.nam');
  assert.equal((await list()).orders.length, seeded.orders.length);
});

test('bulk customers: listed and counted as customers, found by phone, numbered on, gone at the reset', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  let admin = await login('1234', 'admin');
  const partners = async (q = '') => (await call('GET', `/api/partners?type=customer&q=${encodeURIComponent(q)}`, undefined, admin)).data;
  const before = await partners();

  let r = await control(base, '/__sandbox/customers/add', { count: 5000 });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.customer_ids.length, 5000);
  const after = await partners();
  assert.equal(after.partners.length, before.partners.length + 5000);
  assert.equal(after.counts.customer, before.counts.customer + 5000);
  r = await control(base, '/__sandbox/customers/add', { count: 2 });
  assert.deepEqual(r.data.customer_ids, ['c-kh5001', 'c-kh5002']);
  const found = await partners('0900004999');
  assert.deepEqual(found.partners.map((p) => [p.id, p.code, p.active, p.version]), [['c-kh4999', 'KHB04999', true, 1]]);
  // Fit for a save: the phone passes the register's own check.
  const saved = await call('POST', '/api/partners', { id: 'c-kh4999', version: 1, name: 'Khách đổi tên', phone: found.partners[0].phone }, admin);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));

  await control(base, '/__sandbox/reset', {});
  admin = await login('1234', 'admin');
  assert.equal((await partners()).partners.length, before.partners.length);
});
