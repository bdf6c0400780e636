'use strict';
// Staff accounts, roles and permissions of the settings screen: who may read and change them, the
// manager PIN and the rule that nobody grants what he does not hold, role keys of any characters in
// the path, role defaults reaching the accounts that follow them, signed-in users checked against
// the change at once, and avatar uploads. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, base64Json } = require('../lib/test_client');

function staffClient(base) {
  const { call, login } = apiClient(base);
  return { call, login };
}

const newAccount = (over = {}) => ({
  name: 'Đỗ Văn Tâm', username: 'thungan.tam', avatar: '', role: 'cashier', lang: 'vi', active: true,
  perms: ['pos.sell', 'void'], pin: '4711', security_pin: '8642', ...over,
});

test('reading needs a settings right; accounts never show their PIN', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');

  let r = await call('GET', '/api/settings/users', undefined, manager);
  assert.equal(r.status, 200);
  assert.ok(r.data.length >= 10);
  assert.ok(r.data.every((u) => !('pin' in u)));
  const byName = Object.fromEntries(r.data.map((u) => [u.username, u]));
  assert.equal(byName['thungan.lan'].customized, false);
  // The q1 manager lacks two of the role's defaults: permissions of his own.
  assert.equal(byName['quanly.duc'].customized, true);

  r = await call('GET', '/api/settings/permissions', undefined, manager);
  assert.equal(r.status, 200);
  assert.ok(r.data.catalog.some((c) => c.key === 'void'));
  assert.deepEqual(r.data.roles.map((x) => x.key), ['owner', 'admin', 'manager', 'cashier', 'waiter', 'kitchen', 'warehouse']);

  for (const [path, who, status] of [
    ['/api/settings/users', cashier, 403],
    ['/api/settings/permissions', cashier, 403],
    ['/api/settings/users', {}, 401],
    ['/api/settings/users', { ...manager, branch: 'nowhere' }, 400],
  ]) {
    r = await call('GET', path, undefined, who);
    assert.equal(r.status, status, `${path} ${JSON.stringify(r.data)}`);
  }
});

test('creating an account: checked in full, approved by a staff manager PIN, never beyond the approver', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');

  const refusals = [
    [newAccount({ security_pin: undefined }), manager, 403, /Cần PIN/],
    [newAccount({ security_pin: '1357' }), manager, 403, /không có quyền/], // a cashier's PIN approves nothing
    [newAccount({ security_pin: '1357' }), cashier, 403, /không có quyền/],
    [newAccount({ pin: '123' }), manager, 400, /4 chữ số/],
    [newAccount({ pin: undefined }), manager, 400, /pin/],
    [newAccount({ username: 'THUNGAN.LAN' }), manager, 409, /đã có/],
    [newAccount({ role: 'captain' }), manager, 400, /captain/],
    [newAccount({ perms: ['pos.sell', 'fly'] }), manager, 400, /fly/],
    [newAccount({ perms: ['*'] }), manager, 403, /không thể cấp/], // the manager does not hold everything
    [newAccount({ role: 'owner' }), manager, 403, /Admin/],
    [newAccount({ pin: '1357' }), manager, 409, /PIN/], // the PIN alone must name one person
  ];
  for (const [body, who, status, text] of refusals) {
    const r = await call('POST', '/api/settings/users', body, who);
    assert.equal(r.status, status, JSON.stringify([body, r.data]));
    assert.match(r.data.error, text);
  }
  let r = await call('GET', '/api/settings/users', undefined, manager);
  assert.ok(!r.data.some((u) => u.username === 'thungan.tam'), 'a refused create changes nothing');

  r = await call('POST', '/api/settings/users', newAccount(), cashier); // signed in as cashier, manager's PIN
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.customized, true);
  assert.ok(!('pin' in r.data));
  const tam = await login('4711', 'thungan.tam');
  r = await call('GET', '/api/me', undefined, tam);
  assert.deepEqual(r.data.perms, ['pos.sell', 'void']);
});

