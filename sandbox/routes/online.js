'use strict';
// Online orders of the request's branch (lib/online.js): the operations summary (counts per workflow
// status, goods needing attention, the channels' connections), the list of a bucket and one order.
// Reading needs "online" (working the orders) or "reports.view" (a manager's overview).

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');
const { onlineOf } = require('../lib/online');

const one = (v) => (Array.isArray(v) ? v[0] : v);
const textOf = (req, key) => String(one(req.query[key]) ?? '').trim();

function wholeOf(req, key, { fallback, min, max }) {
  const raw = textOf(req, key);
  if (raw === '') return fallback;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < min || n > max) fail(400, `"${key}" phải là số nguyên từ ${min} đến ${max}`);
  return n;
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const online = onlineOf(state, pos);

  const needRead = (req) => {
    if (!can(req.user, 'online') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem đơn online');
  };

  router.get('/online/operations/summary', staff, (req, res) => {
    needRead(req);
    res.json(online.summary(req.branchId));
  });

  router.get('/online/operations/orders', staff, (req, res) => {
    needRead(req);
    res.json(online.list(req.branchId, {
      status: textOf(req, 'status'),
      provider: textOf(req, 'provider').toLowerCase(),
      shopDomain: textOf(req, 'shop_domain'),
      q: textOf(req, 'q'),
      limit: wholeOf(req, 'limit', { fallback: 50, min: 1, max: 200 }),
      offset: wholeOf(req, 'offset', { fallback: 0, min: 0, max: 1e6 }),
    }));
  });

  router.get('/online/operations/orders/:id', staff, (req, res) => {
    needRead(req);
    res.json(online.find(req.branchId, req.params.id));
  });
}

module.exports = { register };
