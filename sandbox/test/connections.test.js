'use strict';
// The connections section's reads (status with the branch's live connections, system printers, agent
// machines) with their refusals, the card terminal's PIN, key and shape checks on the settings save,
// and the printer registry's (test prints only with their key). Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

// Writes as the panel sends them: with an Idempotency-Key (a new one each call unless given; null: none).
function keyedPost(base) {
  let n = 0;
  return async (path, body, { token }, key = `rk_conn_${++n}`) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': token };
    if (key) headers['idempotency-key'] = key;
    const res = await fetch(base + path, { method: 'POST', headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
}

test('status, system printers and agent machines of the branch, for a settings viewer only', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');

  const socket = io(base, { auth: { branch: 'sala', token: cashier.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  await new Promise((resolve, reject) => { socket.on('connect', resolve); socket.on('connect_error', reject); });

  let r = await call('GET', '/api/settings/connections/status?lang=vi', undefined, manager);
  assert.equal(r.status, 200);
  assert.equal(r.data.internet, true);
  assert.deepEqual(r.data.storage, { database: 'SQLite', databaseMode: 'WAL', realtime: 'Socket.IO', longTerm: 'Permanent JSON' });
  assert.equal(r.data.connections.length, 1);
  const [conn] = r.data.connections;
  assert.equal(conn.device, 'pos');
  assert.equal(conn.user_role, 'cashier');
  assert.match(conn.ip, /127\.0\.0\.1/);
  assert.ok(!Number.isNaN(Date.parse(conn.connectedAt)));
  const checks = r.data.internetCheck.checks;
  r = await call('GET', '/api/settings/connections/status?lang=vi', undefined, manager);
  assert.equal(r.data.internetCheck.checks, checks, 'a plain read does not measure again');
  r = await call('GET', '/api/settings/connections/status?force=1&lang=en', undefined, manager);
  assert.equal(r.data.internetCheck.checks, checks + 1, 'force measures again');
  // Another branch sees none of Sala's connections.
  const admin = await login('1234', 'admin', 'q1');
  r = await call('GET', '/api/settings/connections/status', undefined, admin);
  assert.deepEqual(r.data.connections, []);

  r = await call('GET', '/api/settings/system/printers?force=1', undefined, manager);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.printers.map((p) => [p.name, p.device_name, p.online]), [
    ['XP-80C (USB002)', 'POS quầy thu ngân', true], ['Microsoft Print to PDF', 'POS quầy thu ngân', true],
    ['XP-58 (USB001)', 'POS quầy bar', true], ['Label ZD220', 'POS quầy bar', false]]);
  r = await call('GET', '/api/agent/devices', undefined, manager);
  assert.deepEqual(r.data.devices.map((d) => [d.device_id, d.device_name]), [['dev-sala-quay', 'POS quầy thu ngân'], ['dev-sala-bar', 'POS quầy bar']]);

  // Refusals: no token, no right to see the settings, bad query values.
  for (const path of ['/api/settings/connections/status', '/api/settings/system/printers', '/api/agent/devices']) {
    assert.equal((await call('GET', path)).status, 401, path);
    assert.equal((await call('GET', path, undefined, cashier)).status, 403, path);
  }
  assert.equal((await call('GET', '/api/settings/connections/status?force=yes', undefined, manager)).status, 400);
  assert.equal((await call('GET', '/api/settings/connections/status?lang=fr', undefined, manager)).status, 400);
  assert.equal((await call('GET', '/api/settings/system/printers?force=2', undefined, manager)).status, 400);
});

test('the card terminal is saved only with a manager PIN and a sound shape', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const post = keyedPost(base);
  const manager = await login('8642', 'quanly.hoa');
  const read = async () => (await call('GET', '/api/settings/app', undefined, manager)).data.operations_config;
  const ops = await read();
  const card = { mode: 'manual', provider: 'vcb', terminalName: 'Quầy', ip: '127.0.0.1', port: 25000, autoPrint: true };
  const withCard = (c) => ({ ...ops, payment: { ...ops.payment, cardTerminal: c } });

  let r = await post('/api/settings/app', { operations_config: withCard(card) }, manager);
  assert.equal(r.status, 403);
  r = await post('/api/settings/app', { operations_config: withCard(card), security_pin: '0000' }, manager);
  assert.equal(r.status, 403);
  r = await post('/api/settings/app', { operations_config: withCard(card), security_pin: '8642' }, manager, null);
  assert.equal(r.status, 400, 'a changed card terminal needs its request key');
  assert.equal(r.data.code, 'idempotency_key_required');
  for (const bad of [{ ...card, port: 70000 }, { ...card, port: '9100' }, { ...card, mode: 'sometimes' }, 'vcb']) {
    r = await post('/api/settings/app', { operations_config: withCard(bad), security_pin: '8642' }, manager);
    assert.equal(r.status, 400, JSON.stringify(bad));
  }
  assert.deepEqual(await read(), ops, 'nothing refused was stored');

  r = await post('/api/settings/app', { operations_config: withCard(card), security_pin: '8642' }, manager, 'rk_card');
  assert.equal(r.status, 200);
  assert.deepEqual((await read()).payment.cardTerminal, card);
  r = await post('/api/settings/app', { operations_config: withCard({ ...card, port: 9100 }), security_pin: '8642' }, manager, 'rk_card');
  assert.equal(r.status, 422, 'a key is one body');
  // Other keys of operations_config saved with the card terminal unchanged need neither PIN nor key.
  r = await call('POST', '/api/settings/app', { operations_config: { ...withCard(card), shift: { requireOpenShift: false } } }, manager);
  assert.equal(r.status, 200);
});

test('the printer registry: saved with a manager PIN, ids present and unique; test prints reach saved rows only by their exact id', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const post = keyedPost(base);
  const owner = await login('1234', 'admin');
  const storekeeper = await login('7531', 'kho.nam');
  const read = async () => (await call('GET', '/api/settings/app', undefined, owner)).data.print_config;
  const before = await read();
  const row = (id) => ({ id, connection: 'lan', ip: '192.168.1.60', port: 9100, label: 'Bếp', output: 'kitchen_ticket' });
  const save = (printers, as = owner, pin = '1234', key) => post('/api/settings/app', { print_config: { ...before, printers }, security_pin: pin }, as, key);

  assert.equal((await post('/api/settings/app', { print_config: { ...before, printers: [row('bep')] } }, owner)).status, 403);
  const unkeyed = await save([row('bep')], owner, '1234', null);
  assert.equal(unkeyed.status, 400);
  assert.equal(unkeyed.data.code, 'idempotency_key_required');
  assert.equal((await save([row('bep')], owner, '0000')).status, 403);
  assert.equal((await save([row('bep')], storekeeper, '1234')).status, 403);
  for (const bad of [[row('bep'), row(' bep ')], [row('')], [{ ...row('x'), id: 7 }], 'bep']) {
    const r = await save(bad);
    assert.equal(r.status, 400, JSON.stringify(bad));
  }
  assert.deepEqual(await read(), before, 'nothing refused was stored');

  let r = await save([row('bếp/1'), row('bar')]);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual((await read()).printers.map((p) => p.id), ['bếp/1', 'bar']);

  // The id travels encoded as one path segment; an id that walks out of the path names no printer.
  r = await post(`/api/print/printers/${encodeURIComponent('bếp/1')}/test`, undefined, owner);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.type, 'test');
  r = await post(`/api/print/printers/${encodeURIComponent('../jobs')}/test`, undefined, owner);
  assert.equal(r.status, 404);
  r = await post('/api/print/printers/nope/test', undefined, owner);
  assert.equal(r.status, 404);
  assert.equal((await post('/api/print/printers/bar/test', undefined, storekeeper)).status, 403);
  r = await post('/api/print/printers/bar/test', undefined, owner, null);
  assert.equal(r.status, 400, 'a test print needs its request key');

  // A repeat of the same test print under its request key prints once.
  const keyed = async () => (await fetch(`${base}/api/print/printers/bar/test`, {
    method: 'POST', headers: { 'x-auth-token': owner.token, 'x-branch-id': 'sala', 'idempotency-key': 'tp-1' },
  })).json();
  const first = await keyed();
  const again = await keyed();
  assert.equal(again.id, first.id);
  const jobs = (await call('GET', '/api/print/jobs?limit=50', undefined, owner)).data.jobs;
  assert.equal(jobs.filter((j) => j.printer_id === 'bar').length, 1);
});
