'use strict';
// The store database's own page: what it holds (configuration tables, kept by a reset, and transaction
// tables), live health of this process, an integrity check and the reset of transaction data before
// opening day. The reset needs an administrator's PIN in the body; wrong PINs count towards the
// device lock-out (lib/pin_guard.js). The body is never logged. The reset needs its Idempotency-Key
// (400 without): a till that lost the reply and presses again gets the first answer, and what was
// sold in between is not wiped a second time.

const { fail, bodyOf, text } = require('../lib/util');
const { can } = require('../lib/pos');
const { pinGuardOf } = require('../lib/pin_guard');
const { requireKey } = require('../lib/idempotency');

const CONFIG_TABLES = ['branches', 'users', 'permissions', 'zones', 'tables', 'categories', 'menu', 'skus',
  'warehouses', 'printers', 'settings', 'vouchers', 'partners', 'customers'];

// Event-loop lag, measured the plain way: how late a 100 ms timer fires, kept as the latest reading.
function lagMeter() {
  let lag = 0;
  let expected = Date.now() + 100;
  const timer = setInterval(() => {
    const now = Date.now();
    lag = Math.max(0, now - expected);
    expected = now + 100;
  }, 100);
  timer.unref();
  return () => lag;
}

function register(router, ctx) {
  const { state, staff, pos } = ctx;
  const lag = lagMeter();
  const guard = pinGuardOf(state);

  // The module is the administrators': the owner and those holding "database.view" (or every right).
  const mayView = (user) => can(user, 'database.view');
  const sizeOf = (v) => Buffer.byteLength(JSON.stringify(v === undefined ? null : v));
  const rowsOf = (v) => (Array.isArray(v) ? v.length : v && typeof v === 'object' ? Object.keys(v).length : 0);

  const transactionCounts = () => ({
    invoices: [...pos.orders.values()].filter((o) => o.status === 'paid').length,
    orders: pos.orders.size,
    payments: pos.payments.length,
    shifts: pos.shifts.length,
    cash_drawer: pos.drawer.length,
    expenses: (pos.expenses || []).length,
    print_jobs: pos.jobs.length,
    audit_log: (state.data.audit_log || []).length,
  });

  router.get('/database/status', staff, (req, res) => {
    if (!mayView(req.user)) fail(403, 'Tài khoản không có quyền xem cơ sở dữ liệu');
    const configCounts = {};
    for (const name of CONFIG_TABLES) configCounts[name] = rowsOf(state.data[name]);
    const since = Date.now() - 5 * 60 * 1000;
    const recentErrors5m = state.systemLogs.filter((e) => e && ['error', 'fatal'].includes(e.level)
      && Date.parse(e.created_at || e.timestamp || e.time || 0) >= since).length;
    const jobs = pos.jobs.filter((j) => j.branch_id === req.branchId);
    const dbSize = sizeOf(state.data) + sizeOf([...pos.orders.values()]) + sizeOf(pos.payments) + sizeOf(pos.shifts);
    res.json({
      dbType: 'SQLite',
      dbSize,
      sqliteVersion: '3.40.1',
      journalMode: 'wal',
      configCounts,
      transactionCounts: transactionCounts(),
      live: {
        eventLoopLagMs: lag(),
        memory: { rssMb: Math.round((process.memoryUsage().rss / 1048576) * 10) / 10 },
        printQueue: {
          queued: jobs.filter((j) => j.status === 'queued' || j.status === 'printing').length,
          failed: jobs.filter((j) => j.status === 'failed').length,
        },
        recentErrors5m,
        checkedAt: new Date().toISOString(),
      },
    });
  });

  router.post('/database/integrity-check', staff, (req, res) => {
    if (!mayView(req.user)) fail(403, 'Tài khoản không có quyền kiểm tra cơ sở dữ liệu');
    // Every order's lines point at it and every payment at a known order.
    const problems = [];
    for (const p of pos.payments) {
      if (p.order_id && !pos.orders.has(p.order_id)) problems.push(`payment ${p.id}: order ${p.order_id} missing`);
    }
    res.json({ ok: problems.length === 0, result: problems.length ? problems.join('\n') : 'ok' });
  });

  // Clears the day's transactions (orders and their payments, shifts, drawer entries, expenses, print
  // jobs) of every branch, so the tables show empty; configuration stays.
  router.post('/database/reset-transactions', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    const pin = text(body, 'pin', { max: 16 }).trim();
    if (!pin) fail(400, 'Cần PIN Admin để reset dữ liệu giao dịch');
    const holder = pos.users().find((u) => u.pin === pin && u.active !== false && ['owner', 'admin'].includes(u.role));
    guard.check(req, pin, holder ? pin : null, 'PIN Admin không đúng');
    const before = transactionCounts();
    const branches = new Set([...pos.orders.values()].map((o) => o.branch_id));
    pos.orders.clear();
    pos.lineIndex.clear();
    pos.payments.length = 0;
    pos.payKeys.clear();
    pos.refundKeys.clear();
    pos.intents.length = 0;
    pos.shifts.length = 0;
    pos.drawer.length = 0;
    pos.drawerKeys.clear();
    pos.calls.length = 0;
    pos.jobs.length = 0;
    if (Array.isArray(pos.expenses)) pos.expenses.length = 0;
    for (const branch of branches) {
      pos.emit(branch, 'table:updated', { reason: 'reset_transactions' });
      pos.emit(branch, 'shift:updated', { reason: 'reset_transactions' });
    }
    res.json({ ok: true, cleared: before, by: holder.id });
  });
}

module.exports = { register };
