'use strict';
// Retail orders held by the server (the counter's canonical order mode). The server keeps the
// lines, prices them with the checkout's engine and changes them only by commands from the device
// that holds the order's edit lease. Each command carries its own id, the revision the device last
// saw and the lease token:
//   404 ORDER_NOT_FOUND         no such order in the branch
//   409 ORDER_FINALIZED         the order is paid (or void)
//   409 EDIT_LEASE_LOST         another device holds the lease (it took it over)
//   409 ORDER_VERSION_CONFLICT  the revision is not the order's current one
// A command id seen before answers what it answered then, so a command is never applied twice.
// A lease is held until it is taken over or released; the heartbeat renews it ("lease_expires_at"
// tells when it would lapse) and fails with EDIT_LEASE_LOST once another device holds it. The
// token is a secret of the holder: only the create and takeover replies carry it.
// Events to the branch's other connections (the sender's own, by x-device-id, is left out):
// "order.changed" {order_id, revision}, "order.lease.revoked" {order_id, revoked_device, device},
// "order.paid" {order_id} (the retail checkout with "order_id" and "device_id", payments.js).

const crypto = require('crypto');
const { fail, bodyOf, text, integer, number, isObject, object } = require('../lib/util');
const { can } = require('../lib/pos');

const LEASE_TTL_MS = 30000;
const COMMANDS = new Set([
  'ADD_LINE', 'CHANGE_QTY', 'REMOVE_LINE', 'SET_NOTE', 'SET_MANUAL_DISCOUNT', 'APPLY_PROMOTION', 'REMOVE_PROMOTION', 'SET_CUSTOMER',
]);

