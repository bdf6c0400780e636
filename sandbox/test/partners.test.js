'use strict';
// The contacts register: lists by type with counts, query and status; writes behind their
// permissions; a create refused without its request key and done once under it; an update or delete
// refused without the version read (428) and, stale, with the current copy (409); the perk's bounds; the avatar's 20 MiB limit; a customer made here found by the till.
// Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, base64Json } = require('../lib/test_client');

test('partners', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const admin = await login('1234', 'admin');
  const cashier = await login('1357', 'thungan.lan');
  const keyed = async (body, key, who = admin) => {
    const res = await fetch(`${base}/api/partners`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json() };
  };
  const list = async (query) => (await call('GET', `/api/partners?${query}`, undefined, admin)).data;

  await t.test('lists by type and status with counts, and a folded query', async () => {
    const customers = await list('type=customer&q=');
    assert.ok(customers.partners.length > 0);
    assert.ok(customers.partners.every((p) => p.partner_type === 'customer' || p.partner_type === 'both'));
    assert.ok(customers.partners.every((p) => p.active === true && p.version >= 1));
    const suppliers = await list('type=supplier&q=');
    assert.deepEqual(suppliers.partners.map((p) => p.id).sort(), ['p-ncc-ca-phe', 'p-ncc-sua-tuoi', 'sup-bao-loc',
      'sup-cau-dat', 'sup-ea-tu', 'sup-phin-viet', 'sup-tay-ho']);
    assert.equal(suppliers.counts.supplier, 7);
    assert.equal(suppliers.counts.customer, customers.partners.length);
    const withInactive = await list('type=supplier&q=&include_inactive=1');
    assert.equal(withInactive.counts.supplier, 8);
    assert.ok(withInactive.partners.some((p) => p.id === 'p-ncc-bao-bi' && p.active === false));
    // Without diacritics, across two fields.
    const found = await list(`type=all&q=${encodeURIComponent('cau dat khoi')}`);
    assert.deepEqual(found.partners.map((p) => p.id), ['p-ncc-ca-phe']);
    const everyone = await list('type=all&q=');
    assert.equal(everyone.partners.length, everyone.counts.all);
  });

  await t.test('every supplier the purchase documents name is one of the register', async () => {
    const register = new Map((await list('type=supplier&q=&include_inactive=1')).partners.map((p) => [p.id, p.name]));
    const named = [];
    for (const path of ['/api/purchase', '/api/purchase-returns']) {
      const r = await call('GET', path, undefined, admin);
      assert.equal(r.status, 200);
      const docs = Array.isArray(r.data) ? r.data : r.data.orders;
      for (const d of docs) if (d.supplier_id) named.push([d.supplier_id, d.supplier_name]);
    }
    assert.ok(named.length >= 5, JSON.stringify(named));
    for (const [id, name] of named) assert.equal(register.get(id), name, id);
  });

  await t.test('refusals: token, branch, type, permissions', async () => {
    const cases = [
      ['GET', '/api/partners?type=customer', undefined, {}, 401],
      ['GET', '/api/partners?type=customer', undefined, { token: cashier.token, branch: 'q1' }, 403], // not her branch
      ['GET', '/api/partners?type=vip', undefined, { token: admin.token }, 400],
      ['POST', '/api/partners', { id: 'c-ngoc-anh', name: 'Đổi tên' }, { token: cashier.token }, 403],
      ['POST', '/api/partners/c-ngoc-anh/delete', undefined, { token: cashier.token }, 403],
      ['POST', '/api/partners/avatar-upload', { original_name: 'a.png', mime_type: 'image/png', data: 'AAAA' }, { token: cashier.token }, 403],
      ['POST', '/api/partners', { id: 'khong-co', name: 'X' }, { token: admin.token }, 404],
      ['POST', '/api/partners/khong-co/delete', undefined, { token: admin.token }, 404],
    ];
    for (const [method, path, body, opts, status] of cases) {
      const r = await call(method, path, body, opts);
      assert.equal(r.status, status, JSON.stringify([method, path, r.data]));
    }
    assert.equal((await keyed({ name: 'Khách mới' }, 'k-cashier', cashier)).status, 403);
    assert.ok((await list('type=customer&q=')).partners.some((p) => p.id === 'c-ngoc-anh' && p.name === 'Trần Ngọc Anh'));
  });

  await t.test('malformed saves change nothing', async () => {
    const before = await list('type=all&q=&include_inactive=1');
    const cases = [
      {}, // nothing to name it by
      { name: '  ', phone: ' ' },
      { name: 'A', partner_type: 'vip' },
      { name: 'A', perk_type: 'pct', perk_value: 150 },
      { name: 'A', perk_type: 'pct', perk_value: -5 },
      { name: 'A', perk_type: 'amount', perk_value: -1 },
      { name: 'A', perk_type: 'amount', perk_value: '10' },
      { name: 'A', perk_type: 'gift' },
      { name: 'A', phone: 'abc' },
      { name: 'A', email: 'khong-phai-email' },
      { name: 'A', tax_code: '123' },
      { name: 'A', active: 'yes' },
      { name: 'A', code: 'KH0001' }, // taken
    ];
    let n = 0;
    for (const body of cases) {
      const r = await keyed(body, `k-bad-${++n}`);
      assert.ok(r.status === 400 || r.status === 409, JSON.stringify([body, r.status, r.data]));
    }
    assert.deepEqual(await list('type=all&q=&include_inactive=1'), before);
  });

  await t.test('a create under one request key is done once, and the till finds the customer', async () => {
    const body = { code: '', partner_type: 'customer', name: 'Hoàng Thị Mai', phone: '0988111222', perk_type: 'pct', perk_value: 100, active: 1, auto_invoice: 0 };
    const first = await keyed(body, 'k-mai-1');
    assert.equal(first.status, 200, JSON.stringify(first.data));
    assert.match(first.data.code, /^TC\d{6}$/);
    const again = await keyed(body, 'k-mai-1');
    assert.equal(again.data.id, first.data.id);
    const named = (await list('type=customer&q=mai')).partners.filter((p) => p.name === 'Hoàng Thị Mai');
    assert.equal(named.length, 1);
    const till = await call('GET', `/api/customers?q=${encodeURIComponent('0988111222')}`, undefined, cashier);
    assert.deepEqual(till.data.map((c) => c.id), [first.data.id]);
    // The counter's sale to her raises her figures.
    assert.equal((await call('POST', '/api/shifts/open', { shift_key: 'morning', counts: {}, opening_cash: 0, cash_manual: true }, cashier)).status, 200);
    const sale = await call('POST', '/api/retail/checkout', {
      client_request_id: 'mai-sale-1', items: [{ sku_id: 'sku-cf-hat-250', qty: 1 }],
      payments: [{ method: 'cash', amount: 200000 }], customer: { id: first.data.id, name: 'Hoàng Thị Mai', phone: '0988111222' },
    }, cashier);
    assert.equal(sale.status, 200, JSON.stringify(sale.data));
    const after = (await list('type=customer&q=0988111222')).partners[0];
    assert.equal(after.total_orders, 1);
    assert.ok(after.total_spent > 0 && after.total_spent <= 200000, JSON.stringify(after));
    // Another body under a used key is refused.
    assert.equal((await keyed({ ...body, name: 'Khác' }, 'k-mai-1')).status, 422);
    // Suppliers and staff partners stay out of the till's customers.
    const supplier = await keyed({ partner_type: 'supplier', company: 'Đá viên Sương Mai', phone: '0281234000' }, 'k-ncc-1');
    assert.equal(supplier.status, 200);
    const tillSearch = await call('GET', `/api/customers?q=${encodeURIComponent('Sương Mai')}`, undefined, cashier);
    assert.equal(tillSearch.data.length, 0);
  });

  await t.test('an update made from an older version is refused with the current copy', async () => {
    const read = (await list('type=customer&q=0903123456')).partners[0];
    const mine = await call('POST', '/api/partners', { id: read.id, version: read.version, note: 'Thích bàn cạnh cửa sổ' }, admin);
    assert.equal(mine.status, 200);
    assert.equal(mine.data.version, read.version + 1);
    const theirs = await call('POST', '/api/partners', { id: read.id, version: read.version, note: 'Ghi chú khác' }, admin);
    assert.equal(theirs.status, 409);
    assert.equal(theirs.data.code, 'stale_version');
    assert.equal(theirs.data.current.note, 'Thích bàn cạnh cửa sổ');
    // A partner becoming a supplier leaves the till's list; the old version deletes nothing.
    const moved = await call('POST', '/api/partners', { id: read.id, version: mine.data.version, partner_type: 'supplier' }, admin);
    assert.equal(moved.status, 200);
    assert.equal((await call('GET', '/api/customers?q=0903123456', undefined, cashier)).data.length, 0);
    assert.equal((await call('POST', `/api/partners/${read.id}/delete`, { version: read.version }, admin)).status, 409);
    assert.equal((await call('POST', `/api/partners/${read.id}/delete`, { version: moved.data.version }, admin)).status, 200);
    assert.ok(!(await list('type=all&q=&include_inactive=1')).partners.some((p) => p.id === read.id));
  });

  await t.test('a create needs its key; an update and a delete the version they were read at', async () => {
    const read = (await list('type=supplier&q=')).partners.find((p) => p.id === 'p-ncc-ca-phe');
    assert.equal(read.version, 1);
    const cases = [
      // [what, path, body, key, status, code]
      ['create without a key', '/api/partners', { name: 'Không khóa' }, null, 400, 'idempotency_key_required'],
      ['update without its version', '/api/partners', { id: read.id, note: 'x' }, null, 428, 'version_required'],
      ['update on an older version', '/api/partners', { id: read.id, version: 0, note: 'x' }, null, 409, 'stale_version'],
      ['delete without a body', `/api/partners/${read.id}/delete`, undefined, null, 428, 'version_required'],
      ['delete without its version', `/api/partners/${read.id}/delete`, {}, null, 428, 'version_required'],
      ['delete on an older version', `/api/partners/${read.id}/delete`, { version: 0 }, null, 409, 'stale_version'],
    ];
    for (const [what, path, body, key, status, code] of cases) {
      const headers = { 'content-type': 'application/json', 'x-auth-token': admin.token, 'x-branch-id': 'sala' };
      if (key) headers['idempotency-key'] = key;
      const res = await fetch(base + path, { method: 'POST', headers, body: body === undefined ? undefined : JSON.stringify(body) });
      const data = await res.json();
      assert.equal(res.status, status, `${what}: ${JSON.stringify(data)}`);
      assert.equal(data.code, code, what);
      if (status === 409) assert.equal(data.current.note, read.note, what);
    }
    const after = (await list('type=supplier&q=')).partners.find((p) => p.id === 'p-ncc-ca-phe');
    assert.deepEqual(after, read);
    assert.ok(!(await list('type=all&q=Không khóa')).partners.length);
    // A change made at the till's customer form moves the version the register saves on.
    const quan = (await list('type=customer&q=')).partners.find((p) => p.id === 'c-minh-quan');
    const till = await call('POST', '/api/customers', { id: quan.id, name: quan.name, preferences: 'Trà đá' }, cashier);
    assert.equal(till.status, 200, JSON.stringify(till.data));
    const stale = await call('POST', '/api/partners', { id: quan.id, version: quan.version, name: 'Minh Quân' }, admin);
    assert.equal(stale.status, 409);
    assert.equal(stale.data.current.preferences, 'Trà đá');
  });

  await t.test('avatar upload: an image up to 20 MiB, nothing else', async () => {
    const limit = 20 * 1024 * 1024;
    const upload = (bytes, mime = 'image/png', name = 'a.png') => call('POST', '/api/partners/avatar-upload', undefined,
      { ...admin, raw: base64Json({ original_name: name, mime_type: mime }, 'data', bytes, 7) });
    const exact = await upload(limit);
    assert.equal(exact.status, 200, JSON.stringify(exact.data));
    assert.match(exact.data.url, /^\/uploads\/partners\/[0-9a-f]+\.png$/);
    assert.equal((await upload(limit + 1)).status, 413);
    assert.equal((await upload(10, 'application/pdf', 'a.pdf')).status, 400);
    const bad = await call('POST', '/api/partners/avatar-upload', { original_name: 'a.png', mime_type: 'image/png', data: '@@@@' }, admin);
    assert.equal(bad.status, 400);
  });
});
