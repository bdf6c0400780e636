'use strict';
// Purchase receipts (goods bought into a warehouse) and purchase returns (goods sent back), per
// branch, with what the server does to them: completing a receipt moves its lines into stock and
// makes the amount owed to the supplier; completing a return takes its lines out of stock; a
// confirmed receipt can be cancelled while nothing is paid on it; a draft can be deleted; a payment
// lowers what is owed, once. Every document carries a `version` that each change raises: a draft's
// rewrite and every action must say which version it was read at (428 without), and are refused with
// 409 "stale_version" and the current copy when the document changed since (another device paid,
// received or cancelled it meanwhile). Lines carry an `id` kept across rewrites, so two people's
// edits of one draft merge line by line.

const { fail, fold, round, versionRequired, nowIso } = require('./util');

const DAY = 24 * 3600 * 1000;
const RECEIPT_STATUSES = ['draft', 'confirmed', 'received', 'cancelled'];
const RETURN_STATUSES = ['draft', 'returned', 'cancelled'];

// Suppliers of the register (fixtures/partners.json) that the seeded documents name.
const SUPPLIERS = [
  { id: 'sup-ea-tu', name: 'HTX Cà phê Ea Tu' },
  { id: 'sup-cau-dat', name: 'Cầu Đất Farm' },
  { id: 'sup-phin-viet', name: 'Công ty Phin Việt' },
  { id: 'sup-tay-ho', name: 'Trà Sen Tây Hồ' },
  { id: 'sup-bao-loc', name: 'Trà Bảo Lộc' },
];

function line(itemId, name, unit, qty, unitCost, extra = {}) {
  return {
    item_type: 'sku', item_id: itemId, name, unit, lot_no: '', expiry_date: '', qty, received_qty: 0,
    unit_cost: unitCost, line_total: round(qty * unitCost), ...extra,
  };
}

// Totals from the lines: VAT 8 % on goods, what is owed once received.
function withTotals(doc, vatKey) {
  const subtotal = doc.lines.reduce((s, l) => s + l.line_total, 0);
  const vat = round(subtotal * 0.08);
  doc.subtotal = subtotal;
  doc[vatKey] = vat;
  doc.total = subtotal + vat;
  return doc;
}

// Every line of a document gets an id of its own: one it was sent with (unique in the document), else a
// new one; `line_seq` keeps a removed line's id from coming back.
function numberLines(doc, given = []) {
  doc.line_seq = doc.line_seq || 0;
  const seen = new Set();
  doc.lines = doc.lines.map((l, i) => {
    let id = typeof given[i] === 'string' ? given[i].trim() : '';
    if (!id || seen.has(id)) {
      doc.line_seq += 1;
      id = `${doc.id}-l${doc.line_seq}`;
    }
    seen.add(id);
    const { id: _old, ...rest } = l;
    return { id, ...rest };
  });
  return doc;
}

