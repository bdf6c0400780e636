'use strict';
// Marketplace listings and their links to the store's retail SKUs, per branch. A linked listing is
// what lets an online order deduct stock; the server pulls listings from a marketplace on a product
// sync and links one to a SKU by hand, or automatically when its seller SKU code names a SKU (by id,
// warehouse code or barcode). Seeded at Sala: each marketplace shop has pulled its first listings, a
// few of them linked; a sync pulls the whole shop.
//
// A listing's link is a record two people can change: it carries a `version`, moved by every change
// (link, unlink, a sync that renames it), and link, auto-link and unlink carry the version they were
// read at (428 without, 409 with the listing as it is now when another change came since).

const { fail, fold, versionRequired } = require('./util');
const { CHANNELS } = require('./online');

// What each marketplace shop sells, in the shop's own order: the seller SKU code the listing carries
// on the marketplace (empty: none given), and the SKU it is linked to at the start (null: not linked).
const CATALOGUE = [
  { name: 'Cà phê hạt Robusta rang mộc 250g', picture: 'sku-cf-hat-250', sellerSku: 'CF-RB250', linked: 'sku-cf-hat-250' },
  { name: 'Cà phê Arabica Cầu Đất 500g - hạt', picture: 'sku-cf-hat-500', sellerSku: 'CF-AR500', linked: 'sku-cf-hat-500' },
  { name: 'Cà phê phin giấy tiện lợi hộp 10 gói', picture: 'sku-cf-phin-giay', sellerSku: 'sku-cf-phin-giay', linked: null },
  { name: 'Trà sen Tây Hồ hộp quà 100g', picture: 'sku-tra-sen-hop', sellerSku: '8936012300048', linked: null },
  { name: 'Combo quà tặng Tết: cà phê + ly giữ nhiệt', sellerSku: 'COMBO-TET', linked: null },
  { name: 'Cà phê Culi rang đậm 500g (mẫu mới)', sellerSku: '', linked: null },
  { name: 'Ly giữ nhiệt Tillora 500ml', picture: 'sku-ly-giu-nhiet', sellerSku: 'sku-ly-giu-nhiet', linked: null },
  { name: 'Phin nhôm pha cà phê', picture: 'sku-phin-nhom', sellerSku: 'PHIN-AL', linked: null },
];
// Listings each shop has pulled before the first sync.
const SEEDED = 5;
// The marketplaces with a product sync, by the path's name for them.
const SYNC_PATHS = { shopee: 'shopee', lazada: 'lazada', tiktok: 'tiktokshop' };
const SELLING = ['shopee', 'lazada', 'tiktokshop'];

function productIdOf(provider, i) {
  if (provider === 'shopee') return String(22004410000 + i * 37);
  if (provider === 'lazada') return String(2150883000 + i * 11);
  return `17293${String(4400000 + i * 53).padStart(9, '0')}`;
}

class OnlineLinks {
  constructor(state, pos) {
    this.state = state;
    this.pos = pos;
    state.onReset(() => this.reset());
    this.reset();
  }

  reset() {
    // branch -> listings in the order they were pulled
    this.byBranch = new Map();
    const sala = [];
    for (const provider of SELLING) {
      CATALOGUE.slice(0, SEEDED).forEach((item, i) => sala.push(this.listingOf(provider, item, i)));
    }
    this.byBranch.set('sala', sala);
  }

  listingOf(provider, item, i) {
    return {
      provider,
      shop_domain: CHANNELS[provider].shop,
      external_product_id: productIdOf(provider, i),
      external_variant_id: i % 2 ? `${productIdOf(provider, i)}-v1` : '',
      external_name: item.name,
      external_sku: item.sellerSku,
      // The shop's photo of the product where the store has one; none for the rest.
      external_image: item.picture ? `/assets/skus/${item.picture}.png` : '',
      sku_id: item.linked,
      version: 1,
    };
  }

  listings(branchId) {
    if (!this.byBranch.has(branchId)) this.byBranch.set(branchId, []);
    return this.byBranch.get(branchId);
  }

  retailSkus() {
    return (this.state.data.skus || []).filter((s) => (s.channels || []).includes('retail'));
  }

  codeOf(skuId) {
    const items = this.state.data.warehouse_items || {};
    return (items[skuId] && items[skuId].code) || '';
  }

  posOf(skuId) {
    const s = this.retailSkus().find((x) => x.id === skuId);
    if (!s) return { sku_id: skuId, name: '', code: '', image: '', price: 0, stock: 0 };
    return {
      sku_id: s.id, name: s.name, code: this.codeOf(s.id), image: s.image || '', price: s.price,
      stock: this.pos.skuStock.get(s.id) ?? s.stock,
    };
  }

  rowOf(l) {
    const { sku_id: skuId, ...listing } = l;
    return { ...listing, mapping_status: skuId ? 'catalog_linked' : 'unmapped', pos: skuId ? this.posOf(skuId) : null };
  }

