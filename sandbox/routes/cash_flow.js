'use strict';
// The cash-flow panel of the management screen (lib/cash_flow.js): the overview by period, the
// forecast, monthly obligations, provider transactions to reconcile and the classification rules.
// Every call needs "reports.view"; each change emits "money:updated" to the branch.
// Creates (a rule or an obligation without `id`), deletes, the reclassification and an ignored
// transaction need their Idempotency-Key (400 without); an edit and a delete carry the `version` they
// were read at (428 without, 409 with the current copy when stale).

const { fail, bodyOf } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');
const { CashFlow, LEGEND } = require('../lib/cash_flow');

// An ISO 8601 instant in UTC, as the panel sends it ("2026-12-06T17:00:00.000Z").
const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?Z$/;

function register(router, ctx) {
  const { staff, pos } = ctx;
  const money = new CashFlow(ctx);
  // Tests set the clock through it.
  ctx.cashFlow = money;
  pos.cashFlow = money;

  const need = (req) => {
    if (!can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem dòng tiền');
  };
  const changed = (req, what, id) => pos.emit(req.branchId, 'money:updated', { what, id });
  // Route steps: the permission is asked before the key, so a refusal names the right cause.
  const allowed = (req, res, next) => {
    need(req);
    next();
  };
  const keyed = requireKey();
  // An edit (a body with `id`) carries its version instead.
  const keyedCreate = (req, res, next) => {
    const body = bodyOf(req);
    if (body.id !== undefined && body.id !== null && body.id !== '') return next();
    return keyed(req, res, next);
  };

  router.get('/money/cashflow', staff, (req, res) => {
    need(req);
    const from = req.query.from === undefined ? '' : String(req.query.from);
    if (from && (!INSTANT.test(from) || Number.isNaN(Date.parse(from)))) fail(400, '"from" phải là thời điểm ISO 8601 (UTC)');
    res.json(money.overview(req.branchId, from));
  });

  router.get('/money/forecast', staff, (req, res) => {
    need(req);
    res.json(money.forecast(req.branchId));
  });

  router.get('/money/obligations', staff, (req, res) => {
    need(req);
    res.json(money.obligationsOf(req.branchId).map((o) => ({ ...o })));
  });

  router.post('/money/obligations', staff, allowed, keyedCreate, (req, res) => {
    const o = money.saveObligation(req.branchId, bodyOf(req));
    changed(req, 'obligation', o.id);
    res.json({ ok: true, obligation: { ...o } });
  });

  router.post('/money/obligations/:id/delete', staff, allowed, keyed, (req, res) => {
    money.deleteObligation(req.branchId, req.params.id, bodyOf(req).version);
    changed(req, 'obligation', req.params.id);
    res.json({ ok: true });
  });

  router.get('/money/exceptions', staff, (req, res) => {
    need(req);
    res.json({ rows: money.exceptions(req.branchId), legend: LEGEND });
  });

  router.post('/money/exceptions/:id/resolve', staff, allowed, keyed, (req, res) => {
    const reply = money.resolve(req.branchId, req.params.id, bodyOf(req));
    changed(req, 'exception', req.params.id);
    res.json(reply);
  });

  router.get('/money/rules', staff, (req, res) => {
    need(req);
    res.json(money.rulesOf(req.branchId).map((r) => ({ ...r })));
  });

  router.post('/money/rules', staff, allowed, keyedCreate, (req, res) => {
    const r = money.saveRule(req.branchId, bodyOf(req));
    changed(req, 'rule', r.id);
    res.json({ ok: true, rule: { ...r } });
  });

  router.post('/money/rules/:id/delete', staff, allowed, keyed, (req, res) => {
    money.deleteRule(req.branchId, req.params.id, bodyOf(req).version);
    changed(req, 'rule', req.params.id);
    res.json({ ok: true });
  });

  router.post('/money/reclassify', staff, allowed, keyed, (req, res) => {
    bodyOf(req);
    const reclassified = money.reclassify(req.branchId);
    changed(req, 'reclassify', '');
    res.json({ ok: true, reclassified });
  });
}

module.exports = { register };
