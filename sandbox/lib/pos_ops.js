'use strict';
// Operations on whole tables and orders (reset, move, merge, split, refund), staff calls, shifts and
// the cash drawer. Added to Pos; each runs after its route has checked the request.

const { nowIso, money, round, fail } = require('./util');
const { counterPrice } = require('./sku_price');
const { binOf } = require('./banks');

module.exports = function addOperations(Pos) {
  Object.assign(Pos.prototype, {
    resetTable(branchId, user, table, { reason, approver }) {
      const orders = this.openOrdersOf(branchId, table.id);
      let refunded = 0;
      const at = nowIso();
      const shift = this.openShift(branchId);
      for (const o of orders) {
        const paid = this.paidTotal(o);
        if (paid > 0) {
          // A counter-entry of the same amount; the original payment stays on record.
          this.payments.push({
            id: `pay-${++this.seq.payment}-1`, payment_id: `pay-${this.seq.payment}`, order_id: o.id, branch_id: branchId,
            method: 'cash', amount: -paid, change: 0, reference: `Hoàn tiền dọn bàn: ${reason}`, bank_tx_id: null,
            manual_confirm: null, shift_id: shift ? shift.id : null, created_at: at, kind: 'refund',
            actor: approver ? approver.name : user.name, source: 'till',
          });
          refunded += paid;
        }
        const live = this.activeLines(o);
        this.cancelLines(o, live, reason || 'Dọn bàn', user);
        o.status = 'void';
        o.closed_reason = 'table_reset';
        o.reset_reason = reason;
        this.emitOrder(o, 'table_reset');
      }
      for (const c of this.calls) if (c.branch_id === branchId && c.table_id === table.id && c.status === 'open') c.status = 'resolved';
      if (orders.length) this.emit(branchId, 'kds:refresh', { reason: 'table_reset', table_id: table.id });
      if (refunded) this.emit(branchId, 'shift:updated', { shift_id: shift ? shift.id : null, reason: 'refund' });
      this.emitTable(branchId, table.id, 'reset');
      return { ok: true, table_id: table.id, voided_order_ids: orders.map((o) => o.id), refunded_amount: refunded, table: this.tableView(table) };
    },

    moveTable(branchId, table, target) {
      const orders = this.openOrdersOf(branchId, table.id);
      for (const o of orders) {
        o.table_id = target.id;
        o.table_code = target.code;
        this.touch(o);
        this.emitOrder(o, 'moved');
      }
      for (const c of this.calls) if (c.branch_id === branchId && c.table_id === table.id && c.status === 'open') {
        c.table_id = target.id;
        c.table_code = target.code;
      }
      this.emit(branchId, 'kds:refresh', { reason: 'table_moved', table_id: target.id });
      this.emitTable(branchId, table.id, 'moved_out');
      this.emitTable(branchId, target.id, 'moved_in');
      const main = this.mainOrderOf(branchId, target.id);
      return { ok: true, table_id: target.id, from_table_id: table.id, order: main ? this.orderView(main) : null };
    },

    mergeTable(branchId, table, target) {
      const into = this.mainOrderOf(branchId, target.id);
      const from = this.openOrdersOf(branchId, table.id);
      for (const o of from) {
        for (const l of o.items) {
          if (l.status === 'cancelled') continue;
          l.order_id = into.id;
          l.merged_from = o.bill_no;
          into.items.push(l);
          this.lineIndex.set(l.id, into);
        }
        o.items = o.items.filter((l) => l.status === 'cancelled');
        o.status = 'merged';
        o.merged_into = into.id;
        this.touch(o);
        this.emitOrder(o, 'merged');
      }
      if (!into.customer) into.customer = (from.find((o) => o.customer) || {}).customer || null;
      this.touch(into);
      for (const c of this.calls) if (c.branch_id === branchId && c.table_id === table.id && c.status === 'open') c.status = 'resolved';
      this.emitOrder(into, 'merged_in');
      this.emit(branchId, 'kds:refresh', { reason: 'table_merged', table_id: target.id });
      this.emitTable(branchId, table.id, 'merged_out');
      this.emitTable(branchId, target.id, 'merged_in');
      return { ok: true, table_id: target.id, from_table_id: table.id, order: this.orderView(into) };
    },

    // The chosen lines leave for a new order on the same table, to be paid on their own.
    splitOrder(branchId, user, order, lines) {
      const table = order.table_id ? this.table(branchId, order.table_id) : null;
      const split = this.newOrder(branchId, table, { channel: order.channel, source: order.source, user });
      split.split_from = order.id;
      split.customer = order.customer;
      for (const l of lines) {
        order.items = order.items.filter((x) => x.id !== l.id);
        l.order_id = split.id;
        split.items.push(l);
        this.lineIndex.set(l.id, split);
        delete order.line_vouchers[l.id];
      }
      this.touch(order);
      this.emitOrder(order, 'split');
      this.emit(branchId, 'order:new', { id: split.id, order_id: split.id, table_id: split.table_id, channel: split.channel, pendingConfirm: false, order: { id: split.id, table_id: split.table_id, channel: split.channel } });
      if (order.table_id) this.emitTable(branchId, order.table_id, 'split');
      return { ok: true, order: this.orderView(order), split: this.orderView(split) };
    },

    // Deletes a paid bill: a negative payment of the amount taken, the bill void and fully returned.
    refundOrder(branchId, user, order, { reason, approver }) {
      const paid = this.paidTotal(order);
      const shift = this.openShift(branchId);
      const at = nowIso();
      const byMethod = new Map();
      for (const p of this.paymentsOf(order)) byMethod.set(p.method, (byMethod.get(p.method) || 0) + p.amount - (p.change || 0));
      for (const [method, amount] of byMethod) {
        if (amount <= 0) continue;
        this.payments.push({
          id: `pay-${++this.seq.payment}-1`, payment_id: `pay-${this.seq.payment}`, order_id: order.id, branch_id: branchId,
          method, amount: -amount, change: 0, reference: `Hoàn bill ${order.bill_no}: ${reason}`, bank_tx_id: null,
          manual_confirm: null, shift_id: shift ? shift.id : null, created_at: at, kind: 'refund',
          actor: approver ? approver.name : user.name, source: 'till',
        });
      }
      for (const l of this.activeLines(order)) if (l.sku_id) this.skuStock.set(l.sku_id, (this.skuStock.get(l.sku_id) || 0) + l.qty);
      order.status = 'void';
      order.return_status = 'FULL';
      order.refund_reason = reason;
      order.refunded_at = at;
      order.refunded_by = (approver || user).name;
      this.touch(order);
      this.emitOrder(order, 'refunded');
      this.emit(branchId, 'shift:updated', { shift_id: shift ? shift.id : null, reason: 'refund' });
      return { ok: true, id: order.id, order_id: order.id, bill_no: order.bill_no, status: order.status, return_status: order.return_status, refunded_amount: paid };
    },

    // ---- staff calls

    callStaff(branchId, table, reason, source = 'customer_tablet') {
      const call = {
        id: `call-${++this.seq.call}`, branch_id: branchId, table_id: table.id, table_code: table.code,
        reason: reason || 'Gọi nhân viên', source, status: 'open', created_at: nowIso(),
      };
      this.calls.push(call);
      this.emit(branchId, 'staff:call', {
        id: call.id, call_id: call.id, table_id: table.id, table_code: table.code, reason: call.reason,
        table: { id: table.id, code: table.code }, created_at: call.created_at,
      });
      this.emitTable(branchId, table.id, 'staff_call');
      return call;
    },

    // ---- shifts

    openShiftNow(branchId, user, { shiftKey, label, counts, openingCash, cashManual }) {
      const cash = cashManual ? openingCash : this.openingSuggestion(branchId);
      const shift = {
        id: `sh-${++this.seq.shift}`, branch_id: branchId, shift_key: shiftKey, shift_label: label, user_id: user.id,
        user_name: user.name, opened_at: nowIso(), closed_at: null, opening_cash: cash, counts_open: counts,
        cash_manual: cashManual, closing_cash: null, counts_close: {}, expected_cash: null, status: 'open',
      };
      this.shifts.push(shift);
      this.emit(branchId, 'shift:updated', { shift_id: shift.id, status: 'open', reason: 'opened' });
      return { ok: true, shift: this.shiftView(shift), report: this.shiftReport(shift) };
    },

    closeShiftNow(branchId, user, shift, { counts, closingCash, overrideBy }) {
      const report = this.shiftReport(shift);
      Object.assign(shift, {
        status: 'closed', closed_at: nowIso(), closing_cash: closingCash, counts_close: counts,
        expected_cash: report.expected_cash, cash_difference: closingCash - report.expected_cash, closed_by: user.name,
        override_by: overrideBy ? overrideBy.name : null,
      });
      this.emit(branchId, 'shift:updated', { shift_id: shift.id, status: 'closed', reason: 'closed' });
      return { ok: true, shift: this.shiftView(shift), report: { ...report, closing_cash: closingCash, difference: closingCash - report.expected_cash } };
    },

    // ---- cash drawer

    drawerView(branchId) {
      const shift = this.openShift(branchId);
      if (!shift) return { shift_id: null, entries: [], reimbursable_expenses: [], summary: { expected_cash: 0 } };
      const entries = this.drawer.filter((e) => e.shift_id === shift.id);
      const report = this.shiftReport(shift);
      return {
        shift_id: shift.id,
        entries: entries.map((e) => ({ ...e })),
        reimbursable_expenses: this.drawer
          .filter((e) => e.branch_id === branchId && e.kind === 'expense' && e.outstanding_amount > 0)
          .map((e) => ({ id: e.id, title: e.product || e.reason, reason: e.reason, counterparty: e.counterparty, occurred_at: e.occurred_at, amount: e.amount, outstanding_amount: e.outstanding_amount })),
        summary: {
          expected_cash: report.expected_cash, opening_cash: shift.opening_cash, cash_sales: report.cash_sales,
          expenses: report.drawer_expenses, reimbursements: report.drawer_reimbursements,
        },
      };
    },

    addExpense(branchId, user, shift, b) {
      const e = {
        id: `cd-${++this.seq.drawer}`, branch_id: branchId, shift_id: shift.id, kind: 'expense', amount: b.amount,
        occurred_at: b.occurred_at, counterparty: b.counterparty, reason: b.reason, product: b.product, note: b.note,
        has_invoice_image: !!b.invoice_image, invoice_image_size: b.invoice_image ? b.invoice_image.length : 0,
        actor_name: user.name, created_at: nowIso(), outstanding_amount: b.amount, linked_expense_title: '',
      };
      this.drawer.push(e);
      this.emit(branchId, 'shift:updated', { shift_id: shift.id, reason: 'drawer_expense' });
      return { ok: true, entry: { ...e }, summary: this.drawerView(branchId).summary };
    },

    addReimbursement(branchId, user, shift, b, targets) {
      let left = b.amount;
      const links = [];
      for (const t of targets) {
        const take = Math.min(left, t.outstanding_amount);
        t.outstanding_amount -= take;
        left -= take;
        links.push({ id: t.id, amount: take, title: t.product || t.reason });
      }
      const e = {
        id: `cd-${++this.seq.drawer}`, branch_id: branchId, shift_id: shift.id, kind: 'reimbursement', amount: b.amount,
        occurred_at: b.occurred_at, counterparty: b.counterparty, reason: 'Hoàn chi', note: b.note, product: '',
        reimburses: links, linked_expense_title: links.map((l) => l.title).join(', '), actor_name: user.name,
        created_at: nowIso(), outstanding_amount: 0,
      };
      this.drawer.push(e);
      this.emit(branchId, 'shift:updated', { shift_id: shift.id, reason: 'drawer_reimbursement' });
      return { ok: true, entry: { ...e }, summary: this.drawerView(branchId).summary };
    },

    // ---- retail sales

    planRetail(branchId, items, securityPin) {
      let needsPin = false;
      const planned = new Map();
      const lines = items.map((it) => {
        const s = this.sku(it.sku_id);
        if (!s || !s.channels.includes('retail')) fail(400, `Sản phẩm ${it.sku_id} không bán lẻ`);
        const want = (planned.get(s.id) || 0) + it.qty;
        planned.set(s.id, want);
        if ((this.skuStock.get(s.id) || 0) < want) fail(409, `${s.name} chỉ còn ${this.skuStock.get(s.id) || 0} ${s.unit}`);
        const listed = counterPrice(this.state.data, branchId, s);
        const price = it.price === undefined ? listed : it.price;
        if (price !== listed) needsPin = true;
        return {
          menu_item_id: null, sku_id: s.id, name: s.name, base_price: listed, mods: [], station: 'retail', vat_rate: s.vat || 0,
          image: s.image, emoji: s.emoji, sla_minutes: 0, unit_price: price, qty: it.qty, note: (it.note || '').trim(),
          source: 'retail', price_override: price !== listed, lot_no: it.lot_no || '',
          ...(it.combo_id ? { combo_id: it.combo_id, combo_per: it.combo_per } : {}),
        };
      });
      if (needsPin && !this.pinHolder(branchId, securityPin, 'pos.price')) fail(403, 'Đổi giá sản phẩm cần PIN của quản lý');
      return lines;
    },

    addRetailLines(order, plan, user) {
      const at = nowIso();
      for (const l of plan) {
        const line = {
          id: `li-${++this.seq.line}`, order_id: order.id, ...l, status: 'served', created_at: at, sent_at: at,
          cancel_reason: null, kds_dismissed: true, added_by: user ? user.name : '',
        };
        order.items.push(line);
        this.lineIndex.set(line.id, order);
        this.skuStock.set(l.sku_id, (this.skuStock.get(l.sku_id) || 0) - l.qty);
      }
      this.touch(order);
    },

    // ---- payment intents (bank transfer by QR)

    transferText(order) {
      const prefix = (this.config().payment || {}).transferPrefix || 'TLRBILL';
      return `${prefix}${order.bill_no.replace(/[^A-Za-z0-9]/g, '')}`;
    },

    // An EMVCo merchant-presented payload of the kind Vietnamese banking apps scan (NAPAS 247 transfer
    // to an account), with the amount and the transfer text.
    vietQrPayload(amount, reference) {
      const cfg = this.config().payment || {};
      const f = (id, value) => `${id}${String(value.length).padStart(2, '0')}${value}`;
      const beneficiary = f('00', binOf(cfg) || '970436') + f('01', cfg.bankAccount || '0000000000');
      const merchant = f('00', 'A000000727') + f('01', beneficiary) + f('02', 'QRIBFTTA');
      let s = f('00', '01') + f('01', '12') + f('38', merchant) + f('53', '704') + f('54', String(round(amount))) + f('58', 'VN') + f('62', f('08', reference)) + '6304';
      let crc = 0xffff;
      for (const ch of Buffer.from(s, 'utf8')) {
        crc ^= ch << 8;
        for (let i = 0; i < 8; i++) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
      }
      s += crc.toString(16).toUpperCase().padStart(4, '0');
      return s;
    },

    // amount: what this QR asks (a part of the bill); the whole amount due when not given.
    createIntent(branchId, order, method, baseUrl, amount = null) {
      const cfg = this.config().payment || {};
      const owed = Math.max(0, this.priceKept(order).total - this.paidTotal(order) - (order.draft_manual || 0));
      const due = amount === null ? owed : Math.min(amount, owed);
      const reference = this.transferText(order);
      const intent = {
        id: `pi-${++this.seq.intent}`, branch_id: branchId, order_id: order.id, method, amount: due, reference,
        state: 'PENDING', created_at: nowIso(), qr_string: this.vietQrPayload(due, reference),
        order_code: method === 'payos' ? ++this.seq.payos : null,
      };
      for (const old of this.intents) if (old.order_id === order.id && old.state === 'PENDING' && old.method === method) old.state = 'REPLACED';
      this.intents.push(intent);
      return {
        imageUrl: `${baseUrl}/assets/qr/${intent.id}.png`, qrString: intent.qr_string, qr: intent.qr_string, reference,
        providerLabel: `VietQR · ${cfg.bankName || 'Ngân hàng'}`, bankName: cfg.bankName || '', bankAccount: cfg.bankAccount || '',
        accountName: cfg.accountName || '', amount: due, amount_text: money(due), payment_intent_id: intent.id,
        ...(intent.order_code ? { orderCode: intent.order_code } : {}),
      };
    },

    intentView(intent) {
      if (!intent) return { state: 'NONE' };
      return {
        id: intent.id, payment_intent_id: intent.id, order_id: intent.order_id, state: intent.state, method: intent.method,
        amount: intent.amount, reference: intent.reference, created_at: intent.created_at, paid_at: intent.paid_at || null,
      };
    },
  });
};
