'use strict';
// What the retail counter reads and the events it listens to, through HTTP and the socket: SKU
// pages with their filters, sorts, categories and empty reasons, barcode lookups, lots, vouchers,
// customers, the operations config's shift rule, the current shift, the shared carts with their
// versions, and "inventory:updated" once per change of stock. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { sandbox, base, stop } = await startTestSandbox();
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
  return { sandbox, base, call, login, stop };
}

async function listen(base, token) {
  const socket = io(base, { auth: { branch: 'sala', token, device: 'pos' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const waitFor = (event, match = () => true, timeoutMs = 3000) => new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const found = heard.find((h) => h.event === event && match(h.payload));
      if (found) return resolve(found.payload);
      if (Date.now() - started > timeoutMs) return reject(new Error(`no ${event}; heard ${heard.map((h) => h.event).join(', ')}`));
      setTimeout(poll, 10);
    };
    poll();
  });
  return { socket, heard, waitFor, of: (event) => heard.filter((h) => h.event === event).map((h) => h.payload) };
}

test('products, lots, vouchers, customers and the shift rule', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');

  await t.test('SKU pages: total, categories, paging and the end', async () => {
    const first = await call('GET', '/api/skus?page=1&limit=10&channel=retail', undefined, cashier);
    assert.equal(first.status, 200);
    assert.equal(first.data.items.length, 10);
    assert.equal(first.data.total, 16);
    assert.ok(first.data.categories.includes('Cà phê đóng gói'));
    assert.equal(new Set(first.data.categories).size, first.data.categories.length);
    assert.equal(first.data.empty_reason, undefined);
    const second = await call('GET', '/api/skus?page=2&limit=10&channel=retail', undefined, cashier);
    assert.equal(second.data.items.length, 6);
    const beyond = await call('GET', '/api/skus?page=3&limit=10&channel=retail', undefined, cashier);
    assert.deepEqual(beyond.data.items, []);
    assert.equal(beyond.data.empty_reason, undefined, 'only a first page says why it is empty');
  });

  await t.test('search, category, in stock and the five sorts', async () => {
    const q = await call('GET', `/api/skus?page=1&limit=40&channel=retail&q=${encodeURIComponent('ca phe')}`, undefined, cashier);
    assert.ok(q.data.items.length > 0 && q.data.items.every((s) => /cà phê/i.test(`${s.name} ${s.category}`)));
    const cat = await call('GET', `/api/skus?page=1&limit=40&channel=retail&category=${encodeURIComponent('Trà đóng gói')}`, undefined, cashier);
    assert.ok(cat.data.items.length > 0 && cat.data.items.every((s) => s.category === 'Trà đóng gói'));
    const inStock = await call('GET', '/api/skus?page=1&limit=40&channel=retail&in_stock=1', undefined, cashier);
    assert.ok(inStock.data.items.every((s) => s.stock > 0));
    for (const [sort, key, dir] of [['price_asc', 'price', 1], ['price_desc', 'price', -1], ['stock_asc', 'stock', 1], ['stock_desc', 'stock', -1]]) {
      const r = await call('GET', `/api/skus?page=1&limit=40&channel=retail&sort=${sort}`, undefined, cashier);
      const values = r.data.items.map((s) => s[key]);
      assert.deepEqual(values, [...values].sort((a, b) => dir * (a - b)), sort);
    }
  });

  await t.test('an empty first page says why', async () => {
    const none = await call('GET', '/api/skus?page=1&limit=40&channel=retail&q=zzzz', undefined, cashier);
    assert.deepEqual(none.data.items, []);
    assert.equal(none.data.total, 0);
    assert.equal(none.data.empty_reason.code, 'no_match');
    assert.ok(none.data.empty_reason.message.length > 0);
  });

  await t.test('bad paging and channels are refused', async () => {
    for (const path of ['/api/skus?page=0&limit=40', '/api/skus?page=1&limit=abc', '/api/skus?page=1&limit=40&channel=web']) {
      const r = await call('GET', path, undefined, cashier);
      assert.equal(r.status, 400, path);
    }
    const anonymous = await call('GET', '/api/skus?page=1&limit=40');
    assert.equal(anonymous.status, 401);
  });

  await t.test('barcode lookup: found, unknown', async () => {
    const found = await call('GET', '/api/skus/barcode/8936012300017?channel=retail', undefined, cashier);
    assert.equal(found.status, 200);
    assert.equal(found.data.id, 'sku-cf-hat-250');
    const unknown = await call('GET', '/api/skus/barcode/8930000000000?channel=retail', undefined, cashier);
    assert.equal(unknown.status, 404);
  });

  await t.test('lots, active vouchers, customers, current shift', async () => {
    const lots = await call('GET', '/api/warehouse/lots?item_type=sku', undefined, cashier);
    assert.ok(lots.data.length > 0 && lots.data.every((l) => l.item_type === 'sku' && l.branch_id === 'sala'));
    const vouchers = await call('GET', '/api/vouchers/active', undefined, cashier);
    assert.ok(vouchers.data.length > 0 && vouchers.data.every((v) => v.active === true));
    const customers = await call('GET', '/api/customers', undefined, cashier);
    assert.ok(customers.data.length > 0);
    const shift = await call('GET', '/api/shifts/current', undefined, cashier);
    assert.equal(shift.data.shift, null);
  });

  await t.test('the shift rule of the operations config changes with the settings', async () => {
    const before = await call('GET', '/api/operations/config', undefined, cashier);
    const manager = await login('quanly.hoa', '8642');
    const config = { ...before.data, shifts: { requireOpenShift: false } };
    const refused = await call('POST', '/api/settings/app', { operations_config: config }, cashier);
    assert.equal(refused.status, 403, 'a cashier may not change the settings');
    const saved = await call('POST', '/api/settings/app', { operations_config: config }, manager);
    assert.equal(saved.status, 200, JSON.stringify(saved.data));
    const after = await call('GET', '/api/operations/config', undefined, cashier);
    assert.equal(after.data.shifts.requireOpenShift, false);
  });
});

