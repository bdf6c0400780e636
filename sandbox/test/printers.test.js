'use strict';
// The printers screen's side of the server: the branch's printers with the live state the hardware
// agent reports, the print jobs the tills create, test prints, reprints and opening the cash drawer,
// with their refusals. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function printersClient(base) {
  const { call, login } = apiClient(base);
  const control = (path, body) => call('POST', `/__sandbox${path}`, body, { branch: null });
  const jobs = async (as) => (await call('GET', '/api/print/jobs?limit=50', undefined, as)).data.jobs;
  // A test print as the screens send it: under a request key of its own (null: none).
  let n = 0;
  const testPrint = async (id, as, key = `tp_${++n}`) => {
    const headers = { 'x-branch-id': as.branch || 'sala', 'x-auth-token': as.token };
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(`${base}/api/print/printers/${id}/test`, { method: 'POST', headers });
    return { status: res.status, data: await res.json() };
  };
  return { call, login, control, jobs, testPrint };
}

test('the branch\'s printers, with the live state the agent reports', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control } = printersClient(base);
  const manager = await login('8642', 'quanly.hoa');

  let r = await call('GET', '/api/print/printers?live=1&lang=vi', undefined, manager);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.map((p) => p.id), ['pr-sala-quay', 'pr-sala-bep', 'pr-sala-bar']);
  const [quay, , bar] = r.data;
  assert.deepEqual(
    { label: quay.label, connection: quay.connection, ip: quay.ip, port: quay.port, output: quay.output, state: quay.state, online: quay.online, statusText: quay.statusText },
    { label: 'Hóa đơn quầy', connection: 'lan', ip: '192.168.1.51', port: 9100, output: 'receipt', state: 'ok', online: true, statusText: '' });
  assert.deepEqual(
    { connection: bar.connection, systemName: bar.systemName, owner: bar.owner_device_name, mine: bar.attached_to_me },
    { connection: 'system', systemName: 'XP-58 (USB001)', owner: 'POS quầy bar', mine: false });

  // Without live=1 the registry alone: no state.
  r = await call('GET', '/api/print/printers', undefined, manager);
  assert.equal(r.data[0].state, undefined);

  // Low paper is a warning; unreachable is an error and offline.
  assert.equal((await control('/print/printer-state', { printer_id: 'pr-sala-bar', status: 'paper_low' })).status, 200);
  assert.equal((await control('/print/printer-state', { printer_id: 'pr-sala-bep', status: 'offline', status_text: 'Không thấy máy in' })).status, 200);
  r = await call('GET', '/api/print/printers?live=1', undefined, manager);
  const byId = Object.fromEntries(r.data.map((p) => [p.id, p]));
  assert.deepEqual([byId['pr-sala-bar'].state, byId['pr-sala-bar'].online, byId['pr-sala-bar'].statusText], ['warn', true, 'Sắp hết giấy']);
  assert.deepEqual([byId['pr-sala-bep'].state, byId['pr-sala-bep'].online, byId['pr-sala-bep'].statusText], ['error', false, 'Không thấy máy in']);

  assert.equal((await control('/print/printer-state', { printer_id: 'pr-nope', status: 'offline' })).status, 404);
  assert.equal((await control('/print/printer-state', { printer_id: 'pr-sala-bar', status: 'melted' })).status, 400);
  // A reset brings the seeded states back.
  await control('/reset', {});
  const again = await login('8642', 'quanly.hoa');
  r = await call('GET', '/api/print/printers?live=1', undefined, again);
  assert.ok(r.data.every((p) => p.state === 'ok'));
});

