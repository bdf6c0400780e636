'use strict';
// Reads every request body as raw text, whatever its content type, so the request log keeps exactly
// what was sent. req.rawBody: the text; req.json: the parsed JSON or null; req.body: the parsed
// object or array, else {}.

const express = require('express');

const raw = express.raw({ type: () => true, limit: '64mb' });

function bodyParser(req, res, next) {
  raw(req, res, (err) => {
    if (err) return next(err);
    const text = Buffer.isBuffer(req.body) ? req.body.toString('utf8') : '';
    req.rawBody = text;
    req.json = null;
    if (text.trim()) {
      try {
        req.json = JSON.parse(text);
      } catch {
        req.json = null;
      }
    }
    req.body = req.json !== null && typeof req.json === 'object' ? req.json : {};
    next();
  });
}

module.exports = { bodyParser };