// The seeded documents, dated back from `now`: one receipt of each status this business day and in
// the days before, five suppliers owed money, a market purchase without a supplier, and returns.
function seedDocs(now) {
  const at = (daysAgo) => new Date(now - daysAgo * DAY - 60 * 1000).toISOString();
  const receipts = [];
  const receipt = (n, status, daysAgo, supplier, lines, extra = {}) => {
    const doc = withTotals({
      id: `po-${n}`, code: `PN${String(n).padStart(6, '0')}`, branch_id: 'sala', warehouse_id: 'wh-sala',
      status, created_at: at(daysAgo), created_by: extra.created_by || 'Bùi Hải Nam',
      supplier_id: supplier ? supplier.id : '', supplier_name: supplier ? supplier.name : '',
      note: extra.note || '', lines, amount_paid: 0, amount_due: 0, payments: [], version: 1,
    }, 'vat_amount');
    numberLines(doc);
    if (status === 'received') {
      doc.lines.forEach((l) => { l.received_qty = l.qty; });
    }
    if (status === 'received' || status === 'confirmed') {
      doc.amount_paid = extra.paid || 0;
      doc.amount_due = doc.total - doc.amount_paid;
    }
    receipts.push(doc);
  };
  receipt(1, 'draft', 0, SUPPLIERS[0], [line('sku-cf-hat-250', 'Cà phê hạt Robusta 250g', 'gói', 20, 72000)]);
  receipt(2, 'confirmed', 1, SUPPLIERS[1], [line('sku-cf-hat-500', 'Cà phê hạt Arabica Cầu Đất 500g', 'gói', 10, 170000)]);
  receipt(3, 'received', 2, SUPPLIERS[2], [
    line('sku-cf-phin-giay', 'Cà phê phin giấy (hộp 10)', 'hộp', 5, 52000, { lot_no: 'PG2612', expiry_date: '2027-12-01' }),
    line('sku-coca', 'Coca-Cola lon 330ml', 'lon', 24, 9000),
    { ...line('', 'Đá viên', 'bao', 3, 15000), item_type: 'adhoc' },
  ], { paid: 100000, note: 'Giao buổi sáng' });
  receipt(4, 'received', 3, SUPPLIERS[3], [line('sku-tra-sen-hop', 'Trà sen Tây Hồ (hộp 100g)', 'hộp', 6, 95000)], { created_by: 'Quản trị viên' });
  receipt(5, 'received', 4, SUPPLIERS[4], [line('sku-tra-olong', 'Trà ô long Bảo Lộc 200g', 'gói', 8, 80000)]);
  receipt(6, 'confirmed', 5, SUPPLIERS[0], [line('sku-cf-hat-250', 'Cà phê hạt Robusta 250g', 'gói', 10, 72000)]);
  receipt(7, 'received', 1, null, [line('sku-nuoc-suoi', 'Nước suối Lavie 500ml', 'chai', 48, 5000)], { created_by: 'Quản trị viên' });
  receipt(8, 'cancelled', 2, SUPPLIERS[2], [line('sku-banh-pia', 'Bánh pía Sóc Trăng (hộp 4)', 'hộp', 4, 38000)]);
  receipt(9, 'received', 45, SUPPLIERS[1], [line('sku-hat-dieu', 'Hạt điều rang muối 200g', 'hũ', 10, 60000)]);
  const returns = [];
  const ret = (n, status, daysAgo, supplier, lines) => {
    const doc = withTotals({
      id: `pr-${n}`, code: `TH${String(n).padStart(6, '0')}`, branch_id: 'sala', warehouse_id: 'wh-sala',
      status, created_at: at(daysAgo), created_by: 'Bùi Hải Nam', supplier_id: supplier.id,
      supplier_name: supplier.name, note: '', lines, refund_received: 0, version: 1,
    }, 'vat_refund');
    numberLines(doc);
    if (status === 'returned') doc.refund_received = doc.total;
    returns.push(doc);
  };
  ret(1, 'draft', 0, SUPPLIERS[2], [line('sku-cf-phin-giay', 'Cà phê phin giấy (hộp 10)', 'hộp', 1, 52000)]);
  ret(2, 'returned', 2, SUPPLIERS[3], [line('sku-tra-sen-hop', 'Trà sen Tây Hồ (hộp 100g)', 'hộp', 1, 95000)]);
  ret(3, 'cancelled', 3, SUPPLIERS[4], [line('sku-tra-olong', 'Trà ô long Bảo Lộc 200g', 'gói', 2, 80000)]);
  return { receipts, returns };
}

const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const optText = (v, what) => {
  if (v === undefined || v === null) return '';
  if (typeof v !== 'string') fail(400, `"${what}" phải là chuỗi`);
  return v.trim();
};

class Purchasing {
  constructor(state, pos) {
    this.pos = pos;
    this.state = state;
    state.onReset(() => {
      const { receipts, returns } = seedDocs(Date.now());
      this.receipts = receipts;
      this.returns = returns;
      this.serial = 100;
    });
  }

  // The contacts register's suppliers (and partners who are both), so one picked or made in the form
  // is the one the contacts screen shows; the seeded documents name suppliers of the register too.
  get suppliers() {
    const d = this.state.data;
    return [...(d.customers || []), ...(d.partners || [])].filter((p) => ['supplier', 'both'].includes(p.partner_type));
  }

