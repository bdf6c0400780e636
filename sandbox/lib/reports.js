'use strict';
// The report centre's reports, computed from the sandbox's moving state: paid bills and their lines,
// payments (refunds are negative payments), stock levels, expenses and drawer payouts. A preview is
// plain data: rows carry raw values (numbers, "yyyy-MM-dd" dates, ISO times) under their column keys,
// the summary carries texts formatted for people. The exports render that same preview.

const { fail, money, businessDay, businessInstant } = require('./util');
const { itemSales } = require('./item_sales');

const DAY = 24 * 3600 * 1000;
const OFFSET = 7 * 3600 * 1000; // the store's clock
const FIRST_DATE = '2020-01-01';
const LAST_DATE = '2100-01-01';
const PERIODS = ['day', 'week', 'month', 'quarter', 'year'];

// Texts in the two languages the sandbox answers in (Chinese gets the English ones).
const TEXTS = {
  sales: ['Bán hàng', 'Sales'],
  stock: ['Kho', 'Stock'],
  finance: ['Tài chính', 'Finance'],
  sales_by_day: ['Doanh thu theo ngày', 'Revenue by day'],
  sales_by_item: ['Bán hàng theo món', 'Sales by item'],
  sales_by_payment: ['Doanh thu theo phương thức thanh toán', 'Revenue by payment method'],
  stock_on_hand: ['Tồn kho hiện tại', 'Stock on hand'],
  cash_flow: ['Thu chi', 'Cash flow'],
  d_sales_by_day: ['Doanh thu và số hóa đơn từng ngày', 'Revenue and bills per day'],
  d_sales_by_item: ['Số lượng và doanh thu của từng món đã bán', 'Quantity and revenue of each item sold'],
  d_sales_by_payment: ['Tiền thu theo từng phương thức', 'Money taken by each method'],
  d_stock_on_hand: ['Số tồn của từng mặt hàng trong kho', 'Quantity of each item in stock'],
  d_cash_flow: ['Tiền thu bán hàng và các khoản chi', 'Money taken from sales and money spent'],
  date: ['Ngày', 'Date'],
  bills: ['Số hóa đơn', 'Bills'],
  revenue: ['Doanh thu', 'Revenue'],
  avg_bill: ['TB/hóa đơn', 'Average bill'],
  item: ['Món', 'Item'],
  qty: ['Số lượng', 'Quantity'],
  items_sold: ['Số món', 'Items'],
  method: ['Phương thức', 'Method'],
  payments: ['Số giao dịch', 'Payments'],
  amount: ['Số tiền', 'Amount'],
  code: ['Mã', 'Code'],
  name: ['Tên hàng', 'Name'],
  warehouse: ['Kho', 'Warehouse'],
  unit: ['ĐVT', 'Unit'],
  stock_qty: ['Tồn', 'In stock'],
  price: ['Giá bán', 'Price'],
  value: ['Giá trị', 'Value'],
  sku_count: ['Số mặt hàng', 'Items'],
  total_stock: ['Tổng tồn', 'Total in stock'],
  stock_value: ['Giá trị theo giá bán', 'Value at sale price'],
  by_day: ['Theo ngày', 'By day'],
  by_item: ['Theo món', 'By item'],
  by_method: ['Theo phương thức', 'By method'],
  on_hand: ['Tồn kho', 'On hand'],
  money_in: ['Tiền thu', 'Money in'],
  money_out: ['Tiền chi', 'Money out'],
  net_flow: ['Chênh lệch thu chi', 'Net cash flow'],
  spent_at: ['Thời gian', 'Time'],
  category: ['Khoản mục', 'Category'],
  payee: ['Người nhận', 'Payee'],
  source: ['Nguồn', 'Source'],
  drawer: ['Két tiền', 'Cash drawer'],
  direct: ['Chi trực tiếp', 'Direct'],
  now: ['Tại thời điểm xuất', 'As of now'],
  cash: ['Tiền mặt', 'Cash'],
  transfer: ['Chuyển khoản', 'Bank transfer'],
  card: ['Thẻ', 'Card'],
  other: ['Khác', 'Other'],
  drawer_payout: ['Chi từ két', 'Drawer payout'],
  branches: ['Chi nhánh', 'Branches'],
  range: ['Kỳ báo cáo', 'Period'],
  generated: ['Xuất lúc', 'Generated at'],
  no_rows: ['Không có dữ liệu', 'No data'],
};

