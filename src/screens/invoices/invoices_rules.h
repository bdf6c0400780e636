#pragma once
// The e-invoice module's rules: reading the list's rows and the detail reply tolerantly, the labels and
// colours of the invoice states, the client's filter, the key figures over the loaded rows, and which
// document addresses may be fetched or handed to the system.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

namespace InvoicesRules {

// A number used as it is; any other value parsed from its text; 0 when it cannot be read.
double n(const Json &value);
// The value's text; "" when absent or null.
QString s(const Json &value);
// A value that should be an object: {} when it is not.
const Json &obj(const Json &value);
// The object entries of a value that should be a list (entries that are not objects skipped).
QList<Json> objects(const Json &value);
// "pages" raised to at least 1, read as a whole number.
int pagesOf(const Json &reply);
// A failure's text with its first "Exception: " removed.
QString withoutExceptionPrefix(QString message);

// The status chips in order: {key, label}; labels are Vietnamese (translate at the view's side).
struct StatusChip {
    QString key;
    QString label;
};
const QList<StatusChip> &statusChips();

// The row's chip: "Đã phát hành", "Đang xử lý", "Phát hành lỗi" or "Chưa phát hành" (every other
// value), translated; tone "green", "amber" or "red".
QString rowStatusLabel(const QString &status);
QString rowStatusTone(const QString &status);
// "" when the return status is empty or "none" (any case); else "Đã trả hết" ("full", any case) or
// "Đã trả một phần", translated.
QString returnBadge(const QString &returnStatus);
// The detail's e-invoice label (exact matches; any other value as sent), translated.
QString einvoiceLabel(const QString &status);
// "Tiền mặt", "Thẻ", "Chuyển khoản" or the method as sent.
QString methodName(const QString &method);

// The rows the list shows: the status filter, then the folded search over the row's texts.
QList<Json> filtered(const QList<Json> &rows, const QString &status, const QString &search);
// The seven key figures over every loaded row: {key, label, value, tone}; tone "green", "red",
// "grey" or "".
QVariantList kpis(const QList<Json> &rows);
// One display row of the list.
QVariantMap rowView(const Json &row, bool expanded);

// The detail pane, display-ready (see the cpp for its keys).
QVariantMap detailView(const Json &detail);
// Whether the detail offers "Xem hóa đơn (VAT)".
bool offersVat(const Json &detail);
// "Hóa đơn VAT" and the invoice number when there is one, translated.
QString vatTitle(const Json &bill);

// Only web addresses with a host are fetched or opened: never files, resources or other schemes.
bool isWebAddress(const QString &address);

} // namespace InvoicesRules
