/*
 * Turns partner records, held as raw JSON, into what a contacts list shows: columns, cell texts,
 * and rows filtered and ranked by a query. Cells and filters read their figures through the same
 * partnerNumber, so a total sent as text filters by the value its cell shows. The functions keep
 * no state apart from constant tables. Labels are translated at each call, so cells have to be
 * asked for again after a language change.
 */
#include "contacts_rules.h"

#include "l10n.h"
#include "utils/fmt.h"
#include "utils/json.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "utils/settings_value_utils.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

QString partnerText(const Json &partner, const char *key) { return jsonValueText(at(partner, key)); }

// Reads a figure sent as a JSON number or as text. Text that doesn't parse gives 0, so a caller
// that must tell a missing figure from a real zero checks first, as contactsServerFigure does.
double partnerNumber(const Json &partner, const char *key)
{
    const Json &v = at(partner, key);
    if (v.is_number())
        return v.get<double>();
    const auto parsed = parseNumberText(jsonValueText(v).trimmed());
    return parsed ? parsed->toDouble() : 0.0;
}

QString partnerTypeLabel(const Json &partner)
{
    const QString type = partnerText(partner, "partner_type");
    if (type == u"supplier")
        return t(QStringLiteral("Nhà cung cấp"));
    if (type == u"both")
        return t(QStringLiteral("Khách hàng + NCC"));
    if (type == u"staff")
        return t(QStringLiteral("Nhân viên"));
    // Also the answer for a type that is missing or not known here.
    return t(QStringLiteral("Cá nhân"));
}

// The titles are stored untranslated: the static list is built once, on the first call, so a t()
// in it would freeze them in the language of that moment. Each key needs a branch in contactsCell,
// or its column stays empty.
const QList<ContactsColumn> &contactsColumns()
{
    static const QList<ContactsColumn> columns = {
        {QStringLiteral("code"), QStringLiteral("Mã khách hàng"), 132, false},
        {QStringLiteral("name"), QStringLiteral("Tên khách hàng"), 220, false},
        {QStringLiteral("phone"), QStringLiteral("Điện thoại"), 130, false},
        {QStringLiteral("type"), QStringLiteral("Loại khách hàng"), 130, false},
        {QStringLiteral("group"), QStringLiteral("Nhóm khách hàng"), 150, false},
        {QStringLiteral("email"), QStringLiteral("Email"), 180, false},
        {QStringLiteral("company"), QStringLiteral("Công ty"), 190, false},
        {QStringLiteral("tax"), QStringLiteral("Mã số thuế"), 130, false},
        {QStringLiteral("address"), QStringLiteral("Địa chỉ"), 240, false},
        {QStringLiteral("currentDebt"), QStringLiteral("Nợ hiện tại"), 130, true},
        {QStringLiteral("debtDays"), QStringLiteral("Số ngày nợ"), 110, true},
        {QStringLiteral("totalSpent"), QStringLiteral("Tổng bán"), 135, true},
        {QStringLiteral("points"), QStringLiteral("Điểm hiện tại"), 125, true},
        {QStringLiteral("tier"), QStringLiteral("Hạng"), 110, false},
        {QStringLiteral("afterReturn"), QStringLiteral("Tổng bán trừ trả hàng"), 170, true},
        {QStringLiteral("status"), QStringLiteral("Trạng thái"), 120, false},
    };
    return columns;
}

// Keys from contactsColumns(), so renaming one there means renaming it here and in contactsCell.
QStringList defaultContactsColumns()
{
    return {QStringLiteral("code"),       QStringLiteral("name"),   QStringLiteral("phone"),
            QStringLiteral("currentDebt"), QStringLiteral("debtDays"), QStringLiteral("totalSpent"),
            QStringLiteral("points"),     QStringLiteral("afterReturn")};
}

namespace {

// A figure the server may not send (debts, sales net of returns): shown when sent, else a dash, never
// an invented 0.
QString contactsServerFigure(const Json &partner, const char *key, bool money)
{
    // Checked before partnerNumber is called, since its 0 for an unreadable figure would make an
    // unknown debt look like no debt.
    if (!present(partner, key) || partnerText(partner, key).trimmed().isEmpty())
        return QStringLiteral("—");
    const double v = partnerNumber(partner, key);
    return money ? Fmt::money(v) : Fmt::int0(v);
}

} // namespace

