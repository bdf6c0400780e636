/*
 * Holds the accounting panel's rules as free functions that keep no state between calls: labels
 * for stored codes, readers for typed amounts and rates, and the conversion between a stored tax
 * profile and the wizard's working copy. initWizard fills that copy from the profile, with the
 * branches and default rates as fallbacks, and buildProfile turns the edited copy back into a
 * profile to store. The two must agree on their key names. The number readers return nullopt for
 * text they cannot accept, so a caller can tell a bad entry from zero.
 */
#include "accounting_rules.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

namespace AccountingRules {

// A kind not listed here still gets a label, the general "Khác", so an unfamiliar stored value
// does not leave a blank.
QString kindLabel(const QString &kind)
{
    if (kind == u"cash")
        return t(QStringLiteral("Tiền mặt"));
    if (kind == u"qr")
        return t(QStringLiteral("Mã QR / chuyển khoản"));
    if (kind == u"pos")
        return t(QStringLiteral("Máy POS / thẻ"));
    if (kind == u"wallet")
        return t(QStringLiteral("Ví điện tử"));
    if (kind == u"voucher")
        return QStringLiteral("Voucher");
    return t(QStringLiteral("Khác"));
}

// Keeps only ASCII letters and digits, in upper case. Accented letters are dropped, not reduced to
// their base letter: "hđ-01a" becomes "H01A". The result is empty when nothing typed qualifies.
QString effectivePrefix(const QString &typed)
{
    QString out;
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out.append(c);
    }
    return out.toUpper();
}

// Takes plain digits or full groups of three split by dots: "1500000" and "1.500.000" both give
// 1500000, while "1.50", "1500.000", a minus sign and an empty text give nullopt. Both patterns
// stop at 15 digits, which fits in a qint64.
std::optional<qint64> parseDrawerCash(const QString &typed)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,15}$"));
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3}){1,4}$"));
    const QString text = typed.trimmed();
    if (!plain.match(text).hasMatch() && !grouped.match(text).hasMatch())
        return std::nullopt;
    QString digits = text;
    digits.remove(u'.');
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const QStringList &receivingAccountKeys()
{
    static const QStringList keys{QStringLiteral("bankCode"), QStringLiteral("bankAccount"), QStringLiteral("accountName")};
    return keys;
}

// Copies just the two sections and leaves the rest out. A section that is missing or not an object
// becomes an empty object, so callers can look up fields without testing its type.
Json editableSections(const Json &operationsConfig)
{
    Json out = Json::object();
    const Json &payment = at(operationsConfig, "payment");
    const Json &shifts = at(operationsConfig, "shifts");
    out["payment"] = payment.is_object() ? payment : Json::object();
    out["shifts"] = shifts.is_object() ? shifts : Json::object();
    return out;
}

Json defaultRates()
{
    Json rates = Json::array();
    // The category is the fixed key, while the name is translated when the list is made. A profile
    // saved with these rates therefore keeps the names in the language of that moment.
    const auto rate = [&rates](const char *category, const QString &name, double vat, double pit) {
        Json r = Json::object();
        r["category"] = category;
        r["name"] = sstr(t(name));
        r["vat"] = vat;
        r["pit"] = pit;
        rates.push_back(std::move(r));
    };
    rate("distribution", QStringLiteral("Bán buôn/Bán lẻ"), 1.0, 0.5);
    rate("services", QStringLiteral("Dịch vụ"), 5.0, 2.0);
    rate("manufacturing", QStringLiteral("Sản xuất"), 3.0, 1.5);
    rate("catering", QStringLiteral("Ăn uống/Giải trí"), 2.0, 1.0);
    return rates;
}

QString revenueShortLabel(const Json &group)
{
    // A number held as text is the same group: a stored "2" is group 2, not the last one.
    switch (asInt(group)) {
    case 1:
        return t(QStringLiteral("Nhóm 1 (< 1 tỷ/năm)"));
    case 2:
        return t(QStringLiteral("Nhóm 2 (1 tỷ - 3 tỷ/năm)"));
    case 3:
        return t(QStringLiteral("Nhóm 3 (3 tỷ - 50 tỷ/năm)"));
    default:
        return t(QStringLiteral("Nhóm 4 (> 50 tỷ/năm)"));
    }
}

// Any id other than 1 to 3 falls to group 4, here and in revenueCardText, so a card's title and
// text stay matched.
QString revenueCardTitle(int id)
{
    switch (id) {
    case 1:
        return t(QStringLiteral("Nhóm 1: Doanh thu < 1 tỷ đồng / năm"));
    case 2:
        return t(QStringLiteral("Nhóm 2: Doanh thu 1 tỷ – 3 tỷ đồng / năm"));
    case 3:
        return t(QStringLiteral("Nhóm 3: Doanh thu 3 tỷ – 50 tỷ đồng / năm"));
    default:
        return t(QStringLiteral("Nhóm 4: Doanh thu > 50 tỷ đồng / năm"));
    }
}