test('a cashier cannot raise his own rights, and a change reaches a signed-in user at once', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const cashier = await login('1357', 'thungan.lan');
  const lan = (over) => ({
    name: 'Nguyễn Thị Lan', username: 'thungan.lan', avatar: '', role: 'cashier', lang: 'vi', active: true,
    perms: ['pos.sell', 'pos.discount', 'void', 'refund', 'invoice', 'shift.open', 'shift.close', 'cash.drawer'], ...over,
  });
  const path = '/api/settings/users/u-thungan/update';

  let r = await call('POST', path, lan({ perms: [...lan().perms, 'settings.users'], security_pin: '1357' }), cashier);
  assert.equal(r.status, 403);
  // The manager holds no staff-settings right of that name either, so she cannot hand it on.
  r = await call('POST', path, lan({ perms: [...lan().perms, 'settings.users'], security_pin: '8642' }), cashier);
  assert.equal(r.status, 403);
  assert.match(r.data.error, /settings\.users/);
  r = await call('POST', path, lan({ role: 'manager', username: 'lan2', security_pin: '8642' }), cashier);
  assert.equal(r.status, 400, 'the sign-in name stays');

  // Without "void" the cashier's own session needs a manager's PIN to cancel a line the kitchen has.
  r = await call('POST', path, lan({ perms: lan().perms.filter((p) => p !== 'void'), security_pin: '8642' }), cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.customized, true);
  r = await call('GET', '/api/me', undefined, cashier);
  assert.ok(!r.data.perms.includes('void'));
  r = await call('POST', '/api/orders', { table_id: 't-a2', source: 'cashier', items: [{ menu_item_id: 'm-cf-sua', qty: 1, note: '', mods: [] }] }, cashier);
  const line = r.data.items[0];
  assert.equal((await call('POST', `/api/orders/${r.data.id}/confirm`, { item_ids: [] }, cashier)).status, 200);
  r = await call('POST', `/api/orders/items/${line.id}/cancel`, { reason: 'Khách đổi ý' }, cashier);
  assert.equal(r.status, 403);
  r = await call('POST', `/api/orders/items/${line.id}/cancel`, { reason: 'Khách đổi ý', pin: '8642' }, cashier);
  assert.equal(r.status, 200, JSON.stringify(r.data));

  // Locked: the session ends and signing in is refused; an update without "active" keeps the state.
  r = await call('POST', path, lan({ active: undefined, security_pin: '8642' }), await login('8642', 'quanly.hoa'));
  assert.equal(r.status, 200);
  assert.equal(r.data.active, true);
  r = await call('POST', path, lan({ active: false, security_pin: '8642' }), await login('8642', 'quanly.hoa'));
  assert.equal(r.status, 200);
  assert.equal((await call('GET', '/api/me', undefined, cashier)).status, 401);
  assert.equal((await call('POST', '/api/login', { username: 'thungan.lan', pin: '1357', branch_id: 'sala' })).status, 403);
});

test('deleting an account: PIN, never the owner, its sessions end', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const waiter = await login('2468', 'phucvu.minh');
  for (const [id, pin, status] of [['u-phucvu', '', 403], ['u-phucvu', '2468', 403], ['u-admin', '8642', 403], ['u-nobody', '8642', 404]]) {
    const r = await call('POST', `/api/settings/users/${id}/delete`, { security_pin: pin }, manager);
    assert.equal(r.status, status, `${id} ${JSON.stringify(r.data)}`);
  }
  assert.equal((await call('POST', '/api/settings/users/u-phucvu/delete', { security_pin: '8642' }, manager)).status, 200);
  assert.equal((await call('GET', '/api/me', undefined, waiter)).status, 401);
  assert.equal((await call('POST', '/api/settings/users/u-phucvu/delete', { security_pin: '8642' }, manager)).status, 404);
});

