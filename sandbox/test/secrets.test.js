'use strict';
// Secrets in system-log rows: every kind hidden in what the server stores and serves, by key and by
// look; the raw upload seen by the control route is the client's business. Run: node --test.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { maskValue } = require('../lib/redact');

// [name, text as sent, secret that must be gone, what must stay]
const TEXTS = [
  ['password by name', 'login failed password=hunter22 for thu', 'hunter22', 'login failed password='],
  ['password in JSON', '{"user":"thu","password":"Xk9!pass"}', 'Xk9!pass', '"user":"thu"'],
  ['bearer credential', 'Authorization: Bearer eyJhbGciOiJIUzI1.eyJzdWIiOiIxIn0.c2ln', 'eyJhbGciOiJIUzI1', 'Bearer'],
  ['token by name', 'resume token=tk_live_9f8e7d6c5b4a now', 'tk_live_9f8e7d6c5b4a', 'resume'],
  ['PIN by name', 'manager pin: 4321 refused', '4321', 'refused'],
  ['PIN in JSON', '{"security_pin":"8765","amount":245000}', '8765', '245000'],
  ['card number', 'paid with 4111 1111 1111 1111 at VCB-01', '4111 1111 1111', '1111 at VCB-01'],
  ['bare card number', 'card 5500005555555559 declined', '550000555555', '5559 declined'],
  ['account number by name', 'đổi số tài khoản: 0071000123456 (VCB)', '0071000123456', '3456 (VCB)'],
  ['account number in JSON', '{"account_number":"190333444555","bank":"TCB"}', '190333444555', '"bank":"TCB"'],
];

test('each kind of secret is hidden in a text, and what is around it stays', () => {
  for (const [name, text, secret, kept] of TEXTS) {
    const out = maskValue(text);
    assert.ok(!out.includes(secret), `${name}: ${out}`);
    assert.ok(out.includes(kept), `${name} keeps "${kept}": ${out}`);
  }
});

test('ordinary numbers and words that only look like secret names stay', () => {
  for (const text of ['GET /api/reports/sales mất 3200ms', 'order 20260101 total 245000',
    'shipping to 12 Lê Lợi', 'ping 35ms', '{"ping":3,"pinned":true,"opinion":"ok"}']) {
    assert.equal(maskValue(text), text);
  }
});

// The rows the activity log keeps, read past the routes.
const ctxRows = (sandbox) => sandbox.ctx.activity.system;

test('uploaded rows are stored and served with their secrets hidden in every field', async (t) => {
  const { base, stop, sandbox } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const owner = await login('1234', 'admin');
  const entries = TEXTS.map(([name, text], i) => ({
    eventId: `ev-secret-${i}`, level: 'error', source: 'test', eventType: 'secret_case', title: name,
    message: text, branchId: 'sala', stackTrace: `Error: ${text}\n    at x (y.js:1)`,
    extra: { note: text, token: 'tk_extra_123456789', pin: '2468', card_number: '4111111111111111', nested: { password: 'p@ss' } },
  }));
  const up = await call('POST', '/api/system-logs', { entries }, owner);
  assert.equal(up.status, 200);
  const r = await call('GET', '/api/system-logs?limit=200&event_types=secret_case', undefined, owner);
  assert.equal(r.data.logs.length, TEXTS.length);
  for (const row of r.data.logs) {
    const [name, , secret] = TEXTS[Number(row.event_id.split('-').pop())];
    for (const field of ['message', 'stack_trace', 'extra_json']) {
      assert.ok(!String(row[field]).includes(secret), `${name}: ${field} ${row[field]}`);
    }
    const extra = JSON.parse(row.extra_json);
    assert.equal(extra.token, '***');
    assert.equal(extra.pin, '***');
    assert.equal(extra.card_number, '***1111');
    assert.equal(extra.nested.password, '***');
  }
  // The server's own store holds no secret either (what a backup or an export would read).
  const stored = JSON.stringify(ctxRows(sandbox));
  for (const [name, , secret] of TEXTS) assert.ok(!stored.includes(secret), name);
});
