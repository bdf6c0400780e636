'use strict';
// The back office's menu: the managed view, the switches the tills feel at once (a dish switched
// off is refused on the next order, and every write is heard as "menu:updated"), delete or archive
// with a manager's PIN, categories and stations, ids as one path segment, and the refusals, which
// change nothing. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function menuClient(base) {
  const { call, login } = apiClient(base);
  return { call, login };
}

async function menuSocket(base, { token, branch }) {
  const socket = io(base, { auth: { branch, token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.on('menu:updated', (payload) => heard.push(payload));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (match) => new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      const found = heard.find(match);
      if (found) { clearInterval(poll); clearTimeout(timer); resolve(found); }
    }, 10);
    const timer = setTimeout(() => { clearInterval(poll); reject(new Error(`no menu:updated; heard ${JSON.stringify(heard)}`)); }, 3000);
  });
  return { socket, heard, waitFor };
}

const managed = async (call, who, id) => (await call('GET', '/api/menu/manage', undefined, who)).data.items.find((m) => m.id === id);
const tillMenu = async (call, who, id) => (await call('GET', '/api/menu', undefined, who)).data.items.find((m) => m.id === id);

test('switches: the managed view and the tills agree, and the tills hear each change', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const till = await menuSocket(base, cashier);
  t.after(() => till.socket.close());

  let r = await call('GET', '/api/menu/manage', undefined, manager);
  assert.equal(r.status, 200);
  assert.equal(r.data.categories.length, 9);
  const pho = r.data.items.find((m) => m.id === 'm-pho-bo');
  assert.deepEqual(
    { price: pho.price, image: pho.image, station: pho.station, available: pho.available, dineIn: pho.available_dine_in, takeaway: pho.available_takeaway, hidden: pho.hidden, schedule: pho.schedule_available },
    { price: 65000, image: '/assets/menu/m-pho-bo.png', station: 'kitchen', available: true, dineIn: true, takeaway: true, hidden: false, schedule: true });
  // The seeded reasons: sold out is the switch off, outside hours keeps the switch on, hidden is hidden.
  const seeded = (id) => r.data.items.find((m) => m.id === id);
  assert.equal(seeded('m-bun-cha').available, false);
  assert.deepEqual([seeded('m-tra-atiso').available, seeded('m-tra-atiso').schedule_available], [true, false]);
  assert.deepEqual([seeded('m-dau-phong').available, seeded('m-dau-phong').hidden], [true, true]);

  // Switched off: the till's menu says so, and an order for it comes back skipped.
  r = await call('POST', '/api/menu/m-pho-bo/availability', { available: false }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  await till.waitFor((p) => p.item_id === 'm-pho-bo' && p.reason === 'availability');
  assert.equal((await tillMenu(call, cashier, 'm-pho-bo')).available, false);
  assert.equal((await managed(call, manager, 'm-pho-bo')).available, false);
  assert.ok((await managed(call, manager, 'm-pho-bo')).updated_at);
  r = await call('POST', '/api/orders', { table_id: 't-a2', items: [{ menu_item_id: 'm-pho-bo', qty: 1, mods: [] }] }, cashier);
  assert.equal(r.data.skipped_items.length, 1);

  // Hidden while off: back on, it is still not sold until shown again.
  assert.equal((await call('POST', '/api/menu/m-pho-bo/hide', { hidden: true }, manager)).status, 200);
  assert.equal((await call('POST', '/api/menu/m-pho-bo/availability', { available: true }, manager)).status, 200);
  assert.deepEqual([(await tillMenu(call, cashier, 'm-pho-bo')).available, (await tillMenu(call, cashier, 'm-pho-bo')).availability_reason], [false, 'hidden']);
  assert.equal((await call('POST', '/api/menu/m-pho-bo/hide', { hidden: false }, manager)).status, 200);
  assert.equal((await tillMenu(call, cashier, 'm-pho-bo')).available, true);

  // Channels: only the key sent changes.
  assert.equal((await call('POST', '/api/menu/m-pho-bo/channels', { available_takeaway: false }, manager)).status, 200);
  const after = await managed(call, manager, 'm-pho-bo');
  assert.deepEqual([after.available_dine_in, after.available_takeaway], [true, false]);
  await till.waitFor((p) => p.item_id === 'm-pho-bo' && p.reason === 'channels');
});

