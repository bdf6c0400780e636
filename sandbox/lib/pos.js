'use strict';
// The store's moving state: orders and their lines, payments, payment intents, shifts, the cash drawer,
// print jobs, staff calls and invoices. Route areas validate a request completely, then call one of
// these methods, which changes the state and emits the real-time events of the change.

const { StockLevels } = require('./stock_levels');
const { saleOf, counterPrice } = require('./sku_price');
const { whenOf, minutesOf } = require('./program_rules');
const { pinLookedUp } = require('./pin_guard');
const { renderReceipt, renderKitchenTicket } = require('./print_render');
const { fail, round, money, fold, businessDay, businessClock, businessInstant, nowIso, amountInWords } = require('./util');

const MADE = new Set(['preparing', 'ready', 'served']);
const KITCHEN = new Set(['new', 'accepted', 'preparing', 'ready', 'served']);
const CASH_METHODS = new Set(['cash']);
const TRANSFER_METHODS = new Set(['bank', 'bank_transfer', 'internet_banking', 'qr', 'qrcode', 'momo', 'zalopay', 'payos']);
const CARD_METHODS = new Set(['card', 'visa', 'pos_card']);

const PRINTER_STATES = { online: 'ok', paper_low: 'warn', offline: 'error' };
const PRINTER_TEXTS = { online: '', paper_low: 'Sắp hết giấy', offline: 'Mất kết nối với máy in' };

const CHANNEL_LABELS = { dine_in: 'Tại bàn', takeaway: 'Mang đi', retail: 'Bán lẻ', online: 'Online' };

// At most `max` characters, never half of one (an emoji is one character, not two halves).
const wholeChars = (s, max) => Array.from(s).slice(0, max).join('');

function can(user, perm) {
  if (!perm) return true;
  if (!user) return false;
  const perms = Array.isArray(user.perms) ? user.perms : [];
  return user.role === 'owner' || perms.includes('*') || perms.includes(perm);
}

function inBranch(user, branchId) {
  if (user.branch_access === 'all') return true;
  return Array.isArray(user.branch_ids) ? user.branch_ids.includes(branchId) : user.branch_id === branchId;
}

// `amount` shared over `weights` in whole đồng, by weight; the remainder goes one by one to the first
// entries, so the parts always add up to the amount (all to nobody when every weight is 0).
function shareOut(amount, weights) {
  const sum = weights.reduce((s, w) => s + w, 0);
  if (sum <= 0 || amount <= 0) return weights.map(() => 0);
  const amountTaken = Math.min(amount, sum);
  const parts = weights.map((w) => Math.floor((amountTaken * w) / sum));
  let left = amountTaken - parts.reduce((s, p) => s + p, 0);
  for (let i = 0; left > 0; i = (i + 1) % parts.length) {
    if (weights[i] > parts[i]) {
      parts[i] += 1;
      left -= 1;
    }
  }
  return parts;
}

class Pos {
  constructor(state, realtime) {
    this.state = state;
    this.realtime = realtime;
    this.timers = new Set();
    // Areas that act on a bill once it is fully paid (routes/loyalty.js): each called once per bill.
    this.settledListeners = [];
  }

  // ---- lifecycle

  reset() {
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
    if (this.skuStock) this.skuStock.onChange = null; // nothing announced from before the reset
    const d = this.state.data;
    this.seq = { order: 0, line: 0, payment: 0, job: 0, shift: 0, call: 0, intent: 0, drawer: 0, invoice: 0, payos: 480000 };
    this.billSeq = {};
    this.orders = new Map();
    this.lineIndex = new Map();
    this.payments = [];
    this.payKeys = new Map();
    this.draftKeys = new Map();
    this.refundKeys = new Map();
    this.bankTransactions = [];
    this.intents = [];
    this.shifts = [];
    this.drawer = [];
    this.drawerKeys = new Map();
    this.calls = [];
    this.jobs = [];
    this.updateEvents = [];
    this.appVersion = JSON.parse(JSON.stringify(d.app_version || {}));
    this.updateSigningKey = null; // a KeyObject handed over by a test; never a built-in key
    this.printConfig = { auto: true, step_ms: 600, fail_next: 0 };
    this.skuStock = new StockLevels((d.skus || []).map((s) => [s.id, s.stock]));
    this.seedHistory();
    this.skuStock.onChange = (ids) => this.emitAll('inventory:updated', { sku_ids: ids });
  }

  // ---- look-ups

  branch(id) { return (this.state.data.branches || []).find((b) => b.id === id); }
  users() { return this.state.data.users || []; }
  user(id) { return this.users().find((u) => u.id === id); }
  tablesOf(branchId) { return (this.state.data.tables || []).filter((t) => t.branch_id === branchId); }
  table(branchId, id) { return this.tablesOf(branchId).find((t) => t.id === id); }
  menuItem(id) { return (this.state.data.menu || []).find((m) => m.id === id); }
  sku(id) { return (this.state.data.skus || []).find((s) => s.id === id); }
  voucher(id) { return (this.state.data.vouchers || []).find((v) => v.id === id); }
  customer(id) { return (this.state.data.customers || []).find((c) => c.id === id); }
  settings() { return this.state.data.settings || {}; }
  config() { return this.state.data.operations_config || {}; }

  order(branchId, id) {
    const o = this.orders.get(id);
    return o && o.branch_id === branchId ? o : undefined;
  }
  requireOrder(branchId, id) {
    const o = this.order(branchId, id);
    if (!o) fail(404, `Không tìm thấy hóa đơn ${id}`);
    return o;
  }
  requireOpen(order) {
    if (order.status !== 'open') fail(409, `Hóa đơn ${order.bill_no} đã đóng (${order.status})`);
  }
  line(branchId, id) {
    const o = this.lineIndex.get(id);
    if (!o || o.branch_id !== branchId) return undefined;
    return { order: o, line: o.items.find((l) => l.id === id) };
  }

  // The staff member of the branch whose PIN this is and who holds the permission.
  pinHolder(branchId, pin, perm) {
    if (typeof pin !== 'string' || !pin) return undefined;
    const found = this.users().find((u) => u.pin === pin && u.active !== false && inBranch(u, branchId) && can(u, perm));
    pinLookedUp(this.state, pin, found);
    return found;
  }

  openOrdersOf(branchId, tableId) {
    return [...this.orders.values()].filter((o) => o.branch_id === branchId && o.table_id === tableId && o.status === 'open');
  }
  // The order a table shows: the oldest open one that was not split off another.
  mainOrderOf(branchId, tableId) {
    const open = this.openOrdersOf(branchId, tableId);
    return open.find((o) => !o.split_from) || open[0];
  }
  openShift(branchId) { return this.shifts.find((s) => s.branch_id === branchId && s.status === 'open'); }

  // ---- events

  emit(branchId, event, payload) { return this.realtime.emit(event, payload, branchId, {}); }
  // Store-wide changes reach every branch's room.
  emitAll(event, payload) {
    for (const b of this.state.data.branches || []) this.emit(b.id, event, payload);
  }
  emitTable(branchId, tableId, reason) {
    const t = this.table(branchId, tableId);
    if (t) this.emit(branchId, 'table:updated', { table_id: tableId, reason, table: this.tableView(t) });
  }
  emitOrder(order, reason) {
    this.emit(order.branch_id, 'order:updated', {
      id: order.id, order_id: order.id, table_id: order.table_id, status: order.status, version: order.version, reason,
    });
  }
  touch(order) {
    order.version += 1;
    order.updated_at = nowIso();
  }

  // ---- views

  activeLines(order) { return order.items.filter((l) => l.status !== 'cancelled'); }

  tableView(t) {
    const order = this.mainOrderOf(t.branch_id, t.id);
    const calls = this.calls.filter((c) => c.branch_id === t.branch_id && c.table_id === t.id && c.status === 'open');
    const view = { ...t, status: 'empty', call: '', call_id: null, items_count: 0, items_done: 0, prebill_printed: 0 };
    if (order) {
      const lines = this.activeLines(order);
      const totals = this.priceKept(order);
      const paid = this.paidTotal(order);
      // The words the guests' kiosk and the tills share for a table in use.
      view.status = paid > 0 ? 'paying' : 'serving';
      view.active_order_id = order.id;
      view.active_order_total = totals.total;
      view.bill_no = order.bill_no;
      view.items_count = lines.reduce((s, l) => s + l.qty, 0);
      view.items_done = lines.filter((l) => l.status === 'ready' || l.status === 'served').reduce((s, l) => s + l.qty, 0);
      view.prebill_printed = order.prebill_printed ? 1 : 0;
      view.opened_at = order.created_at;
      if (order.customer) {
        view.customer_name = order.customer.name || '';
        view.customer_phone = order.customer.phone || '';
      }
    }
    if (calls.length) {
      view.call = calls.map((c) => c.reason || 'Gọi nhân viên').join(', ');
      view.call_id = calls[0].id;
      if (order) view.status = 'calling';
    }
    return view;
  }

  lineView(l) { return { ...l, line_total: l.unit_price * l.qty }; }

