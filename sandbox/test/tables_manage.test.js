'use strict';
// The settings side of the floor: the floor plan read with a settings right, tables and zones changed
// only under an editing manager's PIN and checked in full before anything changes, positions saved
// all or nothing, and every change heard by the tills as "table:updated". Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function floorClient(base) {
  const { call, login } = apiClient(base);
  return { call, login };
}

async function floorSocket(base, { token, branch }) {
  const socket = io(base, { auth: { branch, token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.on('table:updated', (payload) => heard.push(payload));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (reason) => new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      const found = heard.find((h) => h.reason === reason);
      if (found) { clearInterval(poll); clearTimeout(timer); resolve(found); }
    }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error(`no ${reason}; heard ${heard.map((h) => h.reason)}`)); }, 3000);
  });
  return { socket, heard, waitFor };
}

const byId = (list, id) => list.find((x) => x.id === id);

test('the floor plan: zones in their order and every table of the branch with its place', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = floorClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');

  let r = await call('GET', '/api/settings/floor-plan', undefined, manager);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.zones.map((z) => z.name), ['Trong nhà', 'Sân vườn', 'Lầu 1']);
  const a1 = byId(r.data.tables, 't-a1');
  assert.deepEqual([a1.zone_id, a1.pos_x, a1.pos_y, a1.seats], ['z-trong', 0, 0, 4]);
  assert.ok(r.data.tables.every((x) => !('branch_id' in x)));

  for (const [who, status] of [[cashier, 403], [{}, 401]]) {
    r = await call('GET', '/api/settings/floor-plan', undefined, who);
    assert.equal(r.status, status, JSON.stringify(r.data));
  }
});

