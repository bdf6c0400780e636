'use strict';
// Receipts and kitchen tickets laid out from the template the owner designed (`print_config.templates`
// of the app settings), as plain text the way the designer's preview lays out its rows: the tokens
// filled with the order's data, every text row's lines aligned within the paper's characters a line
// (40 from 70 mm of paper, else 32), a line row a rule, the kitchen ticket's items row with its
// quantity, extra requests and notes as the row shows them. Without a designed template the caller
// keeps its own fixed layout.
//
// Each render also says which token values and item lines it used, so a test can lay the same
// template out with the client's preview and compare the two texts.

const { money, businessClock } = require('./util');

const real = (v, fallback) => {
  if (typeof v === 'number' && Number.isFinite(v)) return v;
  const n = Number(String(v ?? '').replace(/,/g, '.'));
  return String(v ?? '').trim() !== '' && Number.isFinite(n) ? n : fallback;
};
const textOf = (v) => (v === undefined || v === null ? '' : typeof v === 'string' ? v : String(v));
const flag = (v) => v === true || textOf(v) === '1' || textOf(v) === 'true';
const flagOn = (v) => !(v === false) && !(v === '0');
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

const charsPerLine = (widthMm) => (widthMm >= 70 ? 40 : 32);
const widthOf = (template) => charsPerLine(real(template.widthMm, 80));

const replaceVars = (text, tokens) => text.replace(/\{([a-zA-Z0-9_]+)\}/g, (_, name) => textOf(tokens[name]));

function aligned(line, align, w) {
  const room = Math.max(0, w - line.length);
  if (align === 'center') return ' '.repeat(Math.floor(room / 2)) + line;
  if (align === 'right') return ' '.repeat(room) + line;
  return line;
}

const fit = (text, width, right = false) => {
  const spaces = ' '.repeat(Math.max(0, width - text.length));
  return right ? spaces + text : text + spaces;
};
const moneyLine = (label, value, w) => {
  const n = Math.min(w, Math.max(0, w - value.length));
  return fit(label.slice(0, n), n) + value;
};
const numericRow = (a, b, c, w) => {
  const c1 = Math.floor(w * 0.42);
  const c2 = Math.min(w, Math.max(3, Math.floor(w * 0.18)));
  return fit(a, c1) + fit(b, c2, true) + fit(c, w - c1 - c2, true);
};

// The items row of a kitchen ticket or label: as the designer's preview lists them.
function itemLines(row, w, lines) {
  const showQty = flagOn(row.showQty);
  const showMods = flagOn(row.showMods);
  const showNote = flagOn(row.showNote);
  const limit = Math.min(60, Math.max(8, showQty ? w - 4 : w));
  const out = [];
  for (const l of lines) {
    out.push((showQty ? `${l.qty} x ${l.name}` : l.name).slice(0, limit));
    if (showMods && l.mods) out.push(`  + ${l.mods}`.slice(0, limit));
    if (showNote && l.note) out.push(`  Ghi chú: ${l.note}`.slice(0, limit));
    out.push('-'.repeat(w));
  }
  return out;
}

// The template's rows as text lines.
function layOut(template, tokens, lines) {
  const w = widthOf(template);
  const out = [];
  for (const row of Array.isArray(template.rows) ? template.rows : []) {
    if (!isObject(row)) continue;
    const type = textOf(row.type);
    if (type === 'items') {
      out.push(...itemLines(row, w, lines));
    } else if (type === 'line') {
      out.push('-'.repeat(w));
    } else if (type === 'image') {
      out.push(aligned(textOf(row.label) || 'Logo', 'center', w));
    } else if (type === 'qr') {
      out.push(aligned(`[QR ${replaceVars(textOf(row.qrText) || '{billNo}', tokens)}]`, 'center', w));
      if (flag(row.qrShowCaption) && textOf(row.qrCaption)) out.push(aligned(replaceVars(textOf(row.qrCaption), tokens), 'center', w));
    } else if (type === 'barcode') {
      out.push(aligned(`[${replaceVars(textOf(row.barcodeText) || '{billNo}', tokens)}]`, 'center', w));
    } else {
      const align = textOf(row.align) || 'left';
      for (const line of replaceVars(textOf(row.text), tokens).split(/\r\n|[\r\n\u2028\u2029]/)) {
        if (line.trim()) out.push(aligned(line, align, w));
      }
    }
  }
  return out.join('\n');
}

// The designed template of a kind, or null: none stored, no rows, or (a kitchen ticket) one that
// does not print the items, which the designer replaces with its standard ticket.
function designed(config, kind) {
  const templates = isObject(config) && isObject(config.templates) ? config.templates : {};
  const template = templates[kind];
  if (!isObject(template) || !Array.isArray(template.rows) || !template.rows.some(isObject)) return null;
  if (kind === 'kitchen_ticket' && template.standard !== 'tillora_kitchen_template'
      && !template.rows.some((r) => isObject(r) && r.type === 'items')) return null;
  return template;
}

