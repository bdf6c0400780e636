'use strict';
// The cash-flow panel of the management screen (lib/cash_flow.js): the overview by period, the
// forecast, monthly obligations, provider transactions to reconcile and the classification rules.
// Every call needs "reports.view"; each change emits "money:updated" to the branch.

const { fail, bodyOf } = require('../lib/util');
const { can } = require('../lib/pos');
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

  router.post('/money/obligations', staff, (req, res) => {
    need(req);
    const o = money.saveObligation(req.branchId, bodyOf(req));
    changed(req, 'obligation', o.id);
    res.json({ ok: true, obligation: { ...o } });
  });

  router.post('/money/obligations/:id/delete', staff, (req, res) => {
    need(req);
    money.deleteObligation(req.branchId, req.params.id);
    changed(req, 'obligation', req.params.id);
    res.json({ ok: true });
  });

  router.get('/money/exceptions', staff, (req, res) => {
    need(req);
    res.json({ rows: money.exceptions(req.branchId), legend: LEGEND });
  });

  router.post('/money/exceptions/:id/resolve', staff, (req, res) => {
    need(req);
    const reply = money.resolve(req.branchId, req.params.id, bodyOf(req));
    changed(req, 'exception', req.params.id);
    res.json(reply);
  });

  router.get('/money/rules', staff, (req, res) => {
    need(req);
    res.json(money.rulesOf(req.branchId).map((r) => ({ ...r })));
  });

  router.post('/money/rules', staff, (req, res) => {
    need(req);
    const r = money.saveRule(req.branchId, bodyOf(req));
    changed(req, 'rule', r.id);
    res.json({ ok: true, rule: { ...r } });
  });

  router.post('/money/rules/:id/delete', staff, (req, res) => {
    need(req);
    money.deleteRule(req.branchId, req.params.id);
    changed(req, 'rule', req.params.id);
    res.json({ ok: true });
  });

  router.post('/money/reclassify', staff, (req, res) => {
    need(req);
    bodyOf(req);
    const reclassified = money.reclassify(req.branchId);
    changed(req, 'reclassify', '');
    res.json({ ok: true, reclassified });
  });
}

module.exports = { register };
