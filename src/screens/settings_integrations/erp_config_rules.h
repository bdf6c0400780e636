#pragma once
// Rules of the ERP (Business Central) view that need no server: the form as read and as sent, with
// the client secret never held (a stored one shows as the mask and goes back as "", which keeps it),
// the status colours, the queue rows and the texts of the test and push answers.
#include "utils/json_fwd.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace ErpConfig {

// What the secret field holds while a secret is stored.
inline const QString kSecretMask = QStringLiteral("********");

// The eight text fields, in the form's order.
const QStringList &textKeys();
// Its label (Vietnamese source text) and hint (shown as written).
QString fieldLabel(const QString &key);
QString fieldHint(const QString &key);

struct Form {
    bool enabled = false;
    QHash<QString, QString> texts;
};
// Whether the stored `enabled` means on: true, and also the text "true" or "1" and the number 1 that
// older servers stored, so a save of an untouched switch never turns a running sync off.
bool syncOn(const Json &enabled);
// The form a configuration reply fills: the switch as syncOn says, environment and endpoint
// defaulted when missing, the secret field the mask when one is stored.
Form formFromConfig(const Json &reply);
// The body of a save, keys in the endpoint's order: texts trimmed; the secret only when a new one was
// typed (the mask, as read or typed back, and an empty field send "", which keeps the stored one).
Json formBody(const Form &form);

// "pending", "processing", "synced", "dead", else "other".
QString statusTone(const QString &status);
// The four count chips: [{tone, text}] ("Chờ: 3"), translated.
QVariantList countChips(const Json &status);
// One queue row: {id, tone, externalId, errorLine, documentLine, statusText, retryable}.
QVariantMap queueRow(const Json &row);
// The first 15 rows of a queue reply.
QVariantList queueRows(const Json &reply);
// The test's answer: ok only for the boolean true; its message, translated where it is ours.
struct TestAnswer {
    bool ok = false;
    QString message;
};
TestAnswer testAnswer(const Json &reply);
// "Đã đẩy: S đồng bộ, R thử lại, D lỗi", translated.
QString pushText(const Json &reply);

} // namespace ErpConfig
