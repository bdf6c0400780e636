'use strict';
// The print template designer's auto-save: one kind's template, the print language and the media of
// the kind go into `print_config` of the app settings; the answer is the whole stored configuration.

const { fail, bodyOf, isObject } = require('../lib/util');
const { can } = require('../lib/pos');

const KINDS = new Set(['bill', 'kitchen_ticket', 'cup_label', 'product_label']);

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

    const settings = state.data.settings;
    const config = isObject(settings.print_config) ? settings.print_config : {};
    config.templates = isObject(config.templates) ? config.templates : {};
    config.templates[kind] = body.template;
    // Never set, the designer sends "": the stored language stays.
    if (body.printLang) config.printLang = body.printLang;
    if (kind === 'bill' && isObject(body.bill)) config.bill = body.bill;
    if (kind !== 'bill' && isObject(body.labels)) config.labels = body.labels;
    settings.print_config = config;
    pos.emitAll('settings:updated', { keys: ['print_config'] });
    res.json({ ok: true, print_config: config });
  });
}

module.exports = { register };
