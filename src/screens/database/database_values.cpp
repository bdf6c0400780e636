/*
 * Turns raw server values into the texts, numbers and tone names that the database and documents
 * tabs display. The functions keep no state of their own, and input they cannot read gives a plain
 * fallback such as 0, "FILE" or the text itself instead of an error. Date formatting depends on
 * the current locale.
 */
#include "database_values.h"

#include "l10n.h"
#include "utils/json_read.h"
#include "utils/mojibake.h"

#include <QUrl>

#include <cmath>

namespace DatabaseValues {

QString textOf(const Json &value) { return repairMojibake(jsonValueText(value)); }

double numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double n = textOf(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(n) ? n : 0;
}

// Two is the least width, not a limit: 123 stays "123".
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString hm(const QDateTime &value) { return two(value.time().hour()) + QLatin1Char(':') + two(value.time().minute()); }

QString dmy(const QDate &value)
{
    if (L10n::locale() == QLatin1String("zh"))
        return QString::number(value.year()) + QStringLiteral("年") + two(value.month()) + QStringLiteral("月")
               + two(value.day()) + QStringLiteral("日");
    return two(value.day()) + QLatin1Char('/') + two(value.month()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(value.year(), 4, 10, QLatin1Char('0'));
}

// The unit is chosen before rounding. 1500 gives "2 KB", 1500000 gives "1.5 MB", and 2345678901
// gives "2.35 GB", or "2.3 GB" with one decimal.
QString humanSize(double bytes, int gigabyteDecimals)
{
    // Half away from zero, as the sizes elsewhere in the back office are rounded.
    const auto whole = [](double v) { return QString::number(qint64(std::llround(v))); };
    if (bytes >= 1e9)
        return QString::number(bytes / 1e9, 'f', gigabyteDecimals) + QStringLiteral(" GB");
    if (bytes >= 1e6)
        return QString::number(bytes / 1e6, 'f', 1) + QStringLiteral(" MB");
    if (bytes >= 1e3)
        return whole(bytes / 1e3) + QStringLiteral(" KB");
    return whole(bytes) + QStringLiteral(" B");
}

QString fileBadge(const QString &fileName)
{
    // Lowered first, so "Report.PDF" gets the PDF badge. The ending alone decides, not the file's
    // content.
    const QString name = fileName.toLower();
    const auto endsWithAny = [&name](std::initializer_list<const char *> endings) {
        for (const char *e : endings) {
            if (name.endsWith(QLatin1String(e)))
                return true;
        }
        return false;
    };
    if (endsWithAny({".pdf"}))
        return QStringLiteral("PDF");
    if (endsWithAny({".doc", ".docx"}))
        return QStringLiteral("DOC");
    if (endsWithAny({".xls", ".xlsx", ".csv"}))
        return QStringLiteral("XLS");
    if (endsWithAny({".png", ".jpg", ".jpeg", ".webp"}))
        return QStringLiteral("IMG");
    if (endsWithAny({".zip", ".rar"}))
        return QStringLiteral("ZIP");
    return QStringLiteral("FILE");
}

QString hostOf(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A bare name without a scheme parses as a path with no host, so it comes back unchanged.
    return url.isValid() && !url.host().isEmpty() ? url.host() : address;
}

QString environmentLabel(const QString &host, const QString &productionHost)
{
    // Tested first, so a production host that has "review" in its name still counts as production.
    if (host == productionHost)
        return QStringLiteral("Sản xuất");
    if (host.contains(QLatin1String("review")))
        return QStringLiteral("Đánh giá");
    return QStringLiteral("Tùy chỉnh");
}

QString maskedDeviceId(const QString &id)
{
    // "AB12CD34" becomes "••••12CD34"; an id of six characters or fewer is shown whole.
    return id.size() > 6 ? QStringLiteral("••••") + id.right(6) : id;
}

QString shownError(const QString &message)
{
    QString out = message;
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    // 11 is the length of "Exception: " with its space; the two must change together.
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

QString lagTone(double ms)
{
    // Limits belong to the higher level: 50 is already amber and 300 already red.
    return ms >= 300 ? QStringLiteral("red") : ms >= 50 ? QStringLiteral("amber") : QStringLiteral("green");
}

QString queueTone(double total)
{
    return total >= 100 ? QStringLiteral("red") : total >= 20 ? QStringLiteral("amber") : QStringLiteral("green");
}

QString errorsTone(double count) { return count > 0 ? QStringLiteral("red") : QStringLiteral("green"); }


} // namespace DatabaseValues
