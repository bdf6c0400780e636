/*
 * Two constant tables turn channel keys and order statuses into what the views draw, and
 * OnlineVocabulary repacks the same look-ups as maps for QML. The number readers are layered: oInt
 * goes through oNum, which falls back on the text oStr gives, so a change to oStr reaches all
 * three. The list readers let only objects through, so code that builds rows need not test the
 * type of an element.
 */
#include "online_shared.h"

#include "l10n.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace {

// Built on the first call and kept, so it is ready whichever static initialiser asks first. Keys
// must be written in lower case, because providerMeta lowers the key it looks up.
const QHash<QString, ProviderMeta> &providerTable()
{
    static const QHash<QString, ProviderMeta> table{
        {QStringLiteral("haravan"), {QStringLiteral("Haravan"), 0x2E7D32, QStringLiteral("globe")}},
        {QStringLiteral("website"), {QStringLiteral("Website"), 0x0891B2, QStringLiteral("language")}},
        {QStringLiteral("shopee"), {QStringLiteral("Shopee"), 0xEE4D2D, QStringLiteral("storefront")}},
        {QStringLiteral("tiktokshop"), {QStringLiteral("TikTok Shop"), 0x111111, QStringLiteral("musicNote")}},
        {QStringLiteral("lazada"), {QStringLiteral("Lazada"), 0x0F146D, QStringLiteral("shoppingBag")}},
        {QStringLiteral("tiki"), {QStringLiteral("Tiki"), 0x1A94FF, QStringLiteral("mall")}},
        {QStringLiteral("grabfood"), {QStringLiteral("GrabFood"), 0x00B14F, QStringLiteral("fastFood")}},
        {QStringLiteral("shopeefood"), {QStringLiteral("ShopeeFood"), 0xEE4D2D, QStringLiteral("fastFood")}},
        {QStringLiteral("facebook"), {QStringLiteral("Facebook"), 0x1877F2, QStringLiteral("facebook")}},
        {QStringLiteral("instagram"), {QStringLiteral("Instagram"), 0xC13584, QStringLiteral("camera")}},
        {QStringLiteral("zalooa"), {QStringLiteral("Zalo OA"), 0x0068FF, QStringLiteral("chatBubble")}},
    };
    return table;
}

struct WorkflowRow
{
    // Plain pointers keep the table constexpr; the texts become QStrings only at look-up.
    const char *status;
    const char16_t *label;
    QRgb color;
};

// In workflow order.
constexpr WorkflowRow kWorkflow[] = {
    {"pending", u"Chờ xử lý", OnlineColors::amber},
    {"processed", u"Đã xác nhận", OnlineColors::teal},
    {"preparing", u"Đang chuẩn bị", OnlineColors::violet},
    {"ready_to_ship", u"Chờ lấy hàng", OnlineColors::blue},
    {"shipping", u"Đang giao", OnlineColors::blue},
    {"delivered", u"Đã giao", OnlineColors::green},
    {"cancelled", u"Đã hủy", OnlineColors::red},
    {"return_refund", u"Trả hàng/Hoàn tiền", OnlineColors::red},
};

} // namespace

ProviderMeta providerMeta(const QString &key)
{
    const auto it = providerTable().constFind(key.toLower());
    if (it != providerTable().constEnd())
        return *it;
    return {key.isEmpty() ? t(QStringLiteral("Kênh khác")) : key, OnlineColors::neutral, QStringLiteral("globe")};
}

WorkflowMeta workflowMeta(const QString &status)
{
    for (const WorkflowRow &row : kWorkflow) {
        if (status == QLatin1String(row.status))
            return {QString::fromUtf16(row.label), row.color};
    }
    return {status.isEmpty() ? QStringLiteral("—") : status, OnlineColors::neutral};
}

const QStringList &workflowStatuses()
{
    // Taken from the table itself, so a row added to kWorkflow also appears here, in its place.
    static const QStringList statuses = [] {
        QStringList out;
        for (const WorkflowRow &row : kWorkflow)
            out << QLatin1String(row.status);
        return out;
    }();
    return statuses;
}

QString oStr(const Json &value)
{
    return value.is_null() || value.is_discarded() ? QString() : jsonText(value);
}

JsonNumber oNum(const Json &value)
{
    if (const auto n = JsonNumber::fromJson(value))
        return *n;
    // Catches numbers that a reply sends in quotes: "12" becomes 12.
    return parseNumberText(oStr(value)).value_or(JsonNumber(0));
}

qint64 oInt(const Json &value)
{
    const JsonNumber n = oNum(value);
    // Whole numbers skip the double below, which cannot hold every integer above 2^53 exactly.
    if (n.isWhole())
        return n.toInt();
    const double r = std::trunc(n.toDouble());
    // Infinity and NaN give 0. This test comes before the limits, or infinity would saturate
    // instead.
    if (!std::isfinite(r))
        return 0;
    // Converting a double outside the range of qint64 is undefined, so the cut lies a little below
    // 2^63 (about 9.223e18).
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

Json oMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json oList(const Json &value)
{
    Json out = Json::array();
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (element.is_object())
            out.push_back(element);
    }
    return out;
}

Json oList(Json &&value)
{
    Json out = Json::array();
    if (!value.is_array())
        return out;
    for (Json &element : value) {
        if (element.is_object())
            out.push_back(std::move(element));
    }
    return out;
}

Json oListUnder(Json &reply, const char *key)
{
    if (!reply.is_object())
        return Json::array();
    const auto it = reply.find(key);
    // The key stays in the reply but its objects are moved out, so a second call for the same key
    // gives an empty list.
    return it == reply.end() ? Json::array() : oList(std::move(*it));
}

QString onlineFailureText(const QString &message)
{
    QString out = message;
    // Searched anywhere in the text, not just at its start: "A: Exception: b" becomes "A: b". The
    // 11 below is the length of the searched text and must change with it.
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

QVariantMap OnlineVocabulary::provider(const QString &key)
{
    const ProviderMeta meta = providerMeta(key);
    return {{QStringLiteral("name"), meta.name},
            {QStringLiteral("color"), QColor(meta.color)},
            {QStringLiteral("icon"), meta.icon}};
}

QVariantMap OnlineVocabulary::workflow(const QString &status)
{
    const WorkflowMeta meta = workflowMeta(status);
    return {{QStringLiteral("label"), meta.label}, {QStringLiteral("color"), QColor(meta.color)}};
}
