'use strict';
// Secrets never kept in a stored log row: passwords, tokens, bearer credentials, PINs, card and bank
// account numbers, found by their key (in objects and in JSON texts) and by their look in free text.
// The last four digits of a card or account number stay, so a row can still be matched to a payment.

const MASK = '***';

// Keys whose whole value is hidden, and keys whose value is a card or account number (kept to its last
// four digits); matched on the key's words, so "accessToken", "security_pin" and "x-auth-token" count
// but "ping" or "shipping" do not.
const SECRET_KEY = /(^|_)(pass|password|passwd|pwd|secret|token|authorization|bearer|apikey|api_key|private_key|checksum_key|secret_key|pin|pin_code|otp|cvv|cvc)(_|$)/;
const NUMBER_KEY = /(^|_)(card_number|card_no|pan|account_number|account_no|acc_no|bank_account|stk|so_tai_khoan|iban)(_|$)/;
const wordsOf = (key) => String(key).replace(/([a-z0-9])([A-Z])/g, '$1_$2').toLowerCase().replace(/[^a-z0-9]+/g, '_');
const isSecretKey = (key) => SECRET_KEY.test(wordsOf(key));
const isNumberKey = (key) => NUMBER_KEY.test(wordsOf(key));

const lastFour = (value) => {
  const digits = String(value).replace(/\D/g, '');
  return digits.length > 4 ? `${MASK}${digits.slice(-4)}` : MASK;
};

const SECRET_NAMES = 'password|passwd|pwd|secret(?:_?key)?|checksum_?key|access[_-]?token|refresh[_-]?token|api[_-]?key|token|authorization|security_pin|manager_pin|old_pin|new_pin|pin|otp|cvv';
const NUMBER_NAMES = 'card[_-]?number|account[_-]?number|account_no|bank_account|số tài khoản|stk';

// "name": "value", name=value, name: value (quoted or bare).
const NAMED_SECRET = new RegExp(`((?:"|')?\\b(?:${SECRET_NAMES})\\b(?:"|')?\\s*[:=]\\s*)("[^"]*"|'[^']*'|[^\\s,;}&"]+)`, 'gi');
const NAMED_NUMBER = new RegExp(`((?:"|')?(?:${NUMBER_NAMES})(?:"|')?\\s*[:=]?\\s*)("?)([0-9][0-9 -]{5,}[0-9])("?)`, 'gi');
const SCHEME = /\b(Bearer|Basic|Apikey)\s+[^\s,;"']+/gi;
// 13 to 19 digits, alone or in groups of four: a payment card number.
const CARD = /(?<![\w])(?:\d[ -]?){12,18}\d(?![\w])/g;

function maskText(text) {
  if (typeof text !== 'string' || !text) return text;
  return text
    .replace(SCHEME, (m, scheme) => `${scheme} ${MASK}`)
    .replace(NAMED_NUMBER, (m, name, open, value, close) => `${name}${open}${lastFour(value)}${close}`)
    .replace(NAMED_SECRET, (m, name, value) => {
      if (/^(Bearer|Basic|Apikey)$/i.test(value)) return m; // its credential is already hidden
      const quote = value[0] === '"' || value[0] === "'" ? value[0] : '';
      return `${name}${quote}${MASK}${quote}`;
    })
    .replace(CARD, (m) => lastFour(m));
}

// A value with its secrets hidden: objects by key, texts by look (a text holding JSON is read as such,
// so its keys count too).
function maskValue(value, key = '') {
  if (value === null || value === undefined) return value;
  if (key && isSecretKey(key) && typeof value !== 'object') return value === '' ? '' : MASK;
  if (key && isNumberKey(key) && (typeof value === 'string' || typeof value === 'number')) return lastFour(value);
  if (Array.isArray(value)) return value.map((v) => maskValue(v));
  if (typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = maskValue(v, k);
    return out;
  }
  if (typeof value !== 'string') return value;
  const trimmed = value.trim();
  if ((trimmed.startsWith('{') && trimmed.endsWith('}')) || (trimmed.startsWith('[') && trimmed.endsWith(']'))) {
    try {
      return JSON.stringify(maskValue(JSON.parse(trimmed)));
    } catch (e) {
      // Not JSON after all: masked as text.
    }
  }
  return maskText(value);
}

// A stored log row: every field masked, the row's own keys (id, level ...) kept.
function maskRow(row) {
  if (!row || typeof row !== 'object') return row;
  const out = {};
  for (const [k, v] of Object.entries(row)) out[k] = maskValue(v, k);
  return out;
}

module.exports = { maskText, maskValue, maskRow, isSecretKey, MASK };
