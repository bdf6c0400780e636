'use strict';
// Returns of goods from a paid bill: each return is its own record and the bill stays as sold. Stock
// items go back into stock or are written off; the refund is a negative payment of the open shift.
// A staff member without the refund right needs a manager's one-time approval token for the return.

const crypto = require('crypto');
const { fail, bodyOf, text, integer, nowIso } = require('../lib/util');
const { can } = require('../lib/pos');
const { returnsOf: storeReturns } = require('../lib/item_sales');

const MANAGERS = new Set(['owner', 'admin', 'manager']);
const DISPOSITIONS = new Set(['restock', 'damaged']);
const REFUND_METHODS = new Set(['original', 'cash', 'bank', 'card']);
const APPROVAL_ACTIONS = new Set(['return']);
const APPROVAL_TTL_MS = 5 * 60 * 1000;

// This area's records live as long as the store's orders: a sandbox reset makes a new order map, and
// with it a fresh set of returns, idempotency keys and approvals.
const stores = new WeakMap();
function storeOf(pos) {
  let s = stores.get(pos.orders);
  if (!s) {
    s = { seq: 0, returns: storeReturns(pos), keys: new Map(), approvals: new Map() };
    stores.set(pos.orders, s);
  }
  return s;
}

function register(router, ctx) {
  const { pos, staff } = ctx;

  const returnsOf = (order) => storeOf(pos).returns.filter((r) => r.order_id === order.id);

  function returnedQty(order, lineId) {
    let n = 0;
    for (const r of returnsOf(order)) for (const it of r.items) if (it.order_item_id === lineId) n += it.qty;
    return n;
  }

  router.get('/retail/:id/returns', staff, (req, res) => {
    const order = pos.requireOrder(req.branchId, req.params.id);
    res.json(returnsOf(order));
  });

  function itemsOf(body, order) {
    const raw = body.items;
    if (!Array.isArray(raw) || !raw.length) fail(400, '"items" phải là danh sách món trả');
    const wanted = new Map();
    const items = raw.map((it, i) => {
      if (it === null || typeof it !== 'object' || Array.isArray(it)) fail(400, `items[${i}] phải là đối tượng`);
      const lineId = text(it, 'order_item_id', { required: true, allowEmpty: false });
      const qty = integer(it, 'qty', { required: true, min: 1, max: 9999 });
      const disposition = text(it, 'disposition', { required: true });
      if (!DISPOSITIONS.has(disposition)) fail(400, `items[${i}]: "disposition" phải là restock hoặc damaged`);
      const line = pos.activeLines(order).find((l) => l.id === lineId);
      if (!line) fail(400, `items[${i}]: món ${lineId} không thuộc hóa đơn ${order.bill_no}`);
      wanted.set(lineId, (wanted.get(lineId) || 0) + qty);
      return { line, qty, disposition };
    });
    for (const [lineId, qty] of wanted) {
      const line = order.items.find((l) => l.id === lineId);
      const left = line.qty - returnedQty(order, lineId);
      if (qty > left) fail(409, `${line.name}: chỉ còn ${Math.max(0, left)} có thể trả`);
    }
    return items;
  }

  // A valid approval for this return, used up by it; the approver.
  function takeApproval(req, order, token) {
    const approvals = storeOf(pos).approvals;
    const grant = approvals.get(token);
    if (!grant || grant.branch_id !== req.branchId || grant.action !== 'return' || grant.target_id !== order.id
        || grant.used || Date.now() > grant.expires_ms) {
      fail(403, 'Mã uỷ quyền không hợp lệ hoặc đã hết hạn');
    }
    return grant;
  }

  router.post('/retail/:id/return', staff, (req, res) => {
    const body = bodyOf(req);
    const order = pos.requireOrder(req.branchId, req.params.id);
    const key = text(body, 'idempotency_key', { max: 200 });
    const store = storeOf(pos);
    if (key) {
      const seen = store.keys.get(`${req.branchId}|${key}`);
      if (seen) {
        if (seen.order_id !== order.id) fail(409, 'Mã idempotency đã dùng cho một bill khác');
        return res.json({ ...seen.reply, idempotent_replay: true });
      }
    }
    if (order.status === 'void') fail(409, `Hóa đơn ${order.bill_no} đã được hoàn/hủy`);
    if (order.status !== 'paid') fail(409, `Hóa đơn ${order.bill_no} chưa thanh toán`);
    const items = itemsOf(body, order);
    const reason = text(body, 'reason', { max: 500 }).trim();
    const method = text(body, 'refund_method', { required: true });
    if (!REFUND_METHODS.has(method)) fail(400, '"refund_method" phải là original, cash, bank hoặc card');
    const pin = text(body, 'security_pin');
    const token = text(body, 'approval_token', { max: 200 });

    if (pos.orderView(order).locked) {
      const holder = pos.pinHolder(req.branchId, pin, 'refund');
      if (!holder || !MANAGERS.has(holder.role)) fail(403, 'Bill đã kết ca — cần PIN Quản lý/Admin');
    }
    let grant = null;
    if (token) grant = takeApproval(req, order, token);
    else if (!can(req.user, 'refund')) fail(403, 'Trả hàng, hoàn tiền cần Quản lý/Admin uỷ quyền');

    // Everything checked: record it.
    const at = nowIso();
    if (grant) grant.used = true;
    // Each unit refunds what it was paid (after its promotion and its share of the bill's combo,
    // voucher and manual discounts), the units returned before first.
    const taken = new Map();
    const lines = items.map(({ line, qty, disposition }) => {
      const from = returnedQty(order, line.id) + (taken.get(line.id) || 0);
      taken.set(line.id, (taken.get(line.id) || 0) + qty);
      const units = pos.unitRefunds(line, pos.lineReduction(order, line)).slice(from, from + qty);
      return {
        order_item_id: line.id, name: line.name, sku_id: line.sku_id || null, qty, unit_price: line.unit_price,
        amount: units.reduce((sum, u) => sum + u, 0), disposition: line.sku_id ? disposition : 'restock',
      };
    });
    for (const { line, qty } of items) line.returned_qty = (line.returned_qty || 0) + qty;
    const total = lines.reduce((s, l) => s + l.amount, 0);
    const ret = {
      id: `rt-${++store.seq}`, order_id: order.id, bill_no: order.bill_no, items: lines, reason, refund_method: method,
      refund_total: total, created_at: at, created_by: req.user.name, approved_by: grant ? grant.approver : null,
      idempotency_key: key || null,
    };
    store.returns.push(ret);
    for (const l of lines) if (l.sku_id && l.disposition === 'restock') pos.skuStock.set(l.sku_id, (pos.skuStock.get(l.sku_id) || 0) + l.qty);
    const shift = pos.openShift(req.branchId);
    const sale = pos.paymentsOf(order).find((p) => p.kind === 'sale');
    const payMethod = method === 'original' ? (sale ? sale.method : 'cash') : method;
    if (total > 0) {
      pos.payments.push({
        id: `pay-${++pos.seq.payment}-1`, payment_id: `pay-${pos.seq.payment}`, order_id: order.id, branch_id: req.branchId,
        method: payMethod, amount: -total, change: 0, reference: `Trả hàng ${order.bill_no}: ${reason}`, bank_tx_id: null,
        manual_confirm: null, shift_id: shift ? shift.id : null, created_at: at, kind: 'refund',
        actor: grant ? grant.approver : req.user.name, source: 'till',
      });
    }
    const full = pos.activeLines(order).every((l) => returnedQty(order, l.id) >= l.qty);
    order.return_status = full ? 'FULL' : 'PARTIAL';
    pos.touch(order);
    pos.emitOrder(order, 'returned');
    if (total > 0) pos.emit(req.branchId, 'shift:updated', { shift_id: shift ? shift.id : null, reason: 'return' });
    const reply = { ok: true, return_id: ret.id, return: ret, refund_total: total, return_status: order.return_status };
    if (key) store.keys.set(`${req.branchId}|${key}`, { order_id: order.id, reply });
    res.json(reply);
  });

  // The return voucher of a recorded return, on the branch's receipt printer.
  router.post('/print/return-voucher', staff, (req, res) => {
    const body = bodyOf(req);
    const id = text(body, 'return_id', { required: true, allowEmpty: false });
    const ret = storeOf(pos).returns.find((r) => r.id === id);
    if (!ret) fail(404, `Không tìm thấy phiếu trả ${id}`);
    const order = pos.requireOrder(req.branchId, ret.order_id);
    const printer = pos.receiptPrinter(req.branchId);
    if (!printer) fail(409, 'Chi nhánh chưa cấu hình máy in hóa đơn');
    const content = [
      'PHIẾU TRẢ HÀNG', `Số: ${ret.id} · Bill ${order.bill_no}`,
      ...ret.items.map((it) => `${it.qty} x ${it.name}  ${it.amount}${it.disposition === 'damaged' ? ' (hỏng)' : ''}`),
      `Hoàn: ${ret.refund_total} (${ret.refund_method})`,
    ].join('\n');
    const job = pos.queueJob(req.branchId, {
      type: 'return_voucher', title: `Phiếu trả hàng ${order.bill_no}`, printer,
      payload: { return_id: ret.id, order_id: order.id, bill_no: order.bill_no }, content,
    });
    res.json({ ok: true, job: pos.jobView(job) });
  });

  // A manager's or administrator's PIN grants one approval for one action on one record.
  router.post('/approvals/grant', staff, (req, res) => {
    const body = bodyOf(req);
    const action = text(body, 'action', { required: true, allowEmpty: false });
    if (!APPROVAL_ACTIONS.has(action)) fail(400, `Thao tác "${action}" không cần uỷ quyền`);
    const targetId = text(body, 'target_id', { required: true, allowEmpty: false });
    const perm = text(body, 'required_perm', { required: true, allowEmpty: false });
    const pin = text(body, 'pin', { required: true });
    const order = pos.requireOrder(req.branchId, targetId);
    const approver = pos.pinHolder(req.branchId, pin, perm);
    if (!approver || !MANAGERS.has(approver.role)) fail(403, 'PIN không đúng hoặc không phải Quản lý/Admin');
    const token = crypto.randomBytes(16).toString('hex');
    const expires = Date.now() + APPROVAL_TTL_MS;
    storeOf(pos).approvals.set(token, {
      branch_id: req.branchId, action, target_id: order.id, perm, approver: approver.name, expires_ms: expires, used: false,
    });
    res.json({ token, expires_at: new Date(expires).toISOString(), approved_by: approver.name });
  });
}

module.exports = { register };