test('the jobs the tills create show with their state; test prints and reprints queue new ones', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control, jobs, testPrint } = printersClient(base);
  const cashier = await login('1357', 'thungan.lan');
  await control('/print/config', { auto: false });

  // A waiter's order goes to the kitchen, the cashier prints the pre-bill.
  let r = await call('POST', '/api/orders', { table_id: 't-a2', source: 'cashier', items: [{ menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [] }] }, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  r = await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [order.items[0].id] }, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', `/api/orders/${order.id}/receipt/print`, undefined, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));

  let list = await jobs(cashier);
  const kitchen = list.find((j) => j.type === 'kitchen_ticket');
  assert.ok(kitchen, JSON.stringify(list.map((j) => j.type)));
  assert.deepEqual([kitchen.status, kitchen.printer_id], ['queued', 'pr-sala-bep']);
  assert.ok(kitchen.created_at);
  assert.match(kitchen.title, /^Phiếu bếp/);
  // Newest first.
  assert.equal(list[0].payload.order_id, order.id);

  assert.deepEqual((await control('/print/advance', { job_id: kitchen.id, outcome: 'failed', error: 'Hết giấy' })).data.jobs, [{ id: kitchen.id, status: 'failed' }]);
  list = await jobs(cashier);
  assert.equal(list.find((j) => j.id === kitchen.id).status, 'failed');

  // Reprint: a copy of the job, queued anew; the failed one stays as it was.
  r = await call('POST', `/api/print/jobs/${kitchen.id}/reprint`, undefined, cashier);
  assert.equal(r.status, 200);
  assert.equal(r.data.type, 'kitchen_ticket');
  assert.equal(r.data.status, 'queued');
  assert.notEqual(r.data.id, kitchen.id);
  list = await jobs(cashier);
  assert.equal(list[0].id, r.data.id);
  assert.equal(list.find((j) => j.id === kitchen.id).status, 'failed');

  // Test print.
  r = await testPrint('pr-sala-quay', cashier);
  assert.equal(r.status, 200);
  assert.deepEqual([r.data.type, r.data.printer_id, r.data.status], ['test', 'pr-sala-quay', 'queued']);

  // Refusals change nothing.
  const count = (await jobs(cashier)).length;
  const storekeeper = await login('7531', 'kho.nam');
  assert.equal((await testPrint('pr-sala-quay', storekeeper)).status, 403);
  assert.equal((await call('POST', `/api/print/jobs/${kitchen.id}/reprint`, undefined, storekeeper)).status, 403);
  assert.equal((await testPrint('pr-q1-quay', cashier)).status, 404);
  assert.equal((await call('POST', '/api/print/jobs/pj-nope/reprint', undefined, cashier)).status, 404);
  assert.equal((await jobs(cashier)).length, count);
});

test('a job on a printer that went offline fails', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control, jobs, testPrint } = printersClient(base);
  const cashier = await login('1357', 'thungan.lan');
  await control('/print/config', { auto: true, step_ms: 10 });
  await control('/print/printer-state', { printer_id: 'pr-sala-quay', status: 'offline' });
  const r = await testPrint('pr-sala-quay', cashier);
  assert.equal(r.status, 200);
  for (let i = 0; i < 100; i += 1) {
    const job = (await jobs(cashier)).find((j) => j.id === r.data.id);
    if (job.status === 'failed') {
      assert.equal(job.error, 'Mất kết nối với máy in');
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.fail('the job did not fail');
});

test('opening the cash drawer takes the drawer right and leaves a job', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control, jobs, testPrint } = printersClient(base);
  await control('/print/config', { auto: false });
  const waiter = await login('2468', 'phucvu.minh');
  const cashier = await login('1357', 'thungan.lan');

  const before = (await jobs(cashier)).length;
  let r = await call('POST', '/api/print/cash-drawer/open', { printer: '' }, waiter);
  assert.equal(r.status, 403);
  assert.equal(r.data.error, 'Tài khoản không có quyền mở két');
  assert.equal((await jobs(cashier)).length, before);

  r = await call('POST', '/api/print/cash-drawer/open', { printer: '' }, cashier);
  assert.equal(r.status, 200);
  assert.equal(r.data.printer_id, 'pr-sala-quay');
  const list = await jobs(cashier);
  assert.deepEqual([list[0].id, list[0].type, list[0].printer_id], [r.data.job_id, 'cash_drawer', 'pr-sala-quay']);

  // Printing the drawer job again opens the drawer again: the waiter is refused both ways and no job
  // is queued; the cashier may. The other jobs stay open to the waiter.
  const drawerJob = list[0].id;
  for (const path of [`/api/print/jobs/${drawerJob}/reprint`, `/api/print/jobs/${drawerJob}/print`]) {
    r = await call('POST', path, undefined, waiter);
    assert.equal(r.status, 403, path);
    assert.equal(r.data.error, 'Tài khoản không có quyền mở két');
  }
  assert.equal((await jobs(cashier)).length, list.length);
  r = await call('POST', `/api/print/jobs/${drawerJob}/reprint`, undefined, cashier);
  assert.equal(r.status, 200);
  assert.equal(r.data.type, 'cash_drawer');
  const test = await testPrint('pr-sala-quay', cashier);
  assert.equal((await call('POST', `/api/print/jobs/${test.data.id}/reprint`, undefined, waiter)).status, 200);
});
