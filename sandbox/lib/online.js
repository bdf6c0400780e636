'use strict';
// Online orders: what the marketplaces (Shopee, Lazada, TikTok Shop) and the shop connector (Haravan)
// send the server, per branch, with the workflow status the store works them through. Seeded with a
// working day's mix at Sala and a few at Quận 1; `receive` is a channel delivering a new order (a
// webhook), which the server keeps once per channel order id however often it is delivered again.

const { fail, fold, round, isObject, nowIso } = require('./util');

const WORKFLOW = ['pending', 'processed', 'preparing', 'ready_to_ship', 'shipping', 'delivered', 'cancelled', 'return_refund'];
// Orders still being worked: an unlinked line among them needs the goods sorted out.
const OPEN = new Set(['pending', 'processed', 'preparing', 'ready_to_ship', 'shipping']);
// The buckets the list asks for, by the workflow statuses each holds.
const BUCKETS = {
  pending: ['pending'],
  processed: ['processed', 'preparing', 'ready_to_ship'],
  shipping: ['shipping'],
  delivered: ['delivered'],
  cancelled: ['cancelled'],
  return_refund: ['return_refund'],
};

// The channels that bring orders in, with each one's shop as the server names it.
const CHANNELS = {
  shopee: { shop: 'Tillora Official Store', carrier: 'SPX Express', payment: 'ShopeePay', fee: 0.12 },
  lazada: { shop: 'Tillora Coffee LazMall', carrier: 'LEX VN', payment: 'COD', fee: 0.1 },
  tiktokshop: { shop: 'Tillora Cà Phê', carrier: 'J&T Express', payment: 'COD', fee: 0.08 },
  haravan: { shop: 'tillora-sala.myharavan.com', carrier: 'GHN', payment: 'Chuyển khoản', fee: 0 },
};
// What a marketplace's raw status reads like for each workflow status (shown in the detail only).
const CHANNEL_STATUS = {
  pending: 'UNPAID_OR_NEW', processed: 'PROCESSED', preparing: 'PROCESSED', ready_to_ship: 'READY_TO_SHIP',
  shipping: 'SHIPPED', delivered: 'COMPLETED', cancelled: 'CANCELLED', return_refund: 'TO_RETURN',
};

// What a channel may report on its own, by the statuses it reports it from.
const CHANNEL_MOVES = {
  delivered: ['shipping'],
  cancelled: ['pending'],
  return_refund: ['delivered'],
};

const CUSTOMERS = [
  { name: 'Nguyễn Thảo Vy', phone: '0903 412 887', address: '12 Nguyễn Văn Bảo, Phường Hạnh Thông, TP. Hồ Chí Minh' },
  { name: 'Trần Quốc Bảo', phone: '0938 201 554', address: '45/7 Lê Văn Việt, Phường Tăng Nhơn Phú, TP. Hồ Chí Minh' },
  { name: 'Lê Minh Thư', phone: '0987 665 120', address: '210 Kim Mã, Phường Giảng Võ, Hà Nội' },
  { name: 'Phạm Gia Huy', phone: '0912 330 478', address: '8 Trần Phú, Phường Hải Châu, TP. Đà Nẵng' },
  { name: 'Võ Ngọc Hân', phone: '0976 118 093', address: '33 Đường số 9, Phường Linh Xuân, TP. Hồ Chí Minh' },
  { name: 'Đặng Hoàng Nam', phone: '0909 775 316', address: '91 Nguyễn Trãi, Phường Chợ Quán, TP. Hồ Chí Minh' },
  { name: 'Bùi Khánh Linh', phone: '0868 240 719', address: '5 Hùng Vương, Phường Ninh Kiều, TP. Cần Thơ' },
  { name: 'Hoàng Anh Tú', phone: '0935 602 448', address: '17 Lý Thường Kiệt, Phường Thuận Hóa, TP. Huế' },
];

