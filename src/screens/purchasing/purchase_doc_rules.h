#pragma once
// The rules of the purchase document list that are more than layout: the statuses of each kind with
// their labels and defaults, the time filter in business dates, the buttons a document's status
// offers, the payment a dialog's inputs make, the return prefilled from a received receipt and the
// rows of the export.
#include "utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

enum class PurchaseDocMode { purchaseIn, purchaseReturn };

struct PurchaseStatusDef {
    QString key;
    QString label; // Vietnamese source text, translated where shown
    bool shownByDefault;
};

// The mode's statuses in the order the sidebar lists them.
const QList<PurchaseStatusDef> &purchaseStatuses(PurchaseDocMode mode);
QStringList purchaseDefaultStatuses(PurchaseDocMode mode);
// The translated label of a status, or the key itself when the mode has no such status.
QString purchaseStatusLabel(PurchaseDocMode mode, const QString &status);

using PurchaseDateRange = std::pair<QDate, QDate>;

// Whether a document's `created_at` falls in the time filter `range` ("today", "7d", "month", "all",
// "custom"), in business dates; `now` is the business date-time now. A document without a readable
// time passes every filter.
bool purchaseInTimeRange(const Json &doc, const QString &range, const std::optional<PurchaseDateRange> &custom,
                         const QDateTime &now);

// The distinct non-empty creators of the documents, in the order of their character codes.
QStringList purchaseCreators(const QList<Json> &docs);

struct PurchaseActionDef {
    QString key;   // "delete", "open", "complete", "cancel", "pay", "receive", "return", "payDebt"
    QString label; // source text
    QString style; // "danger" (outlined red), "outlined" or "filled"
    QString icon;  // "" for none
};

// The buttons of a document's detail, in their order; none for a status that offers nothing.
QList<PurchaseActionDef> purchaseActions(PurchaseDocMode mode, const QString &status, double amountDue);

// The payment a confirmed dialog sends: the amount read as typed ("1.500.000", "1 500 000đ", "1,5"),
// the source, the method ("cash" whenever the money comes from the drawer) and the trimmed note.
// None when the amount is empty, unreadable, zero or negative.
std::optional<Json> purchasePaymentBody(const QString &amountText, const QString &source, const QString &method,
                                        const QString &note);

// The return prefilled from a received receipt: its supplier and warehouse, a note naming the
// receipt, and one line per line received (more than 0) that is not an ad hoc line. None when no line
// qualifies.
std::optional<Json> purchaseReturnFromReceipt(const Json &receipt);

// The export's header row and one row of texts per document.
QStringList purchaseExportHeaders(PurchaseDocMode mode);
QList<QStringList> purchaseExportRows(PurchaseDocMode mode, const QList<Json> &docs);
QString purchaseExportFileName(PurchaseDocMode mode);