  orderView(order) {
    const totals = this.priceKept(order);
    const paid = this.paidTotal(order);
    const shift = this.shifts.find((s) => s.id === order.shift_id);
    return {
      id: order.id,
      order_id: order.id,
      bill_no: order.bill_no,
      number: order.bill_no,
      branch_id: order.branch_id,
      table_id: order.table_id,
      table_code: order.table_code,
      channel: order.channel,
      source: order.source,
      status: order.status,
      version: order.version,
      created_at: order.created_at,
      updated_at: order.updated_at,
      paid_at: order.paid_at,
      cashier: order.cashier,
      created_by: order.created_by,
      customer: order.customer,
      discount: order.discount,
      voucher_id: order.voucher_id,
      line_vouchers: order.line_vouchers,
      selected_combos: order.selected_combos,
      note: order.note,
      items: order.items.map((l) => this.lineView(l)),
      item_count: this.activeLines(order).reduce((s, l) => s + l.qty, 0),
      subtotal: totals.subtotal,
      total_discount: totals.discount,
      total: order.status === 'open' ? totals.total : order.final_total,
      vat_amount: order.status === 'open' ? totals.vat_amount : order.final_vat,
      paid_total: paid,
      remaining_due: order.status === 'open' ? Math.max(0, totals.total - paid) : 0,
      prebill_printed: order.prebill_printed ? 1 : 0,
      split_from: order.split_from || null,
      merged_into: order.merged_into || null,
      return_status: order.return_status,
      invoice: order.invoice,
      locked: !!(shift && shift.status === 'closed'),
      shift_id: order.shift_id,
      payments: this.paymentsOf(order).map((p) => ({ id: p.id, method: p.method, amount: p.amount, reference: p.reference, paid_at: p.created_at, kind: p.kind })),
    };
  }

  // ---- pricing

  selections(order) {
    return {
      manual: order.discount || 0,
      voucher_id: order.voucher_id || null,
      line_vouchers: order.line_vouchers || {},
      selected_combos: order.selected_combos || [],
      customer: order.customer || null,
    };
  }

  // `branchId`: where the sale is made; a program kept to some branches (scope_config.branches) runs
  // only there. None given (an old caller): not checked.
  // `staffId`: who makes the sale; a program kept to some staff (scope_config.staffIds) runs only for
  // them. None given (a caller that keeps no seller, as `branchId`): not checked. A program kept to customer groups runs only for
  // a customer of one of them, by the stored customer's "group" (the sent one for a customer not on
  // record), case aside.
  voucherUsable(v, customer, when = new Date(), branchId = null, staffId = null) {
    const cfg = v.scope_config || {};
    const listOf = (...keys) => {
      for (const k of keys) if (Array.isArray(cfg[k])) return cfg[k].map((x) => String(x).trim()).filter(Boolean);
      return [];
    };
    const only = listOf('branches');
    if (branchId && only.length && !only.includes(branchId)) return false;
    const staffIds = listOf('staffIds', 'staff_ids');
    if (staffId && staffIds.length && !staffIds.includes(staffId)) return false;
    const groups = listOf('customerGroups', 'customer_groups').map((g) => g.toLowerCase());
    if (groups.length) {
      const stored = customer && customer.id ? (this.state.data.customers || []).find((c) => c.id === customer.id) : null;
      const group = String((stored || customer || {}).group || '').trim().toLowerCase();
      if (!group || !groups.includes(group)) return false;
    }
    const yes = (x) => x === true || x === 1 || (typeof x === 'string' && ['1', 'true', 'yes', 'on'].includes(x.trim().toLowerCase()));
    if (!yes(v.active)) return false;
    if (Object.prototype.hasOwnProperty.call(v, 'usable') && !yes(v.usable)) return false;
    const clock = businessClock(when);
    // Dates to the minute; one that cannot be read runs never rather than always.
    const pad = (n) => String(n).padStart(2, '0');
    const nowText = `${clock.date} ${pad(Math.floor(clock.minutes / 60))}:${pad(clock.minutes % 60)}`;
    const start = whenOf(v.starts_at, false);
    const end = whenOf(v.ends_at, true);
    if (start === undefined || end === undefined) return false;
    if (start && nowText < start) return false;
    if (end && nowText > end) return false;
    const s = v.schedule || {};
    const list = (x) => (Array.isArray(x) ? x.map(Number) : []);
    if (list(s.months).length && !list(s.months).includes(clock.month)) return false;
    const days = list(s.monthDays || s.month_days);
    if (days.length && !days.includes(clock.day)) return false;
    if (list(s.weekdays).length && !list(s.weekdays).includes(clock.weekday)) return false;
    const a = minutesOf(s.timeStart || s.time_start);
    const b = minutesOf(s.timeEnd || s.time_end);
    if (a === undefined || b === undefined) return false;
    const now = clock.minutes;
    if (a !== null && b !== null && !(a <= b ? now >= a && now <= b : now >= a || now <= b)) return false;
    if (a !== null && b === null && now < a) return false;
    if (a === null && b !== null && now > b) return false;
    const mode = s.birthdayMode || s.birthday_mode || 'off';
    if (mode !== 'off') {
      const bd = String((customer && customer.birthday) || '').trim();
      let m = /^\d{4}-(\d{1,2})-(\d{1,2})/.exec(bd);
      let month;
      let day;
      if (m) [month, day] = [+m[1], +m[2]];
      else if ((m = /^(\d{1,2})[/-](\d{1,2})/.exec(bd))) [day, month] = [+m[1], +m[2]];
      else return false;
      if (mode === 'month' && month !== clock.month) return false;
      if (mode === 'day' && (month !== clock.month || day !== clock.day)) return false;
    }
    return true;
  }

  comboUnitPrice(v, gross) {
    if (v.type === 'fixed') return Number(v.value) || 0;
    if (v.type === 'amount') return Math.max(0, gross - (Number(v.value) || 0));
    if (v.type === 'pct') return round((gross * (100 - (Number(v.value) || 0))) / 100);
    return gross;
  }

  // The order under the promotions kept on it. A kept promotion can stop applying (its hour passed, a
  // line went); the order then shows without it rather than failing every read of the floor.
  priceKept(order) {
    const sel = this.selections(order);
    try {
      return this.price(order, sel);
    } catch (err) {
      if (!err.httpError) throw err;
      return { ...this.price(order, { ...sel, voucher_id: null, line_vouchers: {}, selected_combos: [] }), stale_promotion: err.message };
    }
  }

  // Prices an order under a selection of promotions; a selection that does not apply is refused
  // with a 400 naming it, so a preview or payment never silently drops what the cashier chose.
  price(order, sel) {
    if (order.channel === 'retail' || sel.retail) return this.priceRetail(order, sel);
    const lines = this.activeLines(order);
    const subtotal = lines.reduce((s, l) => s + l.unit_price * l.qty, 0);
    const customer = sel.customer || null;
    const lineVoucherAmounts = {};
    let productPromos = 0;
    for (const [lineId, voucherId] of Object.entries(sel.line_vouchers || {})) {
      const line = lines.find((l) => l.id === lineId);
      if (!line) fail(400, `Dòng ${lineId} không có trong hóa đơn`);
      const v = this.voucher(voucherId);
      if (!v) fail(400, `Không tìm thấy CTKM ${voucherId}`);
      const applies = line.sku_id && (v.scope === 'all_sku' || (v.scope === 'sku' && v.sku_id === line.sku_id && (!v.lot_no || v.lot_no === line.lot_no)));
      if (!applies || !this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `CTKM "${v.name}" không áp dụng cho ${line.name}`);
      const base = line.unit_price * line.qty;
      const amount = v.type === 'pct' ? Math.floor((base * v.value) / 100) : Math.min(base, v.value * line.qty);
      lineVoucherAmounts[lineId] = amount;
      productPromos += amount;
    }
    const combos = [];
    const comboShares = {};
    for (const comboId of sel.selected_combos || []) {
      const v = this.voucher(comboId);
      if (!v || v.scope !== 'combo') fail(400, `Không tìm thấy combo ${comboId}`);
      if (!this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `Combo "${v.name}" đang không áp dụng`);
      const cfg = v.scope_config || {};
      const qty = Math.trunc(Number(cfg.qty) || 0);
      const skus = Array.isArray(cfg.skus) ? cfg.skus : [];
      const groups = Array.isArray(cfg.groups) ? cfg.groups : [];
      const units = [];
      for (const l of lines) {
        if (!l.sku_id || lineVoucherAmounts[l.id]) continue;
        const s = this.sku(l.sku_id);
        if (!s || !(skus.includes(s.id) || (groups.length && groups.includes(s.category)))) continue;
        for (let i = 0; i < l.qty; i++) units.push({ price: l.unit_price, line: l.id });
      }
      const { count, discount } = this.pairLooseUnits(v, qty, units, comboShares);
      combos.push({ id: v.id, name: v.name, count, discount });
      productPromos += discount;
    }
    let voucherAmount = 0;
    if (sel.voucher_id) {
      const v = this.voucher(sel.voucher_id);
      if (!v || v.scope !== 'order') fail(400, `Không tìm thấy CTKM ${sel.voucher_id}`);
      if (!this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `CTKM "${v.name}" đang không áp dụng`);
      if (subtotal < (Number(v.min_total) || 0)) fail(400, `CTKM "${v.name}" cần hóa đơn từ ${money(v.min_total)}`);
      const base = Math.max(0, subtotal - productPromos);
      if (v.type === 'pct') voucherAmount = Math.floor((base * v.value) / 100);
      else if (v.type === 'amount' || v.type === 'fixed') voucherAmount = Math.min(base, Number(v.value) || 0);
      if (v.max_discount) voucherAmount = Math.min(voucherAmount, Number(v.max_discount));
    }
    const manual = Math.max(0, round(sel.manual || 0));
    const discount = Math.min(subtotal, manual + voucherAmount + productPromos);
    const total = Math.max(0, subtotal - discount);
    // The customer's perk is taken through the order's manual discount (the till sets it when the
    // customer is picked); it is reported here, not deducted a second time.
    let perk = 0;
    if (customer) {
      const pv = Number(customer.perk_value) || 0;
      if (customer.perk_type === 'pct') perk = Math.floor((subtotal * pv) / 100);
      else if (customer.perk_type === 'amount' || customer.perk_type === 'cash') perk = Math.min(subtotal, pv);
      else if (customer.perk_type === 'free') perk = subtotal;
      perk = Math.min(perk, manual);
    }
    const { vat, rate } = this.vatOf(lines, subtotal, total);
    // What each line was paid: its amount after its own promotion and its part of a combo, less its
    // part of the bill's discounts (order voucher, manual discount) by that amount. The lines add up
    // to the total, so a return never refunds more than the bill took.
    const after = lines.map((l) => Math.max(0, l.unit_price * l.qty - (lineVoucherAmounts[l.id] || 0) - (comboShares[l.id] || 0)));
    const billPart = shareOut(Math.max(0, after.reduce((s, x) => s + x, 0) - total), after);
    const linePaid = {};
    lines.forEach((l, i) => { linePaid[l.id] = after[i] - billPart[i]; });
    return {
      subtotal, manual, voucher: voucherAmount, product_promos: productPromos, customer_perk: perk,
      line_vouchers: lineVoucherAmounts, combos, discount, total, vat_amount: vat, vat_rate: rate, line_paid: linePaid,
    };
  }

