'use strict';
// The updater's manifest and its report of a finished update.

const { fail, bodyOf, integer, text } = require('../lib/util');

function register(router, ctx) {
  const { pos } = ctx;

  router.get('/app/version', (req, res) => {
    const platform = String(req.query.platform || '').trim().toLowerCase();
    if (!platform) fail(400, 'Thiếu "platform"');
    const m = pos.appVersion[platform];
    if (!m) return res.json({ platform, available: false, buildNumber: 0 });
    res.json({ platform, ...m });
  });

  router.post('/app/update-event', ctx.requireAuth, (req, res) => {
    const body = bodyOf(req);
    const event = {
      fromBuild: integer(body, 'fromBuild', { required: true, min: 0 }),
      toBuild: integer(body, 'toBuild', { required: true, min: 0 }),
      version: text(body, 'version', { required: true }),
      key: text(body, 'key', { required: true, allowEmpty: false }),
      user_id: req.user.id,
      at: new Date().toISOString(),
    };
    if (event.toBuild <= event.fromBuild) fail(400, '"toBuild" phải lớn hơn "fromBuild"');
    // The same report twice (a retried sign-in) is recorded once.
    if (!pos.updateEvents.some((e) => e.key === event.key)) pos.updateEvents.push(event);
    res.json({ ok: true });
  });
}

module.exports = { register };
