'use strict';
// Sold bills: the paged history, receipts and receipt text, reprints and pre-bills, deleting a paid
// bill with a refund, and issuing its e-invoice.

const { fail, bodyOf, text, object } = require('../lib/util');
const { can } = require('../lib/pos');

const CHANNELS = new Set(['dine_in', 'takeaway', 'retail', 'online']);
const MANAGERS = new Set(['owner', 'admin', 'manager']);

function register(router, ctx) {
  const { pos, staff } = ctx;
  const one = (v) => (Array.isArray(v) ? v[0] : v);

  router.get('/orders/history', staff, (req, res) => {
    const q = req.query;
    const num = (key, fallback, max) => {
      const v = one(q[key]);
      if (v === undefined || v === '') return fallback;
      if (!/^\d{1,6}$/.test(String(v)) || Number(v) < 1 || Number(v) > max) fail(400, `"${key}" phải là số nguyên từ 1 đến ${max}`);
      return Number(v);
    };
    const limit = num('limit', 200, 500);
    const page = num('page', 1, 100000);
    const channel = one(q.channel) || '';
    if (channel && !CHANNELS.has(channel)) fail(400, `Kênh "${channel}" không hợp lệ`);
    const rows = pos.history(req.branchId, { q: one(q.q) || '', channel });
    res.json(rows.slice((page - 1) * limit, page * limit));
  });

  const orderOf = (req) => pos.requireOrder(req.branchId, req.params.id);

  router.get('/orders/:id/receipt', staff, (req, res) => res.json(pos.receipt(orderOf(req))));

  router.get('/orders/:id/receipt/text', staff, (req, res) => {
    const order = orderOf(req);
    res.json({ order_id: order.id, text: pos.receiptText(order, one(req.query.reprint) === '1') });
  });

  // An open order prints its pre-bill; a paid one its receipt again. The reply lists the jobs queued.
  router.post('/orders/:id/receipt/print', staff, (req, res) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền in hóa đơn');
    const order = orderOf(req);
    if (order.status !== 'open' && order.status !== 'paid') fail(409, `Hóa đơn ${order.bill_no} đã hủy, không in được`);
    if (order.status === 'open' && !pos.activeLines(order).length) fail(409, 'Hóa đơn chưa có món');
    const printer = pos.receiptPrinter(req.branchId);
    if (!printer) fail(409, 'Chi nhánh chưa cấu hình máy in hóa đơn');
    const prebill = order.status === 'open';
    const lastPay = pos.paymentsOf(order).filter((p) => p.kind === 'sale').pop();
    const job = pos.queueJob(req.branchId, {
      type: prebill ? 'prebill' : 'receipt',
      title: `${prebill ? 'Tạm tính' : 'In lại hóa đơn'} ${order.bill_no} · Bàn ${order.table_code || 'Mang đi'}`,
      printer,
      payload: { order_id: order.id, id: order.id, bill_no: order.bill_no, number: order.bill_no, payment_id: prebill ? null : lastPay ? lastPay.payment_id : null, reprint: !prebill },
      content: pos.receiptText(order, !prebill),
    });
    if (prebill && !order.prebill_printed) {
      order.prebill_printed = true;
      pos.touch(order);
      pos.emitOrder(order, 'prebill');
      if (order.table_id) pos.emitTable(req.branchId, order.table_id, 'prebill');
    }
    res.json([pos.jobView(job)]);
  });

  router.post('/orders/:id/refund', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'refund')) fail(403, 'Tài khoản không có quyền hoàn tiền');
    const reason = text(body, 'reason', { required: true, allowEmpty: false, max: 300 }).trim();
    const pin = text(body, 'pin', { required: true });
    const key = text(body, 'idempotency_key', { max: 200 });
    const order = orderOf(req);
    // The same key answers the first refund again (a retry after a lost reply refunds nothing more).
    const seen = key ? pos.refundKeys.get(`${req.branchId}|${key}`) : null;
    if (seen) {
      if (seen.order_id !== order.id) fail(409, 'Mã hoàn tiền này đã dùng cho một hóa đơn khác');
      return res.json({ ...seen.reply, idempotent_replay: true });
    }
    if (order.status === 'void' || order.return_status === 'FULL') fail(409, `Hóa đơn ${order.bill_no} đã được hoàn/hủy`);
    if (order.status !== 'paid') fail(409, `Hóa đơn ${order.bill_no} chưa thanh toán`);
    let approver = null;
    if (pos.orderView(order).locked) {
      approver = pos.pinHolder(req.branchId, pin, 'refund');
      if (!approver || !MANAGERS.has(approver.role)) fail(403, 'Bill đã kết ca — cần PIN Quản lý/Admin');
    }
    const reply = pos.refundOrder(req.branchId, req.user, order, { reason, approver });
    if (key) pos.refundKeys.set(`${req.branchId}|${key}`, { order_id: order.id, reply });
    res.json(reply);
  });

  router.post('/invoices/issue', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'invoice')) fail(403, 'Tài khoản không có quyền xuất hóa đơn');
    const orderId = text(body, 'order_id', { required: true, allowEmpty: false });
    const customer = object(body, 'customer', { required: true });
    const field = (k) => (typeof customer[k] === 'string' ? customer[k].trim() : customer[k] === undefined || customer[k] === null ? '' : fail(400, `"customer.${k}" phải là chuỗi`));
    const c = {};
    for (const k of ['name', 'tax_code', 'address', 'address_detail', 'address_ward', 'address_province', 'ward_code', 'province_code', 'email']) c[k] = field(k);
    if (!c.name) fail(400, 'Nhập tên người mua hoặc tên công ty');
    if (c.tax_code && !/^\d{10}(-\d{3})?$/.test(c.tax_code)) fail(400, 'Mã số thuế phải gồm 10 chữ số (hoặc 10 số và -3 số)');
    if (c.tax_code && !c.address) fail(400, 'Hóa đơn cho công ty cần địa chỉ');
    if (c.email && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(c.email)) fail(400, 'Email không hợp lệ');
    const order = pos.requireOrder(req.branchId, orderId);
    if (order.status !== 'paid') fail(409, `Hóa đơn ${order.bill_no} chưa thanh toán hoặc đã hủy`);
    if (order.return_status !== 'NONE') fail(409, `Hóa đơn ${order.bill_no} đã trả hàng, không xuất HĐĐT được`);
    if (order.invoice) fail(409, `Hóa đơn ${order.bill_no} đã xuất HĐĐT số ${order.invoice.invoice_no}`);
    if (pos.orderView(order).locked) {
      const approver = pos.pinHolder(req.branchId, text(body, 'security_pin'), 'invoice');
      if (!approver || !MANAGERS.has(approver.role)) fail(403, 'Bill đã kết ca — cần PIN Quản lý/Admin');
    }
    const seq = ++pos.seq.invoice;
    const code = `TLR${Date.now().toString(36).toUpperCase()}${seq}`;
    order.invoice = {
      invoice_no: String(seq).padStart(8, '0'), invoice_series: '1C26TTL', lookup_code: code,
      lookup_url: `https://hoadon.example.vn/tra-cuu?ma=${code}`, issued_at: new Date().toISOString(), status: 'issued', buyer: c,
    };
    order.invoice_customer = c;
    pos.touch(order);
    pos.emit(req.branchId, 'invoice:issued', { order_id: order.id, bill_no: order.bill_no, invoice_no: order.invoice.invoice_no });
    res.json({ ok: true, order_id: order.id, invoice_no: order.invoice.invoice_no, invoice: order.invoice });
  });
}

module.exports = { register };
