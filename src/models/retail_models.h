#pragma once
// Retail counter models read from server JSON. Every reader here is tolerant (retailS, retailN,
// retailB, retailIntList, retailMap): whatever types the keys hold, a model comes back.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Sku
{
    QString id;
    QString barcode;
    QString name;
    QString emoji;
    QString image;
    JsonNumber price;
    JsonNumber vatRate;
    JsonNumber stock;
    QString unit = QStringLiteral("cái");
    QString category;
    QString warehouseId;
    bool trackLot = false;
    bool expiryRequired = false;
    QString description;

    // Reads the VAT rate from "vat" (server products) or "vat_rate" (a shared tab's snapshot).
    static Sku fromJson(const Json &json);
    // The snapshot form of a shared sale tab: "price" and "vat_rate", numbers keep their kind.
    Json toJson() const;
};

struct StockLot
{
    QString id;
    QString warehouseId;
    QString itemType;
    QString itemId;
    QString lotNo;
    QString expiryDate;  // the server's date text, not parsed
    JsonNumber qtyOnHand;

    static StockLot fromJson(const Json &json);
};

struct RetailCustomer
{
    QString id;
    QString code;
    QString name;
    QString phone;
    QString email;
    QString taxCode;
    QString company;
    QString address;
    QString addressDetail;
    QString addressWard;
    QString addressProvince;
    QString wardCode;
    QString provinceCode;
    QString birthday;  // read only by the voucher birthday rule
    QString group;     // the customer group a program may be kept to
    QString preferences;
    QString allergies;
    QString perkType = QStringLiteral("none");  // "pct", "amount", "cash" or "none"
    JsonNumber perkValue;
    bool autoInvoice = false;

    static RetailCustomer fromJson(const Json &json);

    QString title() const;
    QString perkLabel() const;
    QString subtitle() const;
    // The perk's discount on `base`, never below 0 nor above the base.
    double perkAmount(double base) const;
    // The customer as the checkout and the shared-tab snapshot send it ("code" and "auto_invoice" left out).
    Json toCheckoutCustomer() const;
};

struct CartLine
{
    Sku sku;
    qint64 qty = 1;
    std::optional<QString> lotId;
    std::optional<QString> voucherId;
    std::optional<QString> comboId;
    std::optional<QString> comboName;
    qint64 comboPer = 0;  // units of this product in one combo; 0 outside a combo
    std::optional<double> priceOverride;
    std::optional<QString> note;

    bool isCombo() const { return comboId && !comboId->isEmpty(); }
    bool hasPriceOverride() const { return priceOverride && *priceOverride != sku.price.toDouble(); }
    // Products are immutable values, so a copy of the line is a copy of its fields.
    CartLine copy() const { return *this; }
};

struct RetailSaleTab
{
    explicit RetailSaleTab(qint64 slot, QList<Json> returnLines = {},
                           std::optional<QString> returnOfOrderId = std::nullopt)
        : slot(slot), returnOfOrderId(std::move(returnOfOrderId)), returnLines(std::move(returnLines))
    {
    }

    qint64 slot;
    QList<CartLine> lines;
    std::optional<RetailCustomer> customer;
    std::optional<QString> orderVoucherId;
    double manualDiscount = 0;
    QString note;
    QString origin = QStringLiteral("staff");  // "staff" or "catalogue"
    QString deviceName;
    bool payRequested = false;
    QString payMethod;
    qint64 version = 0;
    QStringList activeDevices;
    std::optional<QString> securityPin;  // memory only, never in the snapshot
    std::optional<QString> returnOfOrderId;
    QList<Json> returnLines;
    std::optional<qint64> displaySequence;

    QString title() const;
    QString subtitle() const;
    bool fromCatalogue() const { return origin == u"catalogue"; }
};

struct PaymentLine
{
    QString method;
    double amount = 0;
    QString reference;
    std::optional<QString> bankTxId;
    std::optional<QString> reason;  // set when a bank transfer was confirmed by hand

    Json toJson() const;
};

struct RetailVoucher
{
    QString id;
    QString code;
    QString name;
    QString type = QStringLiteral("pct");  // "pct", "amount", "fixed" or "buy_x_get_1"
    JsonNumber value;
    QString scope = QStringLiteral("order");  // "order", "sku", "all_sku" or "combo"
    QString skuId;
    QString lotNo;
    JsonNumber minTotal;
    bool active = false;
    bool usable = false;
    QString startsAt;
    QString endsAt;
    QString note;
    QString skuName;
    QList<qint64> months;     // 1 ... 12, empty for any
    QList<qint64> monthDays;  // 1 ... 31, empty for any
    QList<qint64> weekdays;   // 1 (Monday) ... 7 (Sunday), empty for any
    QString timeStart;
    QString timeEnd;
    QString birthdayMode = QStringLiteral("off");  // "off", "day" or "month"
    QString usageLimit = QStringLiteral("unlimited");
    QString scheduleLabel;
    QString scopeLabel;
    QStringList skus;
    QStringList groups;
    qint64 comboQty = 0;
    // Who may have the program; an empty list is everyone.
    QStringList branches;
    QStringList customerGroups;
    QStringList staffIds;

    static RetailVoucher fromJson(const Json &json);

    QString displayName() const;
    QString valueLabel() const;
    bool isOrder() const { return scope == u"order"; }
    bool isSku() const { return scope == u"sku"; }
    bool isAllSku() const { return scope == u"all_sku"; }
    bool isCombo() const { return scope == u"combo"; }

    bool appliesToSku(const QString &skuId, const std::optional<QString> &lotNo = std::nullopt) const;
    // The discount on `base`: never below 0 nor above the base (a percentage over 100 gives the base).
    double amountFor(double base, qint64 qty = 1) const;
    // Whether the voucher may be offered at `now`, a business date-time (store wall clock, flagged UTC):
    // the store's calendar and clock decide, not the machine's zone.
    bool usableForCustomer(const RetailCustomer *customer, const QDateTime &now) const;
    bool usableForCustomer(const RetailCustomer *customer) const;
    // Whether the program's audience takes this sale: made at `branchId` by `staffId` for `customer`
    // (group names compared without case). A list the sale cannot show it meets refuses.
    bool audienceAllows(const QString &branchId, const QString &staffId, const RetailCustomer *customer) const;

    // A validity bound as a business date-time: a bare date gets 00:00:00 (start) or 23:59:59 (end);
    // a text without a zone is store time; none when empty or not readable.
    static std::optional<QDateTime> parseWindow(const QString &text, bool asEnd);
    // "H:MM" / "HH:MM" as minutes of the day; none otherwise.
    static std::optional<int> minutes(const QString &text);
    bool timeAllowed(const QTime &time) const;
    struct MonthDay
    {
        int month;
        int day;
    };
    // "YYYY-M-D..." (month, day) or "D/M..." / "D-M..." (day first); none otherwise.
    static std::optional<MonthDay> parseBirthday(const QString &text);
};