  // A draft written from the form: a new one (no `id`), or a draft of the branch rewritten whole on
  // the version it was read at. Lines need a quantity above 0 and a cost of 0 or more.
  save(kind, branchId, body, user, warehouses) {
    const vatKey = kind === 'return' ? 'vat_refund' : 'vat_amount';
    const warehouseId = body.warehouse_id === null || body.warehouse_id === undefined ? '' : optText(body.warehouse_id, 'warehouse_id');
    if (warehouseId && !warehouses.some((w) => w.id === warehouseId && w.branch_id === branchId)) fail(404, `Không tìm thấy kho ${warehouseId}`);
    const supplierId = body.supplier_id === null || body.supplier_id === undefined ? '' : optText(body.supplier_id, 'supplier_id');
    const supplier = supplierId ? this.suppliers.find((p) => p.id === supplierId) : null;
    if (supplierId && !supplier) fail(404, `Không tìm thấy nhà cung cấp ${supplierId}`);
    const manual = optText(body.supplier_name_manual, 'supplier_name_manual');
    if (!supplier && !manual) fail(400, 'Chọn nhà cung cấp hoặc nhập tên nơi mua');
    if (!Array.isArray(body.lines) || !body.lines.length) fail(400, 'Thêm ít nhất một dòng hàng');
    const lines = body.lines.map((l, i) => {
      if (!l || typeof l !== 'object') fail(400, `Dòng ${i + 1} không hợp lệ`);
      if (!finite(l.qty) || l.qty <= 0) fail(400, `Dòng ${i + 1}: "qty" phải là số lớn hơn 0`);
      if (!finite(l.unit_cost) || l.unit_cost < 0) fail(400, `Dòng ${i + 1}: "unit_cost" phải là số không âm`);
      const out = { item_type: optText(l.item_type, 'item_type') || 'sku', item_id: optText(l.item_id, 'item_id'),
        name: optText(l.name, 'name'), unit: optText(l.unit, 'unit'), qty: l.qty, received_qty: 0,
        unit_cost: l.unit_cost, line_total: round(l.qty * l.unit_cost) };
      if (kind !== 'return') {
        out.lot_no = optText(l.lot_no, 'lot_no');
        out.mfg_date = optText(l.mfg_date, 'mfg_date');
        out.expiry_date = optText(l.expiry_date, 'expiry_date');
      }
      return out;
    });
    const vat = body[vatKey] === undefined || body[vatKey] === null ? 0 : body[vatKey];
    if (!finite(vat) || vat < 0) fail(400, `"${vatKey}" phải là số không âm`);
    const fields = {
      warehouse_id: warehouseId, supplier_id: supplier ? supplier.id : '', supplier_name: supplier ? supplier.name : manual,
      note: optText(body.note, 'note'), lines, [vatKey]: round(vat),
    };
    if (kind !== 'return') fields.invoice_no = optText(body.invoice_no, 'invoice_no');
    fields.subtotal = lines.reduce((s, l) => s + l.line_total, 0);
    fields.total = fields.subtotal + fields[vatKey];
    const givenIds = body.lines.map((l) => (l && typeof l.id === 'string' ? l.id : ''));
    if (body.id !== undefined && body.id !== null && body.id !== '') {
      const doc = this.find(kind, branchId, String(body.id));
      this.checkVersion(doc, body);
      if (doc.status !== 'draft') fail(409, `Phiếu ${doc.code} đang ở trạng thái "${doc.status}", không sửa được`);
      Object.assign(doc, fields);
      numberLines(doc, givenIds);
      doc.version += 1;
      return copyOut(doc);
    }
    const list = this.listOf(kind);
    const n = ++this.serial;
    const doc = {
      id: `${kind === 'return' ? 'pr' : 'po'}-${n}`, code: `${kind === 'return' ? 'TH' : 'PN'}${String(n).padStart(6, '0')}`,
      branch_id: branchId, status: 'draft', created_at: nowIso(), created_by: user.name, ...fields, version: 1,
    };
    if (kind === 'return') doc.refund_received = 0;
    else Object.assign(doc, { amount_paid: 0, amount_due: 0, payments: [] });
    numberLines(doc, givenIds);
    list.push(doc);
    return copyOut(doc);
  }

