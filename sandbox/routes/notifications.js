'use strict';
// The notification settings of the app settings document: `notification_sound_config` (master switch,
// volume, a switch and a sound per event) and `notification_routing_config` (the roles that receive
// each category of notice, per-staff overrides). They are written through POST /settings/app
// (routes/catalogue.js), which asks the checks registered here in `ctx.settingsChecks`, so a malformed
// configuration is refused with a 400 and nothing of the request is stored. No PIN: any user with
// `settings.edit` may change them.

const { fail, isObject } = require('../lib/util');

const SOUND_EVENTS = ['online_order', 'table_order', 'staff_call', 'payment', 'kds_new_order'];
const CATEGORIES = ['fnb_order', 'online_order', 'inventory', 'invoice'];
// A sound id names a file under /assets/sounds/notifications: a plain name, never a path.
const SOUND_ID = /^[A-Za-z0-9_-]{1,80}$/;

const has = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

function checkSoundConfig(v) {
  const key = 'notification_sound_config';
  if (!isObject(v)) fail(400, `"${key}" phải là đối tượng`);
  if (has(v, 'enabled') && typeof v.enabled !== 'boolean') fail(400, `"${key}.enabled" phải là true hoặc false`);
  if (has(v, 'volume') && (typeof v.volume !== 'number' || !(v.volume >= 0 && v.volume <= 1))) {
    fail(400, `"${key}.volume" phải là số từ 0 đến 1`);
  }
  if (!has(v, 'events')) return;
  if (!isObject(v.events)) fail(400, `"${key}.events" phải là đối tượng`);
  for (const [event, entry] of Object.entries(v.events)) {
    if (!SOUND_EVENTS.includes(event)) fail(400, `Sự kiện "${event}" không hợp lệ`);
    if (!isObject(entry)) fail(400, `"${key}.events.${event}" phải là đối tượng`);
    if (has(entry, 'enabled') && typeof entry.enabled !== 'boolean') fail(400, `"${key}.events.${event}.enabled" phải là true hoặc false`);
    if (has(entry, 'sound') && (typeof entry.sound !== 'string' || !SOUND_ID.test(entry.sound))) {
      fail(400, `Âm "${entry.sound}" của sự kiện "${event}" không hợp lệ`);
    }
  }
}

function checkRoutingConfig(v) {
  const key = 'notification_routing_config';
  if (!isObject(v)) fail(400, `"${key}" phải là đối tượng`);
  if (has(v, 'roles')) {
    if (!isObject(v.roles)) fail(400, `"${key}.roles" phải là đối tượng`);
    for (const [category, roles] of Object.entries(v.roles)) {
      if (!CATEGORIES.includes(category)) fail(400, `Loại thông báo "${category}" không hợp lệ`);
      if (!Array.isArray(roles) || roles.some((r) => typeof r !== 'string' || !r.trim())) {
        fail(400, `"${key}.roles.${category}" phải là danh sách vai trò`);
      }
    }
  }
  if (has(v, 'overrides')) {
    if (!isObject(v.overrides)) fail(400, `"${key}.overrides" phải là đối tượng`);
    for (const [user, map] of Object.entries(v.overrides)) {
      if (!isObject(map)) fail(400, `"${key}.overrides.${user}" phải là đối tượng`);
      for (const [category, on] of Object.entries(map)) {
        if (!CATEGORIES.includes(category)) fail(400, `Loại thông báo "${category}" không hợp lệ`);
        if (typeof on !== 'boolean') fail(400, `"${key}.overrides.${user}.${category}" phải là true hoặc false`);
      }
    }
  }
}

function register(router, ctx) {
  ctx.settingsChecks = {
    ...(ctx.settingsChecks || {}),
    notification_sound_config: checkSoundConfig,
    notification_routing_config: checkRoutingConfig,
  };
}

module.exports = { register, checkSoundConfig, checkRoutingConfig };
