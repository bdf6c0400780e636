'use strict';
// Transfers and internal use: stock really leaves one warehouse and reaches the other (lot by lot,
// the first to expire first), the documents are listed by type with their detail, a repeated request
// key moves nothing twice, and bad requests are refused with nothing moved. Run: node --test (in sandbox/).

const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestSandbox } = require('../lib/test_server');
const { apiClient } = require('../lib/test_client');
const { io } = require('socket.io-client');

async function open(t) {
  const { base, stop } = await startTestSandbox();
  t.after(stop);
  const { call, login } = apiClient(base);
  const keeper = await login('7531', 'kho.nam');
  const keyed = async (path, body, key, who = keeper) => {
    const res = await fetch(base + path, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-auth-token': who.token, 'x-branch-id': 'sala', 'idempotency-key': key },
      body: JSON.stringify(body),
    });
    return { status: res.status, data: await res.json(), replayed: res.headers.get('idempotent-replayed') === 'true' };
  };
  const stockOf = async (path, id) => (await call('GET', path, undefined, keeper)).data.find((s) => s.id === id)?.stock;
  return { base, call, login, keeper, keyed, stockOf };
}

test('a transfer moves base units out of one warehouse into the other, lots kept, and lists it for both', { timeout: 30000 }, async (t) => {
  const { base, call, keeper, keyed, stockOf } = await open(t);
  const sala = '/api/skus?warehouse_id=wh-sala';
  const grocery = '/api/skus?warehouse_id=wh-sala-tap-hoa';
  assert.equal(await stockOf(sala, 'sku-coca'), 96);
  assert.equal(await stockOf(grocery, 'sku-coca'), undefined);
  const robusta = await stockOf(sala, 'sku-cf-hat-250');

  // The tills hear of the stock that moved.
  const socket = io(base, { auth: { branch: 'sala', token: keeper.token, device: 'pos', deviceId: 'kho-1' }, transports: ['websocket'], reconnection: false });
  const heard = [];
  let bothHeard;
  const heardBoth = new Promise((resolve) => { bothHeard = resolve; });
  socket.on('inventory:updated', (p) => {
    heard.push(...((p && (p.sku_ids || (p.payload && p.payload.sku_ids))) || []));
    if (heard.includes('sku-coca') && heard.includes('sku-cf-hat-250')) bothHeard();
  });
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
  t.after(() => socket.close());

  const body = {
    from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-tap-hoa', note: 'Bổ sung quầy tạp hóa',
    lines: [{ stock_type: 'sku', item_id: 'sku-coca', qty: 48 }, { stock_type: 'sku', item_id: 'sku-cf-hat-250', qty: 35 }],
  };
  const r = await keyed('/api/warehouse/transfer', body, 'k-transfer-1');
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(r.data.type, 'transfer');
  assert.match(r.data.code, /^CH\d{6}$/);
  assert.equal(await stockOf(sala, 'sku-coca'), 48);
  assert.equal(await stockOf(grocery, 'sku-coca'), 48);
  assert.equal(await stockOf(sala, 'sku-cf-hat-250'), robusta - 35);
  assert.equal(await stockOf(grocery, 'sku-cf-hat-250'), 35);
  await heardBoth;

  // The same press again (a lost reply): the first answer, nothing moved twice.
  const again = await keyed('/api/warehouse/transfer', body, 'k-transfer-1');
  assert.equal(again.replayed, true);
  assert.equal(again.data.id, r.data.id);
  assert.equal(await stockOf(sala, 'sku-coca'), 48);

  // Robusta leaves lot RB2607 (30, first to expire) before RB2608, and arrives with the same lots.
  const lots = (await call('GET', '/api/warehouse/lots?warehouse_id=wh-sala-tap-hoa', undefined, keeper)).data
    .filter((l) => l.item_id === 'sku-cf-hat-250').map((l) => [l.lot_no, l.qty]);
  assert.deepEqual(lots, [['RB2607', 30], ['RB2608', 5]]);

  const list = await call('GET', '/api/warehouse/documents?type=transfer', undefined, keeper);
  const row = list.data.find((d) => d.id === r.data.id);
  assert.equal(row.lines, undefined);
  // Coca-Cola without lots is one line each way, Robusta two lots each way.
  assert.deepEqual([row.line_count, row.warehouse_name, row.to_warehouse_name, row.created_by, row.note],
    [6, 'Kho Sala', 'Kho tạp hóa Sala', 'Bùi Hải Nam', 'Bổ sung quầy tạp hóa']);
  assert.equal(row.total_value, 2 * (48 * 7000 + 30 * 72000 + 5 * 74000));
  for (const wid of ['wh-sala', 'wh-sala-tap-hoa']) {
    const per = await call('GET', `/api/warehouse/documents?warehouse_id=${wid}&type=transfer`, undefined, keeper);
    assert.ok(per.data.some((d) => d.id === r.data.id), wid);
  }
  const detail = await call('GET', `/api/warehouse/documents/${r.data.id}`, undefined, keeper);
  assert.deepEqual(detail.data.lines.map((l) => [l.item_name, l.lot_no, l.qty]), [
    ['Coca-Cola lon 330ml', '', -48], ['Cà phê hạt Robusta 250g', 'RB2607', -30], ['Cà phê hạt Robusta 250g', 'RB2608', -5],
    ['Coca-Cola lon 330ml', '', 48], ['Cà phê hạt Robusta 250g', 'RB2607', 30], ['Cà phê hạt Robusta 250g', 'RB2608', 5],
  ]);
  const history = await call('GET', '/api/movements?warehouse_id=wh-sala-tap-hoa&item_id=sku-coca', undefined, keeper);
  assert.deepEqual(history.data.map((m) => [m.type, m.qty]), [['transfer_in', 48]]);
});

