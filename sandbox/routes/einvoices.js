'use strict';
// E-invoices of the sold bills: the paged list with each bill's invoice state, a bill's detail (items
// with VAT, totals, payments and refunds, returns, the invoice's timeline) and the invoice's PDF.
// A bill paid with a VAT request (the checkout's "invoice_customer") gets its invoice from the
// provider: "processing" at once, then "issued" (announced as "invoice:issued") or "failed" (the
// provider's channel "misa" of the integration settings switched off; announced as "order:updated").
// The PDF is served without sign-in, as a provider's document address is, under an unguessable name.

const crypto = require('crypto');
const { fail, isObject, fold, nowIso, round } = require('../lib/util');
const { can } = require('../lib/pos');
const { invoicePdf } = require('../lib/einvoice_pdf');

const STATUSES = new Set(['not_issued', 'processing', 'issued', 'failed']);
const DEFAULT_SERIES = '1C26TTL';
const ISSUE_DELAY_MS = 600;

const cmp = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const mayRead = (user) => can(user, 'invoice') || can(user, 'reports.view');

// Per order, what the list does not show: the PDF's name and the invoice's timeline. Keyed by the
// order objects, so a sandbox reset forgets them with the orders.
const extras = new WeakMap();
function extraOf(order) {
  let e = extras.get(order);
  if (!e) {
    e = { token: crypto.randomBytes(12).toString('hex'), timeline: [] };
    extras.set(order, e);
  }
  return e;
}
const byToken = new Map();

