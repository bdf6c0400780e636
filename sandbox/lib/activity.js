'use strict';
// The server's two logs behind the activity log: the user audit trail (who did what) and the
// structured system log (entries of the server's own parts and every entry a client uploads). Both are
// read newest first (equal times: the larger id first) in pages with a "before" cursor; "before" alone
// is inclusive, so a page may start with the last row of the page before (the client drops the repeat
// by kind and id); with "before_id" the cursor is that row's place, time and id, and the page starts
// after it, so rows of one time are never skipped nor repeated however many there are.
// Some audit details are stored encrypted and only a manager's PIN has the server decrypt one.

const crypto = require('crypto');
const { maskRow } = require('./redact');

const PAGE_MAX = 200;
// The key of the sandbox's encrypted details (a real server keeps its own out of the database).
const KEY = crypto.createHash('sha256').update('tillora-sandbox-audit-key').digest();

function encryptGcm(plain) {
  const iv = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', KEY, iv);
  const body = Buffer.concat([c.update(plain, 'utf8'), c.final()]);
  return '__ENC_GCM__:' + Buffer.concat([iv, c.getAuthTag(), body]).toString('base64');
}

// The older form: AES-256-CBC, iv in front.
function encryptCbc(plain) {
  const iv = crypto.randomBytes(16);
  const c = crypto.createCipheriv('aes-256-cbc', KEY, iv);
  return '__ENC__:' + Buffer.concat([iv, c.update(plain, 'utf8'), c.final()]).toString('base64');
}

function decrypt(stored) {
  if (stored.startsWith('__ENC_GCM__:')) {
    const raw = Buffer.from(stored.slice('__ENC_GCM__:'.length), 'base64');
    const d = crypto.createDecipheriv('aes-256-gcm', KEY, raw.subarray(0, 12));
    d.setAuthTag(raw.subarray(12, 28));
    return Buffer.concat([d.update(raw.subarray(28)), d.final()]).toString('utf8');
  }
  if (stored.startsWith('__ENC__:')) {
    const raw = Buffer.from(stored.slice('__ENC__:'.length), 'base64');
    const d = crypto.createDecipheriv('aes-256-cbc', KEY, raw.subarray(0, 16));
    return Buffer.concat([d.update(raw.subarray(16)), d.final()]).toString('utf8');
  }
  return stored;
}

const listOf = (q) => String(q || '').split(',').map((s) => s.trim()).filter(Boolean);
const timeOf = (t) => { const ms = Date.parse(t); return Number.isFinite(ms) ? ms : NaN; };
const idOrder = (a, b) => String(a).localeCompare(String(b), 'en', { numeric: true });

// The system-log row the server keeps of one uploaded client entry.
function rowOfUpload(e, id) {
  const s = (v) => (v === undefined || v === null ? null : String(v));
  const extra = e.extra === undefined || e.extra === null ? null : JSON.stringify(e.extra);
  return {
    id,
    event_id: s(e.eventId),
    timestamp: s(e.timestamp) || new Date().toISOString(),
    level: s(e.level) || 'info',
    source: s(e.source) || '',
    event_type: s(e.eventType) || '',
    title: s(e.title) || '',
    message: s(e.message) || '',
    username: s(e.username),
    user_id: s(e.userId),
    branch_id: s(e.branchId),
    branch_name: s(e.branchName),
    device_id: s(e.deviceId),
    device_name: s(e.deviceName),
    app_version: s(e.appVersion),
    build_number: s(e.buildNumber),
    platform: s(e.platform),
    os_version: s(e.osVersion),
    screen: s(e.screen),
    action: s(e.action),
    endpoint: s(e.endpoint),
    method: s(e.method),
    status_code: e.statusCode ?? null,
    duration_ms: e.durationMs ?? null,
    correlation_id: s(e.correlationId),
    exception_type: s(e.exceptionType),
    stack_trace: s(e.stackTrace),
    extra_json: extra,
    is_resolved: 0,
    resolved_by: null,
    resolved_at: null,
  };
}

class ActivityLog {
  constructor(state, realtime) {
    this.state = state;
    this.realtime = realtime;
    state.onReset(() => this.reset());
  }

  reset() {
    this.audit = [];
    this.system = [];
    this.nextAudit = 1;
    this.nextSystem = 1;
    this.seed();
  }

  branchName(branchId) {
    const b = (this.state.data.branches || []).find((x) => x.id === branchId);
    return b ? b.name : '';
  }

  // One audit entry; `encrypt` stores its detail as the server does for sensitive ones.
  record(branchId, action, actor, detail, { encrypt = false, at } = {}) {
    let text = typeof detail === 'string' ? detail : JSON.stringify(detail);
    if (encrypt === 'gcm' || encrypt === true) text = encryptGcm(text);
    else if (encrypt === 'cbc') text = encryptCbc(text);
    const row = {
      id: this.nextAudit++,
      action,
      actor: actor || 'system',
      detail: text,
      branch_id: branchId || null,
      created_at: (at || new Date()).toISOString(),
    };
    this.audit.push(row);
    if (!at) this.announce(branchId, 'audit', row.id);
    return row;
  }

