'use strict';
// In-memory store data. Every fixtures/<name>.json is loaded as state.data[<name>], so an area that
// needs new seed data only adds its fixture file. `reset` throws away every change and reloads.

const fs = require('fs');
const path = require('path');

const FIXTURES_DIR = path.join(__dirname, '..', 'fixtures');

// Each file's text, kept while its size and time stay the same: tests reset the sandbox before every
// case, and a reset needs fresh objects (parsed again) but not the files read again.
const texts = new Map();

function fixtureText(file) {
  const s = fs.statSync(file);
  const stamp = `${s.mtimeMs}:${s.size}`;
  const kept = texts.get(file);
  if (kept && kept.stamp === stamp) return kept.text;
  const text = fs.readFileSync(file, 'utf8');
  texts.set(file, { stamp, text });
  return text;
}

function loadFixtures(dir = FIXTURES_DIR) {
  const data = {};
  for (const file of fs.readdirSync(dir).sort()) {
    if (!file.endsWith('.json')) continue;
    data[file.slice(0, -'.json'.length)] = JSON.parse(fixtureText(path.join(dir, file)));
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

module.exports = { State, loadFixtures };
