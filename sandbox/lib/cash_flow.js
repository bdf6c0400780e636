'use strict';
// The store's money as the management screen's cash-flow panel reads it: one ledger per branch built
// from what already happened (payments and refunds at the tills, drawer entries, expenses, supplier
// payments), the forecast, the monthly obligations, the provider transactions waiting for
// reconciliation and the keyword rules that classify ledger entries.
//
// Classification: an entry takes the rules in force when it is first seen; rules added later change
// nothing until a reclassification applies the current rules to every entry again.

const { fail, fold, round, businessDay, businessInstant, text, integer, isObject, versionRequired } = require('./util');

const DAY = 24 * 3600 * 1000;
const HORIZONS = [7, 14, 30];
const AVERAGE_DAYS = 30;
const EXCEPTION_STATUSES = ['unmatched', 'underpaid', 'already_paid', 'error'];
const LEGEND = { unmatched: 'Không khớp đơn', underpaid: 'Chuyển thiếu', already_paid: 'Đơn đã thanh toán', error: 'Lỗi xử lý' };
const ACCOUNT_ORDER = ['cash', 'bank', 'card', 'online'];
const KIND_ACCOUNT = { cash: 'cash', transfer: 'bank', card: 'card', other: 'online' };

class CashFlow {
  constructor(ctx) {
    this.ctx = ctx;
    this.pos = ctx.pos;
    this.clock = () => Date.now(); // tests set another
    this.reset();
    ctx.state.onReset(() => this.reset());
  }

  reset() {
    this.seq = { rule: 2, obligation: 2, tx: 3 };
    this.rules = [
      { id: 'mr-1', pattern: 'ahamove', category: 'Vận chuyển', direction: 'out', cost_center: '', branch_id: '', version: 1 },
      { id: 'mr-2', pattern: 'evn', category: 'Điện nước', direction: 'out', cost_center: 'fnb', branch_id: 'sala', version: 1 },
    ];
    this.obligations = [
      { id: 'ob-1', branch_id: 'sala', name: 'Thuê mặt bằng', amount: 25000000, category: 'Thuê nhà', day_of_month: 5, version: 1 },
      { id: 'ob-2', branch_id: 'sala', name: 'Lương nhân viên', amount: 48000000, category: 'Lương', day_of_month: 10, version: 1 },
    ];
    // Transactions the payment providers reported that no bill took on its own.
    const at = (hoursAgo) => new Date(this.clock() - hoursAgo * 3600 * 1000).toISOString();
    this.providerTx = [
      { id: 'mx-1', branch_id: 'sala', status: 'underpaid', amount: 180000, content: 'TLRBILL0007 thanh toan', provider: 'sepay', account_number: '0071000123456', external_id: 'FT26348901', received_at: at(5) },
      { id: 'mx-2', branch_id: 'sala', status: 'already_paid', amount: 95000, content: 'TLRBILL0003', provider: 'payos', account_number: '0071001234567', external_id: '', received_at: at(20) },
      { id: 'mx-3', branch_id: 'sala', status: 'error', amount: 320000, content: '', provider: 'sepay', account_number: '0071000123456', external_id: 'FT26348977', received_at: at(30) },
    ];
    this.classes = new Map(); // entry key -> {category, cost_center}
  }

  // ---- the ledger

