'use strict';
// The floor: tables with their live state, and the operations on a whole table.

const { fail, bodyOf, text, bool, money } = require('../lib/util');
const { can } = require('../lib/pos');

function register(router, ctx) {
  const { pos, staff } = ctx;

  router.get('/tables', staff, (req, res) => {
    res.json(pos.tablesOf(req.branchId).map((t) => pos.tableView(t)));
  });

  router.get('/zones', staff, (req, res) => {
    res.json((ctx.state.data.zones || []).filter((z) => z.branch_id === req.branchId));
  });

  // With the table's open order, whose customer the guests' kiosk reads back as "customer_json" (the
  // text the order keeps), or null.
  router.get('/tables/:id', staff, (req, res) => {
    const t = pos.table(req.branchId, req.params.id);
    if (!t) fail(404, `Không tìm thấy bàn ${req.params.id}`);
    const open = pos.mainOrderOf(req.branchId, t.id);
    const order = open ? { ...pos.orderView(open), customer_json: open.customer ? JSON.stringify(open.customer) : '' } : null;
    res.json({ ...pos.tableView(t), order });
  });

  // The PIN of a manager (or the owner, an administrator) of the branch who may refund.
  const managerPin = (req, pin) => {
    const u = pos.pinHolder(req.branchId, pin, 'refund');
    if (!u || !['owner', 'admin', 'manager'].includes(u.role)) fail(403, 'Mã PIN quản lý không đúng hoặc không có quyền hoàn tiền');
    return u;
  };

  const tableOrFail = (req) => {
    const t = pos.table(req.branchId, req.params.id);
    if (!t) fail(404, `Không tìm thấy bàn ${req.params.id}`);
    return t;
  };
  const sell = (req) => {
    if (!can(req.user, 'pos.sell')) fail(403, 'Tài khoản không có quyền bán hàng');
  };

  // Clears a table: its open orders are voided with their lines. When money was already taken the
  // server refuses unless the money is refunded in the same step under a manager's PIN.
  router.post('/tables/:id/reset', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const table = tableOrFail(req);
    const reason = text(body, 'reason').trim();
    const refund = bool(body, 'refund_paid');
    const orders = pos.openOrdersOf(req.branchId, table.id);
    const paid = orders.reduce((s, o) => s + pos.paidTotal(o), 0);
    let approver = null;
    if (paid > 0) {
      if (!refund) fail(409, `Bàn ${table.code} đã ghi nhận thanh toán ${money(paid)}. Cần hoàn tiền trước khi dọn bàn.`);
      if (reason.length < 3) fail(400, 'Nhập lý do hoàn tiền (ít nhất 3 ký tự)');
      approver = managerPin(req, text(body, 'security_pin'));
    } else if (refund) {
      approver = managerPin(req, text(body, 'security_pin'));
    }
    res.json(pos.resetTable(req.branchId, req.user, table, { reason, approver }));
  });

  router.post('/tables/:id/move', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const table = tableOrFail(req);
    const toId = text(body, 'to_table_id', { required: true, allowEmpty: false });
    const target = pos.table(req.branchId, toId);
    if (!target) fail(404, `Không tìm thấy bàn ${toId}`);
    if (target.id === table.id) fail(400, 'Bàn đích trùng bàn hiện tại');
    const orders = pos.openOrdersOf(req.branchId, table.id);
    if (!orders.length) fail(409, `Bàn ${table.code} chưa có order để chuyển`);
    if (pos.openOrdersOf(req.branchId, target.id).length) fail(409, `Bàn ${target.code} đang có khách`);
    res.json(pos.moveTable(req.branchId, table, target));
  });

  router.post('/tables/:id/merge', staff, (req, res) => {
    const body = bodyOf(req);
    sell(req);
    const table = tableOrFail(req);
    const toId = text(body, 'target_table_id', { required: true, allowEmpty: false });
    const target = pos.table(req.branchId, toId);
    if (!target) fail(404, `Không tìm thấy bàn ${toId}`);
    if (target.id === table.id) fail(400, 'Không thể gộp bàn vào chính nó');
    const from = pos.openOrdersOf(req.branchId, table.id);
    const into = pos.mainOrderOf(req.branchId, target.id);
    if (!from.length) fail(409, `Bàn ${table.code} chưa có order để gộp`);
    if (!into) fail(409, `Bàn ${target.code} đang trống, hãy dùng chuyển bàn`);
    if (from.some((o) => pos.paidTotal(o) > 0)) fail(409, `Bàn ${table.code} đã thu một phần, không gộp được`);
    res.json(pos.mergeTable(req.branchId, table, target));
  });
}

module.exports = { register };
