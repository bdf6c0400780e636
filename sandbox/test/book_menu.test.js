'use strict';
// What the kiosks read of the picture-book document: the active book of their kind, the switch, and
// the page pictures. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function signIn(base) {
  const res = await fetch(`${base}/api/login`, {
    method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ username: 'phucvu.minh', pin: '2468', branch_id: 'sala' }),
  });
  assert.equal(res.status, 200);
  const { token } = await res.json();
  return (path) => fetch(base + path, { headers: { 'x-auth-token': token, 'x-branch-id': 'sala' } });
}

test('each kiosk kind reads its active book; a missing active id falls back to the first of the kind', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  const { state } = sandbox;
  t.after(stop);
  const get = await signIn(base);

  assert.equal((await fetch(`${base}/api/book-menu`)).status, 401);

  let r = await (await get('/api/book-menu')).json();
  assert.equal(r.enabled, true);
  assert.equal(r.book.id, 'book_menu_sala');
  assert.equal(r.book.pages.length, 3);
  assert.ok(r.book.hotspots.some((h) => h.enabled === false));

  r = await (await get('/api/catalogue/book')).json();
  assert.equal(r.enabled, true);
  assert.equal(r.book.id, 'book_catalogue_sala');
  assert.deepEqual(r.categories, [{ name: 'Cà phê hạt', page: 0 }, { name: 'Trà', page: 1 }]);

  {
    state.data.book_menu.activeBookId = 'gone';
    state.data.book_menu.books.push({ id: 'b_caps', kind: 'RETAIL', pages: [] });
    delete state.data.book_menu.enabled;
    r = await (await get('/api/book-menu')).json();
    assert.equal(r.book.id, 'book_menu_sala');
    assert.equal(r.enabled, true);
  }
});

test('page pictures are served as PNG, odd names refused', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  let res = await fetch(`${base}/assets/menu-book/p_1.png`);
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-type'), 'image/png');
  res = await fetch(`${base}/assets/menu-book/..%2Fx.png`);
  assert.equal(res.status, 404);
});

// ---- the back office's document, pages, import, catalogue settings and devices

async function signInAs(base, username, pin) {
  const res = await fetch(`${base}/api/login`, {
    method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ username, pin, branch_id: 'sala' }),
  });
  assert.equal(res.status, 200);
  const { token } = await res.json();
  const headers = { 'x-auth-token': token, 'x-branch-id': 'sala', 'content-type': 'application/json' };
  const call = async (method, path, body) => {
    const r = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const json = await r.json().catch(() => null);
    return { status: r.status, body: json };
  };
  return { get: (p) => call('GET', p), post: (p, b) => call('POST', p, b) };
}

const manager = (base) => signInAs(base, 'quanly.hoa', '8642');

test('the document is written whole: unknown keys stay, bad shapes are refused, a waiter may not write', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const m = await manager(base);
  const { body: before } = await m.get('/api/settings/book-menu');
  assert.equal(before.books.length, 2);

  const next = structuredClone(before);
  next.theme = { paper: 'kraft' };
  next.books[0].binding = 'spiral';
  next.books[0].hotspots.push({ id: 'hs_new', page: 0, x: 12.5, y: 80, angle: 90, menu_item_id: 'm-tra-dao', label: '', enabled: true, color: '#0891b2', note: 'x' });
  let r = await m.post('/api/settings/book-menu', next);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body, { ...next, version: before.version + 1 });

  // The food kiosk reads what was saved: the new button opens its dish there.
  const kiosk = await signInAs(base, 'phucvu.minh', '2468');
  r = await kiosk.get('/api/book-menu');
  const served = r.body.book.hotspots.find((h) => h.id === 'hs_new');
  assert.equal(served.menu_item_id, 'm-tra-dao');
  assert.equal(served.angle, 90);

  for (const [body, status] of [[[1, 2], 400], [{ books: {} }, 400], [{ books: [{ title: 'x' }] }, 400],
    [{ books: [{ id: 'a' }, { id: 'a' }] }, 400], [{ books: [{ id: 'a', pages: 'p' }] }, 400]]) {
    r = await m.post('/api/settings/book-menu', body);
    assert.equal(r.status, status, JSON.stringify(body));
  }
  r = await kiosk.post('/api/settings/book-menu', next);
  assert.equal(r.status, 403);
  r = await m.get('/api/settings/book-menu');
  assert.deepEqual(r.body, { ...next, version: before.version + 1 });

  // A document without books is stored with an empty list.
  r = await m.post('/api/settings/book-menu', { enabled: false });
  assert.deepEqual(r.body, { enabled: false, books: [], version: before.version + 2 });
});