  // A retail cart, priced as the counter prices it, so that the till's estimate, the preview and the
  // checkout agree: combos first (the lines that form each combo, by their combo id; combos named
  // without their lines pair the loose units that qualify), then each line's own promotion (a
  // buy-x-get-1 gives whole units at the SKU's price; an amount off "all_sku" counts once per line;
  // under the voucher's minimum it gives nothing), then the order voucher on the lines without a
  // promotion (nothing when the bill after lines is under its minimum), then the customer's perk on
  // what is left of them, then the manual discount. A voucher's maximum discount caps what it gives.
  // A promotion that does not apply at all (unknown, expired, another SKU) is refused with a 400.
  // Loose units of a combo's products ({price, line}), dearest first, taken qty at a time: how many
  // combos they make and their discount, each combo's price shared by the units that formed it, by
  // their prices (added to shares by line); formed(line) hears of each such line.
  pairLooseUnits(v, qty, units, shares, formed = () => {}) {
    const count = qty > 0 ? Math.floor(units.length / qty) : 0;
    if (!count) fail(400, `Combo "${v.name}" cần ${qty} sản phẩm phù hợp trong hóa đơn`);
    units.sort((a, b) => b.price - a.price);
    let discount = 0;
    for (let c = 0; c < count; c++) {
      const group = units.slice(c * qty, c * qty + qty);
      const gross = group.reduce((t, x) => t + x.price, 0);
      const off = Math.max(0, gross - this.comboUnitPrice(v, gross));
      discount += off;
      shareOut(off, group.map((u) => u.price)).forEach((part, i) => {
        shares[group[i].line] = (shares[group[i].line] || 0) + part;
        formed(group[i].line);
      });
    }
    return { count, discount };
  }

  priceRetail(order, sel) {
    const lines = this.activeLines(order);
    const gross = (l) => l.unit_price * l.qty;
    const subtotal = lines.reduce((s, l) => s + gross(l), 0);
    const customer = sel.customer || null;
    const capped = (v, amount) => (Number(v.max_discount) > 0 ? Math.min(amount, Number(v.max_discount)) : amount);
    const skuPrice = (l) => {
      const s = l.sku_id ? this.sku(l.sku_id) : null;
      if (l.base_price !== undefined && l.base_price !== null) return l.base_price;
      return s ? saleOf(s.price, s) : l.unit_price;
    };
    // Combos.
    const comboShares = {};
    const combos = [];
    const inCombo = new Set();
    const groups = new Map();
    for (const l of lines) {
      if (!l.combo_id) continue;
      inCombo.add(l.id);
      if (!groups.has(l.combo_id)) groups.set(l.combo_id, []);
      groups.get(l.combo_id).push(l);
    }
    const comboVoucher = (id) => {
      const v = this.voucher(id);
      if (!v || v.scope !== 'combo') fail(400, `Không tìm thấy combo ${id}`);
      if (!this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `Combo "${v.name}" đang không áp dụng`);
      return v;
    };
    const addCombo = (v, count, discount) => {
      const known = combos.find((c) => c.id === v.id);
      if (known) {
        known.count += count;
        known.discount += discount;
      } else combos.push({ id: v.id, name: v.name, count, discount });
    };
    for (const [comboId, group] of groups) {
      const v = comboVoucher(comboId.split('#')[0]);
      const per = group.map((l) => Math.max(0, Math.trunc(Number(l.combo_per) || 0)));
      const grossPer = group.reduce((s, l, i) => s + skuPrice(l) * per[i], 0);
      const count = per[0] > 0 ? Math.floor(group[0].qty / per[0]) : 0;
      const off = (grossPer - this.comboUnitPrice(v, grossPer)) * count;
      addCombo(v, count, off);
      shareOut(Math.max(0, off), group.map(gross)).forEach((part, i) => {
        comboShares[group[i].id] = (comboShares[group[i].id] || 0) + part;
      });
    }
    const named = new Set([...groups.keys()].map((k) => k.split('#')[0]));
    for (const comboId of sel.selected_combos || []) {
      if (named.has(comboId)) continue;
      // Named without its lines (an older till): the loose units that qualify are paired.
      const v = comboVoucher(comboId);
      const cfg = v.scope_config || {};
      const qty = Math.trunc(Number(cfg.qty) || 0);
      const skus = Array.isArray(cfg.skus) ? cfg.skus : [];
      const cats = Array.isArray(cfg.groups) ? cfg.groups : [];
      const units = [];
      for (const l of lines) {
        if (!l.sku_id || inCombo.has(l.id) || (sel.line_vouchers || {})[l.id]) continue;
        const s = this.sku(l.sku_id);
        if (!s || !(skus.includes(s.id) || (cats.length && cats.includes(s.category)))) continue;
        for (let i = 0; i < l.qty; i++) units.push({ price: l.unit_price, line: l.id });
      }
      const { count, discount } = this.pairLooseUnits(v, qty, units, comboShares, (line) => inCombo.add(line));
      addCombo(v, count, discount);
    }
    const comboDiscount = combos.reduce((t, c) => t + c.discount, 0);
    // Each line's own promotion; the lines without one (and not in a combo) are the eligible base.
    const lineVoucherAmounts = {};
    let lineDiscount = 0;
    let eligible = 0;
    for (const l of lines) {
      if (inCombo.has(l.id)) continue;
      const voucherId = (sel.line_vouchers || {})[l.id];
      let amount = 0;
      if (voucherId) {
        const v = this.voucher(voucherId);
        if (!v) fail(400, `Không tìm thấy CTKM ${voucherId}`);
        const applies = l.sku_id && (v.scope === 'all_sku' || (v.scope === 'sku' && v.sku_id === l.sku_id && (!v.lot_no || v.lot_no === l.lot_no)));
        if (!applies || !this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `CTKM "${v.name}" không áp dụng cho ${l.name}`);
        const g = gross(l);
        if (g > 0) {
          if (v.type === 'buy_x_get_1') {
            const n = Math.min(1000000, Math.max(1, round(Number(v.value) || 0)));
            amount = Math.floor(l.qty / (n + 1)) * skuPrice(l);
          } else if (g >= (Number(v.min_total) || 0)) {
            if (v.type === 'pct') amount = Math.floor((g * (Number(v.value) || 0)) / 100);
            else amount = (Number(v.value) || 0) * (v.scope === 'sku' ? l.qty : 1);
          }
          amount = Math.min(g, Math.max(0, capped(v, amount)));
        }
        if (amount > 0) lineVoucherAmounts[l.id] = amount;
      }
      lineDiscount += amount;
      if (amount <= 0) eligible += gross(l);
    }
    const afterLines = Math.max(0, subtotal - lineDiscount - comboDiscount);
    // The order voucher on the eligible base, once the bill after lines reaches its minimum.
    let voucherAmount = 0;
    if (sel.voucher_id) {
      const v = this.voucher(sel.voucher_id);
      if (!v || v.scope !== 'order') fail(400, `Không tìm thấy CTKM ${sel.voucher_id}`);
      if (!this.voucherUsable(v, customer, new Date(), order.branch_id, sel.staff_id ?? null)) fail(400, `CTKM "${v.name}" đang không áp dụng`);
      if (afterLines >= (Number(v.min_total) || 0) && eligible > 0 && v.type !== 'buy_x_get_1') {
        voucherAmount = v.type === 'pct' ? Math.floor((eligible * (Number(v.value) || 0)) / 100) : Number(v.value) || 0;
        voucherAmount = Math.min(eligible, Math.max(0, capped(v, voucherAmount)));
      }
    }
    // The customer's perk on what is left of the eligible base.
    let perk = 0;
    const perkBase = Math.max(0, eligible - voucherAmount);
    if (customer && perkBase > 0) {
      const pv = Number(customer.perk_value) || 0;
      if (customer.perk_type === 'pct') perk = Math.floor((perkBase * pv) / 100);
      else if (customer.perk_type === 'amount' || customer.perk_type === 'cash') perk = pv;
      perk = Math.min(perkBase, Math.max(0, perk));
    }
    const beforeManual = Math.max(0, afterLines - voucherAmount - perk);
    const manual = Math.max(0, round(sel.manual || 0));
    const total = Math.max(0, beforeManual - manual);
    const productPromos = lineDiscount + comboDiscount;
    const discount = subtotal - total;
    const { vat, rate } = this.vatOf(lines, subtotal, total);
    const after = lines.map((l) => Math.max(0, gross(l) - (lineVoucherAmounts[l.id] || 0) - (comboShares[l.id] || 0)));
    const billPart = shareOut(Math.max(0, after.reduce((t, x) => t + x, 0) - total), after);
    const linePaid = {};
    lines.forEach((l, i) => { linePaid[l.id] = after[i] - billPart[i]; });
    return {
      subtotal, manual, voucher: voucherAmount, product_promos: productPromos, customer_perk: perk,
      line_vouchers: lineVoucherAmounts, combos, discount, total, vat_amount: vat, vat_rate: rate, line_paid: linePaid,
    };
  }

