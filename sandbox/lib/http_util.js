'use strict';

function sendError(res, status, message, extra) {
  res.status(status).json({ error: message, ...(extra || {}) });
}

// Token from "x-auth-token", else "Authorization: Bearer <token>".
function tokenOf(req) {
  const direct = req.get('x-auth-token');
  if (direct && direct.trim()) return direct.trim();
  const auth = req.get('authorization') || '';
  const m = /^Bearer\s+(.+)$/i.exec(auth.trim());
  return m ? m[1].trim() : '';
}

// Branch of a request: the "x-branch-id" header, else the signed-in session's branch.
function branchOf(req) {
  const header = (req.get('x-branch-id') || '').trim();
  if (header) return header;
  return req.session ? req.session.branchId : '';
}

// Middleware: lets the request through only with a known session token and sets
// req.session and req.user.
function requireAuth(state) {
  return (req, res, next) => {
    const token = tokenOf(req);
    const session = token ? state.sessions.get(token) : undefined;
    const user = session ? (state.data.users || []).find((u) => u.id === session.userId) : undefined;
    if (!session || !user) return sendError(res, 401, 'Unauthorized');
    req.session = session;
    req.user = user;
    next();
  };
}

// Middleware after requireAuth: the request's branch must exist and be one the user works at.
// Sets req.branchId.
function requireBranch(state) {
  return (req, res, next) => {
    const branchId = branchOf(req);
    const branch = (state.data.branches || []).find((b) => b.id === branchId);
    if (!branch) return sendError(res, 400, branchId ? `Chi nhánh "${branchId}" không tồn tại` : 'Thiếu chi nhánh (x-branch-id)');
    const u = req.user;
    const allowed = u.branch_access === 'all' || (Array.isArray(u.branch_ids) ? u.branch_ids.includes(branchId) : u.branch_id === branchId);
    if (!allowed) return sendError(res, 403, `Tài khoản không làm việc tại chi nhánh ${branch.name}`);
    req.branchId = branchId;
    next();
  };
}

module.exports = { sendError, tokenOf, branchOf, requireAuth, requireBranch };
