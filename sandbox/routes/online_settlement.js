'use strict';
// Settlement reconciliation of the branch's online orders, and the marketplace shop connections
// (lib/online_settlement.js). Reading the settlement needs "online" or "reports.view". The connections
// are read by whoever works online orders or the settings; connecting, mapping, synchronising,
// reconciling and disconnecting a shop need "settings.integrations". Starting a connection, the first
// sync and a reconciliation carry a request key (a repeat after a lost reply is answered with the first
// answer); mapping, the first sync, reconciling and disconnecting carry the connection's `version`.

const { fail, bodyOf } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');
const { settlementOf, PROVIDERS } = require('../lib/online_settlement');

const one = (v) => (Array.isArray(v) ? v[0] : v);
const textOf = (req, key) => String(one(req.query[key]) ?? '').trim();

function wholeOf(req, key, { fallback, min, max }) {
  const raw = textOf(req, key);
  if (raw === '') return fallback;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < min || n > max) fail(400, `"${key}" phải là số nguyên từ ${min} đến ${max}`);
  return n;
}

const PROVIDER_FILTERS = ['haravan', 'website', 'shopee', 'tiktokshop', 'lazada', 'tiki'];

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const settlement = settlementOf(state, pos);

  const needSettlement = (req) => {
    if (!can(req.user, 'online') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem đối soát');
  };
  const needConnectionsRead = (req) => {
    const ok = ['settings.integrations', 'online', 'reports.view', 'settings.view'].some((p) => can(req.user, p));
    if (!ok) fail(403, 'Tài khoản không có quyền xem kết nối sàn');
  };
  const needIntegrations = (req) => {
    if (!can(req.user, 'settings.integrations')) fail(403, 'Tài khoản không có quyền quản lý kết nối sàn');
  };
  const providerFilter = (req) => {
    const p = textOf(req, 'provider').toLowerCase();
    if (p && !PROVIDER_FILTERS.includes(p)) fail(400, `Sàn "${p}" không hợp lệ`);
    return p;
  };

  router.get('/online/operations/reconciliation/summary', staff, (req, res) => {
    needSettlement(req);
    res.json(settlement.summary(req.branchId, providerFilter(req)));
  });

  router.get('/online/operations/reconciliation/orders', staff, (req, res) => {
    needSettlement(req);
    const settled = textOf(req, 'settled');
    if (settled && settled !== 'paid' && settled !== 'unpaid') fail(400, '"settled" phải là paid hoặc unpaid');
    res.json(settlement.orders(req.branchId, {
      provider: providerFilter(req),
      settled,
      limit: wholeOf(req, 'limit', { fallback: 50, min: 1, max: 200 }),
      offset: wholeOf(req, 'offset', { fallback: 0, min: 0, max: 1e6 }),
    }));
  });

  router.get('/marketplace/connections', staff, (req, res) => {
    needConnectionsRead(req);
    const p = textOf(req, 'provider').toLowerCase();
    if (p && !PROVIDERS.includes(p)) fail(400, `Sàn "${p}" chưa hỗ trợ kết nối`);
    res.json(settlement.list(p));
  });

  router.post('/marketplace/:provider/connect', staff, requireKey(), (req, res) => {
    needIntegrations(req);
    bodyOf(req);
    res.json(settlement.start(String(req.params.provider).toLowerCase(), req.branchId, `${req.protocol}://${req.get('host')}`));
  });

  router.get('/marketplace/connect-attempts/:id', staff, (req, res) => {
    needIntegrations(req);
    res.json(settlement.attempt(req.params.id));
  });

  router.get('/marketplace/mapping-options', staff, (req, res) => {
    needIntegrations(req);
    res.json(settlement.mappingOptions());
  });

  router.post('/marketplace/connections/:id/map-shop', staff, (req, res) => {
    needIntegrations(req);
    res.json(settlement.map(req.params.id, bodyOf(req)));
  });

  router.post('/marketplace/connections/:id/initial-sync', staff, requireKey(), (req, res) => {
    needIntegrations(req);
    res.json(settlement.initialSync(req.params.id, bodyOf(req)));
  });

  router.post('/marketplace/connections/:id/reconcile', staff, requireKey(), (req, res) => {
    needIntegrations(req);
    res.json(settlement.reconcile(req.params.id, bodyOf(req)));
  });

  // The version travels in the body ({"version"}), as on the other writes of a connection.
  router.delete('/marketplace/connections/:id', staff, (req, res) => {
    needIntegrations(req);
    res.json({ ok: true, connection: settlement.disconnect(req.params.id, bodyOf(req)) });
  });
}

module.exports = { register };
