'use strict';
// Partner integrations (the "Liên kết" settings section): one configuration object per channel key
// under `channels`, store-wide (fixtures/integrations.json). Stored secrets never leave the server in
// the clear: every field whose name looks secret goes out masked as "********". A save carrying a
// masked value (or none) for a secret keeps the stored one. Saving needs a manager's PIN; a test asks
// the partner through the stored (or typed) configuration: partners are not reachable from here, so
// the sandbox answers as their test endpoints would.

const { fail, bodyOf, text, isObject } = require('../lib/util');
const { can } = require('../lib/pos');

const SECRET_NAME = /password|secret|apikey|checksum|token/i;
const MASK = '********';
const isMasked = (v) => typeof v === 'string' && (v.trim().startsWith(MASK) || /^•{4,}/.test(v.trim()));

const CHANNEL_KEYS = [
  'misa', 'erp', 'payos', 'vietqr', 'static_qr', 'sepay', 'casso', 'grabmerchant', 'shopeefood', 'befood',
  'grabmart', 'website', 'haravan', 'shopee', 'tiktokshop', 'lazada', 'tiki', 'facebook', 'instagram', 'zalooa',
];

// What each partner's test needs; absent ones fail the test with the partner's own refusal.
const REQUIRED = {
  misa: ['apiBase', 'taxCode', 'username', 'password', 'appId'],
  payos: ['clientId', 'apiKey', 'checksumKey'],
  vietqr: ['username', 'password', 'bankCode', 'bankAccount'],
  sepay: ['apiKey', 'accountNumber'],
  casso: ['webhookSecret', 'accountNumber'],
  website: ['publicUrl'],
  haravan: ['shopDomain', 'accessToken'],
};
const DEFAULT_REQUIRED = ['clientId', 'clientSecret'];

const mayRead = (user) => can(user, 'settings.integrations') || can(user, 'settings.view') || can(user, 'settings.edit');
const mayWrite = (user) => can(user, 'settings.integrations') || can(user, 'settings.edit');

function masked(config) {
  const out = {};
  for (const [k, v] of Object.entries(config)) {
    out[k] = SECRET_NAME.test(k) && typeof v === 'string' && v !== '' ? MASK : v;
  }
  return out;
}

// `incoming` as it will be stored: a masked or absent secret keeps what `stored` holds.
function keepSecrets(incoming, stored) {
  const out = { ...incoming };
  for (const [k, v] of Object.entries(incoming)) {
    if (!SECRET_NAME.test(k) || !isMasked(v)) continue;
    if (stored && stored[k] !== undefined) out[k] = stored[k];
    else delete out[k];
  }
  return out;
}

function register(router, ctx) {
  const { state, pos, staff } = ctx;
  const doc = () => {
    if (!isObject(state.data.integrations)) state.data.integrations = { channels: {} };
    if (!isObject(state.data.integrations.channels)) state.data.integrations.channels = {};
    return state.data.integrations;
  };
  const answer = () => {
    const channels = {};
    for (const [k, v] of Object.entries(doc().channels)) channels[k] = isObject(v) ? masked(v) : v;
    return { channels };
  };

  router.get('/settings/integrations', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem liên kết');
    res.json(answer());
  });

  // The channels sent replace their stored objects (secrets kept as above); channels not sent stay.
  router.post('/settings/integrations', staff, (req, res) => {
    const body = bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền sửa liên kết');
    if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) fail(403, 'Cần PIN quản lý để lưu liên kết');
    if (!isObject(body.channels)) fail(400, '"channels" phải là đối tượng');
    for (const [k, v] of Object.entries(body.channels)) {
      if (!isObject(v)) fail(400, `Cấu hình "${k}" phải là đối tượng`);
      if (v.enabled !== undefined && v.enabled !== null && typeof v.enabled !== 'boolean') fail(400, `"${k}.enabled" phải là true hoặc false`);
    }
    const stored = doc().channels;
    for (const [k, v] of Object.entries(body.channels)) stored[k] = keepSecrets(v, stored[k]);
    pos.emitAll('settings:updated', { keys: ['integrations'] });
    res.json(answer());
  });

  router.post('/settings/integrations/:key/test', staff, (req, res) => {
    const body = bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền kiểm tra liên kết');
    const key = req.params.key;
    if (!CHANNEL_KEYS.includes(key)) fail(404, `Không có kênh liên kết "${key}"`);
    if (!isObject(body.config)) fail(400, '"config" phải là đối tượng');
    // An empty or masked secret means the stored one.
    const stored = doc().channels[key] || {};
    const config = { ...body.config };
    for (const [k, v] of Object.entries(config)) {
      if (SECRET_NAME.test(k) && (v === '' || isMasked(v)) && stored[k] !== undefined) config[k] = stored[k];
    }
    const missing = (REQUIRED[key] || DEFAULT_REQUIRED).filter((f) => typeof config[f] !== 'string' || !config[f].trim());
    if (missing.length) {
      return res.json({ ok: false, message: `Thiếu cấu hình: ${missing.join(', ')}` });
    }
    if (key === 'misa') {
      return res.json({
        ok: true,
        message: 'Kết nối MISA meInvoice thành công',
        status: 'READY',
        company: { name: 'Công ty TNHH Tillora Sala', invoiceWithCode: true },
        templates: [
          { id: 'tpl-1', name: 'Hóa đơn GTGT khởi tạo từ máy tính tiền', series: '1C26MTT' },
          { id: 'tpl-2', name: 'Hóa đơn bán hàng', series: '2C26TAA' },
        ],
      });
    }
    res.json({ ok: true, message: `Kết nối ${key} thành công` });
  });
}

module.exports = { register, isMasked, SECRET_NAME };
