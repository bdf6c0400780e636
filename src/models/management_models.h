#pragma once
// Back-office models: the live dashboard, menu administration and the report centre. Every reader is
// tolerant (mgmtStr, mgmtNum, mgmtInt, mgmtStrList): whatever types the keys hold, a model comes back.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// --- Dashboard ------------------------------------------------------------------------------------

struct PaymentMethodStat
{
    QString method;
    JsonNumber amount;

    static PaymentMethodStat fromJson(const Json &json);
};

struct TopItem
{
    QString name;
    QString emoji;
    qint64 qty = 0;
    JsonNumber revenue;

    static TopItem fromJson(const Json &json);
};

struct LowStockItem
{
    QString name;
    JsonNumber stock;
    JsonNumber minStock;
    QString unit;

    static LowStockItem fromJson(const Json &json);
};

struct StationLoad
{
    QString station;
    qint64 count = 0;  // dishes in progress at the station

    static StationLoad fromJson(const Json &json);
};

struct DashboardWindow
{
    std::optional<QDateTime> start;  // local time
    std::optional<QDateTime> end;
    QString source = QStringLiteral("calendar");
    bool closed = false;

    bool isShift() const { return source == u"shift"; }

    static DashboardWindow fromJson(const Json &json);
};

struct DashboardData
{
    JsonNumber revenue;
    qint64 bills = 0;
    JsonNumber avg;
    qint64 openOrders = 0;
    QList<JsonNumber> byHour = QList<JsonNumber>(24);  // index = hour of the day, always 24
    QList<QPair<QString, JsonNumber>> byChannel;       // in the server's order
    QList<PaymentMethodStat> methods;
    QList<TopItem> topItems;
    QList<LowStockItem> lowStock;
    QList<StationLoad> stations;
    DashboardWindow window;

    static DashboardData fromJson(const Json &json);
};

struct TrendPoint
{
    QString label;
    JsonNumber value;

    static TrendPoint fromJson(const Json &json);
};

struct TrendsData
{
    // Always the five keys "byDay", "byWeek", "byMonth", "byQuarter", "byYear", in this order.
    QList<QPair<QString, QList<TrendPoint>>> ranges;

    // The points of a range key; empty for an unknown key.
    QList<TrendPoint> range(const QString &key) const;

    static TrendsData fromJson(const Json &json);
};

// --- Menu administration --------------------------------------------------------------------------

struct AdminCategory
{
    QString id;
    QString name;
    QString icon;
    bool selfOrderHidden = false;

    static AdminCategory fromJson(const Json &json);
};

struct MenuSchedule
{
    QString mode = QStringLiteral("always");
    QString start = QStringLiteral("00:00");
    QString end = QStringLiteral("23:59");
    QStringList days;
    QString date;

    static MenuSchedule fromJson(const Json &json);
    Json toJson() const;
};

struct MenuOptionItem
{
    QString key;
    QString name;
    QString type = QStringLiteral("paid");  // "free" or "paid"
    JsonNumber price;
    QString refItemId;  // the menu item the option stands for, "" when none

    static MenuOptionItem fromJson(const Json &json);
    Json toJson() const;
};

struct MenuOptionGroup
{
    QString key;
    QString name;
    QString position = QStringLiteral("top");  // "top" or "bottom"
    QString mode = QStringLiteral("price");    // "price" or "combo"
    qint64 min = 0;
    qint64 max = 0;
    QList<MenuOptionItem> options;

    static MenuOptionGroup fromJson(const Json &json);
    Json toJson() const;
};

struct RecipeLine
{
    QString inventoryItemId;
    JsonNumber qty;  // used per item sold

    static RecipeLine fromJson(const Json &json);
    Json toJson() const;
};

struct IngredientRef
{
    QString id;
    QString name;
    QString unit;

    static IngredientRef fromJson(const Json &json);
};

struct MenuTranslation
{
    QString name;
    QString description;
};

struct AdminMenuItem
{
    QString id;
    QString code;
    QString name;
    QString emoji;
    QString image;
    QString description;
    JsonNumber price;
    JsonNumber vatRate;
    bool priceIncludesVat = true;
    QString categoryId;
    QString station = QStringLiteral("kitchen");
    qint64 slaMinutes = 10;
    bool available = true;
    bool availableDineIn = true;
    bool availableTakeaway = true;
    bool hidden = false;
    bool scheduleAvailable = true;
    QString updatedAt;
    QStringList ingredients;
    QStringList allergens;
    QList<RecipeLine> recipe;
    MenuSchedule schedule;
    QList<MenuOptionGroup> optionGroups;
    bool selfOrderHidden = false;
    // Always "vi", "en", "zh", "ja", "ko" in this order.
    QList<QPair<QString, MenuTranslation>> translations;

    static AdminMenuItem fromJson(const Json &json);
};

struct MenuManageData
{
    QList<AdminCategory> categories;
    QList<AdminMenuItem> items;

    static MenuManageData fromJson(const Json &json);
};

// --- Reports --------------------------------------------------------------------------------------

struct ReportGroup
{
    QString key;
    QString label;

    static ReportGroup fromJson(const Json &json);
};

struct ReportInfo
{
    QString key;  // sent back when the report is asked for
    QString group;
    QString label;

    static ReportInfo fromJson(const Json &json);
};

struct ReportBranch
{
    QString id;
    QString name;
    QString code;

    static ReportBranch fromJson(const Json &json);
};

struct ReportCatalog
{
    QList<ReportGroup> groups;
    QList<ReportInfo> reports;
    QList<ReportBranch> branches;
    QString defaultBranchId;

    static ReportCatalog fromJson(const Json &json);
};

struct ReportSummaryStat
{
    QString label;
    QString value;  // already formatted by the server
};

struct ReportColumn
{
    QString key;
    QString label;
    bool alignRight = false;  // a numeric column
    QString format;

    // The cell of `row` under this column: times by the column's format in store time, anything
    // else as sent, "" when the row has no value.
    QString cellText(const Json &row) const;

    static ReportColumn fromJson(const Json &json);
};

struct ReportSection
{
    QString title;
    QList<ReportColumn> columns;
    QList<Json> rows;  // row objects, values under the columns' keys

    static ReportSection fromJson(const Json &json);
};

struct ReportData
{
    QString title;
    QString rangeLabel;
    QString generatedAt;  // the server's time text, shown as it comes
    QList<ReportSummaryStat> summary;
    QList<ReportSection> sections;

    static ReportData fromJson(const Json &json);
};

// Translations of a menu item: the five codes in order, each with the name and description found.
QList<QPair<QString, MenuTranslation>> mgmtTranslations(const Json &value);
