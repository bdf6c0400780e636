'use strict';
// The print template designer's side: the app settings carry `print_config`, and the auto-save stores
// one kind's template with its media and the print language, answering the whole configuration;
// refused requests change nothing. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { base, stop } = await startTestSandbox();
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

const billTemplate = (name) => ({ kind: 'bill', version: 10, name, rows: [{ id: 'text_0', type: 'text', text: '{storeName}' }] });

test('print templates: auto-save into print_config', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const printConfig = async () => (await call('GET', '/api/settings/app', undefined, manager)).data.print_config;

  await t.test('the seeded configuration holds the printers only', async () => {
    const seeded = await printConfig();
    assert.deepEqual(Object.keys(seeded), ['printers']);
  });

  await t.test('a bill: its template, the bill media and the language; the rest kept', async () => {
    const bill = { paper: 'K57', widthMm: 57, storeName: 'Tillora Sala' };
    const r = await call('POST', '/api/templates/auto-save', { kind: 'bill', template: billTemplate('Hóa đơn'), printLang: 'en', bill }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.deepEqual(r.data.print_config.templates.bill, billTemplate('Hóa đơn'));
    assert.deepEqual(r.data.print_config.bill, bill);
    assert.equal(r.data.print_config.printLang, 'en');
    assert.deepEqual(r.data.print_config.printers, ['pr-sala-quay', 'pr-sala-bep', 'pr-sala-bar']);
    assert.deepEqual(await printConfig(), r.data.print_config);
  });

  await t.test('another kind: its labels; the bill and an unset language ("") stay', async () => {
    const labels = { widthMm: 50, heightMm: 30 };
    const template = { kind: 'cup_label', rows: [] };
    const r = await call('POST', '/api/templates/auto-save', { kind: 'cup_label', template, printLang: '', labels, bill: { paper: 'A5' } }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    const stored = await printConfig();
    assert.deepEqual(stored.templates.cup_label, template);
    assert.deepEqual(stored.labels, labels);
    assert.equal(stored.bill.paper, 'K57');
    assert.equal(stored.printLang, 'en');
    assert.deepEqual(stored.templates.bill, billTemplate('Hóa đơn'));
  });

  await t.test('refusals change nothing', async () => {
    const before = await printConfig();
    const cases = [
      [{ kind: 'bill', template: billTemplate('x') }, cashier, 403],
      [{ kind: 'bill', template: billTemplate('x') }, undefined, 401],
      [{ kind: 'receipt', template: billTemplate('x') }, manager, 400],
      [{ kind: 'bill', template: [] }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), bill: 'K80' }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), printLang: 5 }, manager, 400],
    ];
    for (const [body, token, status] of cases) {
      const r = await call('POST', '/api/templates/auto-save', body, token);
      assert.equal(r.status, status, JSON.stringify(body));
      assert.equal(typeof r.data.error, 'string');
    }
    assert.deepEqual(await printConfig(), before);
  });
});

test('print templates: the bill\'s store texts head and close the receipt text', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const order = await call('POST', '/api/orders', { table_id: 't-a1', source: 'cashier', items: [{ menu_item_id: 'm-cf-den', qty: 1, mods: [] }] }, manager);
  assert.equal(order.status, 200, JSON.stringify(order.data));
  const receiptLines = async () => (await call('GET', `/api/orders/${order.data.id}/receipt/text`, undefined, manager)).data.text.split('\n').map((l) => l.trim());

  const before = await receiptLines();
  assert.equal(before[before.length - 1], 'Cảm ơn quý khách - Hẹn gặp lại!');

  const bill = { paper: 'K80', storeName: 'Tillora Sala', storeSubtitle: 'Mở cửa 6:00 - 22:00', phone: '028 1234', footer: 'Hẹn gặp lại' };
  const r = await call('POST', '/api/templates/auto-save', { kind: 'bill', template: billTemplate('Hóa đơn'), bill }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const after = await receiptLines();
  assert.deepEqual(after.slice(0, 2), ['Tillora Sala', 'Mở cửa 6:00 - 22:00']);
  assert.ok(after.includes('ĐT: 028 1234'), after.join('|'));
  assert.equal(after[after.length - 1], 'Hẹn gặp lại');
  // The company's address and tax code stay where the designer left them empty.
  assert.deepEqual(after.filter((l) => l.startsWith('MST:')), before.filter((l) => l.startsWith('MST:')));
});
