'use strict';
// The accounting module's side of the app settings document (POST /settings/app, routes/catalogue.js):
// - the account that receives customers' transfers (payment.bankCode, bankBin, bankAccount,
//   accountName) and the default drawer cash (shifts.defaultDrawerCash) change only with a manager's
//   PIN, as a changed account would redirect payments; a key left out or emptied redirects nothing;
// - the default drawer cash is a whole number of đồng, not negative;
// - the household-business tax profile (`tax_filing_profile`) is checked whole before it is stored,
//   and carries the `version` it was read at (0 while none is stored): without it the save is refused
//   (428), a stale one with the stored profile as `current` (409); each save moves it on by one.
// This file registers before routes/catalogue.js (files load in name order), so its check runs first
// and hands the request on.

const { fail, bodyOf, text, isObject, versionRequired } = require('../lib/util');
const { can } = require('../lib/pos');
const { bankOf } = require('../lib/banks');

const ACCOUNT_KEYS = ['bankCode', 'bankBin', 'bankAccount', 'accountName'];
// The other payment keys that decide where a customer's transfer goes: the fixed QR picture shown
// instead of the bank QR, and the switch between them. Any change of these, clearing included.
const DESTINATION_KEYS = ['staticQrUrl', 'bankQrEnabled'];

function checkTaxProfile(p) {
  if (!isObject(p)) fail(400, '"tax_filing_profile" phải là đối tượng');
  const isText = (v) => typeof v === 'string';
  for (const k of ['taxCode', 'businessName', 'transitionDate', 'productScope']) {
    if (p[k] !== undefined && !isText(p[k])) fail(400, `"tax_filing_profile.${k}" phải là chuỗi`);
  }
  if (p.hasProfile !== undefined && typeof p.hasProfile !== 'boolean') fail(400, '"tax_filing_profile.hasProfile" phải là true hoặc false');
  if (p.hasProfile === true && !(p.businessName || '').trim()) fail(400, 'Vui lòng nhập tên Hộ kinh doanh');
  if (p.version !== undefined && !(Number.isInteger(p.version) && p.version >= 0)) fail(400, '"tax_filing_profile.version" phải là số nguyên không âm');
  if (p.revenueGroup !== undefined && !(Number.isInteger(p.revenueGroup) && p.revenueGroup >= 1 && p.revenueGroup <= 4)) {
    fail(400, '"tax_filing_profile.revenueGroup" phải là số nguyên từ 1 đến 4');
  }
  if (p.productScope !== undefined && !['all', 'groups', 'exclude'].includes(p.productScope)) fail(400, `Phạm vi "${p.productScope}" không hợp lệ`);
  if (p.scopeValue !== undefined && (!Array.isArray(p.scopeValue) || p.scopeValue.some((x) => !isText(x)))) {
    fail(400, '"tax_filing_profile.scopeValue" phải là danh sách mã danh mục');
  }
  if (p.confirmNoTax !== undefined && typeof p.confirmNoTax !== 'boolean') fail(400, '"tax_filing_profile.confirmNoTax" phải là true hoặc false');
  if (p.locations !== undefined) {
    if (!Array.isArray(p.locations) || p.locations.some((l) => !isObject(l))) fail(400, '"tax_filing_profile.locations" phải là danh sách địa điểm');
    if (p.locations.filter((l) => l.isHeadquarters === true).length > 1) fail(400, 'Chỉ được một trụ sở chính');
  }
  if (p.taxRates !== undefined) {
    if (!Array.isArray(p.taxRates) || p.taxRates.some((r) => !isObject(r))) fail(400, '"tax_filing_profile.taxRates" phải là danh sách thuế suất');
    for (const r of p.taxRates) {
      for (const k of ['vat', 'pit']) {
        if (typeof r[k] !== 'number' || !Number.isFinite(r[k]) || r[k] < 0 || r[k] > 100) fail(400, `Thuế suất "${k}" của "${r.name || r.category || ''}" phải là số từ 0 đến 100`);
      }
    }
  }
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  ctx.settingsChecks = { ...(ctx.settingsChecks || {}), tax_filing_profile: checkTaxProfile };

  router.post('/settings/app', staff, (req, res, next) => {
    const body = bodyOf(req);
    // Who may edit settings at all is the document route's question.
    if (!can(req.user, 'settings.edit')) return next();
    if (isObject(body.tax_filing_profile)) {
      const saved = (state.data.settings || {}).tax_filing_profile;
      const stored = isObject(saved) ? saved : null;
      const at = stored && Number.isInteger(stored.version) ? stored.version : 0;
      versionRequired(body.tax_filing_profile.version, at, stored || {}, 'Hồ sơ thuế');
      checkTaxProfile(body.tax_filing_profile);
      // Stored by the document route as sent: one step on.
      body.tax_filing_profile.version = at + 1;
    }
    if (!isObject(body.operations_config)) return next();
    const stored = state.data.operations_config || {};
    const sent = body.operations_config;
    const section = (doc, key) => (isObject(doc[key]) ? doc[key] : {});
    const shifts = section(sent, 'shifts');
    const drawer = shifts.defaultDrawerCash;
    if (drawer !== undefined && drawer !== null && !(Number.isInteger(drawer) && drawer >= 0)) {
      fail(400, 'Tiền két gốc mặc định phải là số nguyên không âm');
    }
    const payment = section(sent, 'payment');
    const before = section(stored, 'payment');
    // The QR names the bank by the BIN of this code: a code the bank table lacks would print a QR
    // of no bank, or of the old one.
    const code = payment.bankCode;
    if (code !== undefined && code !== null && String(code).trim() !== '' && !bankOf(code)) {
      fail(400, `Mã ngân hàng "${String(code).trim()}" không có trong danh sách ngân hàng`);
    }
    const accountChanged = ACCOUNT_KEYS.some((k) => payment[k] !== undefined && payment[k] !== null && payment[k] !== ''
      && String(payment[k]) !== String(before[k] ?? ''));
    const destinationChanged = DESTINATION_KEYS.some((k) => payment[k] !== undefined
      && JSON.stringify(payment[k]) !== JSON.stringify(before[k]));
    const drawerChanged = drawer !== undefined && drawer !== null && drawer !== (section(stored, 'shifts').defaultDrawerCash ?? 0);
    if ((accountChanged || destinationChanged || drawerChanged) && !pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) {
      fail(403, accountChanged || destinationChanged ? 'Cần PIN quản lý để đổi tài khoản nhận chuyển khoản' : 'Cần PIN quản lý để đổi tiền két gốc mặc định');
    }
    next();
  });
}

module.exports = { register, checkTaxProfile };
