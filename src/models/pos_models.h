#pragma once
// Table-service and sign-in models read from server JSON.
//
// The sign-in readers (Branch, User) are strict: a key that holds a value of the wrong JSON type makes
// fromJson throw ModelParseError. The floor, menu and shift readers are tolerant the way the retail
// readers are (a number where a text is expected reads as its text, a flag as 1/true/yes/on): one odd
// row must not blank a whole floor or menu. They fail only when handed something that is not an object.
// Missing or null keys never fail, they take the field's default; number readers never fail.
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

// The branch's open cash shift. Table service and the retail counter only test whether one is held.
struct Shift
{
    QString id;
    QString cashier;
    double openingCash = 0;
    QString openedAt;
    std::optional<QString> closedAt;
    double closingCash = 0;
    double expectedCash = 0;

    static Shift fromJson(const Json &json);
};

// Any JSON value as a number: a number as it is, null as 0, anything else parsed from its text as a
// decimal number (0 when it does not parse).
double _doubleValue(const Json &value);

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
    std::optional<QString> orderId;     // the open order; none when absent or blank
    std::optional<double> orderTotal;   // set only with an order and above 0
    QString call;                            // a pending guest call, "" when none
    qint64 itemsCount = 0;
    qint64 itemsDone = 0;
    bool prebillPrinted = false;

    static TableModel fromJson(const Json &json);
    bool operator==(const TableModel &) const = default;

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

// One line of the table-service cart.
struct CartItem
{
    MenuItem menuItem;
    int qty = 1;
    QList<Modifier> mods;
    QString note;
    QString id;      // the line's id on the server order, "" until saved
    QString status;  // the server's line status, "" until saved
    std::optional<double> price;  // a set unit price that replaces the listed one
    std::optional<QString> comboKey;    // voucher id + "#" + number, on lines of one applied combo
    std::optional<QString> comboLabel;

    double listedUnitPrice() const;
    double unitPrice() const;
    bool hasPriceOverride() const;
    bool persisted() const { return !id.isEmpty(); }

    Json toJson() const;
};
