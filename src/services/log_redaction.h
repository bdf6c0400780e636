#pragma once
// Cleaning of secrets from everything that leaves the process as a diagnostic. Stateless; never throws.
// SystemLog exposes these as sanitize, redactDiagnostic, _secureSanitize and _sanitizeExtra.
#include "utils/json_fwd.h"

#include <QString>

namespace LogRedaction {

// Basic redaction: sensitive fields, token fields, card numbers; then the cut to maxLength (+ "…").
QString sanitize(const QString &text, int maxLength);
// Strict redaction: the basic rules, then private keys, credentials after Bearer/Apikey/Basic and any
// value written after a secret name with ":" or "="; then the cut (never before: a cut key block would
// lose its END marker and pass).
QString secureSanitize(const QString &text, int maxLength = 4000);
// Extra data of a log entry: secret-looking keys blanked, texts strictly redacted, depth limited.
Json sanitizeExtra(const Json &value, int depth = 0);

} // namespace LogRedaction