// Listings as the channels name them; `sku` null: a listing nobody has linked to a SKU yet.
const LISTINGS = [
  { name: 'Cà phê hạt Robusta rang mộc 250g', sku: 'sku-cf-hat-250', price: 120000 },
  { name: 'Cà phê Arabica Cầu Đất 500g - hạt', sku: 'sku-cf-hat-500', price: 285000 },
  { name: 'Cà phê phin giấy tiện lợi hộp 10 gói', sku: 'sku-cf-phin-giay', price: 89000 },
  { name: 'Trà sen Tây Hồ hộp quà 100g', sku: 'sku-tra-sen-hop', price: 150000 },
  { name: 'Trà ô long Bảo Lộc 200g', sku: 'sku-tra-olong', price: 135000 },
  { name: 'Ly giữ nhiệt Tillora 500ml', sku: 'sku-ly-giu-nhiet', price: 189000 },
  { name: 'Phin nhôm pha cà phê', sku: 'sku-phin-nhom', price: 35000 },
  { name: 'Túi vải canvas Tillora', sku: 'sku-tui-vai', price: 79000 },
  { name: 'Combo quà tặng Tết: cà phê + ly giữ nhiệt', sku: null, price: 399000 },
  { name: 'Cà phê Culi rang đậm 500g (mẫu mới)', sku: null, price: 210000 },
];

const MINUTE = 60 * 1000;
const LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

// The order's code as its channel writes it, made from a running number (no randomness: a reset
// gives the same codes).
function channelCodes(provider, n, at) {
  const ymd = at.slice(2, 10).replace(/-/g, '');
  if (provider === 'shopee') {
    let tail = '';
    for (let x = Math.imul(n, 2654435761) >>> 0, i = 0; i < 8; i++) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      tail += LETTERS[(x >>> 16) % LETTERS.length];
    }
    const code = `${ymd}${tail}`;
    return { external_order_id: code, external_order_code: code };
  }
  if (provider === 'lazada') {
    const id = String(381204569300000 + n * 1373);
    return { external_order_id: id, external_order_code: id };
  }
  if (provider === 'tiktokshop') {
    const id = `5770${String(12345678901234 + n * 98765).padStart(14, '0')}`;
    return { external_order_id: id, external_order_code: id };
  }
  // Haravan: its order id, and the order number the shop shows.
  return { external_order_id: String(1120450000 + n), external_order_code: String(1000 + n) };
}

function lineOf(listing, qty) {
  return {
    name: listing.name, qty, unit_price: listing.price, sku_id: listing.sku, menu_item_id: null,
    external_product_id: `${listing.sku || 'new'}-${fold(listing.name).replace(/[^a-z0-9]+/g, '-').slice(0, 24)}`,
    external_variant_id: '',
  };
}

class Online {
  constructor(state, pos) {
    this.state = state;
    this.pos = pos;
    state.onReset(() => this.reset());
  }

