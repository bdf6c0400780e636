'use strict';
// The shoppers' catalogue kiosk: a device known by its x-device-id header registers (and keeps
// registering as a heartbeat), reads its configuration, sends its cart, which the counter gets as a
// shared sale tab of its own (routes/retail.js), asks staff to come and take payment, or pays by
// bank transfer: the order is made from the cart the server last received, with a transfer QR, and
// the kiosk asks whether it is paid. Staff leave the kiosk with the guest-device PIN.

const { fail, bodyOf, text, integer, isObject } = require('../lib/util');
const { pinGuardOf } = require('../lib/pin_guard');

const MAX_LINES = 200;

function register(router, ctx) {
  const { state, staff, pos } = ctx;
  // branch|device|client_request_id -> the checkout's reply, so that a retried checkout makes no second order
  let checkouts = new Map();
  state.onReset(() => {
    checkouts = new Map();
  });

  const deviceOf = (req) => {
    const device = String(req.get('x-device-id') || '').trim();
    if (!device) fail(400, 'Thiếu mã thiết bị (x-device-id)');
    if (device.length > 100) fail(400, 'Mã thiết bị quá dài');
    return device;
  };
  const settings = () => (isObject(state.data.catalogue_settings) ? state.data.catalogue_settings : {});
  const config = () => {
    const s = settings();
    const out = { welcomeText: typeof s.welcomeText === 'string' ? s.welcomeText : '' };
    if (Array.isArray(s.paymentMethods)) out.methods = s.paymentMethods.filter((m) => typeof m === 'string' && m);
    return out;
  };
  const devices = () => (Array.isArray(state.data.catalogue_devices) ? state.data.catalogue_devices : (state.data.catalogue_devices = []));
  const deviceRecord = (req, device) => devices().find((d) => isObject(d) && d.device_id === device && d.branch_id === req.branchId);
  const carts = () => ctx.retailCarts;
  const cartOf = (req, device) => {
    const slot = carts().slotOfDevice(req.branchId, device);
    return slot ? carts().cartOf(req.branchId, slot) : null;
  };
  const mustHaveLines = (cart) => {
    if (!cart || !Array.isArray(cart.snapshot.lines) || !cart.snapshot.lines.length) fail(409, 'Giỏ hàng đang trống');
  };

  // Lines as the counter's snapshot has them: a retail SKU by id and a whole quantity, no lot.
  const linesOf = (snapshot) => {
    if (!Array.isArray(snapshot.lines)) fail(400, '"snapshot.lines" phải là danh sách');
    if (snapshot.lines.length > MAX_LINES) fail(400, `Giỏ hàng tối đa ${MAX_LINES} dòng`);
    const seen = new Set();
    return snapshot.lines.map((line, i) => {
      if (!isObject(line) || !isObject(line.sku)) fail(400, `"snapshot.lines[${i}].sku" phải là đối tượng`);
      const id = text(line.sku, 'id', { required: true, allowEmpty: false, max: 120 });
      const sku = pos.sku(id);
      if (!sku || !sku.channels.includes('retail')) fail(400, `Sản phẩm ${id} không bán lẻ`);
      if (seen.has(id)) fail(400, `Sản phẩm ${id} có hai dòng`);
      seen.add(id);
      const qty = integer(line, 'qty', { required: true, min: 1, max: 9999 });
      return { sku: line.sku, qty, lot_id: null };
    });
  };

  router.post('/catalogue/register', staff, (req, res) => {
    const device = deviceOf(req);
    let record = deviceRecord(req, device);
    if (!record) {
      record = { device_id: device, name: '', branch_id: req.branchId };
      devices().push(record);
    }
    record.last_seen_at = new Date().toISOString();
    res.json({ device_id: device, name: record.name || '', config: config() });
  });

  router.get('/catalogue/config', staff, (req, res) => res.json(config()));

  router.post('/catalogue/cart', staff, (req, res) => {
    const device = deviceOf(req);
    const body = bodyOf(req);
    if (!isObject(body.snapshot)) fail(400, '"snapshot" phải là đối tượng');
    const lines = linesOf(body.snapshot);
    const customer = body.snapshot.customer;
    if (customer !== undefined && customer !== null && !isObject(customer)) fail(400, '"snapshot.customer" phải là đối tượng hoặc null');
    const kept = cartOf(req, device);
    // A request to pay stands while the cart still has goods.
    const asked = kept && lines.length ? kept.snapshot : { pay_requested: false, pay_method: '' };
    const record = deviceRecord(req, device);
    const snapshot = {
      lines, customer: customer || null, origin: 'catalogue', device_name: record ? record.name || '' : '',
      pay_requested: asked.pay_requested === true, pay_method: asked.pay_method || '',
    };
    const saved = carts().put(req, device, snapshot);
    res.json({ ok: true, slot: saved.slot, version: saved.version });
  });

  router.post('/catalogue/request-payment', staff, (req, res) => {
    const device = deviceOf(req);
    const method = text(bodyOf(req), 'method', { required: true, allowEmpty: false, max: 40 });
    const cart = cartOf(req, device);
    mustHaveLines(cart);
    const saved = carts().put(req, device, { ...cart.snapshot, pay_requested: true, pay_method: method });
    res.json({ ok: true, slot: saved.slot });
  });

  router.post('/catalogue/checkout', staff, (req, res) => {
    const device = deviceOf(req);
    const body = bodyOf(req);
    const method = text(body, 'method', { required: true, allowEmpty: false });
    if (method !== 'qr') fail(400, `Phương thức "${method}" không thanh toán bằng QR`);
    const key = text(body, 'client_request_id', { required: true, allowEmpty: false, max: 120 });
    const seenKey = `${req.branchId}|${device}|${key}`;
    if (checkouts.has(seenKey)) return res.json({ ...checkouts.get(seenKey), idempotent_replay: true });
    const cart = cartOf(req, device);
    mustHaveLines(cart);
    const plan = pos.planRetail(req.branchId, cart.snapshot.lines.map((l) => ({ sku_id: l.sku.id, qty: l.qty })));
    const order = pos.newOrder(req.branchId, null, { channel: 'retail', source: 'catalogue', user: req.user });
    pos.addRetailLines(order, plan, req.user);
    order.customer = cart.snapshot.customer || null;
    const intent = pos.createIntent(req.branchId, order, 'bank', `http://${req.get('host')}`);
    const account = String(intent.bankAccount || '');
    const reply = {
      order_id: order.id, amount: intent.amount,
      qr: {
        imageUrl: intent.imageUrl, bankName: intent.bankName,
        bankAccountMasked: account.length > 4 ? `•••• ${account.slice(-4)}` : account, userBankName: intent.accountName,
      },
    };
    checkouts.set(seenKey, reply);
    res.json(reply);
  });

  router.get('/catalogue/order-status/:id', staff, (req, res) => {
    const order = pos.order(req.branchId, req.params.id);
    if (!order || order.source !== 'catalogue') fail(404, `Không tìm thấy đơn ${req.params.id}`);
    res.json({ order_id: order.id, status: order.status, paid: order.status === 'paid' });
  });

  // The shopper's own customer: found by the exact phone number only, made with a name and a phone
  // only. Nothing else of a customer (discounts, tax code, company) reaches the kiosk.
  const phoneOf = (raw) => {
    const phone = String(raw === undefined || raw === null ? '' : raw).trim();
    if (!/^0\d{9,10}$/.test(phone)) fail(400, 'Số điện thoại phải gồm 10 hoặc 11 chữ số, bắt đầu bằng 0');
    return phone;
  };
  const customers = () => (Array.isArray(state.data.customers) ? state.data.customers : (state.data.customers = []));
  const byPhone = (phone) => customers().find((c) => String(c.phone || '').replace(/\D/g, '') === phone);
  const shopperView = (c) => ({ id: c.id, name: c.name || '', phone: c.phone || '' });

  router.get('/catalogue/customer', staff, (req, res) => {
    deviceOf(req);
    const raw = Array.isArray(req.query.phone) ? req.query.phone[0] : req.query.phone;
    const found = byPhone(phoneOf(raw));
    res.json({ customer: found ? shopperView(found) : null });
  });

  router.post('/catalogue/customer', staff, (req, res) => {
    deviceOf(req);
    const body = bodyOf(req);
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 120 }).trim();
    if (!name) fail(400, 'Nhập tên khách hàng');
    const phone = phoneOf(text(body, 'phone', { required: true }));
    if (byPhone(phone)) fail(409, 'Số điện thoại đã có khách hàng');
    const n = customers().length + 1;
    const created = {
      id: `c-kiosk-${n}`, code: `KH${String(n).padStart(4, '0')}`, name, phone, email: '', tax_code: '', company: '',
      address: '', address_detail: '', address_ward: '', address_province: '', ward_code: '', province_code: '',
      birthday: '', preferences: '', allergies: '', perk_type: 'none', perk_value: 0, auto_invoice: false,
      total_orders: 0, total_spent: 0, partner_type: 'customer', created_at: new Date().toISOString(),
    };
    customers().push(created);
    res.json({ customer: shopperView(created) });
  });

  router.post('/catalogue/exit', staff, (req, res) => {
    const pin = text(bodyOf(req), 'pin', { required: true, max: 20 });
    pinGuardOf(state).check(req, pin, String(pos.settings().ipad_staff_pin || ''), 'Mật khẩu không đúng');
    res.json({ ok: true });
  });
}

module.exports = { register };