test('delete: a manager PIN; archived when bills refer to the dish; both leave the menus', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');

  // Wrong PIN, a cashier's PIN: refused, nothing gone.
  for (const pin of ['0000', '1357', '']) {
    const r = await call('POST', '/api/menu/m-latte/delete', { security_pin: pin }, manager);
    assert.equal(r.status, 403, pin);
  }
  assert.ok(await managed(call, manager, 'm-latte'));

  let r = await call('POST', '/api/menu/m-latte/delete', { security_pin: '8642' }, cashier);
  assert.deepEqual([r.status, r.data.archived], [200, false]);
  // Yesterday's bills hold a noodle soup: archived.
  r = await call('POST', '/api/menu/m-pho-bo/delete', { security_pin: '8642' }, cashier);
  assert.deepEqual([r.status, r.data.archived], [200, true]);
  for (const id of ['m-latte', 'm-pho-bo']) {
    assert.equal(await managed(call, manager, id), undefined);
    assert.equal(await tillMenu(call, cashier, id), undefined);
  }
  assert.equal((await call('POST', '/api/menu/m-latte/delete', { security_pin: '8642' }, manager)).status, 404);
});

test('categories with a PIN, stations by right; ids stay one path segment; refusals change nothing', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const till = await menuSocket(base, cashier);
  t.after(() => till.socket.close());

  // Categories.
  assert.equal((await call('POST', '/api/categories', { name: 'Lẩu', icon: '🍲', security_pin: '1357' }, manager)).status, 403);
  assert.equal((await call('POST', '/api/categories', { name: '  ', icon: '', security_pin: '8642' }, manager)).status, 400);
  let r = await call('POST', '/api/categories', { name: ' Lẩu ', icon: '🍲', security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  const lau = r.data;
  assert.deepEqual([lau.name, lau.icon], ['Lẩu', '🍲']);
  await till.waitFor((p) => p.category_id === lau.id);
  r = await call('POST', `/api/categories/${lau.id}/update`, { name: 'Lẩu & nướng', icon: '🔥', self_order_hidden: true, security_pin: '8642' }, manager);
  assert.equal(r.status, 200);
  let cats = (await call('GET', '/api/menu/manage', undefined, manager)).data.categories;
  assert.deepEqual(cats.find((c) => c.id === lau.id), { ...lau, name: 'Lẩu & nướng', icon: '🔥', self_order_hidden: true });
  // Deleting a category keeps its dishes, without a category.
  assert.equal((await call('POST', '/api/categories/cat-banh/delete', { security_pin: '' }, manager)).status, 403);
  assert.equal((await call('POST', '/api/categories/cat-banh/delete', { security_pin: '8642' }, manager)).status, 200);
  cats = (await call('GET', '/api/menu/manage', undefined, manager)).data.categories;
  assert.equal(cats.some((c) => c.id === 'cat-banh'), false);
  assert.equal((await managed(call, manager, 'm-croissant')).category_id, '');

  // Stations: the seeded ones answer "active" as 0 or 1.
  r = await call('GET', '/api/menu/stations', undefined, manager);
  assert.deepEqual(r.data.map((s) => [s.code, s.active]), [['kitchen', 1], ['bar', 1], ['beverage', 1], ['salad', 1], ['grill', 0]]);
  assert.equal((await call('POST', '/api/menu/stations', { name: 'Bếp bánh' }, cashier)).status, 403);
  assert.equal((await call('POST', '/api/menu/stations', { name: ' ' }, manager)).status, 400);
  r = await call('POST', '/api/menu/stations', { name: 'Bếp bánh' }, manager);
  assert.deepEqual([r.status, r.data.code, r.data.active], [200, 'bep_banh', 1]);
  assert.equal((await call('POST', '/api/menu/stations', { name: 'bếp BÁNH' }, manager)).status, 409);
  r = await call('POST', `/api/menu/stations/${r.data.id}/update`, { active: false }, manager);
  assert.deepEqual([r.status, r.data.active], [200, 0]);
  r = await call('POST', '/api/menu/stations/st-bar/update', { name: 'Quầy pha chế' }, manager);
  assert.deepEqual([r.data.name, r.data.code], ['Quầy pha chế', 'bar']);
  assert.equal((await call('POST', '/api/menu/stations/st-bar/update', { active: 'no' }, manager)).status, 400);

  // An id holding "/" or ".." reaches no other route: the encoded segment is an unknown id.
  for (const id of [encodeURIComponent('m-pho-bo/hide'), '%2E%2E', encodeURIComponent('../categories')]) {
    r = await call('POST', `/api/menu/${id}/availability`, { available: false }, manager);
    assert.equal(r.status, 404, id);
  }
  assert.equal((await managed(call, manager, 'm-pho-bo')).available, true);

  // No right: a cashier reads nothing and switches nothing.
  assert.equal((await call('GET', '/api/menu/manage', undefined, cashier)).status, 403);
  assert.equal((await call('POST', '/api/menu/m-cf-den/availability', { available: false }, cashier)).status, 403);
  assert.equal((await call('POST', '/api/menu/m-cf-den/availability', {}, manager)).status, 400);
  assert.equal((await tillMenu(call, cashier, 'm-cf-den')).available, true);
  assert.equal((await call('GET', '/api/inventory?item_type=ingredient', undefined, manager)).data.length, 6);
});

// The item form's body as the client sends it: every key, the PIN last.
const formBody = (over = {}) => ({
  code: 'BB01', name: 'Bún bò Huế', price: 65000, vat_rate: 8.5, price_includes_vat: false, emoji: '🍜',
  sla_minutes: 12, image: '', description: 'Nước dùng sả', translations: {
    vi: { name: 'Bún bò Huế', description: '' }, en: { name: 'Hue beef noodles', description: '' },
    zh: { name: '', description: '' }, ja: { name: '', description: '' }, ko: { name: '', description: '' } },
  category_id: 'cat-mon-nuoc', station: 'kitchen', ingredients: ['thịt bò', 'sả'], allergens: [],
  hidden: false, available_dine_in: true, available_takeaway: false,
  schedule: { mode: 'weekly', start: '08:00', end: '21:00', days: ['1', '3'], date: '' },
  recipe: [{ inventory_item_id: 'ing-banh-pho', qty: 0.5 }], self_order_hidden: true,
  option_groups: [{ key: 'size', name: 'Size', position: 'top', mode: 'price', min: 1, max: 1,
    options: [{ key: 'l', name: 'Size L', ref_item_id: '', type: 'paid', price: 5000 }] }],
  security_pin: '8642', ...over,
});

test('item form: create and update with a PIN keep every field; refusals change nothing', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const till = await menuSocket(base, cashier);
  t.after(() => till.socket.close());
  const count = async () => (await call('GET', '/api/menu/manage', undefined, manager)).data.items.length;
  const before = await count();

  for (const [over, status] of [
    [{ security_pin: '1357' }, 403], [{ security_pin: undefined }, 403], [{ name: '  ' }, 400],
    [{ category_id: 'cat-none' }, 400], [{ price: 65000.5 }, 400], [{ price: -1 }, 400], [{ vat_rate: 'x' }, 400],
    [{ recipe: [{ inventory_item_id: 'ing-none', qty: 1 }] }, 400], [{ schedule: { mode: 'sometimes' } }, 400],
    [{ option_groups: [{ key: 'a', name: 'A', options: [] }, { key: 'a', name: 'B', options: [] }] }, 400],
  ]) {
    const r = await call('POST', '/api/menu', formBody(over), manager);
    assert.equal(r.status, status, `${JSON.stringify(over)}: ${JSON.stringify(r.data)}`);
  }
  assert.equal(await count(), before);

  let r = await call('POST', '/api/menu', formBody(), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const id = r.data.id;
  await till.waitFor((p) => p.item_id === id && p.reason === 'created');
  let item = await managed(call, manager, id);
  assert.deepEqual(
    { price: item.price, vat: item.vat_rate, incl: item.price_includes_vat, sla: item.sla_minutes, takeaway: item.available_takeaway,
      soh: item.self_order_hidden, schedule: item.schedule, recipe: item.recipe, groups: item.option_groups, en: item.translations.en },
    { price: 65000, vat: 8.5, incl: false, sla: 12, takeaway: false, soh: true,
      schedule: { mode: 'weekly', start: '08:00', end: '21:00', days: ['1', '3'], date: '' },
      recipe: [{ inventory_item_id: 'ing-banh-pho', qty: 0.5 }],
      groups: [{ key: 'size', name: 'Size', position: 'top', mode: 'price', min: 1, max: 1,
        options: [{ key: 'l', name: 'Size L', ref_item_id: '', type: 'paid', price: 5000 }] }],
      en: { name: 'Hue beef noodles', description: '' } });
  assert.equal((await tillMenu(call, cashier, id)).sale_price, 65000);

  assert.equal((await call('POST', `/api/menu/${id}/update`, formBody({ security_pin: '0000', price: 1 }), manager)).status, 403);
  assert.equal((await call('POST', '/api/menu/m-none/update', formBody(), manager)).status, 404);
  r = await call('POST', `/api/menu/${id}/update`, formBody({ price: 70000, hidden: true }), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  item = await managed(call, manager, id);
  assert.deepEqual([item.price, item.hidden], [70000, true]);
  assert.equal((await tillMenu(call, cashier, id)).available, false);
});

test('translate fills only empty fields; pictures upload and are served in public', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const waiter = await login('2468', 'phucvu.minh');

  let r = await call('POST', '/api/menu/translate', {
    name: 'Phở bò', description: 'Nước dùng', translations: { vi: { name: '', description: '' }, en: { name: 'Beef pho', description: '' } },
  }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(Object.keys(r.data), ['vi', 'en', 'zh', 'ja', 'ko']);
  assert.deepEqual(r.data.vi, { name: 'Phở bò', description: 'Nước dùng' });
  assert.deepEqual(r.data.en, { name: 'Beef pho', description: 'Nước dùng [en]' });
  assert.equal(r.data.ko.name, 'Phở bò [ko]');
  assert.equal((await call('POST', '/api/menu/translate', { name: 'x' }, waiter)).status, 403);

  const png = Buffer.from('89504e470d0a1a0a', 'hex');
  r = await call('POST', '/api/menu/image-upload', { original_name: 'pho.png', mime_type: 'image/png', data: png.toString('base64') }, manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.match(r.data.url, /^\/api\/menu\/images\/[0-9a-f]+\.png$/);
  const served = await fetch(base + r.data.url);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await served.arrayBuffer()), png);
  assert.equal((await fetch(`${base}/api/menu/images/none.png`)).status, 404);

  for (const body of [{ original_name: 'a.svg', mime_type: 'image/svg+xml', data: 'AAAA' },
    { original_name: 'a.png', mime_type: 'image/png', data: 'not base64!' }, { mime_type: 'image/png', data: 'AAAA' }]) {
    assert.equal((await call('POST', '/api/menu/image-upload', body, manager)).status, 400, JSON.stringify(body));
  }
  assert.equal((await call('POST', '/api/menu/image-upload', { original_name: 'a.png', mime_type: 'image/png', data: 'AAAA' }, waiter)).status, 403);
});

test('item form: groups, options and recipe lines are stored as sent; a stale update is refused with the current copy', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const groups = [
    { key: 'duong', name: 'Đường', position: 'bottom', mode: 'note', min: 0, max: 1,
      options: [{ key: '100', name: '100% đường', price: 0 }, { key: '0', name: 'Không đường', price: 0, available: false }] },
    { key: 'top', name: 'Topping', mode: 'price', min: 0, max: 2, options: [{ key: 'tc', name: 'Trân châu', sale_price: 8000 }] },
  ];
  const recipe = [{ inventory_item_id: 'ing-banh-pho', qty: 0.3333333, unit: 'kg' }, { inventory_item_id: 'ing-banh-pho', qty: 1e-7 }];
  const read = await managed(call, manager, 'm-cf-den');
  assert.equal(read.updated_at, '', 'a dish never changed has the empty version');
  let r = await call('POST', '/api/menu/m-cf-den/update',
    formBody({ option_groups: groups, recipe, updated_at: read.updated_at }), manager);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const saved = await managed(call, manager, 'm-cf-den');
  assert.deepEqual(saved.option_groups, groups);
  assert.deepEqual(saved.recipe, recipe);
  assert.notEqual(saved.updated_at, read.updated_at);

  // A second owner saves from the copy read before: refused, the current copy comes back, nothing changes.
  r = await call('POST', '/api/menu/m-cf-den/update', formBody({ price: 1000, updated_at: read.updated_at }), manager);
  assert.equal(r.status, 409);
  assert.equal(r.data.code, 'stale_version');
  assert.deepEqual([r.data.current.price, r.data.current.updated_at], [65000, saved.updated_at]);
  assert.equal((await managed(call, manager, 'm-cf-den')).price, 65000);
  // The empty version is a version too: a save made from it after the change is refused.
  assert.equal((await call('POST', '/api/menu/m-cf-den/update', formBody({ updated_at: '' }), manager)).status, 409);
  // A switch is a change too: the version moves on.
  await call('POST', '/api/menu/m-cf-den/availability', { available: false }, manager);
  r = await call('POST', '/api/menu/m-cf-den/update', formBody({ updated_at: saved.updated_at }), manager);
  assert.equal(r.status, 409);
});

