#pragma once
// What the menu panel shows of its data, apart from the state: which items the list holds, the names
// a row shows, the picture's address, the update time, whether a station is on, the texts of a
// failure. Pure functions, so tables of cases test them.
#include "models/management_models.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace MenuTabRules {

// Listed under the category filter (none: every category) and the search text: every word of the
// folded search occurs in the folded name; the code, category and station are not searched.
bool listed(const AdminMenuItem &item, const std::optional<QString> &categoryFilter, const QString &search);
QList<AdminMenuItem> listedItems(const QList<AdminMenuItem> &items, const std::optional<QString> &categoryFilter,
                                 const QString &search);

// The "name" of the first station whose "code" (as text) is `code`; the code itself when none is.
QString stationName(const QList<Json> &stations, const QString &code);
// The name of the first category with this id; "" when none is.
QString categoryName(const QList<AdminCategory> &categories, const QString &id);
// A category filter entry: its icon, a blank and its name, trimmed.
QString categoryLabel(const AdminCategory &category);

// An image that begins with "http" as it is; else the server address, "/" unless the image begins
// with one, and the image. "" for no image.
QString imageAddress(const QString &image, const QString &serverUrl);
// The item's last change in local time ("HH:mm dd/MM/yyyy"), or "—" when empty or unreadable.
QString updatedAtLabel(const QString &updatedAt);

// A station is on unless its "active" says off: the number 0 or false (servers answer either).
bool stationActive(const Json &station);

// A failure's text as shown: a leading "Exception: " removed.
QString shownFailure(const QString &message);

} // namespace MenuTabRules
