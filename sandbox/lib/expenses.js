'use strict';
// The money a branch paid out, kept in `pos.expenses` so reports and cash flow read one list:
// {id, branch_id, amount (whole đồng), category_id, category_name, source 'drawer'|'direct', method,
// payee, spent_at (ISO UTC), note, drawer_entry_id|null, deleted} plus the voucher code, the receipt
// and who recorded it. A drawer expense is also a payout of the open shift's cash drawer (the drawer
// entry logic of pos_ops.js), so it lowers the shift's expected cash; deleting it while its shift is
// open and nothing was reimbursed against it takes the payout back out. Payouts made from the shift
// dialog itself are listed too, with the id "drawer:" + their drawer entry id.

const { fail, fold, nowIso, businessDay, versionRequired } = require('./util');

const DAY = 24 * 3600 * 1000;
const MAX_RECEIPT = 20 * 1024 * 1024;
const RECEIPT_RE = /^data:(image\/[a-z0-9+.-]+|application\/pdf);base64,/;

const SEED_CATEGORIES = [
  ['ec-dien-nuoc', 'Điện nước'],
  ['ec-nguyen-lieu', 'Nguyên liệu'],
  ['ec-van-chuyen', 'Vận chuyển'],
  ['ec-sua-chua', 'Sửa chữa'],
  ['ec-mat-bang', 'Mặt bằng'],
];

class Expenses {
  constructor(state, pos) {
    this.pos = pos;
    state.onReset(() => this.reset());
  }

  reset() {
    this.seq = 0;
    this.categories = [];
    for (const b of this.pos.state.data.branches || []) {
      for (const [id, name] of SEED_CATEGORIES) this.categories.push({ id: `${id}-${b.id}`, branch_id: b.id, name, version: 1 });
    }
    this.pos.expenses = [];
    this.seed(Date.now());
  }

  // A few direct payments of the last days at Sala, none today (today's figures start from the tills),
  // the newest at 23:40 business time yesterday, late enough to show the business day's edge.
  seed(now) {
    const today = businessDay(new Date(now).toISOString());
    const at = (daysAgo, hh, mm) => {
      const day = Date.parse(`${today}T00:00:00Z`) - daysAgo * DAY;
      return new Date(day + (hh * 60 + mm) * 60000 - 7 * 3600 * 1000).toISOString();
    };
    const add = (daysAgo, hh, mm, cat, amount, payee, note, method = 'transfer') => {
      const spent = at(daysAgo, hh, mm);
      if (spent > new Date(now).toISOString()) return;
      this.record('sala', { name: 'Nguyễn Thị Hằng' }, {
        source: 'direct', method, category_id: `${cat}-sala`, amount, spent_at: spent, payee, note, invoice_image: '',
      }, null);
    };
    add(1, 23, 40, 'ec-van-chuyen', 85000, 'Ahamove', 'Giao nguyên liệu ca đêm', 'cash');
    add(1, 9, 15, 'ec-nguyen-lieu', 1250000, 'Chợ Bến Thành', 'Rau thơm, chanh, ớt');
    add(2, 14, 0, 'ec-dien-nuoc', 3420000, 'Điện lực Sài Gòn', 'Tiền điện kỳ trước');
    add(3, 10, 45, 'ec-sua-chua', 650000, 'Thợ điện lạnh', 'Bảo trì máy lạnh', 'cash');
  }

  category(branchId, id) {
    return this.categories.find((c) => c.branch_id === branchId && c.id === id);
  }

  categoriesOf(branchId) {
    return this.categories.filter((c) => c.branch_id === branchId).map(({ id, name, version }) => ({ id, name, version }));
  }