const METHOD_NAMES = {
  cash: 'cash', bank: 'transfer', bank_transfer: 'transfer', internet_banking: 'transfer', qr: 'transfer', qrcode: 'transfer',
  card: 'card', visa: 'card', pos_card: 'card',
};
const METHOD_LABELS = { momo: 'MoMo', zalopay: 'ZaloPay', payos: 'payOS', qr: 'QR', visa: 'Visa' };

const GROUPS = [
  { key: 'sales', reports: ['sales_by_day', 'sales_by_item', 'sales_by_payment'] },
  { key: 'stock', reports: ['stock_on_hand'] },
  { key: 'finance', reports: ['cash_flow'] },
];
const REPORT_KEYS = GROUPS.flatMap((g) => g.reports);

const pad2 = (n) => String(n).padStart(2, '0');
const dmy = (ymd) => `${ymd.slice(8, 10)}/${ymd.slice(5, 7)}/${ymd.slice(0, 4)}`;
const net = (p) => p.amount - (p.change || 0);
const int = (n) => money(n).replace(/đ$/, '').trim();
// vi-VN grouping, up to three decimals after a comma.
function numText(n) {
  const whole = Math.trunc(n);
  const frac = Math.round(Math.abs(n - whole) * 1000);
  const head = `${n < 0 && whole === 0 ? '-' : ''}${int(whole)}`;
  return frac ? `${head},${String(frac).padStart(3, '0').replace(/0+$/, '')}` : head;
}

function translator(lang) {
  const i = lang === 'vi' || !lang ? 0 : 1;
  return (key) => (TEXTS[key] ? TEXTS[key][i] : key);
}

// "yyyy-MM-dd" between the first and last dates the pickers offer; "" when absent.
function dateParam(value, name) {
  if (value === undefined || value === '') return '';
  if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) fail(400, `"${name}" phải có dạng yyyy-MM-dd`);
  const d = new Date(`${value}T00:00:00Z`);
  if (Number.isNaN(d.getTime()) || d.toISOString().slice(0, 10) !== value) fail(400, `"${name}" không phải ngày hợp lệ`);
  if (value < FIRST_DATE || value > LAST_DATE) fail(400, `"${name}" nằm ngoài khoảng ${FIRST_DATE} – ${LAST_DATE}`);
  return value;
}

// The store days [fromDay, toDay] that a period covers at `now`, and the instants that bound them:
// a store day runs from 00:00 to 24:00 UTC+7. Dates given replace the period's own ends.
function rangeOf(period, from, to, now = Date.now()) {
  if (!PERIODS.includes(period)) fail(400, `"period" phải là một trong ${PERIODS.join(', ')}`);
  const today = businessDay(new Date(now).toISOString());
  const [y, m, d] = today.split('-').map(Number);
  const ymd = (yy, mm, dd) => new Date(Date.UTC(yy, mm - 1, dd)).toISOString().slice(0, 10);
  let start = today;
  if (period === 'week') {
    const weekday = (new Date(Date.UTC(y, m - 1, d)).getUTCDay() + 6) % 7; // Monday first
    start = ymd(y, m, d - weekday);
  } else if (period === 'month') start = ymd(y, m, 1);
  else if (period === 'quarter') start = ymd(y, Math.floor((m - 1) / 3) * 3 + 1, 1);
  else if (period === 'year') start = ymd(y, 1, 1);
  // One end alone keeps the range non-empty: a "to" before the period's start is that day alone, a
  // "from" after today runs to itself.
  const toDay = to || (from && from > today ? from : today);
  const fromDay = from || (start <= toDay ? start : toDay);
  if (fromDay > toDay) fail(400, 'Ngày bắt đầu sau ngày kết thúc');
  const startAt = businessInstant(fromDay, 0, 0).getTime();
  const endAt = businessInstant(toDay, 0, 0).getTime() + DAY; // exclusive
  return { fromDay, toDay, startAt, endAt, label: fromDay === toDay ? dmy(fromDay) : `${dmy(fromDay)} – ${dmy(toDay)}` };
}

