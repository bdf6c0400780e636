'use strict';
// The transfer QR names the bank the payment settings chose: the BIN of its code from the app's one
// bank table, never a BIN that nothing edits. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { bankOf } = require('../lib/banks');

// The beneficiary of an EMV transfer payload: {bin, account} from field 38.
function beneficiary(payload) {
  const fields = (s) => {
    const out = {};
    for (let i = 0; i + 4 <= s.length;) {
      const id = s.slice(i, i + 2);
      const n = Number(s.slice(i + 2, i + 4));
      out[id] = s.slice(i + 4, i + 4 + n);
      i += 4 + n;
    }
    return out;
  };
  const inner = fields(fields(fields(payload)['38'])['01']);
  return { bin: inner['00'], account: inner['01'] };
}

test('a bank code reads its BIN from the table', () => {
  for (const [code, bin] of [['VCB', '970436'], ['mb', '970422'], [' ACB ', '970416'], ['CTG', '970415']]) {
    assert.equal(bankOf(code).bin, bin, code);
  }
  assert.equal(bankOf('XYZ'), null);
  assert.equal(bankOf(''), null);
});

test('after a bank change the transfer QR carries the new bank\'s BIN and account', async (t) => {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const manager = await login('8642', 'quanly.hoa');
  const cashier = await login('1357', 'thungan.lan');
  const ops = async () => (await call('GET', '/api/settings/app', undefined, manager)).data.operations_config;
  const before = await ops();
  const save = (payment) => call('POST', '/api/settings/app', { operations_config: { ...before, payment: { ...before.payment, ...payment } }, security_pin: '8642' }, manager);

  const unknown = await save({ bankCode: 'XYZ', bankAccount: '123456789' });
  assert.equal(unknown.status, 400, JSON.stringify(unknown.data));
  assert.match(unknown.data.error, /XYZ/);
  assert.deepEqual(await ops(), before, 'nothing stored');

  const saved = await save({ bankCode: 'MB', bankName: 'MB Bank', bankAccount: '0988777666' });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const draft = await call('POST', '/api/retail/draft', {
    client_request_id: 'qr-draft-1', items: [{ sku_id: 'sku-coca', qty: 1 }],
  }, cashier);
  assert.equal(draft.status, 200, JSON.stringify(draft.data));
  const qr = await call('POST', `/api/orders/${draft.data.order_id}/payment-qr`, { method: 'bank' }, cashier);
  assert.equal(qr.status, 200, JSON.stringify(qr.data));
  assert.deepEqual(beneficiary(qr.data.qrString), { bin: '970422', account: '0988777666' });
});
