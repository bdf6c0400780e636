#pragma once
// The rules of the shift dialog and the cash drawer dialogs that need no view: money and time texts,
// counting cash by banknote, the drawer entry texts, and the payout and reimbursement requests.
#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ShiftRules {

// Whole đồng, halves away from zero, "500.000đ", in the current language.
QString money(double value);
// A number as it is; anything else read from its text; 0 when that fails (null too).
double num(const Json &value);
// "" for null, else the value's text form.
QString text(const Json &value);
// Store date and time ("dd/MM/yyyy HH:mm"); the value's text when it is not a time.
QString dateTime(const Json &value);
// Store time with seconds; the value's text when it is not a time.
QString timeSeconds(const Json &value);
// The label of a payment method key in the shift report; the key itself when unknown.
QString methodLabel(const QString &key);

// A count field's notes: the trimmed text as a decimal integer, 0 when empty or unreadable.
qint64 countOf(const QString &text);

struct CashCount {
    Json counts = Json::object(); // denomination text -> notes, every denomination, zeros included
    qint64 total = 0;
};
// Counts the denominations in the given order; texts kept for other denominations are ignored.
CashCount countCash(const QList<qint64> &denominations, const QHash<qint64, QString> &texts);

// One tile of the shift's drawer entries.
struct DrawerEntryText {
    bool expense = false;
    QString title;  // "Chi 50.000đ" / "Hoàn chi 20.000đ"
    QString detail; // "" when there is nothing to say
    QString meta;   // time · who
};
DrawerEntryText drawerEntry(const Json &entry);

// A failure's text as the dialogs show it: the first "Exception: " removed.
QString failureText(const QString &message);
// A refused close that a manager may override: pending or failed e-invoices of the shift.
bool isComplianceRefusal(const QString &text);

// "ce_" / "cr_" + microseconds since the epoch + "_" + a positive pseudo-random number.
QString idempotencyKey(const QString &prefix);
QString idempotencyKey(const QString &prefix, qint64 microsSinceEpoch, quint32 random);
// The instant in UTC as ISO 8601 with milliseconds: "2026-03-02T03:04:05.678Z".
QString isoUtc(const QDateTime &when);
// "dd/MM/yyyy HH:mm" (Chinese: "yyyy年MM月dd日 HH:mm") of a local date and time.
QString localDateTime(const QDateTime &when);
// "dd/MM HH:mm" (Chinese: "MM月dd日 HH:mm").
QString localDayTime(const QDateTime &when);

struct PayoutInput {
    QString amount;
    QDateTime occurredAt;
    QString payee;
    QString reason;
    QString product;
    QString invoiceImage; // a data URL or ""
    QString note;
    QString idempotencyKey;
};
// The first failed check (amount, payee, reason, in that order) as the message to show; none when
// the payout may be sent.
std::optional<QString> payoutError(const PayoutInput &input);
Json payoutBody(const PayoutInput &input);

struct ReimbursementFigures {
    qint64 counted = 0;
    double due = 0;    // outstanding of the chosen payouts
    double after = 0;  // the drawer before plus counted
};
ReimbursementFigures reimbursementFigures(qint64 counted, const QList<Json> &reimbursable,
                                          const QStringList &chosenIds, double drawerBefore);
std::optional<QString> reimbursementError(const ReimbursementFigures &figures, bool anyChosen);
Json reimbursementBody(qint64 amount, const QDateTime &occurredAt, const QString &counterparty, const QString &note,
                       const QStringList &chosenIds, const QString &idempotencyKey);

} // namespace ShiftRules
