'use strict';
// The guest-device PIN lock-out, as a careful server keeps it: per branch and device, after 5 wrong
// PINs every try is refused with 429 for 30 s (the right PIN too), and the wait doubles after each
// further five; a right PIN starts the count again. Tests move its clock on with the control route
// /__sandbox/pin-locks/pass {"ms"} instead of waiting.

const { fail } = require('./util');

const FREE_TRIES = 5;
const FIRST_WAIT_MS = 30000;

const guards = new WeakMap();

const waitAfter = (failures) => (failures >= FREE_TRIES && failures % FREE_TRIES === 0
  ? FIRST_WAIT_MS * 2 ** Math.min(failures / FREE_TRIES - 1, 16) : 0);

function makeGuard() {
  let entries = new Map(); // branch|device -> {failures, until}
  let skewMs = 0;
  const now = () => Date.now() + skewMs;
  return {
    reset() { entries = new Map(); skewMs = 0; },
    pass(ms) { skewMs += ms; },
    // Checks `pin` against `wanted` for the device of `req`; refuses (403 or 429) or returns.
    check(req, pin, wanted, wrongMessage) {
      const device = String(req.get('x-device-id') || '').trim() || `user:${req.user ? req.user.id : ''}`;
      const key = `${req.branchId}|${device}`;
      const entry = entries.get(key) || { failures: 0, until: 0 };
      const left = entry.until - now();
      if (left > 0) {
        const seconds = Math.ceil(left / 1000);
        fail(429, `Nhập sai quá nhiều lần, vui lòng thử lại sau ${seconds} giây`, { code: 'pin_locked', retry_after_s: seconds });
      }
      if (!wanted || pin !== wanted) {
        entry.failures += 1;
        const wait = waitAfter(entry.failures);
        if (wait) entry.until = now() + wait;
        entries.set(key, entry);
        fail(403, wrongMessage);
      }
      entries.delete(key);
    },
  };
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

module.exports = { pinGuardOf, waitAfter, FIRST_WAIT_MS };
