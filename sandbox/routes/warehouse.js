'use strict';
// The warehouse module's reads: the branch's warehouses, the stock of each (SKUs for a retail
// warehouse with their codes, costs per base unit and alternative units; ingredients and supplies
// for a kitchen store), its lots, its recent movements and its stock documents. Warehouses are per
// branch. Besides the fixtures, the grocery store "wh-sala-tap-hoa" and the kitchen store get a
// generated stock of a few hundred items with lots whose expiry dates are counted from today, so the
// batch view always shows expired, soon-expiring and fresh lots.

const { fail, bodyOf, isObject, fold, nowIso, versionRequired } = require('../lib/util');
const { requireKey } = require('../lib/idempotency');
const { can } = require('../lib/pos');
const { copyJson } = require('../lib/state');
const { priceFields } = require('../lib/sku_price');

const one = (v) => (Array.isArray(v) ? v[0] : v);
const DAY = 24 * 3600 * 1000;
const isoDate = (ms) => new Date(ms).toISOString().slice(0, 10);

const GROCERY = 'wh-sala-tap-hoa';
const KITCHEN = 'wh-sala-bep';

// A small deterministic generator, so every reset gives the same stock.
function rng(seed) {
  let x = seed >>> 0;
  return () => {
    x = (x * 1664525 + 1013904223) >>> 0;
    return x / 0x100000000;
  };
}

const GROCERY_KINDS = [
  ['Mì gói', 'Mì ăn liền', ['Hảo Hạo', 'Omachi', 'Cung Đình'], 'gói', 4500, 8],
  ['Nước mắm', 'Gia vị', ['Nam Ngư', 'Phú Quốc', 'Chin-su'], 'chai', 32000, 10],
  ['Dầu ăn', 'Gia vị', ['Tường An', 'Simply', 'Neptune'], 'chai', 58000, 10],
  ['Sữa tươi', 'Sữa', ['Vinamilk', 'TH true milk', 'Dalat Milk'], 'hộp', 8000, 5],
  ['Bánh quy', 'Bánh kẹo', ['Cosy', 'AFC', 'Solite'], 'hộp', 25000, 8],
  ['Nước ngọt', 'Đồ uống', ['Pepsi', '7Up', 'Sting'], 'lon', 10000, 10],
  ['Gạo', 'Lương thực', ['ST25', 'Nàng Hương', 'Tám Thơm'], 'bao', 180000, null],
  ['Khăn giấy', 'Gia dụng', ['Pulppy', 'Bless You', 'Watersilk'], 'gói', 22000, 10],
];

// The same for every reset: made once, each reset takes a copy.
let groceryMade = null;
function groceryItems() {
  groceryMade ||= makeGroceryItems();
  return copyJson(groceryMade);
}

function makeGroceryItems() {
  const r = rng(88);
  const items = [];
  for (let i = 0; i < 240; i++) {
    const [kind, category, brands, unit, base, vat] = GROCERY_KINDS[i % GROCERY_KINDS.length];
    const brand = brands[Math.floor(i / GROCERY_KINDS.length) % brands.length];
    const n = String(i + 1).padStart(3, '0');
    const price = Math.round((base * (0.8 + r() * 0.6)) / 500) * 500;
    const preTax = vat ? Math.round(price / (1 + vat / 100)) : price;
    const roll = r();
    const stock = roll < 0.08 ? 0 : roll < 0.1 ? -2 : Math.floor(r() * 120);
    const minStock = 10;
    items.push({
      id: `sku-th-${n}`, code: `TH${n}`, barcode: `89360999${n.padStart(5, '0')}`,
      name: `${kind} ${brand} ${n}`, category, brand, unit, emoji: '🛒', image: '',
      price, price_pre_tax: preTax, vat, price_includes_vat: true, cost: Math.round(preTax * 0.75),
      stock, min_stock: minStock, low: stock > 0 && stock < minStock,
      created_at: new Date(Date.UTC(2026, 0, 1) + i * DAY).toISOString(),
      warehouse_id: GROCERY, units: [], stock_type: 'sku', track_lot: i % 3 === 0,
    });
  }
  return items;
}

// Kitchen stock of the fixture ingredients, with codes and minimums.
const KITCHEN_STOCK = {
  'ing-ca-phe': { code: 'NL-CF', stock: 4200, min_stock: 2000, category: 'Đồ uống' },
  'ing-sua-dac': { code: 'NL-SD', stock: 900, min_stock: 1500, category: 'Đồ uống' },
  'ing-banh-pho': { code: 'NL-BP', stock: 0, min_stock: 3000, category: 'Món chính' },
  'ing-thit-bo': { code: 'NL-TB', stock: 2600, min_stock: 1000, category: 'Món chính' },
  'ing-gao': { code: 'NL-GAO', stock: 25000, min_stock: 5000, category: 'Món chính' },
  'ing-tra-den': { code: 'NL-TD', stock: 800, min_stock: 300, category: 'Đồ uống' },
};