QString contactsCell(const Json &partner, const QString &key)
{
    const auto orElse = [](const QString &v, const QString &fallback) { return v.isEmpty() ? fallback : v; };
    if (key == u"code")
        return orElse(partnerText(partner, "code"), QStringLiteral("TC..."));
    if (key == u"name")
        return orElse(partnerText(partner, "name"), t(QStringLiteral("Khách chưa đặt tên")));
    if (key == u"phone")
        return partnerText(partner, "phone");
    if (key == u"type")
        return partnerTypeLabel(partner);
    if (key == u"group")
        return partnerText(partner, "perk_type") == u"none" ? t(QStringLiteral("Chưa có")) : t(QStringLiteral("Ưu đãi riêng"));
    if (key == u"email")
        return partnerText(partner, "email");
    if (key == u"company")
        return partnerText(partner, "company");
    if (key == u"tax")
        return partnerText(partner, "tax_code");
    if (key == u"address")
        return partnerText(partner, "address");
    if (key == u"currentDebt")
        return contactsServerFigure(partner, "current_debt", true);
    if (key == u"debtDays")
        return contactsServerFigure(partner, "debt_days", false);
    // Unlike the debts, a total that wasn't sent shows as zero money here, and missing points show
    // as 0 in the same way.
    if (key == u"totalSpent")
        return Fmt::money(partnerNumber(partner, "total_spent"));
    if (key == u"points")
        return Fmt::int0(partnerNumber(partner, "loyalty_points"));
    if (key == u"tier")
        return orElse(partnerText(partner, "loyalty_tier"), t(QStringLiteral("Chưa có")));
    if (key == u"afterReturn")
        return contactsServerFigure(partner, "total_spent_net", true);
    if (key == u"status")
        return asFlag(at(partner, "active")) ? t(QStringLiteral("Đang hoạt động")) : t(QStringLiteral("Ngưng hoạt động"));
    return {};
}

// Keeps only the digits 0 to 9, so grouping marks and a currency sign drop out: "1.500.000 đ"
// gives 1500000. Text without digits gives no bound, which filterContacts treats as open on that
// side.
std::optional<qint64> contactsRangeBound(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Eighteen digits always fit a qint64, whose largest value has nineteen; digits beyond that
    // are cut off, not refused.
    const qint64 v = digits.left(18).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Drops records by status, spending, points and query, then puts the best matches first. Bounds
// are inclusive, and a status other than "active" or "inactive" lets both kinds through.
QList<Json> filterContacts(const QList<Json> &partners, const ContactsFilter &filter)
{
    const auto within = [](qint64 v, const std::optional<qint64> &from, const std::optional<qint64> &to) {
        return (!from || v >= *from) && (!to || v <= *to);
    };
    // Points into partners, so that sorting moves small entries instead of whole JSON records. The
    // pointers hold because partners isn't changed before the copies are made at the end.
    struct Ranked {
        int score;
        const Json *partner;
    };
    std::vector<Ranked> kept;
    for (const Json &p : partners) {
        const bool active = asFlag(at(p, "active"));
        if ((filter.status == u"active" && !active) || (filter.status == u"inactive" && active))
            continue;
        // Rounded to whole units because the bounds are whole: 99.6 counts as 100 and passes a
        // lower bound of 100.
        if (!within(std::llround(partnerNumber(p, "total_spent")), filter.spentFrom, filter.spentTo))
            continue;
        if (!within(std::llround(partnerNumber(p, "loyalty_points")), filter.pointsFrom, filter.pointsTo))
            continue;
        // One field list serves both the match and the score, so a record is ranked by the same
        // fields that let it in.
        const QStringList fields = {partnerText(p, "code"),    partnerText(p, "name"),  partnerText(p, "phone"),
                                    partnerText(p, "tax_code"), partnerText(p, "company"), partnerText(p, "email"),
                                    partnerText(p, "contact_person")};
        if (!searchMatchesAny(fields, filter.query))
            continue;
        kept.push_back({searchScoreAny(fields, filter.query), &p});
    }
    // Stable, so equal scores keep the incoming order: scores 5, 9, 5 come out as 9, then the two
    // fives as they stood.
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked &a, const Ranked &b) { return a.score > b.score; });
    QList<Json> out;
    out.reserve(qsizetype(kept.size()));
    for (const Ranked &r : kept)
        out.append(*r.partner);
    return out;
}

// Full http and https addresses pass unchanged and a blank path stays empty. Anything else is
// joined to base, with a slash added only if the path lacks one: "img/a.png" becomes base +
// "/img/a.png". Base is expected without a trailing slash, which isn't trimmed here.
QString contactsAssetUrl(const QString &base, const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    if (p.startsWith(u"http://") || p.startsWith(u"https://"))
        return p;
    return base + (p.startsWith(u'/') ? QString() : QStringLiteral("/")) + p;
}

// Goes by the ending alone, in either letter case, and never looks at the content. Names with no
// listed ending, ".jpg" among them, count as JPEG.
QString contactsMimeForFileName(const QString &fileName)
{
    const QString name = fileName.toLower();
    static const QList<std::pair<QString, QString>> kinds = {
        {QStringLiteral(".png"), QStringLiteral("image/png")},   {QStringLiteral(".webp"), QStringLiteral("image/webp")},
        {QStringLiteral(".gif"), QStringLiteral("image/gif")},   {QStringLiteral(".bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral(".tif"), QStringLiteral("image/tiff")},  {QStringLiteral(".tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral(".heic"), QStringLiteral("image/heic")}, {QStringLiteral(".heif"), QStringLiteral("image/heif")},
    };
    for (const auto &[ending, mime] : kinds) {
        if (name.endsWith(ending))
            return mime;
    }
    return QStringLiteral("image/jpeg");
}

// Removes the first "Exception: " wherever it stands and keeps the text around it: "Login:
// Exception: timeout" becomes "Login: timeout". The text is taken by value, so the caller's string
// stays as it was.
QString contactsFailureText(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}
