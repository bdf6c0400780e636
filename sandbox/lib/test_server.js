'use strict';
// For the node tests: a sandbox of its own on a free local port, and how to stop it.

const { createSandbox } = require('./app');

async function startTestSandbox() {
  let sandbox = createSandbox({ quiet: true, transports: ['websocket', 'polling'] });
  // Client and server share this process: a large body can block the loop past the idle time-out, and
  // a server closing an idle connection just as the client reuses it resets the next request.
  sandbox.server.keepAliveTimeout = 10 * 60 * 1000;
  await new Promise((resolve) => sandbox.server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${sandbox.server.address().port}`;
  // The runner keeps every test's after-hooks, this one among them, until the process ends: a stopped
  // sandbox is let go so that a run of many files does not hold all their stores and routers.
  const stop = async () => {
    const { realtime, server } = sandbox;
    sandbox = null;
    realtime.close();
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  };
  return { sandbox, base, stop };
}

module.exports = { startTestSandbox };
