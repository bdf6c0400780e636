'use strict';
// The multi-channel chat inbox: the conversations customers hold with a branch over its messaging and
// marketplace channels, their messages, and each channel connector's right to send out. Sala has a
// mix across channels (Messenger may send out, the others only receive); Quận 1 has no channel yet.
// `incoming` is a channel delivering a customer's message, as its webhook would.
//
// A conversation carries a `version`, moved by every change (read, status, note, a message coming in).
// A status or note change carries the version it was read at (428 without, 409 with the conversation
// as it is now when another change came since); marking read overwrites nothing and may go without.

const { fail, fold, isObject, nowIso, versionRequired } = require('./util');

const MINUTE = 60 * 1000;
const STATUSES = ['open', 'pending', 'resolved', 'closed'];
// What staff may set from the inbox ("pending" is the server's own).
const SETTABLE = ['open', 'resolved', 'closed'];
const NOTE_MAX = 1000;
const BODY_MAX = 2000;

// The connector each provider's conversations go through.
const CONNECTOR_OF = {
  facebook: 'facebook_messenger',
  instagram: 'instagram_messaging',
  zalooa: 'zalo_oa',
  shopee: 'shopee_shop',
  tiktokshop: 'tiktok_shop',
  haravan: 'harasocial_chat',
};

const SEED_CONNECTORS = {
  sala: {
    facebook_messenger: { outbound: true, status: 'active' },
    instagram_messaging: { outbound: false, status: 'active' },
    zalo_oa: { outbound: false, status: 'pending_review' },
    shopee_shop: { outbound: false, status: 'active' },
    tiktok_shop: { outbound: false, status: 'active' },
  },
  q1: {},
};

// [provider, display name, channel user id, status, note, [[direction, body, minutes ago]...], unread]
const SEEDS = [
  ['facebook', 'Nguyễn Thảo Vy', 'fb-10458821', 'open', '', [
    ['inbound', 'Chào shop, cà phê hạt Robusta 250g còn hàng không ạ?', 42],
    ['outbound', 'Dạ còn ạ, chị muốn lấy mấy gói ạ?', 40],
    ['inbound', 'Cho mình 2 gói, giao về Hạnh Thông được không?', 6],
  ], 1],
  ['zalooa', 'Trần Quốc Bảo', 'zl-88201554', 'open', 'Khách quen, hay đặt buổi sáng', [
    ['inbound', 'Mai 7h shop giao giúp 10 ly cà phê sữa đá nhé', 15],
    ['inbound', 'Gửi về văn phòng ở Lê Văn Việt', 14],
  ], 2],
  ['shopee', 'lethu_hn', 'sp-55120987', 'pending', '', [
    ['inbound', 'Đơn của mình đã giao cho đơn vị vận chuyển chưa shop?', 75],
    ['outbound', 'Dạ đơn đã bàn giao SPX, mai bạn nhận được ạ.', 70],
  ], 0],
  ['instagram', 'Phạm Gia Huy', 'ig-gh.pham', 'resolved', '', [
    ['inbound', 'Ly giữ nhiệt có màu đen không shop?', 60 * 5],
    ['outbound', 'Dạ có màu đen và be ạ.', 60 * 5 - 3],
    ['inbound', 'Ok cảm ơn shop', 60 * 5 - 1],
  ], 0],
  ['tiktokshop', '', 'tt-7702214', 'open', '', [
    ['inbound', 'Combo quà Tết còn không ạ?', 60 * 26],
  ], 1],
  ['facebook', 'Võ Ngọc Hân', 'fb-20331907', 'closed', 'Đã hoàn tiền đơn lỗi', [
    ['inbound', 'Hộp trà bị móp khi nhận', 60 * 48],
    ['outbound', 'Shop xin lỗi chị, shop hoàn tiền ngay ạ.', 60 * 47],
  ], 0],
];

class OnlineChat {
  constructor(state, pos) {
    this.state = state;
    this.pos = pos;
    state.onReset(() => this.reset());
  }

  reset() {
    this.seq = 0;
    this.messageSeq = 0;
    this.conversations = [];
    this.connectors = JSON.parse(JSON.stringify(SEED_CONNECTORS));
    const now = Date.now();
    for (const [provider, name, userId, status, note, messages, unread] of SEEDS) {
      const c = this.create('sala', provider, userId, name);
      c.status = status;
      c.note = note;
      for (const [direction, body, ago] of messages) this.push(c, direction, body, new Date(now - ago * MINUTE).toISOString());
      c.unread_count = unread;
      c.version = 1;
    }
  }

  create(branchId, provider, userId, name) {
    this.seq += 1;
    const c = {
      id: `omni-${String(this.seq).padStart(4, '0')}`, branch_id: branchId, provider,
      connector: CONNECTOR_OF[provider] || provider, display_name: name, external_user_id: userId,
      status: 'open', note: '', unread_count: 0, last_message: '', last_message_at: null, updated_at: nowIso(),
      version: 1, messages: [],
    };
    this.conversations.push(c);
    return c;
  }

  push(c, direction, body, at) {
    this.messageSeq += 1;
    c.messages.push({ id: `msg-${this.messageSeq}`, direction, body, sent_at: at });
    c.last_message = body;
    c.last_message_at = at;
    c.updated_at = at;
  }

  row(c) {
    const { messages, branch_id: _b, ...rest } = c;
    return rest;
  }

  mine(branchId, id) {
    const c = this.conversations.find((x) => x.id === id && x.branch_id === branchId);
    if (!c) fail(404, `Không tìm thấy hội thoại ${id}`);
    return c;
  }

  capabilities(branchId) {
    return { connectors: JSON.parse(JSON.stringify(this.connectors[branchId] || {})) };
  }

