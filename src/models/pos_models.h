#pragma once
// Table-service and sign-in models read from server JSON.
//
// These readers are strict: a key that holds a value of the wrong JSON type (a number where a text is
// expected, a number where a flag is expected) makes fromJson throw ModelParseError and no model is
// produced. Missing or null keys never fail, they take the field's default; number readers never fail.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class ModelParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Branch
{
    QString id;
    QString name;
    QString code;
    QString address;

    static Branch fromJson(const Json &json);
};

struct User
{
    QString id;
    QString name;
    QString username;
    QString role;
    QString lang = QStringLiteral("vi");  // "vi", "en" or "zh"
    QStringList perms;

    static User fromJson(const Json &json);
};

// The branch's open cash shift. Only whether one is held matters, so it keeps no value; reading still
// checks the shift object's keys.
struct Shift
{
    static Shift fromJson(const Json &json);
};

struct Modifier
{
    QString name;
    double price = 0;

    static Modifier fromJson(const Json &json);
    Json toJson() const;
};

struct MenuItem
{
    QString id;
    QString code;
    QString name;
    double price = 0;
    double vatRate = 0;
    QString categoryId;
    QString imageUrl;
    QList<Modifier> modifiers;
    bool isRetail = false;
    bool available = true;
    std::optional<QString> availabilityReason;

    static MenuItem fromJson(const Json &json);
};

struct Category
{
    QString id;
    QString name;

    static Category fromJson(const Json &json);
};

struct TableModel
{
    QString id;
    QString code;
    QString name;
    QString zoneId;
    QString zone;
    double posX = -1;  // -1: no stored place on the floor plan
    double posY = -1;
    QString status = QStringLiteral("empty");
    std::optional<QString> activeOrderId;
    std::optional<double> activeOrderTotal;  // set only with an order and above 0
    QString call;                            // a pending guest call, "" when none
    qint64 itemsCount = 0;
    qint64 itemsDone = 0;
    bool prebillPrinted = false;

    static TableModel fromJson(const Json &json);

    // Absent or null gives none; a number as a real; any other value's text parsed as a real, none
    // when it does not parse.
    static std::optional<double> money(const Json &value);
    // A number truncated; any other value's text parsed as a whole number; 0 when it does not parse.
    static qint64 count(const Json &value);
};

struct Zone
{
    QString id;
    QString name;

    // One zone per distinct "zone" text of the table objects, in order of first appearance.
    static QList<Zone> fromTables(const Json &tables);
};

struct CartItem
{
    MenuItem item;
    qint64 qty = 1;
    QList<Modifier> mods;
    QString notes;
    QString id;      // the line's id on the server order, "" until saved
    QString status;  // kitchen status, "" until sent
    std::optional<double> priceOverride;
    std::optional<QString> comboId;
    std::optional<QString> comboName;

    double listedUnitPrice() const;
    double unitPrice() const;
    bool hasPriceOverride() const;
    bool persisted() const { return !id.isEmpty(); }

    Json toJson() const;
};
