'use strict';
// Paying an order (with the checkout's idempotency key), bank-transfer QR and payment intents, the
// receipt print status of a payment, and the retail checkout and draft order.

const { fail, bodyOf, text, textList, number, integer, object, isObject, isText, money } = require('../lib/util');
const { can } = require('../lib/pos');

function register(router, ctx) {
  const { pos, staff } = ctx;

  const sell = (req) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền thu tiền');
  };

  // Tender lines: [{"method","amount","reference","bank_tx_id"?,"manual_confirm"?}]
  function tenders(body, key) {
    const raw = body[key];
    if (!Array.isArray(raw)) fail(400, `"${key}" phải là danh sách dòng thanh toán`);
    const known = pos.knownMethods();
    return raw.map((l, i) => {
      if (!isObject(l)) fail(400, `${key}[${i}] phải là đối tượng`);
      const method = text(l, 'method', { required: true, allowEmpty: false });
      if (!known.has(method)) fail(400, `Phương thức thanh toán "${method}" không được bật`);
      const amount = integer(l, 'amount', { required: true, min: 0 });
      const reference = text(l, 'reference', { max: 200 });
      const bankTx = l.bank_tx_id === undefined || l.bank_tx_id === null ? null : text(l, 'bank_tx_id', { allowEmpty: false });
      let manual = null;
      if (l.manual_confirm !== undefined && l.manual_confirm !== null) {
        if (!isObject(l.manual_confirm) || !isText(l.manual_confirm.reason)) fail(400, `${key}[${i}].manual_confirm cần "reason"`);
        manual = { reason: l.manual_confirm.reason };
      }
      return { method, amount, reference, bank_tx_id: bankTx, manual_confirm: manual };
    });
  }

  function selections(body, order) {
    // The lines' own promotions; absent: the ones kept on the order (a retail draft's, whose line ids
    // the till never saw).
    const lineVouchers = body.line_vouchers === undefined || body.line_vouchers === null
      ? { ...(order.line_vouchers || {}) } : object(body, 'line_vouchers') || {};
    for (const [k, v] of Object.entries(lineVouchers)) if (!isText(v) || !v) fail(400, `"line_vouchers.${k}" phải là mã CTKM`);
    // The bill's whole manual discount, replacing the one kept on the order; absent: the kept one.
    const manual = body.manual_discount === undefined || body.manual_discount === null
      ? (order.discount || 0) + (order.draft_manual || 0)
      : Math.round(number(body, 'manual_discount', { min: 0 }));
    return {
      manual,
      voucher_id: body.voucher_id === undefined || body.voucher_id === null ? null : text(body, 'voucher_id', { allowEmpty: false }),
      line_vouchers: lineVouchers,
      selected_combos: textList(body, 'selected_combos'),
      customer: object(body, 'customer'),
    };
  }

  function readyToPay(req, order, lines, body) {
    pos.requireOpen(order);
    const live = pos.activeLines(order);
    if (!live.length) fail(409, 'Hóa đơn chưa có món');
    const waiting = live.filter((l) => l.status === 'pending_confirm');
    if (waiting.length) fail(409, `Còn ${waiting.length} món chờ xác nhận, hãy gửi bếp trước khi thanh toán`);
    const shiftCfg = pos.config().shifts || {};
    if (shiftCfg.requireOpenShift && !pos.openShift(req.branchId)) fail(409, 'Chưa mở ca làm việc. Hãy mở ca trước khi thu tiền');
    if (lines.some((l) => l.manual_confirm) && !pos.pinHolder(req.branchId, text(body, 'security_pin'), 'pos.sell')) {
      fail(403, 'Xác nhận chuyển khoản thủ công cần PIN của nhân viên thu ngân');
    }
  }

  router.post('/orders/:id/pay', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const key = text(body, 'idempotency_key', { required: true, allowEmpty: false, max: 200 });
    const order = pos.requireOrder(req.branchId, req.params.id);
    // What the key was used for: a repeat of that payment gets its answer; another payment under the
    // same key (another amount, other tenders) is refused, as nothing would be recorded for it.
    const { idempotency_key: _key, ...paid } = body;
    const digest = JSON.stringify(paid);
    const seen = pos.payKeys.get(`${req.branchId}|${key}`);
    if (seen) {
      if (seen.order_id !== order.id) fail(409, 'Mã thanh toán này đã dùng cho một hóa đơn khác');
      if (seen.digest !== undefined && seen.digest !== digest) fail(422, 'Mã thanh toán này đã dùng cho một lần thu khác');
      return res.json({ ...seen.reply, idempotent_replay: true });
    }
    const lines = tenders(body, 'lines');
    const sel = { ...selections(body, order), staff_id: req.user.id };
    const note = text(body, 'note', { max: 500 }).trim();
    const invoiceCustomer = object(body, 'invoice_customer');
    let intentId = null;
    if (body.payment_intent_id !== undefined && body.payment_intent_id !== null) {
      intentId = text(body, 'payment_intent_id', { allowEmpty: false });
      if (!pos.intents.some((i) => i.id === intentId && i.order_id === order.id)) fail(400, `Yêu cầu chuyển khoản ${intentId} không thuộc hóa đơn này`);
    }
    readyToPay(req, order, lines, body);
    const due = Math.max(0, pos.price(order, sel).total - pos.paidTotal(order));
    if (!lines.length && due > 0) fail(400, 'Chưa có dòng thanh toán');
    const reply = pos.recordPayment(req.branchId, req.user, order, { lines, sel, note, invoiceCustomer, intentId });
    order.draft_manual = 0; // the order keeps the bill's manual discount from now on
    pos.payKeys.set(`${req.branchId}|${key}`, { order_id: order.id, reply, digest });
    res.json(reply);
  });

  const QR_METHODS = new Set(['bank', 'internet_banking', 'qrcode', 'qr', 'momo', 'zalopay', 'payos']);
  const isQrMethod = (key) => {
    const cfg = (pos.config().payment || {}).methods || [];
    const m = cfg.find((x) => x.key === key);
    return QR_METHODS.has(key) || (m && (m.kind === 'qr' || m.kind === 'wallet'));
  };

  router.post('/orders/:id/payment-qr', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const method = body.method === undefined ? 'bank' : text(body, 'method', { allowEmpty: false });
    if (!isQrMethod(method)) fail(400, `Phương thức "${method}" không thanh toán bằng QR`);
    const order = pos.requireOrder(req.branchId, req.params.id);
    pos.requireOpen(order);
    const due = pos.priceKept(order).total - pos.paidTotal(order) - (order.draft_manual || 0);
    if (due <= 0) fail(409, 'Hóa đơn không còn số tiền cần thu');
    // A QR for a part of the bill (what is due now after a cash part); never more than is due.
    let amount = null;
    if (body.amount !== undefined && body.amount !== null) {
      amount = integer(body, 'amount', { min: 1 });
      if (amount > due) fail(400, `Số tiền QR (${money(amount)}) lớn hơn số còn phải thu (${money(due)})`);
    }
    const intent = pos.createIntent(req.branchId, order, method, `http://${req.get('host')}`, amount);
    // What a guest may see of the account: its last four digits, and the holder's name.
    const account = intent.bankAccount || '';
    res.json({ ...intent, bankAccountMasked: account.length > 4 ? `${'*'.repeat(account.length - 4)}${account.slice(-4)}` : account, userBankName: intent.accountName });
  });

  const latestIntent = (orderId) => [...pos.intents].reverse().find((i) => i.order_id === orderId && i.state !== 'REPLACED');

  router.get('/orders/:id/payment-intent', staff, (req, res) => {
    const order = pos.requireOrder(req.branchId, req.params.id);
    res.json(pos.intentView(latestIntent(order.id)));
  });

  router.post('/orders/:id/payment-intent/cancel', staff, (req, res) => {
    sell(req);
    const order = pos.requireOrder(req.branchId, req.params.id);
    const open = pos.intents.filter((i) => i.order_id === order.id && i.state === 'PENDING');
    for (const i of open) i.state = 'CANCELLED';
    res.json({ ok: true, cancelled: open.map((i) => i.id), state: open.length ? 'CANCELLED' : pos.intentView(latestIntent(order.id)).state });
  });

  router.get('/payos/payment-status/:code', staff, (req, res) => {
    const intent = pos.intents.find((i) => i.branch_id === req.branchId && String(i.order_code) === req.params.code);
    if (!intent) fail(404, `Không tìm thấy mã thanh toán ${req.params.code}`);
    const paid = intent.state === 'PAID';
    res.json({ orderCode: intent.order_code, paid, amountPaid: paid ? intent.amount : 0, amount: intent.amount, status: paid ? 'PAID' : intent.state === 'CANCELLED' ? 'CANCELLED' : 'PENDING' });
  });

  router.get('/payments/bank-transactions', staff, (req, res) => {
    const statuses = String(req.query.status || 'unmatched').split(',');
    // The window the client asks for ("minutes"), and each transfer with its provider and time.
    const minutes = Number(req.query.minutes);
    const since = Number.isFinite(minutes) && minutes > 0 ? Date.now() - minutes * 60000 : 0;
    res.json({
      transactions: (pos.bankTransactions || [])
        .filter((t) => t.branch_id === req.branchId && statuses.includes(t.status) && Date.parse(t.received_at) >= since)
        .map((t) => ({ ...t, provider: t.provider || t.bank || 'bank', created_at: t.created_at || t.received_at })),
    });
  });

  router.get('/payments/:id/print-status', staff, (req, res) => {
    const id = req.params.id;
    if (!pos.payments.some((p) => p.payment_id === id && p.branch_id === req.branchId)) fail(404, `Không tìm thấy thanh toán ${id}`);
    const jobs = pos.jobs.filter((j) => j.type === 'receipt' && j.payload && j.payload.payment_id === id);
    const job = jobs[jobs.length - 1];
    res.json({ payment_id: id, status: job ? job.status : 'none', error: job ? job.error : '', job_ids: jobs.map((j) => j.id) });
  });

  // ---- retail: a draft order for a QR, and the one-step checkout of a cart

  function retailItems(body) {
    const raw = body.items;
    if (!Array.isArray(raw) || !raw.length) fail(400, '"items" phải là danh sách sản phẩm');
    return raw.map((it, i) => {
      if (!isObject(it)) fail(400, `items[${i}] phải là đối tượng`);
      const skuId = text(it, 'sku_id', { required: true, allowEmpty: false });
      const qty = integer(it, 'qty', { required: true, min: 1, max: 9999 });
      const override = it.price_override === undefined || it.price_override === null ? null : integer(it, 'price_override', { min: 0 });
      const out = { sku_id: skuId, qty, note: text(it, 'note', { max: 300 }) };
      if (override !== null) out.price = override;
      if (it.lot_id !== undefined && it.lot_id !== null) {
        const lotId = text(it, 'lot_id', { allowEmpty: false });
        const lot = (ctx.state.data.lots || []).find((l) => l.id === lotId && l.item_id === skuId);
        if (!lot) fail(400, `items[${i}]: lô ${lotId} không thuộc sản phẩm ${skuId}`);
        out.lot_no = lot.lot_no;
      }
      if (it.voucher_id !== undefined && it.voucher_id !== null) out.voucher_id = text(it, 'voucher_id', { allowEmpty: false });
      // The lines that form one combo, as the preview prices them.
      if (it.combo_id !== undefined && it.combo_id !== null) {
        out.combo_id = text(it, 'combo_id', { allowEmpty: false, max: 200 });
        out.combo_per = integer(it, 'combo_per', { required: true, min: 1, max: 9999 });
      }
      return out;
    });
  }

  function retailOrder(req, body, { draft }) {
    const items = retailItems(body);
    const plan = pos.planRetail(req.branchId, items, body.security_pin);
    const order = pos.newOrder(req.branchId, null, { channel: 'retail', source: 'retail', user: req.user });
    pos.addRetailLines(order, plan, req.user);
    // Each line's own promotion goes with it, as the checkout prices a cart.
    order.line_vouchers = {};
    items.forEach((it, i) => {
      if (it.voucher_id) order.line_vouchers[order.items[i].id] = it.voucher_id;
    });
    order.customer = object(body, 'customer');
    order.voucher_id = body.voucher_id === undefined || body.voucher_id === null ? null : text(body, 'voucher_id', { allowEmpty: false });
    order.selected_combos = textList(body, 'selected_combos');
    order.note = text(body, 'note', { max: 500 }).trim();
    if (draft) order.draft_manual = Math.round(number(body, 'manual_discount', { min: 0 }));
    return order;
  }

  router.post('/retail/draft', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const key = text(body, 'client_request_id', { required: true, allowEmpty: false });
    const seen = pos.draftKeys.get(`${req.branchId}|${key}`);
    if (seen) return res.json({ ...pos.orderView(seen), id: seen.id, order_id: seen.id, idempotent_replay: true });
    const order = retailOrder(req, body, { draft: true });
    pos.draftKeys.set(`${req.branchId}|${key}`, order);
    pos.emitOrder(order, 'draft');
    res.json({ ...pos.orderView(order), order_id: order.id });
  });

  router.post('/retail/checkout', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const key = text(body, 'client_request_id', { required: true, allowEmpty: false });
    const seen = pos.payKeys.get(`${req.branchId}|${key}`);
    if (seen) return res.json({ ...seen.reply, idempotent_replay: true });
    const lines = tenders(body, 'payments');
    // A shared tab is paid once, at the version the till saw (routes/retail.js); a slot sent without
    // its version names no tab version to hold to.
    const tab = body.cart_slot === undefined || body.cart_slot === null || body.cart_version === undefined || body.cart_version === null ? null
      : { slot: integer(body, 'cart_slot', { min: 1 }), version: integer(body, 'cart_version', { min: 0 }) };
    if (tab) ctx.retailCarts.checkoutGate(req, tab.slot, tab.version);
    // A server-held retail order (retail_orders.js) is paid as the server priced it, by the device
    // holding its lease; the lines and discounts sent are not read.
    const held = body.order_id === undefined || body.order_id === null ? null
      : ctx.retailOrders.forCheckout(req, text(body, 'order_id', { allowEmpty: false }), text(body, 'device_id', { required: true, allowEmpty: false }));
    const items = held ? held.items : retailItems(body);
    const shiftCfg = pos.config().shifts || {};
    if (shiftCfg.requireOpenShift && !pos.openShift(req.branchId)) fail(409, 'Chưa mở ca làm việc. Hãy mở ca trước khi thu tiền');
    const plan = pos.planRetail(req.branchId, items, body.security_pin);
    // Price it on a scratch order first: a refused promotion leaves nothing behind.
    const scratch = { items: plan.map((l, i) => ({ ...l, id: `scratch-${i}`, status: 'served' })), discount: 0 };
    const scratchVouchers = {};
    items.forEach((it, i) => {
      if (it.voucher_id) scratchVouchers[`scratch-${i}`] = it.voucher_id;
    });
    const sel = held ? { retail: true, manual: held.manual, voucher_id: held.voucher_id, line_vouchers: {}, selected_combos: [], customer: held.customer, staff_id: req.user.id } : {
      retail: true, staff_id: req.user.id, manual: Math.round(number(body, 'manual_discount', { min: 0 })),
      voucher_id: body.voucher_id === undefined || body.voucher_id === null ? null : text(body, 'voucher_id', { allowEmpty: false }),
      line_vouchers: scratchVouchers, selected_combos: textList(body, 'selected_combos'), customer: object(body, 'customer'),
    };
    const due = pos.price(scratch, sel).total;
    const paid = lines.reduce((s, l) => s + l.amount, 0);
    const cash = lines.filter((l) => l.method === 'cash').reduce((s, l) => s + l.amount, 0);
    if (paid < due) fail(400, `Còn thiếu ${due - paid}đ`);
    if (paid - due > cash) fail(400, 'Số tiền không phải tiền mặt vượt quá số cần thu');
    const order = pos.newOrder(req.branchId, null, { channel: 'retail', source: 'retail', user: req.user });
    pos.addRetailLines(order, plan, req.user);
    order.note = text(body, 'note', { max: 500 }).trim();
    // The promotions priced on the scratch lines, now on the real ones.
    sel.line_vouchers = {};
    items.forEach((it, i) => {
      if (it.voucher_id) sel.line_vouchers[order.items[i].id] = it.voucher_id;
    });
    const reply = pos.recordPayment(req.branchId, req.user, order, { lines, sel, note: order.note, invoiceCustomer: object(body, 'invoice_customer') });
    pos.payKeys.set(`${req.branchId}|${key}`, { order_id: order.id, reply });
    if (held && reply.fully_settled) ctx.retailOrders.paid(req, body.order_id);
    if (tab) ctx.retailCarts.paid(req, tab.slot, tab.version);
    res.json(reply);
  });
}

module.exports = { register };
