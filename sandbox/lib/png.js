'use strict';
// A minimal PNG writer (8-bit RGB, no interlace) and the generated pictures of dishes and products.

const zlib = require('zlib');

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// The PNG of rows already filtered (each row its filter byte, then RGB).
function pngOfRows(width, height, raw) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // colour type: RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// pixel(x, y) -> [r, g, b]
function encodePng(width, height, pixel) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y++) {
    raw[o++] = 0; // filter: none
    for (let x = 0; x < width; x++) {
      const [r, g, b] = pixel(x, y);
      raw[o++] = r;
      raw[o++] = g;
      raw[o++] = b;
    }
  }
  return pngOfRows(width, height, raw);
}

function hash(text) {
  let h = 2166136261;
  for (const ch of String(text)) h = Math.imul(h ^ ch.codePointAt(0), 16777619) >>> 0;
  return h;
}

function hsl(h, s, l) {
  const a = s * Math.min(l, 1 - l);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return Math.round(255 * (l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [f(0), f(8), f(4)];
}

// A dish on a plate: a warm background in the category's hue, a white plate, the food in the item's
// own hue with a few garnish dots. Different ids give different pictures; the same id the same one.
function dishPicture(id, categoryKey, { width = 240, height = 180 } = {}) {
  const hc = hash(categoryKey) % 360;
  const hi = hash(id);
  // Food colours: broth, golden, chilli, herbs, coffee, berry, cream.
  const palette = [[30, 0.6, 0.45], [42, 0.75, 0.5], [12, 0.7, 0.48], [95, 0.45, 0.42], [25, 0.45, 0.3], [335, 0.5, 0.6], [45, 0.55, 0.75]];
  const [fh, fs, fl] = palette[hi % palette.length];
  const food = hsl(fh, fs, fl);
  const bgTop = hsl(hc, 0.45, 0.82);
  const bgBottom = hsl(hc, 0.4, 0.68);
  const cx = width / 2 + ((hi >> 8) % 21) - 10;
  const cy = height / 2 + 6;
  const plate = Math.min(width, height) * 0.4;
  const inner = plate * (0.58 + ((hi >> 16) % 15) / 100);
  const dots = Array.from({ length: 5 }, (_, i) => {
    const a = ((hi >> (i * 3)) % 360) * (Math.PI / 180);
    const r = inner * 0.55;
    return [cx + Math.cos(a) * r, cy + Math.sin(a) * r, hsl((hc + 120 + i * 40) % 360, 0.6, 0.45)];
  });
  // Written straight into the rows, without an array per pixel: a test's sandbox draws every dish it
  // shows, and the per-pixel arrays made that most of its start-up work. Same arithmetic, same pixels.
  const raw = Buffer.alloc((width * 3 + 1) * height);
  const put = (o, r, g, b) => {
    raw[o] = r;
    raw[o + 1] = g;
    raw[o + 2] = b;
  };
  const shadow = bgBottom.map((c) => Math.round(c * 0.82));
  let o = 0;
  for (let y = 0; y < height; y++) {
    raw[o++] = 0; // filter: none
    const dy = y - cy;
    const sy = (dy - 7) / (plate * 1.0);
    const t = y / height;
    const bg = bgTop.map((c, i) => Math.round(c * (1 - t) + bgBottom[i] * t));
    // Only a dot within reach of this row can cover one of its pixels.
    const rowDots = dots.filter(([, py]) => (y - py) ** 2 < 20);
    for (let x = 0; x < width; x++, o += 3) {
      const dx = x - cx;
      const d = Math.sqrt(dx * dx + dy * dy);
      let dot = null;
      for (const [px, py, col] of rowDots) {
        if ((x - px) ** 2 + (y - py) ** 2 < 20) {
          dot = col;
          break;
        }
      }
      if (dot) {
        put(o, dot[0], dot[1], dot[2]);
      } else if (d < inner) {
        const shade = 1 - (d / inner) * 0.25;
        put(o, Math.round(food[0] * shade), Math.round(food[1] * shade), Math.round(food[2] * shade));
      } else if (d < plate - 3) {
        put(o, 250, 248, 244);
      } else if (d < plate) {
        put(o, 214, 210, 204);
      } else {
        // soft shadow under the plate
        const sx = dx / (plate * 1.02);
        if (sx * sx + sy * sy < 1) put(o, shadow[0], shadow[1], shadow[2]);
        else put(o, bg[0], bg[1], bg[2]);
      }
    }
  }
  return pngOfRows(width, height, raw);
}

module.exports = { encodePng, dishPicture, crc32 };
