#pragma once
// The small value rules of the database module: texts and numbers of server JSON, times, sizes, the
// health thresholds and the library's type badges. Pure functions, so the tab states stay thin.
#include "utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace DatabaseValues {

// "" for absent or null; else the value's text form with mis-decoded UTF-8 repaired.
QString textOf(const Json &value);
// A number as it is; else the number its text holds (blanks around allowed); else 0.
double numberOf(const Json &value);
// 7 -> "07".
QString two(int value);
// "HH:mm" of the value's own fields (no zone conversion).
QString hm(const QDateTime &value);
// "05/03/2026", or "2026年03月05日" in Chinese.
QString dmy(const QDate &value);
// Decimal units; the database tab writes gigabytes with two decimals, the library with one.
QString humanSize(double bytes, int gigabyteDecimals = 2);
// The library's type badge by the name's ending: PDF, DOC, XLS, IMG, ZIP or FILE.
QString fileBadge(const QString &fileName);

// The server's environment (a source text): production host, a host with "review", anything else.
QString environmentLabel(const QString &host, const QString &productionHost);
// The host of a server address, or the address itself when it has none.
QString hostOf(const QString &address);
// Longer than 6 characters: "••••" and the last 6.
QString maskedDeviceId(const QString &id);

// A failure's text as shown: the first "Exception: " taken out.
QString shownError(const QString &message);

// Health tones: "red", "amber", "green".
QString lagTone(double ms);
QString queueTone(double total);
QString errorsTone(double count);

} // namespace DatabaseValues