  addSystem(fields, { at } = {}) {
    const row = rowOfUpload({}, `sl-${this.nextSystem++}`);
    Object.assign(row, fields, { timestamp: (at || new Date()).toISOString() });
    const kept = maskRow(row);
    this.system.push(kept);
    if (!at) this.announce(kept.branch_id, 'system', kept.id);
    return kept;
  }

  // Client uploads: every entry becomes a row; one event per batch.
  uploaded(entries) {
    const branches = new Set();
    for (const e of entries) {
      if (!e || typeof e !== 'object' || Array.isArray(e)) continue;
      // Stored with its secrets hidden, whatever the client sent (lib/redact.js).
      const row = maskRow(rowOfUpload(e, `sl-${this.nextSystem++}`));
      this.system.push(row);
      branches.add(row.branch_id || '');
    }
    for (const b of branches) this.announce(b || null, 'system', null);
  }

  // A till cancelled lines of a bill; with a PIN, the person whose PIN allowed it is named.
  linesCancelled(pos, req, order, lines, reason, pin) {
    const approver = pin ? pos.pinHolder(req.branchId, pin, 'void.made') || pos.pinHolder(req.branchId, pin, 'void') : undefined;
    for (const l of lines) {
      this.record(req.branchId, 'order.item_cancel', req.user.username || req.user.name, {
        message: `Hủy ${l.qty} × ${l.name}: ${reason}`,
        target: order.table_code ? `Bàn ${order.table_code}` : order.id,
        order_id: order.id,
        table_id: order.table_id || undefined,
        table_name: order.table_code || undefined,
        item_id: l.id,
        item_name: l.name,
        quantity: l.qty,
        price: l.unit_price,
        previous_state: l.previous_status,
        new_state: l.status,
        reason,
        actor_name: req.user.name,
        actor_role: req.user.role,
        approved_by: approver ? approver.name : undefined,
        device_name: req.get('x-device-name') || undefined,
        audit_source: 'pos',
      });
    }
  }

  announce(branchId, kind, id) {
    const payload = { kind, id };
    if (branchId) this.realtime.emit('activity:new', payload, branchId, {});
    else for (const b of this.state.data.branches || []) this.realtime.emit('activity:new', payload, b.id, {});
  }

  // Rows of a branch (and those of no branch), newest first, filtered and paged.
  page(rows, timeKey, branchId, { before, before_id: beforeId, from, to, limit, match }) {
    const beforeMs = before ? timeOf(before) : NaN;
    const afterCursor = (r, t) => (beforeId ? t < beforeMs || (t === beforeMs && idOrder(r.id, beforeId) < 0) : t <= beforeMs);
    const fromMs = from ? timeOf(from) : NaN;
    const toMs = to ? timeOf(to) : NaN;
    return rows
      .filter((r) => !r.branch_id || r.branch_id === branchId)
      .filter((r) => {
        const t = timeOf(r[timeKey]);
        if (Number.isFinite(beforeMs) && !afterCursor(r, t)) return false;
        if (Number.isFinite(fromMs) && !(t >= fromMs)) return false;
        if (Number.isFinite(toMs) && !(t < toMs)) return false;
        return match(r);
      })
      .sort((a, b) => timeOf(b[timeKey]) - timeOf(a[timeKey]) || idOrder(b.id, a.id))
      .slice(0, limit);
  }

  auditPage(branchId, q) {
    const needle = String(q.search || '').trim().toLowerCase();
    const match = (r) => !needle
      || [r.action, r.actor, r.detail.startsWith('__ENC') ? '' : r.detail].some((v) => String(v || '').toLowerCase().includes(needle));
    return this.page(this.audit, 'created_at', branchId, { ...q, match })
      .map(({ branch_id: _b, ...row }) => row);
  }

  systemPage(branchId, q) {
    const levels = listOf(q.levels);
    const sources = listOf(q.sources);
    const types = listOf(q.event_types);
    const needle = String(q.q || '').trim().toLowerCase();
    const match = (r) => (!levels.length || levels.includes(r.level))
      && (!sources.length || sources.includes(r.source))
      && (!types.length || types.includes(r.event_type))
      && (!needle || [r.title, r.message, r.event_type, r.source, r.username, r.device_name, r.endpoint]
        .some((v) => String(v || '').toLowerCase().includes(needle)));
    return this.page(this.system, 'timestamp', branchId, { ...q, match }).map((r) => ({ ...r }));
  }

