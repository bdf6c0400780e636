'use strict';
// The branch's price books as the warehouse module and the settings use them: the general price
// ("default", the SKUs' own sale prices, always first) and the named books of the request's branch;
// creating, renaming, switching and deleting a named book; the price book page's rows (every SKU with
// its stock, costs, VAT and, in a named book, its own price there) and its two price writes: a SKU's
// own price in a named book, and the general price of the SKU itself. Changes of a book or a price, and
// a book's delete, carry the `version` they were read at (without it 428) and are refused with the
// current copy when someone saved in between (409); a create needs an Idempotency-Key (400 without) and
// sent again under the same key makes one book (lib/idempotency.js).
// Also the shape check of `retail_config` in the app settings document (routes/catalogue.js).

const { fail, bodyOf, text, isObject, versionRequired } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { nextVersion } = require('../lib/warehouse_items');
const { can } = require('../lib/pos');
const { includesVat, priceFields } = require('../lib/sku_price');

const one = (v) => (Array.isArray(v) ? v[0] : v);

// Some SKUs of Sala carry their own wholesale price, so the book shows both kinds of rows.
const SEED_ENTRIES = [
  ['pb-si', 'sku-cf-hat-250', 110000], ['pb-si', 'sku-cf-hat-500', 265000], ['pb-si', 'sku-coca', 13000],
  ['pb-si', 'sku-nuoc-suoi', 8000], ['pb-si', 'sku-bia-sg', 18000], ['pb-thanh-vien', 'sku-tra-sen-hop', 140000],
];

function checkRetailConfig(v) {
  if (!isObject(v)) fail(400, '"retail_config" phải là đối tượng');
  if (v.sync !== undefined && typeof v.sync !== 'boolean') fail(400, '"retail_config.sync" phải là true hoặc false');
  for (const key of ['standalone', 'fnb']) {
    const s = v[key];
    if (s === undefined) continue;
    if (!isObject(s)) fail(400, `"retail_config.${key}" phải là đối tượng`);
    if (s.warehouse_id !== undefined && typeof s.warehouse_id !== 'string') fail(400, `"retail_config.${key}.warehouse_id" phải là chuỗi`);
    if (s.price_book_id !== undefined && (typeof s.price_book_id !== 'string' || !s.price_book_id)) {
      fail(400, `"retail_config.${key}.price_book_id" phải là mã bảng giá`);
    }
  }
}

