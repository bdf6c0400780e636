'use strict';
// In-memory store data. Every fixtures/<name>.json is loaded as state.data[<name>], so an area that
// needs new seed data only adds its fixture file. `reset` throws away every change and reloads.

const fs = require('fs');
const path = require('path');

const FIXTURES_DIR = path.join(__dirname, '..', 'fixtures');

// Each file's parsed value, kept while its size and time stay the same: tests reset the sandbox before
// every case, and a reset needs fresh objects but neither the files read again nor their text parsed
// again (a copy of the parsed value costs less than half of the parse). The kept value is never handed out.
const parsed = new Map();

function fixtureValue(file) {
  const s = fs.statSync(file);
  const stamp = `${s.mtimeMs}:${s.size}`;
  const kept = parsed.get(file);
  if (kept && kept.stamp === stamp) return copyJson(kept.value);
  const value = JSON.parse(fs.readFileSync(file, 'utf8'));
  parsed.set(file, { stamp, value });
  return copyJson(value);
}

// A deep copy of a JSON value (plain objects, arrays, strings, numbers, booleans, null).
function copyJson(v) {
  if (v === null || typeof v !== 'object') return v;
  if (Array.isArray(v)) {
    const n = v.length;
    const out = new Array(n);
    for (let i = 0; i < n; i++) out[i] = copyJson(v[i]);
    return out;
  }
  // Spread first (it copies an object's own keys in one step, twice as fast as key by key), then the
  // nested values. "__proto__" stays an own key, as JSON.parse makes it, never the prototype.
  const out = { ...v };
  for (const k in out) {
    if (k === '__proto__') {
      Object.defineProperty(out, k, { value: copyJson(Object.getOwnPropertyDescriptor(v, k).value), enumerable: true, writable: true, configurable: true });
      continue;
    }
    const x = out[k];
    if (x !== null && typeof x === 'object') out[k] = copyJson(x);
  }
  return out;
}

function loadFixtures(dir = FIXTURES_DIR) {
  const data = {};
  for (const file of fs.readdirSync(dir).sort()) {
    if (!file.endsWith('.json')) continue;
    data[file.slice(0, -'.json'.length)] = fixtureValue(path.join(dir, file));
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

module.exports = { State, loadFixtures, copyJson };
