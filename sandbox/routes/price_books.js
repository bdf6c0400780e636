'use strict';
// The branch's price books as the warehouse module and its templates read them: the general price
// ("default", the SKUs' own sale prices, always first) and the named books of the request's branch.

const { fail } = require('../lib/util');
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
}

module.exports = { register };