  // Newest message first; `q` matches the name, the channel user id and the last message, accents aside.
  list(branchId, { unread = false, q = '', limit = 50, offset = 0 }) {
    const words = fold(q).split(/\s+/).filter(Boolean);
    const rows = this.conversations.filter((c) => {
      if (c.branch_id !== branchId) return false;
      if (unread && !(c.unread_count > 0)) return false;
      const hay = fold([c.display_name, c.external_user_id, c.last_message].join(' '));
      return words.every((w) => hay.includes(w));
    }).sort((a, b) => Date.parse(b.last_message_at || 0) - Date.parse(a.last_message_at || 0));
    return { rows: rows.slice(offset, offset + limit).map((c) => this.row(c)), total: rows.length, limit, offset };
  }

  find(branchId, id) { return this.row(this.mine(branchId, id)); }

  // The newest `limit` messages (before a message id when given), oldest first.
  messages(branchId, id, { limit = 50, before = '' }) {
    const c = this.mine(branchId, id);
    let upto = c.messages.length;
    if (before) {
      const i = c.messages.findIndex((m) => m.id === before);
      if (i < 0) fail(400, `"before" không phải tin nhắn của hội thoại: ${before}`);
      upto = i;
    }
    return c.messages.slice(Math.max(0, upto - limit), upto);
  }

  // One change per request: {"mark_read": true}, {"status"} or {"note"}, with the `version` read.
  update(branchId, id, body) {
    if (!isObject(body)) fail(400, 'Cần một đối tượng JSON');
    const keys = Object.keys(body).filter((k) => k !== 'version');
    if (keys.length !== 1 || !['mark_read', 'status', 'note'].includes(keys[0])) {
      fail(400, 'Gửi đúng một trong "mark_read", "status" hoặc "note"');
    }
    const c = this.mine(branchId, id);
    const key = keys[0];
    if (key !== 'mark_read' || body.version !== undefined) {
      versionRequired(body.version, c.version, this.row(c), 'Hội thoại');
    }
    if (key === 'mark_read') {
      if (body.mark_read !== true) fail(400, '"mark_read" phải là true');
      if (c.unread_count === 0) return this.row(c);
      c.unread_count = 0;
    } else if (key === 'status') {
      if (!SETTABLE.includes(body.status)) fail(400, `"status" phải là một trong ${SETTABLE.join(', ')}`);
      if (c.status === body.status) return this.row(c);
      c.status = body.status;
    } else {
      if (typeof body.note !== 'string') fail(400, '"note" phải là chuỗi');
      const note = body.note.trim();
      if (Array.from(note).length > NOTE_MAX) fail(400, `Ghi chú tối đa ${NOTE_MAX} ký tự`);
      if (c.note === note) return this.row(c);
      c.note = note;
    }
    c.updated_at = nowIso();
    this.announce(c, key);
    return this.row(c);
  }

  // A customer writes in: to the conversation named, else to the one of that channel user (a new one
  // when there is none). It counts as unread and reopens a conversation that was settled.
  incoming(branchId, b) {
    const body = typeof b.body === 'string' ? b.body.trim() : '';
    if (!body) fail(400, '"body" là bắt buộc');
    if (Array.from(body).length > BODY_MAX) fail(400, `"body" tối đa ${BODY_MAX} ký tự`);
    let c;
    if (b.conversation_id !== undefined) {
      c = this.mine(branchId, String(b.conversation_id));
    } else {
      const provider = String(b.provider || '').toLowerCase();
      const userId = String(b.external_user_id || '').trim();
      if (!provider || !userId) fail(400, 'Cần "conversation_id", hoặc "provider" và "external_user_id"');
      c = this.conversations.find((x) => x.branch_id === branchId && x.provider === provider && x.external_user_id === userId)
        || this.create(branchId, provider, userId, String(b.display_name || ''));
    }
    this.push(c, 'inbound', body, nowIso());
    c.unread_count += 1;
    if (c.status === 'resolved' || c.status === 'closed') c.status = 'open';
    this.announce(c, 'message');
    return this.row(c);
  }

  setConnectors(branchId, connectors) {
    if (!isObject(connectors)) fail(400, '"connectors" phải là đối tượng');
    this.connectors[branchId] = JSON.parse(JSON.stringify(connectors));
    return this.capabilities(branchId);
  }

  announce(c, change) {
    c.version += 1;
    this.pos.emit(c.branch_id, 'omni:conversation.updated', {
      conversation_id: c.id, provider: c.provider, change, unread_count: c.unread_count, status: c.status,
      last_message_at: c.last_message_at,
    });
  }
}

const instances = new WeakMap();
// One inbox per sandbox (the routes and the control routes share it).
function onlineChatOf(state, pos) {
  let chat = instances.get(state);
  if (!chat) {
    chat = new OnlineChat(state, pos);
    instances.set(state, chat);
  }
  return chat;
}

// Control routes: a customer's message arriving, and a branch's connectors set as a test needs them.
function addOnlineChatControls(r, state, pos, { handle, branchOf }) {
  // {"branch"?, "body", "conversation_id" | "provider" + "external_user_id" (+ "display_name")}: the
  // message arrives, the branch hears "omni:conversation.updated".
  r.post('/online/chat/incoming', handle((b) => ({ ok: true, conversation: onlineChatOf(state, pos).incoming(branchOf(b), b) })));
  // {"branch"?, "connectors": {key: {"outbound"}}}: the branch's connectors from now on.
  r.post('/online/chat/connectors', handle((b) => ({ ok: true, ...onlineChatOf(state, pos).setConnectors(branchOf(b), b.connectors) })));
}

module.exports = { onlineChatOf, addOnlineChatControls, STATUSES, CONNECTOR_OF };
