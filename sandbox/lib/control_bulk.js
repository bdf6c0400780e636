'use strict';
// Control routes that fill the large lists the benchmarks open: a year of purchase receipts and a
// register of customers. What they add is gone at the next reset.

const { HttpError, businessDay, businessInstant } = require('./util');
const { handle, controlLookups } = require('./control_util');

const FAMILY = ['Nguyễn', 'Trần', 'Lê', 'Phạm', 'Hoàng', 'Huỳnh', 'Phan', 'Vũ', 'Võ', 'Đặng', 'Bùi', 'Đỗ'];
const GIVEN = ['Minh Anh', 'Thu Hà', 'Quốc Bảo', 'Ngọc Lan', 'Văn Hùng', 'Thanh Tâm', 'Gia Huy', 'Khánh Linh', 'Đức Thắng'];

function countOf(b) {
  const count = Math.trunc(Number(b.count));
  if (!(count > 0 && count <= 20000)) throw new HttpError(400, '"count" must be 1 to 20000');
  return count;
}

// `purchasing` gives the purchase documents' store once the API routes are built.
function addBulkControls(r, state, pos, purchasing) {
  const { branchOf } = controlLookups(pos);

  // {"branch"?, "count"}: `count` more purchase receipts of the branch (Sala by default), over its
  // warehouses, dated over the last six hours of the store's day.
  r.post('/purchases/add', handle((b) => {
    const branchId = branchOf(b);
    const count = countOf(b);
    const warehouseIds = (state.data.warehouses || []).filter((w) => w.branch_id === branchId).map((w) => w.id);
    if (!warehouseIds.length) throw new HttpError(400, `branch ${branchId} has no warehouse`);
    const now = Date.now();
    const dayStart = businessInstant(businessDay(new Date(now).toISOString()), 0, 0).getTime();
    return { ok: true, purchase_ids: purchasing().addMany(branchId, count, warehouseIds, Math.max(now - 6 * 3600 * 1000, dayStart), now) };
  }));

  // {"count"}: `count` more customers in the register (KHB00001 ..., phones 0900000001 ...), with
  // what they bought so far.
  r.post('/customers/add', handle((b) => {
    const count = countOf(b);
    const customers = state.data.customers || (state.data.customers = []);
    const start = customers.filter((c) => /^c-kh\d+$/.test(c.id)).length;
    const ids = [];
    for (let i = 0; i < count; i++) {
      const n = start + i + 1;
      const c = {
        id: `c-kh${n}`, code: `KHB${String(n).padStart(5, '0')}`, name: `${FAMILY[n % FAMILY.length]} ${GIVEN[n % GIVEN.length]}`,
        phone: `09${String(n).padStart(8, '0')}`, email: n % 3 === 0 ? `khach${n}@example.com` : '', tax_code: '', company: '',
        address: '', address_detail: '', address_ward: '', address_province: '', ward_code: '', province_code: '',
        birthday: '', preferences: '', allergies: '', perk_type: 'none', perk_value: 0, auto_invoice: false,
        total_orders: n % 40, total_spent: (n % 40) * 85000, partner_type: 'customer', version: 1,
      };
      customers.push(c);
      ids.push(c.id);
    }
    return { ok: true, customer_ids: ids };
  }));
}

module.exports = { addBulkControls };