test('shared carts: versions, conflicts, clearing and their events', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const till = await listen(base, cashier);
  t.after(() => till.socket.close());
  const snapshot = { lines: [{ sku_id: 'sku-cf-hat-250', qty: 2 }], note: '' };

  const empty = await call('GET', '/api/retail/carts', undefined, cashier);
  assert.deepEqual(empty.data.carts, []);

  const saved = await call('POST', '/api/retail/cart/2', { snapshot, device: 'rtA', expected_version: 0 }, cashier);
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.equal(saved.data.version, 1);
  assert.equal(saved.data.slot, 2);
  assert.deepEqual(saved.data.active_devices, [{ device: 'rtA' }]);
  const event = await till.waitFor('retail:cart', (p) => p.slot === 2 && p.version === 1);
  assert.equal(event.device, 'rtA');
  assert.deepEqual(event.lines, snapshot.lines);

  const stale = await call('POST', '/api/retail/cart/2', { snapshot: { lines: [] }, device: 'rtB', expected_version: 0 }, cashier);
  assert.equal(stale.status, 409);
  assert.equal(stale.data.code, 'CART_VERSION_CONFLICT');
  assert.equal(stale.data.version, 1);
  assert.ok(stale.data.error);
  assert.deepEqual(stale.data.current.lines, snapshot.lines, 'the refusal carries the server\'s copy');
  assert.equal(stale.data.current.version, 1);
  for (const [body, status] of [
    [{ snapshot, device: '', expected_version: 1 }, 400],
    [{ snapshot: [], device: 'rtB', expected_version: 1 }, 400],
    [{ snapshot, device: 'rtB' }, 400],
  ]) {
    const r = await call('POST', '/api/retail/cart/2', body, cashier);
    assert.equal(r.status, status, JSON.stringify(body));
  }
  const bad = await call('POST', '/api/retail/cart/x', { snapshot, device: 'rtB', expected_version: 0 }, cashier);
  assert.equal(bad.status, 400);
  const listed = await call('GET', '/api/retail/carts', undefined, cashier);
  assert.equal(listed.data.carts.length, 1, 'refused saves changed nothing');
  assert.equal(listed.data.carts[0].version, 1);

  const presence = await call('POST', '/api/retail/cart/2/presence', { device: 'rtB' }, cashier);
  assert.deepEqual(presence.data.active_devices.map((d) => d.device).sort(), ['rtA', 'rtB']);

  const cleared = await call('DELETE', '/api/retail/cart/2', { device: 'rtB' }, cashier);
  assert.equal(cleared.status, 200);
  await till.waitFor('retail:cart', (p) => p.slot === 2 && p.cleared === true);
  const after = await call('GET', '/api/retail/carts', undefined, cashier);
  assert.deepEqual(after.data.carts, []);

  // A till that kept the closed tab saves it again with the version it had: the empty slot takes it,
  // and the slot's versions go on counting.
  const refilled = await call('POST', '/api/retail/cart/2', { snapshot, device: 'rtA', expected_version: 1 }, cashier);
  assert.equal(refilled.status, 200, JSON.stringify(refilled.data));
  assert.equal(refilled.data.version, 3);
  const again = await call('POST', '/api/retail/cart/2', { snapshot, device: 'rtA', expected_version: 1 }, cashier);
  assert.equal(again.status, 409, 'a held cart takes only its current version');
});

