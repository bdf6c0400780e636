#pragma once
// The partner catalogue of the "integrations" settings section and the rules that need no server:
// per-kind defaults, secret names and masked values, field labels, webhook addresses, hints, guides,
// and the bodies that a save and a test send.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace IntegrationRules {

struct IntegrationDef {
    QString key;
    QString emoji;
    QString name; // Vietnamese source text, translated where shown
    QString description; // Vietnamese source text
    QString kind;
    std::optional<QString> channel;
    std::optional<QString> logo; // qrc path of the bundled image
};

// The twenty channels, in list order.
const QList<IntegrationDef> &integrationDefs();
const IntegrationDef *findDef(const QString &key);
// The configuration keys edited as free text, in display order (empty for erp and static_qr).
QStringList channelTextFields(const QString &key);

// A field whose name contains password, secret, apikey, checksum or token (any case).
bool isSecret(const QString &field);
// A value the server masked: "********" or four or more "•" at its start, blanks around ignored.
bool isMaskedSecretValue(const QString &value);

// Sets the defaults of the channel's kind where `config` lacks the key or holds null.
void applyDefaults(const IntegrationDef &def, Json &config);
// The text a field shows after a load: the value's text, empty for a masked secret.
QString loadedFieldText(const QString &field, const Json &config);

// Text field key "<channel>:<field>", and "<channel>:note".
inline QString textKey(const QString &channel, const QString &field) { return channel + u':' + field; }

// What the save sends for one channel: `config` with its text fields and note laid on. A secret is
// written only when something other than a mask was typed; otherwise the loaded value stays (a mask
// goes back as it came, an absent secret stays absent).
Json channelForSave(const IntegrationDef *def, const QString &key, Json config, const QHash<QString, QString> &texts);
// What a test sends: enabled, every text field trimmed (secrets too, empty when none was typed), note,
// the other keys of the configuration, channel.
Json configForTest(const IntegrationDef &def, const Json &config, const QHash<QString, QString> &texts);
// A test reply counts as a success only when it says so: `ok` exactly true.
bool testSucceeded(const Json &reply);
// The reply's message, or the Vietnamese default for the outcome.
QString testMessage(const Json &reply, bool ok);

// Labels: the table's Vietnamese source text (translate it), else the name made readable (untranslated).
std::optional<QString> knownFieldLabel(const QString &field);
QString prettyField(const QString &field);

// The address the partner calls: base, the channel's path, then "?branch_id=" with the trimmed branch
// id form-encoded (space "+", "&" %26); no query without a branch.
QString channelWebhookUrl(const IntegrationDef &def, const QString &baseUrl, const std::optional<QString> &branchId);
// The hint under the address, translated.
QString webhookHintText(const IntegrationDef &def);

struct Guide {
    QString heading;
    QStringList bullets;
};
// Translated; empty heading for channels without a guide.
Guide guideOf(const IntegrationDef &def);

struct Toggle {
    QString key;
    QString label; // Vietnamese source text
};
QList<Toggle> togglesOf(const IntegrationDef &def);
// The "Cách nhận đơn" drop-down: website and the delivery, mart and marketplace kinds.
bool hasOrderMode(const IntegrationDef &def);

} // namespace IntegrationRules
