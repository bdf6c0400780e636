'use strict';
// The guests' self-order kiosk: phone check-in as loyalty members. A number the store does not know
// becomes a new member without a name; a known one comes back with its points and the dishes it
// orders most. The kiosk works under the token of the staff member who opened it.

const { fail, bodyOf, text, object } = require('../lib/util');

// The server's name for a member who gave no name.
const UNNAMED = 'Khách hàng chưa đặt tên';
const FAVORITES = 6;

function register(router, ctx) {
  const { pos, staff, state } = ctx;

  const points = (c) => (Number.isInteger(c.loyalty_points) ? c.loyalty_points : Math.floor((Number(c.total_spent) || 0) / 10000));

  // The member's dishes, most ordered first, from the orders that carried the member.
  const favoritesOf = (branchId, customer) => {
    const qty = new Map();
    for (const o of pos.orders.values()) {
      if (o.branch_id !== branchId || !o.customer || String(o.customer.phone || '') !== customer.phone) continue;
      for (const l of pos.activeLines(o)) qty.set(l.menu_item_id, (qty.get(l.menu_item_id) || 0) + l.qty);
    }
    const menu = state.data.menu || [];
    return [...qty.entries()]
      .sort((a, b) => b[1] - a[1])
      .map(([id]) => menu.find((m) => m.id === id))
      .filter((m) => m && m.available !== false)
      .slice(0, FAVORITES)
      .map((m) => ({ id: m.id, name: m.name, price: m.sale_price, image: m.image_url || '', emoji: m.emoji || '', category_id: m.category_id }));
  };

  router.post('/self-order/checkin', staff, (req, res) => {
    const body = bodyOf(req);
    const phone = text(body, 'phone', { required: true, max: 40 }).trim();
    if (!/^\d{8,12}$/.test(phone)) fail(400, 'Số điện thoại phải gồm 8 đến 12 chữ số');
    const customers = state.data.customers || (state.data.customers = []);
    let customer = customers.find((c) => String(c.phone || '') === phone);
    const isNew = !customer;
    if (isNew) {
      const n = customers.length + 1;
      customer = {
        id: `c-so-${n}`, code: `KH${String(n).padStart(4, '0')}`, name: UNNAMED, phone, email: '', tax_code: '',
        company: '', address: '', birthday: '', preferences: '', allergies: '', perk_type: '', perk_value: 0,
        loyalty_points: 0, total_orders: 0, total_spent: 0, partner_type: 'customer', created_at: new Date().toISOString(),
      };
      customers.push(customer);
    }
    res.json({
      customer: { id: customer.id, code: customer.code, name: customer.name, phone: customer.phone, loyalty_points: points(customer) },
      favorites: favoritesOf(req.branchId, customer),
      is_new: isNew,
    });
  });

  // The guests' answer to the VAT invoice question after paying: {"decision": "issue"|"decline",
  // "customer": {tax_code, name, company, address, email, phone}} (the customer only with "issue").
  // The last answer is kept on the order for the cashier's e-invoice.
  router.post('/orders/:id/customer-invoice', staff, (req, res) => {
    const body = bodyOf(req);
    const decision = text(body, 'decision', { required: true });
    if (decision !== 'issue' && decision !== 'decline') fail(400, '"decision" phải là "issue" hoặc "decline"');
    let customer = null;
    if (decision === 'issue') {
      const c = object(body, 'customer', { required: true });
      const taxCode = text(c, 'tax_code', { required: true, max: 14 }).trim();
      if (!/^\d{10}(-?\d{3})?$/.test(taxCode)) fail(400, 'Mã số thuế phải gồm 10 chữ số (hoặc 10 số và -3 số)');
      const name = text(c, 'name', { max: 300 }).trim() || text(c, 'company', { max: 300 }).trim();
      if (!name) fail(400, 'Thiếu tên công ty');
      const email = text(c, 'email', { required: true, max: 200 }).trim();
      if (!/^[^@\s]+@[^@\s]+$/.test(email)) fail(400, 'Email nhận hóa đơn chưa đúng');
      const phone = text(c, 'phone', { max: 40 }).trim();
      if (phone && !/^\+?\d{8,15}$/.test(phone)) fail(400, 'Số điện thoại liên hệ chưa đúng');
      customer = { tax_code: taxCode, name, company: name, address: text(c, 'address', { max: 500 }).trim(), email, phone };
    }
    const order = pos.requireOrder(req.branchId, req.params.id);
    if (order.status === 'void') fail(409, 'Hóa đơn đã hủy');
    order.customer_invoice = { decision, customer, at: new Date().toISOString() };
    if (customer) order.invoice_request = customer;
    res.json({ ok: true, order_id: order.id, decision });
  });
}

module.exports = { register };