test('shared carts: the sender\'s own connection does not hear its change, the others do', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const connect = async (deviceId, branch = 'sala', token = cashier) => {
    const socket = io(base, { auth: { branch, token, device: 'pos', deviceId }, transports: ['websocket'], reconnection: false });
    const heard = [];
    socket.onAny((event, payload) => heard.push({ event, payload }));
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('connect_error', reject);
    });
    t.after(() => socket.close());
    return heard;
  };
  const tillA = await connect('dev-a');
  const tillB = await connect('dev-b');
  const q1 = await call('POST', '/api/login', { username: 'thungan.vy', pin: '5173', branch_id: 'q1' });
  const other = await connect('dev-c', 'q1', q1.data.token);
  const as = async (deviceId, method, path, body) => {
    const res = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json', 'x-branch-id': 'sala', 'x-auth-token': cashier, 'x-device-id': deviceId },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json() };
  };
  const saved = await as('dev-a', 'POST', '/api/retail/cart/1', { snapshot: { lines: [] }, device: 'rtA', expected_version: 0 });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  await as('dev-a', 'POST', '/api/retail/cart/1/presence', { device: 'rtA' });
  await as('dev-a', 'DELETE', '/api/retail/cart/1', { device: 'rtA' });
  const events = (heard) => heard.filter((h) => h.event.startsWith('retail:')).map((h) => h.event);
  const deadline = Date.now() + 3000;
  while (events(tillB).length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 10));
  assert.deepEqual(events(tillB), ['retail:cart', 'retail:presence', 'retail:cart']);
  assert.deepEqual(events(tillA), [], 'the sender hears nothing of its own changes');
  assert.deepEqual(events(other), [], 'another branch hears nothing');
});

