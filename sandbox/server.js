#!/usr/bin/env node
'use strict';
// Local stand-in for the central server.
// Usage: node server.js [--port N] [--ping-interval MS] [--ping-timeout MS]
//                       [--transports websocket,polling] [--quiet]
// The first line on stdout is "TILLORA_SANDBOX_PORT=<port>"; scripts wait for it.

const path = require('path');
const { startModuleCache } = require('./lib/module_cache');

// Before anything else loads: see lib/module_cache.js. npm ci starts it afresh with the packages.
const moduleCache = startModuleCache({
  dir: path.join(__dirname, 'node_modules', '.cache', 'tillora-sandbox'),
  installs: [path.join(__dirname, 'package-lock.json'), path.join(__dirname, 'node_modules', '.package-lock.json')],
});
const { createSandbox } = require('./lib/app');

function usage(message) {
  process.stderr.write(`sandbox: ${message}\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const opts = { port: 0, transports: ['websocket', 'polling'], quiet: false };
  const number = (flag, text) => {
    const n = Number(text);
    if (text === undefined || !Number.isInteger(n) || n < 0) usage(`${flag} needs a whole number`);
    return n;
  };
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    let value;
    const eq = arg.indexOf('=');
    if (arg.startsWith('--') && eq > 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    const next = () => (value !== undefined ? value : argv[++i]);
    switch (arg) {
      case '--port': opts.port = number(arg, next()); break;
      case '--ping-interval': opts.pingInterval = number(arg, next()); break;
      case '--ping-timeout': opts.pingTimeout = number(arg, next()); break;
      case '--transports': {
        const list = String(next() ?? '').split(',').map((t) => t.trim()).filter(Boolean);
        if (!list.length || list.some((t) => t !== 'websocket' && t !== 'polling')) {
          usage('--transports takes websocket and/or polling, comma-separated');
        }
        opts.transports = list;
        break;
      }
      case '--quiet': opts.quiet = true; break;
      default: usage(`unknown argument ${arg}`);
    }
  }
  if (opts.port > 65535) usage('--port must be at most 65535');
  return opts;
}

const opts = parseArgs(process.argv.slice(2));
const sandbox = createSandbox(opts);

sandbox.server.on('error', (err) => {
  process.stderr.write(`sandbox: cannot listen: ${err.message}\n`);
  process.exit(1);
});

// Loopback only: the sandbox holds PINs in clear and has an unauthenticated control API.
sandbox.server.listen(opts.port, '127.0.0.1', () => {
  process.stdout.write(`TILLORA_SANDBOX_PORT=${sandbox.server.address().port}\n`);
  moduleCache.finish();
});

let stopping = false;
function stop() {
  if (stopping) return;
  stopping = true;
  sandbox.realtime.close();
  sandbox.server.closeAllConnections();
  sandbox.server.close(() => process.exit(0));
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
