'use strict';
// The rules every write route builds on: a create or money-moving request without its key is refused
// before it acts (naming the key), and a versioned record's save without the version it was read at is
// refused with 428, a stale one with 409 and the current copy. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const express = require('express');
const { bodyParser } = require('../lib/body');
const { requireKey } = require('../lib/idempotency');
const { versionRequired, HttpError } = require('../lib/util');

async function serve(t) {
  const app = express();
  app.use(bodyParser);
  let made = 0;
  const record = { id: 'r1', name: 'A', version: 3 };
  app.post('/create', requireKey(), (req, res) => res.json({ made: ++made }));
  app.post('/create-body-key', requireKey('idempotency_key'), (req, res) => res.json({ made: ++made }));
  app.post('/update', (req, res) => {
    versionRequired(req.json.version, record.version, { ...record }, 'Mặt hàng');
    record.name = req.json.name;
    record.version += 1;
    res.json(record);
  });
  app.use((err, req, res, next) => {
    if (!(err instanceof HttpError)) return next(err);
    res.status(err.status).json({ error: err.message, ...(err.extra || {}) });
  });
  const server = http.createServer(app);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => server.close());
  const base = `http://127.0.0.1:${server.address().port}`;
  const post = async (path, body, headers = {}) => {
    const res = await fetch(base + path, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  return { post, made: () => made, record };
}

test('a create without its key is refused before it acts', async (t) => {
  const { post, made } = await serve(t);
  const cases = [
    { path: '/create', body: {}, headers: {}, status: 400 },
    { path: '/create', body: {}, headers: { 'idempotency-key': '  ' }, status: 400 },
    { path: '/create', body: {}, headers: { 'idempotency-key': 'k1' }, status: 200 },
    { path: '/create-body-key', body: { idempotency_key: '' }, headers: {}, status: 400 },
    { path: '/create-body-key', body: { idempotency_key: 'k2' }, headers: {}, status: 200 },
    { path: '/create-body-key', body: {}, headers: { 'idempotency-key': 'k3' }, status: 200 },
  ];
  for (const c of cases) {
    const res = await post(c.path, c.body, c.headers);
    assert.equal(res.status, c.status, `${c.path} ${JSON.stringify(c)}`);
    if (c.status === 400) {
      assert.equal(res.data.code, 'idempotency_key_required');
      assert.match(res.data.error, /Idempotency-Key/);
    }
  }
  assert.equal(made(), 3);
});

test('a versioned save needs the version it was read at', async (t) => {
  const { post, record } = await serve(t);
  const missing = await post('/update', { name: 'B' });
  assert.equal(missing.status, 428);
  assert.equal(missing.data.code, 'version_required');
  assert.equal(record.name, 'A');
  const stale = await post('/update', { name: 'B', version: 2 });
  assert.equal(stale.status, 409);
  assert.equal(stale.data.code, 'stale_version');
  assert.deepEqual(stale.data.current, { id: 'r1', name: 'A', version: 3 });
  const ok = await post('/update', { name: 'B', version: 3 });
  assert.equal(ok.status, 200);
  assert.equal(ok.data.version, 4);
});
