#pragma once
// One line of the kitchen display, read tolerantly from the server's ticket list.
#include "utils/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct KdsTicket
{
    QString id;
    QString orderId;
    QString station = QStringLiteral("kitchen");
    QString name;
    qint64 qty = 1;
    QString status = QStringLiteral("new");
    qint64 slaMinutes = 10;
    QString note;
    QStringList mods;
    QString table;      // "Zone / code", else the code
    QString tableCode;  // the code alone, "" when none
    std::optional<QDateTime> createdAt;  // local time

    static KdsTicket fromJson(const Json &json);

    bool isReady() const { return status == u"ready"; }
    bool isCancelled() const { return status == u"cancelled"; }
    bool isActive() const { return status != u"served" && status != u"cancelled"; }
    // Minutes waited until `now`, fractional; 0 without a creation time, negative for a future one.
    double elapsedMinutes(const QDateTime &now) const;
    // Past its service-level time at `now` (exactly at it is not late); never when ready or cancelled.
    bool isLate(const QDateTime &now) const;
};
