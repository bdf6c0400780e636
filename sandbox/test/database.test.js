'use strict';
// The database page (status with live figures, integrity check, the PIN-guarded reset of transaction
// data) and the documents library (list and search, download, delete under a manager's PIN, events).
// The reset and a delete carry their request key. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, allHeard } = require('../lib/test_client');

// A write under a request key ('' sends none), as the screens send it.
async function keyed(base, method, path, body, who, key) {
  const headers = { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': who.branch || 'sala' };
  if (key) headers['idempotency-key'] = key;
  const res = await fetch(base + path, { method, headers, body: JSON.stringify(body) });
  return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
}

const upload = (name, textBody) => ({
  data: Buffer.from(textBody).toString('base64'),
  original_name: name,
  mime_type: 'text/csv',
  source_screen: 'Nhập hàng — Import Excel',
});

test('status reports counts and live health; the reset needs an administrator PIN and clears transactions', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');
  const cashier = await login('1357', 'thungan.lan');

  const s = await call('GET', '/api/database/status', undefined, owner);
  assert.equal(s.status, 200, JSON.stringify(s.data));
  assert.equal(s.data.dbType, 'SQLite');
  assert.ok(s.data.dbSize > 0);
  assert.ok(s.data.configCounts.users >= 10);
  assert.deepEqual(Object.keys(s.data.live).sort(), ['checkedAt', 'eventLoopLagMs', 'memory', 'printQueue', 'recentErrors5m']);
  assert.ok(s.data.live.memory.rssMb > 0);
  assert.equal((await call('GET', '/api/database/status', undefined, cashier)).status, 403);
  assert.equal((await call('GET', '/api/database/status', undefined, {})).status, 401);

  const check = await call('POST', '/api/database/integrity-check', undefined, owner);
  assert.deepEqual(check.data, { ok: true, result: 'ok' });

  // A paid-in shift and an open order to clear.
  const { pos } = sandbox;
  const shiftsBefore = pos.shifts.length;
  pos.shifts.push({ id: 'sh-x', branch_id: 'sala', status: 'open' });
  pos.orders.set('o-x', { id: 'o-x', branch_id: 'sala', status: 'paid', lines: [] });
  const refusals = [
    [{ pin: '9012' }, '', 400, 'idempotency_key_required'],
    [{}, 'rs-1', 400, undefined],
    [{ pin: '' }, 'rs-2', 400, undefined],
    [{ pin: '8642' }, 'rs-3', 403, undefined], // a manager, not an administrator
    [{ pin: '0000' }, 'rs-4', 403, undefined],
  ];
  for (const [body, key, status, code] of refusals) {
    const r = await keyed(base, 'POST', '/api/database/reset-transactions', body, owner, key);
    assert.equal(r.status, status, JSON.stringify(body));
    assert.equal(r.data.code, code);
  }
  assert.equal(pos.shifts.length, shiftsBefore + 1);
  assert.ok(pos.orders.has('o-x'));

  const events = [];
  const socket = io(base, { auth: { branch: 'sala', token: owner.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  await new Promise((resolve) => socket.on('connect', resolve));
  socket.on('table:updated', (p) => events.push(p.reason));
  const ok = await keyed(base, 'POST', '/api/database/reset-transactions', { pin: '9012' }, owner, 'rs-ok');
  assert.equal(ok.status, 200, JSON.stringify(ok.data));
  assert.ok(ok.data.cleared.invoices >= 1);
  assert.deepEqual([pos.shifts.length, pos.orders.size], [0, 0]);
  // Its reply lost and pressed again: the first answer, and what was sold since stays.
  pos.orders.set('o-y', { id: 'o-y', branch_id: 'sala', status: 'paid', lines: [] });
  const again = await keyed(base, 'POST', '/api/database/reset-transactions', { pin: '9012' }, owner, 'rs-ok');
  assert.equal(again.replayed, 'true');
  assert.deepEqual(again.data, ok.data);
  assert.ok(pos.orders.has('o-y'));
  assert.equal((await keyed(base, 'POST', '/api/database/reset-transactions', { pin: '1234' }, owner, 'rs-ok')).status, 422);
  pos.orders.delete('o-y');
  const after = await call('GET', '/api/database/status', undefined, owner);
  assert.deepEqual([after.data.transactionCounts.invoices, after.data.transactionCounts.shifts], [0, 0]);
  assert.ok(after.data.configCounts.users >= 10);
  await allHeard(base, socket);
  assert.deepEqual(events, ['reset_transactions']);
});

test('the library lists imports with the server files, searches, downloads and deletes under a PIN', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');
  const keeper = await login('7531', 'kho.nam');
  const q1 = await login('1234', 'admin', 'q1');

  const events = [];
  const socket = io(base, { auth: { branch: 'sala', token: owner.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  await new Promise((resolve) => socket.on('connect', resolve));
  for (const e of ['document:new', 'document:updated']) socket.on(e, (p) => events.push([e, p.id]));

  const up = await call('POST', '/api/documents/import-upload', upload('Nhập hàng tháng 3.csv', 'Mã,SL\nA1,2\n'), keeper);
  assert.equal(up.status, 201);
  const list = await call('GET', '/api/documents/files', undefined, owner);
  assert.equal(list.status, 200);
  const first = list.data.files[0];
  assert.deepEqual([first.id, first.original_name, first.file_size, first.source_screen, first.uploader_name],
    [up.data.id, 'Nhập hàng tháng 3.csv', Buffer.byteLength('Mã,SL\nA1,2\n'), 'Nhập hàng — Import Excel', first.uploader_name]);
  assert.ok(first.uploader_name);
  assert.ok(list.data.files.some((f) => f.status === 'missing' && f.is_legacy === true));
  // Another branch sees none of Sala's files.
  assert.equal((await call('GET', '/api/documents/files', undefined, q1)).data.files.length, 0);

  const searches = [['nhap hang', [up.data.id]], ['  CHI PHÍ ', ['doc-seed-receipt']], ['zzz', []]];
  for (const [q, ids] of searches) {
    const r = await call('GET', `/api/documents/files?q=${encodeURIComponent(q)}`, undefined, owner);
    assert.deepEqual(r.data.files.map((f) => f.id), ids, q);
  }

  const bytes = await call('GET', `/api/documents/files/${up.data.id}/download`, undefined, owner);
  assert.deepEqual([bytes.status, bytes.data.toString()], [200, 'Mã,SL\nA1,2\n']);
  assert.equal((await call('GET', '/api/documents/files/doc-seed-legacy/download', undefined, owner)).status, 404);
  assert.equal((await call('GET', `/api/documents/files/${up.data.id}/download`, undefined, q1)).status, 404);
  assert.equal((await call('GET', '/api/documents/files/..%2Fx/download', undefined, owner)).status, 404);

  const path = `/api/documents/files/${up.data.id}`;
  const refusals = [[{ pin: '8642' }, '', 400], [{}, 'dd-1', 400], [{ pin: '1357' }, 'dd-2', 403], [{ pin: '0000' }, 'dd-3', 403]];
  for (const [body, key, status] of refusals) {
    assert.equal((await keyed(base, 'DELETE', path, body, owner, key)).status, status, JSON.stringify(body));
  }
  const del = await keyed(base, 'DELETE', path, { pin: '8642' }, owner, 'dd-ok');
  assert.equal(del.status, 200);
  // The same press again (its reply lost): the first answer, not "not found"; a new press finds none.
  const again = await keyed(base, 'DELETE', path, { pin: '8642' }, owner, 'dd-ok');
  assert.deepEqual([again.status, again.replayed], [200, 'true']);
  assert.equal((await keyed(base, 'DELETE', path, { pin: '8642' }, owner, 'dd-new')).status, 404);
  const left = await call('GET', '/api/documents/files', undefined, owner);
  assert.ok(!left.data.files.some((f) => f.id === up.data.id));
  await allHeard(base, socket);
  assert.deepEqual(events, [['document:new', up.data.id], ['document:updated', up.data.id]]);
});
