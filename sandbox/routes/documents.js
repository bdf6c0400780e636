'use strict';
// The document library's archive of imported spreadsheets: every file a warehouse or purchase form
// imports is stored here first (with who sent it, from which screen, and when), and the form applies
// its rows only after this answered. The same bytes in one branch are one document. A repeat with the same Idempotency-Key gets the first answer
// (lib/idempotency.js), so a retry after a lost reply does not store the file twice.
//
// The library lists a branch's documents (imports and the files the server filed itself, such as
// expense receipt photos), serves their bytes and deletes one under a manager's PIN. A delete needs
// its Idempotency-Key (400 without), so a repeat after a lost reply gets the first answer rather than
// "not found". Changes emit "document:new" and "document:updated".

const crypto = require('crypto');
const { fail, bodyOf, text, fold } = require('../lib/util');
const { can } = require('../lib/pos');
const { pinGuardOf } = require('../lib/pin_guard');
const { requireKey } = require('../lib/idempotency');
const { encodePng } = require('../lib/png');

const MAX_BYTES = 20 * 1024 * 1024;
const MIME_TYPES = new Set([
  'text/csv',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
]);

// A one-page PDF with a line of text: enough for a viewer to open.
function tinyPdf(line) {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    null,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const stream = `BT /F1 16 Tf 30 100 Td (${line}) Tj ET`;
  objects[3] = `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`;
  let out = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((o, i) => { offsets.push(out.length); out += `${i + 1} 0 obj\n${o}\nendobj\n`; });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// Their bytes never change: drawn once per process, not at every reset.
let seedBytes = null;

// Files the server filed itself at Sala: a receipt photo of an expense, a training handout, and a
// file carried over from older data whose content is gone.
function seedDocuments(now) {
  seedBytes ||= {
    receipt: encodePng(48, 64, (x, y) => (y % 8 === 0 ? [90, 90, 90] : [250, 247, 239])),
    handout: tinyPdf('Quy trinh mo ca - dong ca'),
  };
  const { receipt, handout } = seedBytes;
  const at = (hoursAgo) => new Date(now - hoursAgo * 3600000).toISOString();
  const file = (id, over, bytes) => ({
    id, branch_id: 'sala', kind: 'server', mime_type: 'application/octet-stream', size: bytes ? bytes.length : 0,
    data: bytes ? bytes.toString('base64') : null, ...over,
  });
  return [
    file('doc-seed-receipt', {
      original_name: 'hoa-don-dien-02-2026.png', mime_type: 'image/png', category: 'Chi phí',
      source_screen: 'Chi phí', uploaded_by_name: 'Nguyễn Thị Hằng', created_at: at(30),
    }, receipt),
    file('doc-seed-handout', {
      original_name: 'Quy trình mở ca - đóng ca.pdf', mime_type: 'application/pdf', category: 'Đào tạo',
      source_screen: 'Tài liệu nội bộ', uploaded_by_name: 'Admin', created_at: at(72),
    }, handout),
    file('doc-seed-legacy', {
      original_name: '', name: 'bang-gia-2024.xlsx', category: '', source: 'Dữ liệu cũ', status: 'missing',
      is_legacy: true, created_at: at(24 * 400),
    }, null),
  ];
}

function register(router, ctx) {
  const { state, staff } = ctx;
  const guard = pinGuardOf(state);
  // Server-filed documents live beside the imports (state.data.documents, which the imports own).
  state.onReset((s) => { s.serverDocuments = seedDocuments(Date.now()); });

  const userName = (id) => {
    const u = ctx.pos.user(id);
    return u ? (u.full_name || u.name || u.username || '') : '';
  };
  const branchDocs = (branchId) => [...(state.data.documents || []), ...state.serverDocuments]
    .filter((x) => x.branch_id === branchId);
  const entryOf = (x) => ({
    id: x.id,
    original_name: x.original_name || '',
    name: x.name || x.original_name || '',
    mime_type: x.mime_type,
    file_size: x.size,
    uploaded_at: x.created_at,
    uploader_name: x.uploaded_by_name || userName(x.uploaded_by),
    source_screen: x.source_screen || '',
    source: x.source || '',
    category: x.category || (x.kind === 'import' ? 'Import' : ''),
    status: x.status || 'ok',
    is_legacy: x.is_legacy === true,
  });
  const docOrFail = (req) => {
    const doc = branchDocs(req.branchId).find((x) => x.id === req.params.id);
    if (!doc) fail(404, 'Không tìm thấy tài liệu');
    return doc;
  };

  // Newest first; `q` matches the name, source, category or sender, accents and case aside.
  router.get('/documents/files', staff, (req, res) => {
    const q = fold(String(req.query.q || '').trim());
    const files = branchDocs(req.branchId).map(entryOf)
      .filter((e) => !q || fold([e.original_name, e.name, e.source_screen, e.source, e.category, e.uploader_name].join(' ')).includes(q))
      .sort((a, b) => String(b.uploaded_at).localeCompare(String(a.uploaded_at)));
    res.json({ files, total: files.length });
  });

  router.get('/documents/files/:id/download', staff, (req, res) => {
    const doc = docOrFail(req);
    if (!doc.data || doc.status === 'missing') fail(404, 'File không còn trên máy chủ');
    const bytes = Buffer.from(doc.data, 'base64');
    res.set('content-type', doc.mime_type || 'application/octet-stream');
    res.set('content-disposition', `attachment; filename*=UTF-8''${encodeURIComponent(doc.original_name || doc.name || 'document')}`);
    res.send(bytes);
  });

  // A manager's (or an administrator's) PIN in the body; wrong ones count towards the lock-out.
  router.delete('/documents/files/:id', staff, requireKey(), (req, res) => {
    const body = bodyOf(req);
    const pin = text(body, 'pin', { max: 16 }).trim();
    const doc = docOrFail(req);
    if (!pin) fail(400, 'Cần PIN quản lý để xóa tài liệu');
    const holder = ctx.pos.users().find((u) => u.pin === pin && u.active !== false
      && ['owner', 'admin', 'manager'].includes(u.role) && (u.branch_access === 'all'
        || (Array.isArray(u.branch_ids) ? u.branch_ids.includes(req.branchId) : u.branch_id === req.branchId)));
    guard.check(req, pin, holder ? pin : null, 'PIN quản lý không đúng');
    for (const list of [state.data.documents || [], state.serverDocuments]) {
      const i = list.indexOf(doc);
      if (i >= 0) list.splice(i, 1);
    }
    ctx.pos.emit(req.branchId, 'document:updated', { id: doc.id, deleted: true });
    res.json({ ok: true, id: doc.id });
  });

  const mayImport = (user) => can(user, 'warehouse.edit');

  router.post('/documents/import-upload', staff, (req, res) => {
    if (!mayImport(req.user)) fail(403, 'Tài khoản không có quyền nhập dữ liệu kho');
    const body = bodyOf(req);
    if (typeof body.data === 'string' && body.data.length > Math.ceil(MAX_BYTES / 3) * 4) fail(413, 'File quá lớn (tối đa 20 MB)');
    const data = text(body, 'data', { required: true, allowEmpty: false, max: Infinity });
    const originalName = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 }).trim();
    const mimeType = text(body, 'mime_type', { required: true, allowEmpty: false, max: 200 });
    const sourceScreen = text(body, 'source_screen', { max: 200 });
    if (!MIME_TYPES.has(mimeType)) fail(400, `Loại file không được hỗ trợ: ${mimeType}`);
    if (!originalName) fail(400, 'Thiếu tên file');
    // Standard Base64 only: a text that does not read back to itself is not the file's bytes.
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(data) || data.length % 4 !== 0) fail(400, '"data" không phải Base64 hợp lệ');
    const bytes = Buffer.from(data, 'base64');
    if (bytes.length === 0) fail(400, 'File rỗng');
    if (bytes.length > MAX_BYTES) fail(413, 'File quá lớn (tối đa 20 MB)');

    const sha256 = crypto.createHash('sha256').update(bytes).digest('hex');
    const d = state.data;
    d.documents = d.documents || [];
    // The library keeps one copy of a file per branch: the same bytes again answer with that document,
    // which is how a form knows it already applied this file.
    const known = d.documents.find((x) => x.branch_id === req.branchId && x.sha256 === sha256);
    if (known) {
      const { data: _stored, ...doc } = known;
      return res.status(200).json({ ...doc, duplicate: true });
    }

    const doc = {
      id: `doc-${crypto.randomBytes(6).toString('hex')}`,
      branch_id: req.branchId,
      original_name: originalName,
      mime_type: mimeType,
      size: bytes.length,
      sha256,
      source_screen: sourceScreen,
      kind: 'import',
      uploaded_by: req.user.id,
      created_at: new Date().toISOString(),
    };
    d.documents.push({ ...doc, data });
    ctx.pos.emit(req.branchId, 'document:new', { id: doc.id, source_screen: sourceScreen });
    res.status(201).json(doc);
  });
}

module.exports = { register };
