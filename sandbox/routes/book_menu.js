'use strict';
// The picture-book document (every book of both kinds) and what the kiosks read of it: the food
// kiosk gets the active menu book, the catalogue kiosk the active retail book with its sections.
// The back office reads and writes the document whole, uploads and removes pages (the pictures are
// kept in memory and served under /assets/menu-book/), imports a PubHTML5 flip-book, and keeps the
// catalogue kiosk's settings and the names of its devices.
//
// PubHTML5 cannot be reached from here: a link to it answers 502 as the server does when the site
// does not answer, except the sample link DEMO_PUBHTML5, which makes a four-page book of drawn pages.

const { fail, bodyOf, text, isObject, requireVersion } = require('../lib/util');
const { can } = require('../lib/pos');

const DEMO_PUBHTML5 = 'https://online.pubhtml5.com/tlra/demo/';
const PUBHTML5 = /^https?:\/\/([a-z0-9-]+\.)*pubhtml5\.com\/[^\s]*$/i;
const NO_RIGHT = 'Tài khoản không có quyền sửa menu quyển';
const EXT = {
  'image/png': 'png', 'image/jpeg': 'jpg', 'image/webp': 'webp', 'image/gif': 'gif',
  'image/bmp': 'bmp', 'image/tiff': 'tiff', 'image/heic': 'heic', 'image/heif': 'heif',
};
const MAX_PAGE_BYTES = 20 * 1024 * 1024;

// Only the exact "retail" is retail; every other kind, an absent one too, is the food kind.
const isRetail = (book) => book.kind === 'retail';
const list = (v) => (Array.isArray(v) ? v.filter(isObject) : []);
const activeKey = (retail) => (retail ? 'activeRetailBookId' : 'activeBookId');

// The book a kind's kiosks show: the active one, else the first of the kind.
function activeBook(doc, retail) {
  const books = list(doc.books).filter((b) => isRetail(b) === retail);
  const activeId = retail ? doc.activeRetailBookId : doc.activeBookId;
  return books.find((b) => b.id === activeId) || books[0] || null;
}

function kindOf(body) {
  const kind = text(body, 'kind', { required: true });
  if (kind !== 'fnb' && kind !== 'retail') fail(400, '"kind" phải là "fnb" hoặc "retail"');
  return kind;
}

// Standard Base64 with padding, nothing else.
function decodeBase64(data) {
  if (!data || data.length % 4 !== 0 || !/^[A-Za-z0-9+/]+={0,2}$/.test(data)) return null;
  return Buffer.from(data, 'base64');
}