  // A busy year's receipts for the benchmarks: `count` more of the branch, spread over its warehouses,
  // the statuses and the suppliers in turn, dated over the last six hours of the store's day (so every
  // one falls in the list's default month), what is owed on the confirmed and received ones.
  addMany(branchId, count, warehouseIds, from, to) {
    const goods = [['sku-cf-hat-250', 'Cà phê hạt Robusta 250g', 'gói', 72000], ['sku-coca', 'Coca-Cola lon 330ml', 'lon', 9000],
      ['sku-tra-olong', 'Trà ô long Bảo Lộc 200g', 'gói', 80000], ['sku-nuoc-suoi', 'Nước suối Lavie 500ml', 'chai', 5000]];
    const ids = [];
    for (let i = 0; i < count; i++) {
      const n = ++this.serial;
      const status = RECEIPT_STATUSES[i % RECEIPT_STATUSES.length];
      const supplier = i % 6 === 5 ? null : SUPPLIERS[i % SUPPLIERS.length];
      const lines = [];
      for (let k = 0; k <= i % 3; k++) {
        const [id, name, unit, cost] = goods[(i + k) % goods.length];
        lines.push(line(id, name, unit, 1 + ((i + k) % 24), cost));
      }
      const doc = withTotals({
        id: `po-${n}`, code: `PN${String(n).padStart(6, '0')}`, branch_id: branchId, warehouse_id: warehouseIds[i % warehouseIds.length],
        status, created_at: new Date(from + Math.floor(((to - from) * i) / count)).toISOString(), created_by: i % 4 === 3 ? 'Quản trị viên' : 'Bùi Hải Nam',
        supplier_id: supplier ? supplier.id : '', supplier_name: supplier ? supplier.name : '',
        note: '', lines, amount_paid: 0, amount_due: 0, payments: [], version: 1,
      }, 'vat_amount');
      numberLines(doc);
      if (status === 'received') doc.lines.forEach((l) => { l.received_qty = l.qty; });
      if (status === 'received' || status === 'confirmed') doc.amount_due = doc.total;
      this.receipts.push(doc);
      ids.push(doc.id);
    }
    return ids;
  }

  listOf(kind) {
    return kind === 'return' ? this.returns : this.receipts;
  }