  reset() {
    this.seq = 0;
    this.orders = [];
    const now = Date.now();
    // [branch, provider, status, minutes ago, customer, [listing index, qty]..., extra]
    const seeds = [
      ['sala', 'shopee', 'pending', 6, 0, [[0, 2]]],
      ['sala', 'shopee', 'pending', 18, 1, [[2, 1], [6, 1]]],
      ['sala', 'lazada', 'pending', 25, 2, [[1, 1]]],
      ['sala', 'tiktokshop', 'pending', 41, 3, [[8, 1], [0, 1]]],
      ['sala', 'haravan', 'pending', 55, 4, [[3, 2]]],
      ['sala', 'shopee', 'processed', 95, 5, [[5, 1]]],
      ['sala', 'lazada', 'processed', 130, 6, [[9, 1], [2, 2]]],
      ['sala', 'haravan', 'processed', 160, 7, [[4, 1], [7, 1]]],
      ['sala', 'tiktokshop', 'preparing', 190, 0, [[0, 3]]],
      ['sala', 'shopee', 'preparing', 220, 2, [[1, 1], [6, 2]]],
      ['sala', 'shopee', 'ready_to_ship', 300, 3, [[3, 1]]],
      ['sala', 'lazada', 'ready_to_ship', 340, 4, [[2, 4]]],
      ['sala', 'shopee', 'shipping', 60 * 20, 5, [[0, 1], [7, 1]]],
      ['sala', 'tiktokshop', 'shipping', 60 * 22, 6, [[5, 2]]],
      ['sala', 'lazada', 'shipping', 60 * 26, 7, [[4, 2]]],
      ['sala', 'haravan', 'shipping', 60 * 28, 1, [[1, 2]]],
      ['sala', 'shopee', 'delivered', 60 * 50, 0, [[2, 2]]],
      ['sala', 'shopee', 'delivered', 60 * 52, 3, [[0, 1], [6, 1]]],
      ['sala', 'lazada', 'delivered', 60 * 70, 5, [[3, 1]]],
      ['sala', 'tiktokshop', 'delivered', 60 * 74, 2, [[7, 3]]],
      ['sala', 'haravan', 'delivered', 60 * 96, 4, [[5, 1], [1, 1]]],
      ['sala', 'tiktokshop', 'delivered', 60 * 100, 6, [[0, 2]]],
      ['sala', 'shopee', 'cancelled', 60 * 30, 7, [[1, 1]], { cancel_reason: 'Khách đổi ý, hủy trước khi đóng gói' }],
      ['sala', 'lazada', 'cancelled', 60 * 80, 1, [[4, 1]], { cancel_reason: 'Hết hàng trong kho' }],
      ['sala', 'shopee', 'return_refund', 60 * 120, 3, [[5, 1]], { refund_reason: 'Ly bị móp khi giao' }],
      ['q1', 'shopee', 'pending', 12, 4, [[6, 2]]],
      ['q1', 'tiktokshop', 'shipping', 60 * 6, 5, [[2, 1]]],
      ['q1', 'lazada', 'delivered', 60 * 30, 6, [[0, 1]]],
    ];
    for (const [branchId, provider, status, ago, customer, lines, extra] of seeds) {
      const at = new Date(now - ago * MINUTE).toISOString();
      this.add(branchId, provider, {
        status, at, customer: CUSTOMERS[customer], items: lines.map(([i, qty]) => lineOf(LISTINGS[i], qty)), extra,
      });
    }
  }

  add(branchId, provider, { status = 'pending', at = nowIso(), customer, items, codes, extra = {} }) {
    const n = ++this.seq;
    const channel = CHANNELS[provider];
    const subtotal = items.reduce((s, l) => s + l.qty * l.unit_price, 0);
    // A voucher of the channel's on the larger orders; the customer pays the shipping.
    const discount = subtotal >= 300000 ? round(subtotal * 0.05 / 1000) * 1000 : 0;
    const shippingFee = provider === 'haravan' ? 25000 : 18000;
    const unmapped = items.filter((l) => !l.sku_id && !l.menu_item_id).length;
    const shipped = ['shipping', 'delivered', 'return_refund'].includes(status) || status === 'ready_to_ship';
    const order = {
      id: `onl-${String(n).padStart(4, '0')}`,
      branch_id: branchId,
      provider,
      shop_domain: channel.shop,
      ...(codes || channelCodes(provider, n, at)),
      workflow_status: status,
      channel_status: CHANNEL_STATUS[status],
      bill_no: status === 'pending' || status === 'cancelled' ? '' : `ONL${at.slice(2, 10).replace(/-/g, '')}-${String(n).padStart(3, '0')}`,
      customer: { ...customer },
      items,
      item_count: items.length,
      first_item_image: '',
      subtotal,
      discount,
      shipping_fee: shippingFee,
      total: subtotal - discount + shippingFee,
      payment_method: channel.payment,
      shipping: {
        carrier: channel.carrier,
        tracking_numbers: shipped ? [`${channel.carrier.slice(0, 3).toUpperCase().replace(/[^A-Z]/g, 'X')}VN${String(8810200 + n * 37)}`] : [],
      },
      needs_product_mapping: unmapped > 0,
      unmapped_items: unmapped,
      assignee_id: null,
      assignee_name: '',
      cancel_reason: '',
      refund_reason: '',
      created_at: at,
      updated_at: at,
      version: 1,
      ...extra,
    };
    this.orders.push(order);
    return order;
  }

