'use strict';
// Control routes of the kitchen: time passing for the tickets on the board.

const { HttpError } = require('./util');
const { handle, controlLookups } = require('./control_util');

function addKitchenControls(r, pos) {
  const { branchOf, tableOf } = controlLookups(pos);

  // {"branch", "table_id"|"table_code"|"item_id", "minutes"}: the lines the table's open bills (or that one line)
  // sent to the kitchen were sent `minutes` earlier than recorded, so the board shows them waiting
  // longer, late once past their time. No event: only the clock moved.
  r.post('/kitchen/age', handle((b) => {
    const branchId = branchOf(b);
    const minutes = Number(b.minutes);
    if (!Number.isFinite(minutes) || minutes <= 0 || minutes > 24 * 60) throw new HttpError(400, '"minutes" must be above 0, at most a day');
    let lines;
    if (b.item_id !== undefined) {
      const found = pos.line(branchId, String(b.item_id));
      if (!found) throw new HttpError(404, `unknown item ${b.item_id}`);
      lines = [found.line];
    } else {
      const table = tableOf(branchId, b);
      lines = pos.openOrdersOf(branchId, table.id).flatMap((o) => o.items);
    }
    const aged = [];
    for (const l of lines) {
      if (!l.sent_at) continue;
      l.sent_at = new Date(Date.parse(l.sent_at) - minutes * 60000).toISOString();
      aged.push(l.id);
    }
    return { ok: true, item_ids: aged };
  }));
}

module.exports = { addKitchenControls };
