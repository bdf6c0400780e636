'use strict';
// Expenses and their categories (lib/expenses.js): the list of a range of business days with its
// total and the amount per category, a create (a drawer expense is also a payout of the open
// shift's cash drawer), an update and a delete carrying the `version` they were read at, a category
// made on the spot, and the printed expense voucher. Reading needs "cash.drawer" or "reports.view",
// writing "cash.drawer". A create, a delete, a new category and a print need their Idempotency-Key
// (400 without); a repeat under it is done once (lib/idempotency.js). An update or a delete without
// its version is refused (428), a stale one with the current copy (409).
// Every change emits "expense:updated" to the branch (a drawer payout also "shift:updated").

const { fail, bodyOf, money } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');
const { Expenses } = require('../lib/expenses');

const DAY_RE = /^\d{4}-\d{2}-\d{2}$/;

function register(router, ctx) {
  const { pos, staff, state } = ctx;
  const expenses = new Expenses(state, pos);
  ctx.expenses = expenses;

  const reader = (req) => {
    if (!can(req.user, 'cash.drawer') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem chi phí');
  };
  const writer = (req) => {
    if (!can(req.user, 'cash.drawer')) fail(403, 'Tài khoản không có quyền ghi chi phí');
  };
  // Route steps: who may write is asked before the missing key, so a refusal names the right cause.
  const mayWrite = (req, res, next) => {
    writer(req);
    next();
  };
  const mayRead = (req, res, next) => {
    reader(req);
    next();
  };
  const keyed = requireKey();
  // A rename (with `id`) carries the category's version instead of a key.
  const keyedUnlessRename = (req, res, next) => {
    const body = bodyOf(req);
    if (body.id !== undefined && body.id !== null) return next();
    return keyed(req, res, next);
  };
  const one = (v) => (Array.isArray(v) ? v[0] : v);
  const queryText = (req, key) => {
    const v = one(req.query[key]);
    return typeof v === 'string' ? v : '';
  };

  router.get('/expenses', staff, (req, res) => {
    reader(req);
    const from = queryText(req, 'from');
    const to = queryText(req, 'to');
    for (const [key, v] of [['from', from], ['to', to]]) {
      if (v && (!DAY_RE.test(v) || Number.isNaN(Date.parse(v)))) fail(400, `"${key}" phải có dạng yyyy-mm-dd`);
    }
    const source = queryText(req, 'source');
    if (source && source !== 'drawer' && source !== 'direct') fail(400, '"source" phải là "drawer" hoặc "direct"');
    res.json(expenses.list(req.branchId, { from, to, source, categoryId: queryText(req, 'category_id') }));
  });

  router.get('/expenses/categories', staff, (req, res) => {
    reader(req);
    res.json(expenses.categoriesOf(req.branchId));
  });

  router.post('/expenses/categories', staff, mayWrite, keyedUnlessRename, (req, res) => {
    res.json(expenses.upsertCategory(req.branchId, bodyOf(req)));
  });

  router.post('/expenses', staff, mayWrite, keyed, (req, res) => {
    res.json(expenses.create(req.branchId, req.user, bodyOf(req)));
  });

  router.get('/expenses/:id', staff, (req, res) => {
    reader(req);
    res.json(expenses.one(req.branchId, req.params.id));
  });

  router.post('/expenses/:id', staff, (req, res) => {
    writer(req);
    res.json(expenses.update(req.branchId, req.params.id, bodyOf(req)));
  });

  router.post('/expenses/:id/delete', staff, mayWrite, keyed, (req, res) => {
    res.json(expenses.remove(req.branchId, req.params.id, bodyOf(req).version));
  });

  router.post('/expenses/:id/print', staff, mayRead, keyed, (req, res) => {
    const x = expenses.one(req.branchId, req.params.id);
    const printer = pos.receiptPrinter(req.branchId);
    if (!printer) fail(409, 'Chưa cài máy in hóa đơn');
    const content = [
      'PHIẾU CHI', `Số phiếu: ${x.code}`, `Ngày chi: ${x.expense_date}`, `Người nhận: ${x.payee_name}`,
      `Danh mục: ${x.category_name || 'Khác'}`, `Lý do: ${x.note}`, `Số tiền: ${money(x.amount)}`, `Người chi: ${x.actor_name}`,
    ].join('\n');
    const job = pos.queueJob(req.branchId, { type: 'expense_voucher', title: `Phiếu chi ${x.code}`, printer, payload: { expense_id: x.id }, content });
    res.json({ ok: true, job_id: job.id, printer_id: printer.id });
  });
}

module.exports = { register };
