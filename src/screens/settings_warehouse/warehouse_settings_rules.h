#pragma once
// The rules of the "Kho & kênh bán" section: how a warehouse record reads into the form and what a
// save sends, the sales channel table, the retail stock configuration as the panel holds it, and how
// price book records read.
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace WarehouseSettingsRules {

struct Channel {
    QString key;
    QString label; // a Vietnamese source text
};
// The nine sales channels a warehouse can sell through, in the order of their tiles.
const QList<Channel> &allChannels();
// The label of a channel key, the key itself for one outside the table.
QString channelLabel(const QString &key);

// The form of one warehouse.
struct WarehouseForm {
    QString name;
    QString code;
    QString sort;
    QString type = QStringLiteral("retail");
    bool active = true;
    QStringList channels{QStringLiteral("retail")};
    // The record's version when it was read; none for a new warehouse.
    Json version;

    bool operator==(const WarehouseForm &) const = default;
};

// "kitchen" stays kitchen; anything else is a retail store.
QString typeOf(const Json &record);
// A missing `active` (or true, 1, "1", "true") is on: only a stored off value switches it off.
bool activeOf(const Json &record);
// The texts of `sales_channels` in their order; none when it is missing or no list.
QStringList channelsOf(const Json &record);
WarehouseForm formOf(const Json &record);
// The person's changes (what `edited` changed of `base`) laid onto `current`, another person's copy:
// the fields the person did not touch take the other person's values; channels are a set, so the
// channels the person ticked or cleared are laid onto the other person's set one by one.
WarehouseForm mergeForm(const WarehouseForm &base, const WarehouseForm &edited, const WarehouseForm &current);
// The fields both people changed to different values, as Vietnamese labels in the form's order.
QStringList clashes(const WarehouseForm &base, const WarehouseForm &edited, const WarehouseForm &current);
// The channels a new warehouse of this type starts with.
QStringList defaultChannels(const QString &type);
// A tile tapped: removed when present, added at the end when absent.
QStringList toggledChannel(QStringList channels, const QString &key);

// The body of a create or update, keys in the endpoint's order; an empty sort sends none, one that is
// no whole number sends 0. The version goes with an update.
Json warehouseBody(const WarehouseForm &form, const QString &pin);

// Whether the record already holds every field the body sends (its PIN and version aside).
bool alreadySaved(const Json &body, const Json &record);

// `retail_config` as the panel holds and saves it: exactly sync, standalone and fnb.
Json defaultRetailConfig();
Json normalizeRetailConfig(const Json &stored);

// Price book records.
bool bookInactive(const Json &book);
int bookItemCount(const Json &book);

// Removes a leading "Exception: ".
QString withoutException(QString message);

} // namespace WarehouseSettingsRules
