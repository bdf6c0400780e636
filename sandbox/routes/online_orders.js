'use strict';
// Working online orders (lib/online.js): one step along the workflow, a step for many orders at once,
// assigning an order to a staff member, cancelling and refunding with a reason, the marketplaces'
// waybill PDFs and the store's own shipping label. Working needs what reading needs ("online" or
// "reports.view"); a cancel also needs "void" and a refund "refund", else the PIN (`security_pin`) of
// someone of the branch who holds it. Every change moves the order's `version` and is announced to the
// branch as "online:updated". A write of one order carries the `version` it was read at (428 without,
// 409 with the current order when stale); a bulk step carries one per order in `versions`. A bulk step,
// a cancel, a refund and a label print also carry a request key, so a repeat after a lost reply is
// answered with the first answer instead of acting again.

const { fail, bodyOf, text, integer, nowIso, versionRequired, isObject } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');
const { onlineOf } = require('../lib/online');
const { invoicePdf, plain } = require('../lib/einvoice_pdf');

// action -> [statuses it starts from, status it leads to]
const STEPS = {
  confirm: [['pending'], 'processed'],
  preparing: [['processed'], 'preparing'],
  ready_to_ship: [['processed', 'preparing'], 'ready_to_ship'],
  mark_shipping: [['ready_to_ship'], 'shipping'],
  close: [['shipping'], 'delivered'],
};
const BULK_ACTIONS = new Set(['confirm', 'ready_to_ship']);
// Once handed to the carrier an order is no longer cancelled: it comes back as a return.
const CANCELLABLE = new Set(['pending', 'processed', 'preparing', 'ready_to_ship']);
const WAYBILL_PROVIDERS = { shopee: 'shopee', tiktok: 'tiktokshop', lazada: 'lazada' };
const LABEL_SIZES = new Set(['100x150', '76x130']);
const MAX_BULK = 100;

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const online = onlineOf(state, pos);
  const needWork = (req) => {
    if (!can(req.user, 'online') && !can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xử lý đơn online');
  };
  // The caller's own right, else the PIN of someone of the branch who holds it; gives who approved.
  const authorise = (req, body, perm, what) => {
    if (can(req.user, perm)) return req.user;
    const pin = text(body, 'security_pin', { max: 12 });
    if (!pin) fail(403, `Cần PIN người có quyền ${what}`, { code: 'manager_pin_required' });
    const holder = pos.pinHolder(req.branchId, pin, perm);
    if (!holder) fail(403, `Mã PIN không đúng hoặc không có quyền ${what}`);
    return holder;
  };

  const changed = (order, extra = {}) => {
    order.updated_at = nowIso();
    order.version = (order.version || 1) + 1;
    pos.emit(order.branch_id, 'online:updated', {
      id: order.id, provider: order.provider, external_order_code: order.external_order_code,
      workflow_status: order.workflow_status, version: order.version, ...extra,
    });
  };

  // A tracking number once the parcel waits for the carrier, as the channel hands it out.
  const track = (order) => {
    const numbers = order.shipping.tracking_numbers;
    if (!numbers.length) {
      const prefix = order.shipping.carrier.slice(0, 3).toUpperCase().replace(/[^A-Z]/g, 'X');
      numbers.push(`${prefix}VN${String(8810200 + Number(order.id.replace(/\D/g, '')) * 37)}`);
    }
    if (!order.bill_no) order.bill_no = `ONL${order.created_at.slice(2, 10).replace(/-/g, '')}-${order.id.slice(-3)}`;
  };

  // The order as the writer read it: refused without its version (428) or when another change came
  // since (409 with the order as it is now).
  const readAt = (order, version) => versionRequired(version, order.version, order, `Đơn ${order.external_order_code || order.id}`);

  const step = (order, action) => {
    const rule = STEPS[action];
    if (!rule) fail(400, `"action" phải là một trong ${Object.keys(STEPS).join(', ')}`);
    const [from, to] = rule;
    if (!from.includes(order.workflow_status)) {
      fail(409, `Đơn ${order.external_order_code || order.id} đang ở trạng thái "${order.workflow_status}", không thể "${action}"`);
    }
    order.workflow_status = to;
    if (to === 'ready_to_ship') track(order);
    changed(order, { action });
    return order;
  };

  router.post('/online/operations/orders/bulk-transition', staff, requireKey(), (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const action = text(body, 'action', { required: true });
    if (!BULK_ACTIONS.has(action)) fail(400, '"action" hàng loạt phải là confirm hoặc ready_to_ship');
    const ids = body.ids;
    if (!Array.isArray(ids) || !ids.length || ids.some((x) => typeof x !== 'string' || !x)) fail(400, '"ids" phải là danh sách mã đơn');
    if (ids.length > MAX_BULK) fail(400, `Tối đa ${MAX_BULK} đơn mỗi lần`);
    // Every order with the version it was read at, before anything moves.
    const versions = isObject(body.versions) ? body.versions : {};
    const missing = ids.filter((id) => versions[id] === undefined || versions[id] === null || versions[id] === '');
    if (missing.length) {
      fail(428, `Thiếu phiên bản đã đọc ("versions") của đơn ${missing.slice(0, 3).join(', ')}. Hãy tải lại rồi làm lại`, { code: 'version_required' });
    }
    const results = [...new Set(ids)].map((id) => {
      let order = null;
      try {
        order = online.find(req.branchId, id);
        readAt(order, versions[id]);
        step(order, action);
        return { id, ok: true, workflow_status: order.workflow_status, version: order.version };
      } catch (e) {
        const out = { id, ok: false, error: e.message };
        if (e.extra && e.extra.code) out.code = e.extra.code;
        if (order) Object.assign(out, { workflow_status: order.workflow_status, version: order.version });
        return out;
      }
    });
    const ok = results.filter((r) => r.ok).length;
    res.json({ ok: true, ok_count: ok, fail_count: results.length - ok, results });
  });

  router.post('/online/operations/orders/:id/transition', staff, (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const action = text(body, 'action', { required: true });
    const order = online.find(req.branchId, req.params.id);
    readAt(order, body.version);
    step(order, action);
    res.json({ ok: true, order });
  });

  router.post('/online/operations/orders/:id/assign', staff, (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const userId = text(body, 'user_id', { required: true, allowEmpty: false, max: 100 });
    const order = online.find(req.branchId, req.params.id);
    readAt(order, body.version);
    const user = (state.data.users || []).find((u) => u.id === userId && u.active !== false);
    if (!user) fail(404, `Không tìm thấy nhân viên ${userId}`);
    order.assignee_id = user.id;
    order.assignee_name = user.name;
    changed(order, { assignee_id: user.id });
    res.json({ ok: true, order });
  });

  router.post('/online/operations/orders/:id/cancel', staff, requireKey(), (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const reason = text(body, 'reason', { max: 500 }).trim();
    const order = online.find(req.branchId, req.params.id);
    readAt(order, body.version);
    const approver = authorise(req, body, 'void', 'hủy đơn');
    if (!CANCELLABLE.has(order.workflow_status)) {
      fail(409, order.workflow_status === 'cancelled' ? 'Đơn đã hủy' : 'Đơn đã giao cho ĐVVC, không hủy được — dùng Trả hàng/Hoàn tiền');
    }
    order.workflow_status = 'cancelled';
    order.channel_status = 'CANCELLED';
    order.cancel_reason = reason;
    order.cancelled_by = approver.name;
    changed(order, { action: 'cancel' });
    res.json({ ok: true, order });
  });

  router.post('/online/operations/orders/:id/refund', staff, requireKey(), (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const reason = text(body, 'reason', { max: 500 }).trim();
    const order = online.find(req.branchId, req.params.id);
    readAt(order, body.version);
    const approver = authorise(req, body, 'refund', 'hoàn tiền');
    if (order.workflow_status === 'return_refund') fail(409, 'Đơn đã được hoàn tiền');
    if (order.workflow_status !== 'delivered') fail(409, 'Chỉ hoàn tiền đơn đã giao');
    order.workflow_status = 'return_refund';
    order.channel_status = 'TO_RETURN';
    order.refund_reason = reason;
    const refund = { amount: order.total, reason, by: approver.name, at: nowIso() };
    order.refunds = [...(order.refunds || []), refund];
    changed(order, { action: 'refund' });
    res.json({ ok: true, order, refund });
  });

  // The marketplace's waybill of one order, as the channel issues it: only once the parcel waits for
  // the carrier (or later), and only for that channel's orders of the branch.
  const waybill = (req, res, channel, code) => {
    needWork(req);
    const provider = WAYBILL_PROVIDERS[channel];
    if (!code) fail(400, 'Thiếu mã đơn');
    const order = online.ofBranch(req.branchId).find((o) => o.provider === provider
      && (o.external_order_code === code || o.external_order_id === code));
    if (!order) fail(404, `Không tìm thấy đơn ${code} trên ${provider}`);
    if (!order.shipping.tracking_numbers.length) fail(409, 'Sàn chưa cấp vận đơn cho đơn này');
    const pdf = invoicePdf(`Waybill ${plain(order.shipping.carrier)}`, [
      `Order: ${plain(order.external_order_code)}`,
      `Tracking: ${order.shipping.tracking_numbers.join(', ')}`,
      `To: ${plain(order.customer.name)} ${plain(order.customer.phone)}`,
      `Address: ${plain(order.customer.address)}`,
    ]);
    res.type('application/pdf').send(pdf);
  };
  router.get('/online/connectors/shopee/waybill/:code', staff, (req, res) => waybill(req, res, 'shopee', req.params.code));
  router.get('/online/connectors/tiktok/waybill/:code', staff, (req, res) => waybill(req, res, 'tiktok', req.params.code));
  router.get('/online/connectors/lazada/waybill', staff, (req, res) => {
    const code = req.query.order_id;
    waybill(req, res, 'lazada', typeof code === 'string' ? code : '');
  });

  // The store's own shipping label, queued as a print job (its end is announced as print:done/failed).
  // A print is made once per request key: a repeat after a lost reply prints nothing more.
  router.post('/print/shipping-label', staff, requireKey(), (req, res) => {
    needWork(req);
    const body = bodyOf(req);
    const orderId = text(body, 'order_id', { required: true, allowEmpty: false, max: 100 });
    const size = text(body, 'size', { required: true });
    if (!LABEL_SIZES.has(size)) fail(400, '"size" phải là 100x150 hoặc 76x130');
    const copies = integer(body, 'copies', { required: true, min: 1, max: 5 });
    const order = online.find(req.branchId, orderId);
    const content = [
      `TEM VẬN ĐƠN ${size} mm`,
      `Đơn: ${order.external_order_code || order.id}`,
      `Người nhận: ${order.customer.name} · ${order.customer.phone}`,
      `Địa chỉ: ${order.customer.address}`,
      `ĐVVC: ${order.shipping.carrier} ${order.shipping.tracking_numbers.join(', ')}`,
      `Thu hộ: ${order.payment_method === 'COD' ? order.total : 0}`,
    ].join('\n');
    const jobs = [];
    for (let i = 0; i < copies; i++) {
      jobs.push(pos.queueJob(req.branchId, {
        type: 'shipping_label', title: `Tem vận đơn ${order.external_order_code || order.id}`,
        payload: { order_id: order.id, size, copy: i + 1, copies }, content,
      }));
    }
    res.json({ ok: true, job_ids: jobs.map((j) => j.id) });
  });
}

module.exports = { register };