  // VAT contained in the total (prices include VAT), spread over the lines by their share.
  vatOf(lines, gross, total) {
    const paid = lines.filter((l) => l.unit_price * l.qty > 0);
    const rates = [...new Set(paid.map((l) => l.vat_rate || 0))];
    if (gross <= 0 || total <= 0) return { vat: 0, rate: rates.length === 1 ? rates[0] : 0 };
    let spent = 0;
    let vat = 0;
    paid.forEach((l, i) => {
      const share = i === paid.length - 1 ? total - spent : round((l.unit_price * l.qty * total) / gross);
      spent += share;
      if (l.vat_rate > 0) vat += share - round(share / (1 + l.vat_rate / 100));
    });
    return { vat, rate: rates.length === 1 ? rates[0] : 0 };
  }

  paymentsOf(order) { return this.payments.filter((p) => p.order_id === order.id); }
  paidTotal(order) { return this.paymentsOf(order).reduce((s, p) => s + p.amount - (p.change || 0), 0); }

  // ---- orders

  newOrder(branchId, table, { channel = 'dine_in', source = 'cashier', user = null, at = nowIso() } = {}) {
    const branch = this.branch(branchId);
    this.billSeq[branchId] = (this.billSeq[branchId] || 0) + 1;
    const id = `ord-${++this.seq.order}`;
    const order = {
      id, branch_id: branchId, bill_no: `${branch.code}-${String(this.billSeq[branchId]).padStart(5, '0')}`,
      table_id: table ? table.id : null, table_code: table ? table.code : '', channel, source, status: 'open', version: 1,
      created_at: at, updated_at: at, paid_at: null, cashier: user ? user.name : '', created_by: user ? user.id : null,
      customer: null, discount: 0, voucher_id: null, line_vouchers: {}, selected_combos: [], note: '',
      items: [], prebill_printed: false, return_status: 'NONE', invoice: null, shift_id: null,
      final_total: 0, final_vat: 0,
    };
    this.orders.set(id, order);
    return order;
  }

  // Checks the items of a save without changing anything. Gives the lines to add and the items
  // refused, each with its index in the request.
  planItems(branchId, items, { source, securityPin }) {
    const add = [];
    const skipped = [];
    let needsPin = false;
    items.forEach((item, index) => {
      if (item === null || typeof item !== 'object' || Array.isArray(item)) fail(400, `items[${index}] phải là đối tượng`);
      const menuId = item.menu_item_id;
      const skuId = item.sku_id;
      if ((menuId === undefined) === (skuId === undefined)) fail(400, `items[${index}] cần đúng một trong "menu_item_id" hoặc "sku_id"`);
      if (menuId !== undefined && (typeof menuId !== 'string' || !menuId)) fail(400, `items[${index}].menu_item_id phải là chuỗi`);
      if (skuId !== undefined && (typeof skuId !== 'string' || !skuId)) fail(400, `items[${index}].sku_id phải là chuỗi`);
      if (!Number.isInteger(item.qty) || item.qty < 1 || item.qty > 999) fail(400, `items[${index}].qty phải là số nguyên từ 1 đến 999`);
      if (item.note !== undefined && item.note !== null && typeof item.note !== 'string') fail(400, `items[${index}].note phải là chuỗi`);
      if (item.price !== undefined && item.price !== null && (typeof item.price !== 'number' || !Number.isFinite(item.price) || item.price < 0)) {
        fail(400, `items[${index}].price phải là số không âm`);
      }
      const mods = item.mods === undefined || item.mods === null ? [] : item.mods;
      if (!Array.isArray(mods) || mods.some((m) => m === null || typeof m !== 'object' || typeof m.name !== 'string')) {
        fail(400, `items[${index}].mods phải là danh sách {"name","price"}`);
      }
      let base;
      let line;
      if (menuId !== undefined) {
        const m = this.menuItem(menuId);
        if (!m) return skipped.push({ index, menu_item_id: menuId, reason: 'Món không còn trong thực đơn' });
        if (!m.available) return skipped.push({ index, menu_item_id: menuId, reason: `${m.name} đang tạm hết` });
        const chosen = [];
        for (const mod of mods) {
          const k = m.modifiers.find((x) => x.name === mod.name) || this.kioskChoice(m, mod);
          if (!k) return skipped.push({ index, menu_item_id: menuId, reason: `${m.name}: tuỳ chọn "${mod.name}" không còn` });
          chosen.push({ name: k.name, price: k.price, group: k.group });
        }
        // The guests' kiosk names a combo's components by the menu item each stands for.
        const combo = item.combo === undefined || item.combo === null ? [] : item.combo;
        if (!Array.isArray(combo) || combo.some((c) => c === null || typeof c !== 'object' || typeof c.ref_item_id !== 'string')) {
          fail(400, `items[${index}].combo phải là danh sách {"ref_item_id","note"}`);
        }
        const parts = [];
        for (const c of combo) {
          const part = this.comboPart(m, c.ref_item_id);
          if (!part) return skipped.push({ index, menu_item_id: menuId, reason: `${m.name}: món trong combo "${c.ref_item_id}" không còn` });
          parts.push({ ref_item_id: c.ref_item_id, name: part.name, price: part.price, note: typeof c.note === 'string' ? wholeChars(c.note.trim(), 200) : '' });
        }
        base = m.sale_price;
        line = {
          menu_item_id: m.id, sku_id: null, name: m.name, base_price: m.sale_price, mods: chosen,
          station: m.station || 'kitchen', vat_rate: m.vat_rate || 0, image: m.image_url, emoji: m.emoji, sla_minutes: m.sla_minutes || 10,
        };
        if (parts.length) line.combo = parts;
        line.unit_price = base + chosen.reduce((s, x) => s + x.price, 0) + parts.reduce((s, x) => s + x.price, 0);
      } else {
        const s = this.sku(skuId);
        if (!s || !s.channels.includes('fnb_retail')) return skipped.push({ index, sku_id: skuId, reason: 'Sản phẩm không bán tại bàn' });
        const stock = this.skuStock.get(s.id) || 0;
        const alreadyPlanned = add.filter((a) => a.sku_id === s.id).reduce((t, a) => t + a.qty, 0);
        if (stock < alreadyPlanned + item.qty) return skipped.push({ index, sku_id: skuId, reason: `${s.name} chỉ còn ${stock} ${s.unit}` });
        base = counterPrice(this.state.data, branchId, s, 'fnb_retail');
        line = {
          menu_item_id: null, sku_id: s.id, name: s.name, base_price: base, mods: [], station: 'retail',
          vat_rate: s.vat || 0, image: s.image, emoji: s.emoji, sla_minutes: 0,
        };
        line.unit_price = base;
      }
      if (item.price !== undefined && item.price !== null && round(item.price) !== line.unit_price) {
        needsPin = true;
        line.unit_price = round(item.price);
        line.price_override = true;
      }
      line.qty = item.qty;
      line.note = wholeChars((item.note || '').trim(), 500);
      line.source = source;
      add.push(line);
    });
    if (needsPin && !this.pinHolder(branchId, securityPin, 'pos.price')) {
      fail(403, 'Đổi giá món cần PIN của quản lý');
    }
    return { add, skipped };
  }

  // A choice the guests' kiosk sends as {"group", "name"}: an option of the item's option groups
  // (by the group's name), or an add-on (group "__addon__"). Unavailable ones are not offered.
  kioskChoice(m, mod) {
    const priceOf = (o) => Math.trunc(Number(o.sale_price ?? o.price) || 0);
    if (mod.group === '__addon__') {
      const a = (m.addons || []).find((x) => x && x.name === mod.name && x.available !== false);
      return a ? { name: a.name, price: priceOf(a), group: '__addon__' } : null;
    }
    const g = (m.option_groups || []).find((x) => x && x.name === mod.group && x.mode !== 'combo');
    const o = g && (g.options || []).find((x) => x && x.name === mod.name && x.available !== false);
    return o ? { name: o.name, price: priceOf(o), group: g.name } : null;
  }

  // A component of the item's combo groups standing for this menu item.
  comboPart(m, refItemId) {
    for (const g of m.option_groups || []) {
      if (!g || g.mode !== 'combo') continue;
      const o = (g.options || []).find((x) => x && String(x.ref_item_id || '') === refItemId && x.available !== false);
      if (o) return { name: o.name, price: Math.trunc(Number(o.sale_price ?? o.price) || 0) };
    }
    return null;
  }

