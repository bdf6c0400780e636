#pragma once
// The label rules of the connections section: status pills, device and role names, print job rows and
// the card terminal's fields. Pure functions, so each rule has its table test.
#include "utils/json.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace ConnectionsRules {

// Colours that carry a state.
inline const QString kGreen = QStringLiteral("#3FE08F");
inline const QString kAmber = QStringLiteral("#FFC24D");
inline const QString kRed = QStringLiteral("#FF6B6B");
inline const QString kBrown = QStringLiteral("#B7791F");
inline const QString kGrey = QStringLiteral("#677084");

struct Pill {
    QString text;
    QString color;
    QVariantMap toMap() const { return {{QStringLiteral("text"), text}, {QStringLiteral("color"), color}}; }
    bool operator==(const Pill &) const = default;
};

// The text (asText) under `key`; "" when absent or when `object` is no map.
QString textAt(const Json &object, const char *key);
// The map entries of a list (none when it is no list), at most `limit`.
Json mapEntries(const Json &list, size_t limit = SIZE_MAX);
// A failure's message as shown: without a leading "Exception: ".
QString withoutExceptionPrefix(QString message);

QString pingLabel(qint64 ms);
// "Máy chủ (API)" from the probe result.
Pill apiPill(const Json &probe);
// "Internet": `status` is the status reply, or none when no reply was read (not yet, or it failed).
Pill internetPill(const std::optional<Json> &status, bool probing);
// "Cơ sở dữ liệu", "Realtime", "Lưu trữ lâu dài": a grey "—" each when no status was read.
QList<Pill> storagePills(const std::optional<Json> &status);
// "a, b" of the non-empty `serverIps`; "—" when none.
QString serverIpsText(const Json &status);
// target + "/health"; "—" without a target.
QString endpointText(const Json &probe);

QString deviceLabel(const QString &device);
QString roleLabel(const QString &role);
// The address shown for a connection's `ip`.
QString connectionAddress(const QString &ip);
QString connectionTitle(const Json &connection);
QString connectionSubtitle(const Json &connection);
// The icon of a device: a dashboard, a kitchen, a tablet, a shop front, else a till.
QString connectionIcon(const QString &device);

QString outputLabel(const QString &type);
QString jobTitle(const Json &job);
// `printers`: the registry rows; a row with the job's printer id and a label names it.
QString jobSubtitle(const Json &job, const Json &printers);
Pill jobPill(const QString &status);

// The card terminal's fields as the panel fills them from `operations_config`.
struct CardTerminal {
    QString mode = QStringLiteral("auto");
    QString provider = QStringLiteral("vcb");
    QString terminalName;
    QString ip = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("25000");
    bool autoPrint = true;
    bool operator==(const CardTerminal &) const = default;
};
CardTerminal readCardTerminal(const Json &operationsConfig);
// The port to save: 25000 for an empty text, none for a text that is no port (1..65535).
std::optional<int> portToSave(const QString &text);
// The object saved as `payment.cardTerminal`; the port already checked.
Json cardTerminalJson(const CardTerminal &fields, int port);

} // namespace ConnectionsRules
