'use strict';
// The warehouse module's reads: the branch's warehouses, the stock of each (SKUs for a retail
// warehouse with their codes, costs per base unit and alternative units; ingredients and supplies
// for a kitchen store), its lots, its recent movements and its stock documents. Warehouses are per
// branch. Besides the fixtures, the grocery store "wh-sala-tap-hoa" and the kitchen store get a
// generated stock of a few hundred items with lots whose expiry dates are counted from today, so the
// batch view always shows expired, soon-expiring and fresh lots.

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');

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

function groceryItems() {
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
    // Kitchen stock moves with receipts and issues (lib/warehouse_items.js).
    s.data.kitchen_stock = JSON.parse(JSON.stringify(KITCHEN_STOCK));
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
    needStockRight(req);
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
    if (w.id === GROCERY) return res.json(data().grocery_items.map((s) => ({ ...s, units: (s.units || []).map((u) => ({ ...u })) })));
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
          price_pre_tax: s.vat ? Math.round(s.price / (1 + s.vat / 100)) : s.price,
          units: (e.units || []).map((u) => ({ ...u })),
          stock,
          min_stock: minStock,
          low: stock > 0 && stock < minStock,
          stock_type: 'sku',
        };
      });
    res.json(rows);
  });

  // /inventory without a warehouse is the menu editor's ingredient list (routes/menu_manage.js).
  router.get('/inventory', staff, (req, res) => {
    needStockRight(req);
    const w = filterOf(req);
    if (!w || w.type === 'retail') return res.json([]);
    res.json((data().ingredients || []).map((g) => {
      const k = data().kitchen_stock[g.id] || { code: '', stock: 0, min_stock: 0, category: '' };
      return { ...g, ...k, low: k.stock > 0 && k.stock < k.min_stock, warehouse_id: w.id, stock_type: 'inventory' };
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
    res.json(gen().documents.filter(inScope(req, w)).filter((d) => !type || d.type === type).map((d) => ({ ...d })));
  });

  // Item writes, stock received and issued by hand, product labels.
  require('../lib/warehouse_items').register(router, ctx, { data, warehouseOf, gen, GROCERY });
}

module.exports = { register };