  saveOrder(branchId, user, body) {
    const items = body.items;
    if (!Array.isArray(items)) fail(400, '"items" phải là danh sách');
    // A guest device's send carries its request id; the lines it adds keep it, so a retry after a lost
    // reply adds nothing and answers with the order that took them.
    let requestId = null;
    if (body.request_id !== undefined && body.request_id !== null) {
      if (typeof body.request_id !== 'string' || !body.request_id || body.request_id.length > 120) fail(400, '"request_id" phải là chuỗi (tối đa 120 ký tự)');
      requestId = body.request_id;
      for (const o of this.orders.values()) {
        if (o.branch_id !== branchId) continue;
        const taken = o.items.filter((l) => l.request_id === requestId);
        if (!taken.length) continue;
        const view = this.orderView(o);
        const takenIds = new Set(taken.map((l) => l.id));
        view.items = [...view.items.filter((l) => takenIds.has(l.id)), ...view.items.filter((l) => !takenIds.has(l.id))];
        return { ...view, skipped_items: [], added_item_ids: taken.map((l) => l.id), idempotent_replay: true };
      }
    }
    const source = body.source === 'customer_tablet' ? 'customer_tablet' : 'cashier';
    const channel = body.channel === 'takeaway' ? 'takeaway' : 'dine_in';
    let table = null;
    if (body.table_id !== undefined && body.table_id !== null && body.table_id !== '') {
      if (typeof body.table_id !== 'string') fail(400, '"table_id" phải là chuỗi');
      table = this.table(branchId, body.table_id);
      if (!table) fail(404, `Không tìm thấy bàn ${body.table_id}`);
    } else if (channel === 'dine_in') {
      fail(400, 'Thiếu "table_id"');
    }
    let order = null;
    if (body.id !== undefined && body.id !== null && body.id !== '') {
      if (typeof body.id !== 'string') fail(400, '"id" phải là chuỗi');
      order = this.requireOrder(branchId, body.id);
      // An order closed because every line was cancelled opens again when the till goes on adding
      // to it, as long as its table has not started another one.
      const reopen = order.status === 'void' && order.closed_reason === 'all_items_cancelled'
        && (!table || order.table_id === table.id) && !(order.table_id && this.mainOrderOf(branchId, order.table_id));
      if (!reopen) this.requireOpen(order);
      if (table && order.table_id !== table.id) fail(409, `Hóa đơn ${order.bill_no} đã chuyển sang bàn ${order.table_code}`);
      if (body.expected_version !== undefined && body.expected_version !== order.version) {
        fail(409, 'Hóa đơn vừa được thay đổi trên thiết bị khác, hãy tải lại');
      }
    } else if (table) {
      order = this.mainOrderOf(branchId, table.id) || null;
    }
    const plan = this.planItems(branchId, items, { source, securityPin: body.security_pin });

    if (order && order.status !== 'open' && plan.add.length) {
      order.status = 'open';
      order.closed_reason = null;
    }
    const created = !order && plan.add.length > 0;
    if (created) order = this.newOrder(branchId, table, { channel, source, user });
    if (!order) return { id: null, bill_no: null, discount: 0, items: [], skipped_items: plan.skipped };

    const at = nowIso();
    const added = plan.add.map((l) => ({
      id: `li-${++this.seq.line}`, order_id: order.id, ...l,
      status: 'pending_confirm', created_at: at, sent_at: null, cancel_reason: null, kds_dismissed: false,
      added_by: user ? user.name : 'Khách',
      ...(requestId ? { request_id: requestId } : {}),
    }));
    for (const l of added) {
      order.items.push(l);
      this.lineIndex.set(l.id, order);
      if (l.sku_id) this.skuStock.set(l.sku_id, (this.skuStock.get(l.sku_id) || 0) - l.qty);
    }
    if (added.length) this.touch(order);
    if (!order.cashier && user) order.cashier = user.name;
    // A guest who checked in at the kiosk names the order's customer, unless the till already chose one.
    if (source === 'customer_tablet' && body.customer && typeof body.customer === 'object' && !Array.isArray(body.customer) && !order.customer) {
      order.customer = body.customer;
    }

    if (added.length) {
      const guest = source === 'customer_tablet';
      const summary = { id: order.id, order_id: order.id, table_id: order.table_id, table_code: order.table_code, channel: order.channel };
      if (created) {
        this.emit(branchId, 'order:new', { ...summary, source, pendingConfirm: guest, order: { ...summary, source } });
      }
      if (guest) {
        this.emit(branchId, 'order:customer_pending', { ...summary, item_ids: added.map((l) => l.id) });
        this.emit(branchId, 'order:pending', { ...summary, item_count: added.length, order: { id: order.id, table_id: order.table_id } });
      }
      this.emitOrder(order, created ? 'created' : 'items_added');
      if (order.table_id) this.emitTable(branchId, order.table_id, 'order_saved');
    }
    // The lines this save added lead the reply's list, in the order they were sent: the till pairs its
    // unsaved lines with the reply's lines it does not know yet, by position, and lines another device
    // added meanwhile must not come first.
    const view = this.orderView(order);
    const addedIds = new Set(added.map((l) => l.id));
    view.items = [...view.items.filter((l) => addedIds.has(l.id)), ...view.items.filter((l) => !addedIds.has(l.id))];
    return { ...view, skipped_items: plan.skipped, added_item_ids: added.map((l) => l.id) };
  }

  // Sends waiting lines to the kitchen: all of them for an empty id list, else exactly those named.
  confirm(branchId, order, itemIds) {
    this.requireOpen(order);
    let lines;
    if (!itemIds.length) {
      lines = order.items.filter((l) => l.status === 'pending_confirm');
    } else {
      lines = itemIds.map((id) => {
        const l = order.items.find((x) => x.id === id);
        if (!l) fail(404, `Không tìm thấy món ${id} trong hóa đơn`);
        if (l.status !== 'pending_confirm') fail(409, `${l.name} không còn chờ xác nhận (${l.status})`);
        return l;
      });
    }
    if (!lines.length) return this.orderView(order);
    const at = nowIso();
    for (const l of lines) {
      l.status = 'new';
      l.sent_at = at;
    }
    this.touch(order);
    this.queueKitchenTickets(order, lines);
    const guestLines = lines.filter((l) => l.source === 'customer_tablet');
    const summary = { id: order.id, order_id: order.id, table_id: order.table_id, table_code: order.table_code };
    this.emit(branchId, 'order:item', {
      ...summary, items: lines.map((l) => ({ id: l.id, name: l.name, qty: l.qty, station: l.station, status: l.status })),
    });
    this.emit(branchId, 'kds:refresh', { reason: 'items_sent', order_id: order.id });
    if (guestLines.length) {
      this.emit(branchId, 'order:confirmed', { ...summary, item_ids: guestLines.map((l) => l.id) });
      this.emit(branchId, 'order:pending', { ...summary, confirmed: true, order: { id: order.id, table_id: order.table_id } });
    }
    this.emitOrder(order, 'confirmed');
    if (order.table_id) this.emitTable(branchId, order.table_id, 'items_sent');
    return this.orderView(order);
  }

  reject(branchId, user, order, itemIds, reason) {
    this.requireOpen(order);
    const lines = itemIds.map((id) => {
      const l = order.items.find((x) => x.id === id);
      if (!l) fail(404, `Không tìm thấy món ${id} trong hóa đơn`);
      if (l.status !== 'pending_confirm') fail(409, `${l.name} không còn chờ xác nhận (${l.status})`);
      return l;
    });
    this.cancelLines(order, lines, reason, user);
    const summary = { id: order.id, order_id: order.id, table_id: order.table_id, table_code: order.table_code };
    this.emit(branchId, 'order:rejected', { ...summary, item_ids: itemIds, reason });
    this.emit(branchId, 'order:pending', { ...summary, rejected: true, order: { id: order.id, table_id: order.table_id } });
    this.afterCancel(order, 'items_rejected');
    return this.orderView(order);
  }

  // Whether cancelling these lines needs authority, and whose: the caller's own permission, else
  // the PIN of someone of the branch who holds it.
  authoriseCancel(branchId, user, lines, pin) {
    const needing = lines.filter((l) => l.status !== 'pending_confirm');
    if (!needing.length) return;
    const perm = needing.some((l) => MADE.has(l.status)) ? 'void.made' : 'void';
    if (can(user, perm)) return;
    if (pin === undefined || pin === null || pin === '') {
      fail(403, perm === 'void.made' ? 'Cần PIN người có quyền xóa món đã chế biến' : 'Cần PIN người có quyền hủy món', { code: 'manager_pin_required' });
    }
    if (!this.pinHolder(branchId, pin, perm)) fail(403, 'Mã PIN không đúng hoặc không có quyền hủy món');
  }

  cancelLines(order, lines, reason, user) {
    const at = nowIso();
    for (const l of lines) {
      if (l.sku_id) this.skuStock.set(l.sku_id, (this.skuStock.get(l.sku_id) || 0) + l.qty);
      l.previous_status = l.status;
      l.status = 'cancelled';
      l.cancel_reason = reason;
      l.cancelled_at = at;
      l.cancelled_by = user ? user.name : '';
    }
    for (const [lineId] of Object.entries(order.line_vouchers)) {
      if (lines.some((l) => l.id === lineId)) delete order.line_vouchers[lineId];
    }
    this.touch(order);
  }

  // An order left without a line and without money is closed, so its table frees itself.
  afterCancel(order, reason) {
    const branchId = order.branch_id;
    if (!this.activeLines(order).length && this.paidTotal(order) === 0) {
      order.status = 'void';
      order.closed_reason = 'all_items_cancelled';
    }
    this.emit(branchId, 'kds:refresh', { reason, order_id: order.id });
    this.emitOrder(order, reason);
    if (order.table_id) this.emitTable(branchId, order.table_id, reason);
  }

  // ---- kitchen display

  // The board's tickets: every line the kitchen has, and the ones cancelled while the kitchen still
  // had them (so the cook stops and dismisses them), of open, paid and voided bills.
  kdsTickets(branchId) {
    const out = [];
    const zoneOf = (t) => (t ? `${t.zone} / ${t.code}` : '');
    const onBoard = (l) => KITCHEN.has(l.status)
      || (l.status === 'cancelled' && !!l.sent_at && KITCHEN.has(l.previous_status) && l.previous_status !== 'served');
    for (const o of this.orders.values()) {
      if (o.branch_id !== branchId || !['open', 'paid', 'void'].includes(o.status)) continue;
      const table = o.table_id ? this.table(branchId, o.table_id) : null;
      for (const l of o.items) {
        if (!onBoard(l) || l.kds_dismissed || l.station === 'retail') continue;
        out.push({
          id: l.id, order_id: o.id, bill_no: o.bill_no, station: l.station, name: l.name, qty: l.qty, status: l.status,
          sla_minutes: l.sla_minutes, note: l.note, mods: l.mods.map((m) => ({ name: m.name })),
          table_code: o.table_code || 'Mang đi', table_path: zoneOf(table), created_at: l.sent_at, emoji: l.emoji,
        });
      }
    }
    return out.sort((a, b) => String(a.created_at).localeCompare(String(b.created_at)));
  }

  // ---- print jobs

  printersOf(branchId) { return (this.state.data.printers || []).filter((p) => p.branch_id === branchId); }

