'use strict';
// Control routes of online sales: a channel delivering an order, and reporting what became of one,
// as its webhooks would; and the module catalogue showing a module (the admin's database module).

const { handle, controlLookups } = require('./control_util');
const { onlineOf } = require('./online');
const { isObject, fail } = require('./util');
const { addOnlineChatControls } = require('./online_chat');

function addOnlineControls(r, state, pos) {
  const { branchOf } = controlLookups(pos);

  // {"branch"?, "provider"? ("shopee" | "lazada" | "tiktokshop" | "haravan"; Shopee when absent),
  //  "external_order_id"?, "workflow_status"? ("pending" when absent), "customer"? {name, phone, address},
  //  "items"? [{"sku_id", "qty"} | {"name", "unit_price", "qty"}], "unlinked"? (true: a line of a listing
  //  linked to no SKU)}: the order arrives and the branch hears "online:order". Delivered again with the
  //  same provider and external_order_id, it is the order already kept ("created" false, no event).
  r.post('/online/orders', handle((b) => {
    const branchId = branchOf(b);
    const { order, created } = onlineOf(state, pos).receive(branchId, b);
    return { ok: true, created, order };
  }));
  // {"branch"?, "workflow_status": "delivered" | "cancelled" | "return_refund"}: the channel reports the
  // order so (delivered from shipping, cancelled by the buyer while pending, returned once delivered);
  // the branch hears "online:updated". Any other move: 409, nothing changes.
  r.post('/online/orders/:id/status', handle((b, req) => {
    const order = onlineOf(state, pos).channelMoves(branchOf(b), req.params.id, isObject(b) ? b.workflow_status : undefined);
    return { ok: true, order };
  }));
  // {"visible": bool}: the server's module catalogue lists the module on the launchers or not, until the
  // next reset (the seed keeps "database" off them). 404 for a module the catalogue has not.
  r.post('/modules/:key', handle((b, req) => {
    if (!isObject(b) || typeof b.visible !== 'boolean') fail(400, '"visible" must be true or false');
    const modules = ((state.data.modules || {}).modules) || [];
    const module = modules.find((m) => m.key === req.params.key);
    if (!module) fail(404, `unknown module ${req.params.key}`);
    module.visible = b.visible;
    return { ok: true, module };
  }));
  addOnlineChatControls(r, state, pos, { handle, branchOf });
}

module.exports = { addOnlineControls };