test('shared carts: a tab is paid once, and cleared with its sale', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const till = await listen(base, cashier);
  t.after(() => till.socket.close());
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const snapshot = { lines: [{ sku: { id: 'sku-cf-hat-250' }, qty: 1 }], note: '' };
  const saved = await call('POST', '/api/retail/cart/3', { snapshot, device: 'rtA', expected_version: 0 }, cashier);
  assert.equal(saved.data.version, 1);
  const pay = (key, version) => call('POST', '/api/retail/checkout', {
    client_request_id: key, items: [{ sku_id: 'sku-cf-hat-250', qty: 1 }],
    payments: [{ method: 'cash', amount: 200000 }], cart_slot: 3, cart_version: version,
  }, cashier);
  const stock = async () => (await call('GET', '/api/skus?page=1&limit=40&channel=retail', undefined, cashier)).data.items.find((x) => x.id === 'sku-cf-hat-250').stock;
  const before = await stock();

  // A version the slot no longer holds is refused before any money moves.
  const stale = await pay('tab-stale', 0);
  assert.equal(stale.status, 409, JSON.stringify(stale.data));
  assert.equal(stale.data.code, 'CART_VERSION_CONFLICT');
  const first = await pay('tab-a', 1);
  assert.equal(first.status, 200, JSON.stringify(first.data));
  // The same press again answers the first sale; another till paying the same version is refused.
  const replay = await pay('tab-a', 1);
  assert.equal(replay.status, 200);
  assert.equal(replay.data.order_id, first.data.order_id);
  const second = await pay('tab-b', 1);
  assert.equal(second.status, 409, JSON.stringify(second.data));
  assert.equal(second.data.code, 'CART_ALREADY_PAID');
  assert.equal(await stock(), before - 1, 'one sale recorded');

  // The tab is cleared with the sale, at the version after the one paid, and everyone hears it.
  const cleared = await till.waitFor('retail:cart', (p) => p.slot === 3 && p.cleared === true);
  assert.equal(cleared.version, 2);
  assert.equal(cleared.paid, true);
  assert.deepEqual((await call('GET', '/api/retail/carts', undefined, cashier)).data.carts, []);

  // A save made from the paid tab (another till added to it) is refused with the cleared copy; made
  // again on the cleared version it is a new tab.
  const late = await call('POST', '/api/retail/cart/3', { snapshot: { lines: [...snapshot.lines, { sku: { id: 'sku-keo-dua' }, qty: 1 }] }, device: 'rtB', expected_version: 1 }, cashier);
  assert.equal(late.status, 409, JSON.stringify(late.data));
  assert.equal(late.data.current.cleared, true);
  assert.equal(late.data.current.version, 2);
  const fresh = await call('POST', '/api/retail/cart/3', { snapshot: { lines: [{ sku: { id: 'sku-keo-dua' }, qty: 1 }] }, device: 'rtB', expected_version: 2 }, cashier);
  assert.equal(fresh.status, 200, JSON.stringify(fresh.data));
  assert.equal(fresh.data.version, 3);
  // A tab never saved is paid without a gate.
  const unsaved = await call('POST', '/api/retail/checkout', {
    client_request_id: 'tab-new', items: [{ sku_id: 'sku-cf-hat-250', qty: 1 }],
    payments: [{ method: 'cash', amount: 200000 }], cart_slot: 9, cart_version: 0,
  }, cashier);
  assert.equal(unsaved.status, 200, JSON.stringify(unsaved.data));
});