// Lots, movements and documents generated on top of the fixtures, once per reset.
function seed(data, now) {
  const lots = [];
  const movements = [];
  const documents = [];
  const lotOf = (w, item, i, daysToExpiry, qty) => {
    const received = now - (40 + i) * DAY;
    const lot = {
      id: `lot-g-${w.id}-${i}`, warehouse_id: w.id, warehouse_name: w.name, branch_id: w.branch_id,
      item_type: w.type === 'retail' ? 'sku' : 'inventory', item_id: item.id, item_name: item.name, unit: item.unit,
      lot_no: `${item.code || item.id}-L${i + 1}`,
      expiry_date: daysToExpiry === null ? '' : isoDate(now + daysToExpiry * DAY), qty_on_hand: qty,
      received_at: isoDate(received), status: 'active',
    };
    lots.push(lot);
    movements.push({ id: `mv-l-${lot.id}`, warehouse_id: w.id, branch_id: w.branch_id, item_type: lot.item_type,
      item_id: item.id, item_name: item.name, unit: item.unit, type: 'receipt', qty, created_at: new Date(received).toISOString() });
  };
  const byId = new Map((data.warehouses || []).map((w) => [w.id, w]));
  const grocery = byId.get(GROCERY);
  if (grocery) {
    const spread = [-30, -3, 0, 2, 5, 7, 12, 45, 120, 300, null];
    data.grocery_items.filter((s) => s.track_lot).forEach((s, i) => lotOf(grocery, s, i, spread[i % spread.length], 6 + (i % 20)));
  }
  const kitchen = byId.get(KITCHEN);
  if (kitchen) {
    (data.ingredients || []).forEach((g, i) => lotOf(kitchen, g, i, [-2, 1, 3, 6, 20, 60][i % 6], 500 * (i + 1)));
  }
  // Sales, transfers and counts after the receipts, newest last in time.
  const types = ['sale', 'sale', 'return', 'transfer_out', 'stocktake', 'issue', 'internal_use'];
  for (const w of [grocery, kitchen, byId.get('wh-sala')].filter(Boolean)) {
    const items = w.id === GROCERY ? data.grocery_items : w.type === 'retail'
      ? (data.skus || []).filter((s) => s.warehouse_id === w.id) : (data.ingredients || []);
    for (let i = 0; i < 60 && items.length; i++) {
      const item = items[(i * 7) % items.length];
      const type = w.type === 'retail' ? types[i % types.length] : ['recipe', 'recipe', 'issue', 'stocktake'][i % 4];
      const qty = type === 'return' ? 1 : type === 'stocktake' ? (i % 2 ? 2 : -1) : -(1 + (i % 4));
      movements.push({ id: `mv-${w.id}-${i}`, warehouse_id: w.id, branch_id: w.branch_id,
        item_type: w.type === 'retail' ? 'sku' : 'inventory', item_id: item.id, item_name: item.name, unit: item.unit,
        type, qty, created_at: new Date(now - (60 - i) * 3600 * 1000).toISOString() });
    }
    const docTypes = ['opening', 'receipt', 'issue', 'transfer', 'stocktake', 'internal_use', 'purchase_return'];
    docTypes.forEach((type, i) => documents.push({
      id: `doc-${w.id}-${i}`, code: i === 3 ? '' : `${w.code}-${type.slice(0, 2).toUpperCase()}${String(i + 1).padStart(4, '0')}`,
      type, warehouse_id: w.id, branch_id: w.branch_id, status: 'completed',
      created_at: new Date(now - (docTypes.length - i) * DAY).toISOString(), total: type === 'stocktake' ? 0 : 250000 * (i + 1),
    }));
  }
  movements.sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
  documents.reverse();
  return { lots, movements, documents };
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const data = () => state.data;
  let generated = null;
  state.onReset((s) => {
    s.data.grocery_items = groceryItems();
    // Kitchen stock moves with receipts, issues (lib/warehouse_items.js) and stocktakes.
    s.data.kitchen_stock = Object.fromEntries(Object.entries(KITCHEN_STOCK).map(([id, k]) => [id, { ...k }]));
    s.data.stocktakes = seedStocktakes(s.data.grocery_items);
    generated = null;
  });
  const gen = () => (generated ||= seed(data(), Date.now()));

  const mayViewStock = (user) => can(user, 'warehouse.view') || can(user, 'warehouse.edit');
  const needStockRight = (req) => {
    if (!mayViewStock(req.user)) fail(403, 'Tài khoản không có quyền xem kho');
  };
  const warehouseOf = (req, id) => {
    const w = (data().warehouses || []).find((x) => x.id === id && x.branch_id === req.branchId);
    if (!w) fail(404, `Không tìm thấy kho ${id}`);
    return w;
  };
  // The optional warehouse filter of the lists: undefined for none, else a warehouse of this branch.
  const filterOf = (req) => {
    const id = String(one(req.query.warehouse_id) ?? '');
    return id ? warehouseOf(req, id) : undefined;
  };
  const inScope = (req, w) => (row) => row.branch_id === req.branchId && (!w || row.warehouse_id === w.id);

  router.get('/warehouses', staff, (req, res) => {
    // The settings' "Kho & kênh bán" lists them for whoever may see the settings.
    if (!can(req.user, 'settings.view')) needStockRight(req);
    const rows = (data().warehouses || [])
      .filter((w) => w.branch_id === req.branchId)
      .sort((a, b) => (a.sort ?? 0) - (b.sort ?? 0));
    res.json(rows.map((w) => ({ ...w })));
  });

  // /skus without a warehouse is the counter's list (routes/catalogue.js).
  router.get('/skus', staff, (req, res, next) => {
    if (req.query.warehouse_id === undefined) return next();
    needStockRight(req);
    const id = String(one(req.query.warehouse_id) || '');
    if (!id) fail(400, 'Chọn kho');
    const w = warehouseOf(req, id);
    if (w.type !== 'retail') return res.json([]);
    if (w.id === GROCERY) return res.json([...data().grocery_items.map((s) => ({ ...s, ...priceFields(s), units: (s.units || []).map((u) => ({ ...u })) })), ...movedIn(w)]);
    const extra = data().warehouse_items || {};
    const rows = (data().skus || [])
      .filter((s) => s.warehouse_id === w.id)
      .map((s) => {
        const e = extra[s.id] || {};
        const stock = pos.skuStock.get(s.id) ?? s.stock;
        const minStock = e.min_stock ?? 10;
        return {
          ...s,
          code: e.code || '',
          cost: e.cost ?? 0,
          ...priceFields(s),
          units: (e.units || []).map((u) => ({ ...u })),
          stock,
          min_stock: minStock,
          low: stock > 0 && stock < minStock,
          stock_type: 'sku',
        };
      });
    res.json([...rows, ...movedIn(w)]);
  });

  // /inventory without a warehouse is the menu editor's ingredient list (routes/menu_manage.js).
  router.get('/inventory', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    if (!w || w.type === 'retail') return res.json([]);
    res.json((data().ingredients || []).map((g) => {
      // The kitchen's counted levels (a stocktake sets them) plus what transfers moved in or out.
      const k = (data().kitchen_stock || {})[g.id] || KITCHEN_STOCK[g.id] || { code: '', stock: 0, min_stock: 0, category: '' };
      const stock = k.stock + ledgerOf(w.id, 'inventory', g.id);
      return { ...g, ...k, stock, low: stock > 0 && stock < k.min_stock, warehouse_id: w.id, stock_type: 'inventory' };
    }));
  });

  // Lots carry "qty" beside the older "qty_on_hand". Without a warehouse this is the whole branch
  // (routes/catalogue.js keeps the counter's form of it).
  router.get('/warehouse/lots', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    const rows = [...(data().lots || []), ...gen().lots].filter(inScope(req, w));
    res.json(rows.map((l) => ({ ...l, name: l.item_name, qty: l.qty_on_hand })));
  });

  router.get('/movements', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    const limit = Number(one(req.query.limit) ?? 80);
    if (!Number.isInteger(limit) || limit < 1 || limit > 500) fail(400, '"limit" phải từ 1 đến 500');
    const itemId = String(one(req.query.item_id) ?? '');
    const rows = gen().movements.filter(inScope(req, w)).filter((m) => !itemId || m.item_id === itemId);
    res.json(rows.slice(0, limit).map((m) => ({ ...m, name: m.item_name })));
  });

  router.get('/warehouse/documents', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    const type = String(one(req.query.type) ?? '');
    // A transfer belongs to both of its warehouses.
    const mine = (d) => d.branch_id === req.branchId && (!w || d.warehouse_id === w.id || d.to_warehouse_id === w.id);
    res.json(allDocuments().filter(mine).filter((d) => !type || d.type === type).map(docRow));
  });

  // ---- Transfers and internal use: documents written once that move stock on the spot.
  // Stock that the fixtures do not keep as a number of their own (the kitchen store's, and any item
  // moved into a warehouse that did not list it) is kept as a ledger of changes per warehouse, stock
  // type and item; the counter's warehouse moves the counter's own stock (and announces it).
  const ledger = () => (data().stock_ledger ||= {});
  const ledgerKey = (wid, type, id) => `${wid}|${type}|${id}`;
  function ledgerOf(wid, type, id) {
    return ledger()[ledgerKey(wid, type, id)] || 0;
  }
  const skuOf = (id) => (data().skus || []).find((s) => s.id === id) || data().grocery_items.find((s) => s.id === id);
  const extraOf = (id) => (data().warehouse_items || {})[id] || {};
  // SKUs moved into a retail warehouse that does not hold them by itself.
  function movedIn(w) {
    const out = [];
    for (const [key, qty] of Object.entries(ledger())) {
      const [wid, type, id] = key.split('|');
      const s = wid === w.id && type === 'sku' && !heldByFixtures(w, 'sku', id) ? skuOf(id) : null;
      if (s) out.push({ ...s, code: s.code || extraOf(id).code || '', cost: s.cost ?? extraOf(id).cost ?? 0,
        units: (extraOf(id).units || []).map((u) => ({ ...u })), stock: qty, warehouse_id: w.id, stock_type: 'sku' });
    }
    return out;
  }
  function heldByFixtures(w, type, id) {
    if (type === 'inventory') return w.type !== 'retail' && (data().ingredients || []).some((g) => g.id === id);
    if (w.type !== 'retail') return false;
    if (w.id === GROCERY) return data().grocery_items.some((s) => s.id === id);
    return (data().skus || []).some((s) => s.id === id && s.warehouse_id === w.id);
  }
  const holds = (w, type, id) => heldByFixtures(w, type, id) || ledgerKey(w.id, type, id) in ledger();
  function itemOf(type, id) {
    if (type === 'inventory') {
      const g = (data().ingredients || []).find((x) => x.id === id);
      return g && { name: g.name, unit: g.unit, cost: Number(g.cost) || 0 };
    }
    const s = skuOf(id);
    return s && { name: s.name, unit: s.unit, cost: Number(s.cost ?? extraOf(id).cost) || 0 };
  }
  // SKUs whose stock changed outside the counter's own levels, announced once per document.
  let movedSkus = new Set();
  const announceMoved = () => {
    if (movedSkus.size) pos.emitAll('inventory:updated', { sku_ids: [...movedSkus] });
    movedSkus = new Set();
  };
  function moveStock(w, type, id, delta) {
    if (type === 'sku' && (w.id === GROCERY || !heldByFixtures(w, type, id))) movedSkus.add(id);
    if (type === 'sku' && w.id === GROCERY) {
      const s = data().grocery_items.find((x) => x.id === id);
      if (s) {
        s.stock += delta;
        s.low = s.stock > 0 && s.stock < s.min_stock;
        return;
      }
    }
    if (type === 'sku' && heldByFixtures(w, type, id)) {
      pos.skuStock.set(id, (pos.skuStock.get(id) ?? skuOf(id).stock) + delta);
      return;
    }
    ledger()[ledgerKey(w.id, type, id)] = ledgerOf(w.id, type, id) + delta;
  }
  // Takes qty out of a warehouse's lots, the first to expire first (lots without expiry last); what
  // the lots do not cover leaves without a lot. Gives the parts taken.
  function takeFefo(w, type, id, qty) {
    const lots = [...(data().lots || []), ...gen().lots]
      .filter((l) => l.warehouse_id === w.id && l.item_type === type && l.item_id === id && l.qty_on_hand > 0)
      .sort((a, b) => (a.expiry_date || '9999').localeCompare(b.expiry_date || '9999'));
    const parts = [];
    let left = qty;
    for (const lot of lots) {
      if (left <= 0) break;
      const n = Math.min(left, lot.qty_on_hand);
      lot.qty_on_hand -= n;
      left -= n;
      parts.push({ qty: n, lot_no: lot.lot_no, expiry_date: lot.expiry_date || '', unit_cost: lot.unit_cost });
    }
    if (left > 0) parts.push({ qty: left, lot_no: '', expiry_date: '' });
    return parts;
  }
  const created = () => (data().stock_documents ||= []);
  const allDocuments = () => [...created(), ...gen().documents];
  const nameOf = (id) => ((data().warehouses || []).find((x) => x.id === id) || {}).name || '';
  const docRow = (d) => {
    const { lines, ...row } = d;
    return { ...row, warehouse_name: d.warehouse_name ?? nameOf(d.warehouse_id),
      line_count: d.line_count ?? 0, total_value: d.total_value ?? d.total ?? 0 };
  };

  const needEditRight = (req) => {
    if (!can(req.user, 'warehouse.edit')) fail(403, 'Tài khoản không có quyền sửa kho');
  };
  const text = (v, what) => {
    if (v === undefined || v === null) return '';
    if (typeof v !== 'string') fail(400, `"${what}" phải là chuỗi`);
    return v.trim();
  };
  // The lines of a document, checked whole before anything moves.
  function linesOf(body, source) {
    const lines = body.lines;
    if (!Array.isArray(lines) || !lines.length) fail(400, 'Thêm ít nhất một dòng hàng');
    if (lines.length > 500) fail(400, 'Tối đa 500 dòng một phiếu');
    const kind = source.type === 'retail' ? 'sku' : 'inventory';
    return lines.map((l, i) => {
      const at = `Dòng ${i + 1}`;
      if (!l || typeof l !== 'object') fail(400, `${at}: không hợp lệ`);
      if (l.stock_type !== 'sku' && l.stock_type !== 'inventory') fail(400, `${at}: "stock_type" phải là sku hoặc inventory`);
      if (l.stock_type !== kind) fail(400, `${at}: ${source.name} không giữ loại hàng ${l.stock_type}`);
      const id = typeof l.item_id === 'string' ? l.item_id : '';
      const item = id && itemOf(l.stock_type, id);
      if (!item || !holds(source, l.stock_type, id)) fail(400, `${at}: ${source.name} không có mặt hàng ${id || '(trống)'}`);
      if (typeof l.qty !== 'number' || !Number.isFinite(l.qty) || l.qty <= 0) fail(400, `${at}: số lượng phải lớn hơn 0`);
      return { stock_type: l.stock_type, item_id: id, qty: l.qty, item };
    });
  }
  function record(req, doc, prefix) {
    const seq = (data().stock_document_seq = (data().stock_document_seq || 0) + 1);
    const now = new Date().toISOString();
    const full = { id: `sd-${seq}`, code: `${prefix}${String(seq).padStart(6, '0')}`, ...doc, branch_id: req.branchId,
      status: 'completed', created_at: now, created_by: req.user.name || req.user.username || '',
      line_count: doc.lines.length,
      total_value: doc.lines.reduce((sum, l) => sum + Math.abs(l.qty) * (l.unit_cost || 0), 0) };
    // The warehouse's own document cards read `total`: a transfer's value one way.
    full.total = doc.type === 'transfer' ? full.total_value / 2 : full.total_value;
    created().unshift(full);
    for (const l of doc.lines) {
      gen().movements.unshift({ id: `mv-${full.id}-${gen().movements.length}`, warehouse_id: l.warehouse_id,
        branch_id: req.branchId, item_type: l.stock_type, item_id: l.item_id, item_name: l.item_name, unit: l.unit,
        type: l.movement, qty: l.qty, created_at: now, document_id: full.id });
    }
    return full;
  }
  const lineOf = (w, l, part, sign, movement) => ({ warehouse_id: w.id, stock_type: l.stock_type, item_id: l.item_id,
    item_name: l.item.name, unit: l.item.unit, lot_no: part.lot_no, expiry_date: part.expiry_date, qty: sign * part.qty,
    unit_cost: part.unit_cost ?? l.item.cost, movement });

  router.post('/warehouse/transfer', staff, requireKey(), (req, res) => {
    needEditRight(req);
    const b = req.body || {};
    const fromId = text(b.from_warehouse_id, 'from_warehouse_id');
    const toId = text(b.to_warehouse_id, 'to_warehouse_id');
    if (!fromId) fail(400, 'Chọn kho');
    if (!toId || toId === fromId) fail(400, 'Kho đích phải khác kho nguồn');
    const from = warehouseOf(req, fromId);
    const to = warehouseOf(req, toId);
    const note = text(b.note, 'note');
    const lines = linesOf(b, from);
    // Out of the source lot by lot, into the target with the same lot and expiry.
    const out = [];
    const into = [];
    for (const l of lines) {
      for (const part of takeFefo(from, l.stock_type, l.item_id, l.qty)) {
        out.push(lineOf(from, l, part, -1, 'transfer_out'));
        into.push(lineOf(to, l, part, 1, 'transfer_in'));
        if (part.lot_no) {
          (data().lots ||= []).push({ id: `lot-t-${(data().lots || []).length}-${Date.now()}`, warehouse_id: to.id,
            warehouse_name: to.name, branch_id: req.branchId, item_type: l.stock_type, item_id: l.item_id,
            item_name: l.item.name, unit: l.item.unit, lot_no: part.lot_no, expiry_date: part.expiry_date,
            qty_on_hand: part.qty, received_at: new Date().toISOString().slice(0, 10), unit_cost: part.unit_cost, status: 'active' });
        }
      }
      moveStock(from, l.stock_type, l.item_id, -l.qty);
      moveStock(to, l.stock_type, l.item_id, l.qty);
    }
    const doc = record(req, { type: 'transfer', warehouse_id: from.id, warehouse_name: from.name, to_warehouse_id: to.id,
      to_warehouse_name: to.name, note, reason: '', lines: [...out, ...into] }, 'CH');
    announceMoved();
    res.json(doc);
  });

  router.post('/warehouse/internal-use', staff, requireKey(), (req, res) => {
    needEditRight(req);
    const b = req.body || {};
    const id = text(b.warehouse_id, 'warehouse_id');
    if (!id) fail(400, 'Chọn kho');
    const w = warehouseOf(req, id);
    const note = text(b.note, 'note');
    const reason = text(b.reason, 'reason') || 'internal_use';
    const lines = linesOf(b, w);
    const out = [];
    for (const l of lines) {
      for (const part of takeFefo(w, l.stock_type, l.item_id, l.qty)) out.push(lineOf(w, l, part, -1, 'internal_use'));
      moveStock(w, l.stock_type, l.item_id, -l.qty);
    }
    const doc = record(req, { type: 'internal_use', warehouse_id: w.id, warehouse_name: w.name, note, reason, lines: out }, 'XNB');
    announceMoved();
    res.json(doc);
  });

  router.get('/warehouse/documents/:id', staff, (req, res) => {
    needStockRight(req);
    const d = allDocuments().find((x) => x.id === req.params.id && x.branch_id === req.branchId);
    if (!d) fail(404, 'Không tìm thấy phiếu kho');
    res.json({ ...docRow(d), lines: (d.lines || []).map(({ movement, ...l }) => ({ ...l })) });
  });

  stocktakeRoutes(router, ctx, { data, gen, warehouseOf, filterOf, needStockRight });
}