  // The rows of a status filter ('', 'linked', 'unlinked'); the counts of all three under the other filters.
  list(branchId, { status, provider, q, limit, offset }) {
    if (status && status !== 'linked' && status !== 'unlinked') fail(400, `Trạng thái "${status}" không hợp lệ`);
    const needle = fold(q);
    const words = needle.split(/\s+/).filter(Boolean);
    const found = this.listings(branchId).filter((l) => {
      if (provider && l.provider !== provider) return false;
      const hay = fold([l.external_name, l.external_sku, l.external_product_id, l.external_variant_id].join(' '));
      return words.every((w) => hay.includes(w));
    });
    const linked = found.filter((l) => l.sku_id).length;
    const shown = found.filter((l) => !status || (status === 'linked') === Boolean(l.sku_id));
    return {
      rows: shown.slice(offset, offset + limit).map((l) => this.rowOf(l)),
      total: shown.length,
      counts: { all: found.length, linked, unlinked: found.length - linked },
    };
  }

  // The listing the four identity texts name; 404 when the branch has none.
  find(branchId, body) {
    const key = {};
    for (const k of ['provider', 'shop_domain', 'external_product_id', 'external_variant_id']) {
      const v = body[k];
      if (v !== undefined && v !== null && typeof v !== 'string') fail(400, `"${k}" phải là chuỗi`);
      key[k] = String(v ?? '').trim();
    }
    if (!key.provider || !key.external_product_id) fail(400, 'Cần "provider" và "external_product_id"');
    const l = this.listings(branchId).find((x) => x.provider === key.provider && x.shop_domain === key.shop_domain
      && x.external_product_id === key.external_product_id && x.external_variant_id === key.external_variant_id);
    if (!l) fail(404, `Không tìm thấy listing ${key.external_product_id} trên ${key.provider}`);
    return l;
  }

  // The listing as the writer read it.
  readAt(l, body) {
    versionRequired(body.version, l.version, this.rowOf(l), `Listing ${l.external_product_id}`);
  }

  changed(branchId, l, action) {
    l.version += 1;
    this.pos.emit(branchId, 'online:product_mapping', {
      action, provider: l.provider, shop_domain: l.shop_domain, external_product_id: l.external_product_id,
      external_variant_id: l.external_variant_id, sku_id: l.sku_id,
    });
  }

  // Linking again to the SKU it already has changes nothing. The version keeps one person's link from
  // replacing what another changed meanwhile; read at the current version, a link may move to another SKU.
  link(branchId, body) {
    const l = this.find(branchId, body);
    const skuId = typeof body.sku_id === 'string' ? body.sku_id.trim() : '';
    if (!skuId) fail(400, 'Thiếu "sku_id"');
    this.readAt(l, body);
    if (!this.retailSkus().some((s) => s.id === skuId)) fail(404, `Không tìm thấy SKU ${skuId}`);
    if (l.sku_id !== skuId) {
      l.sku_id = skuId;
      this.changed(branchId, l, 'link');
    }
    return { ok: true, row: this.rowOf(l) };
  }

  // Matches the seller SKU code to a SKU's id, warehouse code or barcode (folded), else the listing's
  // product id to a SKU id.
  autoLink(branchId, body) {
    const l = this.find(branchId, body);
    this.readAt(l, body);
    if (l.sku_id) return { matched: true, sku_id: l.sku_id, row: this.rowOf(l) };
    const code = fold(l.external_sku).trim();
    const skus = this.retailSkus();
    const hit = (code && skus.find((s) => [s.id, this.codeOf(s.id), s.barcode].some((c) => c && fold(c) === code)))
      || skus.find((s) => s.id === l.external_product_id);
    if (!hit) {
      return {
        matched: false,
        reason: code ? `Không có SKU nào mang mã ${l.external_sku}` : 'Listing chưa có mã SKU người bán trên sàn',
      };
    }
    l.sku_id = hit.id;
    this.changed(branchId, l, 'link');
    return { matched: true, sku_id: hit.id, row: this.rowOf(l) };
  }

  // Unlinking a listing that has no link changes nothing.
  unlink(branchId, body) {
    const l = this.find(branchId, body);
    this.readAt(l, body);
    if (l.sku_id) {
      l.sku_id = null;
      this.changed(branchId, l, 'unlink');
    }
    return { ok: true, row: this.rowOf(l) };
  }

  // Pulls every listing of the branch's shop on that marketplace: new ones are added unlinked, known
  // ones keep their link.
  sync(branchId, pathName) {
    const provider = SYNC_PATHS[pathName];
    if (!provider) fail(404, `Kênh ${pathName} chưa hỗ trợ đồng bộ sản phẩm`);
    const mine = this.listings(branchId);
    let added = 0;
    CATALOGUE.forEach((item, i) => {
      const fresh = this.listingOf(provider, item, i);
      const known = mine.find((x) => x.provider === provider && x.external_product_id === fresh.external_product_id);
      if (known) {
        if (known.external_name !== fresh.external_name || known.external_sku !== fresh.external_sku) {
          known.external_name = fresh.external_name;
          known.external_sku = fresh.external_sku;
          known.version += 1;
        }
      } else {
        fresh.sku_id = null;
        mine.push(fresh);
        added += 1;
      }
    });
    this.pos.emit(branchId, 'online:products_synced', { provider, synced: CATALOGUE.length, added });
    return { ok: true, provider, synced: CATALOGUE.length, added };
  }
}

const instances = new WeakMap();
function onlineLinksOf(state, pos) {
  let links = instances.get(state);
  if (!links) {
    links = new OnlineLinks(state, pos);
    instances.set(state, links);
  }
  return links;
}

module.exports = { onlineLinksOf };
