'use strict';
// The updater's side of the sandbox: the signed statement, the signature served beside the offered
// installer with a key a test hands over, and the publisher's signing tool.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startTestSandbox } = require('../lib/test_server');
const { statement, signInstaller, publisherKeyBase64 } = require('../lib/update_signing');

async function call(base, method, p, body) {
  const res = await fetch(base + p, {
    method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: Buffer.from(await res.arrayBuffer()) };
}

function rawPublicKey(base64) {
  // SPKI prefix of an Ed25519 public key, then the 32 raw bytes.
  const der = Buffer.concat([Buffer.from('302a300506032b6570032100', 'hex'), Buffer.from(base64, 'base64')]);
  return crypto.createPublicKey({ key: der, format: 'der', type: 'spki' });
}

test('the statement names the build and the SHA-256 of the bytes', () => {
  assert.equal(statement(197, Buffer.from('abc')).toString('utf8'),
    'tillora-update\n197\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n');
  assert.throws(() => statement(-1, Buffer.from('x')));
  assert.throws(() => statement(1.5, Buffer.from('x')));
});

test('the offered installer is signed only with a handed-over key, over its own build', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  await call(base, 'POST', '/__sandbox/app-version', { buildNumber: 197, available: true });
  const sigPath = '/downloads/tillora-update-197.exe.sig';
  assert.equal((await call(base, 'GET', sigPath)).status, 404);

  const { privateKey } = crypto.generateKeyPairSync('ed25519');
  const pem = privateKey.export({ type: 'pkcs8', format: 'pem' });
  const set = await call(base, 'POST', '/__sandbox/update-signing-key', { private_key_pem: pem });
  assert.equal(set.status, 200);
  const publisher = JSON.parse(set.body).publisher_key;
  assert.equal(publisher, publisherKeyBase64(privateKey));

  const installer = (await call(base, 'GET', '/downloads/tillora-update-197.exe')).body;
  const sig = await call(base, 'GET', sigPath);
  assert.equal(sig.status, 200);
  const signature = Buffer.from(sig.body.toString('utf8').trim(), 'base64');
  assert.ok(crypto.verify(null, statement(197, installer), rawPublicKey(publisher), signature));
  // The same bytes under another build number do not verify.
  assert.ok(!crypto.verify(null, statement(198, installer), rawPublicKey(publisher), signature));
  // Only the offered build has a signature.
  assert.equal((await call(base, 'GET', '/downloads/tillora-update-196.exe.sig')).status, 404);

  // Another kind of key: X25519, Ed25519's key-agreement twin and the likeliest mix-up (an RSA key
  // took half a second to make).
  const other = crypto.generateKeyPairSync('x25519').privateKey.export({ type: 'pkcs8', format: 'pem' });
  assert.equal((await call(base, 'POST', '/__sandbox/update-signing-key', { private_key_pem: other })).status, 400);
  assert.equal((await call(base, 'POST', '/__sandbox/update-signing-key', { private_key_pem: 'nope' })).status, 400);
  assert.equal((await call(base, 'GET', sigPath)).status, 200);

  await call(base, 'POST', '/__sandbox/reset', {});
  await call(base, 'POST', '/__sandbox/app-version', { buildNumber: 197, available: true });
  assert.equal((await call(base, 'GET', sigPath)).status, 404);
});

test('the signing tool makes a key and signs an installer the way the sandbox does', () => {
  // The tool makes no TLS connection: extra CA certificates named by the environment would only be
  // read and parsed at each of its starts (a fifth of a second each).
  const env = { ...process.env };
  delete env.NODE_EXTRA_CA_CERTS;
  const node = (args, options = {}) => execFileSync('node', args, { env, ...options });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sign-update-'));
  try {
    const tool = path.join(__dirname, '..', 'tools', 'sign-update.js');
    const keyFile = path.join(dir, 'publisher.pem');
    const publisher = node([tool, 'keygen', keyFile], { encoding: 'utf8' }).trim();
    assert.equal(fs.statSync(keyFile).mode & 0o077, 0);
    assert.throws(() => node([tool, 'keygen', keyFile], { stdio: 'pipe' })); // never overwritten

    const installer = path.join(dir, 'setup.exe');
    fs.writeFileSync(installer, Buffer.from('MZ test installer'));
    node([tool, 'sign', keyFile, '205', installer]);
    const signature = Buffer.from(fs.readFileSync(`${installer}.sig`, 'utf8').trim(), 'base64');
    const bytes = fs.readFileSync(installer);
    assert.ok(crypto.verify(null, statement(205, bytes), rawPublicKey(publisher), signature));
    assert.equal(signature.toString('base64'), signInstaller(fs.readFileSync(keyFile, 'utf8'), 205, bytes));
    assert.throws(() => node([tool, 'sign', keyFile, '2x', installer], { stdio: 'pipe' }));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
