'use strict';
// The guests' kiosk side of the server: tables with their places and the words for a table in use,
// the table lookup with its open order and the customer it carries, phone check-in (new and returning
// members, points, favourite dishes, refusals) and the staff's unlock with the guest-device PIN.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');

function kioskClient(base) {
  const { call, login } = apiClient(base);
  const control = async (path, body) => {
    const res = await fetch(`${base}/__sandbox${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const raw = await res.text();
    assert.equal(res.status, 200, raw);
    return JSON.parse(raw);
  };
  return { call, login, control };
}

test('tables carry their places and the kiosk words for a table in use', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');

  let r = await call('GET', '/api/tables', undefined, waiter);
  const byId = new Map(r.data.map((x) => [x.id, x]));
  assert.equal(byId.get('t-a2').pos_x, 2);
  assert.equal(byId.get('t-s5').pos_x, null, 'S5 has no place on the plan');
  assert.ok(r.data.every((x) => x.status === 'empty'));

  // A free table: no open order.
  r = await call('GET', '/api/tables/t-a2', undefined, waiter);
  assert.equal(r.data.status, 'empty');
  assert.equal(r.data.order, null);

  // Guests at A2 with a member: serving, and the lookup gives the order with its customer as text.
  const customer = { id: 'c-ngoc-anh', name: 'Trần Ngọc Anh', phone: '0903123456' };
  r = await call('POST', '/api/orders', { table_id: 't-a2', channel: 'dine_in', source: 'customer_tablet', customer,
    items: [{ menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [] }] }, waiter);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  r = await call('GET', '/api/tables/t-a2', undefined, waiter);
  assert.equal(r.data.status, 'serving');
  assert.ok(r.data.order.id);
  assert.deepEqual(JSON.parse(r.data.order.customer_json), customer);

  // A call from a table in use; a call from a free table leaves it free.
  await control('/staff-call', { branch: 'sala', table_code: 'A2', reason: 'Xin thêm đá' });
  await control('/staff-call', { branch: 'sala', table_code: 'A4', reason: 'Gọi nhân viên' });
  r = await call('GET', '/api/tables', undefined, waiter);
  const after = new Map(r.data.map((x) => [x.id, x]));
  assert.equal(after.get('t-a2').status, 'calling');
  assert.equal(after.get('t-a4').status, 'empty');

  // Part paid: paying.
  r = await call('POST', '/api/orders', { table_id: 't-a3', source: 'cashier', items: [{ menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [] }] }, waiter);
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: false }, cashier)).status, 200);
  await call('POST', `/api/orders/${r.data.id}/confirm`, { item_ids: [r.data.items[0].id] }, cashier);
  const paid = await call('POST', `/api/orders/${r.data.id}/pay`, { lines: [{ method: 'cash', amount: 10000, reference: '' }], idempotency_key: 'k-a3' }, cashier);
  assert.equal(paid.status, 200, JSON.stringify(paid.data));
  assert.equal((await call('GET', '/api/tables/t-a3', undefined, waiter)).data.status, 'paying');
});

test('phone check-in: a new member, then the same number returning with points and favourites', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');

  let r = await call('POST', '/api/self-order/checkin', { phone: '0987000111' }, waiter);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.is_new, true);
  assert.equal(r.data.customer.name, 'Khách hàng chưa đặt tên');
  assert.equal(r.data.customer.phone, '0987000111');
  assert.equal(r.data.customer.loyalty_points, 0);
  assert.deepEqual(r.data.favorites, []);

  r = await call('POST', '/api/self-order/checkin', { phone: '0987000111' }, waiter);
  assert.equal(r.data.is_new, false);

  // A seeded member: points from what they spent, favourites from the orders that carried them.
  const member = { id: 'c-ngoc-anh', name: 'Trần Ngọc Anh', phone: '0903123456' };
  await call('POST', '/api/orders', { table_id: 't-a1', channel: 'dine_in', source: 'customer_tablet', customer: member,
    items: [{ menu_item_id: 'm-cf-sua', qty: 3, note: '', mods: [] }, { menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [] }] }, waiter);
  r = await call('POST', '/api/self-order/checkin', { phone: '0903123456' }, waiter);
  assert.equal(r.data.is_new, false);
  assert.equal(r.data.customer.name, 'Trần Ngọc Anh');
  assert.equal(r.data.customer.loyalty_points, 295);
  assert.deepEqual(r.data.favorites.map((f) => f.id), ['m-cf-sua', 'm-pho-bo']);
});

test('check-in refusals change nothing', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  for (const body of [{}, { phone: 901234567 }, { phone: '0901234' }, { phone: '0901234567890' }, { phone: '09012x4567' }]) {
    const r = await call('POST', '/api/self-order/checkin', body, waiter);
    assert.equal(r.status, 400, JSON.stringify(body));
  }
  assert.equal((await call('POST', '/api/self-order/checkin', { phone: '0901234567' })).status, 401);
  // Nobody was created by the refused numbers.
  const r = await call('POST', '/api/self-order/checkin', { phone: '09012345' }, waiter);
  assert.equal(r.data.is_new, true);
  assert.equal(r.data.customer.id, 'c-so-8');
});

test('the staff unlock takes the guest-device PIN only', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  assert.deepEqual((await call('POST', '/api/device/ipad/unlock', { pin: '2580' }, waiter)).data, { ok: true });
  const wrong = await call('POST', '/api/device/ipad/unlock', { pin: '2468' }, waiter);
  assert.equal(wrong.status, 403);
  assert.equal(wrong.data.error, 'PIN không đúng');
  assert.equal((await call('POST', '/api/device/ipad/unlock', {}, waiter)).status, 400);
  assert.equal((await call('POST', '/api/device/ipad/unlock', { pin: '2580' })).status, 401);
});

test('guessing the guest-device PIN locks the device out, longer each time', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const unlock = (pin) => call('POST', '/api/device/ipad/unlock', { pin }, waiter);
  const guess = async (times) => {
    for (let i = 0; i < times; i += 1) assert.equal((await unlock('1111')).status, 403);
  };
  await guess(4);
  // A right PIN before the fifth starts the count again.
  assert.equal((await unlock('2580')).status, 200);
  await guess(5);
  const locked = await unlock('2580');
  assert.equal(locked.status, 429, 'the right PIN waits too');
  assert.equal(locked.data.code, 'pin_locked');
  assert.equal(locked.data.retry_after_s, 30);
  assert.equal(locked.data.error, 'Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây');
  await control('/pin-locks/pass', { ms: 29000 });
  assert.equal((await unlock('2580')).status, 429);
  await control('/pin-locks/pass', { ms: 1000 });
  // Five more wrong: twice as long.
  await guess(5);
  assert.equal((await unlock('2580')).data.retry_after_s, 60);
  await control('/pin-locks/pass', { ms: 60000 });
  assert.equal((await unlock('2580')).status, 200);
  // A reset forgets every count.
  await guess(5);
  await control('/reset', {});
  const again = await login('2468', 'phucvu.minh');
  assert.equal((await call('POST', '/api/device/ipad/unlock', { pin: '2580' }, again)).status, 200);
});

test('the kiosk menu in the guest language, without the dishes hidden from guests', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const vi = await call('GET', '/api/menu?self_order=1', undefined, waiter);
  const en = await call('GET', '/api/menu?self_order=1&lang=en', undefined, waiter);
  const byId = (r) => new Map(r.data.items.map((m) => [m.id, m]));
  assert.equal(byId(vi).get('m-pho-bo').name, 'Phở bò tái');
  assert.notEqual(byId(en).get('m-pho-bo').name, 'Phở bò tái', 'English names for guests who chose English');
  assert.equal(byId(vi).has('m-dau-phong'), false, 'hidden from the kiosk');
  assert.equal(byId(vi).has('m-bia-sg'), false, 'a category kept from guests');
  assert.ok(!vi.data.categories.some((c) => c.id === 'cat-bia'));
  assert.equal(byId(vi).get('m-pho-bo').price, 65000);
  assert.equal(byId(vi).get('m-pho-bo').image, '/assets/menu/m-pho-bo.png');
  assert.equal(en.data.categories.find((c) => c.id === 'cat-ca-phe').name, 'Coffee');
  assert.equal(vi.data.categories.find((c) => c.id === 'cat-ca-phe').name, 'Cà phê');
  assert.ok(Array.isArray(vi.data.categories) && vi.data.categories.length > 0);
  // The option groups and add-ons the kiosk offers travel with the items.
  assert.equal(byId(vi).get('m-tra-sua').option_groups[0].key, 'size');
  assert.equal(byId(vi).get('m-tra-sua').addons[0].name, 'Kem cheese');
});

test('a guest order from the kiosk: options, add-ons and the customer, waiting for staff', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const customer = { id: 'c-ngoc-anh', name: 'Trần Ngọc Anh', phone: '0903123456' };
  const body = {
    table_id: 't-a2', channel: 'dine_in', source: 'customer_tablet',
    items: [
      { menu_item_id: 'm-tra-sua', qty: 2, note: 'Ít ngọt', mods: [{ group: 'Size', name: 'Size L' }, { group: 'Đường', name: '70% đường' }, { group: '__addon__', name: 'Kem cheese' }], combo: [] },
      { menu_item_id: 'm-cf-den', qty: 1, note: '', mods: [], combo: [] },
    ],
    customer,
  };
  let r = await call('POST', '/api/orders', body, waiter);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  const order = r.data;
  const tea = order.items.find((l) => l.menu_item_id === 'm-tra-sua');
  assert.equal(tea.unit_price, 42000 + 6000 + 0 + 10000);
  assert.deepEqual(tea.mods.map((m) => m.group), ['Size', 'Đường', '__addon__']);
  assert.equal(tea.status, 'pending_confirm');
  assert.equal(order.total, 2 * 58000 + 25000);

  // The till sees it among the guests' orders waiting for confirmation.
  r = await call('GET', '/api/orders/pending-confirmation', undefined, waiter);
  assert.equal(r.data.length, 1);
  assert.equal(r.data[0].order_id, order.id);
  assert.equal(r.data[0].item_count, 3);
  // The kiosk's refresh reads the same order back.
  r = await call('GET', `/api/orders/${order.id}`, undefined, waiter);
  assert.equal(r.data.id, order.id);
  assert.equal(r.data.items.length, 2);
  assert.deepEqual(JSON.parse((await call('GET', '/api/tables/t-a2', undefined, waiter)).data.order.customer_json), customer);

  // A second send adds to the same order.
  r = await call('POST', '/api/orders', { ...body, items: [{ menu_item_id: 'm-cf-den', qty: 1, note: '', mods: [], combo: [] }] }, waiter);
  assert.equal(r.data.id, order.id);
  assert.equal(r.data.items.length, 3);
});

test('guest order refusals: a choice that is not offered, a combo component that is not one, bad combo entries', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const line = (extra) => ({ table_id: 't-a4', channel: 'dine_in', source: 'customer_tablet', items: [{ menu_item_id: 'm-cf-den', qty: 1, note: '', mods: [], ...extra }] });
  let r = await call('POST', '/api/orders', line({ mods: [{ group: 'Size', name: 'Size XXL' }] }), waiter);
  assert.equal(r.status, 200);
  assert.equal(r.data.id, null, 'nothing was added');
  assert.equal(r.data.skipped_items.length, 1);
  r = await call('POST', '/api/orders', line({ mods: [{ group: '__addon__', name: 'Size M' }] }), waiter);
  assert.equal(r.data.id, null, 'an option is not an add-on');
  r = await call('POST', '/api/orders', line({ combo: [{ ref_item_id: 'm-pho-bo', note: '' }] }), waiter);
  assert.equal(r.data.id, null, 'the coffee has no combo');
  r = await call('POST', '/api/orders', line({ combo: [{ note: 'x' }] }), waiter);
  assert.equal(r.status, 400);
  r = await call('POST', '/api/orders', line({ combo: 'm-pho-bo' }), waiter);
  assert.equal(r.status, 400);
  assert.equal((await call('GET', '/api/orders/pending-confirmation', undefined, waiter)).data.length, 0);
});

test('a guest send carries its request id: a retry adds nothing, the lines echo it, bad ids are refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  const cashier = await login('1357', 'thungan.lan');
  const water = { menu_item_id: 'm-nuoc-dua', qty: 1, note: `${'a'.repeat(499)}🥥🥥`, mods: [] };
  const send = (requestId, items = [water]) => call('POST', '/api/orders',
    { table_id: 't-a4', channel: 'dine_in', source: 'customer_tablet', items, request_id: requestId }, waiter);
  let r = await send('so_1');
  assert.equal(r.status, 200);
  const first = r.data.added_item_ids;
  assert.equal(first.length, 1);
  assert.equal(r.data.items.find((l) => l.id === first[0]).request_id, 'so_1');
  // Another till adds the same dish: no request id on its line.
  r = await call('POST', '/api/orders', { table_id: 't-a4', source: 'cashier', items: [{ menu_item_id: 'm-nuoc-dua', qty: 1, note: '', mods: [] }] }, cashier);
  assert.equal(r.status, 200);
  // The retry of the first send: the same lines back, nothing added, whatever it carries now.
  r = await send('so_1', [water, { menu_item_id: 'm-flan', qty: 2, note: '', mods: [] }]);
  assert.equal(r.status, 200);
  assert.deepEqual(r.data.added_item_ids, first);
  r = await call('GET', '/api/tables/t-a4', undefined, waiter);
  assert.deepEqual(r.data.order.items.map((l) => [l.menu_item_id, l.request_id || null]),
    [['m-nuoc-dua', 'so_1'], ['m-nuoc-dua', null]]);
  // A note is cut at 500 characters, never through one of them (an emoji is one).
  assert.equal(r.data.order.items[0].note, `${'a'.repeat(499)}🥥`);
  for (const bad of [5, '', 'x'.repeat(121)]) assert.equal((await send(bad)).status, 400, JSON.stringify(bad));
  r = await call('GET', '/api/tables/t-a4', undefined, waiter);
  assert.equal(r.data.order.items.length, 2, 'refused sends changed nothing');
});

test('staff calls from the kiosk and the status of the sent items', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');
  let r = await call('POST', '/api/calls', { table_id: 't-a2', reason: 'Call staff' }, waiter);
  assert.equal(r.status, 200);
  r = await call('GET', '/api/calls', undefined, waiter);
  assert.deepEqual(r.data.map((c) => [c.table_id, c.reason]), [['t-a2', 'Call staff']]);
  assert.equal((await call('POST', '/api/calls', { table_id: 't-nope', reason: 'x' }, waiter)).status, 404);
  assert.equal((await call('POST', '/api/calls', { table_id: 't-a2', reason: 'x' })).status, 401);

  // Sent items move through the kitchen: waiting, accepted, preparing, ready.
  r = await call('POST', '/api/orders', { table_id: 't-a2', channel: 'dine_in', source: 'customer_tablet', items: [{ menu_item_id: 'm-pho-bo', qty: 1, note: '', mods: [], combo: [] }] }, waiter);
  const orderId = r.data.id;
  const itemId = r.data.items[0].id;
  assert.equal(r.data.items[0].status, 'pending_confirm');
  assert.equal((await call('POST', `/api/orders/items/${itemId}/status`, { status: 'preparing' }, waiter)).status, 409, 'not sent yet');
  const cashier = await login('1357', 'thungan.lan');
  assert.equal((await call('POST', `/api/orders/${orderId}/confirm`, { item_ids: [] }, cashier)).status, 200);
  assert.equal((await call('POST', `/api/orders/items/${itemId}/status`, { status: 'preparing' }, cashier)).status, 200);
  r = await call('GET', `/api/orders/${orderId}`, undefined, waiter);
  assert.equal(r.data.items[0].status, 'preparing');
});

test('kiosk payment: the transfer QR with the masked account, paid by the bank, then the invoice answer', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login, control } = kioskClient(base);
  const waiter = await login('2468', 'phucvu.minh');

  let r = await call('POST', '/api/orders', { table_id: 't-a2', channel: 'dine_in', source: 'customer_tablet',
    items: [{ menu_item_id: 'm-pho-bo', qty: 2, note: '', mods: [] }] }, waiter);
  const orderId = r.data.id;
  assert.equal((await call('GET', `/api/orders/${orderId}`, undefined, waiter)).data.status, 'open');

  r = await call('POST', `/api/orders/${orderId}/payment-qr`, {}, waiter);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.bankName, 'Vietcombank');
  assert.equal(r.data.bankAccountMasked, '*********4567');
  assert.equal(r.data.userBankName, 'CONG TY TNHH TILLORA FNB');
  const picture = await fetch(r.data.imageUrl);
  assert.equal(picture.headers.get('content-type'), 'image/png');

  // The bank reports the transfer: the order reads "paid" and takes no second QR.
  await control('/payments/mark-paid', { order_id: orderId });
  r = await call('GET', `/api/orders/${orderId}`, undefined, waiter);
  assert.equal(r.data.status, 'paid');
  assert.equal((await call('POST', `/api/orders/${orderId}/payment-qr`, {}, waiter)).status, 409);

  // Refused answers change nothing; a sound one is kept on the order.
  const customer = { tax_code: '0312345678', name: 'CÔNG TY TNHH THƯƠNG MẠI AN PHÁT', company: 'CÔNG TY TNHH THƯƠNG MẠI AN PHÁT',
    address: '', email: 'ketoan@anphat.vn', phone: '0903123456' };
  const refused = [
    [{ decision: 'maybe' }, 400],
    [{ decision: 'issue' }, 400],
    [{ decision: 'issue', customer: { ...customer, tax_code: '031234567' } }, 400],
    [{ decision: 'issue', customer: { ...customer, email: 'ketoan.anphat.vn' } }, 400],
    [{ decision: 'issue', customer: { ...customer, name: '', company: '' } }, 400],
    [{ decision: 'issue', customer: { ...customer, phone: '0903123' } }, 400],
  ];
  for (const [body, status] of refused) {
    r = await call('POST', `/api/orders/${orderId}/customer-invoice`, body, waiter);
    assert.equal(r.status, status, JSON.stringify(body));
  }
  assert.equal((await call('POST', '/api/orders/ord-none/customer-invoice', { decision: 'decline' }, waiter)).status, 404);
  assert.equal((await call('POST', `/api/orders/${orderId}/customer-invoice`, { decision: 'decline' })).status, 401);
  r = await call('POST', `/api/orders/${orderId}/customer-invoice`, { decision: 'issue', customer }, waiter);
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.deepEqual(r.data, { ok: true, order_id: orderId, decision: 'issue' });
  r = await call('POST', `/api/orders/${orderId}/customer-invoice`, { decision: 'decline' }, waiter);
  assert.equal(r.status, 200);
});

test('public tax lookup: the registered name and address, a branch code, unknown and malformed codes', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call } = kioskClient(base);

  let r = await call('GET', '/api/public/tax-lookup/0312345678');
  assert.equal(r.status, 200);
  assert.deepEqual(r.data, { tax_code: '0312345678', name: 'CÔNG TY TNHH THƯƠNG MẠI AN PHÁT',
    address: '120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh' });
  r = await call('GET', '/api/public/tax-lookup/0401234567-001');
  assert.equal(r.data.tax_code, '0401234567-001');
  assert.equal(r.data.address, '');
  r = await call('GET', '/api/public/tax-lookup/0999999999');
  assert.equal(r.status, 404);
  assert.match(r.data.error, /0999999999/);
  assert.equal((await call('GET', '/api/public/tax-lookup/12345')).status, 400);
});
