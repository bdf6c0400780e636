'use strict';
// The print template designer's auto-save: one kind's template, the print language and the media of
// the kind go into `print_config` of the app settings; the answer is the whole stored configuration.
// `print_config.revision` counts its saves: a save that names the revision it was made from
// (`base_revision`) is refused with 409 and the current configuration when another save came first,
// so a late or second owner's save never lands over a newer one unseen.

const { fail, bodyOf, isObject, requireVersion } = require('../lib/util');
const { can } = require('../lib/pos');

const KINDS = new Set(['bill', 'kitchen_ticket', 'cup_label', 'product_label']);

const revisionOf = (config) => (Number.isInteger(config.revision) ? config.revision : 0);

function register(router, ctx) {
  const { state, pos, staff } = ctx;

  router.post('/templates/auto-save', staff, (req, res) => {
    const body = bodyOf(req);
    if (!can(req.user, 'settings.edit')) fail(403, 'Tài khoản không có quyền sửa mẫu in');
    const kind = typeof body.kind === 'string' ? body.kind : '';
    if (!KINDS.has(kind)) fail(400, '"kind" phải là bill, kitchen_ticket, cup_label hoặc product_label');
    if (!isObject(body.template)) fail(400, '"template" phải là đối tượng');
    if (body.printLang !== undefined && body.printLang !== null && typeof body.printLang !== 'string') {
      fail(400, '"printLang" phải là chuỗi');
    }
    for (const key of ['bill', 'labels']) {
      if (body[key] !== undefined && body[key] !== null && !isObject(body[key])) fail(400, `"${key}" phải là đối tượng`);
    }
    const base = body.base_revision;
    if (base !== undefined && base !== null && !(Number.isInteger(base) && base >= 0)) {
      fail(400, '"base_revision" phải là số nguyên không âm');
    }
    const media = body[kind === 'bill' ? 'bill' : 'labels'];
    if (isObject(media) && media.copies !== undefined && media.copies !== null) {
      const copies = Number(media.copies);
      if (!/^\d+$/.test(String(media.copies).trim()) || copies < 1 || copies > 99) fail(400, 'Số bản phải từ 1 đến 99');
    }

    const settings = state.data.settings;
    const config = isObject(settings.print_config) ? settings.print_config : {};
    requireVersion(base, revisionOf(config), config, 'Cấu hình in');
    config.templates = isObject(config.templates) ? config.templates : {};
    config.templates[kind] = body.template;
    // Never set, the designer sends "": the stored language stays.
    if (body.printLang) config.printLang = body.printLang;
    if (kind === 'bill' && isObject(body.bill)) config.bill = body.bill;
    if (kind !== 'bill' && isObject(body.labels)) config.labels = body.labels;
    config.revision = revisionOf(config) + 1;
    settings.print_config = config;
    pos.emitAll('settings:updated', { keys: ['print_config'] });
    res.json({ ok: true, print_config: config });
  });
}

module.exports = { register };