test('a sale announces the stock change once', async (t) => {
  const { base, call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const till = await listen(base, cashier);
  t.after(() => till.socket.close());
  const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
  assert.equal(opened.status, 200, JSON.stringify(opened.data));
  const sale = await call('POST', '/api/retail/checkout', {
    client_request_id: 'inv-1',
    items: [{ sku_id: 'sku-cf-hat-250', qty: 1 }, { sku_id: 'sku-tra-sen-hop', qty: 1 }],
    payments: [{ method: 'cash', amount: 270000 }],
  }, cashier);
  assert.equal(sale.status, 200, JSON.stringify(sale.data));
  const inv = await till.waitFor('inventory:updated');
  assert.deepEqual([...inv.sku_ids].sort(), ['sku-cf-hat-250', 'sku-tra-sen-hop']);
  await till.waitFor('payment:done');
  assert.equal(till.of('inventory:updated').length, 1, 'two lines, one event');
  const page = await call('GET', '/api/skus?page=1&limit=40&channel=retail', undefined, cashier);
  assert.equal(page.data.items.find((s) => s.id === 'sku-cf-hat-250').stock, 41);
});

test('discount preview: the checkout engine prices a cart and refuses what does not apply', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const preview = (body, token = cashier) => call('POST', '/api/retail/discount-preview', body, token);

  await t.test('line voucher, combo and order voucher', async () => {
    const r = await preview({
      items: [
        { sku_id: 'sku-cf-hat-250', qty: 2, lot_id: 'lot-1', voucher_id: 'v-cf-hat', note: 'gói quà: 2|3' },
        { sku_id: 'sku-nuoc-suoi', qty: 2, lot_id: null, voucher_id: null },
        { sku_id: 'sku-tra-sen-hop', qty: 1, lot_id: null, voucher_id: null, price_override: 140000 },
      ],
      order_voucher_id: 'v-giam10',
      customer: null,
      selected_combos: ['v-combo-nuoc'],
    });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    // 240,000 + 20,000 + 140,000; 15,000 a bag; the two bottles' combo 5,000 off.
    assert.equal(r.data.subtotal, 400000);
    assert.equal(r.data.lineDiscount, 35000, 'the combos are part of the line discount');
    assert.deepEqual(r.data.appliedSkuPromos.map((p) => [p.type, p.amount]), [['sku', 30000], ['combo', 5000]]);
    assert.equal(r.data.appliedSkuPromos[0].index, 0);
    // 10 % of the lines without a promotion of their own: the tea box's 140,000.
    assert.equal(r.data.orderDiscount, 14000);
    assert.equal(r.data.discount, 49000);
    assert.equal(r.data.total, 351000);
    assert.ok(r.data.vat_amount > 0);
  });

  await t.test('a lot-bound voucher takes its lot only', async () => {
    const ok = await preview({ items: [{ sku_id: 'sku-banh-pia', qty: 1, lot_id: 'lot-7', voucher_id: 'v-pia-can-date' }] });
    assert.equal(ok.status, 200, JSON.stringify(ok.data));
    assert.equal(ok.data.lineDiscount, 13000);
    const other = await preview({ items: [{ sku_id: 'sku-banh-pia', qty: 1, lot_id: 'lot-8', voucher_id: 'v-pia-can-date' }] });
    assert.equal(other.status, 400);
    assert.match(other.data.error, /không áp dụng/);
  });

  await t.test('refusals', async () => {
    const cases = [
      [{ items: [] }, 400],
      [{ items: [{ sku_id: 'sku-coca', qty: 0 }] }, 400],
      [{ items: [{ sku_id: 'nope', qty: 1 }] }, 400],
      [{ items: [{ sku_id: 'sku-coca', qty: 1, lot_id: 'lot-1' }] }, 400],
      [{ items: [{ sku_id: 'sku-coca', qty: 1 }], order_voucher_id: 'v-tet-2026' }, 400],
      [{ items: [{ sku_id: 'sku-coca', qty: 1 }], selected_combos: ['v-combo-nuoc'] }, 400],
      [{ items: [{ sku_id: 'sku-coca', qty: 1 }], customer: 'c-1' }, 400],
    ];
    for (const [body, status] of cases) {
      const r = await preview(body);
      assert.equal(r.status, status, JSON.stringify([body, r.data]));
      assert.ok(r.data.error, JSON.stringify(r.data));
    }
    const anonymous = await preview({ items: [{ sku_id: 'sku-coca', qty: 1 }] }, null);
    assert.equal(anonymous.status, 401);
    const kitchen = await preview({ items: [{ sku_id: 'sku-coca', qty: 1 }] }, await login('bep.tuan', '3690'));
    assert.equal(kitchen.status, 403);
  });

  // The counter's own rules, so that the till's estimate, the preview and the checkout agree.
  await t.test('priced as the counter prices a cart', async () => {
    const perk = { id: 'c-x', name: 'Khách quen', perk_type: 'pct', perk_value: 10 };
    const cases = [
      // [name, body, lineDiscount, orderDiscount, discount, total]
      ['a 10 % perk', { items: [{ sku_id: 'sku-coca', qty: 2 }], customer: perk }, 0, 0, 3000, 27000],
      ['a perk after the order voucher, on the lines without a promotion',
        { items: [{ sku_id: 'sku-cf-hat-250', qty: 1, voucher_id: 'v-cf-hat' }, { sku_id: 'sku-tra-sen-hop', qty: 1 }], order_voucher_id: 'v-giam30k', customer: perk },
        15000, 30000, 15000 + 30000 + 12000, 270000 - 57000],
      ['under the order minimum: no discount, no refusal', { items: [{ sku_id: 'sku-coca', qty: 1 }], order_voucher_id: 'v-giam10' }, 0, 0, 0, 15000],
      ['the lines that form the combo, not the dearest loose ones',
        { items: [
          { sku_id: 'sku-keo-dua', qty: 1, combo_id: 'v-combo-qua#1', combo_per: 1 },
          { sku_id: 'sku-banh-pia', qty: 1, combo_id: 'v-combo-qua#1', combo_per: 1 },
          { sku_id: 'sku-hat-dieu', qty: 1, combo_id: 'v-combo-qua#1', combo_per: 1 },
          { sku_id: 'sku-tra-sen-hop', qty: 1 },
        ], selected_combos: ['v-combo-qua'] }, 6000, 0, 6000, 355000 - 6000],
    ];
    for (const [name, body, line, order, discount, total] of cases) {
      const r = await preview(body);
      assert.equal(r.status, 200, `${name}: ${JSON.stringify(r.data)}`);
      assert.deepEqual([r.data.lineDiscount, r.data.orderDiscount, r.data.discount, r.data.total], [line, order, discount, total], name);
    }
    // Paid as previewed: the perk is not asked again at the checkout.
    const opened = await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier);
    assert.equal(opened.status, 200, JSON.stringify(opened.data));
    const paid = await call('POST', '/api/retail/checkout', {
      client_request_id: 'perk-1', items: [{ sku_id: 'sku-coca', qty: 2 }], customer: perk, manual_discount: 0,
      payments: [{ method: 'bank', amount: 27000 }],
    }, cashier);
    assert.equal(paid.status, 200, JSON.stringify(paid.data));
    assert.equal(paid.data.total, 27000);
    // The combo's own lines at the checkout too: the amount asked is the previewed one.
    const comboCart = cases[3][1];
    const comboPaid = await call('POST', '/api/retail/checkout', {
      client_request_id: 'combo-1', ...comboCart, manual_discount: 0, payments: [{ method: 'bank', amount: 355000 - 6000 }],
    }, cashier);
    assert.equal(comboPaid.status, 200, JSON.stringify(comboPaid.data));
    assert.equal(comboPaid.data.total, 355000 - 6000);
  });

  await t.test('a preview keeps nothing', async () => {
    const before = await call('GET', '/api/skus?page=1&limit=40&channel=retail', undefined, cashier);
    await preview({ items: [{ sku_id: 'sku-coca', qty: 3 }] });
    const after = await call('GET', '/api/skus?page=1&limit=40&channel=retail', undefined, cashier);
    assert.deepEqual(after.data.items.map((s) => s.stock), before.data.items.map((s) => s.stock));
    const carts = await call('GET', '/api/retail/carts', undefined, cashier);
    assert.deepEqual(carts.data.carts, []);
  });
});