test('the document\'s version: a save from an older copy is refused with the current document', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const m = await manager(base);
  const { body: read } = await m.get('/api/settings/book-menu');
  assert.ok(Number.isInteger(read.version));

  // Another device adds a page: the version moves on.
  const png = Buffer.from('89504e470d0a1a0a', 'hex').toString('base64');
  let r = await m.post('/api/settings/book-menu/page', { original_name: 'p.png', mime_type: 'image/png', data: png, kind: 'fnb' });
  assert.equal(r.status, 200);
  assert.equal(r.body.version, read.version + 1);
  const withPage = r.body;

  // A save of the copy read before would wipe that page: refused, the current document comes back.
  const stale = structuredClone(read);
  stale.books[0].title = 'Menu B';
  r = await m.post('/api/settings/book-menu', stale);
  assert.equal(r.status, 409);
  assert.equal(r.body.code, 'stale_version');
  assert.deepEqual(r.body.current, withPage);
  assert.deepEqual((await m.get('/api/settings/book-menu')).body, withPage);

  // Made from the current copy, it is taken.
  const fresh = structuredClone(withPage);
  fresh.books[0].title = 'Menu B';
  r = await m.post('/api/settings/book-menu', fresh);
  assert.equal(r.status, 200);
  assert.deepEqual([r.body.books[0].title, r.body.version], ['Menu B', withPage.version + 1]);
});

test('a page upload is stored and served; removal takes its buttons and moves later ones down', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const m = await manager(base);
  const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
  let r = await m.post('/api/settings/book-menu/page', {
    original_name: 'menu.png', mime_type: 'image/png', data: png.toString('base64'), kind: 'fnb', book_id: 'book_menu_sala',
  });
  assert.equal(r.status, 200);
  const book = r.body.books.find((b) => b.id === 'book_menu_sala');
  assert.equal(book.pages.length, 4);
  const added = book.pages[3];
  assert.match(added.src, /^\/assets\/menu-book\/up_[a-z0-9]+\.png$/);
  const pic = await fetch(base + added.src);
  assert.equal(pic.status, 200);
  assert.equal(pic.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await pic.arrayBuffer()), png);

  // Without a book id: the kind's active book.
  r = await m.post('/api/settings/book-menu/page', { original_name: 'a.jpg', mime_type: 'image/jpeg', data: png.toString('base64'), kind: 'retail' });
  assert.equal(r.body.books.find((b) => b.id === 'book_catalogue_sala').pages.length, 3);

  for (const [body, status] of [
    [{ original_name: 'a.png', mime_type: 'image/png', data: 'not base64!', kind: 'fnb' }, 400],
    [{ original_name: 'a.png', mime_type: 'text/html', data: png.toString('base64'), kind: 'fnb' }, 400],
    [{ original_name: 'a.png', mime_type: 'image/png', data: png.toString('base64'), kind: 'drinks' }, 400],
    [{ original_name: 'a.png', mime_type: 'image/png', data: png.toString('base64'), kind: 'fnb', book_id: 'gone' }, 404],
    [{ original_name: 'a.png', mime_type: 'image/png', data: png.toString('base64'), kind: 'retail', book_id: 'book_menu_sala' }, 400],
  ]) {
    r = await m.post('/api/settings/book-menu/page', body);
    assert.equal(r.status, status, JSON.stringify(body).slice(0, 120));
  }

  // Page 2 ("p_2") goes: its buttons with it, the button of page 3 moves to page 2.
  r = await m.post('/api/settings/book-menu/page/remove', { book_id: 'book_menu_sala', page_id: 'p_2' });
  assert.equal(r.status, 200);
  const after = r.body.books.find((b) => b.id === 'book_menu_sala');
  assert.deepEqual(after.pages.map((p) => p.id), ['p_1', 'p_3', added.id]);
  assert.deepEqual(after.hotspots.map((h) => [h.id, h.page]), [['hs_cf_den', 0], ['hs_cf_sua', 0], ['hs_pho_bo', 1]]);
  r = await m.post('/api/settings/book-menu/page/remove', { book_id: 'book_menu_sala', page_id: 'p_2' });
  assert.equal(r.status, 404);
});

