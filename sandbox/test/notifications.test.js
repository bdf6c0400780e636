'use strict';
// The notification settings' side of the app settings: both keys saved together without a PIN by a
// user who may edit settings, read back whole; a malformed key refuses the whole request and stores
// nothing. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');

async function start() {
  const { base, stop } = await startTestSandbox();
  const call = async (method, path, body, token) => {
    const headers = { 'content-type': 'application/json', 'x-branch-id': 'sala' };
    if (token) headers['x-auth-token'] = token;
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    return { status: res.status, data: await res.json() };
  };
  const login = async (username, pin) => {
    const r = await call('POST', '/api/login', { username, pin, branch_id: 'sala' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    return r.data.token;
  };
  return { call, login, stop };
}

const sounds = {
  enabled: true,
  volume: 0.67,
  events: {
    online_order: { enabled: true, sound: 'Doorbell' },
    table_order: { enabled: true, sound: 'Information_Bell' },
    staff_call: { enabled: false, sound: 'Alarmed' },
    payment: { enabled: true, sound: 'Beeper' },
    kds_new_order: { enabled: true, sound: 'Beeper' },
  },
};
const routing = {
  roles: { fnb_order: ['cashier', 'kitchen'], online_order: [], inventory: ['owner'], invoice: ['manager'] },
  overrides: { 'u-thungan': { inventory: true, invoice: false } },
};

test('notification settings in the app settings document', async (t) => {
  const { call, login, stop } = await start();
  t.after(stop);
  const manager = await login('quanly.hoa', '8642');
  const cashier = await login('thungan.lan', '1357');
  const stored = async () => {
    const doc = (await call('GET', '/api/settings/app', undefined, manager)).data;
    return { sounds: doc.notification_sound_config, routing: doc.notification_routing_config };
  };

  await t.test('the seed has both keys', async () => {
    const seed = await stored();
    assert.equal(seed.sounds.volume, 0.8);
    assert.deepEqual(Object.keys(seed.routing.roles).sort(), ['fnb_order', 'inventory', 'invoice', 'online_order']);
  });

  await t.test('a manager saves both keys without a PIN; the reply and a read carry them', async () => {
    const r = await call('POST', '/api/settings/app', { notification_sound_config: sounds, notification_routing_config: routing }, manager);
    assert.equal(r.status, 200, JSON.stringify(r.data));
    assert.deepEqual(r.data.notification_sound_config, sounds);
    assert.deepEqual(await stored(), { sounds, routing });
    // The other keys stay.
    assert.equal((await call('GET', '/api/settings/app', undefined, manager)).data.ipad_staff_pin, '2580');
  });

  const refused = [
    ['a sound config that is a text', { notification_sound_config: 'on' }, 'notification_sound_config'],
    ['a volume above 1', { notification_sound_config: { volume: 1.5 } }, 'volume'],
    ['a volume as text', { notification_sound_config: { volume: '0.5' } }, 'volume'],
    ['a switch as text', { notification_sound_config: { enabled: '1' } }, 'enabled'],
    ['an unknown event', { notification_sound_config: { events: { siren: { sound: 'Glass' } } } }, 'siren'],
    ['a sound that is a path', { notification_sound_config: { events: { payment: { sound: '../package' } } } }, '../package'],
    ['roles not a map', { notification_routing_config: { roles: ['cashier'] } }, 'roles'],
    ['an unknown category', { notification_routing_config: { roles: { alarms: ['cashier'] } } }, 'alarms'],
    ['a role list with a blank', { notification_routing_config: { roles: { invoice: ['manager', ' '] } } }, 'invoice'],
    ['an override as "1"', { notification_routing_config: { overrides: { 'u-thungan': { invoice: '1' } } } }, 'u-thungan'],
  ];
  for (const [name, body, named] of refused) {
    await t.test(`refused, nothing stored: ${name}`, async () => {
      const before = await stored();
      // The valid key sent beside it is not stored either.
      const full = {
        notification_sound_config: body.notification_sound_config || { ...sounds, volume: 0.1 },
        notification_routing_config: body.notification_routing_config || { ...routing, overrides: {} },
      };
      const r = await call('POST', '/api/settings/app', full, manager);
      assert.equal(r.status, 400, JSON.stringify(r.data));
      assert.ok(r.data.error.includes(named), r.data.error);
      assert.deepEqual(await stored(), before);
    });
  }

  await t.test('a cashier may not change them', async () => {
    const r = await call('POST', '/api/settings/app', { notification_sound_config: { ...sounds, enabled: false } }, cashier);
    assert.equal(r.status, 403);
    assert.equal((await stored()).sounds.enabled, true);
  });

  await t.test('without a token: 401', async () => {
    const r = await call('POST', '/api/settings/app', { notification_sound_config: sounds });
    assert.equal(r.status, 401);
  });
});
