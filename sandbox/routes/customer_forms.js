'use strict';
// The company lookup by tax code (MST) behind the customer and invoice forms. A small stand-in for the
// tax authority's register: a few companies, one of them registered without an address.

const { fail } = require('../lib/util');

// Keyed by the ten-digit code; a branch suffix ("-001") names a branch of the same company.
const REGISTER = {
  '0312345678': { company: 'CÔNG TY TNHH THƯƠNG MẠI AN PHÁT', address: '120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh' },
  '0314567890': { company: 'CÔNG TY CỔ PHẦN QUẢN LÝ BẤT ĐỘNG SẢN SALA', address: '10 Mai Chí Thọ, Phường An Khánh, Thành phố Hồ Chí Minh' },
  '0109876543': { company: 'CÔNG TY CỔ PHẦN DỊCH VỤ ẨM THỰC HỒ TÂY', address: '25 Thụy Khuê, Phường Tây Hồ, Thành phố Hà Nội' },
  '0401234567': { company: 'HỘ KINH DOANH CÀ PHÊ BIỂN XANH', address: '' },
};

function register(router, ctx) {
  const { staff } = ctx;

  // Always 200 with {"ok"}: a code the register does not hold is an answer, not a failure.
  router.get('/customers/lookup/tax/:code', staff, (req, res) => {
    const raw = String(req.params.code || '');
    const m = /^(\d{10})(?:-?(\d{3}))?$/.exec(raw);
    if (!m) fail(400, 'Mã số thuế phải gồm 10 chữ số (hoặc 10 số và -3 số)');
    const found = REGISTER[m[1]];
    if (!found) return res.json({ ok: false, message: `Không tìm thấy doanh nghiệp có MST ${raw}` });
    // The register writes a branch's code with its dash.
    const taxCode = m[2] ? `${m[1]}-${m[2]}` : m[1];
    res.json({ ok: true, tax_code: taxCode, company: found.company, address: found.address, status: 'active' });
  });

  // The guests' kiosk looks a code up without a staff session: the registered name and address, or
  // 404 when the register does not hold the code.
  router.get('/public/tax-lookup/:code', (req, res) => {
    const raw = String(req.params.code || '');
    const m = /^(\d{10})(?:-?(\d{3}))?$/.exec(raw);
    if (!m) fail(400, 'Mã số thuế phải gồm 10 chữ số (hoặc 10 số và -3 số)');
    const found = REGISTER[m[1]];
    if (!found) fail(404, `Không tìm thấy doanh nghiệp có MST ${raw}`);
    res.json({ tax_code: m[2] ? `${m[1]}-${m[2]}` : m[1], name: found.company, address: found.address });
  });
}

module.exports = { register };