test('import: the sample flip-book becomes the kind\'s active book; other links answer as an unreachable site', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  t.after(stop);
  const m = await manager(base);
  let r = await m.post('/api/settings/book-menu/import-pubhtml5', { url: 'https://online.pubhtml5.com/abcd/efgh/', title: 'X', kind: 'fnb' });
  assert.equal(r.status, 502);
  assert.match(r.body.error, /PubHTML5/);
  r = await m.post('/api/settings/book-menu/import-pubhtml5', { url: 'file:///etc/passwd', title: '', kind: 'fnb' });
  assert.equal(r.status, 400);
  r = await m.post('/api/settings/book-menu/import-pubhtml5', { url: 'https://online.pubhtml5.com/tlra/demo/', title: 'Menu Tết', kind: 'retail' });
  assert.equal(r.status, 200);
  const made = r.body.books.find((b) => b.id === r.body.activeRetailBookId);
  assert.equal(made.kind, 'retail');
  assert.equal(made.title, 'Menu Tết');
  assert.equal(made.pages.length, 4);
  assert.equal((await fetch(base + made.pages[0].src)).status, 200);
  assert.equal(sandbox.state.data.book_menu.activeBookId, 'book_menu_sala');
});

test('catalogue settings: the greeting is saved, other settings kept; devices of the branch are renamed', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const m = await manager(base);
  let r = await m.get('/api/settings/catalogue');
  assert.equal(r.body.welcomeText, 'Chào mừng quý khách đến Tillora Sala');
  r = await m.post('/api/settings/catalogue', { welcomeText: 'Xin chào' });
  assert.equal(r.status, 200);
  r = await m.get('/api/settings/catalogue');
  assert.deepEqual(r.body, { welcomeText: 'Xin chào', paymentMethods: ['qr', 'cash'] });
  r = await m.post('/api/settings/catalogue', { welcomeText: 5 });
  assert.equal(r.status, 400);

  r = await m.get('/api/settings/catalogue/devices');
  assert.deepEqual(r.body.devices.map((d) => d.device_id), ['cat-sala-ke-hat', 'cat-sala-cua-vao']);
  assert.equal(r.body.devices[0].branch_id, undefined);
  r = await m.post('/api/settings/catalogue/devices/rename', { device: 'cat-sala-cua-vao', name: '  Cửa vào ' });
  assert.equal(r.status, 200);
  assert.equal(r.body.device.name, 'Cửa vào');
  r = await m.post('/api/settings/catalogue/devices/rename', { device: 'cat-sala-ke-hat', name: '' });
  assert.equal(r.status, 200);
  r = await m.get('/api/settings/catalogue/devices');
  assert.deepEqual(r.body.devices.map((d) => d.name), ['', 'Cửa vào']);
  // Another branch's device is not this branch's to name.
  r = await m.post('/api/settings/catalogue/devices/rename', { device: 'cat-q1-quay', name: 'x' });
  assert.equal(r.status, 404);
  const waiter = await signInAs(base, 'phucvu.minh', '2468');
  r = await waiter.post('/api/settings/catalogue', { welcomeText: 'x' });
  assert.equal(r.status, 403);
});