QString revenueCardText(int id)
{
    switch (id) {
    case 1:
        return t(QStringLiteral("Miễn thuế GTGT và TNCN. Sử dụng Sổ kế toán S1a đơn giản, không bắt buộc HĐĐT."));
    case 2:
        return t(QStringLiteral("Thuế GTGT/TNCN tính theo tỷ lệ %. Kê khai thuế theo Quý, bắt buộc sử dụng HĐĐT và Sổ S2a."));
    case 3:
        return t(QStringLiteral("Thuế GTGT/TNCN tính theo tỷ lệ %. Kê khai thuế theo Quý/Năm, bắt buộc sử dụng Bộ 4 sổ và HĐĐT."));
    default:
        return t(QStringLiteral("Mô hình HKD quy mô lớn. Nghĩa vụ thuế và báo cáo tài chính bắt buộc tương đương doanh nghiệp."));
    }
}

// The first location flagged as headquarters wins, even if several are. Without a flag the first
// entry stands in, and the result is null when the value is not an array, is empty, or starts with
// something other than an object.
Json headOffice(const Json &locations)
{
    if (!locations.is_array())
        return Json();
    for (const Json &l : locations)
        if (l.is_object() && asFlag(at(l, "isHeadquarters")))
            return l;
    if (!locations.empty() && locations.front().is_object())
        return locations.front();
    return Json();
}

std::optional<double> parseRate(const QString &typed)
{
    // A single dot or comma is the decimal mark here, unlike in parseDrawerCash: "1.000" is the
    // rate 1, but 1000 as drawer cash. "1,5" gives 1.5, and accepted values run from 0 to
    // 999.9999.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}([.,][0-9]{1,4})?$"));
    const QString text = typed.trimmed();
    // An empty field means a rate of zero and is not an error.
    if (text.isEmpty())
        return 0.0;
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QString dotted = text;
    dotted.replace(u',', u'.');
    bool ok = false;
    const double value = dotted.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

Json initWizard(const Json &profile, const Json &branches)
{
    Json wizard = Json::object();
    const Json &stored = at(profile, "locations");
    Json locations = Json::array();
    // Stored locations are taken whole and are not merged with the branches, which serve only when
    // nothing is stored.
    if (stored.is_array() && !stored.empty()) {
        locations = stored;
    } else if (branches.is_array()) {
        bool first = true;
        for (const Json &b : branches) {
            Json l = Json::object();
            l["id"] = sstr(asText(at(b, "id")));
            l["name"] = sstr(asText(at(b, "name")));
            l["address"] = sstr(asText(at(b, "address")));
            l["branchId"] = sstr(asText(at(b, "id")));
            // Only the first branch becomes the headquarters: three branches give true, false,
            // false.
            l["isHeadquarters"] = first;
            first = false;
            locations.push_back(std::move(l));
        }
    }
    wizard["locations"] = std::move(locations);
    const Json &group = at(profile, "revenueGroup");
    // A missing group starts as 1, and one held as the text "2" becomes the number 2.
    wizard["revenueGroup"] = group.is_null() ? std::int64_t(1) : std::int64_t(asInt(group));
    const Json &scope = at(profile, "productScope");
    wizard["productScope"] = scope.is_null() ? std::string("all") : sstr(asText(scope));
    Json scopeValue = Json::array();
    if (const Json &v = at(profile, "scopeValue"); v.is_array())
        for (const Json &id : v)
            scopeValue.push_back(sstr(asText(id)));
    wizard["scopeValue"] = std::move(scopeValue);
    wizard["confirmNoTax"] = asFlag(at(profile, "confirmNoTax"));
    const Json &rates = at(profile, "taxRates");
    // An empty list of rates counts as none and gets the defaults too.
    wizard["taxRates"] = rates.is_array() && !rates.empty() ? rates : defaultRates();
    // Never read from the profile and not copied by buildProfile, so the final confirmation has to
    // be given anew each time.
    wizard["confirmFinal"] = false;
    return wizard;
}

QString transitionDateOf(const Json &profile, const QDate &today)
{
    const QString stored = asText(at(profile, "transitionDate"));
    // A stored date is returned as it is, without a check of its form; today is used only when
    // there is none.
    return stored.isEmpty() ? today.toString(QStringLiteral("yyyy-MM-dd")) : stored;
}

Json buildProfile(const QString &taxCode, const QString &businessName, const QString &transitionDate, const Json &wizard)
{
    Json p = Json::object();
    p["hasProfile"] = true;
    p["taxCode"] = sstr(taxCode.trimmed());
    p["businessName"] = sstr(businessName.trimmed());
    p["transitionDate"] = sstr(transitionDate.trimmed());
    // A key the wizard lacks is written as null, so the stored profile has the same set of keys
    // every time.
    for (const char *key : {"locations", "revenueGroup", "productScope", "scopeValue", "confirmNoTax", "taxRates"})
        p[key] = wizard.contains(key) ? wizard.at(key) : Json();
    return p;
}

} // namespace AccountingRules
