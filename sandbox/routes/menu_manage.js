'use strict';
// The back office's menu: the managed view of the dishes, their switches (sold out, hidden, dine-in
// and takeaway), deleting (archived instead when bills refer to the dish), categories, production
// stations and the ingredient list the item form offers; the item form's create and update (with a
// manager's PIN), its translation of empty fields and its picture uploads, served back in public.
// Every write is heard by the tills as "menu:updated", so their menus reload.

const { fail, bodyOf, text, bool, integer, number, fold, isObject, nowIso, requireVersion } = require('../lib/util');
const { can } = require('../lib/pos');
const { readImageUpload } = require('../lib/image_upload');

const NO_RIGHT = 'Tài khoản không có quyền sửa thực đơn';
const BAD_PIN = 'Mã PIN không đúng hoặc không có quyền sửa thực đơn';
const LANGS = ['vi', 'en', 'zh', 'ja', 'ko'];
const SCHEDULE_MODES = ['always', 'daily', 'weekly', 'date'];

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;

  // The manager's switches of each dish, apart from what the tills read: "available" and
  // "availability_reason" of a dish are derived from them. Seeded from the fixture's reason.
  let switches = new WeakMap();
  let seq = 0;
  // A dish's "updated_at" is its version: every change gives a later one, never the same twice. A dish
  // of the fixture never changed has none ("").
  let lastStamp = '';
  const stamp = () => {
    let t = nowIso();
    if (t <= lastStamp) t = new Date(Date.parse(lastStamp) + 1).toISOString();
    lastStamp = t;
    return t;
  };
  // Uploaded pictures by file name; kept whether or not an item is saved with them.
  let images = new Map();
  state.onReset(() => {
    switches = new WeakMap();
    seq = 0;
    lastStamp = '';
    images = new Map();
    data().menu_archived = [];
  });
  const switchesOf = (m) => {
    let s = switches.get(m);
    if (!s) {
      const reason = m.availability_reason;
      s = {
        manualOff: reason === 'manual',
        hidden: reason === 'hidden',
        offSchedule: reason === 'schedule',
        dineIn: m.available_dine_in !== false,
        takeaway: m.available_takeaway !== false,
      };
      switches.set(m, s);
    }
    return s;
  };
  const applySwitches = (m) => {
    const s = switchesOf(m);
    const reason = s.manualOff ? 'manual' : s.hidden ? 'hidden' : s.offSchedule ? 'schedule' : null;
    m.available = reason === null;
    m.availability_reason = reason;
    m.available_dine_in = s.dineIn;
    m.available_takeaway = s.takeaway;
    m.updated_at = stamp();
  };

  const itemView = (m) => {
    const s = switchesOf(m);
    return {
      id: m.id, code: m.code || '', name: m.name, emoji: m.emoji || '', image: m.image_url || '',
      description: m.description || '', price: m.sale_price, vat_rate: m.vat_rate || 0,
      price_includes_vat: m.price_includes_vat !== false,
      category_id: m.category_id || '', station: m.station || 'kitchen', sla_minutes: m.sla_minutes || 10,
      available: !s.manualOff, available_dine_in: s.dineIn, available_takeaway: s.takeaway, hidden: s.hidden,
      schedule_available: !s.offSchedule, self_order_hidden: m.self_order_hidden === true, updated_at: m.updated_at || '',
      ingredients: m.ingredients || [], allergens: m.allergens || [], recipe: m.recipe || [],
      schedule: m.schedule || { mode: 'always', start: '00:00', end: '23:59', days: [], date: '' },
      option_groups: m.option_groups || [], translations: m.translations || {},
    };
  };

  const mayRead = (user) => can(user, 'menu.edit') || can(user, 'settings.view');
  const readers = (req, res, next) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem thực đơn');
    next();
  };
  const editors = (req, res, next) => {
    if (!can(req.user, 'menu.edit')) fail(403, NO_RIGHT);
    next();
  };
  const needPin = (req, body) => {
    if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'menu.edit')) fail(403, BAD_PIN);
  };
  const dish = (id) => {
    const m = pos.menuItem(id);
    if (!m) fail(404, `Không tìm thấy món ${id}`);
    return m;
  };
  const changed = (payload) => pos.emitAll('menu:updated', payload);

  // ---- reads

  router.get('/menu/manage', staff, readers, (req, res) => {
    res.json({ categories: data().categories || [], items: (data().menu || []).map(itemView) });
  });

  router.get('/inventory', staff, (req, res, next) => {
    if (req.query.warehouse_id !== undefined) return next(); // one warehouse's stock: routes/warehouse.js
    if (!mayRead(req.user) && !can(req.user, 'warehouse.view')) fail(403, 'Tài khoản không có quyền xem kho');
    const type = req.query.item_type;
    res.json((data().ingredients || []).filter((i) => !type || i.item_type === type));
  });

  router.get('/menu/stations', staff, readers, (req, res) => res.json(data().stations || []));

  // ---- a dish's switches: the signed-in user's own right, no PIN

  router.post('/menu/:id/availability', staff, editors, (req, res) => {
    const available = bool(bodyOf(req), 'available', { required: true });
    const m = dish(req.params.id);
    switchesOf(m).manualOff = !available;
    applySwitches(m);
    changed({ item_id: m.id, reason: 'availability' });
    res.json(itemView(m));
  });

  router.post('/menu/:id/hide', staff, editors, (req, res) => {
    const hidden = bool(bodyOf(req), 'hidden', { required: true });
    const m = dish(req.params.id);
    switchesOf(m).hidden = hidden;
    applySwitches(m);
    changed({ item_id: m.id, reason: 'hidden' });
    res.json(itemView(m));
  });

  router.post('/menu/:id/channels', staff, editors, (req, res) => {
    const body = bodyOf(req);
    const dineIn = body.available_dine_in === undefined ? undefined : bool(body, 'available_dine_in');
    const takeaway = body.available_takeaway === undefined ? undefined : bool(body, 'available_takeaway');
    if (dineIn === undefined && takeaway === undefined) fail(400, 'Thiếu "available_dine_in" hoặc "available_takeaway"');
    const m = dish(req.params.id);
    const s = switchesOf(m);
    if (dineIn !== undefined) s.dineIn = dineIn;
    if (takeaway !== undefined) s.takeaway = takeaway;
    applySwitches(m);
    changed({ item_id: m.id, reason: 'channels' });
    res.json(itemView(m));
  });

  // Deleting needs a manager's PIN. A dish that bills refer to is archived instead: it leaves the
  // menu, the bills keep their lines.
  router.post('/menu/:id/delete', staff, (req, res) => {
    const body = bodyOf(req);
    const m = dish(req.params.id);
    needPin(req, body);
    const used = [...pos.orders.values()].some((o) => (o.items || []).some((l) => l.menu_item_id === m.id));
    data().menu = data().menu.filter((x) => x !== m);
    if (used) data().menu_archived.push({ ...m, archived_at: nowIso() });
    changed({ item_id: m.id, reason: used ? 'archived' : 'deleted' });
    res.json({ ok: true, archived: used });
  });

  // ---- categories: every change with a manager's PIN

  const category = (id) => {
    const c = (data().categories || []).find((x) => x.id === id);
    if (!c) fail(404, `Không tìm thấy nhóm ${id}`);
    return c;
  };
  const categoryName = (body) => text(body, 'name', { required: true, allowEmpty: false, max: 80 }).trim();
  const icon = (body) => text(body, 'icon', { max: 16 }).trim();

  router.post('/categories', staff, (req, res) => {
    const body = bodyOf(req);
    const name = categoryName(body);
    const c = { id: `cat-new-${++seq}`, name, icon: icon(body), sort: (data().categories || []).length + 1, translations: {} };
    needPin(req, body);
    data().categories.push(c);
    changed({ category_id: c.id, reason: 'category' });
    res.json(c);
  });

  router.post('/categories/:id/update', staff, (req, res) => {
    const body = bodyOf(req);
    const name = categoryName(body);
    const ico = icon(body);
    const hidden = body.self_order_hidden === undefined ? undefined : bool(body, 'self_order_hidden');
    const c = category(req.params.id);
    needPin(req, body);
    c.name = name;
    c.icon = ico;
    if (hidden !== undefined) c.self_order_hidden = hidden;
    changed({ category_id: c.id, reason: 'category' });
    res.json(c);
  });

  // The category's dishes stay on the menu without a category.
  router.post('/categories/:id/delete', staff, (req, res) => {
    const body = bodyOf(req);
    const c = category(req.params.id);
    needPin(req, body);
    data().categories = data().categories.filter((x) => x !== c);
    for (const m of data().menu || []) if (m.category_id === c.id) m.category_id = '';
    changed({ category_id: c.id, reason: 'category' });
    res.json({ ok: true });
  });

  // ---- production stations: the user's own right, no PIN

  const station = (id) => {
    const s = (data().stations || []).find((x) => x.id === id);
    if (!s) fail(404, `Không tìm thấy trạm ${id}`);
    return s;
  };
  const stationName = (body) => text(body, 'name', { required: true, allowEmpty: false, max: 80 }).trim();
  const codeFor = (name) => {
    const base = fold(name).replace(/[^a-z0-9]+/g, '_').replace(/^_+|_+$/g, '') || 'station';
    let code = base;
    for (let n = 2; (data().stations || []).some((s) => s.code === code); n++) code = `${base}_${n}`;
    return code;
  };

  router.post('/menu/stations', staff, editors, (req, res) => {
    const name = stationName(bodyOf(req));
    if ((data().stations || []).some((s) => fold(s.name) === fold(name))) fail(409, `Trạm "${name}" đã có`);
    const s = { id: `st-new-${++seq}`, code: codeFor(name), name, active: 1 };
    data().stations.push(s);
    changed({ station_id: s.id, reason: 'station' });
    res.json(s);
  });

  router.post('/menu/stations/:id/update', staff, editors, (req, res) => {
    const body = bodyOf(req);
    if (!isObject(body) || (body.name === undefined && body.active === undefined)) fail(400, 'Thiếu "name" hoặc "active"');
    const name = body.name === undefined ? undefined : stationName(body);
    const active = body.active === undefined ? undefined : bool(body, 'active');
    const s = station(req.params.id);
    if (name !== undefined) s.name = name;
    if (active !== undefined) s.active = active ? 1 : 0;
    changed({ station_id: s.id, reason: 'station' });
    res.json(s);
  });

  // ---- the item form: create and update with a manager's PIN

  const texts = (body, key) => {
    const v = body[key];
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) fail(400, `"${key}" phải là danh sách chuỗi`);
    return v.map((x) => x.trim()).filter(Boolean);
  };
  const scheduleOf = (body) => {
    const v = body.schedule;
    if (v === undefined || v === null) return { mode: 'always', start: '00:00', end: '23:59', days: [], date: '' };
    if (!isObject(v)) fail(400, '"schedule" phải là object');
    const mode = text(v, 'mode') || 'always';
    if (!SCHEDULE_MODES.includes(mode)) fail(400, `"schedule.mode" không hợp lệ: ${mode}`);
    const days = v.days === undefined ? [] : v.days;
    if (!Array.isArray(days) || days.some((d) => !['0', '1', '2', '3', '4', '5', '6'].includes(d))) {
      fail(400, '"schedule.days" phải là các ngày "0" đến "6"');
    }
    return { mode, start: text(v, 'start'), end: text(v, 'end'), days: [...days], date: text(v, 'date') };
  };
  // Recipe lines and option groups are checked on the keys the server reads and stored as sent, every
  // other key included (a note group's mode, an option's "available" or "sale_price").
  const copy = (v) => JSON.parse(JSON.stringify(v));
  const recipeOf = (body) => {
    const v = body.recipe;
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v)) fail(400, '"recipe" phải là danh sách');
    return v.map((line) => {
      if (!isObject(line)) fail(400, '"recipe" phải là danh sách object');
      const id = text(line, 'inventory_item_id', { required: true, allowEmpty: false });
      if (!(data().ingredients || []).some((i) => i.id === id)) fail(400, `Không tìm thấy nguyên liệu ${id}`);
      number(line, 'qty', { required: true, min: 0 });
      return copy(line);
    });
  };
  const optionGroupsOf = (body) => {
    const v = body.option_groups;
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v)) fail(400, '"option_groups" phải là danh sách');
    const keys = new Set();
    return v.map((g) => {
      if (!isObject(g)) fail(400, '"option_groups" phải là danh sách object');
      const key = text(g, 'key', { required: true, allowEmpty: false, max: 80 });
      if (keys.has(key)) fail(400, `Trùng khóa nhóm tùy chọn "${key}"`);
      keys.add(key);
      text(g, 'name', { required: true, allowEmpty: false, max: 200 });
      text(g, 'position');
      text(g, 'mode');
      integer(g, 'min', { min: 0 });
      integer(g, 'max', { min: 0 });
      if (!Array.isArray(g.options)) fail(400, '"options" phải là danh sách');
      const optionKeys = new Set();
      for (const o of g.options) {
        if (!isObject(o)) fail(400, '"options" phải là danh sách object');
        const okey = text(o, 'key', { required: true, allowEmpty: false, max: 80 });
        if (optionKeys.has(okey)) fail(400, `Trùng khóa lựa chọn "${okey}"`);
        optionKeys.add(okey);
        text(o, 'name', { max: 200 });
        text(o, 'ref_item_id');
        text(o, 'type');
        number(o, 'price', { min: 0 });
        number(o, 'sale_price', { min: 0 });
      }
      return copy(g);
    });
  };
  const translationsOf = (body) => {
    const v = body.translations;
    if (v === undefined || v === null) return {};
    if (!isObject(v)) fail(400, '"translations" phải là object');
    const out = {};
    for (const [lang, t] of Object.entries(v)) {
      if (!isObject(t)) fail(400, `"translations.${lang}" phải là object`);
      out[lang] = { name: text(t, 'name'), description: text(t, 'description') };
    }
    return out;
  };
  // The whole form, checked before anything changes.
  const itemFields = (body) => {
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 200 }).trim();
    const categoryId = text(body, 'category_id', { required: true, allowEmpty: false });
    if (!(data().categories || []).some((c) => c.id === categoryId)) fail(400, `Không tìm thấy nhóm ${categoryId}`);
    const vat = number(body, 'vat_rate', { min: 0 });
    if (vat > 100) fail(400, '"vat_rate" nằm ngoài khoảng cho phép');
    return {
      code: text(body, 'code', { max: 40 }).trim(), name,
      sale_price: integer(body, 'price', { min: 0 }), vat_rate: vat,
      price_includes_vat: bool(body, 'price_includes_vat', { fallback: true }),
      emoji: text(body, 'emoji', { max: 16 }).trim(), sla_minutes: integer(body, 'sla_minutes', { min: 0, fallback: 10 }),
      image_url: text(body, 'image', { max: 2000 }).trim(), description: text(body, 'description', { max: 2000 }).trim(),
      translations: translationsOf(body), category_id: categoryId, station: text(body, 'station') || 'kitchen',
      ingredients: texts(body, 'ingredients'), allergens: texts(body, 'allergens'),
      hidden: bool(body, 'hidden'), dineIn: bool(body, 'available_dine_in', { fallback: true }),
      takeaway: bool(body, 'available_takeaway', { fallback: true }),
      schedule: scheduleOf(body), recipe: recipeOf(body), self_order_hidden: bool(body, 'self_order_hidden'),
      option_groups: optionGroupsOf(body),
    };
  };
  const applyFields = (m, f) => {
    const { hidden, dineIn, takeaway, ...stored } = f;
    Object.assign(m, stored);
    if (!m.sku) m.sku = m.code;
    const s = switchesOf(m);
    s.hidden = hidden;
    s.dineIn = dineIn;
    s.takeaway = takeaway;
    applySwitches(m);
  };

  router.post('/menu', staff, (req, res) => {
    const body = bodyOf(req);
    const fields = itemFields(body);
    needPin(req, body);
    const m = { id: `m-new-${++seq}`, modifiers: [], addons: [], is_retail: false, available: true, availability_reason: null };
    applyFields(m, fields);
    data().menu.push(m);
    changed({ item_id: m.id, reason: 'created' });
    res.json(itemView(m));
  });

  router.post('/menu/:id/update', staff, (req, res) => {
    const body = bodyOf(req);
    const m = dish(req.params.id);
    const fields = itemFields(body);
    needPin(req, body);
    // The form sends the version it was opened with ("" for a dish never changed): a dish changed
    // since is not overwritten. Without the key the save is let through (older clients).
    if (typeof body.updated_at === 'string') requireVersion(`v:${body.updated_at}`, `v:${m.updated_at || ''}`, itemView(m), 'Món');
    applyFields(m, fields);
    changed({ item_id: m.id, reason: 'updated' });
    res.json(itemView(m));
  });

  // Fills the empty translations from the Vietnamese texts, marked with the language, as a stand-in
  // for the server's machine translation; filled ones are kept.
  router.post('/menu/translate', staff, editors, (req, res) => {
    const body = bodyOf(req);
    const name = text(body, 'name').trim();
    const description = text(body, 'description').trim();
    const given = translationsOf(body);
    const out = {};
    for (const lang of LANGS) {
      const t = given[lang] || { name: '', description: '' };
      const fill = (own, source) => own.trim() || (source && lang !== 'vi' ? `${source} [${lang}]` : source);
      out[lang] = { name: fill(t.name, name), description: fill(t.description, description) };
    }
    res.json(out);
  });

  router.post('/menu/image-upload', staff, editors, (req, res) => {
    const { name, mime, bytes, file } = readImageUpload(bodyOf(req));
    images.set(file, { mime, bytes, name });
    res.json({ url: `/api/menu/images/${file}` });
  });

  // The pictures are public, as the server's uploads are.
  router.get('/menu/images/:file', (req, res) => {
    const found = images.get(req.params.file);
    if (!found) fail(404, 'Không tìm thấy ảnh');
    res.type(found.mime).set('Cache-Control', 'public, max-age=3600').send(found.bytes);
  });
}

module.exports = { register };
