'use strict';
// Promotion programs written from the settings: every write behind a manager PIN, malformed programs
// refused before anything changes, a create only with its key and done once when repeated, an update,
// switch or delete only with the version read (a stale one refused with the current copy, every change
// raising the version), and a program made here priced at the retail counter as it was written.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { base, stop } = await startTestSandbox();
  const call = async (method, path, body, token, headers = {}) => {
    const h = { 'content-type': 'application/json', 'x-branch-id': 'sala', ...headers };
    if (token) h['x-auth-token'] = token;
    const res = await fetch(base + path, { method, headers: h, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { call, login, stop };
}

const program = (over = {}) => ({
  name: 'Giảm 12% toàn bill', code: '', scope: 'order', sku_id: null, lot_no: null, type: 'pct', value: 12,
  min_total: 0, active: true, starts_at: '', ends_at: '', note: '',
  schedule: { months: [], monthDays: [], weekdays: [], timeStart: '', timeEnd: '', birthdayMode: 'off', usageLimit: 'unlimited' },
  scope_config: { branches: [], customerGroups: [], staffIds: [] }, is_internal_use: false, security_pin: '8642', ...over,
});

test('promotion programs from the settings', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const list = async () => (await call('GET', '/api/vouchers', undefined, manager)).data;
  let keys = 0;
  // No token: null.
  const create = (body, token = manager, key = `rk_v_${++keys}`) => call('POST', '/api/vouchers', body, token || undefined, key ? { 'idempotency-key': key } : {});

  await t.test('refusals change nothing', async () => {
    const before = await list();
    const cases = [
      [program({ security_pin: undefined }), 403, undefined],
      [program({ security_pin: '1357' }), 403, undefined], // a cashier's PIN
      [program(), 401, null], // no token
      [program({ name: '  ' }), 400],
      [program({ value: 12.5 }), 400],
      [program({ value: '12' }), 400],
      [program({ value: 101 }), 400],
      [program({ min_total: -1 }), 400],
      [program({ type: 'buy_x_get_1' }), 400], // not for a whole bill
      [program({ scope: 'sku', sku_id: 'sku-khong-co' }), 400],
      [program({ scope: 'combo', type: 'fixed', value: 50000, scope_config: { branches: [], customerGroups: [], staffIds: [], skus: [], groups: [], qty: 2 } }), 400],
      [program({ schedule: { weekdays: [0] } }), 400],
      [program({ code: 'GIAM10' }), 409], // a fixture's code
    ];
    for (const [body, status, token = manager] of cases) {
      const r = await create(body, token);
      assert.equal(r.status, status, JSON.stringify([body, r.data]));
    }
    assert.deepEqual(await list(), before);
  });

  await t.test('a create needs its key; repeated with it, it is done once; the counter prices it as written', async () => {
    const before = (await list()).length;
    const unkeyed = await create(program(), manager, null);
    assert.equal(unkeyed.status, 400);
    assert.equal(unkeyed.data.code, 'idempotency_key_required');
    const a = await create(program(), manager, 'rk_vouchers_1');
    const b = await create(program(), manager, 'rk_vouchers_1');
    assert.equal(a.status, 201, JSON.stringify(a.data));
    assert.equal(a.data.version, 1);
    assert.equal(b.data.id, a.data.id);
    // The same key with another program is another request, not a repeat.
    const other = await create(program({ name: 'Khác' }), manager, 'rk_vouchers_1');
    assert.equal(other.status, 422);
    assert.equal((await list()).length, before + 1);
    assert.match(a.data.code, /^KM\d{4}$/);
    assert.deepEqual(a.data.scope_config, { branches: [], customerGroups: [], staffIds: [] });

    const r = await call('POST', '/api/retail/discount-preview', {
      items: [{ sku_id: 'sku-nuoc-suoi', qty: 5, lot_id: null, voucher_id: null }], order_voucher_id: a.data.id,
    }, cashier);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.subtotal, 50000);
    assert.equal(r.data.orderDiscount, 6000);
  });

  await t.test('a program kept to another branch is neither offered nor priced here', async () => {
    const made = (await create(program({ name: 'Chỉ Quận 1', scope_config: { branches: ['q1'], customerGroups: [], staffIds: [] } }))).data;
    assert.ok(made.id);
    const here = (await call('GET', '/api/vouchers/active', undefined, cashier)).data;
    assert.ok(!here.some((v) => v.id === made.id));
    const r = await call('POST', '/api/retail/discount-preview', {
      items: [{ sku_id: 'sku-nuoc-suoi', qty: 5, lot_id: null, voucher_id: null }], order_voucher_id: made.id,
    }, cashier);
    assert.equal(r.status, 400, JSON.stringify(r.data));
    const sala = (await create(program({ name: 'Chỉ Sala', scope_config: { branches: ['sala'], customerGroups: [], staffIds: [] } }))).data;
    assert.ok((await call('GET', '/api/vouchers/active', undefined, cashier)).data.some((v) => v.id === sala.id));
  });

  await t.test('update and delete act on the version shown', async () => {
    const made = (await create(program({ name: 'Bản đầu', code: 'ban-dau', scope: 'sku', sku_id: 'sku-nuoc-suoi', lot_no: '', type: 'amount', value: 2000 }))).data;
    assert.equal(made.code, 'BAN-DAU');
    assert.equal(made.sku_name, 'Nước suối Lavie 500ml');
    const version = made.version;
    const first = await call('POST', `/api/vouchers/${made.id}/update`, program({ name: 'Sửa bởi máy A', version }), manager);
    assert.equal(first.status, 200, JSON.stringify(first.data));
    assert.equal(first.data.code, 'BAN-DAU', 'an empty code keeps the stored one');
    assert.equal(first.data.sku_id, null);
    assert.equal(first.data.sku_name, undefined);
    const second = await call('POST', `/api/vouchers/${made.id}/update`, program({ name: 'Sửa bởi máy B', version }), manager);
    assert.equal(second.status, 409);
    assert.equal(second.data.code, 'stale_version');
    assert.equal(second.data.current.name, 'Sửa bởi máy A');
    const staleDelete = await call('POST', `/api/vouchers/${made.id}/delete`, { security_pin: '8642', version }, manager);
    assert.equal(staleDelete.status, 409);
    const noPin = await call('POST', `/api/vouchers/${made.id}/delete`, { version: first.data.version }, manager);
    assert.equal(noPin.status, 403);
    const gone = await call('POST', `/api/vouchers/${made.id}/delete`, { security_pin: '8642', version: first.data.version }, manager);
    assert.equal(gone.status, 200, JSON.stringify(gone.data));
    assert.ok(!(await list()).some((v) => v.id === made.id));
    assert.equal((await call('POST', `/api/vouchers/${made.id}/delete`, { security_pin: '8642' }, manager)).status, 404);
  });

  // The seeded programs carry a version like any other; without the version read nothing is written.
  await t.test('a seeded program: update, switch and delete need the version read, and each raises it', async () => {
    const seeded = (await list()).find((v) => v.id === 'v-giam10');
    assert.equal(seeded.version, 1);
    const paths = {
      update: [`/api/vouchers/${seeded.id}/update`, program({ name: seeded.name })],
      toggle: [`/api/vouchers/${seeded.id}/toggle`, { active: false, security_pin: '8642' }],
      delete: [`/api/vouchers/${seeded.id}/delete`, { security_pin: '8642' }],
    };
    for (const [what, [path, body]] of Object.entries(paths)) {
      const r = await call('POST', path, body, manager);
      assert.equal(r.status, 428, what);
      assert.equal(r.data.code, 'version_required', what);
    }
    assert.deepEqual((await list()).find((v) => v.id === seeded.id), seeded, 'nothing written');

    // Switched off on one card: the version moves, so a note saved from the copy read before is refused
    // with the program as it now is, and cannot switch it on again.
    const off = await call('POST', paths.toggle[0], { ...paths.toggle[1], version: 1 }, manager);
    assert.equal(off.status, 200, JSON.stringify(off.data));
    assert.equal(off.data.active, false);
    assert.equal(off.data.version, 2);
    const late = await call('POST', paths.update[0], program({ name: seeded.name, note: 'ghi chú', active: true, version: 1 }), manager);
    assert.equal(late.status, 409);
    assert.equal(late.data.current.active, false);
    assert.equal(late.data.current.version, 2);
    const staleSwitch = await call('POST', paths.toggle[0], { active: true, security_pin: '8642', version: 1 }, manager);
    assert.equal(staleSwitch.status, 409);
    const stored = (await list()).find((v) => v.id === seeded.id);
    assert.equal(stored.active, false);
    assert.equal(stored.note, '');
    const noPin = await call('POST', paths.toggle[0], { active: true, version: 2 }, manager);
    assert.equal(noPin.status, 403);
    const on = await call('POST', paths.update[0], program({ name: seeded.name, note: 'ghi chú', active: false, version: 2 }), manager);
    assert.equal(on.status, 200);
    assert.equal(on.data.version, 3);
  });
});