function register(router, ctx) {
  const { state, staff, pos } = ctx;
  // The document carries its "version", kept here: every change makes a new one, and a save made
  // from an older one is refused with the current document, so an editor never wipes what another
  // device or the other kind's editor saved since it read.
  const doc = () => {
    const d = isObject(state.data.book_menu) ? state.data.book_menu : (state.data.book_menu = { books: [] });
    if (!Number.isInteger(d.version)) d.version = 1;
    return d;
  };
  // Uploaded page pictures by file name; the assets router serves them.
  let seq = 0;
  state.onReset(() => {
    pos.bookPages = new Map();
    seq = 0;
  });
  const newId = (prefix) => `${prefix}${Date.now().toString(36)}${(++seq).toString(36)}`;

  const mayRead = (user) => can(user, 'menu.edit') || can(user, 'settings.view');
  const mayWrite = (user) => can(user, 'menu.edit') || can(user, 'settings.edit');
  const reader = (req) => { if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem menu quyển'); };
  const writer = (req) => { if (!mayWrite(req.user)) fail(403, NO_RIGHT); };
  const changed = () => {
    const d = doc();
    d.version += 1;
    pos.emitAll('settings:updated', { keys: ['book_menu'] });
  };

  // The book a page request names: by id, of the request's kind; without an id the kind's active one.
  const bookFor = (d, bookId, kind) => {
    const retail = kind === 'retail';
    if (!bookId) {
      const b = activeBook(d, retail);
      if (!b) fail(400, 'Chưa có quyển nào để thêm trang');
      return b;
    }
    const b = list(d.books).find((x) => x.id === bookId);
    if (!b) fail(404, `Không tìm thấy quyển ${bookId}`);
    return b;
  };

  router.get('/book-menu', staff, (req, res) => {
    const d = doc();
    res.json({ enabled: d.enabled !== false, book: activeBook(d, false) });
  });

  router.get('/catalogue/book', staff, (req, res) => {
    const d = doc();
    const book = activeBook(d, true);
    const categories = book
      ? list(book.pages).map((p, page) => ({ name: String(p.category || '').trim(), page })).filter((c) => c.name)
      : [];
    res.json({ book, categories, enabled: d.retailEnabled === true });
  });

  // ---- the back office's document

  router.get('/settings/book-menu', staff, (req, res) => {
    reader(req);
    res.json(doc());
  });

  // The whole document, as the editor sends it: every key kept.
  router.post('/settings/book-menu', staff, (req, res) => {
    writer(req);
    const body = req.json;
    if (!isObject(body)) fail(400, 'Tài liệu menu quyển phải là đối tượng JSON');
    if (body.books !== undefined && !Array.isArray(body.books)) fail(400, '"books" phải là danh sách');
    for (const b of list(body.books)) {
      if (typeof b.id !== 'string' || !b.id) fail(400, 'Mỗi quyển cần "id"');
      if (b.pages !== undefined && !Array.isArray(b.pages)) fail(400, `"pages" của quyển ${b.id} phải là danh sách`);
      if (b.hotspots !== undefined && !Array.isArray(b.hotspots)) fail(400, `"hotspots" của quyển ${b.id} phải là danh sách`);
    }
    const ids = list(body.books).map((b) => b.id);
    if (new Set(ids).size !== ids.length) fail(400, 'Hai quyển trùng "id"');
    const d = doc();
    requireVersion(body.version, d.version, d, 'Menu quyển');
    state.data.book_menu = { ...body, books: Array.isArray(body.books) ? body.books : [], version: d.version };
    changed();
    res.json(doc());
  });

  router.post('/settings/book-menu/page', staff, (req, res) => {
    writer(req);
    const body = bodyOf(req);
    const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 });
    const mime = text(body, 'mime_type', { required: true });
    const ext = EXT[mime];
    if (!ext) fail(400, `Định dạng ảnh "${mime}" không được hỗ trợ`);
    const bytes = decodeBase64(text(body, 'data', { required: true, allowEmpty: false, max: 40 * 1024 * 1024 }));
    if (!bytes || !bytes.length) fail(400, 'Dữ liệu ảnh không hợp lệ');
    if (bytes.length > MAX_PAGE_BYTES) fail(413, 'Ảnh quá lớn (tối đa 20 MB)');
    const kind = kindOf(body);
    const d = doc();
    const book = bookFor(d, text(body, 'book_id'), kind);
    if (isRetail(book) !== (kind === 'retail')) fail(400, `Quyển ${book.id} không thuộc loại "${kind}"`);
    const id = newId('up_');
    pos.bookPages.set(`${id}.${ext}`, { mime, bytes, name });
    if (!Array.isArray(book.pages)) book.pages = [];
    book.pages = book.pages.filter(isObject);
    book.pages.push({ id: newId('p_'), src: `/assets/menu-book/${id}.${ext}`, label: `Trang ${book.pages.length + 1}` });
    changed();
    res.json(d);
  });

  // The page goes with its buttons; buttons of later pages move down a page, staying on their picture.
  router.post('/settings/book-menu/page/remove', staff, (req, res) => {
    writer(req);
    const body = bodyOf(req);
    const bookId = text(body, 'book_id', { required: true, allowEmpty: false });
    const pageId = text(body, 'page_id', { required: true, allowEmpty: false });
    const d = doc();
    const book = list(d.books).find((b) => b.id === bookId);
    if (!book) fail(404, `Không tìm thấy quyển ${bookId}`);
    const pages = list(book.pages);
    const index = pages.findIndex((p) => p.id === pageId);
    if (index < 0) fail(404, `Không tìm thấy trang ${pageId}`);
    book.pages = pages.filter((_, i) => i !== index);
    book.hotspots = list(book.hotspots)
      .filter((h) => Math.round(Number(h.page) || 0) !== index)
      .map((h) => (Math.round(Number(h.page) || 0) > index ? { ...h, page: Math.round(Number(h.page)) - 1 } : h));
    changed();
    res.json(d);
  });

  router.post('/settings/book-menu/import-pubhtml5', staff, (req, res) => {
    writer(req);
    const body = bodyOf(req);
    const url = text(body, 'url', { required: true, max: 1000 }).trim();
    if (!url) fail(400, 'Thiếu link PubHTML5');
    if (!PUBHTML5.test(url)) fail(400, 'Link PubHTML5 không hợp lệ');
    const title = text(body, 'title', { max: 200 }).trim();
    const kind = kindOf(body);
    if (url.replace(/\/?$/, '/') !== DEMO_PUBHTML5) {
      fail(502, 'Không tải được sách từ PubHTML5: máy chủ PubHTML5 không phản hồi');
    }
    const d = doc();
    const id = newId('book_');
    const pages = [1, 2, 3, 4].map((n) => ({ id: `p_${n}`, src: `/assets/menu-book/${id}_${n}.png`, label: `Trang ${n}` }));
    const now = new Date(Date.now() + 7 * 3600 * 1000).toISOString().replace('Z', '');
    if (!Array.isArray(d.books)) d.books = [];
    d.books.push({
      id, kind, title: title || 'PubHTML5', pageWidth: 566.929016, pageHeight: 850.394043,
      pages, hotspots: [], source_url: url, created_at: now, updated_at: now,
    });
    d[activeKey(kind === 'retail')] = id;
    changed();
    res.json(d);
  });

  // ---- the catalogue kiosk's settings and devices

  const catalogueSettings = () => (isObject(state.data.catalogue_settings)
    ? state.data.catalogue_settings : (state.data.catalogue_settings = {}));
  const devicesHere = (req) => list(state.data.catalogue_devices).filter((d) => d.branch_id === req.branchId);

  router.get('/settings/catalogue', staff, (req, res) => {
    reader(req);
    res.json(catalogueSettings());
  });

  // Only the greeting is set here; the payment and exit settings live with their own sections.
  router.post('/settings/catalogue', staff, (req, res) => {
    writer(req);
    const body = bodyOf(req);
    const welcome = text(body, 'welcomeText', { required: true, max: 200 });
    const s = catalogueSettings();
    s.welcomeText = welcome;
    pos.emitAll('settings:updated', { keys: ['catalogue'] });
    res.json(s);
  });

  router.get('/settings/catalogue/devices', staff, (req, res) => {
    reader(req);
    res.json({ devices: devicesHere(req).map(({ branch_id, ...d }) => d) });
  });

  router.post('/settings/catalogue/devices/rename', staff, (req, res) => {
    writer(req);
    const body = bodyOf(req);
    const deviceId = text(body, 'device', { required: true, allowEmpty: false, max: 120 });
    const name = text(body, 'name', { required: true, max: 60 }).trim();
    const device = devicesHere(req).find((d) => d.device_id === deviceId);
    if (!device) fail(404, `Không tìm thấy thiết bị ${deviceId}`);
    device.name = name;
    const { branch_id, ...shown } = device;
    res.json({ ok: true, device: shown });
  });
}

module.exports = { register, activeBook, isRetail, DEMO_PUBHTML5 };
