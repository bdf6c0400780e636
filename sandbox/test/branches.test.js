'use strict';
// Branches of the settings screen (rights, the code naming one branch, an update keeping what it does
// not send), the guest-device PIN as the app settings serve it (in clear or as a flag, the factory
// warning, four digits and a manager PIN to change it), the customer display's slideshow and its
// picture uploads. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function branchesClient(base) {
  const { call, login } = apiClient(base);
  return { call, login };
}

const newBranch = (over = {}) => ({
  name: 'Tillora Thảo Điền', code: 'TD', address: '9 Xuân Thủy, Phường An Khánh, Thành phố Hồ Chí Minh',
  address_detail: '9 Xuân Thủy', address_ward: 'Phường An Khánh', address_province: 'Thành phố Hồ Chí Minh',
  ward_code: '', province_code: '79', active: true, sales_modules: { fnb: true, retail: false, kds: true }, ...over,
});

test('branches: read with a settings right, written with the edit right, one branch per code', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const viewer = await login('6420', 'quanly.duc', 'q1');

  let r = await call('GET', '/api/settings/branches', undefined, manager);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.map((b) => b.id), ['sala', 'q1']);
  assert.deepEqual(r.data[1].sales_modules, { fnb: true, retail: false, kds: false });
  for (const [method, path, body, who, status] of [
    ['GET', '/api/settings/branches', undefined, cashier, 403],
    ['GET', '/api/settings/branches', undefined, {}, 401],
    ['POST', '/api/settings/branches', newBranch(), cashier, 403],
    ['POST', '/api/settings/branches', newBranch(), viewer, 403],
    ['POST', '/api/settings/branches', newBranch({ name: '   ' }), manager, 400],
    ['POST', '/api/settings/branches', newBranch({ active: 'true' }), manager, 400],
    ['POST', '/api/settings/branches', newBranch({ sales_modules: { fnb: 0 } }), manager, 400],
    ['POST', '/api/settings/branches', newBranch({ sales_modules: { bar: true } }), manager, 400],
    ['POST', '/api/settings/branches', newBranch({ code: 'sala' }), manager, 409],
    ['POST', '/api/settings/branches/nowhere/update', newBranch(), manager, 404],
  ]) {
    r = await call(method, path, body, who);
    assert.equal(r.status, status, `${method} ${path} ${JSON.stringify(body)}: ${JSON.stringify(r.data)}`);
    assert.ok(r.status === 401 || typeof r.data.error === 'string');
  }
  r = await call('GET', '/api/settings/branches', undefined, manager);
  assert.equal(r.data.length, 2, 'a refused write changes nothing');

  r = await call('POST', '/api/settings/branches', newBranch(), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.id, 'td');
  assert.equal(r.data.name, 'Tillora Thảo Điền');
  assert.deepEqual(r.data.sales_modules, { fnb: true, retail: false, kds: true });
  // A second branch without a code is fine; the same code again is not.
  r = await call('POST', '/api/settings/branches', newBranch({ name: 'Kho', code: '' }), manager);
  assert.equal(r.status, 200);
  r = await call('POST', '/api/settings/branches', newBranch({ name: 'Khác', code: 'td' }), manager);
  assert.equal(r.status, 409);
  // The new branch can be chosen at sign-in.
  r = await call('GET', '/api/branches', undefined, { branch: '' });
  assert.ok(r.data.some((b) => b.id === 'td' && b.name === 'Tillora Thảo Điền'));
});

