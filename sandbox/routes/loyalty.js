'use strict';
// The loyalty programme: the key `loyalty_config` of the app settings (saved through POST
// /settings/app in routes/catalogue.js, which asks the check registered here), and the points a
// member earns when a bill of theirs is fully paid, at the till or the retail counter.
//
// Earning, as this server applies the programme: by purchase value (whole blocks of `spend` on the
// bill's final total, rounded as `rounding` says, times `points`, when the total reaches `minSpend`),
// plus `earn.order.points` per bill from its `minSpend`, the sum times the `earnMultiplier` of the
// member's tier (the highest `fromPoints` they hold). The product bonuses, birthday multiplier,
// redeeming and cashback are kept in the document but not applied here.

const { fail, isObject } = require('../lib/util');

// The client's tolerant readers: a stored value of the wrong type falls back to the default.
const obj = (v) => (isObject(v) ? v : {});
const flag = (v, fallback) => (v === undefined || v === null ? fallback : v === true || v === 1 || v === '1' || v === 'true');
function whole(v, fallback) {
  if (typeof v === 'number' && Number.isFinite(v)) return Math.sign(v) * Math.round(Math.abs(v));
  const s = v === undefined || v === null ? '' : String(v).trim();
  return /^[+-]?\d+$/.test(s) ? Number(s) : fallback;
}
function real(v, fallback) {
  if (typeof v === 'number' && Number.isFinite(v)) return v;
  const s = v === undefined || v === null ? '' : String(v).trim();
  return /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(s) ? Number(s) : fallback;
}

const DEFAULT_TIERS = [
  { name: 'Silver', fromPoints: 0, earnMultiplier: 1 },
  { name: 'Gold', fromPoints: 200, earnMultiplier: 1.1 },
  { name: 'Platinum', fromPoints: 600, earnMultiplier: 1.25 },
];

// What the programme gives for a bill of `total` đồng to a member holding `held` points.
function pointsFor(config, total, held) {
  const cfg = obj(config);
  if (!flag(cfg.enabled, false)) return 0;
  const earn = obj(cfg.earn);
  const amount = obj(earn.amount);
  const order = obj(earn.order);
  let points = 0;
  const spend = whole(amount.spend, 10000);
  if (flag(amount.enabled, true) && spend > 0 && total >= whole(amount.minSpend, 0)) {
    const round = { round: Math.round, ceil: Math.ceil }[amount.rounding] || Math.floor;
    points += round(total / spend) * whole(amount.points, 1);
  }
  if (flag(order.enabled, false) && total >= whole(order.minSpend, 0)) points += whole(order.points, 1);
  const tiers = (Array.isArray(cfg.tiers) ? cfg.tiers : DEFAULT_TIERS).filter(isObject);
  const tier = tiers.filter((t) => whole(t.fromPoints, 0) <= held)
    .sort((a, b) => whole(b.fromPoints, 0) - whole(a.fromPoints, 0))[0];
  const multiplier = tier ? real(tier.earnMultiplier, 1) : 1;
  return Math.max(0, Math.floor(points * multiplier + 1e-9));
}

// The points a customer holds; one never given any shows what their spending is worth (as the guest
// device shows it).
const heldPoints = (c) => (Number.isInteger(c.loyalty_points) ? c.loyalty_points : Math.floor((Number(c.total_spent) || 0) / 10000));

// The shape the settings document accepts: an object; its lists lists of objects, each with an id no
// other row of its list holds; its numbers numbers from 0 (a spend of 0 would give points for nothing).
function checkLoyaltyConfig(cfg) {
  if (!isObject(cfg)) fail(400, '"loyalty_config" phải là đối tượng');
  const earn = cfg.earn === undefined ? {} : cfg.earn;
  for (const [path, v] of [['earn', cfg.earn], ['redeem', cfg.redeem], ['cashback', cfg.cashback]]) {
    if (v !== undefined && !isObject(v)) fail(400, `"loyalty_config.${path}" phải là đối tượng`);
  }
  for (const [path, v] of [['tiers', cfg.tiers], ['actions', cfg.actions], ['earn.productBonus', obj(earn).productBonus]]) {
    if (v !== undefined && !(Array.isArray(v) && v.every(isObject))) fail(400, `"loyalty_config.${path}" phải là danh sách đối tượng`);
    // Two managers edit these lists at once: each row carries an id of its own, so saves merge row by row.
    const ids = new Set();
    for (const row of v || []) {
      const id = typeof row.id === 'string' ? row.id.trim() : '';
      if (!id) fail(400, `Mỗi dòng của "loyalty_config.${path}" cần "id"`);
      if (ids.has(id)) fail(400, `"loyalty_config.${path}" có hai dòng cùng id "${id}"`);
      ids.add(id);
    }
  }
  const numbers = [
    ['earn.amount.spend', obj(obj(earn).amount).spend], ['earn.amount.points', obj(obj(earn).amount).points],
    ['earn.amount.minSpend', obj(obj(earn).amount).minSpend], ['earn.order.points', obj(obj(earn).order).points],
    ['earn.order.minSpend', obj(obj(earn).order).minSpend], ['earn.birthday.multiplier', obj(obj(earn).birthday).multiplier],
    ['redeem.pointValue', obj(cfg.redeem).pointValue], ['redeem.minPoints', obj(cfg.redeem).minPoints],
    ['redeem.maxPercent', obj(cfg.redeem).maxPercent], ['cashback.percent', obj(cfg.cashback).percent],
    ['cashback.minSpend', obj(cfg.cashback).minSpend],
  ];
  for (const [path, v] of numbers) {
    if (v !== undefined && !(typeof v === 'number' && Number.isFinite(v) && v >= 0)) fail(400, `"loyalty_config.${path}" phải là số không âm`);
  }
  const spend = obj(obj(earn).amount).spend;
  if (spend !== undefined && spend <= 0) fail(400, 'Chi tiêu để tích điểm phải lớn hơn 0');
}

function register(router, ctx) {
  const { pos, state } = ctx;
  ctx.settingsChecks = { ...(ctx.settingsChecks || {}), loyalty_config: checkLoyaltyConfig };

  pos.settledListeners.push((order) => {
    const buyer = order.customer;
    if (!isObject(buyer)) return;
    const customers = state.data.customers || [];
    const member = customers.find((c) => buyer.id && c.id === buyer.id) || customers.find((c) => buyer.phone && c.phone === buyer.phone);
    if (!member) return;
    const config = obj((state.data.settings || {}).loyalty_config);
    if (flag(config.phoneRequired, true) && !String(member.phone || '').trim()) return;
    const held = heldPoints(member);
    const earned = pointsFor(config, Number(order.final_total) || 0, held);
    order.loyalty_points_earned = earned;
    if (earned) member.loyalty_points = held + earned;
  });
}

module.exports = { register, pointsFor, checkLoyaltyConfig };
