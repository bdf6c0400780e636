'use strict';
// The activity log's server side: audit and system-log pages newest first with inclusive "before"
// cursors and filters, client uploads served back as rows, a cancelled line with a manager's PIN
// written to the audit trail with "activity:new", resolve, and decrypt behind a PIN. Run: node --test.

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

async function listen(base, { token, branch }) {
  const socket = io(base, { auth: { branch, token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match = () => true) => new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      const found = heard.find((h) => h.event === event && match(h.payload));
      if (found) { clearInterval(poll); clearTimeout(timer); resolve(found.payload); }
    }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error(`no ${event}`)); }, 3000);
  });
  return { socket, heard, waitFor };
}

// Pages a log to its end by (time, id) cursors; returns every row in the order read.
async function readAll(call, who, path, timeKey, from = '') {
  const seen = [];
  let cursor = from;
  for (let pages = 0; pages < 20; pages++) {
    const r = await call('GET', `${path}?limit=50${cursor}`, undefined, who);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    const rows = Array.isArray(r.data) ? r.data : r.data.logs;
    seen.push(...rows);
    if (rows.length < 50) return seen;
    const last = rows[rows.length - 1];
    cursor = `&before=${encodeURIComponent(last[timeKey])}&before_id=${encodeURIComponent(last.id)}`;
  }
  throw new Error('paging never ended');
}

test('a cursor of time and id reaches rows of one time once each, also when rows arrive between pages', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');
  const add = (body) => call('POST', '/__sandbox/activity', body);
  const at = new Date(Date.now() - 60 * 1000).toISOString();
  for (const [kind, path, timeKey] of [['audit', '/api/audit', 'created_at'], ['system', '/api/system-logs', 'timestamp']]) {
    const made = await add({ kind, count: 60, at });
    assert.equal(made.status, 200, JSON.stringify(made.data));
    const before = await readAll(call, owner, path, timeKey);
    const ids = before.map((r) => String(r.id));
    assert.equal(new Set(ids).size, ids.length, `${kind}: a row read twice`);
    for (const id of made.data.ids) assert.ok(ids.includes(String(id)), `${kind}: ${id} never reached`);

    // Rows arriving between the first page and the next change nothing of what the cursor reaches.
    const first = await call('GET', `${path}?limit=50`, undefined, owner);
    const page = Array.isArray(first.data) ? first.data : first.data.logs;
    await add({ kind, count: 30 });
    const last = page[49];
    const rest = await readAll(call, owner, path, timeKey, `&before=${encodeURIComponent(last[timeKey])}&before_id=${encodeURIComponent(last.id)}`);
    assert.deepEqual([...page, ...rest].map((r) => String(r.id)), ids, kind);
  }
  // The id alone is no cursor.
  assert.equal((await call('GET', '/api/audit?limit=50&before_id=5', undefined, owner)).status, 400);
  for (const body of [{ kind: 'other' }, { kind: 'audit', count: 0 }, { kind: 'audit', at: 'hôm qua' }]) {
    assert.equal((await add(body)).status, 400, JSON.stringify(body));
  }
});

const newestFirst = (rows, key) => rows.every((r, i) => i === 0 || Date.parse(rows[i - 1][key]) >= Date.parse(r[key]));

test('pages come newest first; "before" is inclusive, filters and bounds narrow them', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');

  let r = await call('GET', '/api/audit?limit=50', undefined, owner);
  assert.equal(r.status, 200);
  assert.equal(r.data.length, 50);
  assert.ok(newestFirst(r.data, 'created_at'));
  const last = r.data[49];
  r = await call('GET', `/api/audit?limit=50&before=${encodeURIComponent(last.created_at)}`, undefined, owner);
  assert.equal(r.data[0].id, last.id, 'the boundary row comes again');
  assert.ok(r.data.length > 1 && r.data.length < 50);

  r = await call('GET', '/api/system-logs?limit=50', undefined, owner);
  assert.ok(Array.isArray(r.data.logs));
  assert.equal(r.data.logs.length, 50);
  assert.ok(newestFirst(r.data.logs, 'timestamp'));

  const cases = [
    ['levels=error,fatal', (x) => ['error', 'fatal'].includes(x.level)],
    ['sources=printer', (x) => x.source === 'printer'],
    ['event_types=payment_failed,card_terminal_error', (x) => x.event_type === 'payment_failed'],
    ['q=' + encodeURIComponent('hết giấy'), (x) => /hết giấy/i.test(x.title + x.message)],
  ];
  for (const [q, ok] of cases) {
    r = await call('GET', `/api/system-logs?limit=50&${q}`, undefined, owner);
    assert.ok(r.data.logs.length > 0, q);
    assert.ok(r.data.logs.every(ok), q);
  }
  r = await call('GET', '/api/audit?limit=50&search=TET2026', undefined, owner);
  assert.ok(r.data.length > 0 && r.data.every((x) => x.detail.includes('TET2026')));
  // Encrypted details are not searched.
  r = await call('GET', '/api/audit?limit=50&search=BL000231', undefined, owner);
  assert.equal(r.data.length, 0);

  const from = new Date(Date.now() - 3 * 3600e3).toISOString();
  const to = new Date(Date.now() - 3600e3).toISOString();
  r = await call('GET', `/api/audit?limit=50&from=${from}&to=${to}`, undefined, owner);
  assert.ok(r.data.length > 0);
  assert.ok(r.data.every((x) => x.created_at >= from && x.created_at < to));

  for (const q of ['limit=0', 'limit=abc', 'before=yesterday', 'from=x']) {
    assert.equal((await call('GET', `/api/audit?${q}`, undefined, owner)).status, 400, q);
  }
  assert.equal((await call('GET', '/api/audit', undefined, {})).status, 401);
  const waiter = await login('2468', 'phucvu.minh');
  assert.equal((await call('GET', '/api/system-logs', undefined, waiter)).status, 403);
});

