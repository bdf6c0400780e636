'use strict';
// Settlement of online orders and the store's marketplace shop connections.
//
// Settlement: every online order of the branch that was not cancelled or returned is money the
// customer paid; the channel pays the store that, less its commission and the shipping it passes to
// the carrier, once the order is delivered. The figures are the server's: the client sums nothing.
//
// Shop connections are store-wide; each serves the branch it was connected from. A connection is made
// by an authorisation attempt: the server hands out an address, the seller signs in and agrees there
// (here: the sandbox's own page, or the control route that moves the attempt), and the client polls
// the attempt until it is done, expired or failed. Then the shop is mapped to a branch and a shipping
// warehouse, synchronised a first time, and reconciled on demand. A connection carries a `version`,
// moved by every change (authorised again, mapped, synchronised, reconciled, disconnected); mapping,
// the first sync, reconciling and disconnecting carry the version they were read at (428 without, 409
// with the connection as it is now when another change came since).

const { fail, round, isObject, versionRequired } = require('./util');
const { onlineOf, CHANNELS } = require('./online');
const { handle } = require('./control_util');

// Orders whose money is settled by the channel: nothing to settle for cancelled or returned ones.
const SETTLED = new Set(['delivered']);
const NOT_SETTLING = new Set(['cancelled', 'return_refund']);

const PROVIDERS = ['shopee', 'lazada', 'tiktokshop'];
// The shops a seller account holds on each marketplace (what a finished authorisation brings).
const SELLER_SHOPS = {
  shopee: [
    { external_shop_id: '880112233', shop_name: 'Tillora Official Store' },
    { external_shop_id: '880112299', shop_name: 'Tillora Outlet' },
  ],
  lazada: [{ external_shop_id: 'VN1L7QX2', shop_name: 'Tillora Coffee LazMall' }],
  tiktokshop: [
    { external_shop_id: '7494012345678', shop_name: 'Tillora Cà Phê' },
    { external_shop_id: '7494012349999', shop_name: '' },
  ],
};
const ATTEMPT_LIFETIME_MS = 10 * 60 * 1000;
const WORKING = new Set(['active', 'connected']);
// Statuses a finished authorisation brings back to work.
const REAUTHORISABLE = new Set(['reauthorization_required', 'degraded', 'auth_expired', 'reauth_required']);

// "2026-12-16 09:41", the store's time (UTC+7), as the server writes its event times.
function storeTime(ms = Date.now()) {
  return new Date(ms + 7 * 3600 * 1000).toISOString().slice(0, 16).replace('T', ' ');
}

function settlementRow(o) {
  const fee = (CHANNELS[o.provider] && CHANNELS[o.provider].fee) || 0;
  const goods = o.subtotal - o.discount;
  return {
    id: o.id,
    provider: o.provider,
    external_order_code: o.external_order_code,
    bill_no: o.bill_no,
    workflow_status: o.workflow_status,
    customer_pays: o.total,
    platform_pays: goods - round(goods * fee),
    settled: SETTLED.has(o.workflow_status),
    created_at: o.created_at,
  };
}

class OnlineSettlement {
  constructor(state, pos) {
    this.state = state;
    this.pos = pos;
    this.online = onlineOf(state, pos);
    state.onReset(() => this.reset());
    this.reset();
  }

  reset() {
    this.attempts = new Map();
    this.attemptSeq = 0;
    this.connectionSeq = 0;
    // A Shopee shop authorised but not mapped yet, an older one disconnected, and a TikTok Shop one
    // whose authorisation the marketplace withdrew. Nothing works yet.
    this.connections = [
      this.newConnection('shopee', 'sala', {
        status: 'pending_mapping', shop_name: 'Tillora Official Store', shop_id: '880112233',
        last_event_at: '2026-12-15 21:04',
      }),
      this.newConnection('shopee', 'sala', { status: 'disconnected', shop_name: 'Tillora cũ', shop_id: '770000001', shops: [] }),
      this.newConnection('tiktokshop', 'sala', {
        status: 'reauthorization_required', shop_name: 'Tillora Cà Phê', shop_id: '7494012345678',
        mappings: [{ external_shop_id: '7494012345678', shop_name: 'Tillora Cà Phê', branch_id: 'sala', warehouse_id: 'wh-sala' }],
        last_event_at: '2026-12-10 08:15', last_reconciliation_at: '2026-12-09 23:00',
      }),
    ];
  }