  // A new category, or the existing one of that name (names are one per branch, accents and case
  // aside); with `id`, a rename from the `version` it was read at.
  upsertCategory(branchId, body) {
    const name = typeof body.name === 'string' ? body.name.trim() : '';
    if (!name) fail(400, 'Tên danh mục không được để trống');
    if (name.length > 100) fail(400, 'Tên danh mục quá dài');
    const same = this.categories.find((c) => c.branch_id === branchId && fold(c.name) === fold(name));
    if (body.id !== undefined && body.id !== null) {
      const c = this.category(branchId, String(body.id));
      if (!c) fail(404, `Không tìm thấy danh mục ${body.id}`);
      versionRequired(body.version, c.version, { id: c.id, name: c.name, version: c.version }, 'Danh mục');
      if (same && same !== c) fail(409, `Đã có danh mục "${same.name}"`);
      c.name = name;
      c.version += 1;
      for (const e of this.pos.expenses) if (e.branch_id === branchId && e.category_id === c.id) e.category_name = name;
      this.pos.emit(branchId, 'expense:updated', { reason: 'category', category_id: c.id });
      return { id: c.id, name: c.name, version: c.version };
    }
    if (same) return { id: same.id, name: same.name, version: same.version };
    const c = { id: `ec-${++this.seq}-${branchId}`, branch_id: branchId, name, version: 1 };
    this.categories.push(c);
    this.pos.emit(branchId, 'expense:updated', { reason: 'category', category_id: c.id });
    return { id: c.id, name: c.name, version: c.version };
  }

  // The body of a create or an update, checked whole before anything changes.
  read(branchId, body) {
    const source = body.source;
    if (source !== 'drawer' && source !== 'direct') fail(400, '"source" phải là "drawer" hoặc "direct"');
    const method = body.method === undefined || body.method === null ? 'cash' : body.method;
    if (method !== 'cash' && method !== 'transfer') fail(400, '"method" phải là "cash" hoặc "transfer"');
    if (source === 'drawer' && method !== 'cash') fail(400, 'Chi từ két chỉ bằng tiền mặt');
    const amount = body.amount;
    if (typeof amount !== 'number' || !Number.isFinite(amount) || amount <= 0) fail(400, 'Số tiền phải lớn hơn 0');
    if (!Number.isInteger(amount)) fail(400, 'Số tiền phải là số đồng nguyên');
    if (amount > 10_000_000_000) fail(400, 'Số tiền quá lớn');
    let category = null;
    if (body.category_id !== undefined && body.category_id !== null && body.category_id !== '') {
      category = this.category(branchId, String(body.category_id));
      if (!category) fail(400, `Không có danh mục ${body.category_id}`);
    }
    const when = body.expense_date;
    if (typeof when !== 'string' || !/^\d{4}-\d{2}-\d{2}T/.test(when) || Number.isNaN(Date.parse(when))) {
      fail(400, '"expense_date" phải là thời điểm ISO-8601');
    }
    const textOf = (key, max) => {
      const v = body[key];
      if (v === undefined || v === null) return '';
      if (typeof v !== 'string') fail(400, `"${key}" phải là chuỗi`);
      if (v.length > max) fail(400, `"${key}" quá dài`);
      return v.trim();
    };
    const image = textOf('invoice_image', MAX_RECEIPT + 100);
    if (image && !RECEIPT_RE.test(image)) fail(400, '"invoice_image" phải là ảnh hoặc PDF dạng data URL');
    return {
      source, method, category_id: category ? category.id : null, amount, spent_at: new Date(when).toISOString(),
      payee: textOf('payee_name', 200), note: textOf('note', 500), invoice_image: image,
    };
  }

  record(branchId, user, b, drawerEntry) {
    const n = this.pos.expenses.filter((e) => e.branch_id === branchId).length + 1;
    const category = b.category_id ? this.category(branchId, b.category_id) : null;
    const at = nowIso();
    const e = {
      id: `exp-${branchId}-${n}`, branch_id: branchId, amount: b.amount, category_id: b.category_id,
      category_name: category ? category.name : '', source: b.source, method: b.method, payee: b.payee,
      spent_at: b.spent_at, note: b.note, drawer_entry_id: drawerEntry ? drawerEntry.id : null, deleted: false,
      code: `PC${String(n).padStart(6, '0')}`, invoice_image: b.invoice_image, actor_name: user.name,
      created_at: at, updated_at: at, version: 1,
    };
    this.pos.expenses.push(e);
    return e;
  }

