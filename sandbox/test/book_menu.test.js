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
