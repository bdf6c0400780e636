'use strict';
// What the tills read to sell: categories, the menu (whole or paged), the operations configuration,
// vouchers, retail SKUs and lots, customers, and the app settings document.

const { fail, bodyOf, text, bool, fold, isObject } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');
const { priceFields, counterPrice } = require('../lib/sku_price');

function pageParams(query, { maxLimit = 5000, defaultLimit = 40 } = {}) {
  const num = (key, fallback) => {
    const v = query[key];
    if (v === undefined || v === '') return fallback;
    if (!/^\d{1,6}$/.test(String(v))) fail(400, `"${key}" phải là số nguyên dương`);
    return Number(v);
  };
  const page = num('page', 1);
  const limit = num('limit', defaultLimit);
  if (page < 1) fail(400, '"page" phải từ 1');
  if (limit < 1 || limit > maxLimit) fail(400, `"limit" phải từ 1 đến ${maxLimit}`);
  return { page, limit };
}

const one = (v) => (Array.isArray(v) ? v[0] : v);

// The factory PIN of the guest devices; the document flags it until someone sets another.
const FACTORY_IPAD_PIN = '2580';

function checkCustomerDisplay(v) {
  if (!isObject(v)) fail(400, '"customer_display" phải là đối tượng');
  if (v.enabled !== undefined && typeof v.enabled !== 'boolean') fail(400, '"customer_display.enabled" phải là true hoặc false');
  if (v.secondsPerImage !== undefined && (typeof v.secondsPerImage !== 'number' || !Number.isFinite(v.secondsPerImage))) {
    fail(400, '"customer_display.secondsPerImage" phải là số');
  }
  if (v.images !== undefined && (!Array.isArray(v.images) || v.images.some((x) => typeof x !== 'string'))) {
    fail(400, '"customer_display.images" phải là danh sách địa chỉ ảnh');
  }
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;

  router.get('/categories', staff, (req, res) => res.json(data().categories || []));

  const menuMatches = (m, needle) => {
    if (!needle) return true;
    const hay = [m.name, m.code, m.sku, m.description];
    for (const t of Object.values(m.translations || {})) if (isObject(t)) hay.push(t.name, t.description);
    return hay.some((h) => h && fold(h).includes(needle));
  };

  // Without paging: {"categories", "items"}. With "page": one page {"items", "total", "page", "limit"}.
  router.get('/menu', staff, (req, res) => {
    const q = req.query;
    const selfOrder = one(q.self_order) === '1';
    const lang = one(q.lang);
    let items = (data().menu || []).filter((m) => !(selfOrder && m.availability_reason === 'hidden'));
    let categories = data().categories || [];
    if (selfOrder) {
      // The guests' menu: without the categories kept from guests, with the kiosk's price and picture
      // fields, names in the guest's language where the store has them.
      const hidden = new Set(categories.filter((c) => c.self_order_hidden).map((c) => c.id));
      const translated = (x) => {
        const t = lang && lang !== 'vi' ? (x.translations || {})[lang] : null;
        return t ? { ...x, name: t.name || x.name, ...(t.description ? { description: t.description } : {}) } : x;
      };
      items = items.filter((m) => !hidden.has(m.category_id))
        .map((m) => ({ ...translated(m), price: m.price ?? m.sale_price, image: m.image ?? m.image_url }));
      categories = categories.filter((c) => !hidden.has(c.id)).map(translated);
    }
    const categoryId = one(q.category_id) || '';
    const needle = fold(one(q.q) || '');
    if (q.page === undefined && q.limit === undefined) {
      const filtered = items.filter((m) => (!categoryId || m.category_id === categoryId) && menuMatches(m, needle));
      return res.json({ categories, items: filtered });
    }
    const { page, limit } = pageParams(q, { maxLimit: 500 });
    const filtered = items.filter((m) => (!categoryId || m.category_id === categoryId) && menuMatches(m, needle));
    res.json({ items: filtered.slice((page - 1) * limit, page * limit), total: filtered.length, page, limit });
  });

  router.get('/operations/config', staff, (req, res) => res.json(data().operations_config || {}));

  // The till decides the hour and the customer's birthday itself (it gets the schedule); the list
  // carries what the server knows beyond that, whether the program runs at all.
  const voucherView = (v) => ({ ...v });
  router.get('/vouchers', staff, (req, res) => res.json((data().vouchers || []).map(voucherView)));
  // Vouchers that run today; the till checks the hour and the customer itself.
  router.get('/vouchers/active', staff, (req, res) => {
    const today = new Date(Date.now() + 7 * 3600 * 1000).toISOString().slice(0, 10);
    res.json((data().vouchers || [])
      .filter((v) => v.active === true && (!v.starts_at || v.starts_at.slice(0, 10) <= today) && (!v.ends_at || v.ends_at.slice(0, 10) >= today))
      // A program kept to some branches is offered only there.
      .filter((v) => !(v.scope_config && Array.isArray(v.scope_config.branches) && v.scope_config.branches.length) || v.scope_config.branches.includes(req.branchId))
      .map(voucherView));
  });

  // ---- retail products

  // "sale_price" is what the channel's counter charges: the book its retail settings name, else the
  // SKU's own price, with VAT.
  const skuView = (req, s, channel) => ({
    ...s, ...priceFields(s), sale_price: counterPrice(data(), req.branchId, s, channel), stock: pos.skuStock.get(s.id) ?? s.stock,
  });
  const skuMatches = (s, needle) => !needle || [s.name, s.barcode, s.category, s.description].some((h) => h && fold(h).includes(needle));
  const channelOf = (q) => {
    const c = one(q.channel) || 'retail';
    if (c !== 'retail' && c !== 'fnb_retail') fail(400, `Kênh "${c}" không hợp lệ`);
    return c;
  };

  const emptyReason = (all, { needle, category, inStock }) => {
    if (!all.length) return { code: 'no_skus', message: 'Chưa có sản phẩm nào bán ở kênh này' };
    if (needle) return { code: 'no_match', message: 'Không có sản phẩm nào khớp với từ khóa tìm kiếm' };
    if (inStock) return { code: 'out_of_stock', message: 'Mọi sản phẩm phù hợp đều đã hết hàng' };
    if (category) return { code: 'empty_category', message: 'Nhóm hàng này chưa có sản phẩm' };
    return { code: 'none', message: '' };
  };

  router.get('/skus', staff, (req, res, next) => {
    const q = req.query;
    // A warehouse's own list (with codes, costs and units) is routes/warehouse.js.
    if (q.warehouse_id !== undefined) return next();
    const channel = channelOf(q);
    const all = (data().skus || []).filter((s) => s.channels.includes(channel)).map((s) => skuView(req, s, channel));
    let list = all;
    if (q.page === undefined && q.limit === undefined) return res.json(list);
    const { page, limit } = pageParams(q, { maxLimit: 5000 });
    const needle = fold(one(q.q) || '');
    const category = one(q.category) || '';
    list = list.filter((s) => skuMatches(s, needle) && (!category || s.category === category));
    if (one(q.in_stock) === '1') list = list.filter((s) => s.stock > 0);
    const sort = one(q.sort) || '';
    if (sort === 'price_asc') list.sort((a, b) => a.sale_price - b.sale_price);
    else if (sort === 'price_desc') list.sort((a, b) => b.sale_price - a.sale_price);
    else if (sort === 'stock_asc') list.sort((a, b) => a.stock - b.stock);
    else if (sort === 'stock_desc') list.sort((a, b) => b.stock - a.stock);
    else if (sort === 'name') list.sort((a, b) => a.name.localeCompare(b.name, 'vi'));
    const reply = { items: list.slice((page - 1) * limit, page * limit), total: list.length, page, limit };
    // The categories of the channel, for the counter's filter; why a first page is empty.
    reply.categories = [...new Set(all.map((s) => s.category).filter(Boolean))].sort((a, b) => a.localeCompare(b, 'vi'));
    if (page === 1 && !list.length) reply.empty_reason = emptyReason(all, { needle, category, inStock: one(q.in_stock) === '1' });
    res.json(reply);
  });

  router.get('/skus/barcode/:code', staff, (req, res) => {
    const channel = channelOf(req.query);
    const code = req.params.code.trim();
    const s = (data().skus || []).find((x) => x.barcode === code && x.channels.includes(channel));
    if (!s) fail(404, `Không tìm thấy mã vạch ${code}`);
    res.json(skuView(req, s, channel));
  });

  router.get('/warehouse/lots', staff, (req, res, next) => {
    if (req.query.warehouse_id !== undefined) return next(); // one warehouse's lots: routes/warehouse.js
    const type = one(req.query.item_type) || '';
    res.json((data().lots || []).filter((l) => l.branch_id === req.branchId && (!type || l.item_type === type)));
  });

  // ---- customers

  const customerMatches = (c, needle) => !needle || [c.name, c.phone, c.tax_code, c.company, c.code, c.email].some((h) => h && fold(h).includes(needle));
  router.get('/customers', staff, (req, res) => {
    const needle = fold(one(req.query.q) || '');
    res.json((data().customers || []).filter((c) => customerMatches(c, needle)).slice(0, 200));
  });

  const CUSTOMER_TEXT = ['name', 'phone', 'email', 'tax_code', 'company', 'address', 'address_detail', 'address_ward', 'address_province', 'ward_code', 'province_code', 'birthday', 'preferences', 'allergies', 'partner_type'];
  router.post('/customers', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền lưu khách hàng');
    const fields = {};
    for (const k of CUSTOMER_TEXT) if (body[k] !== undefined) fields[k] = text(body, k, { max: 300 }).trim();
    if (!['name', 'phone', 'tax_code', 'company', 'email'].some((k) => fields[k])) fail(400, 'Nhập ít nhất tên, SĐT, MST, tên công ty hoặc email');
    // The customer form's perk and e-invoice switch.
    if (body.perk_type !== undefined) {
      fields.perk_type = text(body, 'perk_type');
      if (!['none', 'pct', 'amount', 'cash', 'free'].includes(fields.perk_type)) fail(400, '"perk_type" không hợp lệ');
    }
    if (body.perk_value !== undefined) {
      if (typeof body.perk_value !== 'number' || !Number.isFinite(body.perk_value) || body.perk_value < 0) fail(400, '"perk_value" phải là số không âm');
      fields.perk_value = body.perk_value;
    }
    if (body.auto_invoice !== undefined) fields.auto_invoice = bool(body, 'auto_invoice');
    if (fields.phone && !/^\+?[0-9 .-]{8,15}$/.test(fields.phone)) fail(400, 'Số điện thoại không hợp lệ');
    if (fields.tax_code && !/^\d{10}(-\d{3})?$/.test(fields.tax_code)) fail(400, 'Mã số thuế phải gồm 10 chữ số (hoặc 10 số và -3 số)');
    if (fields.email && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(fields.email)) fail(400, 'Email không hợp lệ');
    const list = data().customers;
    const id = body.id === undefined || body.id === null || body.id === '' ? null : text(body, 'id');
    const existing = id ? list.find((c) => c.id === id) : null;
    if (id && !existing) fail(404, `Không tìm thấy khách hàng ${id}`);
    if (fields.phone) {
      const clash = list.find((c) => c.phone && c.phone.replace(/\D/g, '') === fields.phone.replace(/\D/g, '') && c !== existing);
      if (clash) fail(409, `Số điện thoại đã thuộc khách ${clash.name || clash.company}`);
    }
    if (existing) {
      // The contacts register saves on the version it read: a change made here moves it on.
      Object.assign(existing, fields, { version: (existing.version || 1) + 1 });
      return res.json(existing);
    }
    const n = list.length + 1;
    const created = {
      id: `c-${Date.now().toString(36)}-${n}`, code: `KH${String(n).padStart(4, '0')}`, name: '', phone: '', email: '', tax_code: '',
      company: '', address: '', address_detail: '', address_ward: '', address_province: '', ward_code: '', province_code: '',
      birthday: '', preferences: '', allergies: '', perk_type: 'none', perk_value: 0, auto_invoice: false, total_orders: 0,
      total_spent: 0, partner_type: 'customer', ...fields,
    };
    list.push(created);
    res.json(created);
  });

  // ---- settings

  // The guest-device PIN as the server sends it: in clear by default, or (after the control
  // /__sandbox/settings/device-pin {"as_flag": true}) only whether one is set. Either way the document
  // says whether it is still the factory PIN.
  state.onReset((s) => {
    s.devicePinAsFlag = false;
  });
  const settingsDoc = () => {
    const doc = { ...(data().settings || {}), operations_config: data().operations_config || {} };
    const pin = doc.ipad_staff_pin === undefined || doc.ipad_staff_pin === null ? '' : String(doc.ipad_staff_pin);
    doc.ipad_pin_is_default = pin === FACTORY_IPAD_PIN;
    if (state.devicePinAsFlag) {
      delete doc.ipad_staff_pin;
      doc.ipad_staff_pin_set = pin !== '';
    }
    return doc;
  };
  router.get('/settings/app', staff, (req, res) => res.json(settingsDoc()));
  // The customer display reads its own settings at start, before anyone signs in.
  router.get('/settings/customer-display', (req, res) => res.json((data().settings || {}).customer_display || {}));

  // A partial document: only the keys sent change. Keys that guard money or devices need a
  // manager's PIN.
  const GUARDED = new Set(['print_config', 'ipad_staff_pin']);
  // Saves of the loyalty programme, the printer registry and the payment keys that say where card and
  // transfer money goes are read-merge-writes: each needs its Idempotency-Key, so a save whose reply
  // was lost can be sent again and answered once rather than laid a second time over a newer copy.
  const KEYED_PAYMENT = ['cardTerminal', 'staticQrNote', 'bankQrEnabled', 'staticQrUrl'];
  const needsKey = (body) => {
    if (!isObject(body)) return false;
    if (body.loyalty_config !== undefined || body.print_config !== undefined) return true;
    const sent = isObject(body.operations_config) && isObject(body.operations_config.payment) ? body.operations_config.payment : null;
    if (!sent) return false;
    const stored = isObject(data().operations_config) && isObject(data().operations_config.payment) ? data().operations_config.payment : {};
    return KEYED_PAYMENT.some((k) => sent[k] !== undefined && JSON.stringify(sent[k]) !== JSON.stringify(stored[k]));
  };
  const keyedWhenNeeded = (req, res, next) => (needsKey(req.json) ? requireKey()(req, res, next) : next());
  router.post('/settings/app', staff, keyedWhenNeeded, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'settings.edit')) fail(403, 'Tài khoản không có quyền sửa cấu hình');
    const keys = Object.keys(body).filter((k) => k !== 'security_pin');
    if (!keys.length) fail(400, 'Không có mục cấu hình nào để lưu');
    if (keys.some((k) => GUARDED.has(k)) && !pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) {
      fail(403, 'Cần PIN quản lý để lưu mục này');
    }
    // The card terminal takes card payments: changing it needs a manager's PIN too.
    const cardOf = (ops) => (isObject(ops) && isObject(ops.payment) ? ops.payment.cardTerminal : undefined);
    const card = cardOf(body.operations_config);
    if (card !== undefined && JSON.stringify(card) !== JSON.stringify(cardOf(data().operations_config))) {
      checkCardTerminal(card);
      if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) fail(403, 'Cần PIN quản lý để lưu máy POS thẻ');
    }
    for (const k of keys) {
      if (k === 'operations_config') {
        if (!isObject(body[k])) fail(400, '"operations_config" phải là đối tượng');
      }
      if (k === 'ipad_staff_pin' && (typeof body[k] !== 'string' || !/^[0-9]{4}$/.test(body[k]))) {
        fail(400, 'PIN thiết bị khách phải đúng 4 chữ số');
      }
      if (k === 'customer_display') checkCustomerDisplay(body[k]);
      if (k === 'print_config') checkPrintConfig(body[k]);
      // Keys whose shape another area checks (routes/notifications.js).
      const check = (ctx.settingsChecks || {})[k];
      if (check) check(body[k]);
    }
    for (const k of keys) {
      if (k === 'operations_config') data().operations_config = body[k];
      else data().settings[k] = body[k];
    }
    pos.emitAll('settings:updated', { keys });
    res.json(settingsDoc());
  });
}

// The printer registry's rows: each names its route by an id no other row uses.
function checkPrintConfig(config) {
  if (!isObject(config)) fail(400, '"print_config" phải là đối tượng');
  if (config.printers === undefined) return;
  if (!Array.isArray(config.printers)) fail(400, '"printers" phải là danh sách');
  const seen = new Set();
  config.printers.forEach((row, i) => {
    if (!isObject(row)) return;
    const id = typeof row.id === 'string' ? row.id.trim() : '';
    if (!id) fail(400, `Dòng máy in thứ ${i + 1} chưa có ID`);
    if (seen.has(id)) fail(400, `ID máy in "${id}" bị trùng`);
    seen.add(id);
  });
}

function checkCardTerminal(card) {
  if (card === undefined) return;
  if (!isObject(card)) fail(400, '"cardTerminal" phải là đối tượng');
  if (card.mode !== undefined && !['auto', 'manual', 'off'].includes(card.mode)) fail(400, `Chế độ máy POS thẻ "${card.mode}" không hợp lệ`);
  if (card.port !== undefined && !(Number.isInteger(card.port) && card.port >= 1 && card.port <= 65535)) fail(400, 'Cổng máy POS thẻ phải là số nguyên 1-65535');
}

module.exports = { register };