  // A printer as the server reports it: the registry, and with `live` the state the hardware agent
  // reports ("ok", "warn" for low paper, "error" when it is unreachable) and its description.
  printerView(p, live) {
    const view = {
      id: p.id, label: p.label || '', name: p.name, type: p.type, output: p.output || p.type, stations: p.stations,
      connection: p.connection, ip: p.ip || '', port: p.port === undefined ? '' : p.port, systemName: p.systemName || '',
      owner_device_name: p.owner_device_name || '', attached_to_me: p.attached_to_me !== false, paper_width: p.paper_width,
      online: p.status !== 'offline',
      queued: this.jobs.filter((j) => j.printer_id === p.id && (j.status === 'queued' || j.status === 'printing')).length,
    };
    if (live) {
      view.state = PRINTER_STATES[p.status] || 'error';
      view.statusText = p.status_text !== undefined ? p.status_text : (PRINTER_TEXTS[p.status] || '');
    }
    return view;
  }

  queueJob(branchId, { type, title, payload, content, printer }) {
    const at = nowIso();
    const job = {
      id: `pj-${++this.seq.job}`, branch_id: branchId, type, title, status: 'queued', printer_id: printer ? printer.id : null,
      printer_name: printer ? printer.name : '', payload, content, created_at: at, updated_at: at, error: '', attempts: 0,
      // What a designed template was filled with (GET /__sandbox/print/jobs/:id/render).
      render: this.lastRender && this.lastRender.text === content ? this.lastRender : null,
    };
    this.lastRender = null;
    this.jobs.push(job);
    if (this.printConfig.auto) this.scheduleJob(job);
    return job;
  }

  scheduleJob(job) {
    const step = Math.max(10, Number(this.printConfig.step_ms) || 600);
    const t = setTimeout(() => {
      this.timers.delete(t);
      if (job.status === 'queued') {
        this.moveJob(job, 'printing');
        this.scheduleJob(job);
      } else if (job.status === 'printing') {
        const printer = (this.state.data.printers || []).find((p) => p.id === job.printer_id);
        if (printer && printer.status === 'offline') {
          this.moveJob(job, 'failed', 'Mất kết nối với máy in');
        } else if (this.printConfig.fail_next > 0) {
          this.printConfig.fail_next -= 1;
          this.moveJob(job, 'failed', 'Máy in không phản hồi (hết giấy hoặc mất kết nối)');
        } else {
          this.moveJob(job, 'printed');
        }
      }
    }, step);
    if (t.unref) t.unref();
    this.timers.add(t);
  }

  // Moves a job one state on; printed and failed are announced to the branch.
  moveJob(job, status, error = '') {
    job.status = status;
    job.updated_at = nowIso();
    job.error = status === 'failed' ? error || 'In thất bại' : '';
    if (status === 'printing') job.attempts += 1;
    const payload = job.payload || {};
    const event = { id: job.id, job_id: job.id, type: job.type, status, error: job.error, payment_id: payload.payment_id || null, order_id: payload.order_id || null, payload };
    if (status === 'printed') this.emit(job.branch_id, 'print:done', event);
    if (status === 'failed') this.emit(job.branch_id, 'print:failed', event);
  }

  jobView(job) {
    const { content, render, ...rest } = job;
    return { ...rest, preview: content };
  }

  requeueJob(job) {
    job.status = 'queued';
    job.error = '';
    job.updated_at = nowIso();
    if (this.printConfig.auto) this.scheduleJob(job);
  }

  queueKitchenTickets(order, lines) {
    const printers = this.printersOf(order.branch_id).filter((p) => p.type === 'kitchen');
    const byPrinter = new Map();
    for (const l of lines) {
      const p = printers.find((x) => x.stations.includes(l.station));
      if (!p) continue;
      if (!byPrinter.has(p.id)) byPrinter.set(p.id, { printer: p, lines: [] });
      byPrinter.get(p.id).lines.push(l);
    }
    for (const { printer, lines: ls } of byPrinter.values()) {
      const designed = renderKitchenTicket((this.settings() || {}).print_config, {
        order, table: order.table_id ? this.table(order.branch_id, order.table_id) : null,
        station: (printer.stations || [])[0] || '', lines: ls, staff: order.cashier,
      });
      this.lastRender = designed;
      const content = designed ? designed.text : [`PHIẾU BẾP · Bàn ${order.table_code || 'Mang đi'}`, `#${order.bill_no}`, ...ls.map((l) => `${l.qty} x ${l.name}${l.mods.length ? ` (${l.mods.map((m) => m.name).join(', ')})` : ''}${l.note ? ` — ${l.note}` : ''}`)].join('\n');
      this.queueJob(order.branch_id, {
        type: 'kitchen_ticket', title: `Phiếu bếp ${order.bill_no} · Bàn ${order.table_code}`, printer,
        payload: { order_id: order.id, bill_no: order.bill_no, item_ids: ls.map((l) => l.id) }, content,
      });
    }
  }

  receiptPrinter(branchId) { return this.printersOf(branchId).find((p) => p.type === 'receipt'); }

  // ---- payments

  methodKind(method) {
    if (CASH_METHODS.has(method)) return 'cash';
    if (TRANSFER_METHODS.has(method)) return 'transfer';
    if (CARD_METHODS.has(method)) return 'card';
    return 'other';
  }

  knownMethods() {
    const cfg = this.config().payment || {};
    const listed = Array.isArray(cfg.methods) ? cfg.methods.filter((m) => m.enabled !== false).map((m) => m.key) : [];
    return new Set(['cash', 'bank', ...listed]);
  }

  // Records tenders on an order; settles it when they cover what is due. Returns the reply.
  recordPayment(branchId, user, order, { lines, sel, note, invoiceCustomer, intentId, source = 'till' }) {
    const totals = this.price(order, sel);
    const due = Math.max(0, totals.total - this.paidTotal(order));
    const sum = lines.reduce((s, l) => s + l.amount, 0);
    const cashIn = lines.filter((l) => l.method === 'cash').reduce((s, l) => s + l.amount, 0);
    const over = Math.max(0, sum - due);
    if (over > cashIn) fail(400, `Số tiền không phải tiền mặt vượt quá số cần thu (${money(due)})`);
    const shift = this.openShift(branchId);
    const at = nowIso();
    const paymentId = `pay-${++this.seq.payment}`;
    let changeLeft = over;
    // Change is given back from the cash tenders, last first.
    const records = lines.map((l) => ({
      id: `${paymentId}-${lines.indexOf(l) + 1}`, payment_id: paymentId, order_id: order.id, branch_id: branchId,
      method: l.method, amount: l.amount, change: 0, reference: l.reference || '', bank_tx_id: l.bank_tx_id || null,
      manual_confirm: l.manual_confirm || null, shift_id: shift ? shift.id : null, created_at: at, kind: 'sale',
      actor: user ? user.name : 'Ngân hàng', source,
    }));
    for (let i = records.length - 1; i >= 0 && changeLeft > 0; i--) {
      if (records[i].method !== 'cash') continue;
      const c = Math.min(changeLeft, records[i].amount);
      records[i].change = c;
      changeLeft -= c;
    }
    // Promotions and customer chosen at the till now belong to the order.
    order.discount = sel.manual;
    order.voucher_id = sel.voucher_id;
    order.line_vouchers = { ...sel.line_vouchers };
    order.selected_combos = [...sel.selected_combos];
    order.customer = sel.customer;
    if (note) order.note = note;
    if (invoiceCustomer) order.invoice_request = invoiceCustomer;
    this.payments.push(...records);
    const paidNow = this.paidTotal(order);
    const settled = paidNow >= totals.total;
    let job = null;
    if (settled) {
      order.status = 'paid';
      order.paid_at = at;
      order.shift_id = shift ? shift.id : null;
      order.final_total = totals.total;
      order.final_vat = totals.vat_amount;
      order.final_pricing = totals;
      if (user) order.cashier = user.name;
      for (const c of this.calls) if (c.table_id === order.table_id && c.branch_id === branchId && c.status === 'open') c.status = 'resolved';
    }
    if (settled) for (const listener of this.settledListeners) listener(order);
    this.touch(order);
    if (intentId) {
      const intent = this.intents.find((i) => i.id === intentId && i.order_id === order.id);
      if (intent && intent.state === 'PENDING') intent.state = settled ? 'PAID' : 'PARTIAL';
    }
    if (settled) {
      const printer = this.receiptPrinter(branchId);
      job = this.queueJob(branchId, {
        type: 'receipt', title: `Hóa đơn ${order.bill_no} · Bàn ${order.table_code || 'Mang đi'}`, printer,
        payload: { order_id: order.id, id: order.id, bill_no: order.bill_no, number: order.bill_no, payment_id: paymentId },
        content: this.receiptText(order, false),
      });
    }
    const change = records.reduce((s, r) => s + r.change, 0);
    const reply = {
      ok: true,
      id: order.id,
      order_id: order.id,
      bill_no: order.bill_no,
      number: order.bill_no,
      status: order.status,
      total: totals.total,
      paid_total: paidNow,
      paid_now: sum - change,
      change,
      remaining_due: Math.max(0, totals.total - paidNow),
      fully_settled: settled,
      idempotent_replay: false,
      payment_id: paymentId,
      methods: records.map((r) => ({ method: r.method, amount: r.amount })),
      print_status: job ? job.status : '',
      print_error: job ? '' : '',
      print_job_ids: job ? [job.id] : [],
    };
    const receipt = { id: order.id, order_id: order.id, bill_no: order.bill_no, table_code: order.table_code, total: totals.total, paid_total: paidNow, change, fully_settled: settled, payment_id: paymentId };
    if (settled) {
      this.emit(branchId, 'payment:done', { order_id: order.id, payment_id: paymentId, source, receipt });
      this.emit(branchId, 'shift:updated', { shift_id: shift ? shift.id : null, reason: 'payment' });
      // The management screens' cue to read the figures again.
      this.emit(branchId, 'stats:dirty', { reason: 'sale', order_id: order.id });
    }
    this.emitOrder(order, settled ? 'paid' : 'partially_paid');
    if (order.table_id) this.emitTable(branchId, order.table_id, settled ? 'paid' : 'partially_paid');
    return reply;
  }