test('positions: all or nothing under an editing PIN, off the plan as -1, the tills hear it', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = floorClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const till = await floorSocket(base, manager);
  t.after(() => till.socket.close());

  const good = [{ id: 't-a1', pos_x: 3.5, pos_y: 1.25, zone_id: 'z-trong' }, { id: 't-s1', pos_x: -1, pos_y: -1 }];
  const refusals = [
    [{ positions: good }, 403, /Cần PIN/],
    [{ positions: good, security_pin: '1357' }, 403, /không có quyền/], // a cashier approves nothing
    [{ positions: 'x', security_pin: '8642' }, 400, /danh sách/],
    [{ positions: [...good, { id: 't-zz', pos_x: 1, pos_y: 1 }], security_pin: '8642' }, 404, /t-zz/],
    [{ positions: [...good, { id: 't-a2', pos_x: '1', pos_y: 1 }], security_pin: '8642' }, 400, /phải là số/],
    [{ positions: [...good, { id: 't-a2', pos_x: 15.5, pos_y: 1 }], security_pin: '8642' }, 400, /ngoài sơ đồ/],
    [{ positions: [...good, { id: 't-a2', pos_x: 1, pos_y: 201 }], security_pin: '8642' }, 400, /ngoài sơ đồ/],
    [{ positions: [...good, { id: 't-a2', pos_x: 1, pos_y: 1, zone_id: 'z-q1-tang1' }], security_pin: '8642' }, 400, /khu vực/],
  ];
  for (const [body, status, message] of refusals) {
    const r = await call('POST', '/api/settings/tables/positions', body, manager);
    assert.equal(r.status, status, JSON.stringify(r.data));
    assert.match(r.data.error, message);
  }
  let r = await call('GET', '/api/settings/floor-plan', undefined, manager);
  assert.equal(byId(r.data.tables, 't-a1').pos_x, 0, 'a refused list changes nothing');
  assert.equal(till.heard.length, 0);

  // A snapped corner may reach 15; a zone id moves the table into that zone (its name follows).
  const moves = [...good, { id: 't-a2', pos_x: 15, pos_y: 0, zone_id: 'z-san' }];
  r = await call('POST', '/api/settings/tables/positions', { positions: moves, security_pin: '8642' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const heard = await till.waitFor('floor_plan');
  assert.deepEqual(heard.table_ids, ['t-a1', 't-s1', 't-a2']);
  r = await call('GET', '/api/tables', undefined, manager);
  const a1 = byId(r.data, 't-a1');
  const s1 = byId(r.data, 't-s1');
  const a2 = byId(r.data, 't-a2');
  assert.deepEqual([a1.pos_x, a1.pos_y], [3.5, 1.25]);
  assert.deepEqual([s1.pos_x, s1.pos_y, s1.zone_id], [-1, -1, 'z-san']);
  assert.deepEqual([a2.pos_x, a2.zone_id, a2.zone], [15, 'z-san', 'Sân vườn']);
});

test('tables: created, renamed and deleted under a PIN; a new zone name makes the zone', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = floorClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const till = await floorSocket(base, manager);
  t.after(() => till.socket.close());
  const table = (over = {}) => ({ zone: 'Sân vườn', code: 'S9', seats: 6, security_pin: '8642', ...over });

  for (const [body, status, message] of [
    [table({ security_pin: '' }), 403, /Cần PIN/],
    [table({ security_pin: '2468' }), 403, /không có quyền/],
    [table({ code: '  ' }), 400, /code/],
    [table({ zone: undefined }), 400, /zone/],
    [table({ seats: 6.5 }), 400, /số nguyên/],
    [table({ seats: '6' }), 400, /số nguyên/],
    [table({ seats: -1 }), 400, /số nguyên/],
    [table({ code: 'a1' }), 409, /đã có/],
  ]) {
    const r = await call('POST', '/api/settings/tables', body, manager);
    assert.equal(r.status, status, JSON.stringify(r.data));
    assert.match(r.data.error, message);
  }

  let r = await call('POST', '/api/settings/tables', table({ code: ' S9 ' }), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const id = r.data.id;
  assert.deepEqual([r.data.code, r.data.zone_id, r.data.pos_x, r.data.seats], ['S9', 'z-san', -1, 6]);
  await till.waitFor('table_created');

  // Into a zone that does not exist yet: it is made, and the table leaves its old place.
  await call('POST', '/api/settings/tables/positions', { positions: [{ id, pos_x: 2, pos_y: 2 }], security_pin: '8642' }, manager);
  r = await call('POST', `/api/settings/tables/${id}/update`, table({ zone: 'Sân thượng', code: 'T1', seats: 0 }), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual([r.data.code, r.data.zone, r.data.pos_x, r.data.seats], ['T1', 'Sân thượng', -1, 0]);
  r = await call('GET', '/api/settings/floor-plan', undefined, manager);
  assert.ok(r.data.zones.some((z) => z.name === 'Sân thượng'));
  r = await call('POST', `/api/settings/tables/${id}/update`, table({ code: 'A2' }), manager);
  assert.equal(r.status, 409);

  // A table with guests stays.
  r = await call('POST', '/api/orders', { table_id: 't-a3', source: 'cashier', items: [{ menu_item_id: 'm-cf-sua', qty: 1, note: '', mods: [] }] }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', '/api/settings/tables/t-a3/delete', { security_pin: '8642' }, manager);
  assert.equal(r.status, 409);
  r = await call('POST', `/api/settings/tables/${id}/delete`, { security_pin: '1357' }, manager);
  assert.equal(r.status, 403);
  r = await call('POST', `/api/settings/tables/${id}/delete`, { security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  await till.waitFor('table_deleted');
  r = await call('POST', `/api/settings/tables/${id}/delete`, { security_pin: '8642' }, manager);
  assert.equal(r.status, 404);
});

test('zones: a name once per branch; a deleted zone leaves its tables without a zone and off the plan', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = floorClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const till = await floorSocket(base, manager);
  t.after(() => till.socket.close());

  let r = await call('POST', '/api/settings/zones', { name: 'Ban công', security_pin: '1357' }, manager);
  assert.equal(r.status, 403);
  r = await call('POST', '/api/settings/zones', { name: '  ', security_pin: '8642' }, manager);
  assert.equal(r.status, 400);
  r = await call('POST', '/api/settings/zones', { name: 'sân vườn', security_pin: '8642' }, manager);
  assert.equal(r.status, 409);
  r = await call('POST', '/api/settings/zones', { name: ' Ban công ', security_pin: '8642' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.name, 'Ban công');
  await till.waitFor('zone_created');
  r = await call('GET', '/api/settings/floor-plan', undefined, manager);
  assert.deepEqual(r.data.zones.map((z) => z.name), ['Trong nhà', 'Sân vườn', 'Lầu 1', 'Ban công']);

  r = await call('POST', '/api/settings/zones/z-san/delete', { security_pin: '2468' }, manager);
  assert.equal(r.status, 403);
  r = await call('POST', '/api/settings/zones/z-q1-tang1/delete', { security_pin: '8642' }, manager);
  assert.equal(r.status, 404, 'another branch\'s zone');
  r = await call('POST', '/api/settings/zones/z-san/delete', { security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  assert.ok(r.data.freed_table_ids.includes('t-s1'));
  await till.waitFor('zone_deleted');
  r = await call('GET', '/api/settings/floor-plan', undefined, manager);
  assert.ok(!r.data.zones.some((z) => z.id === 'z-san'));
  const s1 = byId(r.data.tables, 't-s1');
  assert.deepEqual([s1.zone_id, s1.pos_x, s1.pos_y], [null, -1, -1]);
});

// An update keeps what its body leaves out: two managers changing different fields both hold.
test('a table update changes only the fields it sends; a create retried with its key makes one table', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const plan = async () => (await call('GET', '/api/settings/floor-plan', undefined, manager)).data;
  const a1 = (await plan()).tables.find((x) => x.code === 'A1');
  let r = await call('POST', `/api/settings/tables/${a1.id}/update`, { seats: 6, security_pin: '8642' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('POST', `/api/settings/tables/${a1.id}/update`, { code: 'A1B', security_pin: '8642' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const now = (await plan()).tables.find((x) => x.id === a1.id);
  assert.equal(now.code, 'A1B');
  assert.equal(now.seats, 6);
  assert.equal(now.zone_id, a1.zone_id);
  assert.equal(now.pos_x, a1.pos_x, 'the same zone keeps its place');
  r = await call('POST', `/api/settings/tables/${a1.id}/update`, { seats: 'many', security_pin: '8642' }, manager);
  assert.equal(r.status, 400);

  const send = () => fetch(`${base}/api/settings/tables`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': manager.token, 'x-branch-id': 'sala', 'idempotency-key': 'rk-table-1' },
    body: JSON.stringify({ zone: 'Sân vườn', code: 'S9', seats: 4, security_pin: '8642' }),
  });
  assert.equal((await send()).status, 200);
  const again = await send();
  assert.equal(again.status, 200);
  assert.equal(again.headers.get('idempotent-replayed'), 'true');
  assert.equal((await plan()).tables.filter((x) => x.code === 'S9').length, 1);
});
