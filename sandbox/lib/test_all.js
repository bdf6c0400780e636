'use strict';
// Runs every test/*.test.js in this one process, one file after another (ctest's sandbox_day). Each file
// starts its own servers, so they keep apart as under `node --test`; one process spares each file a
// node of its own, which loaded the runner, express and Socket.IO again: half the CPU of the run.

const fs = require('node:fs');
const path = require('node:path');

const dir = path.join(__dirname, '..', 'test');
for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.test.js')).sort()) require(path.join(dir, file));
