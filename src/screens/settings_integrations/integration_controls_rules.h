#pragma once
// Rules of the channel controls that need no server: the e-invoice choices, the static QR's address
// and switch, the payment patch of a read-modify-write, and the Haravan session rows.
#include "utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace IntegrationControls {

// ---- e-invoice (misa)

struct Choice {
    QString value;
    QString label; // Vietnamese source text
};
struct MisaChoice {
    const char *key;
    QString label; // Vietnamese source text
    QList<Choice> options;
    QString hint; // Vietnamese source text; "" for none
};
// The five drop-downs, in order.
const QList<MisaChoice> &misaChoices();
// The option shown for the configuration's value (as text); -1 when it is none of them.
int misaChoiceIndex(const MisaChoice &choice, const Json &config);
// "Hình thức hóa đơn", translated.
QString invoiceCodeTypeText(const Json &config);
// A template's entry: its id as text and "name · series", each "" when absent.
QString templateValue(const Json &tpl);
QString templateLabel(const Json &tpl);
// The template whose id is `templateId`; -1 when none.
int templateIndex(const Json &templates, const QString &templateId);
// The grey note shown while no template list is held, translated.
QString templateNote(const Json &config);

// ---- static QR

// Where the picture loads from: "http..." unchanged; anything else joined to the server address (one
// trailing "/" of it dropped) with exactly one "/" between them. "" for none.
QString staticQrImageUrl(const QString &stored, const QString &serverUrl);
// The bank (VietQR) switch: every value but false is on, so an absent key is on.
bool bankQrOn(const Json &payment);
// The body of a payment-settings save: `settings`' operations_config with its payment keys patched,
// every other key of operations_config as read.
Json paymentSaveBody(const Json &settings, const Json &patch);
// The file of a picked path and its type by its ending (".PNG" is image/png; unknown is image/jpeg).
QString uploadFileName(const QString &path);
QString uploadMimeType(const QString &fileName);

// ---- Haravan

// One session row: {id, title, subtitle, icon ("error", "pending" or "done"), failedText ("" when none)}.
QVariantMap haravanSessionRow(const Json &session);
// One detail row: {title, subtitle}.
QVariantMap haravanDetailRow(const Json &detail);
// "Đồng bộ Haravan hoàn tất: N bản ghi", translated.
QString haravanSyncDoneText(const Json &reply);

} // namespace IntegrationControls
