'use strict';
// Cash shifts (open and close with a count by banknote, the shift and day reports) and the cash
// drawer's payouts and reimbursements, each with the dialog's idempotency key.

const { fail, bodyOf, text, integer, bool, textList, object } = require('../lib/util');
const { can } = require('../lib/pos');

function register(router, ctx) {
  const { pos, staff } = ctx;

  // {"500000": 2, ...}: denominations of the store, whole non-negative counts; gives the total.
  function countsOf(body) {
    const counts = object(body, 'counts', { required: true });
    const allowed = new Set(pos.shiftConfig().denominations.map(String));
    let total = 0;
    for (const [denom, n] of Object.entries(counts)) {
      if (!allowed.has(denom)) fail(400, `Mệnh giá ${denom} không có trong danh sách tiền mặt`);
      if (!Number.isInteger(n) || n < 0 || n > 100000) fail(400, `Số tờ của mệnh giá ${denom} phải là số nguyên không âm`);
      total += Number(denom) * n;
    }
    return { counts, total };
  }

  function labelOf(body) {
    const key = text(body, 'shift_key', { required: true, allowEmpty: false });
    const label = pos.shiftConfig().labels.find((l) => l.key === key && l.enabled !== false);
    if (!label) fail(400, `Ca "${key}" không có hoặc đang tắt`);
    return label;
  }

  router.get('/shifts/current', staff, (req, res) => res.json(pos.shiftState(req.branchId)));

  router.post('/shifts/open', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'shift.open')) fail(403, 'Tài khoản không có quyền mở ca');
    const label = labelOf(body);
    const { counts, total } = countsOf(body);
    const openingCash = integer(body, 'opening_cash', { required: true, min: 0 });
    const cashManual = bool(body, 'cash_manual', { required: true });
    if (cashManual && total !== openingCash) fail(400, `Tổng kiểm đếm ${total} không khớp số tiền đầu ca ${openingCash}`);
    const open = pos.openShift(req.branchId);
    if (open) fail(409, `Ca của ${open.user_name} đang mở, hãy kết ca trước`);
    res.json(pos.openShiftNow(req.branchId, req.user, { shiftKey: label.key, label: label.label, counts, openingCash, cashManual }));
  });

  router.post('/shifts/close', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'shift.close')) fail(403, 'Tài khoản không có quyền kết ca');
    labelOf(body);
    const { counts, total } = countsOf(body);
    const closingCash = integer(body, 'closing_cash', { required: true, min: 0 });
    if (total !== closingCash) fail(400, `Tổng kiểm đếm ${total} không khớp số tiền cuối ca ${closingCash}`);
    let override = null;
    if (body.manager_override_pin !== undefined) {
      override = pos.pinHolder(req.branchId, text(body, 'manager_override_pin'), 'shift.close');
      if (!override || !['owner', 'admin', 'manager'].includes(override.role)) fail(403, 'Mã PIN quản lý không đúng');
    }
    const shift = pos.openShift(req.branchId);
    if (!shift) fail(409, 'Chưa có ca đang mở');
    // E-invoices of the shift that did not reach the tax provider block the close unless a manager
    // takes responsibility.
    const unsent = [...pos.orders.values()].filter((o) => o.shift_id === shift.id && o.invoice && o.invoice.status !== 'issued');
    if (unsent.length && !override) {
      fail(409, `Còn ${unsent.length} hóa đơn chưa gửi được lên MISA. Cần PIN quản lý để kết ca.`);
    }
    res.json(pos.closeShiftNow(req.branchId, req.user, shift, { counts, closingCash, overrideBy: override }));
  });

  // ---- cash drawer

  const drawerUser = (req) => {
    if (!can(req.user, 'cash.drawer')) fail(403, 'Tài khoản không có quyền chi/hoàn tiền két');
  };
  const when = (body) => {
    const v = text(body, 'occurred_at', { required: true, allowEmpty: false });
    if (Number.isNaN(Date.parse(v))) fail(400, '"occurred_at" không phải thời điểm hợp lệ');
    return new Date(v).toISOString();
  };
  // The dialog's key: a repeat gives the first reply back; one key is never reused for another kind.
  function replayed(req, key, kind) {
    const seen = pos.drawerKeys.get(`${req.branchId}|${key}`);
    if (!seen) return null;
    if (seen.kind !== kind) fail(409, 'Mã idempotency đã dùng cho một giao dịch két khác');
    return { ...seen.reply, idempotent_replay: true };
  }

  router.get('/cash-drawer/current', staff, (req, res) => res.json(pos.drawerView(req.branchId)));

  router.post('/cash-drawer/expense', staff, (req, res) => {
    const body = bodyOf(req);
    drawerUser(req);
    const key = text(body, 'idempotency_key', { required: true, allowEmpty: false, max: 200 });
    const again = replayed(req, key, 'expense');
    if (again) return res.json(again);
    const b = {
      amount: integer(body, 'amount', { required: true, min: 1 }),
      occurred_at: when(body),
      counterparty: text(body, 'counterparty', { required: true, allowEmpty: false, max: 200 }).trim(),
      reason: text(body, 'reason', { required: true, allowEmpty: false, max: 300 }).trim(),
      product: text(body, 'product', { max: 300 }).trim(),
      invoice_image: text(body, 'invoice_image', { max: 20 * 1024 * 1024 }),
      note: text(body, 'note', { max: 500 }).trim(),
    };
    if (b.invoice_image && !/^data:(image\/[a-z+.-]+|application\/pdf);base64,/.test(b.invoice_image)) {
      fail(400, '"invoice_image" phải là ảnh hoặc PDF dạng data URL');
    }
    const shift = pos.openShift(req.branchId);
    if (!shift) fail(409, 'Chưa có ca đang mở');
    const report = pos.shiftReport(shift);
    if (b.amount > report.expected_cash) fail(409, `Két chỉ còn ${report.expected_cash}đ, không đủ để chi ${b.amount}đ`);
    const reply = pos.addExpense(req.branchId, req.user, shift, b);
    pos.drawerKeys.set(`${req.branchId}|${key}`, { kind: 'expense', reply });
    res.json(reply);
  });

  router.post('/cash-drawer/reimbursement', staff, (req, res) => {
    const body = bodyOf(req);
    drawerUser(req);
    const key = text(body, 'idempotency_key', { required: true, allowEmpty: false, max: 200 });
    const again = replayed(req, key, 'reimbursement');
    if (again) return res.json(again);
    const b = {
      amount: integer(body, 'amount', { required: true, min: 1 }),
      occurred_at: when(body),
      counterparty: text(body, 'counterparty', { max: 200 }).trim(),
      note: text(body, 'note', { max: 500 }).trim(),
    };
    const ids = textList(body, 'reimburses_entry_ids');
    const targets = ids.map((id) => {
      const e = pos.drawer.find((x) => x.id === id && x.branch_id === req.branchId);
      if (!e || e.kind !== 'expense') fail(404, `Không tìm thấy khoản chi ${id}`);
      if (e.outstanding_amount <= 0) fail(409, `Khoản chi ${id} đã được hoàn đủ`);
      return e;
    });
    const due = targets.reduce((s, e) => s + e.outstanding_amount, 0);
    if (targets.length && b.amount > due) fail(400, 'Tiền thực nhận lớn hơn số phải hoàn của các khoản đã chọn');
    const shift = pos.openShift(req.branchId);
    if (!shift) fail(409, 'Chưa có ca đang mở');
    const reply = pos.addReimbursement(req.branchId, req.user, shift, b, targets);
    pos.drawerKeys.set(`${req.branchId}|${key}`, { kind: 'reimbursement', reply });
    res.json(reply);
  });

  router.post('/print/cash-drawer/open', staff, (req, res) => {
    const body = bodyOf(req);
    // Money is behind it: the drawer right alone opens it, whatever screen asks.
    if (!can(req.user, 'cash.drawer')) fail(403, 'Tài khoản không có quyền mở két');
    const printerId = text(body, 'printer');
    const printer = printerId ? pos.printersOf(req.branchId).find((p) => p.id === printerId) : pos.receiptPrinter(req.branchId);
    if (!printer) fail(404, `Không tìm thấy máy in ${printerId}`);
    const job = pos.queueJob(req.branchId, { type: 'cash_drawer', title: `Mở két tiền · ${req.user.name}`, printer, payload: { user_id: req.user.id }, content: '' });
    res.json({ ok: true, printer_id: printer.id, job_id: job.id, opened_at: new Date().toISOString() });
  });

}

module.exports = { register };
