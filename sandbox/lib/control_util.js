'use strict';
// What the control route files share: running a handler, and reading the branch and table a test names.

const { HttpError } = require('./util');
const { sendError } = require('./http_util');

// Runs a handler; a refusal of the store (HttpError) answers with its status and text.
const handle = (fn) => (req, res) => {
  try {
    res.json(fn(req.body || {}, req));
  } catch (err) {
    if (err instanceof HttpError) return sendError(res, err.status, err.message);
    throw err;
  }
};

// {branchOf, tableOf} over the store: the branch named by "branch" (Sala when absent), and the table
// named by "table_id" or "table_code" in it.
function controlLookups(pos) {
  const branchOf = (b) => {
    const id = String(b.branch || 'sala');
    if (!pos.branch(id)) throw new HttpError(400, `unknown branch ${id}`);
    return id;
  };
  const tableOf = (branchId, b) => {
    const t = pos.tablesOf(branchId).find((x) => x.id === b.table_id || x.code === b.table_code);
    if (!t) throw new HttpError(404, 'unknown table: give "table_id" or "table_code"');
    return t;
  };
  return { branchOf, tableOf };
}

module.exports = { handle, controlLookups };
