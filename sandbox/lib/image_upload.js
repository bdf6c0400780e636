'use strict';
// A picture uploaded as JSON ({original_name, mime_type, data in standard Base64}), as the server's
// image endpoints take it: the type must be one of the pictures it keeps, the data real Base64, not
// empty and at most 20 MB. Throws the refusal (400, 413) before anything is stored.

const crypto = require('crypto');
const { fail, text } = require('./util');

const IMAGE_TYPES = new Map([
  ['image/png', 'png'], ['image/jpeg', 'jpg'], ['image/webp', 'webp'], ['image/gif', 'gif'],
  ['image/bmp', 'bmp'], ['image/tiff', 'tif'], ['image/heic', 'heic'],
]);
const IMAGE_MAX_BYTES = 20 * 1024 * 1024;

// { name, mime, bytes, file }: file is a new random name with the type's extension.
function readImageUpload(body) {
  const name = text(body, 'original_name', { required: true, allowEmpty: false, max: 255 });
  const mime = text(body, 'mime_type', { required: true, allowEmpty: false });
  const base64 = text(body, 'data', { required: true, allowEmpty: false, max: 64 * 1024 * 1024 });
  const ext = IMAGE_TYPES.get(mime);
  if (!ext) fail(400, `Định dạng ảnh "${mime}" không hỗ trợ`);
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(base64) || base64.length % 4 !== 0) fail(400, '"data" không phải base64');
  const bytes = Buffer.from(base64, 'base64');
  if (!bytes.length) fail(400, 'Ảnh rỗng');
  if (bytes.length > IMAGE_MAX_BYTES) fail(413, 'Ảnh tối đa 20MB');
  return { name, mime, bytes, file: `${crypto.randomBytes(6).toString('hex')}.${ext}` };
}

module.exports = { readImageUpload };
