'use strict';
// The retail counter's shared sale tabs: the carts of a branch by tab number, saved with the
// version the device last saw (an outdated one is refused), cleared, and who has each tab open.
// Every change is broadcast to the branch as "retail:cart" (or "retail:presence").
// The products, lots, vouchers, customers and the operations config the counter reads are in
// catalogue.js; the current shift in shifts.js.

const { fail, bodyOf, text, integer, isObject } = require('../lib/util');
const { can } = require('../lib/pos');

// Presence older than this is dropped, as the server forgets devices that stopped touching.
const PRESENCE_TTL_MS = 30000;

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  // branch -> slot -> {record fields, version, device}
  let carts = new Map();
  // branch -> slot -> Map(device -> last touch ms)
  let presence = new Map();
  state.onReset(() => {
    carts = new Map();
    presence = new Map();
  });

  const branchCarts = (branchId) => {
    if (!carts.has(branchId)) carts.set(branchId, new Map());
    return carts.get(branchId);
  };
  const slotDevices = (branchId, slot) => {
    if (!presence.has(branchId)) presence.set(branchId, new Map());
    const slots = presence.get(branchId);
    if (!slots.has(slot)) slots.set(slot, new Map());
    const devices = slots.get(slot);
    const now = Date.now();
    for (const [d, at] of devices) if (now - at > PRESENCE_TTL_MS) devices.delete(d);
    return devices;
  };
  const activeDevices = (branchId, slot) => [...slotDevices(branchId, slot).keys()].map((device) => ({ device }));
  const recordOf = (branchId, slot, cart) => ({ ...cart.snapshot, slot, device: cart.device, version: cart.version, active_devices: activeDevices(branchId, slot) });
  const slotOf = (req) => {
    const raw = req.params.slot;
    if (!/^\d{1,4}$/.test(raw) || Number(raw) < 1) fail(400, 'Số giỏ phải là số nguyên từ 1');
    return Number(raw);
  };
  const deviceOf = (body) => {
    const device = text(body, 'device', { required: true, allowEmpty: false, max: 100 });
    return device;
  };
  const mustSell = (req) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền bán hàng');
  };

  router.get('/retail/carts', staff, (req, res) => {
    const list = [...branchCarts(req.branchId).entries()].sort((a, b) => a[0] - b[0]).map(([slot, cart]) => recordOf(req.branchId, slot, cart));
    res.json({ carts: list });
  });

  router.post('/retail/cart/:slot', staff, (req, res) => {
    mustSell(req);
    const slot = slotOf(req);
    const body = bodyOf(req);
    const device = deviceOf(body);
    if (!isObject(body.snapshot)) fail(400, '"snapshot" phải là đối tượng');
    if (body.snapshot.lines !== undefined && !Array.isArray(body.snapshot.lines)) fail(400, '"snapshot.lines" phải là danh sách');
    const expected = integer(body, 'expected_version', { required: true, min: 0 });
    const mine = branchCarts(req.branchId);
    const current = mine.get(slot);
    const version = current ? current.version : 0;
    if (expected !== version) fail(409, `Giỏ ${slot} đã được thiết bị khác sửa (phiên bản ${version})`, { version });
    const cart = { snapshot: body.snapshot, device, version: version + 1 };
    mine.set(slot, cart);
    slotDevices(req.branchId, slot).set(device, Date.now());
    const record = recordOf(req.branchId, slot, cart);
    pos.emit(req.branchId, 'retail:cart', record);
    res.json(record);
  });

  router.delete('/retail/cart/:slot', staff, (req, res) => {
    mustSell(req);
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    const mine = branchCarts(req.branchId);
    const current = mine.get(slot);
    const version = current ? current.version + 1 : 0;
    mine.delete(slot);
    const record = { slot, device, version, cleared: true, lines: [], active_devices: activeDevices(req.branchId, slot) };
    pos.emit(req.branchId, 'retail:cart', record);
    res.json(record);
  });

  router.post('/retail/cart/:slot/presence', staff, (req, res) => {
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    slotDevices(req.branchId, slot).set(device, Date.now());
    const reply = { slot, active_devices: activeDevices(req.branchId, slot) };
    pos.emit(req.branchId, 'retail:presence', reply);
    res.json(reply);
  });

  router.delete('/retail/cart/:slot/presence', staff, (req, res) => {
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    slotDevices(req.branchId, slot).delete(device);
    const reply = { slot, active_devices: activeDevices(req.branchId, slot) };
    pos.emit(req.branchId, 'retail:presence', reply);
    res.json(reply);
  });
}

module.exports = { register };
