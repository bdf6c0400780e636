'use strict';
// What each item sold for over a time range: the units of the bills paid in it, at what each line was
// paid after its share of the bill's discounts, less the units returned in it at what they refunded.
// Revenue by day adds the same payments and refunds, so the two agree for any range.

const returnsStore = new WeakMap();

// The store's return records: routes/returns.js keeps them per order map (a reset makes new ones).
const returnsOf = (pos) => {
  let list = returnsStore.get(pos.orders);
  if (!list) returnsStore.set(pos.orders, (list = []));
  return list;
};

const keyOf = (l) => l.menu_item_id || l.sku_id || l.name;

// -> Map key -> {name, emoji, qty, revenue}; `within(iso)` says whether a moment is in the range,
// `branches` the branch ids counted.
function itemSales(pos, { paidBills, within, branches }) {
  const items = new Map();
  const row = (l) => items.get(keyOf(l)) || items.set(keyOf(l), { name: l.name, emoji: l.emoji || '', qty: 0, revenue: 0 }).get(keyOf(l));
  for (const o of paidBills) {
    for (const l of pos.activeLines(o)) {
      const r = row(l);
      r.qty += l.qty;
      r.revenue += l.unit_price * l.qty - pos.lineReduction(o, l);
    }
  }
  for (const ret of returnsOf(pos)) {
    if (!within(ret.created_at)) continue;
    const order = pos.orders.get(ret.order_id);
    if (!order || !branches.has(order.branch_id)) continue;
    for (const it of ret.items) {
      const line = order.items.find((l) => l.id === it.order_item_id) || it;
      const r = row(line);
      r.qty -= it.qty;
      r.revenue -= it.amount;
    }
  }
  for (const [k, r] of items) if (r.qty === 0 && r.revenue === 0) items.delete(k);
  return items;
}

module.exports = { itemSales, returnsOf };