  create(branchId, user, body) {
    const b = this.read(branchId, body);
    let entry = null;
    if (b.source === 'drawer') {
      const shift = this.pos.openShift(branchId);
      if (!shift) fail(409, 'Chưa có ca đang mở: không chi từ két được');
      const report = this.pos.shiftReport(shift);
      if (b.amount > report.expected_cash) fail(409, `Két chỉ còn ${report.expected_cash}đ, không đủ để chi ${b.amount}đ`);
      const category = b.category_id ? this.category(branchId, b.category_id) : null;
      const label = category ? category.name : 'Chi phí';
      const reply = this.pos.addExpense(branchId, user, shift, {
        amount: b.amount, occurred_at: b.spent_at, counterparty: b.payee || label, reason: b.note || label,
        product: '', invoice_image: b.invoice_image, note: b.note,
      });
      entry = reply.entry;
    }
    const e = this.record(branchId, user, b, entry);
    this.pos.emit(branchId, 'expense:updated', { reason: 'created', expense_id: e.id });
    return this.view(e);
  }

  find(branchId, id) {
    const e = this.pos.expenses.find((x) => x.id === id && x.branch_id === branchId && !x.deleted);
    if (!e) fail(404, `Không tìm thấy khoản chi ${id}`);
    return e;
  }

  // A drawer expense keeps its amount and source: the shift's cash was counted on them.
  update(branchId, id, body) {
    const e = this.find(branchId, id);
    this.checkVersion(e, body.version);
    const b = this.read(branchId, body);
    if (e.source === 'drawer' || b.source === 'drawer') {
      if (b.source !== e.source) fail(409, 'Không đổi được nguồn chi của khoản chi từ két: hãy xóa rồi ghi lại');
      if (b.amount !== e.amount) fail(409, 'Không đổi được số tiền của khoản chi từ két: hãy xóa rồi ghi lại');
    }
    const category = b.category_id ? this.category(branchId, b.category_id) : null;
    Object.assign(e, {
      method: b.method, category_id: b.category_id, category_name: category ? category.name : '', amount: b.amount,
      spent_at: b.spent_at, payee: b.payee, note: b.note, invoice_image: b.invoice_image, updated_at: nowIso(),
      version: e.version + 1,
    });
    this.pos.emit(branchId, 'expense:updated', { reason: 'updated', expense_id: e.id });
    return this.view(e);
  }

  // A save or delete names the version it was read at: without it 428, an older one 409 with the copy
  // now held.
  checkVersion(e, version) {
    versionRequired(version, e.version, this.view(e), 'Khoản chi');
  }

  // A payout leaves the drawer's records only while its shift is open and nothing was paid back on it.
  takeBackPayout(branchId, entryId) {
    const i = this.pos.drawer.findIndex((d) => d.id === entryId && d.branch_id === branchId && d.kind === 'expense');
    if (i < 0) return;
    const d = this.pos.drawer[i];
    const shift = this.pos.shifts.find((s) => s.id === d.shift_id);
    if (!shift || shift.status !== 'open') fail(409, 'Ca của khoản chi này đã kết: không xóa được');
    if (d.outstanding_amount !== d.amount) fail(409, 'Khoản chi này đã được hoàn một phần: không xóa được');
    this.pos.drawer.splice(i, 1);
    this.pos.emit(branchId, 'shift:updated', { shift_id: shift.id, reason: 'drawer_expense_deleted' });
  }

