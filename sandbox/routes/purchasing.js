'use strict';
// Purchase receipts and returns (lib/purchasing.js): the lists with the suppliers' debt, and the
// actions on a document. Reading needs a warehouse right, acting "warehouse.edit"; a payment from the
// cash drawer also "cash.drawer". A new draft, a completion (stock moves) and a payment (money moves)
// are refused without a request key (lib/idempotency.js replays a repeat); a draft's rewrite and every
// action carry the `version` they were read at (lib/purchasing.js).

const { fail, bodyOf } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');
const { Purchasing } = require('../lib/purchasing');

const one = (v) => (Array.isArray(v) ? v[0] : v);

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const purchasing = new Purchasing(state, pos);
  ctx.purchasing = purchasing;

  const needRead = (req) => {
    if (!can(req.user, 'warehouse.view') && !can(req.user, 'warehouse.edit')) fail(403, 'Tài khoản không có quyền xem phiếu mua hàng');
  };
  const needEdit = (req) => {
    if (!can(req.user, 'warehouse.edit')) fail(403, 'Tài khoản không có quyền sửa phiếu mua hàng');
  };
  const filters = (req) => ({ q: String(one(req.query.q) ?? ''), status: String(one(req.query.status) ?? '') });
  const warehouses = () => state.data.warehouses || [];

  router.get('/purchase', staff, (req, res) => {
    needRead(req);
    res.json({ orders: purchasing.list('receipt', req.branchId, filters(req)), summary: purchasing.summary(req.branchId) });
  });
  router.get('/purchase-returns', staff, (req, res) => {
    needRead(req);
    res.json(purchasing.list('return', req.branchId, filters(req)));
  });

  // A draft's rewrite names its document and version; a new one needs its key.
  const keyUnlessRewrite = (req, res, next) => {
    const id = req.json && typeof req.json === 'object' ? req.json.id : undefined;
    if (id !== undefined && id !== null && id !== '') return next();
    return requireKey()(req, res, next);
  };
  for (const [base, kind] of [['/purchase', 'receipt'], ['/purchase-returns', 'return']]) {
    router.post(base, staff, keyUnlessRewrite, (req, res) => {
      needEdit(req);
      res.json(purchasing.save(kind, req.branchId, bodyOf(req), req.user, warehouses()));
    });
    router.post(`${base}/:id/complete`, staff, requireKey(), (req, res) => {
      needEdit(req);
      res.json(purchasing.complete(kind, req.branchId, req.params.id, bodyOf(req), warehouses()));
    });
    router.post(`${base}/:id/delete`, staff, (req, res) => {
      needEdit(req);
      res.json(purchasing.remove(kind, req.branchId, req.params.id, bodyOf(req)));
    });
  }
  router.post('/purchase/:id/cancel', staff, (req, res) => {
    needEdit(req);
    res.json(purchasing.cancel(req.branchId, req.params.id, bodyOf(req)));
  });
  // Money moves once: a payment must say which press it is, so a retry is known as one.
  router.post('/purchase/:id/pay', staff, requireKey(), (req, res) => {
    needEdit(req);
    res.json(purchasing.pay(req.branchId, req.params.id, bodyOf(req), req.user, can));
  });
}

module.exports = { register };
