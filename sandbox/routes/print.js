'use strict';
// Print jobs and printers as the hardware agent and the printers screen see them. A test print needs
// its Idempotency-Key: a press repeated after a lost reply prints one page, not two.

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');
const { requireKey } = require('../lib/idempotency');

function register(router, ctx) {
  const { pos, staff, state } = ctx;
  const one = (v) => (Array.isArray(v) ? v[0] : v);

  router.get('/print/jobs', staff, (req, res) => {
    const raw = one(req.query.limit);
    if (raw !== undefined && !/^\d{1,4}$/.test(String(raw))) fail(400, '"limit" phải là số nguyên dương');
    const limit = Math.min(500, Math.max(1, Number(raw || 50)));
    const jobs = pos.jobs.filter((j) => j.branch_id === req.branchId).slice(-limit).reverse();
    res.json({ jobs: jobs.map((j) => pos.jobView(j)) });
  });

  const jobOf = (req) => {
    const job = pos.jobs.find((j) => j.id === req.params.id && j.branch_id === req.branchId);
    if (!job) fail(404, `Không tìm thấy lệnh in ${req.params.id}`);
    if (!can(req.user, 'pos.sell') && !can(req.user, 'kds.update')) fail(403, 'Tài khoản không có quyền in');
    // Printing a drawer job again opens the drawer: it needs the right the drawer itself needs.
    if (job.type === 'cash_drawer' && !can(req.user, 'cash.drawer')) fail(403, 'Tài khoản không có quyền mở két');
    return job;
  };

  // A copy of a job, queued anew.
  router.post('/print/jobs/:id/reprint', staff, (req, res) => {
    const job = jobOf(req);
    const printer = pos.printersOf(req.branchId).find((p) => p.id === job.printer_id);
    pos.lastRender = job.render;
    const copy = pos.queueJob(req.branchId, { type: job.type, title: `${job.title} (in lại)`, payload: { ...job.payload, reprint: true }, content: job.content, printer });
    res.json(pos.jobView(copy));
  });

  // Print this job now: a failed or stuck job is queued again; a printed one stays printed.
  router.post('/print/jobs/:id/print', staff, (req, res) => {
    const job = jobOf(req);
    if (job.status === 'failed' || job.status === 'cancelled') pos.requeueJob(job);
    res.json(pos.jobView(job));
  });

  router.get('/print/printers', staff, (req, res) => {
    const live = one(req.query.live) === '1';
    res.json(pos.printersOf(req.branchId).map((p) => pos.printerView(p, live)));
  });

  // A printer of the branch, or a row of the printer registry saved in the app settings.
  const registryRow = (id) => {
    const rows = ((state.data.settings || {}).print_config || {}).printers;
    const row = Array.isArray(rows) ? rows.find((r) => r && typeof r === 'object' && r.id === id) : undefined;
    if (!row) return undefined;
    return { id: row.id, name: row.systemName || row.label || row.id };
  };
  router.post('/print/printers/:id/test', staff, requireKey(), (req, res) => {
    const printer = pos.printersOf(req.branchId).find((p) => p.id === req.params.id) || registryRow(req.params.id);
    if (!printer) fail(404, `Không tìm thấy máy in ${req.params.id}`);
    if (!can(req.user, 'pos.sell') && !can(req.user, 'kds.update')) fail(403, 'Tài khoản không có quyền in');
    const job = pos.queueJob(req.branchId, { type: 'test', title: `In thử ${printer.name}`, printer, payload: {}, content: `IN THỬ\n${printer.name}\n${new Date().toISOString()}` });
    res.json(pos.jobView(job));
  });
}

module.exports = { register };
