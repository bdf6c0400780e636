'use strict';
// The warehouse's item writes: SKUs of a retail warehouse and inventory items of a kitchen store
// (create, update, delete, picture upload), receiving and issuing stock by hand, and the product
// label print. Called from routes/warehouse.js, which owns the reads these writes change.
//
// As the server does: the item rights are checked here, not only on the client; an update carries
// the "updated_at" it was made from (without it 428, a stale one 409 stale_version with the current
// copy); creates, moves and prints need an "Idempotency-Key" (400 without) and are done once per key
// (lib/idempotency.js); every stock change emits "inventory:updated" to the branch. A SKU's
// alternative units carry an `id` each (kept from the body, made when missing), so two people's unit
// edits meet row by row.

const crypto = require('crypto');
const { fail, bodyOf, text, number, bool, isObject, nowIso, versionRequired } = require('./util');
const { requireKey } = require('./idempotency');
const { can } = require('./pos');
const { readImageUpload } = require('./image_upload');
const { priceFields } = require('./sku_price');

const ISSUE_REASONS = new Set(['manual_issue', 'waste', 'damaged', 'sample']);
const ITEM_TYPES = new Set(['ingredient', 'supply']);
const MAX_LABEL_COPIES = 999;

const mayCreateItems = (u) => can(u, 'warehouse.item') || can(u, 'warehouse.edit');
const mayEditItems = (u) => mayCreateItems(u) || can(u, 'inventory.adjust');
const mayDeleteItems = (u) => can(u, 'warehouse.delete') || can(u, 'inventory.adjust');
const mayMoveStock = (u) => can(u, 'warehouse.edit') || can(u, 'warehouse.receive') || can(u, 'inventory.adjust');
const mayPrintLabels = (u) => ['warehouse.view', 'warehouse.edit', 'warehouse.item', 'pos.sell'].some((p) => can(u, p));

// A version that differs from the one before even within one millisecond.
function nextVersion(before) {
  let at = nowIso();
  if (before && at <= before) at = new Date(Date.parse(before) + 1).toISOString();
  return at;
}

