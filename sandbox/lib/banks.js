'use strict';
// The banks a transfer QR can name: the code the payment settings store, and the bank's BIN that the
// QR carries. The table is the app's own (assets/data/vn_banks.json), so the till's preview and the
// server's QR name the same bank.

const { fail } = require('./util');
const BANKS = require('../../assets/data/vn_banks.json');

const byCode = new Map();
for (const b of BANKS) for (const c of [b.code, ...(b.aliases || [])]) byCode.set(c.toUpperCase(), b);

// The bank of a code ("vcb" reads as "VCB"); null when the table has none.
const bankOf = (code) => byCode.get(String(code || '').trim().toUpperCase()) || null;

// The BIN a QR of these payment settings carries: the chosen bank's; a store that never chose one by
// code keeps the BIN it was set up with.
const binOf = (payment) => {
  const code = String((payment || {}).bankCode || '').trim();
  if (!code) return (payment || {}).bankBin || '';
  const bank = bankOf(code);
  if (!bank) fail(409, `Mã ngân hàng "${code}" không có trong danh sách ngân hàng`);
  return bank.bin;
};

module.exports = { BANKS, bankOf, binOf };
