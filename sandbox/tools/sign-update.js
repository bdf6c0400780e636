#!/usr/bin/env node
'use strict';
// The publisher's side of the updater's signature, for a private server or a test build.
//
//   node tools/sign-update.js keygen <private-key.pem>
//     makes an Ed25519 key pair, writes the private key (readable by this user only) and prints the
//     public key in base64: the build setting TILLORA_UPDATE_PUBLISHER_KEY.
//   node tools/sign-update.js sign <private-key.pem> <build> <installer>
//     writes "<installer>.sig": the signature of the build number with the installer's SHA-256
//     (lib/update_signing.js describes the signed statement).

const crypto = require('node:crypto');
const fs = require('node:fs');
const { signInstaller, publisherKeyBase64 } = require('../lib/update_signing');

function usage() {
  process.stderr.write('usage: sign-update.js keygen <private-key.pem>\n'
    + '       sign-update.js sign <private-key.pem> <build> <installer>\n');
  process.exit(2);
}

function main(args) {
  const [command, ...rest] = args;
  if (command === 'keygen' && rest.length === 1) {
    const { privateKey } = crypto.generateKeyPairSync('ed25519');
    // "wx": an existing key is never overwritten.
    fs.writeFileSync(rest[0], privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600, flag: 'wx' });
    process.stdout.write(`${publisherKeyBase64(privateKey)}\n`);
    return;
  }
  if (command === 'sign' && rest.length === 3) {
    const [keyFile, buildText, installer] = rest;
    if (!/^\d{1,9}$/.test(buildText)) throw new Error('the build must be a whole number');
    const signature = signInstaller(fs.readFileSync(keyFile, 'utf8'), Number(buildText), fs.readFileSync(installer));
    fs.writeFileSync(`${installer}.sig`, `${signature}\n`);
    process.stdout.write(`${installer}.sig\n`);
    return;
  }
  usage();
}

try {
  main(process.argv.slice(2));
} catch (err) {
  process.stderr.write(`sign-update: ${err.message}\n`);
  process.exit(1);
}
