'use strict';
// The retail counter's shared sale tabs: the carts of a branch by tab number, saved with the
// version the device last saw (an outdated one is refused with 409 and the code
// CART_VERSION_CONFLICT), cleared, and who has each tab open. Every change is broadcast as
// "retail:cart" (or "retail:presence") to the branch's other connections: the sender's own
// connection (its "deviceId" equals the request's x-device-id) is left out.
// A checkout of a tab (routes/payments.js) names the slot and the version it paid: a version the
// slot no longer holds is refused, and a paid slot is cleared with the sale, so two tills never pay one
// tab twice and a save made from the paid tab cannot bring its goods back.
// The discount preview prices a cart with the same engine as the retail checkout, so the total a
// till shows from it is the total the checkout asks for.
// The products, lots, vouchers, customers and the operations config the counter reads are in
// catalogue.js; the current shift in shifts.js.

const { fail, bodyOf, text, integer, isObject, textList, round } = require('../lib/util');
const { can } = require('../lib/pos');
const { counterPrice } = require('../lib/sku_price');

// Presence older than this is dropped, as the server forgets devices that stopped touching.
const PRESENCE_TTL_MS = 30000;
const CART_VERSION_CONFLICT = 'CART_VERSION_CONFLICT';

function register(router, ctx) {
  const { state, pos, staff, realtime } = ctx;
  // branch -> slot -> {record fields, version, device}
  let carts = new Map();
  // branch -> slot -> the version of a cleared cart, so that a slot's versions never repeat
  let clearedVersions = new Map();
  // branch -> slot -> the version the slot was cleared at by a paid checkout
  let paidVersions = new Map();
  // branch -> slot -> Map(device -> last touch ms)
  let presence = new Map();
  state.onReset(() => {
    carts = new Map();
    clearedVersions = new Map();
    paidVersions = new Map();
    presence = new Map();
  });
  const branchPaid = (branchId) => {
    if (!paidVersions.has(branchId)) paidVersions.set(branchId, new Map());
    return paidVersions.get(branchId);
  };
  const branchCleared = (branchId) => {
    if (!clearedVersions.has(branchId)) clearedVersions.set(branchId, new Map());
    return clearedVersions.get(branchId);
  };
  // To the branch's connections but the sender's own.
  const broadcast = (req, event, payload) => {
    const sender = String(req.get('x-device-id') || '');
    const own = (socket) => sender !== '' && socket.data.params && socket.data.params.deviceId === sender;
    return realtime.emit(event, payload, req.branchId, {}, own);
  };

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
  const clearedRecordOf = (branchId, slot, device, version) => ({
    slot, device, version, cleared: true, lines: [], active_devices: activeDevices(branchId, slot),
  });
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

  // The catalogue kiosk's cart (routes/catalogue_kiosk.js) is a shared tab of its own: one slot per
  // kiosk device, saved as any till's save is and broadcast to the counter.
  ctx.retailCarts = {
    slotOfDevice(branchId, device) {
      for (const [slot, cart] of branchCarts(branchId)) if (cart.device === device && cart.snapshot.origin === 'catalogue') return slot;
      return 0;
    },
    cartOf(branchId, slot) { return branchCarts(branchId).get(slot) || null; },
    // Before a checkout of `slot` at `version` takes money: refused when another till changed the tab
    // since (its change would be cleared unpaid) or already paid that version.
    checkoutGate(req, slot, version) {
      const current = branchCarts(req.branchId).get(slot);
      if (current && current.version !== version) {
        fail(409, `Giỏ ${slot} vừa được sửa ở máy khác. Hãy xem lại giỏ rồi thanh toán`, { code: CART_VERSION_CONFLICT, version: current.version });
      }
      const paid = branchPaid(req.branchId).get(slot);
      if (!current && paid !== undefined && version < paid) {
        fail(409, `Giỏ ${slot} đã được thanh toán ở máy khác`, { code: 'CART_ALREADY_PAID', version: paid });
      }
    },
    // The sale is recorded: the tab is cleared with it, at the version after the one paid.
    paid(req, slot, version) {
      const mine = branchCarts(req.branchId);
      const current = mine.get(slot);
      const cleared = (current ? current.version : Math.max(branchCleared(req.branchId).get(slot) || 0, version)) + 1;
      mine.delete(slot);
      branchCleared(req.branchId).set(slot, cleared);
      branchPaid(req.branchId).set(slot, cleared);
      const record = { ...clearedRecordOf(req.branchId, slot, String(req.get('x-device-id') || 'checkout'), cleared), paid: true };
      broadcast(req, 'retail:cart', record);
      return record;
    },
    put(req, device, snapshot) {
      const mine = branchCarts(req.branchId);
      let slot = this.slotOfDevice(req.branchId, device);
      if (!slot) {
        const taken = [...mine.keys(), ...branchCleared(req.branchId).keys()];
        slot = taken.length ? Math.max(...taken) + 1 : 1;
      }
      const current = mine.get(slot);
      const version = current ? current.version : branchCleared(req.branchId).get(slot) || 0;
      const cart = { snapshot, device, version: version + 1 };
      mine.set(slot, cart);
      branchCleared(req.branchId).delete(slot);
      const record = recordOf(req.branchId, slot, cart);
      broadcast(req, 'retail:cart', record);
      return record;
    },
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
    // An empty slot has nothing to overwrite, so any version may fill it (a till that kept a tab the
    // other till closed saves it again); a held cart takes only its current version, and a slot
    // cleared by a payment only the version it was cleared at: a save made from the paid tab would
    // bring the paid goods back. The refusal carries the server's copy.
    const version = current ? current.version : branchCleared(req.branchId).get(slot) || 0;
    const paid = current ? undefined : branchPaid(req.branchId).get(slot);
    if ((current && expected !== version) || (paid !== undefined && expected < paid)) {
      const copy = current ? recordOf(req.branchId, slot, current) : clearedRecordOf(req.branchId, slot, '', version);
      fail(409, `Giỏ ${slot} đã được thiết bị khác sửa (phiên bản ${version})`, { code: CART_VERSION_CONFLICT, version, current: copy });
    }
    branchPaid(req.branchId).delete(slot);
    const cart = { snapshot: body.snapshot, device, version: version + 1 };
    mine.set(slot, cart);
    branchCleared(req.branchId).delete(slot);
    slotDevices(req.branchId, slot).set(device, Date.now());
    const record = recordOf(req.branchId, slot, cart);
    broadcast(req, 'retail:cart', record);
    res.json(record);
  });

  router.delete('/retail/cart/:slot', staff, (req, res) => {
    mustSell(req);
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    const mine = branchCarts(req.branchId);
    const current = mine.get(slot);
    const version = current ? current.version + 1 : branchCleared(req.branchId).get(slot) || 0;
    mine.delete(slot);
    if (version) branchCleared(req.branchId).set(slot, version);
    const record = clearedRecordOf(req.branchId, slot, device, version);
    broadcast(req, 'retail:cart', record);
    res.json(record);
  });

  // The lines of a cart as the preview and the provisional receipt take them; a SKU not sold at the
  // counter, a lot of another SKU or a bad quantity is a 400.
  const cartItems = (req, body) => {
    if (!Array.isArray(body.items) || !body.items.length) fail(400, '"items" phải là danh sách sản phẩm');
    const lineVouchers = {};
    const items = body.items.map((it, i) => {
      if (!isObject(it)) fail(400, `items[${i}] phải là đối tượng`);
      const skuId = text(it, 'sku_id', { required: true, allowEmpty: false });
      const s = pos.sku(skuId);
      if (!s || !s.channels.includes('retail')) fail(400, `Sản phẩm ${skuId} không bán lẻ`);
      const qty = integer(it, 'qty', { required: true, min: 1, max: 9999 });
      const override = it.price_override === undefined || it.price_override === null ? null : integer(it, 'price_override', { min: 0 });
      let lotNo = '';
      if (it.lot_id !== undefined && it.lot_id !== null) {
        const lotId = text(it, 'lot_id', { allowEmpty: false });
        const lot = (state.data.lots || []).find((l) => l.id === lotId && l.item_id === skuId);
        if (!lot) fail(400, `items[${i}]: lô ${lotId} không thuộc sản phẩm ${skuId}`);
        lotNo = lot.lot_no;
      }
      const id = `preview-${i}`;
      if (it.voucher_id !== undefined && it.voucher_id !== null) lineVouchers[id] = text(it, 'voucher_id', { allowEmpty: false });
      text(it, 'note', { max: 300 });
      const listed = counterPrice(state.data, req.branchId, s);
      const price = override === null ? listed : override;
      const line = { id, sku_id: s.id, name: s.name, base_price: listed, unit_price: price, qty, vat_rate: s.vat || 0, lot_no: lotNo, status: 'served' };
      // The lines that form one combo carry its id ("<voucher>#<n>") and their quantity per combo.
      if (it.combo_id !== undefined && it.combo_id !== null) {
        line.combo_id = text(it, 'combo_id', { allowEmpty: false, max: 200 });
        line.combo_per = integer(it, 'combo_per', { required: true, min: 1, max: 9999 });
      }
      return line;
    });
    return { items, lineVouchers };
  };

  // A cart's figures before it is paid: {"items": [{"sku_id", "qty", "lot_id", "voucher_id",
  // "price_override"?, "note"?, "combo_id"?, "combo_per"?}], "order_voucher_id", "customer",
  // "selected_combos"}; "discount" holds the customer's perk too, "total" is what is left to pay. A promotion that
  // does not apply (expired, another SKU or lot, a minimum not met) is refused with a 400 naming it,
  // as the checkout would refuse it; nothing is kept.
  router.post('/retail/discount-preview', staff, (req, res) => {
    mustSell(req);
    const body = bodyOf(req);
    const { items, lineVouchers } = cartItems(req, body);
    const voucherId = body.order_voucher_id === undefined || body.order_voucher_id === null
      ? null : text(body, 'order_voucher_id', { allowEmpty: false });
    if (body.customer !== undefined && body.customer !== null && !isObject(body.customer)) fail(400, '"customer" phải là đối tượng hoặc null');
    const combos = textList(body, 'selected_combos');
    const priced = pos.price({ items, discount: 0, branch_id: req.branchId }, {
      retail: true, manual: 0, voucher_id: voucherId, line_vouchers: lineVouchers,
      selected_combos: combos, customer: body.customer || null, staff_id: req.user.id,
    });
    const applied = [
      ...Object.entries(priced.line_vouchers).map(([id, amount]) => {
        const v = pos.voucher(lineVouchers[id]);
        return { type: 'sku', index: Number(id.slice('preview-'.length)), voucher_id: v.id, name: v.name, amount };
      }),
      ...priced.combos.map((c) => ({ type: 'combo', voucher_id: c.id, name: c.name, count: c.count, amount: c.discount })),
    ];
    res.json({
      subtotal: priced.subtotal,
      lineDiscount: priced.product_promos,
      orderDiscount: priced.voucher,
      discount: priced.discount,
      total: priced.total,
      vat_amount: round(priced.vat_amount),
      appliedSkuPromos: applied,
      // What each line's SKU sells for now: a till holding an older price takes this one.
      items: items.map((l, index) => ({ index, sku_id: l.sku_id, price: l.base_price })),
    });
  });

  // The provisional receipt of a cart not paid yet: {"items", "voucher_id", "customer", "customer_id",
  // "note"}, priced as the checkout would and queued on the branch's receipt printer. Nothing is sold.
  router.post('/retail/receipt/preview/print', staff, (req, res) => {
    mustSell(req);
    const body = bodyOf(req);
    const { items, lineVouchers } = cartItems(req, body);
    const voucherId = body.voucher_id === undefined || body.voucher_id === null ? null : text(body, 'voucher_id', { allowEmpty: false });
    if (body.customer !== undefined && body.customer !== null && !isObject(body.customer)) fail(400, '"customer" phải là đối tượng hoặc null');
    const note = text(body, 'note', { max: 500 }).trim();
    const printer = pos.receiptPrinter(req.branchId);
    if (!printer) fail(409, 'Chi nhánh chưa cấu hình máy in hóa đơn');
    const priced = pos.price({ items, discount: 0, branch_id: req.branchId }, {
      retail: true, manual: 0, voucher_id: voucherId, line_vouchers: lineVouchers, selected_combos: [], customer: body.customer || null, staff_id: req.user.id,
    });
    const content = [
      'TẠM TÍNH (chưa thanh toán)',
      ...items.map((it) => `${it.qty} x ${it.name}  ${it.unit_price * it.qty}`),
      `Tổng cộng: ${priced.total}`,
      ...(note ? [`Ghi chú: ${note}`] : []),
    ].join('\n');
    const job = pos.queueJob(req.branchId, { type: 'prebill', title: 'Tạm tính bán lẻ', printer, payload: { channel: 'retail', total: priced.total }, content });
    res.json({ ok: true, total: priced.total, job: pos.jobView(job) });
  });

  router.post('/retail/cart/:slot/presence', staff, (req, res) => {
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    slotDevices(req.branchId, slot).set(device, Date.now());
    const reply = { slot, active_devices: activeDevices(req.branchId, slot) };
    broadcast(req, 'retail:presence', reply);
    res.json(reply);
  });

  router.delete('/retail/cart/:slot/presence', staff, (req, res) => {
    const slot = slotOf(req);
    const device = deviceOf(bodyOf(req));
    slotDevices(req.branchId, slot).delete(device);
    const reply = { slot, active_devices: activeDevices(req.branchId, slot) };
    broadcast(req, 'retail:presence', reply);
    res.json(reply);
  });
}

module.exports = { register };
