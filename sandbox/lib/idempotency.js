'use strict';
// Request keys on writes, as a careful server keeps them: a write sent with an "Idempotency-Key"
// header is carried out once; a repeat with the same key (a retry after a lost or late reply) gets the
// first answer again, marked "idempotent-replayed: true", and changes nothing. A repeat that arrives
// while the first is still being handled waits for it. The same key with another body is refused
// (422): the client must make a new key when what it sends changes. Answers of 5xx are not kept, so
// such a retry runs again. Keys live per branch, method and path until the sandbox is reset.
// Routes whose body carries its own key ("idempotency_key", "request_id") keep their own checks.

const crypto = require('crypto');
const { sendError, branchOf } = require('./http_util');

const WRITES = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);
const MAX_KEY = 200;

function idempotency(state) {
  let kept = new Map();
  state.onReset(() => {
    kept = new Map();
  });
  return (req, res, next) => {
    if (!WRITES.has(req.method) || !req.path.startsWith('/api/')) return next();
    const key = (req.get('idempotency-key') || '').trim();
    if (!key) return next();
    if (key.length > MAX_KEY) return sendError(res, 400, 'Idempotency-Key quá dài');
    const slot = `${branchOf(req)}|${req.method}|${req.path}|${key}`;
    const digest = crypto.createHash('sha256').update(req.rawBody || '').digest('hex');
    const seen = kept.get(slot);
    if (seen) {
      if (seen.digest !== digest) return sendError(res, 422, 'Idempotency-Key đã dùng cho một yêu cầu khác');
      return seen.done.then((answer) => {
        if (!answer) return next(); // the first ended without a kept answer: this one runs
        res.set('idempotent-replayed', 'true');
        res.status(answer.status);
        if (answer.type) res.type(answer.type);
        res.send(answer.body);
      });
    }
    let settle;
    const entry = { digest, done: new Promise((resolve) => { settle = resolve; }) };
    kept.set(slot, entry);
    let body;
    const send = res.send.bind(res);
    res.send = (chunk) => {
      if (body === undefined) body = chunk;
      return send(chunk);
    };
    const finish = () => {
      res.removeListener('finish', finish);
      res.removeListener('close', finish);
      const status = res.statusCode;
      if (body !== undefined && status < 500) {
        settle({ status, body, type: res.get('content-type') });
      } else {
        kept.delete(slot);
        settle(null);
      }
    };
    // "close" as well: a reply the network lost was still the route's answer.
    res.on('finish', finish);
    res.on('close', finish);
    next();
  };
}

// Route middleware for creates and money-moving writes: without a request key the request is refused
// before anything is done (a lost reply could not be told from a second press). The key travels in the
// "Idempotency-Key" header, or in `bodyField` of the body where the route has one.
function requireKey(bodyField) {
  return (req, res, next) => {
    if ((req.get('idempotency-key') || '').trim()) return next();
    const fromBody = bodyField && req.json && typeof req.json === 'object' ? req.json[bodyField] : undefined;
    if (typeof fromBody === 'string' && fromBody.trim()) return next();
    const named = bodyField ? `"Idempotency-Key" (hoặc "${bodyField}")` : '"Idempotency-Key"';
    return sendError(res, 400, `Thiếu khóa yêu cầu ${named}: yêu cầu này phải mang khóa để không bị ghi hai lần`,
      { code: 'idempotency_key_required' });
  };
}

module.exports = { idempotency, requireKey };