function register(router, ctx) {
  const { pos, state, staff } = ctx;
  const one = (v) => (Array.isArray(v) ? v[0] : v);
  const provider = () => {
    const channels = isObject(state.data.integrations) && isObject(state.data.integrations.channels) ? state.data.integrations.channels : {};
    return isObject(channels.misa) ? channels.misa : {};
  };
  const note = (order, action, status, at = nowIso()) => extraOf(order).timeline.push({ created_at: at, action, new_status: status });

  function statusOf(order) {
    return order.invoice && STATUSES.has(order.invoice.status) ? order.invoice.status : 'not_issued';
  }
  const sold = (order) => !!order.paid_at && (order.status === 'paid' || order.status === 'void');
  const buyerOf = (order) => {
    const c = (order.invoice && order.invoice.buyer) || order.invoice_customer || order.invoice_request || order.customer || {};
    return isObject(c) ? c : {};
  };

  function issueLater(order) {
    const t = setTimeout(() => {
      pos.timers.delete(t);
      const inv = order.invoice;
      if (!inv || inv.status !== 'processing' || pos.orders.get(order.id) !== order) return;
      const misa = provider();
      if (misa.enabled === false) {
        inv.status = 'failed';
        inv.error = 'Kết nối hóa đơn điện tử đang tắt';
        note(order, 'einvoice.failed', 'failed');
        pos.touch(order);
        pos.emitOrder(order, 'einvoice_failed');
        return;
      }
      inv.invoice_no = String(++pos.seq.invoice).padStart(8, '0');
      inv.invoice_series = typeof misa.series === 'string' && misa.series.trim() ? misa.series.trim() : DEFAULT_SERIES;
      inv.status = 'issued';
      inv.issued_at = nowIso();
      note(order, 'einvoice.issued', 'issued', inv.issued_at);
      pos.touch(order);
      pos.emit(order.branch_id, 'invoice:issued', { order_id: order.id, bill_no: order.bill_no, invoice_no: inv.invoice_no, status: 'issued' });
    }, ISSUE_DELAY_MS);
    if (t.unref) t.unref();
    pos.timers.add(t);
  }

  // A VAT request at the checkout: one invoice per bill, asked of the provider once the bill is paid.
  pos.settledListeners.push((order) => {
    const request = order.invoice_request;
    if (!isObject(request) || order.invoice) return;
    const code = `TLR${crypto.randomBytes(5).toString('hex').toUpperCase()}`;
    const buyer = {};
    for (const k of ['name', 'company', 'tax_code', 'address', 'email', 'phone']) buyer[k] = typeof request[k] === 'string' ? request[k].trim() : '';
    order.invoice = {
      invoice_no: '', invoice_series: '', lookup_code: code, lookup_url: `https://hoadon.example.vn/tra-cuu?ma=${code}`,
      issued_at: null, status: 'processing', buyer,
    };
    note(order, 'bill.paid', 'not_issued', order.paid_at);
    note(order, 'einvoice.requested', 'processing', order.paid_at);
    issueLater(order);
  });

  function row(order) {
    const c = buyerOf(order);
    const inv = order.invoice || {};
    return {
      order_id: order.id,
      bill_code: order.bill_no,
      invoice_no: inv.invoice_no || '',
      status: statusOf(order),
      return_status: String(order.return_status || 'NONE').toLowerCase(),
      total: order.final_total || 0,
      created_at: order.paid_at || order.created_at,
      lookup_code: inv.lookup_code || '',
      customer: { name: c.name || '', company: c.company || '', tax_code: c.tax_code || '', phone: c.phone || '' },
    };
  }

  router.get('/invoices', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem hóa đơn');
    const q = req.query;
    const num = (key, fallback, max) => {
      const v = one(q[key]);
      if (v === undefined || v === '') return fallback;
      if (!/^\d{1,6}$/.test(String(v)) || Number(v) < 1 || Number(v) > max) fail(400, `"${key}" phải là số nguyên từ 1 đến ${max}`);
      return Number(v);
    };
    const page = num('page', 1, 100000);
    const limit = num('limit', 100, 500);
    const status = String(one(q.status) || '');
    if (status && !STATUSES.has(status)) fail(400, `Trạng thái "${status}" không hợp lệ`);
    const words = fold(one(q.q) || '').split(/\s+/).filter(Boolean);
    // "before" and "before_id" (the last row's `created_at` and `order_id`) page by place instead of by
    // number: a bill paid meanwhile comes first and moves no row into the next page.
    const before = String(one(q.before) || '');
    const beforeId = String(one(q.before_id) || '');
    if (Boolean(before) !== Boolean(beforeId)) fail(400, '"before" và "before_id" phải đi cùng nhau');
    let rows = [...pos.orders.values()]
      .filter((o) => o.branch_id === req.branchId && sold(o))
      .sort((a, b) => cmp(String(b.paid_at), String(a.paid_at)) || cmp(String(b.id), String(a.id)))
      .map(row);
    if (before) {
      rows = rows.filter((r) => String(r.created_at) < before || (String(r.created_at) === before && String(r.order_id) < beforeId));
    }
    if (status) rows = rows.filter((r) => r.status === status);
    if (words.length) {
      rows = rows.filter((r) => {
        const hay = fold([r.invoice_no, r.bill_code, r.order_id, r.lookup_code, ...Object.values(r.customer)].join(' '));
        return words.every((w) => hay.includes(w));
      });
    }
    if (before) {
      // After a cursor: the next rows, and whether more follow them.
      res.json({ items: rows.slice(0, limit), has_more: rows.length > limit });
      return;
    }
    const pages = Math.max(1, Math.ceil(rows.length / limit));
    res.json({ items: rows.slice((page - 1) * limit, page * limit), page, pages, total: rows.length, has_more: page < pages });
  });

  const pdfAddress = (req, order) => `${req.protocol}://${req.get('host')}/api/einvoices/docs/${extraOf(order).token}.pdf`;

  router.get('/invoices/:id/detail', staff, (req, res) => {
    if (!mayRead(req.user)) fail(403, 'Tài khoản không có quyền xem hóa đơn');
    const order = pos.requireOrder(req.branchId, req.params.id);
    if (!sold(order)) fail(404, `Hóa đơn ${order.bill_no} chưa thanh toán`);
    const inv = order.invoice || {};
    const status = statusOf(order);
    const issued = status === 'issued';
    if (issued) byToken.set(extraOf(order).token, order);
    const pricing = order.final_pricing || pos.priceKept(order);
    const lines = pos.activeLines(order);
    const items = pos.receiptLines(order).map((r) => {
      const line = lines.find((l) => l.id === r.id) || {};
      const rate = Number(line.vat_rate) || 0;
      const paid = (pricing.line_paid || {})[r.id] ?? r.line_total - (r.promo ? r.promo.amount : 0);
      return {
        name: r.name, sku_id: r.sku_id || '', item_barcode: r.item_barcode || '', item_code: r.item_code || '',
        promo: r.promo ? { type: 'voucher', name: r.promo.name, code: r.promo.code, amount: r.promo.amount } : null,
        discount: r.promo ? r.promo.amount : 0,
        qty: r.qty, unit_price: r.unit_price, vat_rate: rate,
        vat_amount: rate > 0 ? paid - round(paid / (1 + rate / 100)) : 0,
        line_total: r.line_total, returned_qty: line.returned_qty || 0,
      };
    });
    const pays = pos.paymentsOf(order);
    const refunds = new Map();
    for (const p of pays.filter((x) => x.kind === 'refund')) {
      const r = refunds.get(p.payment_id) || { id: p.payment_id, created_at: p.created_at, refund_total: 0 };
      r.refund_total += -p.amount;
      refunds.set(p.payment_id, r);
    }
    const c = buyerOf(order);
    const timeline = extraOf(order).timeline.length
      ? extraOf(order).timeline
      : [{ created_at: order.paid_at, action: 'bill.paid', new_status: 'not_issued' },
        ...(issued ? [{ created_at: inv.issued_at || order.paid_at, action: 'einvoice.issued', new_status: 'issued' }] : [])];
    res.json({
      bill: {
        bill_code: order.bill_no, bill_no: order.bill_no, created_at: order.created_at, paid_at: order.paid_at,
        branch_id: order.branch_id, cashier: order.cashier || '', einvoice_status: status,
        return_status: String(order.return_status || 'NONE').toLowerCase(),
        pdf_url: issued ? pdfAddress(req, order) : '', lookup_url: issued ? inv.lookup_url || '' : '', invoice_no: inv.invoice_no || '',
      },
      buyer_snapshot: { name: c.company || c.name || '', tax_code: c.tax_code || '' },
      item_snapshot: items,
      totals: {
        gross: pricing.subtotal || 0, discount: pricing.discount || 0, surcharge: 0, vat: order.final_vat || 0,
        total: order.final_total || 0,
      },
      payment_history: pays.map((p) => ({ amount: p.amount - (p.change || 0), method: p.method })),
      returns: [...refunds.values()],
      timeline,
    });
  });

  // The provider's document: no sign-in, the name is the key.
  router.get('/einvoices/docs/:file', (req, res) => {
    const m = /^([0-9a-f]{24})\.pdf$/.exec(req.params.file);
    const order = m ? byToken.get(m[1]) : null;
    if (!order || pos.orders.get(order.id) !== order || statusOf(order) !== 'issued') fail(404, 'Không tìm thấy tài liệu hóa đơn');
    const inv = order.invoice;
    const c = buyerOf(order);
    const money = (x) => `${String(round(Number(x) || 0)).replace(/\B(?=(\d{3})+(?!\d))/g, '.')} d`;
    const lines = [
      '',
      `Ky hieu: ${inv.invoice_series || DEFAULT_SERIES}    So: ${inv.invoice_no}`,
      `Ngay: ${String(inv.issued_at || order.paid_at).slice(0, 10)}    Bill: ${order.bill_no}`,
      `Nguoi mua: ${c.company || c.name || 'Nguoi tieu dung'}`,
      ...(c.tax_code ? [`MST: ${c.tax_code}`] : []),
      '',
      ...pos.receiptLines(order).map((r) => `${r.name}  x${r.qty}  ${money(r.line_total)}`),
      '',
      `Thue GTGT: ${money(order.final_vat)}`,
      `Tong cong: ${money(order.final_total)}`,
      `Ma tra cuu: ${inv.lookup_code}`,
    ];
    res.set('content-type', 'application/pdf');
    res.send(invoicePdf('HOA DON GIA TRI GIA TANG', lines));
  });
}

module.exports = { register };
