'use strict';
// Orders of table service: saving lines, the kitchen (confirm, reject, statuses), cancelling,
// notes, splitting, the discount preview, and the guests' orders waiting for confirmation.

const { fail, bodyOf, text, textList, number, object } = require('../lib/util');
const { can, MADE } = require('../lib/pos');
const { pinGuardOf } = require('../lib/pin_guard');

function register(router, ctx) {
  const { pos, staff } = ctx;

  const sell = (req) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền bán hàng');
  };
  const kitchen = (req) => {
    if (!can(req.user, 'kds.update') && !can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền cập nhật món');
  };
  const orderOf = (req) => pos.requireOrder(req.branchId, req.params.id);
  const lineOf = (req) => {
    const found = pos.line(req.branchId, req.params.id);
    if (!found) fail(404, `Không tìm thấy món ${req.params.id}`);
    return found;
  };
  const checkVersion = (body, order) => {
    if (body.expected_version !== undefined && body.expected_version !== order.version) {
      fail(409, 'Hóa đơn vừa được thay đổi trên thiết bị khác, hãy tải lại', { version: order.version });
    }
  };

  // Guests' orders with items that wait for staff, one entry per order.
  router.get('/orders/pending-confirmation', staff, (req, res) => {
    const out = [];
    for (const o of pos.orders.values()) {
      if (o.branch_id !== req.branchId || o.status !== 'open') continue;
      const items = o.items.filter((l) => l.status === 'pending_confirm' && l.source === 'customer_tablet');
      if (!items.length) continue;
      out.push({
        order_id: o.id, bill_no: o.bill_no, table_id: o.table_id, table_code: o.table_code || '—',
        total: items.reduce((s, l) => s + l.unit_price * l.qty, 0), line_count: items.length,
        item_count: items.reduce((s, l) => s + l.qty, 0), created_at: items[0].created_at,
        items: items.map((l) => ({
          id: l.id, qty: l.qty, name: l.name, unit_price: l.unit_price,
          mods: l.mods.map((m) => ({ group: m.group === '__addon__' ? 'Thêm' : m.group || '', name: m.name, price: m.price })),
          note: l.note, station: l.station,
        })),
      });
    }
    res.json(out.sort((a, b) => String(a.created_at).localeCompare(String(b.created_at))));
  });

  router.post('/orders', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    res.json(pos.saveOrder(req.branchId, req.user, body));
  });

  router.get('/orders/:id', staff, (req, res) => {
    res.json(pos.orderView(orderOf(req)));
  });

  // Prices the order under the till's choice of promotions and keeps that choice on the order, so
  // later saves and reads give the same discount back.
  router.post('/orders/:id/discount-preview', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const order = orderOf(req);
    pos.requireOpen(order);
    const manual = number(body, 'manual_discount', { required: true, min: 0 });
    const lineVouchers = object(body, 'line_vouchers') || {};
    for (const [k, v] of Object.entries(lineVouchers)) if (typeof v !== 'string' || !v) fail(400, `"line_vouchers.${k}" phải là mã CTKM`);
    const sel = {
      manual: Math.min(manual, pos.activeLines(order).reduce((s, l) => s + l.unit_price * l.qty, 0)),
      voucher_id: body.voucher_id === undefined || body.voucher_id === null ? null : text(body, 'voucher_id', { allowEmpty: false }),
      line_vouchers: lineVouchers,
      selected_combos: textList(body, 'selected_combos'),
      customer: object(body, 'customer'),
      staff_id: req.user.id,
    };
    if (sel.manual > 0 && !can(req.user, 'pos.discount') && !can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền giảm giá');
    const p = pos.price(order, sel);
    const changed = order.discount !== sel.manual || order.voucher_id !== sel.voucher_id
      || JSON.stringify(order.line_vouchers) !== JSON.stringify(sel.line_vouchers)
      || JSON.stringify(order.selected_combos) !== JSON.stringify(sel.selected_combos)
      || JSON.stringify(order.customer) !== JSON.stringify(sel.customer);
    Object.assign(order, {
      discount: sel.manual, voucher_id: sel.voucher_id, line_vouchers: { ...sel.line_vouchers },
      selected_combos: [...sel.selected_combos], customer: sel.customer,
    });
    if (changed) {
      pos.touch(order);
      pos.emitOrder(order, 'discount');
      if (order.table_id) pos.emitTable(req.branchId, order.table_id, 'discount');
    }
    res.json({
      order_id: order.id,
      subtotal: p.subtotal,
      discount: p.discount,
      total: p.total,
      vat_amount: p.vat_amount,
      // "manual" is the bill's whole manual discount, already off "total" (see README, manual_discount).
      breakdown: {
        manual: p.manual, order_discount: p.manual, voucher: p.voucher, customer_perk: p.customer_perk,
        product_promos: p.product_promos, line_vouchers: p.line_vouchers, combos: p.combos,
      },
      version: order.version,
    });
  });

  router.post('/orders/:id/confirm', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const ids = textList(body, 'item_ids', { required: true });
    const order = orderOf(req);
    checkVersion(body, order);
    res.json(pos.confirm(req.branchId, order, ids));
  });

  router.post('/orders/:id/reject', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const ids = textList(body, 'item_ids', { required: true, nonEmpty: true });
    const reason = text(body, 'reason', { required: true, allowEmpty: false }).trim();
    res.json(pos.reject(req.branchId, req.user, orderOf(req), ids, reason));
  });

  router.post('/orders/:id/split', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const ids = textList(body, 'item_ids', { required: true, nonEmpty: true });
    const order = orderOf(req);
    pos.requireOpen(order);
    if (pos.paidTotal(order) > 0) fail(409, 'Bill đã thu một phần, không tách được');
    const live = pos.activeLines(order);
    const lines = ids.map((id) => {
      const l = live.find((x) => x.id === id);
      if (!l) fail(404, `Không tìm thấy món ${id} trong hóa đơn`);
      return l;
    });
    if (lines.length >= live.length) fail(400, 'Phải để lại ít nhất một món trên bill gốc');
    res.json(pos.splitOrder(req.branchId, req.user, order, lines));
  });

  router.post('/orders/items/:id/cancel', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const reason = text(body, 'reason', { required: true, allowEmpty: false }).trim();
    const pin = body.pin === undefined ? undefined : text(body, 'pin');
    const { order, line } = lineOf(req);
    pos.requireOpen(order);
    if (line.status === 'cancelled') fail(409, `${line.name} đã được hủy`);
    pos.authoriseCancel(req.branchId, req.user, [line], pin);
    pos.cancelLines(order, [line], reason, req.user);
    pos.afterCancel(order, 'item_cancelled');
    if (ctx.activity) ctx.activity.linesCancelled(pos, req, order, [line], reason, pin);
    res.json({ ok: true, order: pos.orderView(order) });
  });

  router.post('/orders/:id/items/cancel-batch', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const ids = textList(body, 'item_ids', { required: true, nonEmpty: true });
    const reason = text(body, 'reason', { required: true, allowEmpty: false }).trim();
    const pin = body.pin === undefined ? undefined : text(body, 'pin');
    const order = orderOf(req);
    pos.requireOpen(order);
    const lines = ids.map((id) => {
      const l = order.items.find((x) => x.id === id);
      if (!l) fail(404, `Không tìm thấy món ${id} trong hóa đơn`);
      if (l.status === 'cancelled') fail(409, `${l.name} đã được hủy`);
      return l;
    });
    pos.authoriseCancel(req.branchId, req.user, lines, pin);
    pos.cancelLines(order, lines, reason, req.user);
    pos.afterCancel(order, 'items_cancelled');
    if (ctx.activity) ctx.activity.linesCancelled(pos, req, order, lines, reason, pin);
    res.json({ ok: true, cancelled: ids, order: pos.orderView(order) });
  });

  router.post('/orders/items/:id/note', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const note = text(body, 'note', { required: true, max: 500 }).trim();
    const { order, line } = lineOf(req);
    pos.requireOpen(order);
    if (line.status === 'cancelled') fail(409, `${line.name} đã được hủy`);
    line.note = note;
    pos.touch(order);
    pos.emitOrder(order, 'note');
    if (line.status !== 'pending_confirm') pos.emit(req.branchId, 'kds:refresh', { reason: 'note', order_id: order.id });
    res.json({ ok: true, item: pos.lineView(line) });
  });

  const NEXT = new Set(['accepted', 'preparing', 'ready', 'served']);
  // A dish only moves forward in the kitchen: new, accepted, preparing, ready, served.
  const STEP = { new: 0, accepted: 1, preparing: 2, ready: 3, served: 4 };
  router.post('/orders/items/:id/status', staff, (req, res) => {
    const body = bodyOf(req);
    kitchen(req);
    const status = text(body, 'status', { required: true, allowEmpty: false });
    if (!NEXT.has(status)) fail(400, `Trạng thái "${status}" không hợp lệ`);
    // The status the board showed when the cook tapped; another board may have moved the dish since.
    const expected = body.expected === undefined || body.expected === null ? null : text(body, 'expected', { allowEmpty: false });
    const { order, line } = lineOf(req);
    if (line.status === 'cancelled') fail(409, `${line.name} đã được hủy`);
    if (line.status === 'pending_confirm') fail(409, `${line.name} chưa được gửi bếp`);
    const stale = (message) => fail(409, message, { code: 'stale_status', current: pos.lineView(line) });
    if (expected !== null && expected !== line.status) {
      // A repeat of a move that already went through (its reply was lost) is answered as done.
      if (line.status === status && line.last_move === `${expected}>${status}`) return res.json({ ok: true, item: pos.lineView(line) });
      stale(`${line.name} đã được cập nhật ở màn hình khác`);
    }
    if (STEP[line.status] !== undefined && STEP[status] < STEP[line.status]) stale(`${line.name} đã ở bước sau, không thể quay lại`);
    if (line.status === status) return res.json({ ok: true, item: pos.lineView(line) });
    line.last_move = `${line.status}>${status}`;
    line.status = status;
    line[`${status}_at`] = new Date().toISOString();
    pos.touch(order);
    const summary = { id: order.id, order_id: order.id, table_id: order.table_id, table_code: order.table_code };
    pos.emit(req.branchId, 'order:item', { ...summary, items: [{ id: line.id, name: line.name, qty: line.qty, station: line.station, status }] });
    pos.emit(req.branchId, 'kds:refresh', { reason: 'status', order_id: order.id, item_id: line.id, status });
    if (order.table_id) pos.emitTable(req.branchId, order.table_id, 'item_status');
    res.json({ ok: true, item: pos.lineView(line) });
  });

  router.post('/orders/items/:id/kds-dismiss', staff, (req, res) => {
    kitchen(req);
    const { order, line } = lineOf(req);
    if (!MADE.has(line.status) && line.status !== 'cancelled') fail(409, `${line.name} chưa xong, chưa thể ẩn khỏi màn bếp`);
    line.kds_dismissed = true;
    pos.touch(order);
    pos.emit(req.branchId, 'kds:refresh', { reason: 'dismiss', item_id: line.id });
    res.json({ ok: true });
  });

  router.get('/kds/all', staff, (req, res) => {
    if (!can(req.user, 'kds.view') && !can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền xem màn bếp');
    res.json(pos.kdsTickets(req.branchId));
  });

  // Staff calls from the guests' kiosk, and their resolution at the till. The till resolves by the
  // table's id; a call's own id works too.
  router.post('/calls', staff, (req, res) => {
    const body = bodyOf(req);
    const tableId = text(body, 'table_id', { required: true, allowEmpty: false });
    const reason = text(body, 'reason', { max: 200 }).trim();
    const table = pos.table(req.branchId, tableId);
    if (!table) fail(404, `Không tìm thấy bàn ${tableId}`);
    const call = pos.callStaff(req.branchId, table, reason);
    res.json({ ok: true, call });
  });

  router.get('/calls', staff, (req, res) => {
    res.json(pos.calls.filter((c) => c.branch_id === req.branchId && c.status === 'open'));
  });

  router.post('/calls/:id/resolve', staff, (req, res) => {
    const id = req.params.id;
    const open = pos.calls.filter((c) => c.branch_id === req.branchId && c.status === 'open' && (c.id === id || c.table_id === id));
    const known = pos.calls.some((c) => c.branch_id === req.branchId && c.id === id) || pos.table(req.branchId, id);
    if (!known) fail(404, `Không tìm thấy yêu cầu gọi ${id}`);
    const at = new Date().toISOString();
    for (const c of open) Object.assign(c, { status: 'resolved', resolved_at: at, resolved_by: req.user.name });
    const tables = [...new Set(open.map((c) => c.table_id))];
    for (const t of tables) pos.emitTable(req.branchId, t, 'call_resolved');
    res.json({ ok: true, resolved: open.map((c) => c.id) });
  });

  // The guests' kiosk unlock for staff; wrong PINs lock the device out for a while (lib/pin_guard.js).
  router.post('/device/ipad/unlock', staff, (req, res) => {
    const body = bodyOf(req);
    const pin = text(body, 'pin', { required: true });
    pinGuardOf(ctx.state).check(req, pin, String(pos.settings().ipad_staff_pin || ''), 'PIN không đúng');
    res.json({ ok: true });
  });
}

module.exports = { register };
