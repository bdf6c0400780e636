'use strict';
// In-memory store data. Every fixtures/<name>.json is loaded as state.data[<name>], so an area that
// needs new seed data only adds its fixture file. `reset` throws away every change and reloads.

const fs = require('fs');
const path = require('path');

const FIXTURES_DIR = path.join(__dirname, '..', 'fixtures');

function loadFixtures() {
  const data = {};
  for (const file of fs.readdirSync(FIXTURES_DIR).sort()) {
    if (!file.endsWith('.json')) continue;
    const text = fs.readFileSync(path.join(FIXTURES_DIR, file), 'utf8');
    data[file.slice(0, -'.json'.length)] = JSON.parse(text);
  }
  return data;
}

class State {
  constructor() {
    this.resetHooks = [];
    this.reset();
  }

  reset() {
    this.data = loadFixtures();
    // token -> { token, userId, branchId, createdAt }
    this.sessions = new Map();
    // diagnostics uploaded by the client
    this.systemLogs = [];
    this.clientLogs = [];
    for (const hook of this.resetHooks) hook(this);
  }

  // Areas with state of their own beyond the fixtures register a hook that clears it on reset.
  onReset(hook) {
    this.resetHooks.push(hook);
    hook(this);
  }
}

module.exports = { State };
