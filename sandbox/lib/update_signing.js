'use strict';
// What the publisher signs for an installer: its build number and the SHA-256 of its bytes, so a
// genuine installer cannot be offered under another build number. The statement is the UTF-8 text
//   "tillora-update\n<build in decimal>\n<SHA-256 of the installer, 64 lower-case hex digits>\n"
// and the signature is Ed25519 over it, published in base64 as "<download path>.sig".

const crypto = require('node:crypto');

function statement(build, bytes) {
  if (!Number.isSafeInteger(build) || build < 0) throw new Error('build must be a whole number from 0');
  const sha = crypto.createHash('sha256').update(bytes).digest('hex');
  return Buffer.from(`tillora-update\n${build}\n${sha}\n`, 'utf8');
}

// `privateKey`: a KeyObject or a PEM text of an Ed25519 private key. Gives the signature in base64.
function signInstaller(privateKey, build, bytes) {
  const key = typeof privateKey === 'string' ? crypto.createPrivateKey(privateKey) : privateKey;
  if (key.asymmetricKeyType !== 'ed25519') throw new Error('the signing key must be an Ed25519 key');
  return crypto.sign(null, statement(build, bytes), key).toString('base64');
}

// The raw 32-byte public key in base64: the value of the build setting TILLORA_UPDATE_PUBLISHER_KEY.
function publisherKeyBase64(key) {
  const pub = key.type === 'private' ? crypto.createPublicKey(key) : key;
  const der = pub.export({ type: 'spki', format: 'der' });
  return der.subarray(der.length - 32).toString('base64');
}

module.exports = { statement, signInstaller, publisherKeyBase64 };
