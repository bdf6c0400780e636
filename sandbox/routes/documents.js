'use strict';
// The document library's archive of imported spreadsheets: every file a warehouse or purchase form
// imports is stored here first (with who sent it, from which screen, and when), and the form applies
// its rows only after this answered. The same bytes in one branch are one document. A repeat with the same Idempotency-Key gets the first answer
// (lib/idempotency.js), so a retry after a lost reply does not store the file twice.

const crypto = require('crypto');
const { fail, bodyOf, text } = require('../lib/util');
const { can } = require('../lib/pos');

const MAX_BYTES = 20 * 1024 * 1024;
const MIME_TYPES = new Set([
  'text/csv',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
]);

function register(router, ctx) {
  const { state, staff } = ctx;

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
    res.status(201).json(doc);
  });
}

module.exports = { register };