test('internal use takes stock out of a kitchen store and is listed with its reason', async (t) => {
  const { call, keeper, keyed, stockOf } = await open(t);
  const kitchen = '/api/inventory?warehouse_id=wh-sala-bep';
  const before = await stockOf(kitchen, 'ing-ca-phe');
  const r = await keyed('/api/warehouse/internal-use',
    { warehouse_id: 'wh-sala-bep', note: '', reason: '', lines: [{ stock_type: 'inventory', item_id: 'ing-ca-phe', qty: 250 }] }, 'k-use-1');
  assert.equal(r.status, 200, JSON.stringify(r.data));
  assert.equal(await stockOf(kitchen, 'ing-ca-phe'), before - 250);
  const list = await call('GET', '/api/warehouse/documents?type=internal_use', undefined, keeper);
  assert.equal(list.data[0].id, r.data.id);
  assert.deepEqual([list.data[0].reason, list.data[0].line_count], ['internal_use', 1]);
  assert.ok(list.data.every((d) => d.type === 'internal_use'));
  const detail = await call('GET', `/api/warehouse/documents/${r.data.id}`, undefined, keeper);
  assert.deepEqual(detail.data.lines.map((l) => [l.item_id, l.qty]), [['ing-ca-phe', -250]]);
});

test('bad transfers and internal uses are refused and move nothing', async (t) => {
  const { call, login, keeper, keyed, stockOf } = await open(t);
  const cashier = await login('1357', 'thungan.lan');
  const sala = '/api/skus?warehouse_id=wh-sala';
  const line = { stock_type: 'sku', item_id: 'sku-coca', qty: 1 };
  const cases = [
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala', lines: [line] }, 400, /Kho đích phải khác kho nguồn/],
    [{ from_warehouse_id: '', to_warehouse_id: 'wh-sala-bep', lines: [line] }, 400, /Chọn kho/],
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-q1', lines: [line] }, 404, /wh-q1/],
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [] }, 400, /ít nhất một dòng/],
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [{ ...line, qty: 0 }] }, 400, /lớn hơn 0/],
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [{ ...line, qty: '2' }] }, 400, /lớn hơn 0/],
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [{ ...line, stock_type: 'inventory' }] }, 400, /không giữ/],
    // A valid line after a bad one: the whole document is refused.
    [{ from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [line, { ...line, item_id: 'sku-none' }] }, 400, /Dòng 2/],
    [{ from_warehouse_id: 'wh-sala-tap-hoa', to_warehouse_id: 'wh-sala', lines: [line] }, 400, /không có mặt hàng sku-coca/],
  ];
  let n = 0;
  for (const [body, status, message] of cases) {
    const r = await call('POST', '/api/warehouse/transfer', body, { ...keeper, key: `tr-case-${++n}` });
    assert.equal(r.status, status, JSON.stringify([body, r.data]));
    assert.match(r.data.error, message);
  }
  let r = await call('POST', '/api/warehouse/transfer', { from_warehouse_id: 'wh-sala', to_warehouse_id: 'wh-sala-bep', lines: [line] }, { ...cashier, key: 'c-1' });
  assert.equal(r.status, 403);
  r = await call('POST', '/api/warehouse/internal-use', { warehouse_id: 'wh-sala', lines: [line] }, {});
  assert.equal(r.status, 401);
  r = await call('POST', '/api/warehouse/internal-use', { warehouse_id: 'wh-sala', lines: [{ ...line, qty: -3 }] }, { ...keeper, key: 'neg-1' });
  assert.equal(r.status, 400);
  // The same key for another body is refused.
  await keyed('/api/warehouse/internal-use', { warehouse_id: 'wh-sala', lines: [line] }, 'k-x');
  r = await keyed('/api/warehouse/internal-use', { warehouse_id: 'wh-sala', lines: [{ ...line, qty: 2 }] }, 'k-x');
  assert.equal(r.status, 422);
  assert.equal(await stockOf(sala, 'sku-coca'), 95);
  r = await call('GET', '/api/warehouse/documents/sd-404', undefined, keeper);
  assert.equal(r.status, 404);
  r = await call('GET', '/api/warehouse/documents?type=transfer', undefined, keeper);
  assert.ok(r.data.every((d) => d.type === 'transfer' && !String(d.id).startsWith('sd-')));
});