class Reports {
  constructor(pos, state) {
    this.pos = pos;
    this.state = state;
  }

  branchesFor(user) {
    return (this.state.data.branches || [])
      .filter((b) => b.active !== false)
      .filter((b) => user.branch_access === 'all' || (Array.isArray(user.branch_ids) ? user.branch_ids.includes(b.id) : user.branch_id === b.id));
  }

  catalog(user, branchId, lang, allowed) {
    const t = translator(lang);
    return {
      groups: GROUPS.map((g) => ({ key: g.key, label: t(g.key) })),
      reports: allowed
        ? GROUPS.flatMap((g) => g.reports.map((key) => ({ key, group: g.key, label: t(key), description: t(`d_${key}`) })))
        : [],
      branches: this.branchesFor(user).map((b) => ({ id: b.id, name: b.name, code: b.code || '' })),
      default_branch_id: branchId,
    };
  }

  // "all", ids joined by commas, or "" for the request's branch; every id must be one the user works at.
  branchIdsOf(user, branchId, param) {
    const mine = this.branchesFor(user).map((b) => b.id);
    if (param === undefined || param === '') return [branchId];
    if (typeof param !== 'string') fail(400, '"branch_ids" phải là chuỗi');
    if (param === 'all') return mine;
    const ids = [...new Set(param.split(',').map((s) => s.trim()).filter(Boolean))];
    if (!ids.length) return [branchId];
    for (const id of ids) {
      const branch = (this.state.data.branches || []).find((b) => b.id === id);
      if (!branch) fail(400, `Chi nhánh "${id}" không tồn tại`);
      if (!mine.includes(id)) fail(403, `Tài khoản không xem được báo cáo của chi nhánh ${branch.name}`);
    }
    return ids;
  }

  methodLabel(method, t) {
    return METHOD_LABELS[method] || (METHOD_NAMES[method] ? t(METHOD_NAMES[method]) : method);
  }

  preview({ type, period = 'day', from, to, branchIds, lang, now = Date.now() }) {
    if (!REPORT_KEYS.includes(type)) fail(404, `Không có báo cáo "${type}"`);
    const t = translator(lang);
    const range = rangeOf(period, dateParam(from, 'from'), dateParam(to, 'to'), now);
    const branches = new Set(branchIds);
    const within = (iso) => {
      const at = Date.parse(iso || '');
      return at >= range.startAt && at < range.endAt;
    };
    const payments = this.pos.payments.filter((p) => branches.has(p.branch_id) && within(p.created_at));
    const paidBills = [...this.pos.orders.values()].filter((o) => branches.has(o.branch_id) && o.status === 'paid' && within(o.paid_at));
    const body = this[type]({ t, range, branches, payments, paidBills, within });
    return {
      key: type,
      title: t(type),
      range: { from: range.fromDay, to: range.toDay, label: type === 'stock_on_hand' ? t('now') : range.label },
      generated_at: new Date(now).toISOString(),
      branch_ids: [...branches],
      ...body,
    };
  }

