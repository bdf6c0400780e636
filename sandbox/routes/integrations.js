'use strict';
// Partner integrations (the "Liên kết" settings section): one configuration object per channel key
// under `channels`, store-wide (fixtures/integrations.json). Stored secrets never leave the server in
// the clear: every field whose name looks secret goes out masked as "********". A save carrying a
// masked value (or none) for a secret keeps the stored one. Saving needs a manager's PIN; a test asks
// the partner through the stored (or typed) configuration: partners are not reachable from here, so
// the sandbox answers as their test endpoints would.
// The document carries a `version`, raised by every save: a save names the version it was made from
// (428 without it, 409 with the current document when another save came first). The static QR upload
// and the Haravan sync each need their Idempotency-Key: a repeat is answered once.

const crypto = require('crypto');
const { fail, bodyOf, text, isObject, nowIso, versionRequired } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');
const { binOf } = require('../lib/banks');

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

// The store's fixed transfer QR: the picture types a customer screen can show, and its size cap.
const QR_TYPES = new Map([
  ['image/png', 'png'], ['image/jpeg', 'jpg'], ['image/webp', 'webp'], ['image/gif', 'gif'],
  ['image/bmp', 'bmp'], ['image/tiff', 'tif'], ['image/heic', 'heic'], ['image/heif', 'heif'],
]);
const QR_MAX_BYTES = 20 * 1024 * 1024;
// The seeded store's picture, named (relative, as older servers stored it) in its payment settings.
const SEEDED_QR = 'sala-transfer.png';