  // ---- receipts

  receiptLines(order) {
    const pricing = order.status === 'open' ? this.priceKept(order) : order.final_pricing || this.priceKept(order);
    return this.activeLines(order).map((l) => {
      const promoAmount = (pricing.line_vouchers || {})[l.id] || 0;
      const v = promoAmount ? this.voucher(order.line_vouchers[l.id]) : null;
      const out = {
        id: l.id, name: l.name, qty: l.qty, unit_price: l.unit_price, line_total: l.unit_price * l.qty,
        mods: l.mods.map((m) => ({ name: m.name, price: m.price })), note: l.note,
        promo: v ? { name: v.name, code: v.code, amount: promoAmount } : null,
      };
      // A retail line as a return reads it: its SKU and code, the amounts after its promotion, and
      // the refund of each unit not returned yet, in the order they go back.
      if (order.channel === 'retail') {
        const s = l.sku_id ? this.sku(l.sku_id) : null;
        const gross = l.unit_price * l.qty;
        const net = gross - promoAmount;
        Object.assign(out, {
          order_item_id: l.id, sku_id: l.sku_id || null, item_code: s ? s.id.toUpperCase() : null,
          item_barcode: s ? s.barcode || null : null, gross_amount: gross, promotion_amount: promoAmount,
          net_amount: net, net_unit_price: l.qty ? Math.floor((gross - this.lineReduction(order, l, pricing)) / l.qty) : 0,
          unit_refunds: this.unitRefunds(l, this.lineReduction(order, l, pricing)).slice(l.returned_qty || 0),
        });
      }
      return out;
    });
  }

  // What each sold unit of a line refunds: what the line was paid (the line's amount less its
  // promotion, its part of a combo and its part of the bill's discounts) shared out whole, the first
  // units taking the remainder (89,999 over 3 is 30,000, 30,000, 29,999).
  unitRefunds(line, reduction) {
    const net = Math.max(0, line.unit_price * line.qty - (reduction || 0));
    if (line.qty < 1) return [];
    const base = Math.floor(net / line.qty);
    const extra = net - base * line.qty;
    return Array.from({ length: line.qty }, (_, i) => base + (i < extra ? 1 : 0));
  }

  // How much less than its gross amount a paid line took: every discount of the bill, shared.
  lineReduction(order, line, pricing = order.final_pricing || this.priceKept(order)) {
    const paid = (pricing.line_paid || {})[line.id];
    if (paid === undefined) return (pricing.line_vouchers || {})[line.id] || 0;
    return line.unit_price * line.qty - paid;
  }

  // The promotion amount a paid line was priced with.
  linePromotion(order, line) {
    const pricing = order.final_pricing || this.priceKept(order);
    return (pricing.line_vouchers || {})[line.id] || 0;
  }

  receipt(order) {
    const view = this.orderView(order);
    const pricing = order.status === 'open' ? this.priceKept(order) : order.final_pricing || this.priceKept(order);
    const pays = this.paymentsOf(order);
    const company = this.settings().company || {};
    const c = order.invoice_customer || order.customer || order.invoice_request || null;
    return {
      order_id: order.id, id: order.id, bill_no: order.bill_no, number: order.bill_no, status: order.status,
      return_status: order.return_status, locked: view.locked, channel: order.channel, online_channel: '',
      table_code: order.table_code, cashier: order.cashier, paid_at: order.paid_at, created_at: order.created_at,
      items: this.receiptLines(order),
      lines: pays.filter((p) => p.kind === 'sale').map((p) => ({ method: p.method, amount: p.amount, reference: p.reference })),
      payment_reconciliation: pays.filter((p) => p.kind === 'sale' && this.methodKind(p.method) === 'transfer' && p.reference).map((p) => ({ reference: p.reference, method: p.method, amount: p.amount })),
      company: { name: company.name || '', address: company.address || '', tax_code: company.tax_code || '', phone: company.phone || '' },
      customer: c ? {
        name: c.company || c.name || '', tax_code: c.tax_code || '', address: c.address || '', address_detail: c.address_detail || '',
        address_ward: c.address_ward || '', address_province: c.address_province || '', ward_code: c.ward_code || '',
        province_code: c.province_code || '', email: c.email || '',
      } : null,
      invoice: order.invoice,
      subtotal: pricing.subtotal, discount: pricing.discount, vat_amount: view.vat_amount, vat_rate: pricing.vat_rate,
      total: view.total, total_words: amountInWords(view.total),
      change: pays.reduce((s, p) => s + (p.change || 0), 0),
    };
  }

  receiptText(order, reprint) {
    const methodLabels = new Map(((this.config().payment || {}).methods || []).map((m) => [m.key, m.label]));
    // The owner's designed bill, when there is one.
    const designed = renderReceipt((this.settings() || {}).print_config, { ...this.receipt(order), note: order.note },
      { reprint, methodLabels });
    this.lastRender = designed;
    if (designed) return designed.text;
    const r = this.receipt(order);
    const W = 42;
    const pad = (left, right) => {
      const space = Math.max(1, W - left.length - right.length);
      return left + ' '.repeat(space) + right;
    };
    const center = (s) => ' '.repeat(Math.max(0, Math.floor((W - s.length) / 2))) + s;
    const rule = '-'.repeat(W);
    const out = [];
    // The store's texts of the bill's print settings, where the designer set them, before the company's.
    const billTexts = ((this.settings().print_config || {}).bill) || {};
    const said = (key) => (typeof billTexts[key] === 'string' ? billTexts[key].trim() : '');
    const storeName = said('storeName') || r.company.name;
    const address = said('address') || r.company.address;
    const taxCode = said('taxCode') || r.company.tax_code;
    if (storeName) out.push(center(storeName));
    if (said('storeSubtitle')) out.push(center(said('storeSubtitle')));
    if (address) out.push(...address.match(/.{1,42}(\s|$)/g).map((s) => center(s.trim())));
    if (said('phone')) out.push(center(`ĐT: ${said('phone')}`));
    if (taxCode) out.push(center(`MST: ${taxCode}`));
    out.push(rule, center(r.status === 'paid' ? 'HÓA ĐƠN BÁN HÀNG' : 'PHIẾU TẠM TÍNH'));
    if (reprint) out.push(center('(IN LẠI)'));
    out.push(`Số: ${r.bill_no}`, `Bàn: ${r.table_code || 'Mang đi'}   Thu ngân: ${r.cashier || '-'}`);
    out.push(`Ngày: ${new Date(r.paid_at || r.created_at).toLocaleString('vi-VN', { timeZone: 'Asia/Ho_Chi_Minh' })}`, rule);
    for (const it of r.items) {
      out.push(it.name);
      if (it.mods.length) out.push(`  + ${it.mods.map((m) => m.name).join(', ')}`);
      out.push(pad(`  ${it.qty} x ${money(it.unit_price)}`, money(it.line_total)));
      if (it.promo) out.push(pad(`  KM: ${it.promo.name}`, money(-it.promo.amount)));
    }
    out.push(rule, pad('Tạm tính', money(r.subtotal)));
    if (r.discount > 0) out.push(pad('Giảm giá', money(-r.discount)));
    out.push(pad('TỔNG CỘNG', money(r.total)));
    if (r.vat_amount > 0) out.push(pad(`Trong đó VAT${r.vat_rate ? ` (${r.vat_rate}%)` : ''}`, money(r.vat_amount)));
    const labels = new Map(((this.config().payment || {}).methods || []).map((m) => [m.key, m.label]));
    for (const p of r.lines) out.push(pad(`  ${labels.get(p.method) || p.method}`, money(p.amount)));
    if (r.change > 0) out.push(pad('Tiền thối', money(r.change)));
    out.push(rule, center(said('footer') || 'Cảm ơn quý khách - Hẹn gặp lại!'));
    return out.join('\n');
  }

  // ---- shifts

  shiftConfig() {
    const s = this.settings().shifts || {};
    return { denominations: s.denominations || [], labels: s.labels || [] };
  }

  openingSuggestion(branchId) {
    const closed = this.shifts.filter((s) => s.branch_id === branchId && s.status === 'closed');
    if (closed.length) return closed[closed.length - 1].closing_cash;
    return Number((this.config().shifts || {}).defaultDrawerCash) || 0;
  }

  shiftReport(shift) {
    const pays = this.payments.filter((p) => p.shift_id === shift.id);
    const methodTotals = {};
    let cash = 0;
    let transfer = 0;
    let card = 0;
    for (const p of pays) {
      const net = p.amount - (p.change || 0);
      methodTotals[p.method] = (methodTotals[p.method] || 0) + net;
      const kind = this.methodKind(p.method);
      if (kind === 'cash') cash += net;
      else if (kind === 'transfer') transfer += net;
      else if (kind === 'card') card += net;
    }
    const entries = this.drawer.filter((e) => e.shift_id === shift.id);
    const expenses = entries.filter((e) => e.kind === 'expense').reduce((s, e) => s + e.amount, 0);
    const reimbursements = entries.filter((e) => e.kind === 'reimbursement').reduce((s, e) => s + e.amount, 0);
    const bills = new Set(pays.filter((p) => p.kind === 'sale').map((p) => p.order_id));
    const paidBills = [...bills].filter((id) => this.orders.get(id) && this.orders.get(id).shift_id === shift.id);
    return {
      shift_id: shift.id, bill_count: paidBills.length, cash_sales: cash, transfer_sales: transfer, pos_sales: card,
      other_sales: Object.entries(methodTotals).filter(([m]) => this.methodKind(m) === 'other').reduce((s, [, v]) => s + v, 0),
      drawer_expenses: expenses, drawer_reimbursements: reimbursements, opening_cash: shift.opening_cash,
      expected_cash: shift.opening_cash + cash - expenses + reimbursements, method_totals: methodTotals,
    };
  }

