'use strict';
// The contacts register: customers, suppliers, partners who are both, and staff partners. Customers
// (and "both") live in the same list the tills search (data.customers), so a customer made here is the
// one the counter finds; suppliers and staff partners are kept beside them (data.partners).
//
// List by type with the server's counts per type, a folded query and the active filter; create and
// update in one route (an `id` in the body updates that partner), delete, and the avatar upload. Reads
// need a signed-in user of the branch; writes need "contacts.create", "contacts.edit" or
// "contacts.delete". A create needs its Idempotency-Key (a repeat is done once, lib/idempotency.js); an
// update and a delete carry the `version` the client read (each save raises it): without it 428, stale
// 409 with the current copy.

const crypto = require('crypto');
const { fail, bodyOf, text, fold, nowIso, versionRequired } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');

const TYPES = ['customer', 'supplier', 'both', 'staff'];
const PERKS = ['none', 'pct', 'amount', 'free'];
const TEXTS = ['code', 'name', 'avatar', 'company', 'phone', 'email', 'tax_code', 'contact_person', 'address', 'address_detail',
  'address_ward', 'address_province', 'ward_code', 'province_code', 'note'];
const MAX_AVATAR = 20 * 1024 * 1024;
const one = (v) => (Array.isArray(v) ? v[0] : v);
const isActive = (p) => p.active === undefined || p.active === true || p.active === 1 || p.active === '1';
const typeOf = (p) => (TYPES.includes(p.partner_type) ? p.partner_type : 'customer');
// A list by type: "customer" and "supplier" include the partners who are both.
const inType = (p, type) => type === 'all' || typeOf(p) === type || (typeOf(p) === 'both' && (type === 'customer' || type === 'supplier'));

