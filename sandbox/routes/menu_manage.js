'use strict';
// The back office's menu: the managed view of the dishes, their switches (sold out, hidden, dine-in
// and takeaway), deleting (archived instead when bills refer to the dish), categories, production
// stations and the ingredient list the item form offers. Every write is heard by the tills as
// "menu:updated", so their menus reload.

const { fail, bodyOf, text, bool, fold, isObject, nowIso } = require('../lib/util');
const { can } = require('../lib/pos');

const NO_RIGHT = 'Tài khoản không có quyền sửa thực đơn';
const BAD_PIN = 'Mã PIN không đúng hoặc không có quyền sửa thực đơn';

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;

  // The manager's switches of each dish, apart from what the tills read: "available" and
  // "availability_reason" of a dish are derived from them. Seeded from the fixture's reason.
  let switches = new WeakMap();
  let seq = 0;
  state.onReset(() => {
    switches = new WeakMap();
    seq = 0;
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
    m.updated_at = nowIso();
  };

  const itemView = (m) => {
    const s = switchesOf(m);
    return {
      id: m.id, code: m.code || '', name: m.name, emoji: m.emoji || '', image: m.image_url || '',
      description: m.description || '', price: m.sale_price, vat_rate: m.vat_rate || 0, price_includes_vat: true,
      category_id: m.category_id || '', station: m.station || 'kitchen', sla_minutes: m.sla_minutes || 10,
      available: !s.manualOff, available_dine_in: s.dineIn, available_takeaway: s.takeaway, hidden: s.hidden,
      schedule_available: !s.offSchedule, self_order_hidden: false, updated_at: m.updated_at || '',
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

  router.get('/inventory', staff, (req, res) => {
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
}

module.exports = { register };