// ---- Stocktakes: counts of one warehouse's stock. A count is saved as a draft (created, then updated
// with the version it was read at), and approved once, which sets each counted item's stock to the
// count (the sum of its lines without a batch; an item counted only by batches moves by the batches'
// differences) and each counted batch to its count, with a "stocktake" movement per change; or
// cancelled. Approved and cancelled counts are final. A create, an approval and a cancel need a request
// key (400 without) and are done once per key (lib/idempotency.js); an update, an approval and a cancel
// carry the `version` of the count they were decided on (without it 428, an older one 409 with the
// current count): nobody balances or cancels counts that changed since they last saw them.

const STOCKTAKE_STATUSES = ['draft', 'approved', 'cancelled'];
const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function validIsoDay(text) {
  const m = ISO_DAY.exec(text);
  if (!m) return false;
  const d = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3]));
  return d.getUTCFullYear() === +m[1] && d.getUTCMonth() === +m[2] - 1 && d.getUTCDate() === +m[3];
}

// Three counts of Sala, none of them moving stock at reset: a cancelled count of the kitchen store, an
// approved one of Kho Sala, and a draft of the grocery store to continue (against its stock of now).
function seedStocktakes(grocery) {
  const stockOf = (id) => (grocery.find((s) => s.id === id) || {}).stock || 0;
  const now = Date.now();
  const at = (hoursAgo) => new Date(now - hoursAgo * 3600 * 1000).toISOString();
  const line = (item_id, item_type, item_code, barcode, item_name, unit, expected, counted, lot_no = '', expiry_date = '') =>
    ({ item_id, item_type, item_code, barcode, item_name, unit, lot_no, expiry_date,
      expected_qty: expected, counted_qty: counted, delta_qty: counted - expected });
  const rows = [
    { id: 'st-seed-1', code: 'KK000001', warehouse_id: 'wh-sala-bep', warehouse_name: 'Kho bếp Sala', status: 'cancelled',
      note: 'Đếm nhầm kho', created_at: at(72), approved_at: '', cancelled_at: at(70),
      lines: [line('ing-sua-dac', 'inventory', 'NL-SD', '', 'Sữa đặc', 'ml', 900, 850)] },
    { id: 'st-seed-2', code: 'KK000002', warehouse_id: 'wh-sala', warehouse_name: 'Kho Sala', status: 'approved',
      note: 'Kiểm cuối tháng', created_at: at(50), approved_at: at(49), cancelled_at: '',
      lines: [line('sku-coca', 'sku', 'DU-COCA330', '8936012300116', 'Coca-Cola lon 330ml', 'lon', 100, 96),
        line('sku-cf-hat-250', 'sku', 'CF-RB250', '8936012300017', 'Cà phê hạt Robusta 250g', 'gói', 30, 30, 'RB2607', '2026-12-31'),
        line('sku-tui-vai', 'sku', 'QT-TUI', '8936012300154', 'Túi vải canvas Tillora', 'cái', 20, 23)] },
    { id: 'st-seed-3', code: 'KK000003', warehouse_id: GROCERY, warehouse_name: 'Kho tạp hóa Sala', status: 'draft',
      note: 'Kệ mì gói và nước mắm', created_at: at(3), approved_at: '', cancelled_at: '',
      lines: [line('sku-th-001', 'sku', 'TH001', '8936099900001', 'Mì gói Hảo Hạo 001', 'gói', stockOf('sku-th-001'), 12),
        line('sku-th-002', 'sku', 'TH002', '8936099900002', 'Nước mắm Nam Ngư 002', 'chai', stockOf('sku-th-002'), 0)] },
  ];
  return rows.map((st) => ({ ...st, branch_id: 'sala', created_by: 'Bùi Hải Nam', version: 1, updated_at: st.created_at }));
}