  ofBranch(branchId) { return this.orders.filter((o) => o.branch_id === branchId); }

  // The counts per workflow status, the goods needing attention, and each channel's connection.
  summary(branchId) {
    const mine = this.ofBranch(branchId);
    const buckets = Object.fromEntries(WORKFLOW.map((s) => [s, 0]));
    for (const o of mine) buckets[o.workflow_status] += 1;
    buckets.product_attention = mine.filter((o) => o.needs_product_mapping && OPEN.has(o.workflow_status)).length;
    return { buckets, total: mine.length, capabilities: this.capabilities(branchId) };
  }

  // Haravan counts as set up once its channel is on with a shop and a token; as receiving once its
  // orders reached this branch in the last week. The marketplaces by their connected shops.
  capabilities(branchId) {
    const channels = (isObject(this.state.data.integrations) && this.state.data.integrations.channels) || {};
    const haravan = isObject(channels.haravan) ? channels.haravan : {};
    const weekAgo = Date.now() - 7 * 24 * 60 * MINUTE;
    const received = (p) => this.ofBranch(branchId).some((o) => o.provider === p && Date.parse(o.created_at) >= weekAgo);
    const out = {
      haravan: {
        active: haravan.enabled === true && !!haravan.shopDomain && !!haravan.accessToken,
        inbound: received('haravan'),
        shop_domain: haravan.shopDomain || '',
      },
    };
    for (const p of ['shopee', 'lazada', 'tiktokshop']) {
      const shops = [...new Set(this.ofBranch(branchId).filter((o) => o.provider === p).map((o) => o.shop_domain))];
      out[p] = { active: shops.length > 0, inbound: received(p), shops };
    }
    return out;
  }

