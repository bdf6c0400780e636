'use strict';
// Every other .js file in this folder is one area of the API: it exports
// `register(router, ctx)` and adds its routes under /api to `router`.
// A new area is a new file here; nothing else needs to change.

const fs = require('fs');
const path = require('path');
const express = require('express');

function buildApiRouter(ctx) {
  const router = express.Router();
  for (const file of fs.readdirSync(__dirname).sort()) {
    if (!file.endsWith('.js') || file === 'index.js') continue;
    const area = require(path.join(__dirname, file));
    if (typeof area.register !== 'function') {
      throw new Error(`routes/${file} does not export register(router, ctx)`);
    }
    area.register(router, ctx);
  }
  return router;
}

module.exports = { buildApiRouter };
