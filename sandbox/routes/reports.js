'use strict';
// The report centre: the catalogue of reports the account may read, a report's preview for a period
// (or dates) and branches, and the same preview exported as a file. Everything is computed from the
// sandbox's real bills, payments, stock and expenses. Reading a report takes "reports.view"; the
// catalogue of an account without it lists no report. Reads change nothing and emit nothing.

const { fail } = require('../lib/util');
const { can } = require('../lib/pos');
const { Reports } = require('../lib/reports');
// The file writers (ExcelJS, pdf-lib and their fonts) load on the first export: they are heavy, and a
// sandbox started for every test should not pay for them.
const FORMAT_NAMES = ['html', 'pdf', 'xlsx', 'gsheet'];

function register(router, ctx) {
  const { pos, state, staff } = ctx;
  const reports = new Reports(pos, state);

  const needReports = (req) => {
    if (!can(req.user, 'reports.view')) fail(403, 'Tài khoản không có quyền xem báo cáo');
  };

  const previewOf = (req) => {
    needReports(req);
    const q = req.query;
    const type = typeof q.type === 'string' ? q.type : '';
    if (!type) fail(400, 'Thiếu "type"');
    for (const key of ['period', 'from', 'to', 'lang']) {
      if (q[key] !== undefined && typeof q[key] !== 'string') fail(400, `"${key}" phải là chuỗi`);
    }
    return reports.preview({
      type,
      period: q.period || 'day',
      from: q.from,
      to: q.to,
      lang: q.lang,
      branchIds: reports.branchIdsOf(req.user, req.branchId, q.branch_ids),
    });
  };

  router.get('/reports/catalog', staff, (req, res) => {
    const lang = typeof req.query.lang === 'string' ? req.query.lang : 'vi';
    res.json(reports.catalog(req.user, req.branchId, lang, can(req.user, 'reports.view')));
  });

  router.get('/reports/preview', staff, (req, res) => {
    res.json(previewOf(req));
  });

  router.get('/reports/export', staff, async (req, res) => {
    needReports(req);
    if (!FORMAT_NAMES.includes(req.query.format)) fail(400, '"format" phải là html, pdf, xlsx hoặc gsheet');
    const format = require('../lib/report_files').FORMATS[req.query.format];
    const report = previewOf(req);
    const bytes = await format.render(report, req.query.lang);
    res.set('Content-Disposition', `attachment; filename="baocao_${report.key}.${format.ext}"`);
    res.type(format.type).send(bytes);
  });
}

module.exports = { register };
