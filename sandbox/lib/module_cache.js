'use strict';
// Most of a sandbox start is node loading some 340 module files: finding the file each require()
// names, then compiling it. Every integration test starts a sandbox of its own, so this keeps both
// from one start to the next, in one file per node build and flags:
// - V8's code for each file, used only for the very text it was made from (V8 itself checks little
//   more than the length);
// - where each require() led, used only while every folder those answers came from is unchanged and
//   the package install is the same.
// Only the modules a start loads go through here; what a route loads later is node's own business.
// A cache that is missing, damaged or unwritable costs a normal start, nothing else.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const Module = require('module');

const MAGIC = 'tillora-module-cache 1\n';

const hashOf = (text) => crypto.createHash('sha1').update(text).digest('base64');

function stamp(file) {
  try {
    const s = fs.statSync(file);
    return `${s.mtimeMs}:${s.size}`;
  } catch {
    return '-';
  }
}

// The same file serves only the same node, architecture and V8 flags: V8 refuses code made under
// others, and two setups sharing one file would each keep rewriting it.
function cacheFile(dir) {
  const setup = [process.version, process.arch, ...process.execArgv, process.env.NODE_OPTIONS || ''].join('\0');
  return path.join(dir, `modules-${hashOf(setup).replace(/[^A-Za-z0-9]/g, '').slice(0, 12)}.bin`);
}

// File layout: MAGIC, one line of JSON {resolved, watch, code: [[file, hash, length]...]}, then the
// code blobs back to back in that order.
function readCache(file) {
  try {
    const buf = fs.readFileSync(file);
    if (buf.toString('latin1', 0, MAGIC.length) !== MAGIC) return null;
    const end = buf.indexOf(10, MAGIC.length);
    if (end < 0) return null;
    const head = JSON.parse(buf.toString('utf8', MAGIC.length, end));
    const code = new Map();
    let at = end + 1;
    for (const [name, hash, length] of head.code) {
      if (at + length > buf.length) return null;
      code.set(name, { hash, data: buf.subarray(at, at + length) });
      at += length;
    }
    return { resolved: head.resolved, watch: head.watch, code };
  } catch {
    return null;
  }
}

function writeCache(file, head, blobs) {
  const tmp = `${file}.${process.pid}.tmp`;
  try {
    fs.writeFileSync(tmp, Buffer.concat([Buffer.from(MAGIC + JSON.stringify(head) + '\n'), ...blobs]));
    // Tests start sandboxes side by side: a reader sees the old file or the new one, never half.
    fs.renameSync(tmp, file);
  } catch {
    try { fs.unlinkSync(tmp); } catch { /* nothing was written */ }
  }
}

// dir: where the cache lives. installs: files a package install rewrites (the lock files); a change
// in any of them forgets every require() answer.
function startModuleCache({ dir, installs = [] }) {
  const file = cacheFile(dir);
  // Made before any folder is stamped: a folder made inside a watched one changes that one's time.
  try { fs.mkdirSync(dir, { recursive: true }); } catch { /* then nothing is kept */ }
  const old = readCache(file) || { resolved: [], watch: {}, code: new Map() };
  const installStamp = installs.map(stamp).join('|');

  // Answers are good while the install and each folder they were read from are unchanged: a file
  // added or removed there changes the folder's time.
  let resolved = new Map();
  const dirs = new Map();
  if (old.watch && old.watch.install === installStamp
      && Object.entries(old.watch.dirs || {}).every(([d, s]) => stamp(d) === s)) {
    resolved = new Map(old.resolved);
    for (const [d, s] of Object.entries(old.watch.dirs)) dirs.set(d, s);
  }
  // Stamped before the answer is read from it, so a change while a start runs shows next time.
  const watchDir = (dir) => {
    if (!dirs.has(dir) && !dir.split(path.sep).includes('node_modules')) dirs.set(dir, stamp(dir));
  };
  const used = new Map();
  // By file: one loaded twice (taken out of require.cache) is kept once.
  const compiled = new Map();
  let changed = false;
  const counts = { compiled: 0, reused: 0, resolved: 0, remembered: 0 };

  const resolveFilename = Module._resolveFilename;
  const compile = Module.prototype._compile;

  const cachedResolve = function (request, parent, isMain, options) {
    if (options || !parent || !parent.path) return resolveFilename.apply(this, arguments);
    const key = `${parent.path}\0${request}`;
    let found = resolved.get(key);
    if (found !== undefined) {
      counts.remembered++;
    } else {
      watchDir(parent.path);
      found = resolveFilename.apply(this, arguments);
      if (path.isAbsolute(found)) watchDir(path.dirname(found));
      resolved.set(key, found);
      counts.resolved++;
      changed = true;
    }
    used.set(key, found);
    return found;
  };

  const cachedCompile = function (content, filename) {
    const hash = hashOf(content);
    const before = old.code.get(filename);
    const cachedData = before && before.hash === hash ? before.data : undefined;
    let script;
    try {
      // The same wrapper node puts around a file; a #! line is only allowed at the very start.
      script = new vm.Script(Module.wrap(content.startsWith('#!') ? `//${content}` : content), {
        filename,
        cachedData,
        importModuleDynamically: vm.constants.USE_MAIN_CONTEXT_DEFAULT_LOADER,
      });
    } catch {
      // A file that does not compile: node's own path reports it as it always does.
      return compile.call(this, content, filename);
    }
    const reused = cachedData !== undefined && !script.cachedDataRejected;
    if (reused) {
      counts.reused++;
    } else {
      counts.compiled++;
      changed = true;
    }
    compiled.set(filename, { hash, script, data: reused ? cachedData : null });

    const mod = this;
    const require = (id) => mod.require(id);
    require.resolve = (request, options) => Module._resolveFilename(request, mod, false, options);
    require.resolve.paths = (request) => Module._resolveLookupPaths(request, mod);
    require.main = process.mainModule;
    require.extensions = Module._extensions;
    require.cache = Module._cache;
    const fn = script.runInThisContext({ displayErrors: true });
    return fn.call(mod.exports, mod.exports, require, mod, filename, path.dirname(filename));
  };

  Module._resolveFilename = cachedResolve;
  Module.prototype._compile = cachedCompile;

  // Called once the server listens: stops serving loads, and when anything was new, writes what this
  // start used (a file dropped since then drops out), with code that now includes what ran.
  function finish() {
    if (Module._resolveFilename === cachedResolve) Module._resolveFilename = resolveFilename;
    if (Module.prototype._compile === cachedCompile) Module.prototype._compile = compile;
    if (!changed && compiled.size === old.code.size && used.size === resolved.size) return counts;
    try {
      const watched = {};
      for (const [key, found] of used) {
        for (const p of [key.slice(0, key.indexOf('\0')), path.isAbsolute(found) ? path.dirname(found) : null]) {
          if (p && dirs.has(p)) watched[p] = dirs.get(p);
        }
      }
      const entries = [...compiled];
      const blobs = entries.map(([, c]) => c.data || c.script.createCachedData());
      writeCache(file, {
        resolved: [...used],
        watch: { install: installStamp, dirs: watched },
        code: entries.map(([name, c], i) => [name, c.hash, blobs[i].length]),
      }, blobs);
    } catch {
      // The server already listens: a cache not kept only makes the next start a normal one.
    }
    return counts;
  }

  return { file, finish, counts };
}

module.exports = { startModuleCache };
