#pragma once
// Cleaning of secrets from everything that leaves the process as a diagnostic. Stateless; never throws.
// SystemLog exposes these as sanitize, redactDiagnostic, _secureSanitize and _sanitizeExtra.
#include "utils/json_fwd.h"

#include <QString>

#include <string>

namespace LogRedaction {

// Basic redaction: sensitive fields, token fields, card numbers; then the cut to maxLength (+ "…").
QString sanitize(const QString &text, int maxLength);
// Strict redaction: the basic rules, then private keys, credentials after Bearer/Apikey/Basic and any
// value written after a secret name with ":" or "="; then the cut (never before: a cut key block would
// lose its END marker and pass).
QString secureSanitize(const QString &text, int maxLength = 4000);
// Extra data of a log entry: secret-looking keys blanked, texts strictly redacted, depth limited.
Json sanitizeExtra(const Json &value, int depth = 0);

// What a log row shows, copies or exports: passwords, tokens, bearer credentials, PINs, OTP/CVV and
// private keys as "***", card and bank-account numbers cut to "***" and their last four digits; by key
// (in objects and in texts holding JSON) and by look in free text. Nothing is cut for length.
QString maskText(const QString &text);
// A value with its secrets masked: object members by their key, texts by maskText (a text holding a
// JSON object or list is read, masked by key and written back compactly).
Json maskValue(const Json &value, const std::string &key = {});

} // namespace LogRedaction