  // Every money movement of the branch up to now, oldest first: {key, at, direction, account, amount,
  // category, cost_center, content}. Amounts are positive; the direction says which way.
  ledger(branchId) {
    const pos = this.pos;
    const out = [];
    const add = (e) => {
      if (!e.at || !(e.amount > 0)) return;
      out.push(e);
    };
    for (const p of pos.payments) {
      if (p.branch_id !== branchId) continue;
      const net = p.amount - (p.change || 0);
      const order = pos.orders.get(p.order_id);
      add({
        key: `pay:${p.id}`, at: p.created_at, direction: net >= 0 ? 'in' : 'out', amount: Math.abs(net),
        account: KIND_ACCOUNT[pos.methodKind(p.method)], base: net >= 0 ? 'Bán hàng' : 'Hoàn tiền',
        content: [p.reference, order ? order.bill_no : ''].filter(Boolean).join(' '),
      });
    }
    const expenses = (pos.expenses || []).filter((e) => e.branch_id === branchId && !e.deleted);
    const drawerTaken = new Set(expenses.map((e) => e.drawer_entry_id).filter(Boolean));
    for (const e of expenses) {
      const cash = e.source === 'drawer' || e.method === 'cash';
      add({
        key: `exp:${e.id}`, at: e.spent_at, direction: 'out', amount: Number(e.amount) || 0, account: cash ? 'cash' : 'bank',
        base: e.category_name || 'Chi phí khác', content: [e.payee, e.note].filter(Boolean).join(' '),
      });
    }
    for (const d of pos.drawer) {
      if (d.branch_id !== branchId || drawerTaken.has(d.id)) continue;
      const expense = d.kind === 'expense';
      add({
        key: `drw:${d.id}`, at: d.created_at, direction: expense ? 'out' : 'in', amount: d.amount, account: 'cash',
        base: expense ? 'Chi tại két' : 'Hoàn chi',
        content: [d.reason, d.product, d.counterparty, d.note].filter(Boolean).join(' '),
      });
    }
    const purchasing = this.ctx.purchasing;
    for (const doc of purchasing ? purchasing.receipts : []) {
      if (doc.branch_id !== branchId) continue;
      for (const p of doc.payments || []) {
        add({
          key: `sup:${p.id}`, at: p.paid_at, direction: 'out', amount: p.amount,
          account: p.source === 'drawer' || p.method === 'cash' ? 'cash' : 'bank', base: 'Trả nhà cung cấp',
          content: [doc.code, doc.supplier_name, p.note].filter(Boolean).join(' '),
        });
      }
    }
    for (const e of out) {
      let c = this.classes.get(e.key);
      if (!c) {
        c = this.classify(e, branchId);
        this.classes.set(e.key, c);
      }
      e.category = c.category;
      e.cost_center = c.cost_center;
    }
    return out.sort((a, b) => a.at.localeCompare(b.at));
  }

  rulesOf(branchId) { return this.rules.filter((r) => !r.branch_id || r.branch_id === branchId); }

  // The first rule in list order whose keyword the content holds (accents and case ignored).
  classify(entry, branchId) {
    const content = fold(entry.content);
    const rule = this.rulesOf(branchId).find((r) => (!r.direction || r.direction === entry.direction)
      && fold(r.pattern) && content.includes(fold(r.pattern)));
    return { category: rule && rule.category ? rule.category : entry.base, cost_center: rule ? rule.cost_center : '' };
  }

  reclassify(branchId) {
    let changed = 0;
    for (const e of this.ledger(branchId)) {
      const next = this.classify(e, branchId);
      if (next.category !== e.category || next.cost_center !== e.cost_center) changed++;
      this.classes.set(e.key, next);
    }
    return changed;
  }

  // ---- figures

  cashOnHand(branchId) {
    const pos = this.pos;
    const open = pos.openShift(branchId);
    if (open) return pos.shiftReport(open).expected_cash;
    const closed = pos.shifts.filter((s) => s.branch_id === branchId && s.status === 'closed')
      .sort((a, b) => (a.closed_at || '').localeCompare(b.closed_at || ''));
    return closed.length ? closed[closed.length - 1].closing_cash || 0 : 0;
  }

  payable(branchId) {
    return this.ctx.purchasing ? this.ctx.purchasing.summary(branchId).total_due : 0;
  }

  pending(branchId) { return this.exceptions(branchId).length; }

