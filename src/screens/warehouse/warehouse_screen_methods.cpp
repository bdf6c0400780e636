/*
 * Supplies the warehouse screen's fixed tables and small conversions: the feature menu and where a
 * feature is shown, labels for VAT, movements and documents, and lot expiry, days left and error
 * text. The tables are built once and hold source texts, so the label functions translate on each
 * call and follow a change of language.
 */
#include "warehouse_screen_methods.h"

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/kv_numbers.h"

#include <QHash>
#include <cmath>

const QList<WhFeatureGroup> &whFeatureGroups()
{
    // The names go out untranslated. A translation placed inside this static list would stay in
    // the language of the first call.
    static const QList<WhFeatureGroup> groups{
        {QStringLiteral("Tồn kho"),
         {{WhFeature::stock, QStringLiteral("Tồn kho")},
          {WhFeature::lots, QStringLiteral("Lô & HSD")},
          {WhFeature::hist, QStringLiteral("Lịch sử")},
          {WhFeature::docs, QStringLiteral("Phiếu kho")}}},
        {QStringLiteral("Nghiệp vụ kho"),
         {{WhFeature::stocktake, QStringLiteral("Kiểm kho")},
          {WhFeature::transfer, QStringLiteral("Chuyển hàng")},
          {WhFeature::internal, QStringLiteral("Xuất nội bộ")}}},
        {QStringLiteral("Mua hàng"),
         {{WhFeature::purchaseIn, QStringLiteral("Nhập hàng")},
          {WhFeature::purchaseReturn, QStringLiteral("Trả hàng nhập")},
          {WhFeature::suppliers, QStringLiteral("Nhà cung cấp")}}},
        {QStringLiteral("Giá bán"), {{WhFeature::pricebook, QStringLiteral("Thiết lập giá")}}},
    };
    return groups;
}

bool whIsPageFeature(const QString &key)
{
    return key == WhFeature::pricebook || key == WhFeature::stocktake || key == WhFeature::transfer
        || key == WhFeature::internal || key == WhFeature::purchaseIn || key == WhFeature::purchaseReturn;
}

QString whBodyFeature(const QString &key)
{
    if (key == WhFeature::lots || key == WhFeature::hist || key == WhFeature::docs)
        return key;
    // Everything else falls back to the stock body, including the page features, suppliers and
    // unknown keys.
    return WhFeature::stock;
}

double whN(const Json &value) { return kvn(value).toDouble(); }

QString whS(const Json &value) { return kvs(value); }

QString whVatLabel(const Json &vat)
{
    if (vat.is_null() || (vat.is_string() && vat.get<std::string>().empty()))
        return QStringLiteral("KCT");
    const double rate = whN(vat);
    if (rate == 0)
        return QStringLiteral("0%");
    // Whole rates print without a decimal part, 8 as "8%"; the bound keeps the cast within qint64.
    if (rate == std::trunc(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate)) + QLatin1Char('%');
    // Fifteen significant digits keep 5.5 as "5.5%" and hide the tail of binary rounding, such as
    // 0.30000000000000004.
    return QString::number(rate, 'g', 15) + QLatin1Char('%');
}

// Sorts by number rather than by text, so "10%" comes after "8%". "KCT" does not parse and gets
// -1, which puts it before "0%".
double whVatSortKey(const QString &label)
{
    QString number = label;
    number.remove(QLatin1Char('%'));
    bool ok = false;
    const double rate = number.trimmed().toDouble(&ok);
    return ok ? rate : -1;
}

QString whMovementTypeLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("sale"), QStringLiteral("Bán retail")},
        {QStringLiteral("recipe"), QStringLiteral("Trừ recipe")},
        {QStringLiteral("receipt"), QStringLiteral("Nhập kho")},
        {QStringLiteral("opening"), QStringLiteral("Mở tồn")},
        {QStringLiteral("stocktake"), QStringLiteral("Kiểm kho")},
        {QStringLiteral("return"), QStringLiteral("Trả hàng")},
        {QStringLiteral("issue"), QStringLiteral("Xuất kho")},
        {QStringLiteral("transfer_out"), QStringLiteral("Chuyển đi")},
        {QStringLiteral("transfer_in"), QStringLiteral("Chuyển đến")},
        {QStringLiteral("internal_use"), QStringLiteral("Xuất nội bộ")},
        {QStringLiteral("purchase_return"), QStringLiteral("Trả hàng nhập")},
    };
    const auto it = labels.constFind(type);
    // A type missing from the table is shown as its raw key rather than as an empty cell.
    return it == labels.cend() ? type : L10n::translate(*it);
}

QString whDocumentTypeLabel(const QString &type)
{
    // Kept apart from the movement labels because the same key can read differently: "opening" and
    // "stocktake" have other names on a document.
    static const QHash<QString, QString> labels{
        {QStringLiteral("receipt"), QStringLiteral("Nhập kho")},
        {QStringLiteral("opening"), QStringLiteral("Nhập tồn đầu")},
        {QStringLiteral("issue"), QStringLiteral("Xuất kho")},
        {QStringLiteral("transfer"), QStringLiteral("Chuyển kho")},
        {QStringLiteral("stocktake"), QStringLiteral("Điều chỉnh kiểm kê")},
        {QStringLiteral("internal_use"), QStringLiteral("Xuất dùng nội bộ")},
        {QStringLiteral("purchase_return"), QStringLiteral("Trả hàng nhập")},
    };
    const auto it = labels.constFind(type);
    return it == labels.cend() ? type : L10n::translate(*it);
}

std::optional<QDateTime> whLotExpiry(const Json &expiry)
{
    const QString text = whS(expiry).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A bare date is the start of that day on this machine's clock.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // Qt's ISO date parsing also accepts a date followed by a time, so the length check keeps
    // "2025-03-01T10:00" from being cut to midnight; such texts go on to parseIso.
    if (date.isValid() && text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    auto instant = BusinessDateTime::parseIso(text);
    // Unreadable text gives the same answer as an empty one: no expiry.
    if (!instant || !instant->isValid())
        return std::nullopt;
    return instant;
}

// Counts full 24-hour spans, not calendar days: 36 hours ahead gives 1 and 36 hours past gives -1.
// Both 12 hours ahead and 12 hours past give 0, so 0 alone does not tell whether the lot has
// expired.
qint64 whDaysLeft(const QDateTime &expiry, const QDateTime &now)
{
    // Integer division in C++ truncates toward zero, as the days left must.
    return now.msecsTo(expiry) / (24LL * 3600 * 1000);
}

QString whCleanError(QString message)
{
    const qsizetype at = message.indexOf(QLatin1String("Exception: "));
    // 11 is the length of the searched prefix including its space, so "Exception: Hết hàng"
    // becomes "Hết hàng". Only the first occurrence is removed.
    if (at >= 0)
        message.remove(at, 11);
    return message;
}