test('creates of dishes, categories and stations: a repeated request key makes one record', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = menuClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const keyed = async (path, body, key) => {
    const res = await fetch(base + path, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': manager.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, replayed: res.headers.get('idempotent-replayed'), data: await res.json() };
  };
  const counts = async () => {
    const menu = (await call('GET', '/api/menu/manage', undefined, manager)).data;
    const stations = (await call('GET', '/api/menu/stations', undefined, manager)).data;
    return [menu.items.length, menu.categories.length, stations.length];
  };
  const before = await counts();
  for (const [path, body] of [
    ['/api/menu', formBody({ name: 'Phở cuốn' })],
    ['/api/categories', { name: 'Món cuốn', icon: '🌯', security_pin: '8642' }],
    ['/api/menu/stations', { name: 'Quầy cuốn' }],
  ]) {
    const first = await keyed(path, body, `k-${path}`);
    assert.equal(first.status, 200, JSON.stringify(first.data));
    const again = await keyed(path, body, `k-${path}`);
    assert.deepEqual([again.status, again.replayed, again.data.id], [200, 'true', first.data.id]);
    // The same key for another body is refused: the client makes a new key when what it sends changes.
    assert.equal((await keyed(path, { ...body, name: `${body.name} 2` }, `k-${path}`)).status, 422);
  }
  assert.deepEqual(await counts(), before.map((n) => n + 1));
});
