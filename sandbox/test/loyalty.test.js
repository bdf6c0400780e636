'use strict';
// The loyalty programme: `loyalty_config` saved alone through the app settings without a PIN by a
// user who may edit settings, only with its request key, other keys untouched, a malformed one (a row
// without its id among them) refused whole; and the points a member earns when a bill of theirs is
// paid, once per bill. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { pointsFor } = require('../routes/loyalty');

async function start() {
  const { base, stop } = await startTestSandbox();
  const { call, login } = apiClient(base);
  // A save of the app settings as the panel sends it: with its Idempotency-Key (none: null).
  let keys = 0;
  const save = async (body, { token }, key = `rk_loy_${++keys}`) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': token };
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(`${base}/api/settings/app`, { method: 'POST', headers, body: JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  return { call, login, save, stop };
}

test('points for a bill, by the programme', () => {
  const on = (earn, extra = {}) => ({ enabled: true, earn, tiers: [], ...extra });
  const cases = [
    ['off earns nothing', { enabled: false }, 100000, 0, 0],
    ['defaults: 10000 đ a point, rounded down', { enabled: true, tiers: [] }, 109999, 0, 10],
    ['rounded up', on({ amount: { spend: 10000, points: 2, rounding: 'ceil' } }), 10001, 0, 4],
    ['under the minimum', on({ amount: { minSpend: 50000 } }), 49999, 0, 0],
    ['per bill on top', on({ amount: { enabled: false }, order: { enabled: true, points: 3, minSpend: 20000 } }), 20000, 0, 3],
    ['texts read as the client reads them', on({ amount: { spend: '20000', points: '1' } }), 40000, 0, 2],
    ['the tier held multiplies', on({}, { tiers: [{ fromPoints: 0, earnMultiplier: 1 }, { fromPoints: 200, earnMultiplier: 1.5 }] }), 100000, 250, 15],
    ['default tiers when none stored', { enabled: true }, 100000, 600, 12],
  ];
  for (const [name, config, total, held, expected] of cases) assert.equal(pointsFor(config, total, held), expected, name);
});

test('loyalty_config in the app settings', async (t) => {
  const { call, login, save, stop } = await start();
  t.after(stop);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const before = (await call('GET', '/api/settings/app', undefined, manager)).data;
  assert.equal(before.loyalty_config.enabled, true);
  assert.deepEqual(before.loyalty_config.tiers.map((r) => r.id), ['tier-silver', 'tier-gold', 'tier-platinum']);

  const config = { ...before.loyalty_config, enabled: false, actions: [] };
  const unkeyed = await save({ loyalty_config: config }, manager, null);
  assert.equal(unkeyed.status, 400);
  assert.equal(unkeyed.data.code, 'idempotency_key_required');
  const saved = await save({ loyalty_config: config }, manager, 'rk_loy_same');
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.equal((await save({ loyalty_config: { ...config, enabled: true } }, manager, 'rk_loy_same')).status, 422, 'a key is one body');
  const after = (await call('GET', '/api/settings/app', undefined, manager)).data;
  assert.deepEqual(after.loyalty_config, config);
  assert.deepEqual(after.customer_display, before.customer_display, 'other keys untouched');
  assert.deepEqual(after.notification_sound_config, before.notification_sound_config);

  const refused = [
    ['not an object', []],
    ['tiers not a list', { ...config, tiers: {} }],
    ['a row not an object', { ...config, actions: ['signup'] }],
    ['a number as text', { ...config, earn: { amount: { spend: '10000' } } }],
    ['nothing to spend', { ...config, earn: { amount: { spend: 0 } } }],
    ['a tier without its id', { ...config, tiers: [{ name: 'Gold', fromPoints: 200 }] }],
    ['two actions of one id', { ...config, actions: [{ id: 'a1', key: 'x' }, { id: 'a1', key: 'y' }] }],
    ['a product row with an empty id', { ...config, earn: { productBonus: [{ id: ' ', key: 'product_1' }] } }],
  ];
  for (const [name, bad] of refused) {
    const r = await save({ loyalty_config: bad }, manager);
    assert.equal(r.status, 400, name);
    assert.ok(r.data.error, name);
  }
  const denied = await save({ loyalty_config: before.loyalty_config }, cashier);
  assert.equal(denied.status, 403);
  assert.deepEqual((await call('GET', '/api/settings/app', undefined, manager)).data.loyalty_config, config, 'nothing stored');
});

test('a member paying at the counter earns the points once', async (t) => {
  const { call, login, save, stop } = await start();
  t.after(stop);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const points = async (id) => (await call('GET', '/api/customers', undefined, cashier)).data.find((c) => c.id === id).loyalty_points;
  const sell = (key, customer) => call('POST', '/api/retail/checkout', {
    client_request_id: key, items: [{ sku_id: 'sku-cf-hat-250', qty: 1 }],
    payments: [{ method: 'cash', amount: 200000 }], customer,
  }, cashier);

  // Lê Minh Quân holds 124 points from his spending (Silver): 20000 đ a point, 3 a bill.
  const settings = (await call('GET', '/api/settings/app', undefined, manager)).data;
  const config = { ...settings.loyalty_config };
  config.earn = { ...config.earn, amount: { ...config.earn.amount, spend: 20000 }, order: { enabled: true, points: 3, minSpend: 0 } };
  assert.equal((await save({ loyalty_config: config }, manager)).status, 200);
  assert.equal(await points('c-minh-quan'), undefined);

  const sale = await sell('loy-1', { id: 'c-minh-quan', name: 'Lê Minh Quân', phone: '0918765432' });
  assert.equal(sale.status, 200, JSON.stringify(sale.data));
  const expected = 124 + Math.floor(sale.data.total / 20000) + 3;
  assert.equal(await points('c-minh-quan'), expected);
  // The same press again is the same sale: no second helping.
  const replay = await sell('loy-1', { id: 'c-minh-quan', name: 'Lê Minh Quân', phone: '0918765432' });
  assert.equal(replay.data.order_id, sale.data.order_id);
  assert.equal(await points('c-minh-quan'), expected);
  // A walk-in, or a programme switched off, moves no one's points.
  assert.equal((await sell('loy-2', null)).status, 200);
  assert.equal((await save({ loyalty_config: { ...config, enabled: false } }, manager)).status, 200);
  assert.equal((await sell('loy-3', { id: 'c-minh-quan', phone: '0918765432' })).status, 200);
  assert.equal(await points('c-minh-quan'), expected);
});
