'use strict';
// Small helpers shared by the route areas: errors, request checks, money, text and business time.

class HttpError extends Error {
  constructor(status, message, extra) {
    super(message);
    this.status = status;
    this.httpError = true;
    this.extra = extra || null;
  }
}

const fail = (status, message, extra) => {
  throw new HttpError(status, message, extra);
};

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isText = (v) => typeof v === 'string';

// Body readers: each throws a 400 naming the field, so a handler checks everything before it changes
// anything.
function text(body, key, { required = false, allowEmpty = true, max = 2000 } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return '';
  }
  if (!isText(v)) fail(400, `"${key}" phải là chuỗi`);
  if (!allowEmpty && !v.trim()) fail(400, `"${key}" không được để trống`);
  if (v.length > max) fail(400, `"${key}" quá dài`);
  return v;
}

function integer(body, key, { required = false, min = -Infinity, max = Infinity, fallback = 0 } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return fallback;
  }
  if (typeof v !== 'number' || !Number.isFinite(v) || !Number.isInteger(v)) fail(400, `"${key}" phải là số nguyên`);
  if (v < min || v > max) fail(400, `"${key}" nằm ngoài khoảng cho phép`);
  return v;
}

function number(body, key, { required = false, min = -Infinity, fallback = 0 } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return fallback;
  }
  if (typeof v !== 'number' || !Number.isFinite(v)) fail(400, `"${key}" phải là số`);
  if (v < min) fail(400, `"${key}" không được âm`);
  return v;
}

function bool(body, key, { required = false, fallback = false } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return fallback;
  }
  if (typeof v !== 'boolean') fail(400, `"${key}" phải là true hoặc false`);
  return v;
}

function textList(body, key, { required = false, nonEmpty = false } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return [];
  }
  if (!Array.isArray(v) || v.some((x) => !isText(x) || !x)) fail(400, `"${key}" phải là danh sách mã`);
  if (nonEmpty && !v.length) fail(400, `"${key}" không được rỗng`);
  return [...new Set(v)];
}

function object(body, key, { required = false } = {}) {
  const v = body[key];
  if (v === undefined || v === null) {
    if (required) fail(400, `Thiếu "${key}"`);
    return null;
  }
  if (!isObject(v)) fail(400, `"${key}" phải là đối tượng`);
  return v;
}

// Whole đồng, halves away from zero.
const round = (x) => (x < 0 ? -Math.round(-x) : Math.round(x));

// "125.000đ"
function money(x) {
  const n = round(Number(x) || 0);
  const digits = String(Math.abs(n)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${n < 0 ? '-' : ''}${digits}đ`;
}

// Accent- and case-insensitive search text.
function fold(s) {
  return String(s ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/đ/g, 'd')
    .replace(/Đ/g, 'D')
    .toLowerCase()
    .trim();
}

// Business time of the stores (UTC+7, no daylight saving).
const BUSINESS_OFFSET_MS = 7 * 3600 * 1000;
const businessDay = (iso) => new Date(new Date(iso).getTime() + BUSINESS_OFFSET_MS).toISOString().slice(0, 10);
function businessClock(date = new Date()) {
  const local = new Date(date.getTime() + BUSINESS_OFFSET_MS);
  // getUTCDay: 0 = Sunday; the vouchers count 1 = Monday ... 7 = Sunday
  return {
    month: local.getUTCMonth() + 1,
    day: local.getUTCDate(),
    weekday: local.getUTCDay() === 0 ? 7 : local.getUTCDay(),
    minutes: local.getUTCHours() * 60 + local.getUTCMinutes(),
    date: local.toISOString().slice(0, 10),
  };
}
// The instant of a business-local "YYYY-MM-DD HH:MM" wall time.
function businessInstant(dateText, hh, mm) {
  return new Date(Date.parse(`${dateText}T00:00:00Z`) + (hh * 60 + mm) * 60000 - BUSINESS_OFFSET_MS);
}

const nowIso = () => new Date().toISOString();

// Vietnamese amount in words, for receipts: 125000 -> "Một trăm hai mươi lăm nghìn đồng".
function amountInWords(amount) {
  const n = Math.max(0, round(Number(amount) || 0));
  if (n === 0) return 'Không đồng';
  const digits = ['không', 'một', 'hai', 'ba', 'bốn', 'năm', 'sáu', 'bảy', 'tám', 'chín'];
  const three = (x, full) => {
    const h = Math.floor(x / 100);
    const t = Math.floor((x % 100) / 10);
    const u = x % 10;
    const out = [];
    if (full || h) out.push(digits[h], 'trăm');
    if (t > 1) {
      out.push(digits[t], 'mươi');
      if (u === 1) out.push('mốt');
      else if (u === 5) out.push('lăm');
      else if (u === 4) out.push('tư');
      else if (u) out.push(digits[u]);
    } else if (t === 1) {
      out.push('mười');
      if (u === 5) out.push('lăm');
      else if (u) out.push(digits[u]);
    } else if (u) {
      if (full || h) out.push('linh');
      out.push(digits[u]);
    }
    return out.join(' ');
  };
  const units = ['', 'nghìn', 'triệu', 'tỷ'];
  const groups = [];
  let rest = n;
  while (rest > 0) {
    groups.push(rest % 1000);
    rest = Math.floor(rest / 1000);
  }
  const words = [];
  for (let i = groups.length - 1; i >= 0; i--) {
    if (!groups[i]) continue;
    const full = i < groups.length - 1;
    words.push(three(groups[i], full), units[i % 4] || '');
    if (i >= 4 && i % 4 === 0) words.push('tỷ');
  }
  const s = words.filter(Boolean).join(' ').replace(/\s+/g, ' ').trim();
  return `${s.charAt(0).toUpperCase()}${s.slice(1)} đồng`;
}

module.exports = {
  HttpError, fail, isObject, isText, text, integer, number, bool, textList, object,
  round, money, fold, businessDay, businessClock, businessInstant, nowIso, amountInWords,
};

// The request's JSON object body: {} when there is none; a body that is not a JSON object is a 400.
function bodyOf(req) {
  if (req.rawBody && req.rawBody.trim() && req.json === null) fail(400, 'Nội dung yêu cầu không phải JSON hợp lệ');
  if (req.json !== null && (typeof req.json !== 'object' || Array.isArray(req.json))) fail(400, 'Nội dung yêu cầu phải là một đối tượng JSON');
  return req.json || {};
}

module.exports.bodyOf = bodyOf;

// A save that says which version of a record it was made from ("expected" is that version, e.g. the
// updated_at the client read) is refused when the record has changed since: 409 with the current copy
// under "current", so the client can show what changed and keep its edit. A save that carries no
// version is let through (older clients), as the real server does.
function requireVersion(expected, actual, current, what = 'Bản ghi') {
  if (expected === undefined || expected === null || expected === '') return;
  if (String(expected) !== String(actual ?? '')) {
    fail(409, `${what} đã được người khác thay đổi. Hãy xem bản mới nhất rồi lưu lại`, { code: 'stale_version', current });
  }
}
module.exports.requireVersion = requireVersion;

// The strict form for records that carry a version: a save or action without the version it was read
// at is refused (428, Precondition Required) before anything is done, and a stale one as above.
function versionRequired(expected, actual, current, what = 'Bản ghi') {
  if (expected === undefined || expected === null || expected === '') {
    fail(428, `${what}: thiếu phiên bản đã đọc ("version"). Hãy tải lại rồi lưu`, { code: 'version_required' });
  }
  requireVersion(expected, actual, current, what);
}
module.exports.versionRequired = versionRequired;
