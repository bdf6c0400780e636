'use strict';
// The report centre's export files, each rendered from a preview: an HTML page to print, a PDF of the
// same page (pdf-lib, with the app's Vietnamese font embedded) and a workbook (ExcelJS) whose first
// sheet holds the title, period and summary and whose next sheets hold one section each, a header
// row of column labels then the rows' raw values (numbers stay numbers).

const fs = require('fs');
const path = require('path');
const { cellText, translator } = require('./reports');

// Each format loads its library at its first file: a sandbox that only writes workbooks never loads
// the PDF one, nor the other way round (each costs about a CPU-second to load).
const excel = () => require('exceljs');
const pdfLib = () => require('pdf-lib');

const FONT_DIR = path.join(__dirname, '..', '..', 'assets', 'fonts');
let fonts = null;
const fontBytes = () => {
  if (!fonts) {
    fonts = {
      regular: fs.readFileSync(path.join(FONT_DIR, 'BeVietnamPro_400Regular.ttf')),
      bold: fs.readFileSync(path.join(FONT_DIR, 'BeVietnamPro_700Bold.ttf')),
    };
  }
  return fonts;
};

const escapeHtml = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

function headerLine(report, lang) {
  const t = translator(lang);
  return `${t('range')}: ${report.range.label} · ${t('generated')}: ${cellText({ format: 'datetime' }, report.generated_at)}`;
}

function html(report, lang) {
  const t = translator(lang);
  const summary = report.summary.map((s) => `<div class="card"><div class="label">${escapeHtml(s.label)}</div><div class="value">${escapeHtml(s.value)}</div></div>`).join('');
  const sections = report.sections.map((sec) => {
    const head = sec.columns.map((c) => `<th class="${c.align === 'right' ? 'r' : ''}">${escapeHtml(c.label)}</th>`).join('');
    const body = sec.rows.length
      ? sec.rows.map((r) => `<tr>${sec.columns.map((c) => `<td class="${c.align === 'right' ? 'r' : ''}">${escapeHtml(cellText(c, r[c.key]))}</td>`).join('')}</tr>`).join('\n')
      : `<tr><td colspan="${sec.columns.length}" class="empty">${escapeHtml(t('no_rows'))}</td></tr>`;
    return `<h2>${escapeHtml(sec.title)}</h2>\n<table><thead><tr>${head}</tr></thead><tbody>\n${body}\n</tbody></table>`;
  }).join('\n');
  return `<!DOCTYPE html>
<html lang="${escapeHtml(lang || 'vi')}"><head><meta charset="utf-8"><title>${escapeHtml(report.title)}</title>
<style>
body{font-family:"Be Vietnam Pro",Arial,sans-serif;margin:24px;color:#1f2933}
h1{font-size:22px;margin:0 0 4px}h2{font-size:16px;margin:20px 0 6px}.meta{color:#6b7280;font-size:13px}
.cards{display:flex;flex-wrap:wrap;gap:10px;margin-top:12px}.card{border:1px solid #e5e7eb;border-radius:8px;padding:8px 12px;min-width:160px}
.label{color:#6b7280;font-size:12px}.value{font-weight:700;font-size:16px}
table{border-collapse:collapse;width:100%;font-size:13px}th,td{border-bottom:1px solid #e5e7eb;padding:6px 8px;text-align:left}
th{background:#f3f4f6}.r{text-align:right}.empty{color:#6b7280;text-align:center}
@media print{body{margin:0}}
</style></head>
<body onload="window.print()">
<h1>${escapeHtml(report.title)}</h1>
<div class="meta">${escapeHtml(headerLine(report, lang))}</div>
<div class="cards">${summary}</div>
${sections}
</body></html>
`;
}

// Excel refuses sheet names over 31 characters, with []:*?/\ or used twice.
function sheetName(title, used) {
  const base = (String(title).replace(/[[\]:*?/\\]/g, ' ').trim() || 'Sheet').slice(0, 28);
  let name = base;
  for (let i = 2; used.has(name.toLowerCase()); i++) name = `${base} ${i}`;
  used.add(name.toLowerCase());
  return name;
}

