/*
 * Turns loaded menu data into the filtered list, texts and flags that the panel and its dialogs
 * show. Each function works from its arguments alone. Where a lookup or a conversion finds
 * nothing, it gives back something a row can still show, such as the code, an empty text or a
 * dash.
 */
#include "menu_tab_rules.h"

#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/search.h"

#include <QDateTime>

namespace MenuTabRules {

bool listed(const AdminMenuItem &item, const std::optional<QString> &categoryFilter, const QString &search)
{
    // Only an unset filter lets every category through; a set but empty one would match just the
    // items without a category id.
    if (categoryFilter && *categoryFilter != item.categoryId)
        return false;
    return searchMatches(item.name, foldSearch(search));
}

QList<AdminMenuItem> listedItems(const QList<AdminMenuItem> &items, const std::optional<QString> &categoryFilter,
                                 const QString &search)
{
    QList<AdminMenuItem> out;
    for (const AdminMenuItem &item : items) {
        if (listed(item, categoryFilter, search))
            out.append(item);
    }
    return out;
}

QString stationName(const QList<Json> &stations, const QString &code)
{
    for (const Json &station : stations) {
        if (jsonValueText(at(station, "code")) == code)
            return jsonValueText(at(station, "name"));
    }
    return code;
}

QString categoryName(const QList<AdminCategory> &categories, const QString &id)
{
    for (const AdminCategory &category : categories) {
        if (category.id == id)
            return category.name;
    }
    return {};
}

QString categoryLabel(const AdminCategory &category)
{
    // The trim is for a category without an icon, which would otherwise start with the blank.
    return (category.icon + QLatin1Char(' ') + category.name).trimmed();
}

QString imageAddress(const QString &image, const QString &serverUrl)
{
    if (image.isEmpty())
        return {};
    if (image.startsWith(QLatin1String("http")))
        return image;
    // "a.png" becomes the server address, "/" and "a.png"; "/a.png" is appended as it stands.
    return serverUrl + (image.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + image;
}

QString updatedAtLabel(const QString &updatedAt)
{
    const QDateTime at = QDateTime::fromString(updatedAt, Qt::ISODateWithMs);
    if (updatedAt.isEmpty() || !at.isValid())
        return QStringLiteral("—");
    // A time marked as UTC is shifted to the machine's zone: 05:00 UTC shows as 12:00 at UTC+7.
    return Fmt::dmyHm(at.toLocalTime());
}

bool stationActive(const Json &station)
{
    const Json &active = at(station, "active");
    if (active.is_boolean())
        return active.get<bool>();
    if (active.is_number())
        return active.get<double>() != 0;
    // A null or a text ends up here, so only a boolean or a number can switch a station off.
    return true;
}

QString shownFailure(const QString &message)
{
    static const QLatin1String prefix("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace MenuTabRules
