'use strict';
// Control routes for whole-day tests: what the day left on the server (orders, lines, payments,
// shifts, print jobs), the kitchen serving a table, and another till changing the same table.

const { HttpError, businessDay, businessInstant } = require('./util');
const { handle, controlLookups } = require('./control_util');

// The staff member who plays the other till when a test does not name one.
const OTHER_DEVICE_USER = 'u-quanly';

function addDayControls(r, state, pos) {
  // What the seed made (yesterday's bills and shifts) is left out of the day's view.
  let seededOrders = new Set();
  let seededShifts = new Set();
  state.onReset(() => {
    seededOrders = new Set(pos.orders.keys());
    seededShifts = new Set(pos.shifts.map((s) => s.id));
  });

  const { branchOf, tableOf } = controlLookups(pos);

  // ?branch=sala: the day since the last reset.
  r.get('/day', handle((b, req) => {
    const branchId = branchOf(req.query);
    const orders = [...pos.orders.values()].filter((o) => o.branch_id === branchId && !seededOrders.has(o.id));
    const ids = new Set(orders.map((o) => o.id));
    const shifts = pos.shifts.filter((s) => s.branch_id === branchId && !seededShifts.has(s.id));
    return {
      orders: orders.map((o) => ({ ...pos.orderView(o), table_code: o.table_code, source: o.source })),
      payments: pos.payments.filter((p) => ids.has(p.order_id)).map((p) => ({ ...p })),
      shifts: shifts.map((s) => ({ ...pos.shiftView(s), report: pos.shiftReport(s) })),
      print_jobs: pos.jobs.filter((j) => j.branch_id === branchId).map((j) => pos.jobView(j)),
    };
  }));

  // {"branch", "count", "zones"?}: a large floor: `count` more tables (T001, T002 ...) spread over
  // `zones` new zones (4 by default), placed ten to a row. Gone at the next reset.
  r.post('/tables/add', handle((b) => {
    const branchId = branchOf(b);
    const count = Math.trunc(Number(b.count));
    const zones = b.zones === undefined ? 4 : Math.trunc(Number(b.zones));
    if (!(count > 0 && count <= 1000)) throw new HttpError(400, '"count" must be 1 to 1000');
    if (!(zones > 0 && zones <= count)) throw new HttpError(400, '"zones" must be 1 to "count"');
    const tables = state.data.tables;
    const start = tables.filter((t) => t.branch_id === branchId && /^T\d+$/.test(t.code)).length;
    const perZone = Math.ceil(count / zones);
    const added = [];
    for (let i = 0; i < count; i++) {
      const n = start + i + 1;
      const z = Math.floor(i / perZone);
      const k = i % perZone;
      const code = `T${String(n).padStart(3, '0')}`;
      const t = {
        id: `t-${branchId}-${code.toLowerCase()}`, code, name: `Bàn ${code}`, zone_id: `z-${branchId}-extra-${z + 1}`, zone: `Khu ${z + 1}`,
        branch_id: branchId, pos_x: (k % 10) * 2, pos_y: Math.floor(k / 10) * 2, seats: 4,
      };
      tables.push(t);
      added.push(t.id);
      const zoneList = state.data.zones || (state.data.zones = []);
      if (!zoneList.some((x) => x.id === t.zone_id)) zoneList.push({ id: t.zone_id, name: t.zone, branch_id: branchId, sort: 100 + z });
    }
    pos.emit(branchId, 'table:updated', { reason: 'floor_changed' });
    return { ok: true, table_ids: added };
  }));

  // {"branch", "count"}: a busy day for the benchmarks: `count` bills paid over the last six hours of the store's day
  // (one to three dishes each, the tables, methods and a takeaway in five taking turns); one
  // "stats:dirty" at the end. Gone at the next reset.
  r.post('/day/sales', handle((b) => {
    const branchId = branchOf(b);
    const count = Math.trunc(Number(b.count));
    if (!(count > 0 && count <= 20000)) throw new HttpError(400, '"count" must be 1 to 20000');
    const menu = (state.data.menu || []).filter((m) => m.available !== false);
    const tables = pos.tablesOf(branchId);
    const methods = ['cash', 'bank', 'visa', 'momo'];
    // Never before the store's midnight: the bills are today's whatever the hour of the test.
    const now = Date.now();
    const dayStart = businessInstant(businessDay(new Date(now).toISOString()), 0, 0).getTime();
    const from = Math.max(now - 6 * 3600 * 1000, dayStart);
    const span = now - from;
    for (let i = 0; i < count; i++) {
      const at = new Date(from + Math.floor((i * span) / count)).toISOString();
      const takeaway = i % 5 === 4;
      const order = pos.newOrder(branchId, takeaway ? null : tables[i % tables.length], { at, channel: takeaway ? 'takeaway' : 'dine_in' });
      for (let k = 0; k <= i % 3; k++) {
        const m = menu[(i * 7 + k * 3) % menu.length];
        const line = {
          id: `li-${++pos.seq.line}`, order_id: order.id, menu_item_id: m.id, sku_id: null, name: m.name, base_price: m.sale_price,
          mods: [], unit_price: m.sale_price, qty: 1 + (i % 2), note: '', station: m.station, vat_rate: m.vat_rate, image: m.image_url,
          emoji: m.emoji, sla_minutes: m.sla_minutes, source: 'cashier', status: 'served', created_at: at, sent_at: at,
          cancel_reason: null, kds_dismissed: true, added_by: '',
        };
        order.items.push(line);
        pos.lineIndex.set(line.id, order);
      }
      const totals = pos.priceKept(order);
      pos.payments.push({
        id: `pay-${++pos.seq.payment}-1`, payment_id: `pay-${pos.seq.payment}`, order_id: order.id, branch_id: branchId,
        method: methods[i % methods.length], amount: totals.total, change: 0, reference: '', bank_tx_id: null, manual_confirm: null,
        shift_id: null, created_at: at, kind: 'sale', actor: '', source: 'till',
      });
      Object.assign(order, { status: 'paid', paid_at: at, final_total: totals.total, final_vat: totals.vat_amount, final_pricing: totals, updated_at: at });
    }
    pos.emit(branchId, 'stats:dirty', { reason: 'bulk' });
    return { ok: true, orders: count };
  }));

  // {"count"}: a large shop for the benchmarks: `count` more retail products (SP0001 ... with
  // barcodes 8938000000001 ...) over eight new categories, sold in both channels, without pictures.
  // Gone at the next reset.
  r.post('/skus/add', handle((b) => {
    const count = Math.trunc(Number(b.count));
    if (!(count > 0 && count <= 20000)) throw new HttpError(400, '"count" must be 1 to 20000');
    const skus = state.data.skus || (state.data.skus = []);
    const start = skus.filter((s) => /^sku-sp\d+$/.test(s.id)).length;
    const words = ['Bánh quy', 'Kẹo dừa', 'Trà túi lọc', 'Cà phê gói', 'Nước suối', 'Mì ly', 'Hạt điều', 'Khô bò'];
    const added = [];
    for (let i = 0; i < count; i++) {
      const n = start + i + 1;
      const code = `SP${String(n).padStart(4, '0')}`;
      const s = {
        id: `sku-sp${n}`, barcode: String(8938000000000 + n), name: `${words[n % 8]} ${code}`, emoji: '📦',
        price: 10000 + (n % 50) * 1000, vat: 8, stock: n % 23 === 0 ? 0 : 5 + (n % 40), unit: 'gói',
        category: `Nhóm ${(n % 8) + 1}`, warehouse_id: 'wh-sala', track_lot: false, expiry_required: false,
        description: '', channels: ['retail', 'fnb_retail'],
      };
      skus.push(s);
      Map.prototype.set.call(pos.skuStock, s.id, s.stock); // no stock event for a new product
      added.push(s.id);
    }
    return { ok: true, sku_ids: added };
  }));

  // {"branch", "table_id"|"table_code", "status"?}: the kitchen brings out every line of the table
  // that was sent to it ("served" unless another kitchen state is given).
  r.post('/tables/serve', handle((b) => {
    const branchId = branchOf(b);
    const table = tableOf(branchId, b);
    const status = String(b.status || 'served');
    if (!['accepted', 'preparing', 'ready', 'served'].includes(status)) throw new HttpError(400, 'status must be accepted, preparing, ready or served');
    const moved = [];
    for (const order of pos.openOrdersOf(branchId, table.id)) {
      const lines = order.items.filter((l) => ['new', 'accepted', 'preparing', 'ready'].includes(l.status) && l.status !== status);
      if (!lines.length) continue;
      const at = new Date().toISOString();
      for (const l of lines) {
        l.status = status;
        l[`${status}_at`] = at;
        moved.push(l.id);
      }
      pos.touch(order);
      const summary = { id: order.id, order_id: order.id, table_id: order.table_id, table_code: order.table_code };
      pos.emit(branchId, 'order:item', { ...summary, items: lines.map((l) => ({ id: l.id, name: l.name, qty: l.qty, station: l.station, status })) });
      pos.emit(branchId, 'kds:refresh', { reason: 'status', order_id: order.id, status });
    }
    if (moved.length) pos.emitTable(branchId, table.id, 'item_status');
    return { ok: true, table_id: table.id, item_ids: moved };
  }));

  // {"branch", "table_id"|"table_code", "items"?, "send"?, "user_id"?}: another till adds lines to
  // the table's bill (a coffee by default) and, with "send", sends them to the kitchen; the tills
  // hear the same events as from a real one.
  r.post('/tables/other-device', handle((b) => {
    const branchId = branchOf(b);
    const table = tableOf(branchId, b);
    const user = pos.user(String(b.user_id || OTHER_DEVICE_USER));
    if (!user) throw new HttpError(400, `unknown user ${b.user_id}`);
    const items = Array.isArray(b.items) && b.items.length ? b.items : [{ menu_item_id: 'm-cf-den', qty: 1, note: '', mods: [] }];
    const saved = pos.saveOrder(branchId, user, { table_id: table.id, source: 'cashier', items });
    if (b.send === true && saved.id && saved.added_item_ids.length) {
      pos.confirm(branchId, pos.orders.get(saved.id), saved.added_item_ids);
    }
    return saved;
  }));
}

module.exports = { addDayControls };
