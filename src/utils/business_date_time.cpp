#include "business_date_time.h"

#include "l10n.h"
#include "utils/variant_text.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

bool isNothing(const QVariant &value) { return !value.isValid() || value.isNull(); }

bool chinese() { return L10n::locale() == QLatin1String("zh"); }

int digits(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - '0');
    return v;
}

QString formatDate(const QDateTime &dt)
{
    return dt.toString(chinese() ? QStringLiteral("yyyy年MM月dd日") : QStringLiteral("dd/MM/yyyy"));
}

} // namespace

std::optional<QDateTime> BusinessDateTime::parseIso(QStringView text)
{
    // Date of 4-6 year digits (optionally signed), month, day, with or without "-"; an optional
    // time after "T" or a blank with optional minutes, seconds and fraction ("." or ","); an
    // optional zone "Z"/"z" or +-hh[[:]mm], optionally after one blank.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QStringView yearText = m.capturedView(1);
    const bool negative = yearText.startsWith(u'-');
    const QStringView yearDigits =
        (yearText.startsWith(u'-') || yearText.startsWith(u'+')) ? yearText.mid(1) : yearText;
    int year = digits(yearDigits);
    if (negative)
        year = -year;
    const QDate date(year, digits(m.capturedView(2)), digits(m.capturedView(3)));
    if (!date.isValid())
        return std::nullopt;

    const int hour = m.capturedLength(4) ? digits(m.capturedView(4)) : 0;
    const int minute = m.capturedLength(5) ? digits(m.capturedView(5)) : 0;
    const int second = m.capturedLength(6) ? digits(m.capturedView(6)) : 0;
    int millis = 0;
    if (m.capturedLength(7)) {
        // Read to the microsecond; QDateTime keeps milliseconds, so the rest is dropped.
        const QStringView fraction = m.capturedView(7).left(3);
        millis = digits(fraction);
        for (qsizetype i = fraction.size(); i < 3; ++i)
            millis *= 10;
    }
    // 24:00:00 is the end of the day; anything past it does not name a time.
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second || millis)))
        return std::nullopt;
    const qint64 msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + millis;

    const bool hasZone = m.capturedLength(8) > 0;
    if (!hasZone) {
        // The wall clock's own fields: on a 23- or 25-hour day, local midnight plus the time of day
        // would be an hour off.
        const QDate day = hour == 24 ? date.addDays(1) : date;
        const QTime time = hour == 24 ? QTime(0, 0) : QTime(hour, minute, second, millis);
        const QDateTime local(day, time, Qt::LocalTime);
        if (local.isValid())
            return local;
        // A time inside a spring-forward gap is not on the wall clock: read it with the offset in
        // force before the gap, which puts it past the gap by the gap's length (02:30 reads 03:30).
        const QDateTime fields(day, time, Qt::UTC);
        if (!fields.isValid())
            return std::nullopt;
        const int offsetBefore = fields.addDays(-1).toLocalTime().offsetFromUtc();
        const QDateTime moved = fields.addSecs(-offsetBefore).toLocalTime();
        if (!moved.isValid())
            return std::nullopt;
        return moved;
    }
    qint64 offsetSecs = 0;
    if (m.capturedLength(9)) {
        const int oh = digits(m.capturedView(10));
        const int om = m.capturedLength(11) ? digits(m.capturedView(11)) : 0;
        if (om > 59)
            return std::nullopt;
        offsetSecs = (oh * 60LL + om) * 60;
        if (m.capturedView(9) == u"-")
            offsetSecs = -offsetSecs;
    }
    const QDateTime utc =
        QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(msOfDay).addSecs(-offsetSecs);
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

std::optional<QDateTime> BusinessDateTime::parseApi(const QVariant &value)
{
    if (isNothing(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> instant = parseIso(text);
    if (!instant)
        return std::nullopt;
    QDateTime business = instant->toUTC().addSecs(kOffsetSecs);
    return business;
}

QDateTime BusinessDateTime::now()
{
    return QDateTime::currentDateTimeUtc().addSecs(kOffsetSecs);
}

QString BusinessDateTime::toApiUtc(const QDateTime &value)
{
    const QDateTime utc = QDateTime(value.date(), value.time(), Qt::UTC).addSecs(-kOffsetSecs);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QString BusinessDateTime::date(const QVariant &value, const QString &fallback)
{
    const QString text = variantText(value).trimmed();
    // A bare date is a business date already: rewritten, never shifted.
    static const QRegularExpression bare(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const QRegularExpressionMatch m = bare.match(text);
    if (m.hasMatch()) {
        if (chinese())
            return m.captured(1) + u'年' + m.captured(2) + u'月' + m.captured(3) + u'日';
        return m.captured(3) + u'/' + m.captured(2) + u'/' + m.captured(1);
    }
    const std::optional<QDateTime> dt = parseApi(text);
    return dt ? formatDate(*dt) : fallback;
}

QString BusinessDateTime::dateTime(const QVariant &value, const QString &fallback)
{
    const std::optional<QDateTime> dt = parseApi(value);
    if (!dt)
        return fallback;
    return dt->toString(chinese() ? QStringLiteral("yyyy年MM月dd日 HH:mm")
                                  : QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString BusinessDateTime::dateTimeSeconds(const QVariant &value, const QString &fallback)
{
    const std::optional<QDateTime> dt = parseApi(value);
    if (!dt)
        return fallback;
    return dt->toString(chinese() ? QStringLiteral("yyyy年MM月dd日 HH:mm:ss")
                                  : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString BusinessDateTime::timeSeconds(const QVariant &value, const QString &fallback)
{
    const std::optional<QDateTime> dt = parseApi(value);
    return dt ? dt->toString(QStringLiteral("HH:mm:ss")) : fallback;
}

QString BusinessDateTime::reportValue(const QString &kind, const QVariant &value)
{
    const QString text = variantText(value);
    if (kind == QLatin1String("date"))
        return date(value, text);
    if (kind == QLatin1String("datetime"))
        return dateTimeSeconds(value, text);
    if (kind == QLatin1String("time"))
        return timeSeconds(value, text);
    return text;
}