  newConnection(provider, branchId, extra = {}) {
    const n = ++this.connectionSeq;
    return {
      id: `mc-${String(n).padStart(3, '0')}`,
      provider,
      status: 'pending_shop_selection',
      shop_name: '',
      shop_id: '',
      branch_id: branchId,
      environment: 'sandbox',
      shops: SELLER_SHOPS[provider].map((s) => ({ ...s })),
      mappings: [],
      last_event_at: '',
      last_reconciliation_at: '',
      version: 1,
      ...extra,
    };
  }

  // ---- settlement

  rowsOf(branchId, provider) {
    return this.online.ofBranch(branchId)
      .filter((o) => !NOT_SETTLING.has(o.workflow_status) && (!provider || o.provider === provider))
      .sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at))
      .map(settlementRow);
  }

  summary(branchId, provider) {
    const rows = this.rowsOf(branchId, provider);
    const sum = (list) => {
      const settled = list.filter((r) => r.settled).reduce((s, r) => s + r.platform_pays, 0);
      const unsettled = list.filter((r) => !r.settled).reduce((s, r) => s + r.platform_pays, 0);
      return { orders: list.length, revenue: list.reduce((s, r) => s + r.customer_pays, 0), settled, unsettled };
    };
    const providers = [...new Set(rows.map((r) => r.provider))].sort()
      .map((p) => ({ provider: p, ...sum(rows.filter((r) => r.provider === p)) }));
    return {
      totals: sum(rows),
      providers,
      note: 'Sàn thanh toán sau khi đơn giao thành công, đã trừ phí sàn và phí vận chuyển. Đơn hủy và đơn hoàn không tính.',
    };
  }

  orders(branchId, { provider, settled, limit, offset }) {
    let rows = this.rowsOf(branchId, provider);
    if (settled === 'paid') rows = rows.filter((r) => r.settled);
    if (settled === 'unpaid') rows = rows.filter((r) => !r.settled);
    return { rows: rows.slice(offset, offset + limit), total: rows.length, limit, offset };
  }

  // ---- connections

  list(provider) {
    return { connections: this.connections.filter((c) => !provider || c.provider === provider) };
  }

  connection(id) {
    const c = this.connections.find((x) => x.id === id);
    if (!c || c.status === 'disconnected') fail(404, `Không tìm thấy kết nối ${id}`);
    return c;
  }

  // The connection as the writer read it.
  readAt(c, body) {
    versionRequired(isObject(body) ? body.version : undefined, c.version, { ...c }, 'Kết nối gian hàng');
  }

  changed(c) {
    c.version += 1;
    this.pos.emitAll('marketplace:connection', { id: c.id, provider: c.provider, status: c.status });
  }

  start(provider, branchId, origin) {
    if (!PROVIDERS.includes(provider)) fail(400, `Sàn "${provider}" chưa hỗ trợ kết nối`);
    const id = `att-${String(++this.attemptSeq).padStart(4, '0')}`;
    const attempt = { id, provider, branch_id: branchId, status: 'pending', started: Date.now(), connection_id: null };
    this.attempts.set(id, attempt);
    return { attempt_id: id, url: `${origin}/__sandbox/marketplace/authorize/${encodeURIComponent(id)}`, expires_in: ATTEMPT_LIFETIME_MS / 1000 };
  }

  attempt(id) {
    const a = this.attempts.get(id);
    if (!a) return { attempt_id: id, status: 'not_found' };
    if (a.status === 'pending' && Date.now() - a.started > ATTEMPT_LIFETIME_MS) a.status = 'expired';
    return { attempt_id: a.id, provider: a.provider, status: a.status, connection_id: a.connection_id };
  }

  // The seller agreed on the marketplace: a withdrawn connection of the provider works again, else a
  // new one waits for its shop to be chosen.
  authorise(id) {
    const a = this.attempts.get(id);
    if (!a) fail(404, `Không tìm thấy phiên kết nối ${id}`);
    if (a.status !== 'pending') return a;
    let c = this.connections.find((x) => x.provider === a.provider && REAUTHORISABLE.has(x.status));
    if (c) {
      c.status = 'active';
    } else {
      c = this.newConnection(a.provider, a.branch_id);
      this.connections.push(c);
    }
    c.last_event_at = storeTime();
    a.status = 'done';
    a.connection_id = c.id;
    this.changed(c);
    return a;
  }

  endAttempt(id, status) {
    const a = this.attempts.get(id);
    if (!a) fail(404, `Không tìm thấy phiên kết nối ${id}`);
    if (status === 'done') return this.authorise(id);
    a.status = status;
    return a;
  }

  mappingOptions() {
    const branches = (this.state.data.branches || []).filter((b) => b.active !== false).map((b) => ({ id: b.id, name: b.name }));
    const warehouses = (this.state.data.warehouses || []).filter((w) => w.active !== false)
      .map((w) => ({ id: w.id, name: w.name, branch_id: w.branch_id }));
    return { branches, warehouses };
  }

  map(id, body) {
    const c = this.connection(id);
    this.readAt(c, body);
    const shopId = typeof body.shop_id === 'string' ? body.shop_id.trim() : '';
    const branchId = typeof body.branch_id === 'string' ? body.branch_id.trim() : '';
    const warehouseId = typeof body.warehouse_id === 'string' ? body.warehouse_id.trim() : '';
    const shop = c.shops.find((s) => s.external_shop_id === shopId);
    if (!shop) fail(400, `Gian hàng "${shopId}" không thuộc kết nối này`);
    const { branches, warehouses } = this.mappingOptions();
    if (!branches.some((b) => b.id === branchId)) fail(400, `Chi nhánh "${branchId}" không tồn tại hoặc đã ngừng`);
    const wh = warehouses.find((w) => w.id === warehouseId);
    if (!wh) fail(400, `Kho "${warehouseId}" không tồn tại hoặc đã ngừng`);
    if (wh.branch_id !== branchId) fail(400, `Kho ${wh.name} không thuộc chi nhánh đã chọn`);
    // Mapping a shop again moves it; it is never listed twice.
    c.mappings = c.mappings.filter((m) => m.external_shop_id !== shopId);
    c.mappings.push({ external_shop_id: shopId, shop_name: shop.shop_name, branch_id: branchId, warehouse_id: warehouseId });
    if (!c.shop_id) {
      c.shop_id = shopId;
      c.shop_name = shop.shop_name;
    }
    c.branch_id = branchId;
    if (c.status === 'pending_shop_selection' || c.status === 'pending_mapping') c.status = 'initial_sync';
    this.changed(c);
    return { ok: true, connection: c };
  }

  initialSync(id, body) {
    const c = this.connection(id);
    this.readAt(c, body);
    if (c.status !== 'initial_sync') fail(409, 'Kết nối không chờ đồng bộ lần đầu');
    c.status = 'active';
    c.last_event_at = storeTime();
    this.changed(c);
    return { ok: true, connection: c };
  }

  reconcile(id, body) {
    const c = this.connection(id);
    this.readAt(c, body);
    if (!WORKING.has(c.status)) fail(409, 'Kết nối chưa hoạt động, chưa đối soát được');
    c.last_reconciliation_at = storeTime();
    this.changed(c);
    return { ok: true, connection: c };
  }

  disconnect(id, body) {
    const c = this.connection(id);
    this.readAt(c, body);
    c.status = 'disconnected';
    this.changed(c);
    return c;
  }
}