  dayReport(branchId, day = businessDay(nowIso())) {
    const pays = this.payments.filter((p) => p.branch_id === branchId && businessDay(p.created_at) === day);
    const sum = (kind) => pays.filter((p) => this.methodKind(p.method) === kind).reduce((s, p) => s + p.amount - (p.change || 0), 0);
    const bills = [...this.orders.values()].filter((o) => o.branch_id === branchId && o.paid_at && businessDay(o.paid_at) === day && o.status === 'paid');
    return {
      date: day, total_revenue: pays.reduce((s, p) => s + p.amount - (p.change || 0), 0), bill_count: bills.length,
      cash_sales: sum('cash'), transfer_sales: sum('transfer'), pos_sales: sum('card'),
    };
  }

  shiftView(shift) {
    if (!shift) return null;
    return { ...shift, cashier: shift.user_name };
  }

  shiftState(branchId) {
    const shift = this.openShift(branchId);
    return {
      shift: this.shiftView(shift),
      report: shift ? this.shiftReport(shift) : {},
      day_report: this.dayReport(branchId),
      opening_suggestion: this.openingSuggestion(branchId),
      config: { shifts: this.shiftConfig() },
    };
  }

  // ---- history

  historyRow(o) {
    const pays = this.paymentsOf(o).filter((p) => p.kind === 'sale');
    const shift = this.shifts.find((s) => s.id === o.shift_id);
    return {
      id: o.id, order_id: o.id, number: o.bill_no, bill_no: o.bill_no, total: o.final_total, channel: o.channel,
      channel_label: o.table_code ? `${CHANNEL_LABELS[o.channel] || o.channel} · Bàn ${o.table_code}` : CHANNEL_LABELS[o.channel] || o.channel,
      paid_at: o.paid_at, created_at: o.created_at, item_count: this.activeLines(o).reduce((s, l) => s + l.qty, 0),
      methods: pays.map((p) => ({ method: p.method, amount: p.amount })), status: o.status,
      locked: !!(shift && shift.status === 'closed'), invoice_no: o.invoice ? o.invoice.invoice_no : '',
      return_status: o.return_status, table_code: o.table_code, cashier: o.cashier,
      customer_name: o.customer ? o.customer.name || o.customer.company || '' : '',
    };
  }

  history(branchId, { q, channel }) {
    const needle = fold(q);
    return [...this.orders.values()]
      .filter((o) => o.branch_id === branchId && (o.status === 'paid' || (o.status === 'void' && o.paid_at)))
      .filter((o) => !channel || o.channel === channel)
      .filter((o) => {
        if (!needle) return true;
        const hay = [o.id, o.bill_no, o.table_code, o.table_code && `Bàn ${o.table_code}`, o.cashier, o.invoice && o.invoice.invoice_no, o.customer && o.customer.name, o.customer && o.customer.phone, o.customer && o.customer.company];
        return hay.some((h) => h && fold(h).includes(needle));
      })
      .sort((a, b) => String(b.paid_at).localeCompare(String(a.paid_at)) || b.id.localeCompare(a.id, 'en', { numeric: true }))
      .map((o) => this.historyRow(o));
  }

  // ---- seed history: yesterday's closed shift with its bills, so the history and reports have a past

  seedHistory() {
    const plans = {
      sala: [
        ['t-a1', [['m-pho-bo', 2, ['Tô lớn']], ['m-cf-sua', 2]], 'cash', 0],
        ['t-a3', [['m-com-tam', 3], ['m-tra-dao', 3, ['Size L']]], 'bank', 0],
        ['t-s1', [['m-bac-xiu', 1], ['m-croissant', 1]], 'cash', 0],
        ['t-l4', [['m-bo-luc-lac', 2], ['m-goi-cuon', 2], ['m-bia-sg', 6]], 'visa', 0],
        ['t-a2', [['m-bun-bo', 2, ['Thêm chả cua']], ['m-nuoc-cam', 2]], 'cash', 0],
        ['t-s3', [['m-tra-sua', 4, ['Trân châu đen']], ['m-khoai-chien', 2]], 'momo', 0],
        ['t-a5', [['m-com-ga', 1], ['m-coca', 1]], 'cash', 0],
        ['t-l1', [['m-cf-muoi', 2], ['m-tiramisu', 2]], 'bank', 0],
        ['t-a7', [['m-ga-nuong', 1], ['m-rau-muong', 2], ['m-ca-kho', 1], ['m-bia-tiger', 8]], 'cash', 0],
        ['t-s2', [['m-matcha', 2], ['m-flan', 2]], 'cash', 0],
        ['t-a4', [['m-hu-tieu', 1], ['m-cf-den', 1]], 'cash', 0],
        ['t-l2', [['m-banh-xeo', 1], ['m-goi-ngo-sen', 1], ['m-soda-chanh', 2]], 'bank', 0],
      ],
      q1: [
        ['t-q1-01', [['m-pho-bo', 1], ['m-cf-sua', 1]], 'cash', 0],
        ['t-q1-02', [['m-com-tam', 2], ['m-tra-vai', 2]], 'bank', 0],
        ['t-q1-b1', [['m-cappuccino', 2], ['m-bong-lan', 1]], 'visa', 0],
      ],
    };
    const yesterday = businessDay(new Date(Date.now() - 24 * 3600 * 1000).toISOString());
    for (const [branchId, bills] of Object.entries(plans)) {
      if (!this.branch(branchId)) continue;
      const cashier = this.users().find((u) => u.role === 'cashier' && u.branch_id === branchId) || this.users()[0];
      const opened = businessInstant(yesterday, 6, 30).toISOString();
      const shift = {
        id: `sh-${++this.seq.shift}`, branch_id: branchId, shift_key: 'morning', shift_label: 'Ca sáng (06:00 – 14:00)',
        user_id: cashier.id, user_name: cashier.name, opened_at: opened, closed_at: null, opening_cash: 2000000,
        counts_open: {}, cash_manual: false, closing_cash: null, counts_close: {}, expected_cash: null, status: 'open',
      };
      this.shifts.push(shift);
      bills.forEach(([tableId, items, method], i) => {
        const table = this.table(branchId, tableId);
        const at = businessInstant(yesterday, 7 + i, 5 + ((i * 17) % 50)).toISOString();
        const order = this.newOrder(branchId, table, { user: cashier, at });
        for (const [menuId, qty, modNames] of items) {
          const m = this.menuItem(menuId);
          if (!m || !qty) continue;
          const mods = (modNames || []).map((n) => m.modifiers.find((x) => x.name === n)).filter(Boolean).map((x) => ({ name: x.name, price: x.price, group: x.group }));
          const line = {
            id: `li-${++this.seq.line}`, order_id: order.id, menu_item_id: m.id, sku_id: null, name: m.name, base_price: m.sale_price,
            mods, unit_price: m.sale_price + mods.reduce((s, x) => s + x.price, 0), qty, note: '', station: m.station, vat_rate: m.vat_rate,
            image: m.image_url, emoji: m.emoji, sla_minutes: m.sla_minutes, source: 'cashier', status: 'served', created_at: at, sent_at: at,
            cancel_reason: null, kds_dismissed: true, added_by: cashier.name,
          };
          order.items.push(line);
          this.lineIndex.set(line.id, order);
        }
        const totals = this.priceKept(order);
        const paidAt = new Date(Date.parse(at) + 40 * 60000).toISOString();
        const cashGiven = method === 'cash' ? Math.ceil(totals.total / 50000) * 50000 : totals.total;
        this.payments.push({
          id: `pay-${++this.seq.payment}-1`, payment_id: `pay-${this.seq.payment}`, order_id: order.id, branch_id: branchId, method,
          amount: cashGiven, change: cashGiven - totals.total, reference: method === 'bank' ? `TLRBILL${order.bill_no.replace(/\W/g, '')}` : method === 'visa' ? `POS-${order.bill_no}` : '',
          bank_tx_id: null, manual_confirm: null, shift_id: shift.id, created_at: paidAt, kind: 'sale', actor: cashier.name, source: 'till',
        });
        Object.assign(order, { status: 'paid', paid_at: paidAt, shift_id: shift.id, final_total: totals.total, final_vat: totals.vat_amount, final_pricing: totals, updated_at: paidAt });
      });
      const report = this.shiftReport(shift);
      Object.assign(shift, {
        status: 'closed', closed_at: businessInstant(yesterday, 14, 5).toISOString(), closing_cash: report.expected_cash,
        expected_cash: report.expected_cash, closed_by: cashier.name,
      });
    }
    // One bill of yesterday was refunded, another carries its e-invoice.
    const sala = [...this.orders.values()].filter((o) => o.branch_id === 'sala');
    if (sala[4]) {
      const o = sala[4];
      o.status = 'void';
      o.return_status = 'FULL';
      o.refund_reason = 'Khách phản ánh món nguội, hoàn tiền';
    }
    if (sala[3]) {
      const o = sala[3];
      o.customer = { ...this.customer('c-cong-ty-an-phat') };
      o.invoice = {
        invoice_no: String(++this.seq.invoice).padStart(8, '0'), invoice_series: '1C26TTL', lookup_code: 'TLR26A7F3K9Q2',
        lookup_url: 'https://hoadon.example.vn/tra-cuu?ma=TLR26A7F3K9Q2', issued_at: o.paid_at, status: 'issued',
      };
    }
  }
}

module.exports = { Pos, can, inBranch, CHANNEL_LABELS, MADE, KITCHEN };

require('./pos_ops')(Pos);