function register(router, ctx) {
  const { state, staff, pos } = ctx;
  const customers = () => (Array.isArray(state.data.customers) ? state.data.customers : (state.data.customers = []));
  const others = () => (Array.isArray(state.data.partners) ? state.data.partners : (state.data.partners = []));
  const all = () => customers().concat(others());
  // The register's figures plus the bills paid to the partner since (tables and the counter alike).
  const sales = () => {
    const by = new Map();
    for (const o of pos.orders.values()) {
      const id = o.status === 'paid' && o.customer && o.customer.id;
      if (!id) continue;
      const s = by.get(id) || { spent: 0, orders: 0 };
      s.spent += Number(o.final_total) || 0;
      s.orders += 1;
      by.set(id, s);
    }
    return by;
  };
  const view = (p, paid = sales()) => {
    const s = paid.get(p.id) || { spent: 0, orders: 0 };
    return {
      ...p, partner_type: typeOf(p), active: isActive(p), version: p.version || 1,
      total_spent: (Number(p.total_spent) || 0) + s.spent, total_orders: (Number(p.total_orders) || 0) + s.orders,
    };
  };
  const avatars = new Map();
  state.onReset(() => avatars.clear());
  const refuseWithout = (req, perm, what) => {
    if (!can(req.user, perm)) fail(403, `Tài khoản không có quyền ${what}`);
  };

  router.get('/partners', staff, (req, res) => {
    const type = one(req.query.type) || '';
    if (![...TYPES, 'all'].includes(type)) fail(400, '"type" phải là customer, supplier, both, staff hoặc all');
    const withInactive = one(req.query.include_inactive) === '1';
    const needle = fold(one(req.query.q) || '');
    const shown = all().filter((p) => withInactive || isActive(p));
    const counts = {};
    for (const t of TYPES) counts[t] = shown.filter((p) => inType(p, t)).length;
    counts.all = shown.length;
    const words = needle.split(/\s+/).filter(Boolean);
    const hit = (p) => {
      const hay = fold([p.code, p.name, p.phone, p.tax_code, p.company, p.email, p.contact_person].filter(Boolean).join(' '));
      return words.every((w) => hay.includes(w));
    };
    const paid = sales();
    res.json({ partners: shown.filter((p) => inType(p, type) && hit(p)).map((p) => view(p, paid)), counts });
  });

  // The whole partner from a save's body; anything malformed refuses the save before anything changes.
  const fieldsOf = (body) => {
    const f = {};
    for (const k of TEXTS) if (body[k] !== undefined) f[k] = text(body, k, { max: k === 'avatar' ? 1000 : 300 }).trim();
    if (body.partner_type !== undefined) {
      f.partner_type = text(body, 'partner_type');
      if (!TYPES.includes(f.partner_type)) fail(400, `Loại liên hệ "${f.partner_type}" không hợp lệ`);
    }
    if (body.perk_type !== undefined) {
      f.perk_type = text(body, 'perk_type');
      if (!PERKS.includes(f.perk_type)) fail(400, '"perk_type" không hợp lệ');
    }
    if (body.perk_value !== undefined) {
      const v = body.perk_value;
      if (typeof v !== 'number' || !Number.isFinite(v) || v < 0) fail(400, '"perk_value" phải là số không âm');
      if ((f.perk_type ?? body.perk_type) === 'pct' && v > 100) fail(400, 'Ưu đãi theo % phải từ 0 đến 100');
      f.perk_value = v;
    }
    for (const k of ['active', 'auto_invoice']) {
      const v = body[k];
      if (v === undefined) continue;
      if (![true, false, 0, 1].includes(v)) fail(400, `"${k}" phải là 0 hoặc 1`);
      f[k] = v === true || v === 1;
    }
    if (f.phone && !/^\+?[0-9 .-]{8,15}$/.test(f.phone)) fail(400, 'Số điện thoại không hợp lệ');
    if (f.tax_code && !/^\d{10}(-?\d{3})?$/.test(f.tax_code)) fail(400, 'Mã số thuế phải gồm 10 hoặc 13 chữ số');
    if (f.email && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(f.email)) fail(400, 'Email không hợp lệ');
    return f;
  };

  // An update names its partner and version; a new partner needs its key.
  const keyUnlessUpdate = (req, res, next) => {
    const id = req.json && typeof req.json === 'object' ? req.json.id : undefined;
    if (id !== undefined && id !== null && id !== '') return next();
    return requireKey()(req, res, next);
  };

  router.post('/partners', staff, keyUnlessUpdate, (req, res) => {
    const body = bodyOf(req);
    const id = body.id === undefined || body.id === null || body.id === '' ? null : text(body, 'id');
    refuseWithout(req, id ? 'contacts.edit' : 'contacts.create', id ? 'sửa liên hệ' : 'thêm liên hệ');
    const existing = id ? all().find((p) => String(p.id) === id) : null;
    if (id && !existing) fail(404, `Không tìm thấy liên hệ ${id}`);
    if (existing) versionRequired(body.version, existing.version || 1, view(existing), 'Liên hệ');
    const f = fieldsOf(body);
    const merged = { ...(existing || {}), ...f };
    if (!['name', 'company', 'tax_code', 'phone', 'email'].some((k) => String(merged[k] || '').trim())) {
      fail(400, 'Cần ít nhất tên, công ty, MST, SĐT hoặc email');
    }
    if (merged.code && all().some((p) => p !== existing && p.code === merged.code)) fail(409, `Mã ${merged.code} đã có`);
    const digits = (s) => String(s || '').replace(/\D/g, '');
    if (merged.phone && typeOf(merged) !== 'supplier' && typeOf(merged) !== 'staff') {
      const clash = customers().find((p) => p !== existing && p.phone && digits(p.phone) === digits(merged.phone));
      if (clash) fail(409, `Số điện thoại đã thuộc khách ${clash.name || clash.company}`);
    }
    if (existing) {
      Object.assign(existing, f, { version: (existing.version || 1) + 1, updated_at: nowIso() });
      // The till searches the customers' list: a partner becoming a customer moves there, and back.
      const wantsTill = ['customer', 'both'].includes(typeOf(existing));
      const inTill = customers().includes(existing);
      if (wantsTill !== inTill) {
        const [from, to] = inTill ? [customers(), others()] : [others(), customers()];
        from.splice(from.indexOf(existing), 1);
        to.push(existing);
      }
      return res.json(view(existing));
    }
    const n = all().length + 1;
    let seq = n;
    const codeOf = (k) => `TC${String(k).padStart(6, '0')}`;
    while (all().some((p) => p.code === codeOf(seq))) seq += 1;
    const created = {
      id: `p-${Date.now().toString(36)}-${n}`, code: codeOf(seq), name: '', avatar: '', company: '', phone: '', email: '',
      tax_code: '', contact_person: '', address: '', address_detail: '', address_ward: '', address_province: '', ward_code: '',
      province_code: '', note: '', partner_type: 'customer', perk_type: 'none', perk_value: 0, active: true, auto_invoice: false,
      total_orders: 0, total_spent: 0, loyalty_points: 0, created_at: nowIso(), version: 1,
      ...f,
    };
    if (!created.code) created.code = codeOf(seq);
    (['customer', 'both'].includes(created.partner_type) ? customers() : others()).push(created);
    res.json(view(created));
  });

  router.post('/partners/avatar-upload', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'contacts.create') && !can(req.user, 'contacts.edit')) fail(403, 'Tài khoản không có quyền tải ảnh liên hệ');
    const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 }).trim();
    const mime = text(body, 'mime_type', { required: true, allowEmpty: false, max: 100 });
    if (!/^image\/[a-z0-9.+-]+$/.test(mime)) fail(400, 'Chỉ nhận tệp ảnh');
    const data = text(body, 'data', { required: true, allowEmpty: false, max: 40 * 1024 * 1024 });
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 !== 0) fail(400, '"data" không phải base64 hợp lệ');
    const bytes = Buffer.from(data, 'base64');
    if (bytes.length > MAX_AVATAR) fail(413, 'Ảnh tối đa 20MB');
    const ext = (name.match(/\.([A-Za-z0-9]{1,5})$/) || [, 'jpg'])[1].toLowerCase();
    const key = `${crypto.randomBytes(6).toString('hex')}.${ext}`;
    avatars.set(key, { mime, bytes });
    res.json({ url: `/uploads/partners/${key}`, size: bytes.length });
  });

  router.post('/partners/:id/delete', staff, (req, res) => {
    const body = bodyOf(req);
    refuseWithout(req, 'contacts.delete', 'xóa liên hệ');
    for (const list of [customers(), others()]) {
      const at = list.findIndex((p) => String(p.id) === req.params.id);
      if (at < 0) continue;
      versionRequired(body.version, list[at].version || 1, view(list[at]), 'Liên hệ');
      list.splice(at, 1);
      return res.json({ ok: true });
    }
    fail(404, `Không tìm thấy liên hệ ${req.params.id}`);
  });
}

module.exports = { register };
