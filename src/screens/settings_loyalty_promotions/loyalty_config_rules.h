#pragma once
// The loyalty programme (`loyalty_config` of the app settings) without its view: the tolerant readers
// of what the server stored, the form as typed, and the document written back. A stored value of the
// wrong type never fails a load: it falls back to its default. A typed number is read the way people
// type amounts (kvParseNum); what cannot be read is refused by name, never saved as a default.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace LoyaltyConfig {

// A copy of `v` when it is an object, else an empty object.
Json objectOf(const Json &v);
// Null gives `fallback`; true, 1, "1" and "true" are on; anything else is off.
bool flagOf(const Json &v, bool fallback = false);
// A number rounded half away from zero; a text of decimal digits with an optional sign (blanks
// around allowed); `fallback` otherwise.
qint64 wholeOf(const Json &v, qint64 fallback = 0);
// A number as a real; a text read as a plain decimal with a point; `fallback` otherwise.
double realOf(const Json &v, double fallback = 0.0);
// A real as the form shows it: the shortest text that reads back the same, ".0" on a whole value.
QString realText(double v);

enum class Kind { Switch, Whole, Real, Text, Rounding, CashbackAs, Rows };

// One value of the document, by its dotted path, in the order the document is written.
struct Field {
    QString path;
    Kind kind;
    double fallback; // the default of a switch (0/1) or a number; unused for choices and rows
    QString label;   // the Vietnamese source of its label, for messages
};
const QList<Field> &fields();

// The three row lists, by the name the view uses.
enum class List { Tiers, Products, Actions };
std::optional<List> listNamed(const QString &name);

// A list of rows edited in place: each row the object the server sent (keys the form does not show
// are written back as they came), and the numbers typed into it, read when the document is built.
struct Rows {
    QList<Json> rows;
    QList<QHash<QString, QString>> typed;
    bool operator==(const Rows &) const = default;
};

struct Form {
    // By path: a bool for a switch, the text for a number field or a choice.
    QVariantMap values;
    Rows tiers, products, actions;
    Rows &rows(List list);
    const Rows &rows(List list) const;
    bool operator==(const Form &) const = default;
};

// The form for a stored document. A missing list gives its defaults; a stored empty list stays empty.
Form read(const Json &config);

struct Built {
    Json config;
    QStringList errors; // one translated line per field that could not be read; empty when saved as is
};
// The document for the form: exactly the keys of `fields()`, the rows with their own keys.
Built build(const Form &form);

// One row of a list for the view: its numbers as texts (typed or stored), its switch as "on", and
// for products the match with its choices (a match the form does not know among them).
QVariantMap rowView(List list, const Json &row, const QHash<QString, QString> &typed);
// The kind of a row column (Switch, Whole, Real or Text); none for a column the form does not show.
std::optional<Kind> columnKind(List list, const QString &column);
// The row "Thêm ..." appends after `count` rows.
Json newRow(List list, int count);
// An id for a row made here: rows are told apart by it when two managers' saves merge.
std::string newRowId(List list);
// Places of the document (as SaveMerge names them, "tiers[tier-gold].fromPoints") in the person's
// words: a field by its label, a row by its list and the name it shows ("Hạng thành viên "Gold": Từ điểm").
QStringList placesInWords(const QStringList &paths, const Json &config);

// [{key, label}] of the choices, labels translated.
QVariantList roundingChoices();
QVariantList cashbackChoices();
QVariantList matchChoices();

} // namespace LoyaltyConfig