test('a cancelled line with a manager PIN is in the audit trail, announced by "activity:new"', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const owner = await login('1234', 'admin');
  const office = await listen(base, owner);
  t.after(() => office.socket.close());

  let r = await call('POST', '/api/orders', { table_id: 't-a2', items: [{ menu_item_id: 'm-pho-bo', qty: 1 }, { menu_item_id: 'm-cf-sua', qty: 1 }] }, waiter);
  const order = r.data;
  await call('POST', `/api/orders/${order.id}/confirm`, { item_ids: [] }, waiter);
  const line = order.items[0];
  // A refusal writes nothing.
  assert.equal((await call('POST', `/api/orders/items/${line.id}/cancel`, { reason: 'Khách đổi món', pin: '0000' }, waiter)).status, 403);
  r = await call('POST', `/api/orders/items/${line.id}/cancel`, { reason: 'Khách đổi món', pin: '8642' }, waiter);
  assert.equal(r.status, 200);
  await office.waitFor('activity:new', (p) => p.kind === 'audit');

  r = await call('GET', '/api/audit?limit=50', undefined, owner);
  const entries = r.data.filter((x) => x.action === 'order.item_cancel');
  assert.equal(entries.length, 1);
  const detail = JSON.parse(entries[0].detail);
  assert.equal(entries[0].actor, 'phucvu.minh');
  assert.deepEqual([detail.item_id, detail.reason, detail.approved_by, detail.quantity], [line.id, 'Khách đổi món', 'Trần Thị Hoa', 1]);
  assert.equal(r.data[0].id, entries[0].id, 'newest first');
});

test('client uploads are served back as rows; resolve marks once; decrypt needs a manager PIN', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');
  const cashier = await login('1357', 'thungan.lan');
  const office = await listen(base, owner);
  t.after(() => office.socket.close());

  const upload = {
    eventId: 'ev-1', timestamp: new Date().toISOString(), level: 'error', source: 'tillora_pos', eventType: 'api_error',
    title: 'Không gửi được đơn', message: 'HTTP 500', username: 'thungan.lan', branchId: 'sala', branchName: 'Sala',
    deviceId: 'dev-42', deviceName: 'POS Quầy 3', statusCode: 500, extra: { order: 'o-1' }, stackTrace: 'at send()',
  };
  let r = await call('POST', '/api/system-logs', { entries: [upload, 'junk'] }, cashier);
  assert.equal(r.status, 200);
  await office.waitFor('activity:new', (p) => p.kind === 'system');
  assert.equal(sandbox.state.systemLogs.length, 2, 'the raw upload is kept as sent');
  r = await call('GET', '/api/system-logs?limit=50&sources=tillora_pos', undefined, owner);
  assert.equal(r.data.logs.length, 1);
  const row = r.data.logs[0];
  assert.deepEqual(
    [row.event_type, row.device_name, row.status_code, JSON.parse(row.extra_json).order, row.stack_trace, row.is_resolved],
    ['api_error', 'POS Quầy 3', 500, 'o-1', 'at send()', 0]);

  assert.equal((await call('POST', `/api/system-logs/${row.id}/resolve`, undefined, cashier)).status, 403);
  assert.equal((await call('POST', '/api/system-logs/sl-nope/resolve', undefined, owner)).status, 404);
  r = await call('POST', `/api/system-logs/${row.id}/resolve`, undefined, owner);
  assert.deepEqual(r.data, { ok: true, resolved: 1 });
  r = await call('POST', `/api/system-logs/${row.id}/resolve`, undefined, owner);
  assert.equal(r.data.resolved, 0);
  r = await call('GET', '/api/system-logs?limit=50&sources=tillora_pos', undefined, owner);
  assert.deepEqual([r.data.logs[0].is_resolved, r.data.logs[0].resolved_by], [1, 'Quản trị viên']);

  r = await call('GET', '/api/audit?limit=50', undefined, owner);
  const sealed = r.data.filter((x) => x.detail.startsWith('__ENC'));
  assert.equal(sealed.length, 2);
  const gcm = sealed.find((x) => x.detail.startsWith('__ENC_GCM__:'));
  const cbc = sealed.find((x) => x.detail.startsWith('__ENC__:'));
  const refusals = [
    [{ id: gcm.id }, 403], [{ id: gcm.id, security_pin: '1357' }, 403], [{ id: gcm.id, security_pin: '0000' }, 403],
    [{ security_pin: '8642' }, 400], [{ id: 99999, security_pin: '8642' }, 404],
  ];
  for (const [body, status] of refusals) {
    assert.equal((await call('POST', '/api/database/decrypt-audit', body, owner)).status, status, JSON.stringify(body));
  }
  r = await call('POST', '/api/database/decrypt-audit', { id: String(gcm.id), security_pin: '8642' }, owner);
  assert.equal(r.status, 200);
  assert.equal(JSON.parse(r.data.decrypted).target, 'BL000231');
  r = await call('POST', '/api/database/decrypt-audit', { id: cbc.id, security_pin: '8642' }, cashier);
  assert.equal(JSON.parse(r.data.decrypted).new_state, 'manager');
});
