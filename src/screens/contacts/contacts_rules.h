#pragma once
// The contacts register's rules without a view: the readers of a partner's loose values, the table's
// columns and cell texts, and the client-side filter with the search ranking.
#include "utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text of a value: "" for a missing or null one, 12 as "12".
QString partnerText(const Json &partner, const char *key);
// A number as it is, a text parsed as a number, 0 otherwise.
double partnerNumber(const Json &partner, const char *key);
// "Nhà cung cấp", "Khách hàng + NCC", "Nhân viên", else "Cá nhân"; translated.
QString partnerTypeLabel(const Json &partner);

struct ContactsColumn {
    QString key;
    QString label; // the source text; "Email" is shown as it is
    int width = 0;
    bool right = false;
};
// All 16 columns, in table order.
const QList<ContactsColumn> &contactsColumns();
QStringList defaultContactsColumns();
// The cell text of a column, translated and formatted; "" for an unknown key.
QString contactsCell(const Json &partner, const QString &key);

struct ContactsFilter {
    QString status = QStringLiteral("active"); // "active", "inactive" or "all"
    QString query;
    std::optional<qint64> spentFrom, spentTo, pointsFrom, pointsTo;
};
// A range field's bound: its digits read as a number; none when it has no digit.
std::optional<qint64> contactsRangeBound(const QString &typed);
// The partners the filter keeps, the best search match first; equal scores keep the server's order.
QList<Json> filterContacts(const QList<Json> &partners, const ContactsFilter &filter);

// The address of a stored picture: "" for a blank path, an http(s) address as it is, else the base
// joined to the path with one "/".
QString contactsAssetUrl(const QString &base, const QString &path);
// The MIME type of a picture by its name's ending (any case); "image/jpeg" when unknown.
QString contactsMimeForFileName(const QString &fileName);

// A failure's text as shown: its first "Exception: " removed.
QString contactsFailureText(QString text);