function register(router, ctx) {
  const { state, pos, staff, realtime } = ctx;
  // order id -> order
  let orders = new Map();
  // branch -> last display sequence
  let sequences = new Map();
  let nextId = 1;
  state.onReset(() => {
    orders = new Map();
    sequences = new Map();
    nextId = 1;
  });

  const broadcast = (req, event, payload) => {
    const sender = String(req.get('x-device-id') || '');
    const own = (socket) => sender !== '' && socket.data.params && socket.data.params.deviceId === sender;
    return realtime.emit(event, payload, req.branchId, {}, own);
  };
  const mustSell = (req) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền bán hàng');
  };
  const deviceOf = (body, key = 'device') => text(body, key, { required: true, allowEmpty: false, max: 100 });
  const orderOf = (req, id) => {
    const order = orders.get(id);
    if (!order || order.branch_id !== req.branchId) fail(404, 'Không tìm thấy hóa đơn', { code: 'ORDER_NOT_FOUND' });
    return order;
  };
  const finalized = (order) => order.status === 'paid' || order.status === 'void';
  const mustBeOpen = (order) => {
    if (finalized(order)) fail(409, 'Hóa đơn đã thanh toán', { code: 'ORDER_FINALIZED' });
  };
  const mustHold = (order, device, token) => {
    const lease = order.lease;
    if (!lease || lease.device !== device || (token !== undefined && lease.token !== token)) {
      fail(409, 'Quyền sửa đã thuộc về thiết bị khác', { code: 'EDIT_LEASE_LOST' });
    }
  };
  const newLease = (device) => ({ device, token: crypto.randomBytes(16).toString('hex'), expires_at: Date.now() + LEASE_TTL_MS });

  // The order's lines as the pricing engine takes them.
  const pricedItems = (lines) => lines.map((l) => ({
    id: l.line_id, sku_id: l.sku_id, name: l.name, unit_price: l.price_override ?? l.unit_price, qty: l.qty,
    vat_rate: l.vat_rate, lot_no: l.lot_no, status: 'served',
  }));
  const priceOf = (o) => pos.price({ items: pricedItems(o.lines), discount: 0 }, {
    manual: o.manual_discount, voucher_id: o.voucher_id, line_vouchers: {}, selected_combos: [], customer: o.customer,
  });
  const snapshotOf = (o) => {
    const p = priceOf(o);
    return {
      priced_lines: o.lines.map((l) => {
        const price = l.price_override ?? l.unit_price;
        const out = { line_id: l.line_id, sku_id: l.sku_id, name: l.name, unit: l.unit, qty: l.qty, unit_price: price, line_total: price * l.qty };
        if (l.lot_id) out.lot_id = l.lot_id;
        if (l.price_override !== null && l.price_override !== undefined) out.price_override = l.price_override;
        return out;
      }),
      pricing: { subtotal: p.subtotal, discount: p.discount, lineDiscount: p.product_promos, orderDiscount: p.voucher, total: p.total },
      customer: o.customer,
      note: o.note,
      manual_discount: o.manual_discount,
      voucher_id: o.voucher_id,
    };
  };
  const replyOf = (o) => ({
    order_id: o.id, display_sequence: o.display_sequence, revision: o.revision, status: o.status,
    lease: o.lease ? { device: o.lease.device, expires_at: new Date(o.lease.expires_at).toISOString() } : null,
    snapshot: snapshotOf(o),
  });

  // One command on a copy of the order: a bad payload, or a voucher that no longer applies, changes nothing.
  const applyTo = (o, command, payload) => {
    const next = { ...o, lines: o.lines.map((l) => ({ ...l })) };
    const lineAt = () => {
      const id = text(payload, 'line_id', { required: true, allowEmpty: false });
      const at = next.lines.findIndex((l) => l.line_id === id);
      if (at < 0) fail(400, `Dòng ${id} không có trong hóa đơn`);
      return at;
    };
    switch (command) {
      case 'ADD_LINE': {
        const skuId = text(payload, 'sku_id', { required: true, allowEmpty: false });
        const s = pos.sku(skuId);
        if (!s || !s.channels.includes('retail')) fail(400, `Sản phẩm ${skuId} không bán lẻ`);
        const qty = integer(payload, 'qty', { min: 1, max: 9999, fallback: 1 });
        let lot = null;
        if (payload.lot_id !== undefined && payload.lot_id !== null) {
          const lotId = text(payload, 'lot_id', { allowEmpty: false });
          lot = (state.data.lots || []).find((l) => l.id === lotId && l.item_id === skuId);
          if (!lot) fail(400, `Lô ${lotId} không thuộc sản phẩm ${skuId}`);
        }
        const same = next.lines.find((l) => l.sku_id === skuId && (l.lot_id || null) === (lot ? lot.id : null) && l.price_override == null);
        if (same) same.qty = Math.min(9999, same.qty + qty);
        else {
          next.lines.push({
            line_id: `${o.id}-l${next.next_line}`, sku_id: s.id, name: s.name, unit: s.unit || 'cái', qty, unit_price: s.price,
            vat_rate: s.vat || 0, lot_id: lot ? lot.id : null, lot_no: lot ? lot.lot_no : '', price_override: null,
          });
          next.next_line += 1;
        }
        break;
      }
      case 'CHANGE_QTY': {
        const at = lineAt();
        const qty = integer(payload, 'qty', { required: true, min: 0, max: 9999 });
        if (qty === 0) next.lines.splice(at, 1);
        else next.lines[at].qty = qty;
        break;
      }
      case 'REMOVE_LINE':
        next.lines.splice(lineAt(), 1);
        break;
      case 'SET_NOTE':
        next.note = text(payload, 'note', { max: 500 });
        break;
      case 'SET_MANUAL_DISCOUNT':
        next.manual_discount = Math.round(number(payload, 'manual_discount', { required: true, min: 0 }));
        break;
      case 'APPLY_PROMOTION':
        next.voucher_id = text(payload, 'voucher_id', { required: true, allowEmpty: false });
        break;
      case 'REMOVE_PROMOTION':
        next.voucher_id = null;
        break;
      case 'SET_CUSTOMER':
        if (payload.customer !== undefined && payload.customer !== null && !isObject(payload.customer)) fail(400, '"customer" phải là đối tượng hoặc null');
        next.customer = object(payload, 'customer');
        break;
      default:
        fail(400, `Lệnh ${command} không hợp lệ`);
    }
    // Throws (400) when the order can no longer be priced so, e.g. a voucher below its minimum.
    priceOf(next);
    return next;
  };

  router.post('/retail/orders', staff, (req, res) => {
    mustSell(req);
    const body = bodyOf(req);
    const device = deviceOf(body);
    const registerId = text(body, 'register_id', { max: 100 });
    const sessionId = text(body, 'session_id', { max: 100 });
    const sequence = (sequences.get(req.branchId) || 0) + 1;
    sequences.set(req.branchId, sequence);
    const order = {
      id: `ro-${nextId++}`, branch_id: req.branchId, display_sequence: sequence, revision: 1, status: 'open',
      register_id: registerId, session_id: sessionId, lease: newLease(device), lines: [], next_line: 1,
      note: '', manual_discount: 0, voucher_id: null, customer: null, commands: new Map(),
    };
    orders.set(order.id, order);
    res.json({ ...replyOf(order), lease_token: order.lease.token });
  });

  router.get('/retail/orders/:id', staff, (req, res) => {
    res.json(replyOf(orderOf(req, req.params.id)));
  });

  router.post('/retail/orders/:id/command', staff, (req, res) => {
    mustSell(req);
    const order = orderOf(req, req.params.id);
    const body = bodyOf(req);
    const commandId = text(body, 'command_id', { required: true, allowEmpty: false, max: 200 });
    const expected = integer(body, 'expected_revision', { required: true, min: 0 });
    const token = text(body, 'lease_token', { required: true, max: 200 });
    const device = deviceOf(body);
    const command = text(body, 'command', { required: true, allowEmpty: false });
    if (!COMMANDS.has(command)) fail(400, `Lệnh ${command} không hợp lệ`);
    if (!isObject(body.payload)) fail(400, '"payload" phải là đối tượng');
    const seen = order.commands.get(commandId);
    if (seen) return res.json({ ...seen, idempotent_replay: true });
    mustBeOpen(order);
    mustHold(order, device, token);
    if (expected !== order.revision) {
      fail(409, `Hóa đơn đã đổi (phiên bản ${order.revision})`, { code: 'ORDER_VERSION_CONFLICT', revision: order.revision });
    }
    const next = applyTo(order, command, body.payload);
    Object.assign(order, next, { revision: order.revision + 1 });
    order.lease.expires_at = Date.now() + LEASE_TTL_MS;
    const reply = replyOf(order);
    order.commands.set(commandId, reply);
    broadcast(req, 'order.changed', { order_id: order.id, revision: order.revision });
    res.json(reply);
  });

  router.post('/retail/orders/:id/lease/heartbeat', staff, (req, res) => {
    const order = orderOf(req, req.params.id);
    const body = bodyOf(req);
    const device = deviceOf(body);
    const token = text(body, 'lease_token', { required: true, max: 200 });
    mustBeOpen(order);
    mustHold(order, device, token);
    order.lease.expires_at = Date.now() + LEASE_TTL_MS;
    res.json({ ok: true, order_id: order.id, revision: order.revision, lease_expires_at: new Date(order.lease.expires_at).toISOString() });
  });

  // Any seller of the branch may take the lease over; the device that held it learns it from the event
  // (or from its next command or heartbeat). "approval_token" is read but not required.
  router.post('/retail/orders/:id/lease/takeover', staff, (req, res) => {
    mustSell(req);
    const order = orderOf(req, req.params.id);
    const body = bodyOf(req);
    const device = deviceOf(body);
    text(body, 'approval_token', { max: 200 });
    mustBeOpen(order);
    const previous = order.lease ? order.lease.device : '';
    order.lease = newLease(device);
    if (previous && previous !== device) {
      broadcast(req, 'order.lease.revoked', { order_id: order.id, revoked_device: previous, device });
    }
    res.json({ order_id: order.id, revision: order.revision, lease_token: order.lease.token });
  });

  router.post('/retail/orders/:id/lease/release', staff, (req, res) => {
    const order = orderOf(req, req.params.id);
    const body = bodyOf(req);
    const device = deviceOf(body);
    const token = text(body, 'lease_token', { required: true, max: 200 });
    mustHold(order, device, token);
    order.lease = null;
    res.json({ ok: true, order_id: order.id });
  });

  // For the retail checkout (payments.js): the order to pay, checked before any money moves (it
  // exists, is open and `device` holds its lease), with its lines and discounts as the checkout
  // prices them; and the order marked paid once the payment settled it.
  ctx.retailOrders = {
    forCheckout(req, orderId, device) {
      const order = orderOf(req, orderId);
      mustBeOpen(order);
      mustHold(order, device);
      if (!order.lines.length) fail(400, 'Hóa đơn chưa có sản phẩm');
      return {
        items: order.lines.map((l) => {
          const it = { sku_id: l.sku_id, qty: l.qty, note: '' };
          if (l.price_override !== null && l.price_override !== undefined) it.price = l.price_override;
          if (l.lot_no) it.lot_no = l.lot_no;
          return it;
        }),
        manual: order.manual_discount, voucher_id: order.voucher_id, customer: order.customer, note: order.note,
      };
    },
    paid(req, orderId) {
      const order = orders.get(orderId);
      if (!order || order.branch_id !== req.branchId) return;
      order.status = 'paid';
      order.lease = null;
      order.revision += 1;
      broadcast(req, 'order.paid', { order_id: order.id, revision: order.revision });
    },
  };
}

module.exports = { register };
