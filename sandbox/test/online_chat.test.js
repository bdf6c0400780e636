'use strict';
// The chat inbox: connectors per branch, the list (newest message first, unread and folded search),
// one conversation and its newest messages, the triage changes with their events, the versions a
// status or note change carries, the refusals, and a customer's message arriving. Run: node --test test/online_chat.test.js (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient, allHeard } = require('../lib/test_client');

async function chatSocket(base, token, branch) {
  const socket = io(base, { auth: { branch, token, device: `chat-${branch}` }, transports: ['websocket'], reconnection: false });
  const heard = [];
  socket.onAny((event, payload) => heard.push({ event, payload }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return { socket, heard };
}

test('chat inbox', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const admin = await login('1234', 'admin');
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const ok = async (method, path, body, who = admin) => {
    const r = await call(method, path, body, who);
    assert.equal(r.status, 200, `${method} ${path} ${JSON.stringify(r.data)}`);
    return r.data;
  };
  const list = (query = '', who = admin) => ok('GET', `/api/omni/conversations?${query}`, undefined, who);
  const patch = (id, body, who = admin) => call('PATCH', `/api/omni/conversations/${id}`, body, who);

  await t.test('connectors per branch: Sala sends out through Messenger only, Quận 1 has none', async () => {
    const sala = await ok('GET', '/api/omni/capabilities');
    assert.equal(sala.connectors.facebook_messenger.outbound, true);
    assert.equal(sala.connectors.zalo_oa.outbound, false);
    assert.equal(sala.connectors.harasocial_chat, undefined);
    assert.deepEqual(await ok('GET', '/api/omni/capabilities', undefined, { token: admin.token, branch: 'q1' }), { connectors: {} });
    assert.deepEqual((await list('', { token: admin.token, branch: 'q1' })).rows, []);
  });

  await t.test('the list: newest message first, unread only, folded search, limit', async () => {
    const all = await list('limit=60&offset=0');
    assert.equal(all.total, 6);
    const times = all.rows.map((c) => Date.parse(c.last_message_at));
    assert.deepEqual(times, [...times].sort((a, b) => b - a));
    assert.ok(new Set(all.rows.map((c) => c.provider)).size >= 5);
    assert.ok(all.rows.every((c) => c.messages === undefined && c.branch_id === undefined));
    const unread = await list('unread=true');
    assert.deepEqual(unread.rows.map((c) => c.display_name), ['Nguyễn Thảo Vy', 'Trần Quốc Bảo', '']);
    assert.deepEqual((await list('unread=false')).total, 6);
    assert.deepEqual((await list(`q=${encodeURIComponent('quoc bao')}`)).rows.map((c) => c.external_user_id), ['zl-88201554']);
    assert.deepEqual((await list(`q=${encodeURIComponent('hạnh thong')}`)).rows.map((c) => c.display_name), ['Nguyễn Thảo Vy']);
    assert.equal((await list('limit=2')).rows.length, 2);
    assert.equal((await list('limit=2&offset=5')).rows.length, 1);
    assert.deepEqual(await list('limit=60&offset=0', manager), all); // a manager's overview reads it too
  });

  await t.test('one conversation and its newest messages, oldest first', async () => {
    const vy = (await list('q=vy')).rows[0];
    assert.deepEqual(await ok('GET', `/api/omni/conversations/${vy.id}`), vy);
    const msgs = await ok('GET', `/api/omni/conversations/${vy.id}/messages?limit=80`);
    assert.deepEqual(msgs.map((m) => m.direction), ['inbound', 'outbound', 'inbound']);
    assert.equal(msgs[2].body, vy.last_message);
    const newest = await ok('GET', `/api/omni/conversations/${vy.id}/messages?limit=2`);
    assert.deepEqual(newest, msgs.slice(1));
    assert.deepEqual(await ok('GET', `/api/omni/conversations/${vy.id}/messages?limit=5&before=${msgs[1].id}`), msgs.slice(0, 1));
  });

  await t.test('read, status and note: each change announced once to its branch; a repeat changes nothing', async () => {
    const sala = await chatSocket(base, admin.token, 'sala');
    const q1 = await chatSocket(base, admin.token, 'q1');
    t.after(() => { sala.socket.close(); q1.socket.close(); });
    const bao = (await list('q=bao')).rows[0];
    assert.equal(bao.unread_count, 2);

    const read = await patch(bao.id, { mark_read: true });
    assert.equal(read.status, 200);
    assert.equal(read.data.unread_count, 0);
    assert.equal(read.data.version, bao.version + 1);
    assert.equal((await patch(bao.id, { mark_read: true })).data.version, bao.version + 1);
    const resolved = await patch(bao.id, { status: 'resolved', version: read.data.version });
    assert.equal(resolved.data.status, 'resolved');
    const noted = await patch(bao.id, { note: '  Giao trước 7h  ', version: resolved.data.version });
    assert.equal(noted.data.note, 'Giao trước 7h');
    const same = await patch(bao.id, { note: 'Giao trước 7h', version: noted.data.version });
    assert.equal(same.status, 200);
    assert.equal(same.data.version, noted.data.version);
    assert.equal((await list('unread=true')).rows.some((c) => c.id === bao.id), false);

    await allHeard(base, sala.socket, q1.socket);
    const events = sala.heard.filter((h) => h.event === 'omni:conversation.updated');
    assert.deepEqual(events.map((h) => h.payload.change), ['mark_read', 'status', 'note']);
    assert.ok(events.every((h) => h.payload.conversation_id === bao.id && h.payload._rt.branch_id === 'sala'));
    assert.deepEqual(q1.heard.filter((h) => h.event.startsWith('omni:')), []);
  });

  await t.test('a status or note change needs the version read; a message coming in moves it', async () => {
    const vy = (await list('q=vy')).rows[0];
    for (const body of [{ status: 'closed' }, { note: 'Gọi lại' }]) {
      const missing = await patch(vy.id, body);
      assert.equal(missing.status, 428, JSON.stringify(body));
      assert.equal(missing.data.code, 'version_required');
    }
    const r = await call('POST', '/__sandbox/online/chat/incoming', { conversation_id: vy.id, body: 'Shop ơi?' });
    assert.equal(r.data.conversation.version, vy.version + 1);
    const stale = await patch(vy.id, { note: 'Gọi lại', version: vy.version });
    assert.equal(stale.status, 409);
    assert.equal(stale.data.code, 'stale_version');
    assert.equal(stale.data.current.last_message, 'Shop ơi?');
    assert.equal(stale.data.current.note, '');
    assert.equal((await patch(vy.id, { mark_read: true, version: vy.version })).status, 409);
    assert.equal((await list('q=vy')).rows[0].note, '');
  });

  await t.test('refusals change nothing', async () => {
    const vy = (await list('q=vy')).rows[0];
    const cases = [
      ['GET', '/api/omni/conversations', undefined, {}, 401],
      ['GET', '/api/omni/capabilities', undefined, { token: cashier.token }, 403], // no right to the inbox
      ['GET', '/api/omni/conversations', undefined, { token: cashier.token, branch: 'q1' }, 403],
      ['GET', '/api/omni/conversations?unread=yes', undefined, { token: admin.token }, 400],
      ['GET', '/api/omni/conversations?limit=0', undefined, { token: admin.token }, 400],
      ['GET', '/api/omni/conversations/omni-9999', undefined, { token: admin.token }, 404],
      ['GET', `/api/omni/conversations/${vy.id}`, undefined, { token: admin.token, branch: 'q1' }, 404], // another branch's
      ['GET', `/api/omni/conversations/${vy.id}/messages?before=msg-x`, undefined, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { mark_read: true }, { token: cashier.token }, 403],
      ['PATCH', `/api/omni/conversations/${vy.id}`, {}, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { mark_read: true, note: 'x' }, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { mark_read: false }, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { status: 'pending', version: vy.version }, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { note: 42, version: vy.version }, { token: admin.token }, 400],
      ['PATCH', `/api/omni/conversations/${vy.id}`, { note: 'x'.repeat(1001), version: vy.version }, { token: admin.token }, 400],
      ['PATCH', '/api/omni/conversations/omni-9999', { mark_read: true }, { token: admin.token }, 404],
    ];
    for (const [method, path, body, who, status] of cases) {
      const r = await call(method, path, body, who);
      assert.equal(r.status, status, `${method} ${path} ${JSON.stringify(body)} ${JSON.stringify(r.data)}`);
      assert.equal(typeof r.data.error, 'string');
    }
    assert.deepEqual((await list('q=vy')).rows[0], vy);
  });

  await t.test("a customer's message: unread, on top, settled conversations reopen, a new user starts one", async () => {
    const sala = await chatSocket(base, admin.token, 'sala');
    t.after(() => sala.socket.close());
    const incoming = (body) => call('POST', '/__sandbox/online/chat/incoming', body);
    const han = (await list(`q=${encodeURIComponent('ngoc han')}`)).rows[0];
    assert.equal(han.status, 'closed');
    const r = await incoming({ conversation_id: han.id, body: 'Shop ơi cho mình hỏi thêm' });
    assert.equal(r.status, 200, JSON.stringify(r.data));
    const top = (await list()).rows[0];
    assert.equal(top.id, han.id);
    assert.equal(top.unread_count, 1);
    assert.equal(top.status, 'open');
    assert.equal(top.last_message, 'Shop ơi cho mình hỏi thêm');

    const fresh = await incoming({ provider: 'Zalooa', external_user_id: 'zl-1', display_name: 'Khách mới', body: 'Xin chào' });
    assert.equal(fresh.data.conversation.provider, 'zalooa');
    assert.equal((await list()).total, 7);
    const again = await incoming({ provider: 'zalooa', external_user_id: 'zl-1', body: 'Còn đó không?' });
    assert.equal(again.data.conversation.id, fresh.data.conversation.id);
    assert.equal(again.data.conversation.unread_count, 2);

    for (const bad of [{ conversation_id: han.id }, { body: 'x' }, { conversation_id: 'omni-9999', body: 'x' }, { branch: 'nowhere', conversation_id: han.id, body: 'x' }]) {
      assert.notEqual((await incoming(bad)).status, 200, JSON.stringify(bad));
    }
    await allHeard(base, sala.socket);
    const events = sala.heard.filter((h) => h.event === 'omni:conversation.updated');
    assert.deepEqual(events.map((h) => h.payload.conversation_id), [han.id, fresh.data.conversation.id, fresh.data.conversation.id]);
    assert.equal(events[0].payload.change, 'message');

    const setq1 = await call('POST', '/__sandbox/online/chat/connectors', { branch: 'q1', connectors: { zalo_oa: { outbound: true } } });
    assert.equal(setq1.status, 200);
    assert.deepEqual(await ok('GET', '/api/omni/capabilities', undefined, { token: admin.token, branch: 'q1' }), { connectors: { zalo_oa: { outbound: true } } });
  });
});