  remove(branchId, id, version) {
    if (id.startsWith('drawer:')) {
      const entryId = id.slice('drawer:'.length);
      const d = this.pos.drawer.find((x) => x.id === entryId && x.branch_id === branchId && x.kind === 'expense');
      if (!d) fail(404, `Không tìm thấy khoản chi ${id}`);
      const linked = this.pos.expenses.find((e) => e.drawer_entry_id === entryId && !e.deleted);
      if (linked) return this.remove(branchId, linked.id, version);
      // A payout of the shift dialog is never edited here: it stays at its first version.
      versionRequired(version, 1, this.drawerOnly(branchId).find((x) => x.id === id), 'Khoản chi');
      this.takeBackPayout(branchId, entryId);
      this.pos.emit(branchId, 'expense:updated', { reason: 'deleted', expense_id: id });
      return { ok: true };
    }
    const e = this.find(branchId, id);
    this.checkVersion(e, version);
    if (e.drawer_entry_id) this.takeBackPayout(branchId, e.drawer_entry_id);
    e.deleted = true;
    e.updated_at = nowIso();
    e.version += 1;
    this.pos.emit(branchId, 'expense:updated', { reason: 'deleted', expense_id: e.id });
    return { ok: true };
  }

  // What the client reads of one expense.
  view(e) {
    return {
      id: e.id, code: e.code, source: e.source, method: e.method, category_id: e.category_id || '',
      category_name: e.category_name, amount: e.amount, expense_date: e.spent_at, payee_name: e.payee, note: e.note,
      invoice_image: e.invoice_image || '', actor_name: e.actor_name, from_drawer: false,
      drawer_entry_id: e.drawer_entry_id, version: e.version,
    };
  }

  // Payouts made from the shift dialog, which have no expense record of their own.
  drawerOnly(branchId) {
    const linked = new Set(this.pos.expenses.filter((e) => e.drawer_entry_id).map((e) => e.drawer_entry_id));
    return this.pos.drawer
      .filter((d) => d.branch_id === branchId && d.kind === 'expense' && !linked.has(d.id))
      .map((d) => ({
        id: `drawer:${d.id}`, code: d.id, source: 'drawer', method: 'cash', category_id: '', category_name: '',
        amount: d.amount, expense_date: d.occurred_at, payee_name: d.counterparty || '',
        note: [d.product, d.reason, d.note].filter((s) => s).join(' · '), invoice_image: '',
        actor_name: d.actor_name || '', from_drawer: true, drawer_entry_id: d.id, version: 1,
      }));
  }

  one(branchId, id) {
    if (id.startsWith('drawer:')) {
      const found = this.drawerOnly(branchId).find((x) => x.id === id);
      if (!found) fail(404, `Không tìm thấy khoản chi ${id}`);
      return found;
    }
    return this.view(this.find(branchId, id));
  }

  // {expenses, summary: {total, categories: [{name, amount}]}} of the business days from..to.
  list(branchId, { from, to, source, categoryId }) {
    const rows = this.pos.expenses.filter((e) => e.branch_id === branchId && !e.deleted).map((e) => this.view(e))
      .concat(this.drawerOnly(branchId))
      .filter((x) => {
        const day = businessDay(x.expense_date);
        if (from && day < from) return false;
        if (to && day > to) return false;
        if (source && x.source !== source) return false;
        if (categoryId && x.category_id !== categoryId) return false;
        return true;
      })
      .sort((a, b) => (a.expense_date < b.expense_date ? 1 : a.expense_date > b.expense_date ? -1 : 0));
    const byName = new Map();
    for (const x of rows) {
      const name = x.category_name || 'Khác';
      byName.set(name, (byName.get(name) || 0) + x.amount);
    }
    const categories = [...byName.entries()].map(([name, amount]) => ({ name, amount })).sort((a, b) => b.amount - a.amount);
    return { expenses: rows, summary: { total: rows.reduce((s, x) => s + x.amount, 0), categories } };
  }
}

module.exports = { Expenses };
