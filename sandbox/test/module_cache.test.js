'use strict';
// What a start keeps for the next (lib/module_cache.js) must never run old code or load the wrong
// file: a small app in a temporary folder is started, changed the ways a working copy changes, and
// started again. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFile } = require('node:child_process');

const LIB = path.join(__dirname, '..', 'lib', 'module_cache.js');

function makeApp() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tillora-module-cache-'));
  const write = (rel, text) => {
    fs.mkdirSync(path.dirname(path.join(root, rel)), { recursive: true });
    fs.writeFileSync(path.join(root, rel), text);
  };
  write('main.js', `'use strict';
const { startModuleCache } = require(${JSON.stringify(LIB)});
const cache = startModuleCache({ dir: ${JSON.stringify(path.join(root, 'cache'))},
  installs: [${JSON.stringify(path.join(root, 'node_modules', '.package-lock.json'))}] });
const out = { a: require('./a').value, b: require('./b').value, pkg: require('pkg').value };
try { require('./broken'); } catch (err) { out.broken = err.stack.split('\\n').slice(0, 2).join(' | '); }
try { require('./unfinished'); } catch (err) { out.unfinished = err.name + ' ' + err.stack.split('\\n')[0]; }
out.counts = cache.finish();
process.stdout.write(JSON.stringify(out));
`);
  write('a.js', "module.exports = { value: 'one' };\n");
  write('b/index.js', "module.exports = { value: 'dir' };\n");
  write('broken.js', "'use strict';\n\nthrow new Error('broken at load');\n");
  write('unfinished.js', "'use strict';\nconst x = {;\n");
  write('node_modules/pkg/package.json', '{"name": "pkg", "main": "v1.js"}');
  write('node_modules/pkg/v1.js', "module.exports = { value: 'v1' };\n");
  write('node_modules/.package-lock.json', '{"packages": {"node_modules/pkg": {"version": "1.0.0"}}}');
  return { root, write, file: (rel) => path.join(root, rel) };
}

// The app makes no TLS connection: extra CA certificates named by the environment would only be
// read and parsed at each of its starts (a fifth of a second each).
const env = { ...process.env };
delete env.NODE_EXTRA_CA_CERTS;

const start = (app) => new Promise((resolve, reject) => {
  execFile(process.execPath, [app.file('main.js')], { cwd: app.root, env }, (err, stdout, stderr) => {
    if (err) return reject(new Error(`${err.message}\n${stderr}`));
    resolve(JSON.parse(stdout));
  });
});

const first = { a: 'one', b: 'dir', pkg: 'v1' };

// Each case: a change to the app after a start has filled the cache, what the next start must load,
// and how many files it may take from the cache.
const cases = [
  {
    name: 'nothing changed: every file and answer comes from the cache',
    change: () => {},
    expect: first,
    counts: { compiled: 0, resolved: 0 },
  },
  {
    // Same length and same time stamp: only the text tells them apart, and V8 would take the old code.
    name: 'a file edited to text of the same length',
    change: (app) => {
      const { atime, mtime } = fs.statSync(app.file('a.js'));
      app.write('a.js', "module.exports = { value: 'two' };\n");
      fs.utimesSync(app.file('a.js'), atime, mtime);
    },
    expect: { ...first, a: 'two' },
    counts: { compiled: 1, resolved: 0 },
  },
  {
    // './b' meant b/index.js; a b.js beside it now comes first.
    name: 'a file added that a require() now finds first',
    change: (app) => app.write('b.js', "module.exports = { value: 'file' };\n"),
    expect: { ...first, b: 'file' },
  },
  {
    name: 'a package installed again at another version',
    change: (app) => {
      app.write('node_modules/pkg/v2.js', "module.exports = { value: 'v2' };\n");
      app.write('node_modules/pkg/package.json', '{"name": "pkg", "main": "v2.js"}');
      app.write('node_modules/.package-lock.json', '{"packages": {"node_modules/pkg": {"version": "2.0.0"}}}');
    },
    expect: { ...first, pkg: 'v2' },
  },
  {
    name: 'a cache file cut short',
    change: (app) => {
      const [name] = fs.readdirSync(app.file('cache'));
      const file = path.join(app.file('cache'), name);
      fs.writeFileSync(file, fs.readFileSync(file).subarray(0, 200));
    },
    expect: first,
    counts: { compiled: 4 },
  },
  {
    name: 'a cache folder that cannot be made',
    change: (app) => {
      fs.rmSync(app.file('cache'), { recursive: true });
      fs.writeFileSync(app.file('cache'), 'a file where the folder should be');
    },
    expect: first,
    counts: { compiled: 4 },
  },
];

// Each case has an app folder of its own, so they run side by side: most of their time is the
// starts of their small apps.
test('module cache: a start loads what is on disk now', { concurrency: true }, async (t) => {
  await Promise.all(cases.map((c) => t.test(c.name, async () => {
    const app = makeApp();
    try {
      const cold = await start(app);
      assert.deepEqual({ a: cold.a, b: cold.b, pkg: cold.pkg }, first);
      assert.equal(cold.counts.reused, 0);
      c.change(app);
      const next = await start(app);
      assert.deepEqual({ a: next.a, b: next.b, pkg: next.pkg }, c.expect);
      for (const [key, value] of Object.entries(c.counts || {})) assert.equal(next.counts[key], value, key);
      // Whatever changed, the start after it is served from the cache again and loads the same.
      if (!fs.statSync(app.file('cache')).isDirectory()) return;
      const again = await start(app);
      assert.deepEqual({ a: again.a, b: again.b, pkg: again.pkg }, c.expect);
      assert.equal(again.counts.compiled, 0);
      assert.equal(again.counts.resolved, 0);
    } finally {
      fs.rmSync(app.root, { recursive: true, force: true });
    }
  })));
});

test('module cache: an error while loading names its file and line, cached or not', async () => {
  const app = makeApp();
  try {
    const cold = await start(app);
    const warm = await start(app);
    assert.equal(warm.counts.compiled, 0);
    for (const run of [cold, warm]) {
      assert.match(run.broken, /^Error: broken at load \| +at .*broken\.js:3:7\)?$/);
      assert.match(run.unfinished, /^SyntaxError .*unfinished\.js:2$/);
    }
  } finally {
    fs.rmSync(app.root, { recursive: true, force: true });
  }
});