  // `from`: an ISO instant, or '' for the store's day so far (from its midnight, UTC+7).
  overview(branchId, from) {
    const now = this.clock();
    const start = from ? Date.parse(from) : businessInstant(businessDay(new Date(now).toISOString()), 0, 0).getTime();
    const inPeriod = this.ledger(branchId).filter((e) => {
      const t = Date.parse(e.at);
      return t >= start && t <= now;
    });
    const sum = (dir) => inPeriod.filter((e) => e.direction === dir).reduce((s, e) => s + e.amount, 0);
    const accounts = new Map();
    const categories = new Map();
    for (const e of inPeriod) {
      const k = `${e.account}|${e.direction}`;
      accounts.set(k, (accounts.get(k) || 0) + e.amount);
      if (e.direction === 'out') categories.set(e.category, (categories.get(e.category) || 0) + e.amount);
    }
    const rank = (a) => (ACCOUNT_ORDER.includes(a) ? ACCOUNT_ORDER.indexOf(a) : 99);
    const byAccount = [...accounts].map(([k, total]) => {
      const [account, direction] = k.split('|');
      return { account, direction, total: round(total) };
    }).sort((a, b) => rank(a.account) - rank(b.account) || (a.direction === 'in' ? -1 : 1) - (b.direction === 'in' ? -1 : 1));
    const inflow = sum('in');
    const outflow = sum('out');
    return {
      from: new Date(start).toISOString(),
      to: new Date(now).toISOString(),
      cash_on_hand: round(this.cashOnHand(branchId)),
      inflow_period: round(inflow),
      outflow_period: round(outflow),
      net_period: round(inflow - outflow),
      accounts_payable: round(this.payable(branchId)),
      exceptions_pending: this.pending(branchId),
      by_account: byAccount,
      by_category_out: [...categories].map(([category, total]) => ({ category, total: round(total) }))
        .sort((a, b) => b.total - a.total || a.category.localeCompare(b.category, 'vi')),
      bank_balance_needs_opening: true,
    };
  }

  // How many times an obligation falls due on the store's days after today, up to `days` of them;
  // a day past the month's end falls on its last day.
  dueCount(obligation, days) {
    const today = Date.parse(`${businessDay(new Date(this.clock()).toISOString())}T12:00:00Z`);
    let n = 0;
    for (let i = 1; i <= days; i++) {
      const d = new Date(today + i * DAY);
      const last = new Date(Date.UTC(d.getUTCFullYear(), d.getUTCMonth() + 1, 0)).getUTCDate();
      if (Math.min(obligation.day_of_month, last) === d.getUTCDate()) n++;
    }
    return n;
  }

  forecast(branchId) {
    const now = this.clock();
    const since = businessInstant(businessDay(new Date(now).toISOString()), 0, 0).getTime() - (AVERAGE_DAYS - 1) * DAY;
    const recent = this.ledger(branchId).filter((e) => Date.parse(e.at) >= since && Date.parse(e.at) <= now);
    const avgIn = recent.filter((e) => e.direction === 'in').reduce((s, e) => s + e.amount, 0) / AVERAGE_DAYS;
    const avgOut = recent.filter((e) => e.direction === 'out').reduce((s, e) => s + e.amount, 0) / AVERAGE_DAYS;
    const opening = this.cashOnHand(branchId);
    const payable = this.payable(branchId);
    const obligations = this.obligationsOf(branchId);
    return {
      forecast: HORIZONS.map((h) => {
        const recurring = obligations.reduce((s, o) => s + o.amount * this.dueCount(o, h), 0);
        const inflow = round(avgIn * h);
        const outflow = round(avgOut * h) + recurring + payable;
        const projected = round(opening + inflow - outflow);
        return {
          horizon_days: h, opening_cash: round(opening), expected_inflow: inflow, expected_outflow: outflow,
          recurring_due: recurring, accounts_payable: round(payable), projected_cash: projected,
          shortfall: projected < 0 ? -projected : 0,
        };
      }),
      avg_daily_inflow: round(avgIn),
      avg_daily_outflow: round(avgOut),
    };
  }

  // ---- obligations

  obligationsOf(branchId) {
    return this.obligations.filter((o) => o.branch_id === branchId);
  }