  sales_by_day({ t, range, payments, paidBills }) {
    const days = new Map();
    const row = (day) => days.get(day) || days.set(day, { date: day, bills: 0, revenue: 0 }).get(day);
    for (const p of payments) row(businessDay(p.created_at)).revenue += net(p);
    for (const o of paidBills) row(businessDay(o.paid_at)).bills += 1;
    const rows = [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
    const revenue = rows.reduce((s, r) => s + r.revenue, 0);
    const bills = paidBills.length;
    return {
      summary: [
        { label: t('revenue'), value: money(revenue) },
        { label: t('bills'), value: int(bills) },
        { label: t('avg_bill'), value: money(bills ? Math.round(revenue / bills) : 0) },
      ],
      sections: [{
        title: t('by_day'),
        columns: [
          { key: 'date', label: t('date'), align: 'left', format: 'date' },
          { key: 'bills', label: t('bills'), align: 'right', format: 'int' },
          { key: 'revenue', label: t('revenue'), align: 'right', format: 'money' },
        ],
        rows,
      }],
    };
  }

  // Sold less returned, at what was paid: its revenue is "Doanh thu theo ngày"'s for the same range.
  sales_by_item({ t, paidBills, within, branches }) {
    const rows = [...itemSales(this.pos, { paidBills, within, branches }).values()].map((r) => ({ item: r.name, qty: r.qty, revenue: r.revenue })).sort((a, b) => b.revenue - a.revenue || b.qty - a.qty || a.item.localeCompare(b.item, 'vi'));
    return {
      summary: [
        { label: t('items_sold'), value: int(rows.length) },
        { label: t('qty'), value: int(rows.reduce((s, r) => s + r.qty, 0)) },
        { label: t('revenue'), value: money(rows.reduce((s, r) => s + r.revenue, 0)) },
      ],
      sections: [{
        title: t('by_item'),
        columns: [
          { key: 'item', label: t('item'), align: 'left', format: 'text' },
          { key: 'qty', label: t('qty'), align: 'right', format: 'int' },
          { key: 'revenue', label: t('revenue'), align: 'right', format: 'money' },
        ],
        rows,
      }],
    };
  }

  sales_by_payment({ t, payments }) {
    const methods = new Map();
    for (const p of payments) {
      const r = methods.get(p.method) || methods.set(p.method, { method: this.methodLabel(p.method, t), payments: 0, amount: 0 }).get(p.method);
      if (p.kind !== 'refund') r.payments += 1;
      r.amount += net(p);
    }
    const rows = [...methods.values()].sort((a, b) => b.amount - a.amount || a.method.localeCompare(b.method, 'vi'));
    return {
      summary: [
        { label: t('amount'), value: money(rows.reduce((s, r) => s + r.amount, 0)) },
        { label: t('payments'), value: int(rows.reduce((s, r) => s + r.payments, 0)) },
      ],
      sections: [{
        title: t('by_method'),
        columns: [
          { key: 'method', label: t('method'), align: 'left', format: 'text' },
          { key: 'payments', label: t('payments'), align: 'right', format: 'int' },
          { key: 'amount', label: t('amount'), align: 'right', format: 'money' },
        ],
        rows,
      }],
    };
  }

  stock_on_hand({ t, branches }) {
    const warehouses = (this.state.data.warehouses || []).filter((w) => branches.has(w.branch_id));
    const names = new Map(warehouses.map((w) => [w.id, w.name]));
    const rows = (this.state.data.skus || [])
      .filter((s) => names.has(s.warehouse_id))
      .map((s) => {
        const qty = this.pos.skuStock.get(s.id) ?? s.stock ?? 0;
        return { code: s.barcode || s.id, name: s.name, warehouse: names.get(s.warehouse_id), unit: s.unit || '', qty, price: s.price || 0, value: qty * (s.price || 0) };
      })
      .sort((a, b) => a.warehouse.localeCompare(b.warehouse, 'vi') || a.name.localeCompare(b.name, 'vi'));
    return {
      summary: [
        { label: t('sku_count'), value: int(rows.length) },
        { label: t('total_stock'), value: int(rows.reduce((s, r) => s + r.qty, 0)) },
        { label: t('stock_value'), value: money(rows.reduce((s, r) => s + r.value, 0)) },
      ],
      sections: [{
        title: t('on_hand'),
        columns: [
          { key: 'code', label: t('code'), align: 'left', format: 'text' },
          { key: 'name', label: t('name'), align: 'left', format: 'text' },
          { key: 'warehouse', label: t('warehouse'), align: 'left', format: 'text' },
          { key: 'unit', label: t('unit'), align: 'left', format: 'text' },
          { key: 'qty', label: t('stock_qty'), align: 'right', format: 'number' },
          { key: 'price', label: t('price'), align: 'right', format: 'money' },
          { key: 'value', label: t('value'), align: 'right', format: 'money' },
        ],
        rows,
      }],
    };
  }

  cash_flow({ t, range, branches, payments }) {
    const kinds = new Map();
    for (const p of payments) {
      const kind = this.pos.methodKind(p.method);
      kinds.set(kind, (kinds.get(kind) || 0) + net(p));
    }
    const inRows = ['cash', 'transfer', 'card', 'other'].filter((k) => kinds.has(k)).map((k) => ({ source: t(k), amount: kinds.get(k) }));
    const within = (iso) => {
      const at = Date.parse(iso || '');
      return at >= range.startAt && at < range.endAt;
    };
    // Every expense is in `pos.expenses` once the expenses module keeps it; a drawer payout made
    // before (or without) it is counted from the drawer, never both.
    const expenses = (this.pos.expenses || []).filter((e) => e && !e.deleted && branches.has(e.branch_id));
    const linked = new Set(expenses.map((e) => e.drawer_entry_id).filter(Boolean));
    const outRows = [
      ...expenses.filter((e) => within(e.spent_at)).map((e) => ({
        spent_at: e.spent_at, category: e.category_name || '', payee: e.payee || '', source: t(e.source === 'drawer' ? 'drawer' : 'direct'), amount: e.amount,
      })),
      ...this.pos.drawer
        .filter((e) => e.kind === 'expense' && branches.has(e.branch_id) && !linked.has(e.id) && within(e.occurred_at || e.created_at))
        .map((e) => ({
          spent_at: e.occurred_at || e.created_at, category: e.product || e.reason || t('drawer_payout'), payee: e.counterparty || '', source: t('drawer'), amount: e.amount,
        })),
    ].sort((a, b) => String(a.spent_at).localeCompare(String(b.spent_at)));
    const moneyIn = inRows.reduce((s, r) => s + r.amount, 0);
    const moneyOut = outRows.reduce((s, r) => s + r.amount, 0);
    return {
      summary: [
        { label: t('money_in'), value: money(moneyIn) },
        { label: t('money_out'), value: money(moneyOut) },
        { label: t('net_flow'), value: money(moneyIn - moneyOut) },
      ],
      sections: [
        {
          title: t('money_in'),
          columns: [
            { key: 'source', label: t('method'), align: 'left', format: 'text' },
            { key: 'amount', label: t('amount'), align: 'right', format: 'money' },
          ],
          rows: inRows,
        },
        {
          title: t('money_out'),
          columns: [
            { key: 'spent_at', label: t('spent_at'), align: 'left', format: 'datetime' },
            { key: 'category', label: t('category'), align: 'left', format: 'text' },
            { key: 'payee', label: t('payee'), align: 'left', format: 'text' },
            { key: 'source', label: t('source'), align: 'left', format: 'text' },
            { key: 'amount', label: t('amount'), align: 'right', format: 'money' },
          ],
          rows: outRows,
        },
      ],
    };
  }
}

// A cell as people read it in the exported documents (store time for times).
function cellText(column, value) {
  if (value === undefined || value === null) return '';
  if (typeof value === 'number') return numText(value);
  if (column.format === 'date' && /^\d{4}-\d{2}-\d{2}$/.test(value)) return dmy(value);
  if (column.format === 'datetime' || column.format === 'time') {
    const at = Date.parse(value);
    if (!Number.isNaN(at)) {
      const local = new Date(at + OFFSET);
      const hms = `${pad2(local.getUTCHours())}:${pad2(local.getUTCMinutes())}:${pad2(local.getUTCSeconds())}`;
      return column.format === 'time' ? hms : `${dmy(local.toISOString().slice(0, 10))} ${hms}`;
    }
  }
  return String(value);
}

module.exports = { Reports, rangeOf, dateParam, cellText, translator, REPORT_KEYS, FIRST_DATE, LAST_DATE };
