'use strict';

function sendError(res, status, message) {
  res.status(status).json({ error: message });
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

module.exports = { sendError, tokenOf, branchOf, requireAuth };
