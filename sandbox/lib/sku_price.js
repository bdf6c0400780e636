'use strict';
// What a SKU sells for. A SKU's stored "price" (and a book's price for it) is as the manager typed it:
// with VAT when the SKU's "price_includes_vat" is on, before VAT when it is false or 0. Every view
// and every sale converts here, so the price book page, the SKU editor, the stock list and the counter
// never read one number two ways.

const { round } = require('./util');

const includesVat = (s) => !(s.price_includes_vat === false || s.price_includes_vat === 0);
const rateOf = (s) => Number(s.vat) || 0;

// A stored price of `s` as the customer pays it.
const saleOf = (price, s) => {
  const p = Number(price) || 0;
  return includesVat(s) ? p : round(p * (1 + rateOf(s) / 100));
};

// A stored price of `s` before VAT.
const preTaxOf = (price, s) => {
  const p = Number(price) || 0;
  return includesVat(s) && rateOf(s) > 0 ? round(p / (1 + rateOf(s) / 100)) : p;
};

// The derived fields every SKU view carries next to the stored "price".
const priceFields = (s) => ({ sale_price: saleOf(s.price, s), price_pre_tax: preTaxOf(s.price, s) });

// The book the retail settings name for a channel: the counter's ("standalone") for "retail", the
// table-service POS's ("fnb") for "fnb_retail"; "default" is the SKUs' own price.
const bookIdFor = (data, channel) => {
  const cfg = (data.settings || {}).retail_config || {};
  const section = cfg[channel === 'fnb_retail' ? 'fnb' : 'standalone'] || {};
  return typeof section.price_book_id === 'string' && section.price_book_id ? section.price_book_id : 'default';
};

// What `s` sells for at a branch's counter: its price in the book the settings name when that book is
// the branch's, switched on and holds the SKU, else its own price; always with VAT.
const counterPrice = (data, branchId, s, channel = 'retail') => {
  const bookId = bookIdFor(data, channel);
  if (bookId !== 'default') {
    const book = (data.price_books || []).find((b) => b.id === bookId && b.branch_id === branchId && b.status !== 'inactive');
    const entry = book && (data.price_book_entries || []).find((e) => e.book_id === book.id && e.sku_id === s.id);
    if (entry) return saleOf(entry.price, s);
  }
  return saleOf(s.price, s);
};

module.exports = { includesVat, saleOf, preTaxOf, priceFields, bookIdFor, counterPrice };
