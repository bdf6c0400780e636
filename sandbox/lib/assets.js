'use strict';
// Files the server hands out beside the API: dish and product pictures (made on first request),
// payment QR pictures, the notification sounds and the installer of the offered update.

const path = require('path');
const express = require('express');
const { dishPicture } = require('./png');
const { sendError } = require('./http_util');
const { signInstaller } = require('./update_signing');

const SOUNDS_DIR = path.join(__dirname, '..', 'assets', 'sounds', 'notifications');
const ID = /^[A-Za-z0-9_-]{1,80}$/;

// A stand-in installer: starts like a Windows program and says what it is. Its signature exists only
// while a test has handed the sandbox a signing key; otherwise the updater refuses it, as it must
// refuse anything that is not the publisher's.
function installerBytes(build) {
  const text = Buffer.from(`Tillora POS sandbox installer, build ${build}. Not a real program.\n`, 'utf8');
  const out = Buffer.alloc(4096 + text.length, 0);
  out.write('MZ', 0, 'ascii');
  text.copy(out, 64);
  return out;
}

function assetsRouter(pos) {
  const r = express.Router();
  const pictures = new Map();

  const picture = (key, category) => {
    if (!pictures.has(key)) pictures.set(key, dishPicture(key, category));
    return pictures.get(key);
  };

  r.get('/assets/menu/:file', (req, res) => {
    const id = req.params.file.replace(/\.png$/, '');
    const item = ID.test(id) ? pos.menuItem(id) : undefined;
    if (!item || !req.params.file.endsWith('.png')) return sendError(res, 404, 'Not found');
    res.type('image/png').set('Cache-Control', 'public, max-age=3600').send(picture(item.id, item.category_id));
  });

  r.get('/assets/skus/:file', (req, res) => {
    const id = req.params.file.replace(/\.png$/, '');
    const sku = ID.test(id) ? pos.sku(id) : undefined;
    if (!sku || !req.params.file.endsWith('.png')) return sendError(res, 404, 'Not found');
    res.type('image/png').set('Cache-Control', 'public, max-age=3600').send(picture(sku.id, sku.category));
  });

  // Pages of the seeded picture books, drawn on first request in the page's portrait shape; pages
  // uploaded from the back office as they were sent.
  r.get('/assets/menu-book/:file', (req, res) => {
    const uploaded = pos.bookPages && pos.bookPages.get(req.params.file);
    if (uploaded) return res.type(uploaded.mime).set('Cache-Control', 'public, max-age=3600').send(uploaded.bytes);
    const id = req.params.file.replace(/\.png$/, '');
    if (!ID.test(id) || !req.params.file.endsWith('.png')) return sendError(res, 404, 'Not found');
    if (!pictures.has(`book:${id}`)) pictures.set(`book:${id}`, dishPicture(id, 'book', { width: 400, height: 600 }));
    res.type('image/png').set('Cache-Control', 'public, max-age=3600').send(pictures.get(`book:${id}`));
  });

  // The transfer QR of a payment intent, encoded from the intent's payment text.
  r.get('/assets/qr/:file', async (req, res, next) => {
    try {
      const id = req.params.file.replace(/\.png$/, '');
      const intent = ID.test(id) ? pos.intents.find((i) => i.id === id) : undefined;
      if (!intent) return sendError(res, 404, 'Not found');
      // Loaded on the first QR asked for: the encoder and its PNG writer are 57 files most starts never use.
      const png = await require('qrcode').toBuffer(intent.qr_string, { type: 'png', errorCorrectionLevel: 'M', margin: 2, width: 320 });
      res.type('image/png').set('Cache-Control', 'no-store').send(png);
    } catch (err) {
      next(err);
    }
  });

  r.use('/assets/sounds/notifications', express.static(SOUNDS_DIR, {
    index: false, redirect: false, dotfiles: 'deny', fallthrough: true,
    setHeaders: (res) => res.type('audio/ogg'),
  }));

  r.get('/downloads/:file', (req, res) => {
    const m = /^tillora-update-(\d{1,9})\.exe(\.sig)?$/.exec(req.params.file);
    const offered = (pos.appVersion.windows || {}).buildNumber;
    if (!m || Number(m[1]) !== Number(offered)) return sendError(res, 404, 'Not found');
    if (m[2]) {
      // Signed as the publisher would, with the key a test handed over; none, no signature.
      if (!pos.updateSigningKey) return sendError(res, 404, 'Not found');
      return res.type('text/plain').send(signInstaller(pos.updateSigningKey, Number(m[1]), installerBytes(m[1])) + '\n');
    }
    res.type('application/vnd.microsoft.portable-executable')
      .set('Content-Disposition', `attachment; filename="${req.params.file}"`)
      .send(installerBytes(m[1]));
  });

  return r;
}

module.exports = { assetsRouter, installerBytes };