test('branches: an update changes what it sends and keeps the rest (an "active" left out included)', async (t) => {
  const { sandbox, base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');
  sandbox.state.data.branches[1].active = 'true';

  const { active, ...rest } = newBranch({ name: 'Tillora Quận Một', code: 'Q1', sales_modules: { fnb: false, retail: true, kds: false } });
  assert.equal(active, true);
  let r = await call('POST', '/api/settings/branches/q1/update', rest, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.name, 'Tillora Quận Một');
  assert.equal(r.data.active, 'true', 'not sent, not changed');
  assert.deepEqual(r.data.sales_modules, { fnb: false, retail: true, kds: false });
  r = await call('POST', '/api/settings/branches/q1/update', { active: false }, manager);
  assert.equal(r.data.active, false);
  assert.equal(r.data.name, 'Tillora Quận Một');
  // Its own code again is no clash; another branch's is.
  r = await call('POST', '/api/settings/branches/q1/update', { code: 'SALA' }, manager);
  assert.equal(r.status, 409);
});

test('guest-device PIN: in clear or as a flag, the factory warning, four digits and a manager PIN', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');

  let r = await call('GET', '/api/settings/app', undefined, manager);
  assert.equal(r.data.ipad_staff_pin, '2580');
  assert.equal(r.data.ipad_pin_is_default, true);
  r = await call('POST', '/__sandbox/settings/device-pin', { as_flag: true });
  assert.equal(r.status, 200);
  r = await call('GET', '/api/settings/app', undefined, manager);
  assert.ok(!('ipad_staff_pin' in r.data));
  assert.equal(r.data.ipad_staff_pin_set, true);

  for (const [body, status] of [
    [{ ipad_staff_pin: '9876' }, 403],
    [{ ipad_staff_pin: '9876', security_pin: '1357' }, 403],
    [{ ipad_staff_pin: '987', security_pin: '8642' }, 400],
    [{ ipad_staff_pin: 9876, security_pin: '8642' }, 400],
  ]) {
    r = await call('POST', '/api/settings/app', body, manager);
    assert.equal(r.status, status, JSON.stringify(body));
  }
  r = await call('POST', '/api/settings/app', { ipad_staff_pin: '9876', security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  assert.ok(!('ipad_staff_pin' in r.data), 'the reply masks it too');
  assert.equal(r.data.ipad_pin_is_default, false);
  // The kiosk unlock takes the new PIN.
  r = await call('POST', '/api/device/ipad/unlock', { pin: '9876' }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
});

test('customer display: the slideshow is checked, pictures are images only and served publicly', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
  const upload = (body, who = manager) => call('POST', '/api/settings/customer-display/image-upload', body, who);
  const picture = { data: png.toString('base64'), mime_type: 'image/png', original_name: 'customer-display-1.png' };

  for (const [body, who, status] of [
    [picture, cashier, 403],
    [{ ...picture, mime_type: 'video/mp4' }, manager, 400],
    [{ ...picture, data: 'not base64!' }, manager, 400],
    [{ ...picture, data: '' }, manager, 400],
  ]) {
    const r = await upload(body, who);
    assert.equal(r.status, status, JSON.stringify(r.data));
  }
  let r = await upload(picture);
  assert.equal(r.status, 200);
  assert.match(r.data.url, /^\/api\/settings\/customer-display\/images\/[0-9a-f]+\.png$/);
  const url = r.data.url;
  r = await call('GET', url, undefined, { branch: '' });
  assert.equal(r.status, 200);
  assert.equal(r.type, 'image/png');
  assert.deepEqual(r.data, png);

  for (const value of ['x', { secondsPerImage: '20' }, { images: ['a', 3] }, { enabled: 'true' }]) {
    r = await call('POST', '/api/settings/app', { customer_display: value }, manager);
    assert.equal(r.status, 400, JSON.stringify(value));
  }
  const slideshow = { enabled: true, secondsPerImage: 25, images: [url] };
  r = await call('POST', '/api/settings/app', { customer_display: slideshow }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('GET', '/api/settings/customer-display', undefined, { branch: '' });
  assert.deepEqual(r.data, slideshow);
});

// The branch's module switches are the modules its tills serve: a switch turned off takes the module
// from every till of the branch and is announced under the key the tills reload on.
test('module switches: served to the branch\'s tills and announced', async (t) => {
  const { io } = require('socket.io-client');
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const socket = io(base, { auth: { branch: 'sala', token: cashier.token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  t.after(() => socket.close());
  const heard = [];
  socket.on('settings:updated', (p) => heard.push(p.keys));
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
  const keys = async (who) => (await call('GET', '/api/modules', undefined, who)).data.modules.map((m) => m.key);

  assert.ok((await keys(cashier)).includes('retail'));
  // Quận 1 sells no retail and has no kitchen display: its switches say so.
  const q1 = await keys(await login('5173', 'thungan.vy', 'q1'));
  assert.ok(q1.includes('pos') && !q1.includes('retail') && !q1.includes('kds'), q1.join());

  let r = await call('POST', '/api/settings/branches/sala/update', { name: 'Tillora Sala Thủ Đức' }, manager);
  assert.equal(r.status, 200);
  r = await call('POST', '/api/settings/branches/sala/update', { sales_modules: { retail: false } }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  // The manager holds the kitchen display's right, so its tile shows whichever switch turned off.
  const now = await keys(manager);
  assert.ok(!now.includes('retail') && now.includes('pos') && now.includes('kds'), now.join());
  await new Promise((resolve, reject) => {
    const poll = setInterval(() => { if (heard.length >= 2) { clearInterval(poll); clearTimeout(timer); resolve(); } }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error(`heard ${JSON.stringify(heard)}`)); }, 3000);
  });
  assert.deepEqual(heard, [['branches'], ['branches', 'sales_modules']]);
});

test('a branch create retried with its request key makes one branch', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = branchesClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const send = () => fetch(`${base}/api/settings/branches`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-auth-token': manager.token, 'x-branch-id': 'sala', 'idempotency-key': 'rk-branch-1' },
    body: JSON.stringify(newBranch({ code: '' })),
  });
  const [first, second] = await Promise.all([send(), send()]);
  assert.equal(first.status, 200);
  assert.equal(second.status, 200);
  assert.deepEqual(await first.json(), await second.json());
  const r = await call('GET', '/api/settings/branches', undefined, manager);
  assert.equal(r.data.filter((b) => b.name === 'Tillora Thảo Điền').length, 1);
});