test('provisional receipt: a cart not paid is printed and nothing is sold', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const cashier = await login('thungan.lan', '1357');
  const print = (body, token = cashier) => call('POST', '/api/retail/receipt/preview/print', body, token);
  const stockOf = async () => (await call('GET', '/api/skus?page=1&limit=40&channel=retail', undefined, cashier)).data.items.map((s) => s.stock);
  const jobsBefore = (await call('GET', '/api/print/jobs', undefined, cashier)).data.jobs.length;
  const before = await stockOf();

  const r = await print({
    items: [{ sku_id: 'sku-cf-hat-250', qty: 2, lot_id: 'lot-1', voucher_id: 'v-cf-hat' }, { sku_id: 'sku-coca', qty: 1, lot_id: null, voucher_id: null }],
    voucher_id: null, customer: null, customer_id: null, note: 'khách lấy sau',
  });
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.job.type, 'prebill');
  const jobs = (await call('GET', '/api/print/jobs', undefined, cashier)).data.jobs;
  assert.equal(jobs.length, jobsBefore + 1);
  assert.match(jobs[0].preview, /khách lấy sau/);
  assert.deepEqual(await stockOf(), before);

  const refusals = [
    [{ items: [] }, cashier, 400],
    [{ items: [{ sku_id: 'nope', qty: 1 }] }, cashier, 400],
    [{ items: [{ sku_id: 'sku-coca', qty: 1, lot_id: 'lot-1' }] }, cashier, 400],
    [{ items: [{ sku_id: 'sku-coca', qty: 1 }] }, null, 401],
    [{ items: [{ sku_id: 'sku-coca', qty: 1 }] }, await login('bep.tuan', '3690'), 403],
  ];
  for (const [body, token, status] of refusals) {
    const bad = await print(body, token);
    assert.equal(bad.status, status, JSON.stringify([body, bad.data]));
  }
  assert.equal((await call('GET', '/api/print/jobs', undefined, cashier)).data.jobs.length, jobsBefore + 1);
});
