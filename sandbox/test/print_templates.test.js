'use strict';
// The print template designer's side: the app settings carry `print_config`, and the auto-save stores
// one kind's template with its media and the print language, answering the whole configuration;
// refused requests change nothing. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { base, stop } = await startTestSandbox();
  const call = async (method, path, body, token, key) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
    if (token) headers['x-auth-token'] = token;
    if (key) headers['idempotency-key'] = key;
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
      [{ kind: 'bill', template: billTemplate('x'), base_revision: 'two' }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), base_revision: -1 }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), bill: { copies: '1e20' } }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), bill: { copies: '0' } }, manager, 400],
      [{ kind: 'bill', template: billTemplate('x'), bill: { copies: '100' } }, manager, 400],
      [{ kind: 'cup_label', template: billTemplate('x'), labels: { copies: -9223372036854775808 } }, manager, 400],
    ];
    for (const [body, token, status] of cases) {
      const r = await call('POST', '/api/templates/auto-save', body, token);
      assert.equal(r.status, status, JSON.stringify(body));
      assert.equal(typeof r.data.error, 'string');
    }
    assert.deepEqual(await printConfig(), before);
  });
});

test('print templates: each save counts a revision; a save made from an older one is refused', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const save = (body, key) => call('POST', '/api/templates/auto-save', body, manager, key);

  let r = await save({ kind: 'bill', template: billTemplate('A'), bill: { storeName: 'A', copies: '2' }, base_revision: 0 });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.print_config.revision, 1);
  // Without a revision (an older client) the save is taken as it comes.
  r = await save({ kind: 'cup_label', template: { kind: 'cup_label', rows: [] }, labels: { widthMm: 50 } });
  assert.equal(r.data.print_config.revision, 2);

  // Made from revision 1 while 2 is stored: refused with the current copy; nothing changes.
  r = await save({ kind: 'bill', template: billTemplate('late'), bill: { storeName: 'late' }, base_revision: 1 });
  assert.equal(r.status, 409);
  assert.equal(r.data.code, 'stale_version');
  assert.equal(r.data.current.revision, 2);
  assert.equal(r.data.current.bill.storeName, 'A');
  assert.equal(r.data.current.labels.widthMm, 50);
  r = await save({ kind: 'bill', template: billTemplate('B'), bill: { storeName: 'B' }, base_revision: 2 });
  assert.equal(r.status, 200);
  assert.equal(r.data.print_config.revision, 3);
  assert.equal(r.data.print_config.templates.bill.name, 'B');

  // A retry with its request key (its reply was lost) gets the first answer and saves nothing again.
  const body = { kind: 'bill', template: billTemplate('C'), bill: { storeName: 'C' }, base_revision: 3 };
  const first = await save(body, 'pt-retry-1');
  const again = await save(body, 'pt-retry-1');
  assert.equal(first.status, 200);
  assert.deepEqual(again, first);
  assert.equal((await call('GET', '/api/settings/app', undefined, manager)).data.print_config.revision, 4);
});

test('print templates: without a designed bill the store texts head and close the fixed receipt', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const order = await call('POST', '/api/orders', { table_id: 't-a1', source: 'cashier', items: [{ menu_item_id: 'm-cf-den', qty: 1, mods: [] }] }, manager);
  assert.equal(order.status, 200, JSON.stringify(order.data));
  const receiptLines = async () => (await call('GET', `/api/orders/${order.data.id}/receipt/text`, undefined, manager)).data.text.split('\n').map((l) => l.trim());

  const before = await receiptLines();
  assert.equal(before[before.length - 1], 'Cảm ơn quý khách - Hẹn gặp lại!');

  // A template without rows is no design: the store texts go into the fixed layout.
  const bill = { paper: 'K80', storeName: 'Tillora Sala', storeSubtitle: 'Mở cửa 6:00 - 22:00', phone: '028 1234', footer: 'Hẹn gặp lại' };
  const r = await call('POST', '/api/templates/auto-save', { kind: 'bill', template: { kind: 'bill', rows: [] }, bill }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const after = await receiptLines();
  assert.deepEqual(after.slice(0, 2), ['Tillora Sala', 'Mở cửa 6:00 - 22:00']);
  assert.ok(after.includes('ĐT: 028 1234'), after.join('|'));
  assert.equal(after[after.length - 1], 'Hẹn gặp lại');
  // The company's address and tax code stay where the designer left them empty.
  assert.deepEqual(after.filter((l) => l.startsWith('MST:')), before.filter((l) => l.startsWith('MST:')));
});

