'use strict';
// Control routes that play the world around the tills: the printer finishing a job, the bank
// confirming a transfer, a guest ordering or calling from the table, a newer build being published.

const crypto = require('node:crypto');
const { HttpError } = require('./util');
const { publisherKeyBase64 } = require('./update_signing');
const { handle, controlLookups } = require('./control_util');

function addStoreControls(r, pos) {
  const { branchOf, tableOf } = controlLookups(pos);

  r.get('/print/jobs', (req, res) => res.json(pos.jobs.map((j) => pos.jobView(j))));
  // What a job's designed template was filled with: {kind, template, bill, tokens, lines, text}.
  r.get('/print/jobs/:id/render', (req, res) => {
    const job = pos.jobs.find((j) => j.id === req.params.id);
    if (!job || !job.render) return res.status(404).json({ error: `no designed render for ${req.params.id}` });
    res.json(job.render);
  });

  // {"as_flag": bool}: the app settings carry the guest-device PIN only as "ipad_staff_pin_set".
  r.post('/settings/device-pin', handle((b) => {
    pos.state.devicePinAsFlag = b.as_flag === true;
    return { ok: true, as_flag: pos.state.devicePinAsFlag };
  }));

  // {"auto": bool, "step_ms": n, "fail_next": n}: the printer's pace and the next failures.
  r.post('/print/config', handle((b) => {
    if (b.auto !== undefined) pos.printConfig.auto = b.auto === true;
    if (b.step_ms !== undefined) pos.printConfig.step_ms = Math.max(10, Number(b.step_ms) || 600);
    if (b.fail_next !== undefined) pos.printConfig.fail_next = Math.max(0, Math.trunc(Number(b.fail_next) || 0));
    return { ok: true, ...pos.printConfig };
  }));

  // {"printer_id", "status": "online"|"paper_low"|"offline", "status_text"?}: what the hardware agent
  // reports of a printer; jobs on an offline printer fail.
  r.post('/print/printer-state', handle((b) => {
    const printer = (pos.state.data.printers || []).find((p) => p.id === b.printer_id);
    if (!printer) throw new HttpError(404, `unknown printer ${b.printer_id}`);
    if (!['online', 'paper_low', 'offline'].includes(b.status)) throw new HttpError(400, 'status must be online, paper_low or offline');
    printer.status = b.status;
    if (b.status_text !== undefined) printer.status_text = String(b.status_text);
    else delete printer.status_text;
    return { ok: true, printer: pos.printerView(printer, true) };
  }));

  // {"job_id"?, "outcome": "printed"|"failed"|"printing", "error"?}: finishes one job, or every job
  // still queued or printing, at once.
  r.post('/print/advance', handle((b) => {
    const outcome = b.outcome || 'printed';
    if (!['printed', 'failed', 'printing'].includes(outcome)) throw new HttpError(400, 'outcome must be printed, failed or printing');
    const jobs = b.job_id ? pos.jobs.filter((j) => j.id === b.job_id) : pos.jobs.filter((j) => j.status === 'queued' || j.status === 'printing');
    if (b.job_id && !jobs.length) throw new HttpError(404, `unknown job ${b.job_id}`);
    for (const job of jobs) {
      if (job.status === 'queued' && outcome !== 'printing') pos.moveJob(job, 'printing');
      pos.moveJob(job, outcome, b.error ? String(b.error) : '');
    }
    return { ok: true, jobs: jobs.map((j) => ({ id: j.id, status: j.status })) };
  }));

  // {"order_id"|"payment_intent_id"|"table_code" (with "branch"), "amount"?}: the bank reports the
  // transfer of a QR.
  r.post('/payments/mark-paid', handle((b) => {
    // By table: the pending transfer of the bill the table shows.
    if (!b.order_id && !b.payment_intent_id && b.table_code) {
      const branchId = branchOf(b);
      const order = pos.mainOrderOf(branchId, tableOf(branchId, b).id);
      if (!order) throw new HttpError(404, 'no open bill at that table');
      b = { ...b, order_id: order.id };
    }
    const intent = [...pos.intents].reverse().find((i) => (b.payment_intent_id ? i.id === b.payment_intent_id : i.order_id === b.order_id) && i.state === 'PENDING');
    if (!intent) throw new HttpError(404, 'no pending payment intent for that order');
    const order = pos.orders.get(intent.order_id);
    if (!order || order.status !== 'open') throw new HttpError(409, 'the order is no longer open');
    const amount = b.amount === undefined ? intent.amount : Math.trunc(Number(b.amount));
    if (!(amount > 0)) throw new HttpError(400, '"amount" must be above 0');
    const sel = { ...pos.selections(order), manual: (order.discount || 0) + (order.draft_manual || 0) };
    const reply = pos.recordPayment(order.branch_id, null, order, {
      lines: [{ method: intent.method === 'payos' ? 'bank' : intent.method, amount, reference: intent.reference }],
      sel, note: '', invoiceCustomer: null, intentId: intent.id, source: 'bank',
    });
    intent.paid_at = new Date().toISOString();
    pos.emit(order.branch_id, 'payment:auto', { order_id: order.id, payment_intent_id: intent.id, amount, fully_settled: reply.fully_settled });
    return reply;
  }));

  // {"branch", "amount", "content"}: an incoming transfer that no bill claimed.
  r.post('/bank-transactions', handle((b) => {
    const branchId = branchOf(b);
    const tx = {
      id: `btx-${pos.bankTransactions.length + 1}`, branch_id: branchId, amount: Math.trunc(Number(b.amount) || 0),
      content: String(b.content || ''), bank: (pos.config().payment || {}).bankName || '', status: 'unmatched',
      received_at: new Date().toISOString(),
    };
    if (!(tx.amount > 0)) throw new HttpError(400, '"amount" must be above 0');
    pos.bankTransactions.push(tx);
    return tx;
  }));

  // {"branch", "table_id"|"table_code", "items"?: [{"menu_item_id","qty","note","mods"}]}: a guest
  // orders from the table's kiosk; the lines wait for staff.
  r.post('/self-order', handle((b) => {
    const branchId = branchOf(b);
    const table = tableOf(branchId, b);
    const items = Array.isArray(b.items) && b.items.length ? b.items : [
      { menu_item_id: 'm-tra-dao', qty: 2, note: 'Ít đá', mods: [{ name: 'Size L', price: 6000 }] },
      { menu_item_id: 'm-goi-cuon', qty: 1, note: '', mods: [] },
    ];
    return pos.saveOrder(branchId, null, { table_id: table.id, channel: 'dine_in', source: 'customer_tablet', items });
  }));

  // {"branch", "table_id"|"table_code", "reason"}: a guest calls staff to the table.
  r.post('/staff-call', handle((b) => {
    const branchId = branchOf(b);
    return pos.callStaff(branchId, tableOf(branchId, b), String(b.reason || 'Gọi nhân viên'));
  }));

  // {"platform"?, "buildNumber", "available", "mandatory", "version", "notes"}: publishes a build.
  r.post('/app-version', handle((b) => {
    const platform = String(b.platform || 'windows');
    const build = Math.trunc(Number(b.buildNumber));
    if (!(build > 0)) throw new HttpError(400, '"buildNumber" must be a whole number above 0');
    pos.appVersion[platform] = {
      buildNumber: build, available: b.available !== false, mandatory: b.mandatory === true,
      version: String(b.version || `build ${build}`), notes: String(b.notes || ''), url: b.url ? String(b.url) : `/downloads/tillora-update-${build}.exe`,
    };
    return { ok: true, [platform]: pos.appVersion[platform] };
  }));

  r.get('/update-events', (req, res) => res.json(pos.updateEvents));

  // {"private_key_pem": text|null}: the Ed25519 key that signs the offered installer
  // ("/downloads/<installer>.sig"); null removes it. Gone at the next reset.
  r.post('/update-signing-key', handle((b) => {
    if (b.private_key_pem === null || b.private_key_pem === undefined) {
      pos.updateSigningKey = null;
      return { ok: true, publisher_key: null };
    }
    let key;
    try {
      key = crypto.createPrivateKey(String(b.private_key_pem));
    } catch {
      throw new HttpError(400, '"private_key_pem" is not a private key');
    }
    if (key.asymmetricKeyType !== 'ed25519') throw new HttpError(400, '"private_key_pem" must be an Ed25519 key');
    pos.updateSigningKey = key;
    return { ok: true, publisher_key: publisherKeyBase64(key) };
  }));
}

module.exports = { addStoreControls };