async function xlsx(report, lang) {
  const t = translator(lang);
  const book = new (excel().Workbook)();
  book.creator = 'Tillora POS';
  const used = new Set();
  const first = book.addWorksheet(sheetName(report.title, used));
  first.addRow([report.title]).font = { bold: true, size: 14 };
  first.addRow([`${t('range')}: ${report.range.label}`]);
  first.addRow([`${t('generated')}: ${cellText({ format: 'datetime' }, report.generated_at)}`]);
  first.addRow([]);
  for (const s of report.summary) first.addRow([s.label, s.value]);
  first.getColumn(1).width = 32;
  first.getColumn(2).width = 24;
  for (const sec of report.sections) {
    const sheet = book.addWorksheet(sheetName(sec.title, used));
    sheet.addRow(sec.columns.map((c) => c.label)).font = { bold: true };
    for (const r of sec.rows) {
      sheet.addRow(sec.columns.map((c) => {
        const v = r[c.key];
        return v === undefined || v === null ? null : v;
      }));
    }
    sec.columns.forEach((c, i) => {
      const col = sheet.getColumn(i + 1);
      col.width = c.align === 'right' ? 16 : 28;
      if (c.format === 'money' || c.format === 'int') col.numFmt = '#,##0';
      if (c.align === 'right') col.alignment = { horizontal: 'right' };
    });
  }
  return Buffer.from(await book.xlsx.writeBuffer());
}

// A4 portrait, the HTML page's layout in plain drawing: title, period line, summary, then each section
// as a table whose columns share the width (text cut with an ellipsis), on as many pages as it takes.
async function pdf(report, lang) {
  const t = translator(lang);
  const { PDFDocument, rgb } = pdfLib();
  const doc = await PDFDocument.create();
  doc.registerFontkit(require('@pdf-lib/fontkit'));
  doc.setTitle(report.title);
  doc.setProducer('Tillora POS');
  const bytes = fontBytes();
  const regular = await doc.embedFont(bytes.regular, { subset: true });
  const bold = await doc.embedFont(bytes.bold, { subset: true });
  const W = 595.28;
  const H = 841.89;
  const M = 40;
  const grey = rgb(0.42, 0.45, 0.5);
  const ink = rgb(0.12, 0.16, 0.2);
  const line = rgb(0.9, 0.91, 0.92);
  let page = doc.addPage([W, H]);
  let y = H - M;
  const need = (h) => {
    if (y - h < M) {
      page = doc.addPage([W, H]);
      y = H - M;
    }
  };
  const fit = (text, font, size, width) => {
    let s = String(text);
    if (font.widthOfTextAtSize(s, size) <= width) return s;
    const chars = Array.from(s);
    while (chars.length && font.widthOfTextAtSize(`${chars.join('')}…`, size) > width) chars.pop();
    return `${chars.join('')}…`;
  };
  const write = (text, { font = regular, size = 10, color = ink, x = M, width = W - 2 * M, right = false } = {}) => {
    const s = fit(text, font, size, width);
    const dx = right ? width - font.widthOfTextAtSize(s, size) : 0;
    page.drawText(s, { x: x + dx, y, size, font, color });
  };

  need(24);
  write(report.title, { font: bold, size: 18 });
  y -= 18;
  write(headerLine(report, lang), { size: 10, color: grey });
  y -= 22;
  for (const s of report.summary) {
    need(16);
    write(s.label, { size: 10, color: grey, width: 220 });
    write(s.value, { font: bold, size: 11, x: M + 230, width: 200 });
    y -= 16;
  }
  for (const sec of report.sections) {
    y -= 12;
    need(40);
    write(sec.title, { font: bold, size: 13 });
    y -= 18;
    const cols = sec.columns.length || 1;
    const colW = (W - 2 * M) / cols;
    const header = () => {
      page.drawRectangle({ x: M, y: y - 4, width: W - 2 * M, height: 16, color: rgb(0.95, 0.96, 0.96) });
      sec.columns.forEach((c, i) => write(c.label, { font: bold, size: 9, x: M + i * colW + 3, width: colW - 6, right: c.align === 'right' }));
      y -= 16;
    };
    header();
    if (!sec.rows.length) {
      need(16);
      write(t('no_rows'), { size: 9, color: grey });
      y -= 16;
    }
    for (const r of sec.rows) {
      if (y - 15 < M) {
        page = doc.addPage([W, H]);
        y = H - M;
        header();
      }
      sec.columns.forEach((c, i) => write(cellText(c, r[c.key]), { size: 9, x: M + i * colW + 3, width: colW - 6, right: c.align === 'right' }));
      page.drawLine({ start: { x: M, y: y - 4 }, end: { x: W - M, y: y - 4 }, thickness: 0.5, color: line });
      y -= 15;
    }
  }
  return Buffer.from(await doc.save());
}

const FORMATS = {
  html: { ext: 'html', type: 'text/html; charset=utf-8', render: async (r, lang) => Buffer.from(html(r, lang), 'utf8') },
  pdf: { ext: 'pdf', type: 'application/pdf', render: pdf },
  xlsx: { ext: 'xlsx', type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', render: xlsx },
  // The online sheet is handed over as the same workbook, to be imported into the sheet service.
  gsheet: { ext: 'xlsx', type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', render: xlsx },
};

module.exports = { FORMATS, html, xlsx, pdf };
