#pragma once
// Value types of the guest self-order kiosk, read leniently from the server's JSON: a missing or
// malformed value never fails a read, it takes the field's default. Money is whole đồng.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The JSON value as text: a string unchanged, a number in its decimal form, a boolean as
// "true"/"false"; null and a missing value give "".
QString soText(const Json &value);

// The option number reader: a whole number unchanged, any other number truncated toward zero,
// anything else parsed from its text as a decimal number and truncated ("49.9" gives 49);
// 0 when that fails or is not finite.
qint64 soIntValue(const Json &value);

// The menu-item number reader: like soIntValue, but text must be a whole number (digits with an
// optional sign): "25000.0" gives 0.
qint64 soMenuIntValue(const Json &value);

struct SoTableModel {
    QString id;
    QString name;
    QString zone;
    double posX = -1; // negative: no place on the floor grid
    double posY = -1;
    QString status = QStringLiteral("empty");

    static SoTableModel fromJson(const Json &row);
    // Position reader: a number as is, any other value parsed from its text; -1 when that fails.
    static double num(const Json &value);
};

struct SoZone {
    QString id;
    QString name;
};

struct SoOptionItem {
    QString key;
    QString name;
    qint64 price = 0;
    bool available = true;
    QString refItemId; // the menu item a combo component stands for

    static SoOptionItem fromJson(const Json &row);
};

struct SoOptionGroup {
    QString key;
    QString name;
    QString position = QStringLiteral("top"); // "top" or "bottom"
    QString mode = QStringLiteral("price"); // "price" or "combo"
    qint64 min = 0; // options that must be chosen; 0 = optional
    qint64 max = 0; // most that may be chosen; 0 or less = no limit
    QList<SoOptionItem> options; // available ones only

    static SoOptionGroup fromJson(const Json &row);
};

struct SoAddon {
    QString key;
    QString name;
    qint64 price = 0;
    bool available = true;

    static SoAddon fromJson(const Json &row);
};

struct SoMenuItem {
    QString id;
    QString name;
    qint64 price = 0;
    std::optional<QString> code;
    std::optional<QString> barcode;
    std::optional<QString> category;
    std::optional<QString> image;
    std::optional<QString> emoji;
    qint64 slaMinutes = 0;
    Json ingredients = Json::array();
    Json allergens = Json::array();
    QList<SoAddon> addons;
    QList<SoOptionGroup> optionGroups;

    // One entry of the kiosk menu; categoryNames maps a category id to its name for items that
    // carry only "category_id".
    static SoMenuItem fromJson(const Json &row, const QHash<QString, QString> &categoryNames = {});
};

// One priced choice on a cart line; group is the option group's name, or "__addon__".
struct SoModifierOption {
    QString group;
    QString name;
    qint64 price = 0;
};

struct SoComboChild {
    QString refItemId;
    QString name;
    qint64 price = 0;
    QString note;
};

struct SoCartItem {
    SoCartItem(SoMenuItem item, qint64 qty, QList<SoModifierOption> modifiers,
               QList<SoComboChild> comboChildren = {})
        : item(std::move(item)), qty(qty), modifiers(std::move(modifiers)),
          comboChildren(std::move(comboChildren))
    {
    }

    SoMenuItem item;
    qint64 qty = 1;
    QString note;
    QList<SoModifierOption> modifiers;
    QList<SoComboChild> comboChildren;

    // One unit: the item plus every modifier and combo component.
    qint64 singlePrice() const;
    qint64 totalPrice() const { return singlePrice() * qty; }
};