function register(router, ctx) {
  const { state, staff } = ctx;
  const data = () => state.data;
  state.onReset((s) => {
    for (const b of s.data.price_books || []) b.version = b.version ?? 1;
    s.data.price_book_entries = SEED_ENTRIES.map(([book_id, sku_id, price]) => ({ book_id, sku_id, price, version: 1 }));
    for (const sku of s.data.skus || []) sku.version = sku.version ?? 1;
  });
  ctx.settingsChecks = { ...(ctx.settingsChecks || {}), retail_config: checkRetailConfig };

  const mayRead = (user) => ['warehouse.view', 'warehouse.edit', 'settings.view', 'settings.edit'].some((p) => can(user, p));
  const mayWrite = (user) => ['warehouse.pricebook', 'warehouse.edit', 'settings.edit'].some((p) => can(user, p));
  const needRead = (req) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem bảng giá');
  };
  const needWrite = (req) => {
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền sửa bảng giá');
  };

  const skusOf = (req) => (data().skus || []).filter((s) => !s.branch_id || s.branch_id === req.branchId);
  const entries = () => (data().price_book_entries ||= []);
  const booksOf = (req) => (data().price_books || []).filter((b) => b.branch_id === req.branchId);
  const bookOf = (req, id) => {
    const b = booksOf(req).find((x) => x.id === id);
    if (!b) fail(404, `Không tìm thấy bảng giá ${id}`);
    return b;
  };
  const bookView = (req, b) => {
    const { branch_id: _branch, ...rest } = b;
    const skuIds = new Set(skusOf(req).map((s) => s.id));
    return { ...rest, item_count: entries().filter((e) => e.book_id === b.id && skuIds.has(e.sku_id)).length };
  };

  router.get('/warehouse/price-books', staff, (req, res) => {
    needRead(req);
    const books = booksOf(req).map((b) => bookView(req, b));
    res.json([{ id: 'default', name: 'Giá chung', status: 'active', builtin: true, item_count: skusOf(req).length }, ...books]);
  });

  // {name} creates (with its key); {id, name, status, version} changes a named book.
  const keyed = requireKey();
  router.post('/warehouse/price-books', staff, (req, res, next) => {
    needWrite(req);
    const body = bodyOf(req);
    if (isObject(body) && !text(body, 'id').trim()) return keyed(req, res, next);
    next();
  }, (req, res) => {
    const body = bodyOf(req);
    if (!isObject(body)) fail(400, 'Thân yêu cầu phải là đối tượng');
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 120 }).trim();
    const status = body.status === undefined ? undefined : body.status;
    if (status !== undefined && !['active', 'inactive'].includes(status)) fail(400, `Trạng thái "${status}" không hợp lệ`);
    const id = text(body, 'id').trim();
    if (id === 'default') fail(400, 'Không sửa được bảng giá chung');
    const target = id ? bookOf(req, id) : null;
    if (target) versionRequired(body.version, target.version, bookView(req, target), 'Bảng giá');
    const clash = booksOf(req).find((b) => b !== target && b.name.trim().toLowerCase() === name.toLowerCase());
    if (clash || name.toLowerCase() === 'giá chung') fail(409, `Đã có bảng giá "${name}"`);
    if (target) {
      Object.assign(target, { name, status: status ?? target.status, version: (target.version ?? 1) + 1 });
      return res.json(bookView(req, target));
    }
    const list = (data().price_books ||= []);
    const b = { id: `pb-${Date.now().toString(36)}-${list.length + 1}`, branch_id: req.branchId, name,
      status: status ?? 'active', builtin: false, version: 1 };
    list.push(b);
    res.json(bookView(req, b));
  });

  // {version}: a book renamed or switched since it was read is not deleted unseen.
  router.post('/warehouse/price-books/:id/delete', staff, (req, res) => {
    needWrite(req);
    if (req.params.id === 'default') fail(400, 'Không xóa được bảng giá chung');
    const b = bookOf(req, req.params.id);
    const body = bodyOf(req);
    versionRequired(isObject(body) ? body.version : undefined, b.version, bookView(req, b), 'Bảng giá');
    data().price_books = data().price_books.filter((x) => x !== b);
    data().price_book_entries = entries().filter((e) => e.book_id !== b.id);
    res.json({ ok: true, id: b.id });
  });

  // The SKU's price fields as the page shows them; "version" is what a write of this row carries:
  // the SKU's in the general book, the entry's (0 before it has one) in a named book.
  const extra = () => data().warehouse_items || {};
  const rowOf = (s, book) => {
    const e = extra()[s.id] || {};
    const vat = s.vat === undefined ? null : s.vat;
    const row = {
      id: s.id, code: e.code || '', name: s.name, barcode: s.barcode || '', category: s.category || '',
      stock: ctx.pos.skuStock.get(s.id) ?? s.stock ?? 0, min_stock: e.min_stock ?? 10,
      cost: e.cost ?? 0, last_in_cost: e.last_in_cost ?? e.cost ?? 0, vat, price_includes_vat: includesVat(s),
      price: s.price, ...priceFields(s),
      version: s.version ?? 1,
    };
    if (book) {
      const entry = entries().find((x) => x.book_id === book.id && x.sku_id === s.id);
      if (entry) row.book_price = entry.price;
      row.version = entry ? entry.version : 0;
    }
    return row;
  };

  router.get('/warehouse/price-book', staff, (req, res) => {
    needRead(req);
    const id = String(one(req.query.book_id) ?? '');
    const book = id && id !== 'default' ? bookOf(req, id) : null;
    res.json(skusOf(req).map((s) => rowOf(s, book)));
  });

  // {book_id, sku_id, price (a number, or null to clear), version}
  router.post('/warehouse/price-book/entry', staff, (req, res) => {
    needWrite(req);
    const body = bodyOf(req);
    if (!isObject(body)) fail(400, 'Thân yêu cầu phải là đối tượng');
    const bookId = text(body, 'book_id', { required: true, allowEmpty: false });
    if (bookId === 'default') fail(400, 'Giá chung sửa ở sản phẩm, không ở bảng giá');
    const book = bookOf(req, bookId);
    const skuId = text(body, 'sku_id', { required: true, allowEmpty: false });
    const sku = skusOf(req).find((s) => s.id === skuId);
    if (!sku) fail(404, `Không tìm thấy sản phẩm ${skuId}`);
    if (!Object.prototype.hasOwnProperty.call(body, 'price')) fail(400, 'Thiếu "price"');
    const price = body.price;
    if (price !== null && (typeof price !== 'number' || !Number.isFinite(price) || price < 0)) fail(400, '"price" phải là số không âm');
    const list = entries();
    const entry = list.find((x) => x.book_id === book.id && x.sku_id === sku.id);
    versionRequired(body.version, entry ? entry.version : 0, rowOf(sku, book), 'Giá');
    if (price === null) {
      if (entry) data().price_book_entries = list.filter((x) => x !== entry);
    } else if (entry) {
      Object.assign(entry, { price, version: entry.version + 1 });
    } else {
      list.push({ book_id: book.id, sku_id: sku.id, price, version: 1 });
    }
    res.json(rowOf(sku, book));
  });

  // The general price of a SKU: {price, vat (a rate, or null: not subject to VAT), price_includes_vat,
  // version}. A body with other SKU fields goes on to the SKU editor's own route.
  const PRICE_KEYS = new Set(['price', 'vat', 'price_includes_vat', 'version']);
  router.post('/skus/:id/update', staff, (req, res, next) => {
    const body = bodyOf(req);
    if (!isObject(body) || Object.keys(body).some((k) => !PRICE_KEYS.has(k))) return next();
    needWrite(req);
    const sku = skusOf(req).find((s) => s.id === req.params.id);
    if (!sku) fail(404, `Không tìm thấy sản phẩm ${req.params.id}`);
    if (body.price !== undefined && (typeof body.price !== 'number' || !Number.isFinite(body.price) || body.price < 0)) {
      fail(400, '"price" phải là số không âm');
    }
    if (body.vat !== undefined && body.vat !== null && (typeof body.vat !== 'number' || body.vat < 0 || body.vat > 100)) {
      fail(400, '"vat" phải là thuế suất từ 0 đến 100, hoặc null (không chịu thuế)');
    }
    if (body.price_includes_vat !== undefined && typeof body.price_includes_vat !== 'boolean') {
      fail(400, '"price_includes_vat" phải là true hoặc false');
    }
    versionRequired(body.version, sku.version ?? 1, rowOf(sku, null), 'Sản phẩm');
    if (body.price !== undefined) sku.price = body.price;
    if (body.vat !== undefined) sku.vat = body.vat;
    if (body.price_includes_vat !== undefined) sku.price_includes_vat = body.price_includes_vat;
    sku.version = (sku.version ?? 1) + 1;
    // The item dialog checks `updated_at` on the same record: a price change moves it too.
    sku.updated_at = nextVersion(sku.updated_at);
    ctx.pos.emitAll('inventory:updated', { sku_ids: [sku.id] });
    res.json(rowOf(sku, null));
  });

}

module.exports = { register };