const two = (n) => String(n).padStart(2, '0');
function clock(iso) {
  const at = businessClock(new Date(iso || Date.now()));
  const [y, m, d] = at.date.split('-');
  const hm = `${two(Math.floor(at.minutes / 60))}:${two(at.minutes % 60)}`;
  return { date: `${d}/${m}/${y}`, shortDate: `${Number(d)}/${Number(m)}/${y}`, time: hm };
}

// A receipt or pre-bill from the bill template: { text, kind, template, tokens, lines } or null.
function renderReceipt(config, receipt, { reprint, methodLabels }) {
  const template = designed(config, 'bill');
  if (!template) return null;
  const w = widthOf(template);
  const bill = isObject(config.bill) ? config.bill : {};
  const said = (key) => textOf(bill[key]).trim();
  const company = receipt.company || {};
  const when = clock(receipt.paid_at || receipt.created_at);
  const items = [numericRow('Đơn giá', 'SL', 'T.Tiền', w), '-'.repeat(w)];
  for (const it of receipt.items) {
    items.push(it.name);
    if (it.mods.length) items.push(`  + ${it.mods.map((m) => m.name).join(', ')}`);
    items.push(numericRow(money(it.unit_price), String(it.qty), money(it.line_total), w));
    if (it.promo) items.push(moneyLine(`  KM: ${it.promo.name}`, money(-it.promo.amount), w));
  }
  items.push('-'.repeat(w));
  const pays = receipt.lines.map((p) => `${methodLabels.get(p.method) || p.method}: ${money(p.amount)}`);
  const paid = receipt.lines.reduce((s, p) => s + p.amount, 0);
  const title = receipt.status === 'paid' ? 'HÓA ĐƠN BÁN HÀNG' : 'PHIẾU TẠM TÍNH';
  const tokens = {
    storeName: said('storeName') || company.name || '',
    storeSubtitle: said('storeSubtitle'),
    address: said('address') || company.address || '',
    phone: said('phone') || company.phone || '',
    email: said('email'),
    taxCode: said('taxCode') || company.tax_code || '',
    billTitle: reprint ? `${title} (IN LẠI)` : title,
    billNo: receipt.bill_no,
    place: receipt.table_code ? `Bàn ${receipt.table_code}` : 'Mang đi',
    cashier: receipt.cashier || '-',
    time: `${when.date} ${when.time}`,
    timeOnly: when.time,
    customerName: (receipt.customer && receipt.customer.name) || 'Khách lẻ',
    items: items.join('\n'),
    subtotalLine: moneyLine('Tổng tiền hàng:', money(receipt.subtotal), w),
    vatLine: receipt.vat_amount > 0 ? moneyLine(`VAT (${receipt.vat_rate || 0}%):`, money(receipt.vat_amount), w) : '',
    grandTotalLine: moneyLine('Tổng thanh toán:', money(receipt.total), w),
    grandTotal: money(receipt.total),
    totalWordsLine: `Bằng chữ: ${receipt.total_words}`,
    methodLine: pays.length ? moneyLine('Hình thức thanh toán:', [...new Set(receipt.lines.map((p) => methodLabels.get(p.method) || p.method))].join(', '), w) : '',
    paymentLines: pays.join('\n'),
    paidLine: pays.length ? `Đã trả: ${money(paid)}` : '',
    changeLine: receipt.change > 0 ? `Tiền thối: ${money(receipt.change)}` : '',
    noteBlock: receipt.note ? `Ghi chú: ${receipt.note}` : '',
    solidLine: '_'.repeat(w),
    thanksC: 'Tillora Xin Cảm Ơn!',
    footer: said('footer') || 'Cảm ơn quý khách - Hẹn gặp lại!',
    invoiceLookupUrl: `https://tracuu.tillora.vn/hoa-don/${receipt.bill_no}`,
  };
  return { text: layOut(template, tokens, []), kind: 'bill', template, bill, tokens, lines: [] };
}

// A kitchen ticket from the kitchen template: { text, ... } or null.
function renderKitchenTicket(config, { order, table, station, lines, staff }) {
  const template = designed(config, 'kitchen_ticket');
  if (!template) return null;
  const when = clock(lines[0] && lines[0].sent_at);
  const tokens = {
    zone: table ? textOf(table.zone) : '',
    table: order.table_code || 'Mang đi',
    station: textOf(station).toUpperCase(),
    seq: String(order.bill_no || '').slice(-3),
    staff: staff || '',
    time: when.time,
    date: when.shortDate,
    orderNo: textOf(order.bill_no),
  };
  const items = lines.map((l) => ({
    name: l.name, qty: String(l.qty), mods: l.mods.map((m) => m.name).join(', '), note: l.note || '',
  }));
  return { text: layOut(template, tokens, items), kind: 'kitchen_ticket', template, tokens, lines: items };
}

module.exports = { renderReceipt, renderKitchenTicket, layOut, charsPerLine };