function stocktakeTotals(st) {
  let counted = 0;
  let inc = 0;
  let dec = 0;
  for (const l of st.lines) {
    counted += l.counted_qty;
    if (l.delta_qty > 0) inc += l.delta_qty;
    if (l.delta_qty < 0) dec += l.delta_qty;
  }
  return { total_counted: counted, total_delta: inc + dec, delta_inc: inc, delta_dec: dec };
}

function stocktakeRoutes(router, ctx, { data, gen, warehouseOf, filterOf, needStockRight }) {
  const { state, pos, staff } = ctx;
  const list = () => (state.data.stocktakes ||= []);
  const mayCount = (user) => can(user, 'warehouse.stocktake') || can(user, 'warehouse.edit');
  const mayBalance = (user) => can(user, 'warehouse.stocktake.balance') || can(user, 'warehouse.edit');

  // The counted warehouse's items and their stock: the grocery store's generated SKUs, another retail
  // warehouse's SKUs (stock as the counters move it), or the kitchen's ingredients.
  const itemsOf = (w) => {
    if (w.type === 'retail') {
      if (w.id === GROCERY) return data().grocery_items;
      const extra = data().warehouse_items || {};
      return (data().skus || []).filter((s) => s.warehouse_id === w.id).map((s) => ({ ...s, code: (extra[s.id] || {}).code || '' }));
    }
    const kitchen = data().kitchen_stock || {};
    return (data().ingredients || []).map((g) => ({ ...g, code: (kitchen[g.id] || {}).code || '' }));
  };
  // A kitchen item's stock is its counted level plus the transfers' ledger of that warehouse.
  const kitchenLedgerKey = (w, id) => `${w.id}|inventory|${id}`;
  const kitchenMoved = (w, id) => (data().stock_ledger || {})[kitchenLedgerKey(w, id)] || 0;
  const stockOf = (w, id) => {
    if (w.type !== 'retail') return (((data().kitchen_stock || {})[id] || {}).stock || 0) + kitchenMoved(w, id);
    if (w.id === GROCERY) return (data().grocery_items.find((s) => s.id === id) || {}).stock || 0;
    return pos.skuStock.get(id) ?? ((data().skus || []).find((s) => s.id === id) || {}).stock ?? 0;
  };
  const setStock = (w, id, qty) => {
    if (w.type !== 'retail') {
      // What the transfers moved stays in their ledger: the counted level takes the rest.
      const k = (data().kitchen_stock ||= {});
      k[id] = { ...(k[id] || { code: '', min_stock: 0, category: '' }), stock: qty - kitchenMoved(w, id) };
    } else if (w.id === GROCERY) {
      const s = data().grocery_items.find((x) => x.id === id);
      if (s) Object.assign(s, { stock: qty, low: qty > 0 && qty < (s.min_stock || 0) });
    } else {
      pos.skuStock.set(id, qty);
    }
  };
  const lotsOf = (w) => [...(data().lots || []), ...gen().lots].filter((l) => l.warehouse_id === w.id);

  const summary = (st) => {
    const { lines, ...rest } = st;
    return { ...rest, line_count: lines.length };
  };
  const found = (req) => {
    const st = list().find((x) => x.id === req.params.id && x.branch_id === req.branchId);
    if (!st) fail(404, `Không tìm thấy phiếu kiểm kho ${req.params.id}`);
    return st;
  };
  const stillDraft = (st) => {
    if (st.status === 'approved') fail(409, `Phiếu kiểm ${st.code} đã cân bằng kho`, { code: 'not_draft', current: { ...st } });
    if (st.status === 'cancelled') fail(409, `Phiếu kiểm ${st.code} đã hủy`, { code: 'not_draft', current: { ...st } });
  };

  // The expected quantity of a line: the item's stock, or the batch's quantity for a line with a batch.
  const expectedOf = (w, l) => {
    if (!l.lot_no) return stockOf(w, l.item_id);
    const lot = lotsOf(w).find((x) => x.item_id === l.item_id && x.lot_no === l.lot_no);
    return lot ? Number(lot.qty_on_hand) || 0 : 0;
  };
  const withExpected = (w, lines) => lines.map((l) => {
    const expected = expectedOf(w, l);
    return { ...l, expected_qty: expected, delta_qty: l.counted_qty - expected };
  });

  // Every check before anything changes: the warehouse, each line's item, kind, count, batch and date.
  const readLines = (w, body) => {
    if (!Array.isArray(body.lines) || !body.lines.length) fail(400, 'Phiếu kiểm cần ít nhất một dòng');
    if (body.lines.length > 5000) fail(400, 'Phiếu kiểm quá nhiều dòng');
    const kind = w.type === 'retail' ? 'sku' : 'inventory';
    const items = new Map(itemsOf(w).map((i) => [i.id, i]));
    return body.lines.map((l, n) => {
      const row = `Dòng ${n + 1}`;
      if (!isObject(l)) fail(400, `${row}: không phải một dòng kiểm`);
      const itemId = typeof l.item_id === 'string' || typeof l.item_id === 'number' ? String(l.item_id) : '';
      const item = items.get(itemId);
      if (!item) fail(400, `${row}: mặt hàng ${itemId || '(trống)'} không có trong ${w.name}`);
      if (l.stock_type !== kind) fail(400, `${row}: "stock_type" phải là "${kind}" cho ${w.name}`);
      const counted = l.counted_qty;
      if (typeof counted !== 'number' || !Number.isFinite(counted) || counted < 0) fail(400, `${row}: "counted_qty" phải là số không âm`);
      const lot = l.lot_no === undefined || l.lot_no === null ? '' : l.lot_no;
      if (typeof lot !== 'string' || lot.length > 100) fail(400, `${row}: "lot_no" không hợp lệ`);
      const exp = l.expiry_date === undefined || l.expiry_date === null ? '' : l.expiry_date;
      if (typeof exp !== 'string' || (exp && !validIsoDay(exp))) fail(400, `${row}: hạn sử dụng "${exp}" không phải ngày YYYY-MM-DD`);
      return { item_id: item.id, item_type: kind, item_code: item.code || '', barcode: item.barcode || '', item_name: item.name,
        unit: item.unit || '', lot_no: lot.trim(), expiry_date: exp, counted_qty: counted };
    });
  };

  const detail = (st) => ({ ...st, lines: st.lines.map((l) => ({ ...l })), ...stocktakeTotals(st) });

  router.get('/warehouse/stocktakes', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    const statusText = String(one(req.query.status) ?? '');
    const statuses = statusText ? statusText.split(',').map((x) => x.trim()).filter(Boolean) : STOCKTAKE_STATUSES;
    for (const s of statuses) if (!STOCKTAKE_STATUSES.includes(s)) fail(400, `Trạng thái "${s}" không hợp lệ`);
    const q = fold(String(one(req.query.q) ?? ''));
    const rows = list()
      .filter((st) => st.branch_id === req.branchId && (!w || st.warehouse_id === w.id) && statuses.includes(st.status))
      .filter((st) => !q || fold(`${st.code} ${st.note || ''}`).includes(q))
      .sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
    res.json(rows.map((st) => summary(detail(st))));
  });

  router.get('/warehouse/stocktakes/:id', staff, (req, res) => {
    needStockRight(req);
    res.json(detail(found(req)));
  });

  const keyed = requireKey();
  router.post('/warehouse/stocktakes', staff, (req, res, next) => {
    const body = bodyOf(req);
    if (isObject(body) && (body.id === undefined || body.id === null || body.id === '')) return keyed(req, res, next);
    next();
  }, (req, res) => {
    const body = bodyOf(req);
    if (!mayCount(req.user)) fail(403, 'Tài khoản không có quyền kiểm kho');
    const whId = typeof body.warehouse_id === 'string' ? body.warehouse_id : '';
    if (!whId) fail(400, 'Chọn kho kiểm');
    const w = warehouseOf(req, whId);
    if (body.note !== undefined && body.note !== null && typeof body.note !== 'string') fail(400, '"note" phải là chuỗi');
    const note = String(body.note || '').trim().slice(0, 1000);
    const id = body.id === undefined || body.id === null ? '' : String(body.id);
    const lines = readLines(w, body);
    if (id) {
      const st = found({ ...req, params: { id } });
      stillDraft(st);
      versionRequired(body.version, st.version, detail(st), 'Phiếu kiểm kho');
      if (st.warehouse_id !== w.id) fail(400, `Phiếu kiểm ${st.code} là của ${st.warehouse_name}`);
      Object.assign(st, { note, lines: withExpected(w, lines), version: st.version + 1, updated_at: nowIso() });
      return res.json(detail(st));
    }
    let n = list().length + 1;
    const taken = (code) => list().some((x) => x.code === code);
    while (taken(`KK${String(n).padStart(6, '0')}`)) n += 1;
    const now = nowIso();
    const st = {
      id: `st-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 6)}`, code: `KK${String(n).padStart(6, '0')}`,
      branch_id: req.branchId, warehouse_id: w.id, warehouse_name: w.name, status: 'draft', note,
      created_by: (req.user && req.user.name) || '', created_at: now, updated_at: now, approved_at: '', cancelled_at: '',
      version: 1, lines: withExpected(w, lines),
    };
    list().push(st);
    res.status(201).json(detail(st));
  });

  // {version}: the count as the person saw it when deciding.
  const decidedVersion = (req, st) => {
    const body = bodyOf(req);
    versionRequired(isObject(body) ? body.version : undefined, st.version, detail(st), 'Phiếu kiểm kho');
  };

  router.post('/warehouse/stocktakes/:id/approve', staff, requireKey(), (req, res) => {
    if (!mayBalance(req.user)) fail(403, 'Tài khoản không có quyền cân bằng kho');
    const st = found(req);
    stillDraft(st);
    decidedVersion(req, st);
    const w = warehouseOf(req, st.warehouse_id);
    // The differences against the stock of now, not of the save.
    st.lines = withExpected(w, st.lines);
    const plain = new Map();
    const batchDelta = new Map();
    for (const l of st.lines) {
      if (!l.lot_no) plain.set(l.item_id, (plain.get(l.item_id) || 0) + l.counted_qty);
      else batchDelta.set(l.item_id, (batchDelta.get(l.item_id) || 0) + l.delta_qty);
    }
    const lots = lotsOf(w);
    for (const l of st.lines.filter((x) => x.lot_no)) {
      let lot = lots.find((x) => x.item_id === l.item_id && x.lot_no === l.lot_no);
      if (!lot) {
        lot = { id: `lot-${st.id}-${lots.length}`, warehouse_id: w.id, warehouse_name: w.name, branch_id: w.branch_id,
          item_type: l.item_type, item_id: l.item_id, item_name: l.item_name, unit: l.unit, lot_no: l.lot_no,
          expiry_date: l.expiry_date, qty_on_hand: 0, received_at: nowIso().slice(0, 10), status: 'active' };
        (data().lots ||= []).push(lot);
        lots.push(lot);
      }
      lot.qty_on_hand = l.counted_qty;
      if (l.expiry_date) lot.expiry_date = l.expiry_date;
    }
    const now = nowIso();
    for (const itemId of new Set([...plain.keys(), ...batchDelta.keys()])) {
      const before = stockOf(w, itemId);
      const after = plain.has(itemId) ? plain.get(itemId) : before + batchDelta.get(itemId);
      if (after === before) continue;
      setStock(w, itemId, after);
      const l = st.lines.find((x) => x.item_id === itemId);
      gen().movements.unshift({ id: `mv-${st.id}-${itemId}`, warehouse_id: w.id, branch_id: w.branch_id, item_type: l.item_type,
        item_id: itemId, item_name: l.item_name, unit: l.unit, type: 'stocktake', qty: after - before, created_at: now, ref: st.code });
    }
    Object.assign(st, { status: 'approved', approved_at: now, approved_by: (req.user && req.user.name) || '',
      version: st.version + 1, updated_at: now });
    res.json(detail(st));
  });

  router.post('/warehouse/stocktakes/:id/cancel', staff, requireKey(), (req, res) => {
    if (!mayCount(req.user)) fail(403, 'Tài khoản không có quyền kiểm kho');
    const st = found(req);
    stillDraft(st);
    decidedVersion(req, st);
    const now = nowIso();
    Object.assign(st, { status: 'cancelled', cancelled_at: now, version: st.version + 1, updated_at: now });
    res.json(detail(st));
  });

  // Item writes, stock received and issued by hand, product labels.
  require('../lib/warehouse_items').register(router, ctx, { data, warehouseOf, gen, GROCERY });
}

module.exports = { register };
