'use strict';
// The ERP connector (Business Central): the store-wide configuration, the outbound queue of one event
// per invoice, and the actions on it. The client secret never leaves the server: a read says only
// whether one is stored (`hasSecret`), and a save whose `clientSecret` is empty (or a mask) keeps it.
// Reading needs a settings right, every write and the test need the right to change settings. Pushes
// and retries taken with an "Idempotency-Key" are done once (lib/idempotency.js); a retry of an event
// that is no longer dead is refused. Pushes and retries need their key (400 without one). The
// configuration carries a `version`, raised by every save: a save names the version it was read at
// (428 without it, 409 with the current configuration when another save came first).

const { fail, bodyOf, isText, nowIso, versionRequired } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');

const TEXT_KEYS = ['tenantId', 'clientId', 'companyId', 'environment', 'defaultCustomerNo', 'defaultLocationCode', 'salesEndpoint'];
const isMask = (v) => isText(v) && (v.trim().startsWith('********') || /^•{4,}/.test(v.trim()));
const STATUSES = ['pending', 'processing', 'synced', 'dead'];

const mayRead = (user) => can(user, 'settings.integrations') || can(user, 'settings.view') || can(user, 'settings.edit');
const mayWrite = (user) => can(user, 'settings.integrations') || can(user, 'settings.edit');

function seedQueue() {
  const rows = [];
  for (let i = 1; i <= 18; i += 1) {
    const id = `erp-ev-${String(i).padStart(3, '0')}`;
    const row = { id, external_id: `HD-SALA-${String(2400 + i)}`, status: 'synced', attempts: 1, last_error: '', error_class: '', nav_document_no: `PSI-10${String(i).padStart(3, '0')}`, created_at: `2026-12-15T0${i % 10}:00:00Z` };
    if (i === 18 || i === 17) Object.assign(row, { status: 'pending', nav_document_no: '' });
    if (i === 16) Object.assign(row, { status: 'processing', nav_document_no: '' });
    if (i === 15) Object.assign(row, { status: 'dead', attempts: 5, nav_document_no: '', error_class: 'validation', last_error: 'Customer No. KL-999 does not exist in Business Central' });
    if (i === 14) Object.assign(row, { status: 'dead', attempts: 5, nav_document_no: '', error_class: '', last_error: 'Timeout after 30s' });
    rows.push(row);
  }
  return rows.reverse(); // newest first
}

function register(router, ctx) {
  const { state, staff } = ctx;
  state.onReset((s) => {
    s.erp = {
      config: {
        enabled: false, tenantId: '7c1e52a0-4b6f-4d2e-9a10-2f3b6c8d9e01', clientId: 'pos-bc-connector', companyId: 'CRONUS VN',
        environment: 'sandbox', defaultCustomerNo: 'KL-0001', defaultLocationCode: 'SALA', salesEndpoint: 'salesInvoices',
      },
      secret: 'bc-secret-Zq81-kept',
      version: 1,
      queue: seedQueue(),
      lastRunAt: null,
    };
  });
  const erp = () => state.erp;
  const configReply = () => ({ ...erp().config, hasSecret: !!erp().secret, version: erp().version });
  const counts = () => {
    const out = { pending: 0, processing: 0, synced: 0, dead: 0 };
    for (const r of erp().queue) if (STATUSES.includes(r.status)) out[r.status] += 1;
    return out;
  };

  router.get('/erp/config', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem cấu hình ERP');
    res.json(configReply());
  });

  // The whole form: `enabled` a boolean, the texts texts (empty allowed). Nothing changes on a refusal.
  router.post('/erp/config', staff, (req, res) => {
    const body = bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền sửa cấu hình ERP');
    if (typeof body.enabled !== 'boolean') fail(400, '"enabled" phải là true hoặc false');
    for (const k of [...TEXT_KEYS, 'clientSecret']) {
      if (body[k] !== undefined && body[k] !== null && !isText(body[k])) fail(400, `"${k}" phải là chuỗi`);
      if (isText(body[k]) && body[k].length > 500) fail(400, `"${k}" quá dài`);
    }
    if (isText(body.environment) && body.environment.trim() && !['production', 'sandbox'].includes(body.environment.trim())) {
      fail(400, 'Environment phải là production hoặc sandbox');
    }
    versionRequired(body.version, erp().version, configReply(), 'Cấu hình ERP');
    const next = { ...erp().config, enabled: body.enabled };
    for (const k of TEXT_KEYS) if (isText(body[k])) next[k] = body[k].trim();
    const secret = isText(body.clientSecret) ? body.clientSecret.trim() : '';
    erp().config = next;
    if (secret && !isMask(secret)) erp().secret = secret;
    erp().version += 1;
    res.json(configReply());
  });

  router.get('/erp/status', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem cấu hình ERP');
    res.json({ enabled: erp().config.enabled, counts: counts(), last_run_at: erp().lastRunAt });
  });

  router.get('/erp/queue', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem cấu hình ERP');
    const limit = Math.min(Math.max(parseInt(req.query.limit, 10) || 50, 1), 200);
    res.json({ rows: erp().queue.slice(0, limit) });
  });

  // Business Central is not reachable from here: the test answers as it would for the stored form.
  router.post('/erp/test-connection', staff, (req, res) => {
    bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền kiểm tra kết nối ERP');
    const c = erp().config;
    const missing = ['tenantId', 'clientId', 'companyId'].filter((k) => !c[k]);
    if (!erp().secret) missing.push('clientSecret');
    if (missing.length) return res.json({ ok: false, error: `Thiếu ${missing.join(', ')}`, error_class: 'config' });
    res.json({ ok: true, company: c.companyId, environment: c.environment || 'production' });
  });

  // Pushes the pending events: each becomes synced with its document number. Off, nothing moves.
  router.post('/erp/process-now', staff, requireKey(), (req, res) => {
    bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền đẩy hàng đợi ERP');
    if (!erp().config.enabled) fail(409, 'Đồng bộ Business Central đang tắt');
    const stats = { synced: 0, retried: 0, dead: 0 };
    let n = 0;
    for (const r of erp().queue) {
      if (r.status !== 'pending') continue;
      n += 1;
      r.attempts = (r.attempts || 0) + 1;
      Object.assign(r, { status: 'synced', last_error: '', error_class: '', nav_document_no: `PSI-2${String(Date.now() % 100000).padStart(5, '0')}${n}` });
      stats.synced += 1;
    }
    erp().lastRunAt = nowIso();
    res.json({ ok: true, stats });
  });

  // A dead event goes back to the queue once.
  router.post('/erp/retry/:id', staff, requireKey(), (req, res) => {
    bodyOf(req);
    if (!mayWrite(req.user)) fail(403, 'Tài khoản không có quyền gửi lại sự kiện ERP');
    const row = erp().queue.find((r) => r.id === req.params.id);
    if (!row) fail(404, 'Không tìm thấy sự kiện ERP');
    if (row.status !== 'dead') fail(409, 'Sự kiện không ở trạng thái lỗi');
    Object.assign(row, { status: 'pending', attempts: 0 });
    res.json({ ok: true, row });
  });
}

module.exports = { register };
