'use strict';
// A reset reloads the fixtures from disk (lib/state.js keeps their texts between resets): a file
// changed, added or removed while the sandbox runs shows at the next load, and no load hands out
// objects another load also handed out. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { loadFixtures } = require('../lib/state');

test('a reload sees every change to the fixture files and hands out fresh objects', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tillora-fixtures-'));
  const file = (name) => path.join(dir, name);
  fs.writeFileSync(file('menu.json'), '{"items": ["pho"]}');
  fs.writeFileSync(file('notes.txt'), 'not a fixture');

  const first = loadFixtures(dir);
  assert.deepEqual(first, { menu: { items: ['pho'] } });
  first.menu.items.push('changed by a test');
  assert.deepEqual(loadFixtures(dir), { menu: { items: ['pho'] } }, 'a change to loaded data stays with that load');

  // Same size, new time: an edit that keeps the length.
  fs.writeFileSync(file('menu.json'), '{"items": ["bun"]}');
  assert.deepEqual(loadFixtures(dir).menu, { items: ['bun'] });
  // Same time, new size (the time set to a whole second, which the file system keeps exactly).
  const when = new Date('2026-01-01T00:00:00Z');
  fs.utimesSync(file('menu.json'), when, when);
  assert.deepEqual(loadFixtures(dir).menu, { items: ['bun'] });
  fs.writeFileSync(file('menu.json'), '{"items": ["com"], "n": 1}');
  fs.utimesSync(file('menu.json'), when, when);
  assert.deepEqual(loadFixtures(dir).menu, { items: ['com'], n: 1 });

  fs.writeFileSync(file('tables.json'), '[1, 2]');
  assert.deepEqual(Object.keys(loadFixtures(dir)), ['menu', 'tables']);
  fs.unlinkSync(file('menu.json'));
  assert.deepEqual(loadFixtures(dir), { tables: [1, 2] });
  fs.rmSync(dir, { recursive: true, force: true });
});

test('every reset gives the same store, made of objects no other reset handed out', (t) => {
  // Seeds count from now: the clock stands still so that two resets may be compared whole.
  t.mock.timers.enable({ apis: ['Date'], now: Date.parse('2026-12-16T03:04:05.678Z') });
  const { createSandbox } = require('../lib/app');
  const { state, realtime } = createSandbox({ quiet: true, transports: ['websocket'] });
  t.after(() => realtime.close());

  const objects = (root) => {
    const seen = new Set();
    const walk = (v) => {
      if (v === null || typeof v !== 'object' || seen.has(v)) return;
      seen.add(v);
      for (const x of v instanceof Map ? v.values() : Object.values(v)) walk(x);
    };
    walk(root);
    return seen;
  };
  const first = state.data;
  first.menu.push({ id: 'changed-by-a-test' });
  first.grocery_items[0].stock = -999;
  state.reset();
  const second = state.data;
  state.reset();
  const third = state.data;
  assert.deepEqual(third, second);
  assert.equal(second.menu.some((m) => m.id === 'changed-by-a-test'), false);
  assert.notEqual(second.grocery_items[0].stock, -999);
  const firstObjects = objects(first);
  const secondObjects = objects(second);
  for (const o of objects(third)) assert.ok(!secondObjects.has(o) && !firstObjects.has(o), 'an object two resets share');
});