  // The branch's documents of a kind, newest first, matching `q` in the code or the supplier's name
  // (accents and case ignored) and, when given, a status.
  list(kind, branchId, { q = '', status = '' } = {}) {
    const statuses = kind === 'return' ? RETURN_STATUSES : RECEIPT_STATUSES;
    if (status && !statuses.includes(status)) fail(400, `Trạng thái "${status}" không hợp lệ`);
    const needle = fold(q);
    return this.listOf(kind)
      .filter((d) => d.branch_id === branchId)
      .filter((d) => !status || d.status === status)
      .filter((d) => !needle || fold(d.code).includes(needle) || fold(d.supplier_name).includes(needle))
      .sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0))
      .map(copyOut);
  }

  // What the branch owes its suppliers: the amounts due on confirmed and received receipts, by
  // supplier, the largest first.
  summary(branchId) {
    const bySupplier = new Map();
    let totalDue = 0;
    for (const d of this.receipts) {
      if (d.branch_id !== branchId || !['confirmed', 'received'].includes(d.status) || !(d.amount_due > 0)) continue;
      totalDue += d.amount_due;
      const name = d.supplier_name || 'Mua chợ';
      bySupplier.set(name, (bySupplier.get(name) || 0) + d.amount_due);
    }
    const suppliers = [...bySupplier].map(([supplier_name, due]) => ({ supplier_name, due }))
      .sort((a, b) => b.due - a.due || (a.supplier_name < b.supplier_name ? -1 : 1));
    return { total_due: totalDue, suppliers };
  }

  find(kind, branchId, id) {
    const doc = this.listOf(kind).find((d) => d.id === id && d.branch_id === branchId);
    if (!doc) fail(404, kind === 'return' ? `Không tìm thấy phiếu trả hàng ${id}` : `Không tìm thấy phiếu nhập ${id}`);
    return doc;
  }

  // A rewrite or an action goes with the version the person saw: none is refused (428), an older one
  // too (409 with the current copy).
  checkVersion(doc, body) {
    versionRequired(body.version, doc.version, copyOut(doc), 'Phiếu');
  }

  complete(kind, branchId, id, body, warehouses) {
    const doc = this.find(kind, branchId, id);
    this.checkVersion(doc, body);
    const from = kind === 'return' ? ['draft'] : ['draft', 'confirmed'];
    if (!from.includes(doc.status)) fail(409, `Phiếu ${doc.code} đang ở trạng thái "${doc.status}", không hoàn thành được`);
    let warehouseId = doc.warehouse_id;
    if (body.warehouse_id !== undefined) {
      if (typeof body.warehouse_id !== 'string') fail(400, '"warehouse_id" phải là chuỗi');
      warehouseId = body.warehouse_id || warehouseId;
    }
    if (!warehouseId) fail(400, 'Chọn kho');
    if (!warehouses.some((w) => w.id === warehouseId && w.branch_id === branchId)) fail(404, `Không tìm thấy kho ${warehouseId}`);
    const stock = this.pos.skuStock;
    const extra = this.state.data.warehouse_items || (this.state.data.warehouse_items = {});
    // A line in one of the item's packs (a case of 24) moves that many base units, at its cost per unit.
    const factorOf = (l) => {
      const pack = ((extra[l.item_id] || {}).units || []).find((u) => u.name === l.unit);
      return pack && Number(pack.factor) > 0 ? Number(pack.factor) : 1;
    };
    const moved = doc.lines.filter((l) => l.item_type === 'sku' && l.item_id && l.qty > 0)
      .map((l) => ({ ...l, qty: l.qty * factorOf(l), unit_cost: l.unit_cost / factorOf(l) }));
    if (kind === 'return') {
      const short = moved.find((l) => (stock.get(l.item_id) || 0) < l.qty);
      if (short) fail(409, `Không đủ tồn kho để trả "${short.name}"`);
    }
    // Checked; now the change, all of it. A receipt also moves the item's cost to the average of what
    // was in stock and what came in.
    for (const l of moved) {
      const before = stock.get(l.item_id) || 0;
      if (kind !== 'return') {
        const e = extra[l.item_id] || (extra[l.item_id] = { code: '', cost: 0 });
        const held = Math.max(before, 0);
        e.cost = held > 0 ? round((held * (e.cost || 0) + l.qty * l.unit_cost) / (held + l.qty)) : round(l.unit_cost);
      }
      stock.set(l.item_id, before + (kind === 'return' ? -l.qty : l.qty));
    }
    doc.warehouse_id = warehouseId;
    if (kind === 'return') {
      doc.status = 'returned';
    } else {
      doc.lines.forEach((l) => { l.received_qty = l.qty; });
      doc.status = 'received';
      doc.amount_due = round(doc.total - doc.amount_paid);
    }
    doc.completed_at = nowIso();
    doc.version += 1;
    return copyOut(doc);
  }

  cancel(branchId, id, body) {
    const doc = this.find('receipt', branchId, id);
    this.checkVersion(doc, body);
    if (doc.status !== 'confirmed') fail(409, `Chỉ hủy được phiếu đã xác nhận (${doc.code} đang "${doc.status}")`);
    if (doc.amount_paid > 0) fail(409, `Phiếu ${doc.code} đã có thanh toán, không hủy được`);
    doc.status = 'cancelled';
    doc.amount_due = 0;
    doc.version += 1;
    return copyOut(doc);
  }

  remove(kind, branchId, id, body) {
    const doc = this.find(kind, branchId, id);
    this.checkVersion(doc, body);
    if (doc.status !== 'draft') fail(409, `Chỉ xóa được phiếu tạm (${doc.code} đang "${doc.status}")`);
    const list = this.listOf(kind);
    list.splice(list.indexOf(doc), 1);
    return { ok: true, id };
  }

  // body: {amount, source, method, note[, version]}; checked whole before anything changes.
  pay(branchId, id, body, user, can) {
    const doc = this.find('receipt', branchId, id);
    const { amount, source, method } = body;
    const note = body.note === undefined || body.note === null ? '' : body.note;
    if (typeof amount !== 'number' || !Number.isFinite(amount) || amount <= 0) fail(400, '"amount" phải là số lớn hơn 0');
    if (!['direct', 'drawer'].includes(source)) fail(400, '"source" phải là "direct" hoặc "drawer"');
    if (!['cash', 'transfer'].includes(method)) fail(400, '"method" phải là "cash" hoặc "transfer"');
    if (source === 'drawer' && method !== 'cash') fail(400, 'Chi từ két tiền chỉ bằng tiền mặt');
    if (typeof note !== 'string' || note.length > 500) fail(400, '"note" phải là chuỗi tối đa 500 ký tự');
    if (source === 'drawer' && !can(user, 'cash.drawer')) fail(403, 'Tài khoản không có quyền chi tiền từ két');
    this.checkVersion(doc, body);
    if (!['confirmed', 'received'].includes(doc.status)) fail(409, `Phiếu ${doc.code} đang ở trạng thái "${doc.status}", không thanh toán được`);
    if (round(amount) > doc.amount_due) fail(409, `Số tiền vượt quá số còn nợ (${doc.amount_due})`, { current: copyOut(doc) });
    const paid = round(amount);
    doc.payments.push({ id: `pay-${doc.id}-${doc.payments.length + 1}`, amount: paid, source, method, note,
      paid_by: user.name, paid_at: nowIso() });
    doc.amount_paid += paid;
    doc.amount_due -= paid;
    doc.version += 1;
    return copyOut(doc);
  }
}

function copyOut(doc) {
  const { branch_id: _b, line_seq: _s, ...rest } = doc;
  return JSON.parse(JSON.stringify(rest));
}

module.exports = { Purchasing, RECEIPT_STATUSES, RETURN_STATUSES };