test('roles: keys of any characters travel encoded; defaults reach the accounts that follow them', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const roleKeys = async () => (await call('GET', '/api/settings/permissions', undefined, manager)).data.roles.map((r) => r.key);

  for (const key of ['Thu ngân ca tối', 'bar/khu?vip#2']) {
    let r = await call('POST', '/api/settings/roles', { key, label: key, note: '', security_pin: '8642' }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.equal(r.data.custom, true);
    const at = `/api/settings/roles/${encodeURIComponent(key)}`;
    r = await call('POST', `${at}/permissions`, { perms: ['pos.sell', 'void'], security_pin: '8642' }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.deepEqual(r.data.role.perms, ['pos.sell', 'void']);
    r = await call('DELETE', at, { security_pin: '8642' }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.ok(!(await roleKeys()).includes(key));
  }

  const refusals = [
    ['POST', '/api/settings/roles', { key: 'cashier', label: 'Thu ngân', security_pin: '8642' }, 409],
    ['POST', '/api/settings/roles', { key: 'bar', label: 'Bar', security_pin: '1357' }, 403],
    ['POST', '/api/settings/roles', { key: 'bar', label: '', security_pin: '8642' }, 400],
    ['DELETE', '/api/settings/roles/cashier', { security_pin: '8642' }, 403],
    ['DELETE', '/api/settings/roles/ghost', { security_pin: '8642' }, 404],
    ['POST', '/api/settings/roles/owner/permissions', { perms: [], security_pin: '8642' }, 403],
    ['POST', '/api/settings/roles/cashier/permissions', { perms: ['pos.sell', 'settings.perms'], security_pin: '8642' }, 403],
    ['POST', '/api/settings/roles/cashier/permissions', { perms: ['pos.sell'], security_pin: '1357' }, 403],
  ];
  for (const [method, path, body, status] of refusals) {
    const r = await call(method, path, body, manager);
    assert.equal(r.status, status, `${method} ${path} ${JSON.stringify(r.data)}`);
  }

  // A role in use stays.
  await call('POST', '/api/settings/roles', { key: 'bar', label: 'Bar', note: '', security_pin: '8642' }, manager);
  await call('POST', '/api/settings/users', newAccount({ role: 'bar', perms: [] }), manager);
  assert.equal((await call('DELETE', '/api/settings/roles/bar', { security_pin: '8642' }, manager)).status, 409);

  // Waiters follow their role, except one given permissions of his own.
  let r = await call('POST', '/api/settings/users', newAccount({ username: 'phucvu.an', pin: '4712', role: 'waiter', perms: ['pos.sell', 'pos.discount'] }), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const own = r.data.id;
  const waiter = await login('2468', 'phucvu.minh');
  r = await call('POST', '/api/settings/roles/waiter/permissions', { perms: ['pos.sell', 'void'], security_pin: '8642' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual((await call('GET', '/api/me', undefined, waiter)).data.perms, ['pos.sell', 'void']);
  r = await call('GET', '/api/settings/users', undefined, manager);
  assert.deepEqual(r.data.find((u) => u.id === own).perms, ['pos.sell', 'pos.discount']);
});

test('avatar upload: image types only, at most 20 MiB, served back', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const fields = (over) => ({ original_name: 'a.png', mime_type: 'image/png', data: png.toString('base64'), ...over });
  const upload = (over, who = manager) => call('POST', '/api/settings/users/avatar-upload', fields(over), who);
  const uploadLarge = (bytes, over) => call('POST', '/api/settings/users/avatar-upload', undefined,
    { ...manager, raw: base64Json(fields(over), 'data', bytes) });

  let r = await upload({});
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.match(r.data.url, /^\/api\/settings\/users\/avatars\/[0-9a-f]+\.png$/);
  const got = await call('GET', r.data.url);
  assert.equal(got.type, 'image/png');
  assert.deepEqual(got.data, png);

  for (const [over, who, status] of [
    [{ mime_type: 'text/html' }, manager, 400],
    [{ data: 'not base64!' }, manager, 400],
    [{ data: '' }, manager, 400],
    [{}, cashier, 403],
  ]) {
    r = await upload(over, who);
    assert.equal(r.status, status, JSON.stringify(over).slice(0, 80));
  }
  assert.equal((await uploadLarge(20 * 1024 * 1024 + 1, {})).status, 413);
  r = await uploadLarge(20 * 1024 * 1024, { mime_type: 'image/jpeg', original_name: 'big' });
  assert.equal(r.status, 200);

  // The request log keeps a large upload's fields without its data, so reading the log stays small.
  const log = await (await fetch(`${base}/__sandbox/requests`)).json();
  const big = log.filter((e) => e.path === '/api/settings/users/avatar-upload').pop();
  assert.equal(big.json.original_name, 'big');
  assert.equal(big.json.mime_type, 'image/jpeg');
  assert.match(big.json.data, /^<\d+ characters>$/);
  assert.deepEqual(JSON.parse(big.body), big.json);
  const small = log.find((e) => e.path === '/api/settings/users/avatar-upload');
  assert.equal(small.json.data, png.toString('base64'));
});

// Who may change whom: approver (by PIN) × target × change. Nobody changes an account or a role that
// holds a right he lacks: the mirror of the grant rule. Every case runs on a fresh store.
test('rights: approver × target × change, allowed or refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const PINS = { manager: '8642', admin: '9012', owner: '1234' };
  const changes = {
    lock: (u) => ({ active: false }),
    demote: (u) => ({ role: 'cashier', perms: ['pos.sell'] }),
    language: (u) => ({ lang: 'en' }),
  };
  const cases = [
    // approver, target, change, status
    ['manager', 'u-quantri', 'lock', 403],
    ['manager', 'u-quantri', 'demote', 403],
    ['manager', 'u-quantri', 'language', 403],
    ['manager', 'u-quantri', 'delete', 403],
    ['manager', 'u-admin', 'language', 403],
    ['manager', 'u-thungan', 'lock', 200],
    ['manager', 'u-thungan', 'delete', 200],
    ['manager', 'u-quanly-q1', 'language', 200], // holds nothing the approver lacks
    ['admin', 'u-quanly', 'demote', 200],
    ['admin', 'u-admin', 'lock', 403], // only the owner edits the owner
    ['owner', 'u-quantri', 'lock', 200],
    ['owner', 'u-quantri', 'delete', 200],
    ['manager', 'role:admin', 'empty', 403],
    ['manager', 'role:cashier', 'empty', 200],
    ['admin', 'role:admin', 'empty', 200],
  ];
  for (const [approver, target, change, status] of cases) {
    assert.equal((await call('POST', '/__sandbox/reset', {})).status, 200);
    const me = await login('1234', 'admin'); // reads only: the owner is never changed here
    const label = `${approver} ${target} ${change}`;
    let r;
    if (target.startsWith('role:')) {
      const key = target.slice(5);
      const before = (await call('GET', '/api/settings/permissions', undefined, me)).data.roles.find((x) => x.key === key);
      r = await call('POST', `/api/settings/roles/${key}/permissions`, { perms: [], security_pin: PINS[approver] }, me);
      assert.equal(r.status, status, `${label} ${JSON.stringify(r.data)}`);
      const after = (await call('GET', '/api/settings/permissions', undefined, me)).data.roles.find((x) => x.key === key);
      assert.deepEqual(after.perms, status === 200 ? [] : before.perms, label);
      continue;
    }
    const account = (await call('GET', '/api/settings/users', undefined, me)).data.find((u) => u.id === target);
    if (change === 'delete') {
      r = await call('POST', `/api/settings/users/${target}/delete`, { security_pin: PINS[approver] }, me);
    } else {
      const { id, customized, branch_id, branch_ids, branch_access, ...fields } = account;
      r = await call('POST', `/api/settings/users/${target}/update`, { ...fields, ...changes[change](account), security_pin: PINS[approver] }, me);
    }
    assert.equal(r.status, status, `${label} ${JSON.stringify(r.data)}`);
    if (status !== 200) assert.match(r.data.error, /Admin|không có quyền/, label);
    const now = (await call('GET', '/api/settings/users', undefined, me)).data.find((u) => u.id === target);
    if (status !== 200) assert.deepEqual(now, account, `${label}: a refused change changes nothing`);
  }
});

// A PIN names one person wherever the account works, whichever branch the manager signed in at.
test('a PIN already used is checked in every branch of the account it is given to', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa'); // at Sala
  const bodyOf = async (id, over) => {
    const account = (await call('GET', '/api/settings/users', undefined, manager)).data.find((u) => u.id === id);
    const { id: _id, customized, branch_id, branch_ids, branch_access, ...fields } = account;
    return { ...fields, ...over, security_pin: '8642' };
  };
  const cases = [
    // the Q1 cashier given the Q1 manager's PIN from Sala
    ['u-thungan-q1', '6420', 409],
    // the Q1 cashier given a Sala waiter's PIN: nobody at Q1 has it
    ['u-thungan-q1', '2468', 200],
    // a Sala cashier given the Q1 manager's PIN: nobody at Sala has it
    ['u-thungan', '6420', 200],
    // the Sala manager works at both: a Q1 waiter's PIN is taken for her
    ['u-quanly', '2580', 409],
  ];
  for (const [id, pin, status] of cases) {
    const r = await call('POST', `/api/settings/users/${id}/update`, await bodyOf(id, { pin }), manager);
    assert.equal(r.status, status, `${id} ${pin} ${JSON.stringify(r.data)}`);
  }
  // PIN-only sign-in at Q1 still names one person.
  const r = await call('POST', '/api/login', { pin: '6420', branch_id: 'q1' });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.user.username, 'quanly.duc');
});

test('a change of rights is announced to the tills, and a retried update is done once', async (t) => {
  const { io } = require('socket.io-client');
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = staffClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const socket = io(base, { auth: { branch: 'sala', token: cashier.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  const heard = [];
  socket.on('staff:rights_changed', (p) => heard.push(p));
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });

  const account = (await call('GET', '/api/settings/users', undefined, manager)).data.find((u) => u.id === 'u-thungan');
  const { id, customized, branch_id, branch_ids, branch_access, ...fields } = account;
  // A language change moves no right: nothing is announced.
  let r = await call('POST', '/api/settings/users/u-thungan/update', { ...fields, lang: 'en', security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  const body = { ...fields, perms: fields.perms.filter((p) => p !== 'void'), pin: '1470', security_pin: '8642' };
  const keyed = (b) => fetch(`${base}/api/settings/users/u-thungan/update`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': manager.token, 'x-branch-id': 'sala', 'idempotency-key': 'rk-pin-1' },
    body: JSON.stringify(b),
  });
  assert.equal((await keyed(body)).status, 200);
  const again = await keyed(body);
  assert.equal(again.status, 200);
  assert.equal(again.headers.get('idempotent-replayed'), 'true');
  await new Promise((resolve, reject) => {
    const poll = setInterval(() => { if (heard.length) { clearInterval(poll); clearTimeout(timer); resolve(); } }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error('no staff:rights_changed')); }, 3000);
  });
  assert.deepEqual(heard.map((p) => p.user_ids), [['u-thungan']]);
  assert.equal((await call('POST', '/api/login', { username: 'thungan.lan', pin: '1470', branch_id: 'sala' })).status, 200);
});
