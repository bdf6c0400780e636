#pragma once
// The printer registry's rules: the row a save writes, who sees which row, the live status of a row,
// the card's summary, a new row's id and the checks before a save. Pure functions with table tests.
#include "connections_rules.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace PrinterRegistryRules {

// The six texts of a row that are edited as typed (the row keeps its stored values until a save).
struct Texts {
    QString id, systemName, ip, port, label, location;
    bool operator==(const Texts &) const = default;
};
// The texts as a load fills them from a stored row.
Texts textsOf(const Json &row);

// What the editor shows, and so what a save writes, for a row without the key: an OS printer, in use.
QString connectionOf(const Json &row);
bool activeOf(const Json &row);

// The row a save writes: exactly the 22 keys, in their order; other keys are dropped.
Json rebuildRow(const Json &row, const Texts &texts);

using HasPermission = std::function<bool(const QString &)>;
// The right that lets a user see and edit rows of this output; "" for none.
QString permissionOf(const QString &output);
bool canSeeType(const QString &output, const HasPermission &has);
bool canSeeRow(const Json &row, const HasPermission &has);

// The first live status entry that names this row: by id, or by its device and OS printer name.
std::optional<Json> livePrinter(const Json &statuses, const Json &row, const Texts &texts);
ConnectionsRules::Pill statusPill(const std::optional<Json> &live);
// "Máy OS · Phiếu bếp".
QString summary(const Json &row);
// The live line of an expanded card: device, printer, last seen, status text.
QString liveLine(const Json &live);

// "printer_" + the first number from count + 1 that no row uses as its id.
QString nextId(const QStringList &ids);
Json newRow(const QString &id, const QString &deviceId);

// The chooser's rows of the OS printers the agents report: {name, detail ("device · ready/offline"),
// offline}.
QVariantList chooserRows(const Json &systemPrinters);
QString chooserTitle(const Json &systemPrinters);

// Why these ids cannot be saved (an empty one, the same one twice), or none.
std::optional<QString> saveProblem(const QStringList &ids);

} // namespace PrinterRegistryRules
