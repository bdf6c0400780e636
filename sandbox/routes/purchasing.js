'use strict';
// Purchase receipts and returns (lib/purchasing.js): the lists with the suppliers' debt, and the
// actions on a document. Reading needs a warehouse right, acting "warehouse.edit"; a payment from the
// cash drawer also "cash.drawer". Writes honour request keys (lib/idempotency.js) and a `version`
// in the body.

const { fail, bodyOf } = require('../lib/util');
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

  for (const [base, kind] of [['/purchase', 'receipt'], ['/purchase-returns', 'return']]) {
    router.post(base, staff, (req, res) => {
      needEdit(req);
      res.json(purchasing.save(kind, req.branchId, bodyOf(req), req.user, warehouses()));
    });
    router.post(`${base}/:id/complete`, staff, (req, res) => {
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
  router.post('/purchase/:id/pay', staff, (req, res) => {
    needEdit(req);
    const body = bodyOf(req);
    // Money moves once: a payment must say which press it is, so a retry is known as one.
    if (!(req.get('idempotency-key') || '').trim()) fail(400, 'Thanh toán phải kèm Idempotency-Key');
    res.json(purchasing.pay(req.branchId, req.params.id, body, req.user, can));
  });
}

module.exports = { register };