// Haravan sync sessions already on record, newest first.
const SEEDED_SESSIONS = () => [
  {
    id: 'hs-0003', direction: 'outbound', total: 12, failed: 1, pending: 0, started_at: '2026-12-15 21:30', topics: 'inventory',
    details: [
      { topic: 'inventory', status: 'synced', external_id: 'SKU-CF-01', error_message: null },
      { topic: 'inventory', status: 'failed', external_id: 'SKU-TR-07', error_message: 'Không tìm thấy biến thể trên Haravan' },
    ],
  },
  {
    id: 'hs 0002/b', direction: 'inbound', total: 3, failed: 0, pending: 3, started_at: '2026-12-15 18:02', topics: 'customers',
    details: [{ topic: 'customers', status: 'pending', external_id: 'KH-1042' }],
  },
  {
    id: 'hs-0001', direction: 'outbound', total: 25, started_at: '2026-12-14 08:00', topics: 'products, inventory',
    details: [{ topic: 'products', status: 'synced', external_id: 'SKU-CF-01', error_message: null }],
  },
];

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
  state.onReset((s) => {
    s.staticQrPictures = new Map();
    s.haravanSessions = SEEDED_SESSIONS();
  });
  const doc = () => {
    if (!isObject(state.data.integrations)) state.data.integrations = { channels: {} };
    if (!isObject(state.data.integrations.channels)) state.data.integrations.channels = {};
    if (!Number.isInteger(state.data.integrations.version)) state.data.integrations.version = 1;
    return state.data.integrations;
  };
  const answer = () => {
    const channels = {};
    for (const [k, v] of Object.entries(doc().channels)) channels[k] = isObject(v) ? masked(v) : v;
    return { channels, version: doc().version };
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
    versionRequired(body.version, doc().version, answer(), 'Cấu hình liên kết');
    const stored = doc().channels;
    for (const [k, v] of Object.entries(body.channels)) stored[k] = keepSecrets(v, stored[k]);
    doc().version += 1;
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

  // ---- the static transfer QR: the picture is kept and served back; the payment settings point at it.
  router.post('/settings/catalogue/qr-upload', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền sửa cấu hình thanh toán');
    // The picture is where customers' transfers go: a manager's PIN, as for the bank account.
    if (!pos.pinHolder(req.branchId, text(body, 'security_pin'), 'settings.edit')) fail(403, 'Cần PIN quản lý để đổi mã QR chuyển khoản');
    const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 });
    const mime = text(body, 'mime_type', { required: true, allowEmpty: false });
    const data = text(body, 'data', { required: true, allowEmpty: false, max: 64 * 1024 * 1024 });
    const ext = QR_TYPES.get(mime);
    if (!ext) fail(400, `Định dạng ảnh "${mime}" không hỗ trợ`);
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 !== 0) fail(400, '"data" không phải base64');
    const bytes = Buffer.from(data, 'base64');
    if (!bytes.length) fail(400, 'Ảnh rỗng');
    if (bytes.length > QR_MAX_BYTES) fail(413, 'Ảnh tối đa 20MB');
    const file = `${crypto.randomBytes(6).toString('hex')}.${ext}`;
    state.staticQrPictures.set(file, { mime, bytes, name });
    const url = `/api/settings/catalogue/qr/${file}`;
    const ops = isObject(state.data.operations_config) ? state.data.operations_config : (state.data.operations_config = {});
    ops.payment = { ...(isObject(ops.payment) ? ops.payment : {}), staticQrUrl: url };
    pos.emitAll('settings:updated', { keys: ['operations_config'] });
    res.json({ url });
  });

  // The customer screens load the picture without signing in, as the server's uploads are public.
  // The seeded store's picture is drawn from its bank account on first request.
  router.get('/settings/catalogue/qr/:file', async (req, res, next) => {
    try {
      if (req.params.file === SEEDED_QR && !state.staticQrPictures.has(SEEDED_QR)) {
        const p = (state.data.operations_config || {}).payment || {};
        // The encoder loads on first use, as in lib/assets.js.
        const bytes = await require('qrcode').toBuffer(`${binOf(p)}|${p.bankAccount || ''}|${p.accountName || ''}`, { type: 'png', margin: 2, width: 320 });
        state.staticQrPictures.set(SEEDED_QR, { mime: 'image/png', bytes, name: SEEDED_QR });
      }
      const found = state.staticQrPictures.get(req.params.file);
      if (!found) fail(404, 'Không tìm thấy ảnh');
      res.type(found.mime).send(found.bytes);
    } catch (err) {
      next(err);
    }
  });

  // ---- Haravan: sync now and the sessions on record. The sync needs the shop and its token stored.
  const haravanReady = () => {
    const cfg = doc().channels.haravan;
    return isObject(cfg) && typeof cfg.shopDomain === 'string' && cfg.shopDomain.trim() && typeof cfg.accessToken === 'string' && cfg.accessToken.trim();
  };
  const sessionRow = ({ details, ...row }) => row;

  router.get('/v1/integrations/haravan/sync-sessions', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem liên kết');
    const limit = Math.min(Math.max(parseInt(req.query.limit, 10) || 50, 1), 200);
    res.json(state.haravanSessions.slice(0, limit).map(sessionRow));
  });

  router.get('/v1/integrations/haravan/sync-sessions/:id', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem liên kết');
    const found = state.haravanSessions.find((s) => s.id === req.params.id);
    if (!found) fail(404, 'Không tìm thấy phiên đồng bộ');
    res.json(found.details);
  });

  // Queues every product and customer changed since the last outbound session (all on a full sync).
  router.post('/v1/integrations/haravan/sync-all', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền đồng bộ Haravan');
    if (body.delta !== undefined && typeof body.delta !== 'boolean') fail(400, '"delta" phải là true hoặc false');
    if (!haravanReady()) fail(400, 'Haravan chưa được cấu hình (Shop Domain, Access Token)');
    const skus = (state.data.skus || []).slice(0, body.delta === false ? undefined : 8);
    const n = state.haravanSessions.length + 1;
    const session = {
      id: `hs-${String(n).padStart(4, '0')}`, direction: 'outbound', total: skus.length, failed: 0, pending: skus.length,
      started_at: nowIso().slice(0, 16).replace('T', ' '), topics: 'products, inventory',
      details: skus.map((s) => ({ topic: 'products', status: 'pending', external_id: String(s.barcode || s.id), error_message: null })),
    };
    state.haravanSessions.unshift(session);
    res.json({ queued: skus.length, session_id: session.id });
  });
}

module.exports = { register, isMasked, SECRET_NAME };