  saveObligation(branchId, body) {
    const id = body.id === undefined || body.id === null ? '' : String(body.id);
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 120 }).trim();
    const amount = integer(body, 'amount', { required: true, min: 1, max: 1e12 });
    const category = text(body, 'category', { max: 80 }).trim();
    const day = integer(body, 'day_of_month', { required: true, min: 1, max: 31 });
    if (id) {
      const o = this.obligationsOf(branchId).find((x) => x.id === id);
      if (!o) fail(404, `Không tìm thấy nghĩa vụ ${id}`);
      versionRequired(body.version, o.version, { ...o }, 'Nghĩa vụ');
      Object.assign(o, { name, amount, category, day_of_month: day, version: o.version + 1 });
      return o;
    }
    const o = { id: `ob-${++this.seq.obligation}`, branch_id: branchId, name, amount, category, day_of_month: day, version: 1 };
    this.obligations.push(o);
    return o;
  }

  // A delete names the version it was read at, so an obligation changed since is not removed unseen.
  deleteObligation(branchId, id, version) {
    const i = this.obligations.findIndex((o) => o.id === id && o.branch_id === branchId);
    if (i < 0) fail(404, `Không tìm thấy nghĩa vụ ${id}`);
    versionRequired(version, this.obligations[i].version, { ...this.obligations[i] }, 'Nghĩa vụ');
    this.obligations.splice(i, 1);
  }

  // ---- rules

  saveRule(branchId, body) {
    const id = body.id === undefined || body.id === null ? '' : String(body.id);
    const pattern = text(body, 'pattern', { required: true, allowEmpty: false, max: 100 }).trim();
    const category = text(body, 'category', { max: 80 }).trim();
    const costCenter = text(body, 'cost_center', { max: 60 }).trim();
    const direction = text(body, 'direction', { max: 10 });
    if (!['', 'in', 'out'].includes(direction)) fail(400, '"direction" phải là "", "in" hoặc "out"');
    if (id) {
      const r = this.rulesOf(branchId).find((x) => x.id === id);
      if (!r) fail(404, `Không tìm thấy quy tắc ${id}`);
      versionRequired(body.version, r.version, { ...r }, 'Quy tắc');
      Object.assign(r, { pattern, category, direction, cost_center: costCenter, version: r.version + 1 });
      return r;
    }
    const r = { id: `mr-${++this.seq.rule}`, pattern, category, direction, cost_center: costCenter, branch_id: branchId, version: 1 };
    this.rules.push(r);
    return r;
  }

  deleteRule(branchId, id, version) {
    const i = this.rules.findIndex((r) => r.id === id && (!r.branch_id || r.branch_id === branchId));
    if (i < 0) fail(404, `Không tìm thấy quy tắc ${id}`);
    versionRequired(version, this.rules[i].version, { ...this.rules[i] }, 'Quy tắc');
    this.rules.splice(i, 1);
  }

  // ---- reconciliation

  // The provider transactions still waiting, newest first: the seeded ones and the branch's incoming
  // transfers that no bill claimed.
  exceptions(branchId) {
    const mine = this.providerTx.filter((t) => t.branch_id === branchId && EXCEPTION_STATUSES.includes(t.status));
    const account = ((this.pos.config().payment || {}).bankAccount) || '';
    const bank = (this.pos.bankTransactions || []).filter((t) => t.branch_id === branchId && EXCEPTION_STATUSES.includes(t.status))
      .map((t) => ({ id: t.id, branch_id: branchId, status: t.status, amount: t.amount, content: t.content || '',
        provider: t.provider || t.bank || 'bank', account_number: t.account_number || account, external_id: t.external_id || '',
        received_at: t.received_at }));
    return [...mine, ...bank].sort((a, b) => b.received_at.localeCompare(a.received_at));
  }

  resolve(branchId, id, body) {
    if (!isObject(body) || body.action !== 'ignore') fail(400, '"action" phải là "ignore"');
    const tx = this.providerTx.find((t) => t.id === id && t.branch_id === branchId)
      || (this.pos.bankTransactions || []).find((t) => t.id === id && t.branch_id === branchId);
    if (!tx) fail(404, `Không tìm thấy giao dịch ${id}`);
    if (!EXCEPTION_STATUSES.includes(tx.status)) fail(409, 'Giao dịch đã được xử lý');
    tx.status = 'ignored';
    return { ok: true, id, status: 'ignored' };
  }
}

module.exports = { CashFlow, LEGEND, HORIZONS };