function register(router, ctx, shared) {
  const { state, pos, staff, realtime } = ctx;
  const { data, warehouseOf, gen, GROCERY } = shared;
  const images = new Map();
  let seq = 0;
  state.onReset((s) => {
    images.clear();
    seq = 0;
    // Every record starts with a version, so the first save is already checked.
    for (const row of [...(s.data.grocery_items || []), ...(s.data.skus || []), ...(s.data.ingredients || [])]) {
      row.updated_at ||= row.created_at || '2026-01-01T00:00:00.000Z';
    }
    // Seeded units get ids that stay the same from one reset to the next.
    for (const [skuId, extra] of Object.entries(s.data.warehouse_items || {})) {
      (extra.units || []).forEach((u, i) => { u.id ||= `${skuId}-u${i + 1}`; });
    }
    for (const sku of s.data.grocery_items || []) (sku.units || []).forEach((u, i) => { u.id ||= `${sku.id}-u${i + 1}`; });
  });

  const emitStock = (req, w, itemType, ids) =>
    realtime.emit('inventory:updated', { warehouse_id: w.id, item_type: itemType, item_ids: ids }, req.branchId, {});

  // ---- Finding items

  // A SKU of one of this branch's retail warehouses: { sku, w, list } (list: where it is kept).
  const skuOf = (req, id) => {
    for (const list of [data().grocery_items || [], data().skus || []]) {
      const sku = list.find((s) => s.id === id);
      if (!sku) continue;
      const w = (data().warehouses || []).find((x) => x.id === sku.warehouse_id && x.branch_id === req.branchId);
      if (w && w.type === 'retail') return { sku, w, list };
    }
    fail(404, `Không tìm thấy sản phẩm ${id}`);
  };
  const kitchenOf = (req) => (data().warehouses || []).find((w) => w.branch_id === req.branchId && w.type !== 'retail');
  const inventoryOf = (req, id) => {
    const item = (data().ingredients || []).find((g) => g.id === id);
    const w = kitchenOf(req);
    if (!item || !w) fail(404, `Không tìm thấy mặt hàng ${id}`);
    return { item, w };
  };
  const kitchenStock = (id) => (data().kitchen_stock[id] ||= { code: '', stock: 0, min_stock: 0, category: '' });
  const extraOf = (id) => ((data().warehouse_items ||= {})[id] ||= {});

  // Stock on hand and its change, wherever the item keeps it.
  const stockOf = (kind, found) => {
    if (kind === 'inventory') return kitchenStock(found.item.id).stock;
    return found.list === data().skus ? (pos.skuStock.get(found.sku.id) ?? found.sku.stock ?? 0) : found.sku.stock || 0;
  };
  const setStock = (kind, found, qty) => {
    if (kind === 'inventory') {
      kitchenStock(found.item.id).stock = qty;
    } else if (found.list === data().skus) {
      pos.skuStock.set(found.sku.id, qty);
    } else {
      found.sku.stock = qty;
      found.sku.low = qty > 0 && qty < (found.sku.min_stock || 0);
    }
  };

  // The row as the warehouse lists it (for a stale save's "current").
  const skuView = ({ sku, list }) => {
    if (list !== data().skus) return { ...sku, ...priceFields(sku) };
    const e = extraOf(sku.id);
    return { ...sku, ...priceFields(sku), code: e.code || '', cost: e.cost ?? 0, min_stock: e.min_stock ?? 10, units: e.units || [], stock: pos.skuStock.get(sku.id) ?? sku.stock };
  };
  const inventoryView = ({ item }) => ({ ...item, ...kitchenStock(item.id), stock_type: 'inventory' });

  // ---- Reading an item's body

  const units = (body, baseUnit) => {
    const v = body.units;
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v)) fail(400, '"units" phải là danh sách');
    const seen = new Set([baseUnit.trim().toLowerCase()]);
    const ids = new Set();
    return v.map((u) => {
      if (!isObject(u)) fail(400, 'Mỗi đơn vị phải là một đối tượng');
      const name = text(u, 'name', { required: true, allowEmpty: false, max: 60 }).trim();
      const factor = number(u, 'factor', { required: true });
      if (!(factor > 0)) fail(400, `Hệ số quy đổi của "${name}" phải lớn hơn 0`);
      const key = name.toLowerCase();
      if (seen.has(key)) fail(400, 'Tên đơn vị phải khác nhau và hệ số quy đổi phải lớn hơn 0');
      seen.add(key);
      const vat = u.vat === null || u.vat === undefined ? null : number(u, 'vat', { min: 0 });
      const id = text(u, 'id', { max: 80 }).trim() || `u-${crypto.randomBytes(4).toString('hex')}`;
      if (ids.has(id)) fail(400, `Hai đơn vị cùng mã "${id}"`);
      ids.add(id);
      return {
        id, name, factor, barcode: text(u, 'barcode', { max: 64 }).trim(), cost: number(u, 'cost', { min: 0 }),
        price: number(u, 'price', { min: 0 }), price_includes_vat: bool(u, 'price_includes_vat', { fallback: true }), vat,
      };
    });
  };

  // The item fields of a create or an update. "price" is kept as entered: with VAT when
  // "price_includes_vat" is true, else before VAT (lib/sku_price.js converts).
  const itemFields = (body) => {
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 200 }).trim();
    const unit = text(body, 'unit', { required: true, allowEmpty: false, max: 40 }).trim();
    const vat = body.vat === null || body.vat === undefined ? null : number(body, 'vat', { min: 0 });
    if (vat !== null && vat > 100) fail(400, '"vat" phải từ 0 đến 100');
    const entered = number(body, 'price', { min: 0 });
    const withVat = bool(body, 'price_includes_vat', { fallback: true });
    const trackLot = bool(body, 'track_lot');
    return {
      name, unit, code: text(body, 'code', { max: 64 }).trim(), barcode: text(body, 'barcode', { max: 64 }).trim(),
      brand: text(body, 'brand', { max: 120 }).trim(), category: text(body, 'category', { max: 120 }).trim(),
      description: text(body, 'description', { max: 4000 }), image: text(body, 'image', { max: 1000 }),
      cost: number(body, 'cost', { min: 0 }), price: entered, price_includes_vat: withVat, vat,
      ...priceFields({ price: entered, price_includes_vat: withVat, vat }),
      min_stock: number(body, 'min_stock', { min: 0 }), track_lot: trackLot,
      expiry_required: trackLot && bool(body, 'expiry_required'), units: units(body, unit),
    };
  };

  const codeTaken = (w, code, exceptId) => {
    if (!code) return false;
    const rows = w.id === GROCERY ? data().grocery_items : (data().skus || []).filter((s) => s.warehouse_id === w.id);
    const codeOf = (s) => (w.id === GROCERY ? s.code : extraOf(s.id).code);
    return rows.some((s) => s.id !== exceptId && String(codeOf(s) || '').toLowerCase() === code.toLowerCase());
  };

  // ---- SKUs

  router.post('/skus', staff, requireKey(), (req, res) => {
    if (!mayCreateItems(req.user)) fail(403, 'Tài khoản không có quyền thêm sản phẩm kho');
    const body = bodyOf(req);
    const f = itemFields(body);
    const w = warehouseOf(req, text(body, 'warehouse_id', { required: true, allowEmpty: false }));
    if (w.type !== 'retail') fail(400, 'Kho bếp không chứa hàng hóa bán; hãy tạo mặt hàng kho');
    if (codeTaken(w, f.code)) fail(409, `Mã sản phẩm ${f.code} đã có trong kho`);
    const at = nowIso();
    const id = `sku-${crypto.randomBytes(4).toString('hex')}`;
    if (w.id === GROCERY) {
      data().grocery_items.push({ id, ...f, emoji: '🛒', stock: 0, low: false, created_at: at, updated_at: at,
        warehouse_id: w.id, stock_type: 'sku' });
    } else {
      const { code, cost, min_stock: minStock, units: u, ...rest } = f;
      data().skus.push({ id, ...rest, emoji: '📦', stock: 0, warehouse_id: w.id, channels: ['retail'], created_at: at, updated_at: at });
      Object.assign(extraOf(id), { code, cost, min_stock: minStock, units: u });
      pos.skuStock.set(id, 0);
    }
    res.status(201).json(skuView(skuOf(req, id)));
  });

  router.post('/skus/image-upload', staff, (req, res) => {
    if (!mayEditItems(req.user)) fail(403, 'Tài khoản không có quyền sửa sản phẩm kho');
    const { mime, bytes, file } = readImageUpload(bodyOf(req));
    images.set(file, { mime, bytes });
    res.json({ url: `/api/skus/images/${file}` });
  });

  router.get('/skus/images/:file', (req, res) => {
    const found = images.get(req.params.file);
    if (!found) fail(404, 'Không tìm thấy ảnh');
    res.type(found.mime).set('Cache-Control', 'public, max-age=3600').send(found.bytes);
  });

  router.post('/skus/:id/update', staff, (req, res) => {
    if (!mayEditItems(req.user)) fail(403, 'Tài khoản không có quyền sửa sản phẩm kho');
    const found = skuOf(req, req.params.id);
    const body = bodyOf(req);
    const f = itemFields(body);
    versionRequired(body.updated_at, found.sku.updated_at, skuView(found), 'Sản phẩm');
    if (body.warehouse_id !== undefined && body.warehouse_id !== found.w.id) fail(400, 'Sản phẩm thuộc kho khác');
    if (codeTaken(found.w, f.code, found.sku.id)) fail(409, `Mã sản phẩm ${f.code} đã có trong kho`);
    const version = nextVersion(found.sku.updated_at);
    // The price book page checks its own counter on the same record: a save here moves it too.
    found.sku.version = (found.sku.version ?? 1) + 1;
    if (found.list === data().skus) {
      const { code, cost, min_stock: minStock, units: u, ...rest } = f;
      Object.assign(found.sku, rest, { updated_at: version });
      Object.assign(extraOf(found.sku.id), { code, cost, min_stock: minStock, units: u });
    } else {
      Object.assign(found.sku, f, { updated_at: version });
      found.sku.low = found.sku.stock > 0 && found.sku.stock < f.min_stock;
    }
    res.json(skuView(found));
  });

  router.post('/skus/:id/delete', staff, (req, res) => {
    if (!mayDeleteItems(req.user)) fail(403, 'Bạn không có quyền xóa sản phẩm');
    const found = skuOf(req, req.params.id);
    // Hidden from the lists; its movements and lots stay as history.
    found.list.splice(found.list.indexOf(found.sku), 1);
    res.json({ ok: true, id: found.sku.id });
  });

  // ---- Inventory items of the kitchen store

  router.post('/inventory', staff, requireKey(), (req, res) => {
    if (!mayCreateItems(req.user)) fail(403, 'Tài khoản không có quyền thêm mặt hàng kho');
    const body = bodyOf(req);
    const name = text(body, 'name', { required: true, allowEmpty: false, max: 200 }).trim();
    const unit = text(body, 'unit', { max: 40 }).trim();
    const cost = number(body, 'cost', { min: 0 });
    const itemType = text(body, 'item_type', { required: true });
    if (!ITEM_TYPES.has(itemType)) fail(400, '"item_type" phải là ingredient hoặc supply');
    if (body.warehouse_id !== undefined) {
      const w = warehouseOf(req, text(body, 'warehouse_id', { allowEmpty: false }));
      if (w.type === 'retail') fail(400, 'Mặt hàng kho chỉ tạo trong kho bếp');
    } else if (!kitchenOf(req)) {
      fail(400, 'Chi nhánh chưa có kho bếp');
    }
    const at = nowIso();
    const item = { id: `inv-${crypto.randomBytes(4).toString('hex')}`, name, unit, item_type: itemType, cost, created_at: at, updated_at: at };
    data().ingredients.push(item);
    kitchenStock(item.id);
    res.status(201).json(inventoryView({ item }));
  });

  router.post('/inventory/:id/update', staff, (req, res) => {
    if (!mayEditItems(req.user)) fail(403, 'Tài khoản không có quyền sửa mặt hàng kho');
    const found = inventoryOf(req, req.params.id);
    const body = bodyOf(req);
    const f = itemFields(body);
    versionRequired(body.updated_at, found.item.updated_at, inventoryView(found), 'Mặt hàng');
    const itemType = body.item_type === undefined ? found.item.item_type : body.item_type;
    if (!ITEM_TYPES.has(itemType)) fail(400, '"item_type" phải là ingredient hoặc supply');
    const { code, min_stock: minStock, category, ...rest } = f;
    Object.assign(found.item, rest, { item_type: itemType, updated_at: nextVersion(found.item.updated_at) });
    Object.assign(kitchenStock(found.item.id), { code, min_stock: minStock, category });
    res.json(inventoryView(found));
  });

  router.post('/inventory/:id/delete', staff, (req, res) => {
    if (!mayDeleteItems(req.user)) fail(403, 'Bạn không có quyền xóa sản phẩm');
    const found = inventoryOf(req, req.params.id);
    data().ingredients.splice(data().ingredients.indexOf(found.item), 1);
    res.json({ ok: true, id: found.item.id });
  });

  // ---- Receiving and issuing by hand

  const move = (receive) => (req, res) => {
    if (!mayMoveStock(req.user)) fail(403, receive ? 'Tài khoản không có quyền nhập kho' : 'Tài khoản không có quyền xuất kho');
    const body = bodyOf(req);
    const w = warehouseOf(req, text(body, 'warehouse_id', { required: true, allowEmpty: false }));
    const kind = text(body, 'stock_type', { required: true });
    if (kind !== (w.type === 'retail' ? 'sku' : 'inventory')) fail(400, `"stock_type" ${kind || '(trống)'} không thuộc kho ${w.name}`);
    const itemId = text(body, 'item_id', { required: true, allowEmpty: false });
    const found = kind === 'sku' ? skuOf(req, itemId) : inventoryOf(req, itemId);
    if (kind === 'sku' && found.w.id !== w.id) fail(404, `Không tìm thấy sản phẩm ${itemId} trong kho ${w.name}`);
    const qty = number(body, 'qty', { required: true });
    if (!(qty > 0)) fail(400, 'Số lượng không hợp lệ');
    const item = kind === 'sku' ? found.sku : found.item;
    const before = stockOf(kind, found);
    let lotNo = '';
    let expiry = '';
    let reason = '';
    if (receive) {
      lotNo = text(body, 'lot_no', { max: 64 }).trim();
      expiry = text(body, 'expiry_date', { max: 10 }).trim();
      if (expiry && (!/^\d{4}-\d{2}-\d{2}$/.test(expiry) || Number.isNaN(Date.parse(expiry)))) fail(400, 'Hạn dùng phải có dạng YYYY-MM-DD');
      if (item.track_lot && !lotNo) fail(400, `${item.name} quản lý theo lô: nhập số lô`);
      if (item.expiry_required && !expiry) fail(400, `${item.name} bắt buộc hạn sử dụng`);
      number(body, 'unit_cost', { min: 0 });
      text(body, 'supplier', { max: 200 });
    } else {
      reason = text(body, 'reason', { required: true });
      if (!ISSUE_REASONS.has(reason)) fail(400, `Lý do xuất "${reason}" không hợp lệ`);
      if (qty > before) fail(409, `Tồn kho ${item.name} chỉ còn ${before} ${item.unit || ''}`.trim());
    }
    setStock(kind, found, before + (receive ? qty : -qty));
    const at = nowIso();
    const n = ++seq;
    const type = receive ? 'receipt' : 'issue';
    const doc = { id: `doc-mv-${n}`, code: `${w.code}-${receive ? 'NK' : 'XK'}${String(n).padStart(4, '0')}`, type,
      warehouse_id: w.id, branch_id: w.branch_id, status: 'completed', created_at: at, total: receive ? Math.round(qty * (body.unit_cost || 0)) : 0,
      reason, lines: [{ stock_type: kind, item_id: item.id, qty, lot_no: lotNo, expiry_date: expiry || null }] };
    gen().documents.unshift(doc);
    gen().movements.unshift({ id: `mv-${doc.id}`, warehouse_id: w.id, branch_id: w.branch_id, item_type: kind, item_id: item.id,
      item_name: item.name, unit: item.unit, type, qty: receive ? qty : -qty, created_at: at, document_id: doc.id });
    if (receive && lotNo) {
      gen().lots.push({ id: `lot-${doc.id}`, warehouse_id: w.id, warehouse_name: w.name, branch_id: w.branch_id, item_type: kind,
        item_id: item.id, item_name: item.name, unit: item.unit, lot_no: lotNo, expiry_date: expiry, qty_on_hand: qty,
        received_at: at.slice(0, 10), status: 'active' });
    }
    // The retail counter's SKUs announce themselves (pos.skuStock); the rest are announced here.
    if (!(kind === 'sku' && found.list === data().skus)) emitStock(req, w, kind, [item.id]);
    res.json({ ok: true, document: doc, stock: stockOf(kind, found) });
  };
  router.post('/warehouse/receive', staff, requireKey(), move(true));
  router.post('/warehouse/issue', staff, requireKey(), move(false));

  // ---- Product labels

  router.post('/print/product-label', staff, requireKey(), (req, res) => {
    if (!mayPrintLabels(req.user)) fail(403, 'Tài khoản không có quyền in tem');
    const body = bodyOf(req);
    const found = skuOf(req, text(body, 'sku_id', { required: true, allowEmpty: false }));
    const copies = body.copies;
    if (!Number.isInteger(copies) || copies < 1 || copies > MAX_LABEL_COPIES) fail(400, `Số tem phải từ 1 đến ${MAX_LABEL_COPIES}`);
    const printers = pos.printersOf(req.branchId);
    const printer = printers.find((p) => p.type === 'label') || printers.find((p) => p.type === 'receipt');
    if (!printer) fail(409, 'Chi nhánh chưa có máy in tem');
    const view = skuView(found);
    const job = pos.queueJob(req.branchId, {
      type: 'product_label', title: `Tem ${view.name} × ${copies}`, printer, payload: { sku_id: view.id, copies },
      content: Array.from({ length: Math.min(copies, 3) }, () => `${view.name}\n${view.code || view.barcode}\n${view.price}`).join('\n--\n'),
    });
    res.json({ ok: true, job_id: job.id, copies });
  });
}

module.exports = { register, MAX_LABEL_COPIES, nextVersion };
