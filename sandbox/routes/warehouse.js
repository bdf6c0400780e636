'use strict';
// The warehouse's view of its SKUs: what a retail warehouse holds, with the stock there, the item's
// code, its cost per base unit and its alternative units (name, factor in base units, barcode, cost,
// price). The warehouse forms search and scan over this list. Warehouses are per branch; a kitchen
// warehouse holds no SKUs (its ingredients are /inventory).

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');

const one = (v) => (Array.isArray(v) ? v[0] : v);

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;

  const mayViewStock = (user) => can(user, 'warehouse.view') || can(user, 'warehouse.edit');
  const warehouseOf = (req, id) => {
    const w = (data().warehouses || []).find((x) => x.id === id && x.branch_id === req.branchId);
    if (!w) fail(404, `Không tìm thấy kho ${id}`);
    return w;
  };

  // /skus without a warehouse is the counter's list (routes/catalogue.js).
  router.get('/skus', staff, (req, res, next) => {
    if (req.query.warehouse_id === undefined) return next();
    if (!mayViewStock(req.user)) fail(403, 'Tài khoản không có quyền xem kho');
    const id = String(one(req.query.warehouse_id) || '');
    if (!id) fail(400, 'Chọn kho');
    const w = warehouseOf(req, id);
    if (w.type !== 'retail') return res.json([]);
    const extra = data().warehouse_items || {};
    const rows = (data().skus || [])
      .filter((s) => s.warehouse_id === w.id)
      .map((s) => {
        const e = extra[s.id] || {};
        return {
          ...s,
          code: e.code || '',
          cost: e.cost ?? 0,
          units: (e.units || []).map((u) => ({ ...u })),
          stock: pos.skuStock.get(s.id) ?? s.stock,
          stock_type: 'sku',
        };
      });
    res.json(rows);
  });
}

module.exports = { register };
