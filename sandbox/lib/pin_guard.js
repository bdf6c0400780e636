'use strict';
// The PIN lock-out, as a careful server keeps it, for every route that takes a PIN: counted per
// signed-in account (or the name a sign-in tries) and device. After 5 wrong PINs every try is refused with 429 for 30 s (the
// right PIN too), and the wait doubles after each further five; a right PIN starts the counts again.
// Replies say how a PIN fared in "X-Pin-Check" (right / wrong / locked) and, when a wait began or runs, in
// "Retry-After" (seconds). Tests move its clock on with /__sandbox/pin-locks/pass {"ms"}.
//
// Routes that look PINs up through `pos.pinHolder` are counted by `pinContext()`, which follows each
// request; the others call `check()` themselves.

const { AsyncLocalStorage } = require('async_hooks');
const { fail } = require('./util');

const FREE_TRIES = 5;
const FIRST_WAIT_MS = 30000;

const guards = new WeakMap();
const requests = new AsyncLocalStorage();

const waitAfter = (failures) => (failures >= FREE_TRIES && failures % FREE_TRIES === 0
  ? FIRST_WAIT_MS * 2 ** Math.min(failures / FREE_TRIES - 1, 16) : 0);

// "30 giây", "1 phút", "2 phút 30 giây", "1 giờ 4 phút".
function waitInWords(seconds) {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = seconds % 60;
  const parts = [];
  if (h) parts.push(`${h} giờ`);
  if (m) parts.push(`${m} phút`);
  if (s || !parts.length) parts.push(`${s} giây`);
  return parts.join(' ');
}

const lockedMessage = (seconds) => `Nhập sai quá nhiều lần, vui lòng thử lại sau ${waitInWords(seconds)}`;

// Whose tries these are: the signed-in account (or the name a sign-in tried), and the device.
function keysOf(req, account) {
  const who = account !== undefined ? String(account) : (req.user ? `user:${req.user.id}` : '');
  const device = String(req.get('x-device-id') || '').trim();
  const branch = req.branchId || '';
  return [`${branch}|${who}|${device}`];
}

function makeGuard() {
  let entries = new Map(); // key -> {failures, until}
  let skewMs = 0;
  const now = () => Date.now() + skewMs;
  const entry = (key) => entries.get(key) || { failures: 0, until: 0 };
  // Seconds left of the longest wait among the keys; 0 when a PIN may be tried.
  const waitLeft = (keys) => Math.max(0, ...keys.map((k) => Math.ceil((entry(k).until - now()) / 1000)));

  const guard = {
    reset() { entries = new Map(); skewMs = 0; },
    pass(ms) { skewMs += ms; },
    // Refuses with 429 while the keys wait.
    refuseWhileLocked(req, keys) {
      const seconds = waitLeft(keys);
      if (seconds > 0) {
        if (req.res) req.res.set({ 'Retry-After': String(seconds), 'X-Pin-Check': 'locked' });
        fail(429, lockedMessage(seconds), { code: 'pin_locked', retry_after_s: seconds });
      }
    },
    // A try's outcome; a wrong one that begins a wait says so in "Retry-After".
    settle(req, keys, right) {
      if (req.res && !req.res.headersSent) req.res.set('X-Pin-Check', right ? 'right' : 'wrong');
      if (right) {
        for (const k of keys) entries.delete(k);
        return;
      }
      for (const k of keys) {
        const e = entry(k);
        e.failures += 1;
        const wait = waitAfter(e.failures);
        if (wait) e.until = Math.max(e.until, now() + wait);
        entries.set(k, e);
      }
      const seconds = waitLeft(keys);
      if (seconds > 0 && req.res && !req.res.headersSent) req.res.set('Retry-After', String(seconds));
    },
    // Checks `pin` against `wanted` for the account and device of `req`; refuses (403 or 429) or
    // returns. `account` names whose tries these are when no one is signed in (a sign-in).
    check(req, pin, wanted, wrongMessage, account) {
      const keys = keysOf(req, account);
      guard.refuseWhileLocked(req, keys);
      const ctx = requests.getStore();
      if (ctx && ctx.req === req) ctx.settled = true;
      const right = !!wanted && pin === wanted;
      guard.settle(req, keys, right);
      if (!right) fail(403, wrongMessage);
    },
  };
  return guard;
}

// The guard of one sandbox (its state), made on first use and emptied by every reset.
function pinGuardOf(state) {
  let guard = guards.get(state);
  if (!guard) {
    guard = makeGuard();
    guards.set(state, guard);
    state.onReset(() => guard.reset());
  }
  return guard;
}

// Middleware: follows the request, so that PIN look-ups deep in the routes count towards the
// lock-out. One request is one try, however many look-ups it makes (a PIN that holds either of
// two rights is right); it is settled as the reply goes out.
function pinContext(state) {
  return (req, res, next) => {
    const ctx = { req, tried: false, matched: false, settled: false };
    const writeHead = res.writeHead;
    res.writeHead = function settleFirst(...args) {
      if (ctx.tried && !ctx.settled) {
        ctx.settled = true;
        pinGuardOf(state).settle(req, keysOf(req), ctx.matched);
      }
      return writeHead.apply(this, args);
    };
    requests.run(ctx, next);
  };
}

// Called by every PIN look-up: refuses while the request's account and device wait, and records
// whether this PIN was right. Outside a request (seeding, tests) it does nothing.
function pinLookedUp(state, pin, found) {
  const ctx = requests.getStore();
  if (!ctx || typeof pin !== 'string' || !pin) return;
  if (!ctx.tried) pinGuardOf(state).refuseWhileLocked(ctx.req, keysOf(ctx.req));
  ctx.tried = true;
  ctx.matched = ctx.matched || !!found;
}

module.exports = { pinGuardOf, pinContext, pinLookedUp, keysOf, waitAfter, waitInWords, lockedMessage, FIRST_WAIT_MS };