  // A few weeks of history, so paging, periods and every kind of row have something to show.
  seed() {
    const now = Date.now();
    const ago = (min) => new Date(now - min * 60000);
    const sala = 'sala';
    const kinds = [
      ['auth.login', 'quanly.hoa', { target: 'POS Quầy 1', device_name: 'POS Quầy 1' }],
      ['payment.done', 'thungan.lan', { target: 'HD000812', message: 'Tiền mặt 245.000đ', bill_no: 'HD000812' }],
      ['menu.item.update', 'quanly.hoa', { target: 'Cà phê sữa đá', item_name: 'Cà phê sữa đá', price: 32000 }],
      ['print.job', 'thungan.lan', { target: 'Máy in quầy' }],
      ['sku.update', 'kho.nam', { target: 'SKU 00060', item_sku: '00060', quantity: 24 }],
      ['auth.logout', 'thungan.lan', { target: 'POS Quầy 1' }],
      ['voucher.create', 'quanly.hoa', { target: 'TET2026' }],
      ['table.move', 'phucvu.minh', { message: 'Chuyển bàn B3 sang B5', table_name: 'B5', previous_state: 'B3', new_state: 'B5' }],
    ];
    for (let i = 0; i < 64; i++) {
      const [action, actor, detail] = kinds[i % kinds.length];
      this.record(sala, action, actor, detail, { at: ago(90 + i * 173) });
    }
    this.record(sala, 'retail.refund', 'thungan.lan',
      { target: 'BL000231', reason: 'Khách đổi size', quantity: 1, price: 189000, order_id: 'BL000231' },
      { at: ago(35), encrypt: 'gcm' });
    this.record(sala, 'user.update', 'admin',
      { target: 'Nguyễn Thị Lan', actor_role: 'owner', previous_state: 'cashier', new_state: 'manager' },
      { at: ago(52), encrypt: 'cbc' });
    this.record(sala, 'payment.error', 'thungan.lan',
      { code: 'CARD_DECLINED', method: 'POST', path: '/api/payments/card', status: 402, device_name: 'POS Quầy 1' },
      { at: ago(18) });
    this.record(sala, 'system.error', 'system',
      { message: 'Không gửi được hóa đơn điện tử', code: 'EINV_TIMEOUT', stack: 'Error: timeout\n    at sendInvoice (einvoice.js:88)' },
      { at: ago(12) });
    this.record(sala, 'db.reset_transactions', 'admin', '', { at: ago(60 * 24 * 20) });

    const sys = (min, f) => this.addSystem({ branch_id: sala, branch_name: this.branchName(sala), ...f }, { at: ago(min) });
    const backend = ['info', 'backend', 'slow_request', 'Yêu cầu chậm', 'GET /api/reports/sales mất 3200ms'];
    const printer = ['warn', 'printer', 'printer_paper_low', 'Máy in sắp hết giấy', 'Máy in quầy báo sắp hết giấy'];
    const socket = ['info', 'socket', 'socket_reconnect', 'Kết nối lại realtime', 'POS Quầy 2 kết nối lại sau 4s'];
    const updater = ['info', 'updater', 'update_installed', 'Đã cập nhật ứng dụng', 'Bản 1.8.2 (build 182)'];
    const rota = [backend, printer, socket, updater];
    for (let i = 0; i < 56; i++) {
      const [level, source, event_type, title, message] = rota[i % rota.length];
      sys(75 + i * 197, { level, source, event_type, title, message, device_name: i % 2 ? 'POS Quầy 2' : 'POS Quầy 1' });
    }
    sys(8, {
      level: 'error', source: 'payment', event_type: 'payment_failed', title: 'Thanh toán thẻ thất bại',
      message: 'Máy POS thẻ không phản hồi sau 30s', username: 'thungan.lan', device_name: 'POS Quầy 1',
      endpoint: '/api/payments/card', method: 'POST', status_code: 504, duration_ms: 30012, order_id: 'o-1042',
      extra_json: JSON.stringify({ terminal: 'VCB-01', amount: 245000, attempts: 2 }),
    });
    sys(25, {
      level: 'fatal', source: 'backend', event_type: 'backend_exception', title: 'Lỗi máy chủ khi chốt ca',
      message: 'TypeError: Cannot read properties of undefined (reading \'cash\')', endpoint: '/api/shifts/close',
      method: 'POST', status_code: 500, exception_type: 'TypeError',
      stack_trace: "TypeError: Cannot read properties of undefined (reading 'cash')\n    at closeShift (shifts.js:214:31)",
    });
    sys(140, {
      level: 'error', source: 'sync', event_type: 'sync_failed', title: 'Đồng bộ ERP thất bại',
      message: 'Hết thời gian chờ máy chủ ERP', is_resolved: 1, resolved_by: 'Trần Thị Hoa', resolved_at: ago(100).toISOString(),
    });
  }
}

module.exports = { ActivityLog, decrypt, PAGE_MAX };
