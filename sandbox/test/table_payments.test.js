'use strict';
// A table's order saved and paid under request keys: a save held on its way and repeated under its key
// adds its lines once; a payment repeated under its key is answered with the first one's result and
// records nothing more; another payment under a used key is refused; a new key records the rest.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, nextLogged } = require('../lib/test_client');

const line = (id) => ({ menu_item_id: id, qty: 1, note: '', mods: [] });

async function keyedSave(base, body, key, token) {
  const res = await fetch(`${base}/api/orders`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': token, 'x-branch-id': 'sala', 'idempotency-key': key },
    body: JSON.stringify(body),
  });
  return { status: res.status, data: await res.json() };
}

const script = (base, body) =>
  fetch(`${base}/__sandbox/script`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
const release = (base, body) =>
  fetch(`${base}/__sandbox/release`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

test('table payments: a held save repeated under its key, and part payments under their keys', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const till = await login('1357', 'thungan.lan');
  let r = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: { 500000: 2 }, opening_cash: 1000000, cash_manual: true }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));

  r = await call('POST', '/api/orders', { table_id: 't-a3', source: 'cashier', items: [line('m-cf-sua'), line('m-banh-mi')] }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const orderId = r.data.id;

  // The save of the orange juice is held on its way; its repeat under the same key is handled first,
  // and the held one, landing later, is answered with the repeat's result.
  const save = { id: orderId, table_id: 't-a3', source: 'cashier', items: [line('m-nuoc-cam')] };
  await script(base, { method: 'POST', path: '/api/orders', hold: true });
  const arrived = await nextLogged(base, 'POST', '/api/orders');
  const held = keyedSave(base, save, 'ord-1', till.token);
  await arrived();
  const repeat = await keyedSave(base, save, 'ord-1', till.token);
  assert.equal((await (await release(base, { method: 'POST', path: '/api/orders' })).json()).released, 1);
  const late = await held;
  assert.equal(repeat.status, 200, JSON.stringify(repeat.data));
  assert.equal(late.status, 200);
  assert.deepEqual(late.data.added_item_ids, repeat.data.added_item_ids);
  r = await call('GET', `/api/orders/${orderId}`, undefined, till);
  assert.deepEqual(r.data.items.map((l) => l.menu_item_id).sort(), ['m-banh-mi', 'm-cf-sua', 'm-nuoc-cam']);
  r = await call('POST', `/api/orders/${orderId}/confirm`, { item_ids: [] }, till);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const total = r.data.total;

  const pay = (amount, key) => call('POST', `/api/orders/${orderId}/pay`, {
    lines: [{ method: 'cash', amount, reference: '' }], idempotency_key: key,
  }, till);

  // A part whose reply is lost: the route records it, the answer never leaves.
  await script(base, { method: 'POST', path: `/api/orders/${orderId}/pay`, drop_reply: true });
  await assert.rejects(pay(50000, 'pay-1'));
  // The same payment again: the first one's answer, nothing more recorded.
  r = await pay(50000, 'pay-1');
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.idempotent_replay, true);
  assert.equal(r.data.paid_total, 50000);
  // Another amount under that key would record nothing: refused.
  r = await pay(total - 50000, 'pay-1');
  assert.equal(r.status, 422, JSON.stringify(r.data));
  r = await call('GET', `/api/orders/${orderId}`, undefined, till);
  assert.equal(r.data.paid_total, 50000);
  assert.equal(r.data.status, 'open');

  // The rest under its own key settles the bill; the key used on another bill is refused.
  r = await pay(total - 50000, 'pay-2');
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.fully_settled, true);
  r = await call('GET', `/api/orders/${orderId}`, undefined, till);
  assert.equal(r.data.status, 'paid');
  assert.deepEqual(r.data.payments.map((p) => p.amount), [50000, total - 50000]);

  r = await call('POST', '/api/orders', { table_id: 't-a1', source: 'cashier', items: [line('m-cf-den')] }, till);
  r = await call('POST', `/api/orders/${r.data.id}/pay`, { lines: [{ method: 'cash', amount: 25000, reference: '' }], idempotency_key: 'pay-2' }, till);
  assert.equal(r.status, 409);
});