test('print templates: receipts and kitchen tickets are laid out from the designed templates', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const save = (kind, template, media) => call('POST', '/api/templates/auto-save',
    { kind, template, ...(kind === 'bill' ? { bill: media } : { labels: media }) }, manager);

  // A 58 mm bill: 32 characters a line.
  const bill = { storeName: 'Tillora Sala', footer: 'Hẹn gặp lại' };
  const billRows = [
    { id: 'a', type: 'text', text: '{storeName}\r\n{billTitle}', align: 'center', bold: true },
    { id: 'b', type: 'line' },
    { id: 'c', type: 'text', text: 'Số: {billNo} · {place}', align: 'left' },
    { id: 'd', type: 'text', text: '{grandTotalLine}', align: 'left' },
    { id: 'e', type: 'qr', qrText: '{invoiceLookupUrl}', qrCaption: 'Tra cứu {billNo}', qrShowCaption: true },
    { id: 'f', type: 'text', text: '{footer}', align: 'right' },
    { id: 'g', type: 'text', text: '{unknownToken}', align: 'left' },
  ];
  assert.equal((await save('bill', { kind: 'bill', widthMm: 58, rows: billRows }, bill)).status, 200);
  let r = await call('POST', '/api/orders', { table_id: 't-a1', source: 'cashier', items: [{ menu_item_id: 'm-pho-bo', qty: 2, note: 'ít hành', mods: [] }] }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  const text = (await call('GET', `/api/orders/${order.id}/receipt/text`, undefined, manager)).data.text;
  const money = `${order.total.toLocaleString('de-DE')}đ`;
  const center = (line, w) => ' '.repeat(Math.max(0, Math.floor((w - line.length) / 2))) + line;
  const qr = `[QR https://tracuu.tillora.vn/hoa-don/${order.bill_no}]`;
  // CR LF is a line break; a row whose text fills with nothing prints no line.
  assert.deepEqual(text.split('\n'), [
    center('Tillora Sala', 32),
    center('PHIẾU TẠM TÍNH', 32),
    '-'.repeat(32),
    `Số: ${order.bill_no} · Bàn ${order.table_code}`,
    `Tổng thanh toán:${' '.repeat(32 - 16 - money.length)}${money}`,
    center(qr, 32),
    center(`Tra cứu ${order.bill_no}`, 32),
    `${' '.repeat(32 - 'Hẹn gặp lại'.length)}Hẹn gặp lại`,
  ]);

  // A kitchen ticket whose items row hides the notes: the cook's line without "ít hành".
  const kitchen = { kind: 'kitchen_ticket', standard: 'tillora_kitchen_template', widthMm: 80, rows: [
    { id: 'k1', type: 'text', text: 'BÀN {table}', align: 'center' },
    { id: 'k2', type: 'items', showQty: true, showMods: true, showNote: false },
  ] };
  assert.equal((await save('kitchen_ticket', kitchen, { widthMm: 80 })).status, 200);
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [order.items[0].id] }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const jobs = (await call('GET', '/api/print/jobs?limit=50', undefined, manager)).data.jobs;
  const ticket = jobs.find((j) => j.type === 'kitchen_ticket');
  assert.equal(ticket.preview, [center(`BÀN ${order.table_code}`, 40), '2 x Phở bò tái', '-'.repeat(40)].join('\n'));
  // The job list never carries the render; the control API tells what filled it.
  assert.equal(ticket.render, undefined);
});
