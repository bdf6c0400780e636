'use strict';
// The management dashboard: the day's figures and the revenue trends, computed from the branch's
// real orders and payments, so a sale at a till moves them. Reading them takes "reports.view".

const { fail, businessDay, businessInstant } = require('../lib/util');
const { can } = require('../lib/pos');
const { itemSales } = require('../lib/item_sales');

const HOUR = 3600 * 1000;
const DAY = 24 * HOUR;
const OFFSET = 7 * HOUR; // the store's clock
const CHANNEL_ORDER = ['dine_in', 'takeaway', 'retail', 'online'];
const IN_PROGRESS = new Set(['new', 'accepted', 'preparing']);
const TOP_ITEMS = 10;

const localHour = (iso) => new Date(Date.parse(iso) + OFFSET).getUTCHours();
const pad2 = (n) => String(n).padStart(2, '0');
const net = (p) => p.amount - (p.change || 0);

function register(router, ctx) {
  const { pos, staff } = ctx;

  const needReports = (req) => {
    if (!can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem số liệu quản lý');
  };

  // From the first shift opened today (or one still open from before) to its close when every
  // shift of the day is closed; without a shift, the calendar day so far.
  const windowOf = (branchId, now) => {
    const today = businessDay(new Date(now).toISOString());
    const shifts = pos.shifts
      .filter((s) => s.branch_id === branchId && (s.status === 'open' || businessDay(s.opened_at) === today))
      .sort((a, b) => a.opened_at.localeCompare(b.opened_at));
    if (!shifts.length) {
      return { start: businessInstant(today, 0, 0).toISOString(), end: null, source: 'calendar', closed: false };
    }
    const open = shifts.some((s) => s.status === 'open');
    const lastClose = shifts.map((s) => s.closed_at).filter(Boolean).sort().pop() || null;
    return { start: shifts[0].opened_at, end: open ? null : lastClose, source: 'shift', closed: !open };
  };

  const inWindow = (w) => (iso) => !!iso && iso >= w.start && (!w.end || iso <= w.end);

  const lowStockOf = (branchId) => {
    const warehouses = new Set((ctx.state.data.warehouses || []).filter((w) => w.branch_id === branchId).map((w) => w.id));
    const extra = ctx.state.data.warehouse_items || {};
    return (ctx.state.data.skus || [])
      .filter((s) => warehouses.has(s.warehouse_id))
      .map((s) => ({
        name: s.name, stock: pos.skuStock.get(s.id) ?? s.stock, min_stock: (extra[s.id] || {}).min_stock ?? 10, unit: s.unit || '',
      }))
      .filter((s) => s.stock <= s.min_stock)
      .sort((a, b) => a.stock - b.stock || a.name.localeCompare(b.name, 'vi'));
  };

  const dashboard = (branchId, now = Date.now()) => {
    const window = windowOf(branchId, now);
    const within = inWindow(window);
    const pays = pos.payments.filter((p) => p.branch_id === branchId && within(p.created_at));
    const orders = [...pos.orders.values()].filter((o) => o.branch_id === branchId);
    const paid = orders.filter((o) => o.status === 'paid' && within(o.paid_at));
    const revenue = pays.reduce((s, p) => s + net(p), 0);

    const byHour = new Array(24).fill(0);
    for (const p of pays) byHour[localHour(p.created_at)] += net(p);

    const channels = new Map();
    for (const o of paid) channels.set(o.channel, (channels.get(o.channel) || 0) + (o.final_total || 0));
    const channelKeys = [...channels.keys()].sort((a, b) => {
      const ia = CHANNEL_ORDER.indexOf(a);
      const ib = CHANNEL_ORDER.indexOf(b);
      return (ia < 0 ? 99 : ia) - (ib < 0 ? 99 : ib) || a.localeCompare(b);
    });
    const byChannel = {};
    for (const k of channelKeys) byChannel[k] = channels.get(k);

    const methods = new Map();
    for (const p of pays) methods.set(p.method, (methods.get(p.method) || 0) + net(p));

    // Sold less returned in the window, at what was paid, as revenue counts it.
    const items = itemSales(pos, { paidBills: paid, within, branches: new Set([branchId]) });

    const stations = new Map();
    for (const o of orders.filter((x) => x.status === 'open')) {
      for (const l of pos.activeLines(o)) {
        if (!IN_PROGRESS.has(l.status) || !l.station) continue;
        stations.set(l.station, (stations.get(l.station) || 0) + l.qty);
      }
    }

    return {
      revenue,
      bills: paid.length,
      avg: paid.length ? Math.round(revenue / paid.length) : 0,
      openOrders: orders.filter((o) => o.status === 'open' && pos.activeLines(o).length).length,
      byHour,
      byChannel,
      methods: [...methods].filter(([, amt]) => amt !== 0).sort((a, b) => b[1] - a[1]).map(([method, amt]) => ({ method, amt })),
      topItems: [...items.values()].sort((a, b) => b.revenue - a.revenue || b.qty - a.qty).slice(0, TOP_ITEMS),
      lowStock: lowStockOf(branchId),
      stations: [...stations].map(([station, n]) => ({ station, n })),
      window,
    };
  };

  // Revenue per store day over all of the branch's payments, then summed into the five ranges.
  const trends = (branchId, now = Date.now()) => {
    const perDay = new Map();
    for (const p of pos.payments) {
      if (p.branch_id !== branchId) continue;
      const day = businessDay(p.created_at);
      perDay.set(day, (perDay.get(day) || 0) + net(p));
    }
    const local = new Date(now + OFFSET); // read with the UTC getters
    const y = local.getUTCFullYear();
    const m = local.getUTCMonth();
    const d = local.getUTCDate();
    const sumDays = (from, to) => { // [from, to) as UTC-noon dates of store days
      let s = 0;
      for (let t = from.getTime(); t < to.getTime(); t += DAY) s += perDay.get(new Date(t).toISOString().slice(0, 10)) || 0;
      return s;
    };
    const day = (yy, mm, dd) => new Date(Date.UTC(yy, mm, dd, 12));
    const label = (date) => `${pad2(date.getUTCDate())}/${pad2(date.getUTCMonth() + 1)}`;

    const byDay = [];
    for (let i = 6; i >= 0; i--) {
      const date = day(y, m, d - i);
      byDay.push({ label: label(date), value: sumDays(date, day(y, m, d - i + 1)) });
    }
    const monday = d - ((local.getUTCDay() + 6) % 7);
    const byWeek = [];
    for (let i = 7; i >= 0; i--) {
      const start = day(y, m, monday - 7 * i);
      byWeek.push({ label: label(start), value: sumDays(start, day(y, m, monday - 7 * i + 7)) });
    }
    const byMonth = [];
    for (let i = 11; i >= 0; i--) {
      const start = day(y, m - i, 1);
      byMonth.push({ label: `${pad2(start.getUTCMonth() + 1)}/${String(start.getUTCFullYear()).slice(2)}`, value: sumDays(start, day(y, m - i + 1, 1)) });
    }
    const quarter = Math.floor(m / 3);
    const byQuarter = [];
    for (let i = 7; i >= 0; i--) {
      const start = day(y, (quarter - i) * 3, 1);
      const q = Math.floor(start.getUTCMonth() / 3) + 1;
      byQuarter.push({ label: `Q${q}/${String(start.getUTCFullYear()).slice(2)}`, value: sumDays(start, day(y, (quarter - i + 1) * 3, 1)) });
    }
    const byYear = [];
    for (let i = 4; i >= 0; i--) {
      byYear.push({ label: String(y - i), value: sumDays(day(y - i, 0, 1), day(y - i + 1, 0, 1)) });
    }
    return { byDay, byWeek, byMonth, byQuarter, byYear };
  };

  router.get('/dashboard', staff, (req, res) => {
    needReports(req);
    res.json(dashboard(req.branchId));
  });

  router.get('/dashboard/trends', staff, (req, res) => {
    needReports(req);
    res.json(trends(req.branchId));
  });
}

module.exports = { register };
