'use strict';
// Marketplace listings and their links to SKUs (lib/online_links.js): the list with its counts, link
// by hand, automatic link by the seller SKU code, unlink, and a marketplace's product sync. Reading
// needs "online" or "reports.view"; changing needs "online". Link, auto-link and unlink carry the
// listing's `version`; a product sync carries a request key (a repeat after a lost reply pulls nothing
// more).

const { fail, bodyOf } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');
const { onlineLinksOf } = require('../lib/online_links');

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
  const links = onlineLinksOf(state, pos);

  const needRead = (req) => {
    if (!can(req.user, 'online') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem hàng hóa online');
  };
  const needWrite = (req) => {
    if (!can(req.user, 'online')) fail(403, 'Tài khoản không có quyền liên kết hàng hóa online');
  };

  router.get('/online/operations/product-mappings', staff, (req, res) => {
    needRead(req);
    res.json(links.list(req.branchId, {
      status: textOf(req, 'status'),
      provider: textOf(req, 'provider').toLowerCase(),
      q: textOf(req, 'q'),
      limit: wholeOf(req, 'limit', { fallback: 50, min: 1, max: 200 }),
      offset: wholeOf(req, 'offset', { fallback: 0, min: 0, max: 1e6 }),
    }));
  });

  router.post('/online/operations/product-mappings/link', staff, (req, res) => {
    needWrite(req);
    res.json(links.link(req.branchId, bodyOf(req)));
  });

  router.post('/online/operations/product-mappings/auto-link', staff, (req, res) => {
    needWrite(req);
    res.json(links.autoLink(req.branchId, bodyOf(req)));
  });

  router.post('/online/operations/product-mappings/unlink', staff, (req, res) => {
    needWrite(req);
    res.json(links.unlink(req.branchId, bodyOf(req)));
  });

  router.post('/online/connectors/:provider/sync-products', staff, requireKey(), (req, res) => {
    needWrite(req);
    res.json(links.sync(req.branchId, req.params.provider));
  });
}

module.exports = { register };
