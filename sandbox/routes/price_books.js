'use strict';
// The branch's price books as the warehouse module and its templates read them: the general price
// ("default", the SKUs' own sale prices, always first) and the named books of the request's branch.

const { fail, bodyOf } = require('../lib/util');
const { can } = require('../lib/pos');

function register(router, ctx) {
  const { state, staff } = ctx;

  const mayRead = (user) => ['warehouse.view', 'warehouse.edit', 'settings.view', 'settings.edit'].some((p) => can(user, p));

  router.get('/warehouse/price-books', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem bảng giá');
    const skus = (state.data.skus || []).filter((s) => !s.branch_id || s.branch_id === req.branchId);
    const books = (state.data.price_books || [])
      .filter((b) => b.branch_id === req.branchId)
      .map(({ branch_id: _branch, ...b }) => ({ ...b }));
    res.json([{ id: 'default', name: 'Giá chung', status: 'active', builtin: true, item_count: skus.length }, ...books]);
  });

  // One SKU's price in a named book of the branch (`price` null removes it); kept per book.
  router.post('/warehouse/price-book/entry', staff, (req, res) => {
    if (!['warehouse.edit', 'settings.edit'].some((p) => can(req.user, p))) fail(403, 'Tài khoản không có quyền sửa bảng giá');
    const body = bodyOf(req);
    const book = (state.data.price_books || []).find((b) => b.id === body.book_id && b.branch_id === req.branchId);
    if (!book) fail(404, `Không tìm thấy bảng giá ${body.book_id}`);
    if (!(state.data.skus || []).some((s) => s.id === body.sku_id)) fail(404, `Không tìm thấy hàng hóa ${body.sku_id}`);
    const price = body.price;
    if (price !== null && (typeof price !== 'number' || !Number.isInteger(price) || price < 0)) fail(400, '"price" phải là số nguyên không âm hoặc null');
    const entries = state.data.price_book_entries || (state.data.price_book_entries = {});
    const prices = entries[book.id] || (entries[book.id] = {});
    if (price === null) delete prices[body.sku_id];
    else prices[body.sku_id] = price;
    res.json({ ok: true, book_id: book.id, sku_id: body.sku_id, price });
  });
}

module.exports = { register };
