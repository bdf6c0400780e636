'use strict';
// The accounting module's keys of the app settings document: the receiving account and the default
// drawer cash change only with a manager's PIN (other keys saved alongside need none), the drawer
// cash is a whole number of đồng, the tax profile is checked whole and saved from the version it was
// read at, and the tills read the payment methods and the shift rules the accounting panel saved.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { base, stop } = await startTestSandbox();
  started = base;
  const call = async (method, path, body, token) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
    if (token) headers['x-auth-token'] = token;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { call, login, stop };
}

let started = '';
const profile = () => ({
  hasProfile: true, taxCode: '0312345678', businessName: 'Hộ kinh doanh Sala', transitionDate: '2026-01-01',
  locations: [{ id: 'sala', name: 'Sala', address: '0312345678-001', branchId: 'sala', isHeadquarters: true }],
  revenueGroup: 2, productScope: 'all', scopeValue: [], confirmNoTax: false,
  taxRates: [{ category: 'distribution', name: 'Bán buôn/Bán lẻ', vat: 1.5, pit: 0.5 }],
  version: 0,
});

test('accounting keys of the app settings', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const base = started;
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const ops = async () => (await call('GET', '/api/settings/app', undefined, manager)).data.operations_config;
  const save = (config, pin) => call('POST', '/api/settings/app', { operations_config: config, ...(pin ? { security_pin: pin } : {}) }, manager);

  await t.test('the receiving account needs a manager PIN; a wrong PIN changes nothing', async () => {
    const before = await ops();
    for (const [key, value] of [['bankAccount', '9999999999'], ['bankCode', 'MB'], ['accountName', 'NGUOI KHAC'], ['bankBin', '970422']]) {
      const config = { ...before, payment: { ...before.payment, [key]: value } };
      const refused = await save(config);
      assert.equal(refused.status, 403, key);
      assert.match(refused.data.error, /PIN/);
      assert.equal((await save(config, '1357')).status, 403, 'a cashier PIN is not a manager PIN');
    }
    assert.deepEqual(await ops(), before);
    const config = { ...before, payment: { ...before.payment, bankAccount: '0071009999999' } };
    const saved = await save(config, '8642');
    assert.equal(saved.status, 200, JSON.stringify(saved.data));
    assert.equal((await ops()).payment.bankAccount, '0071009999999');
  });

  await t.test('other payment keys and methods save without a PIN', async () => {
    const before = await ops();
    const methods = before.payment.methods.map((m) => (m.key === 'momo' ? { ...m, enabled: false } : m));
    const r = await save({ ...before, payment: { ...before.payment, bankName: 'VCB Sala', transferPrefix: 'tt-01', methods } });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    // The till reads what was saved: the switched-off method is off in its configuration.
    const till = await call('GET', '/api/operations/config', undefined, cashier);
    assert.equal(till.data.payment.methods.find((m) => m.key === 'momo').enabled, false);
    assert.equal(till.data.payment.bankName, 'VCB Sala');
  });

  await t.test('the default drawer cash: a PIN to change, whole đồng only', async () => {
    const before = await ops();
    const withDrawer = (amount) => ({ ...before, shifts: { ...before.shifts, defaultDrawerCash: amount } });
    assert.equal((await save(withDrawer(500000))).status, 403);
    for (const bad of [-1, 1.5, '500000']) assert.equal((await save(withDrawer(bad), '8642')).status, 400, String(bad));
    assert.equal((await save(withDrawer(500000), '8642')).status, 200);
    assert.equal((await ops()).shifts.defaultDrawerCash, 500000);
    // The same amount again is no change.
    assert.equal((await save(withDrawer(500000))).status, 200);
  });

  await t.test('the shift rule the panel saved holds at the till', async () => {
    const before = await ops();
    assert.equal(before.shifts.requireOpenShift, true);
    const r = await save({ ...before, shifts: { ...before.shifts, requireOpenShift: false } });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal((await call('GET', '/api/operations/config', undefined, cashier)).data.shifts.requireOpenShift, false);
  });

  await t.test('the tax profile is checked whole and stored as sent', async () => {
    const bad = [
      { revenueGroup: 5 }, { revenueGroup: '2' }, { productScope: 'some' }, { businessName: '  ' },
      { taxRates: [{ name: 'x', vat: '1,5', pit: 0 }] }, { taxRates: [{ name: 'x', vat: -1, pit: 0 }] },
      { locations: [{ name: 'a', isHeadquarters: true }, { name: 'b', isHeadquarters: true }] },
    ];
    for (const patch of bad) {
      const r = await call('POST', '/api/settings/app', { tax_filing_profile: { ...profile(), ...patch } }, manager);
      assert.notEqual(r.data.code, 'stale_version');
      assert.equal(r.status, 400, JSON.stringify(patch));
    }
    const refused = await call('POST', '/api/settings/app', { tax_filing_profile: profile() }, cashier);
    assert.equal(refused.status, 403);
    const r = await call('POST', '/api/settings/app', { tax_filing_profile: profile() }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.deepEqual(Object.keys(r.data.tax_filing_profile), Object.keys(profile()));
    assert.equal(r.data.tax_filing_profile.taxRates[0].vat, 1.5);
    assert.equal(r.data.tax_filing_profile.version, 1);
  });

  await t.test('the tax profile is saved from the version it was read at', async () => {
    const stored = async () => (await call('GET', '/api/settings/app', undefined, manager)).data.tax_filing_profile;
    const at = (await stored()).version;
    const { version: _v, ...unversioned } = profile();
    // [what is sent, status, code]: none changes the stored profile.
    const refused = [
      [unversioned, 428, 'version_required'],
      [{ ...profile(), version: at - 1, businessName: 'Người sau' }, 409, 'stale_version'],
    ];
    for (const [sent, status, code] of refused) {
      const r = await call('POST', '/api/settings/app', { tax_filing_profile: sent }, manager);
      assert.equal(r.status, status, JSON.stringify(r.data));
      assert.equal(r.data.code, code);
    }
    const stale = await call('POST', '/api/settings/app', { tax_filing_profile: { ...profile(), version: 0 } }, manager);
    assert.equal(stale.data.current.version, at);
    assert.equal(stale.data.current.businessName, 'Hộ kinh doanh Sala');
    assert.equal((await stored()).version, at);
    // One step per save; a repeat under its key (a lost reply) is answered once, not stepped again.
    const keyed = async (key, body) => {
      const res = await fetch(`${base}/api/settings/app`, {
        method: 'POST', headers: { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': manager, 'idempotency-key': key },
        body: JSON.stringify(body),
      });
      return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
    };
    const body = { tax_filing_profile: { ...profile(), version: at, businessName: 'Sala Bến Thành' } };
    const first = await keyed('tax-1', body);
    const again = await keyed('tax-1', body);
    assert.equal(first.status, 200);
    assert.equal(again.replayed, 'true');
    assert.equal((await stored()).version, at + 1);
    assert.equal((await stored()).businessName, 'Sala Bến Thành');
  });
});

// The launcher reaches the accounting panel through the branch's module list, like every other module.
test('the module list names accounting', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const r = await call('GET', '/api/modules', undefined, manager);
  assert.equal(r.status, 200);
  const accounting = r.data.modules.find((m) => m.key === 'accounting');
  assert.ok(accounting, JSON.stringify(r.data.modules.map((m) => m.key)));
  assert.equal(accounting.status, 'active');
  assert.equal(accounting.visible, true);
});