const instances = new WeakMap();
// One per sandbox (the routes and the control routes share it).
function settlementOf(state, pos) {
  let s = instances.get(state);
  if (!s) {
    s = new OnlineSettlement(state, pos);
    instances.set(state, s);
  }
  return s;
}

// Control routes: the seller's answer on the marketplace.
function addMarketplaceControls(r, state, pos) {
  // {"status": "done" | "expired" | "error"}: the attempt ends so; "done" connects as the seller's
  // agreement would.
  r.post('/marketplace/attempts/:id', handle((b, req) => {
    const status = isObject(b) ? b.status : undefined;
    if (!['done', 'expired', 'error'].includes(status)) fail(400, '"status" phải là done, expired hoặc error');
    const a = settlementOf(state, pos).endAttempt(req.params.id, status);
    return { ok: true, attempt_id: a.id, status: a.status, connection_id: a.connection_id };
  }));
  // The authorisation address the client opens: the seller agrees by opening it.
  r.get('/marketplace/authorize/:id', (req, res) => {
    try {
      settlementOf(state, pos).authorise(req.params.id);
      res.type('html').send('<!doctype html><meta charset="utf-8"><title>Tillora</title><p>Đã cấp quyền. Quay lại Tillora POS để tiếp tục.</p>');
    } catch (e) {
      res.status(e.status || 500).type('text').send(e.message);
    }
  });
}

module.exports = { settlementOf, addMarketplaceControls, PROVIDERS };
