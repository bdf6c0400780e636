#pragma once
// The store's wall clock (UTC+7, no daylight saving) whatever the machine's time zone.
//
// A business date-time is a QDateTime flagged UTC whose fields read as the store's wall clock, so
// formatting it shows those fields unchanged on any machine. Server instants go in through
// `parseApi` and back out through `toApiUtc`. Precision is the millisecond (QDateTime's).
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class BusinessDateTime
{
public:
    static constexpr qint64 kOffsetSecs = 7 * 3600;

    // The business date-time of the instant a server timestamp names; nothing when the value is
    // nothing, blank or not an ISO 8601 date-time. A text without a zone is the machine's wall clock.
    static std::optional<QDateTime> parseApi(const QVariant &value);
    static QDateTime now();
    // The fields of `value` (whatever its own zone flag) as store time, written as ISO 8601 UTC.
    static QString toApiUtc(const QDateTime &value);

    static QString date(const QVariant &value, const QString &fallback = QString());
    static QString dateTime(const QVariant &value, const QString &fallback = QString());
    static QString dateTimeSeconds(const QVariant &value, const QString &fallback = QString());
    static QString timeSeconds(const QVariant &value, const QString &fallback = QString());
    // A report cell by column kind: "date", "datetime", "time"; an unreadable time shows as sent.
    static QString reportValue(const QString &kind, const QVariant &value);

    // Tolerant ISO 8601 reader (see parseApi for the grammar): the instant, as a UTC or local
    // QDateTime. Exposed for the readers that need the instant itself rather than store time.
    static std::optional<QDateTime> parseIso(QStringView text);
};