  // The orders of a bucket (or of every bucket when none is named), newest first.
  list(branchId, { status = '', provider = '', shopDomain = '', q = '', limit = 50, offset = 0 }) {
    if (status && !BUCKETS[status] && status !== 'product_attention') fail(400, `Trạng thái "${status}" không hợp lệ`);
    const words = fold(q).split(/\s+/).filter(Boolean);
    const rows = this.ofBranch(branchId).filter((o) => {
      if (status === 'product_attention') {
        if (!(o.needs_product_mapping && OPEN.has(o.workflow_status))) return false;
      } else if (status && !BUCKETS[status].includes(o.workflow_status)) return false;
      if (provider && o.provider !== provider) return false;
      if (shopDomain && o.shop_domain !== shopDomain) return false;
      if (!words.length) return true;
      const hay = fold([o.external_order_code, o.external_order_id, o.bill_no, o.customer.name, o.customer.phone,
        ...o.items.map((l) => l.name)].join(' '));
      return words.every((w) => hay.includes(w));
    }).sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at));
    return { rows: rows.slice(offset, offset + limit), total: rows.length, limit, offset };
  }

  find(branchId, id) {
    const o = this.orders.find((x) => x.id === id && x.branch_id === branchId);
    if (!o) fail(404, `Không tìm thấy đơn online ${id}`);
    return o;
  }

  // A channel delivers an order. A delivery it repeats (same channel, same order id) is the order
  // already kept: `created` false, and no second event.
  receive(branchId, body) {
    const provider = body.provider === undefined ? 'shopee' : String(body.provider).toLowerCase();
    if (!CHANNELS[provider]) fail(400, `"provider" phải là một trong ${Object.keys(CHANNELS).join(', ')}`);
    const status = body.workflow_status === undefined ? 'pending' : String(body.workflow_status);
    if (!WORKFLOW.includes(status)) fail(400, `"workflow_status" phải là một trong ${WORKFLOW.join(', ')}`);
    const externalId = body.external_order_id === undefined || body.external_order_id === null ? '' : String(body.external_order_id).trim();
    let items;
    if (body.items !== undefined) {
      if (!Array.isArray(body.items) || body.items.length === 0) fail(400, '"items" phải là danh sách có ít nhất một dòng');
      items = body.items.map((l, i) => {
        if (!isObject(l)) fail(400, `"items[${i}]" phải là đối tượng`);
        const qty = l.qty === undefined ? 1 : Number(l.qty);
        if (!Number.isInteger(qty) || qty < 1 || qty > 999) fail(400, `"items[${i}].qty" phải là số nguyên từ 1 đến 999`);
        const listing = l.sku_id ? LISTINGS.find((x) => x.sku === l.sku_id) : null;
        if (l.sku_id && !listing) fail(400, `"items[${i}].sku_id" không có trên kênh: ${l.sku_id}`);
        if (listing) return lineOf(listing, qty);
        const name = typeof l.name === 'string' && l.name.trim() ? l.name.trim() : '';
        const price = Number(l.unit_price);
        if (!name || !Number.isFinite(price) || price < 0) fail(400, `"items[${i}]" cần "sku_id", hoặc "name" và "unit_price"`);
        return lineOf({ name, sku: null, price: round(price) }, qty);
      });
    } else {
      // The channel's best seller, and its unlinked new listing when asked for.
      items = [lineOf(LISTINGS[(this.seq + 1) % 8], 1 + (this.seq % 2))];
      if (body.unlinked === true) items.push(lineOf(LISTINGS[9], 1));
    }
    if (externalId) {
      const kept = this.orders.find((o) => o.provider === provider && o.external_order_id === externalId);
      if (kept) {
        if (kept.branch_id !== branchId) fail(409, `Đơn ${externalId} của ${provider} đã về chi nhánh khác`);
        return { order: kept, created: false };
      }
    }
    const customer = isObject(body.customer)
      ? { name: String(body.customer.name || ''), phone: String(body.customer.phone || ''), address: String(body.customer.address || '') }
      : CUSTOMERS[(this.seq + 3) % CUSTOMERS.length];
    const at = nowIso();
    const n = this.seq + 1;
    const codes = externalId ? { external_order_id: externalId, external_order_code: externalId } : channelCodes(provider, n, at);
    const order = this.add(branchId, provider, { status, at, customer, items, codes });
    this.pos.emit(branchId, 'online:order', {
      id: order.id, provider, shop_domain: order.shop_domain, external_order_code: order.external_order_code,
      workflow_status: order.workflow_status, total: order.total,
    });
    return { order, created: true };
  }

  // The channel reports what became of an order outside the store's hands: the carrier delivered it,
  // the buyer cancelled before the store confirmed, a delivered parcel came back. Any other move is
  // refused (409) and changes nothing; the branch hears "online:updated" as for the store's own steps.
  channelMoves(branchId, id, status) {
    const from = CHANNEL_MOVES[status];
    if (!from) fail(400, `"workflow_status" phải là một trong ${Object.keys(CHANNEL_MOVES).join(', ')}`);
    const order = this.find(branchId, id);
    if (!from.includes(order.workflow_status)) {
      fail(409, `Đơn ${order.external_order_code || order.id} đang ở trạng thái "${order.workflow_status}", sàn không chuyển sang "${status}"`);
    }
    order.workflow_status = status;
    order.channel_status = CHANNEL_STATUS[status];
    order.updated_at = nowIso();
    order.version = (order.version || 1) + 1;
    this.pos.emit(branchId, 'online:updated', {
      id: order.id, provider: order.provider, external_order_code: order.external_order_code,
      workflow_status: order.workflow_status, version: order.version, action: 'channel',
    });
    return order;
  }
}

const instances = new WeakMap();
// One set of online orders per sandbox (the routes and the control routes share it).
function onlineOf(state, pos) {
  let online = instances.get(state);
  if (!online) {
    online = new Online(state, pos);
    instances.set(state, online);
  }
  return online;
}

module.exports = { onlineOf, WORKFLOW, BUCKETS, CHANNELS };
