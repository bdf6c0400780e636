#pragma once
// The print configuration (`print_config` of the app settings): how bills, kitchen tickets and labels
// are laid out. The server fills the tokens of a template and the hardware agent prints it; both read
// every key here, so the readers are tolerant and the writers keep the shapes they expect.
#include "utils/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// --- Reading rules ------------------------------------------------------------------------------

// Text of a value: absent or null is "", anything else its usual text form.
QString printText(const Json &value);
// The text when it is not empty, else `fallback`.
QString printTextOr(const Json &value, const QString &fallback);
// A number as itself; anything else its text with "," as the decimal point, `fallback` when that
// does not read as a (finite) number.
double printReal(const Json &value, double fallback = 0);
// The boolean true, or a text "1" / "true".
bool printFlag(const Json &value);
// A deep copy of an object; anything else an empty object.
Json printCopyMap(const Json &value);

// Bill print settings (stored as text).
int printFontScale(const Json &bill);        // 0..3
QString printDensity(const Json &bill);       // light, medium, dark or max; "dark" otherwise

// --- Row ids ------------------------------------------------------------------------------------

// The counter behind new row ids, shared by every row made while the designer is open. Stored rows
// keep the ids they were saved with, so a new id skips every id seen in use: two rows of one
// template never share an id (the row editor finds rows by id).
class PrintRowIds
{
public:
    // `prefix` and the counter, e.g. "text_4".
    QString take(const QString &prefix);
    // An id in use: no id made later equals it, and the counter moves past its number.
    void reserve(const QString &id);
    qint64 counter() const { return m_next; }

private:
    qint64 m_next = 0;
    QSet<QString> m_used;
};

// --- Templates ----------------------------------------------------------------------------------

namespace PrintTemplates {

// "bill", "kitchen_ticket", "cup_label", "product_label".
const QStringList &kinds();

Json textRow(PrintRowIds &ids, const QString &text, const QString &align = QStringLiteral("left"),
             bool bold = false, double fontSize = 3.2);
Json lineRow(PrintRowIds &ids, bool solid = false);
Json itemsRow(PrintRowIds &ids);
Json qrRow(PrintRowIds &ids, const QString &qrText, const QString &caption = {}, bool showCaption = false);
Json barcodeRow(PrintRowIds &ids);
Json imageRow(PrintRowIds &ids);

// A new row of exactly the keys of its type; other keys dropped, unknown types become text rows.
Json normalizeRow(PrintRowIds &ids, const Json &row);
// Sets `rows`: the stored rows normalised, else the legacy `elements` ordered by y then x (left in
// place), else the standard rows of the kind.
void ensureRows(PrintRowIds &ids, Json &templ, const QString &kind, const Json &bill, const Json &labels);

// New standard templates, sized from the media (bill, or labels for the other kinds) within limits.
Json defaultBill(PrintRowIds &ids, const Json &bill);
Json defaultKitchen(PrintRowIds &ids, const Json &labels);
Json defaultLabel(PrintRowIds &ids, const QString &kind, const Json &labels);
Json defaultFor(PrintRowIds &ids, const QString &kind, const Json &bill, const Json &labels);

// The template to edit for a kind, from the configuration's `templates`; a kitchen ticket that is
// neither the standard one nor prints the items is replaced by the standard ticket.
Json templateFor(PrintRowIds &ids, const Json &config, const QString &kind, const Json &bill, const Json &labels);

// Rows of the bill presets ("standard" is the standard bill's rows).
Json compactBillRows(PrintRowIds &ids);
Json detailedBillRows(PrintRowIds &ids);

struct PaperSize
{
    double widthMm = 0;
    double heightMm = 0;
};
// K80 80x320, K57 57x320, A5 148x210; none for any other code.
std::optional<PaperSize> paperSize(const QString &code);

} // namespace PrintTemplates

// --- Printer registry ---------------------------------------------------------------------------

namespace PrintPrinters {

// The entry made by the registry's add button; `count` is the list's length with it.
Json newEntry(qsizetype count, const QString &deviceId);

struct Saved
{
    Json entry;
    QString error; // "" when the entry may be saved
};
// An entry as the registry is saved; `position` counts from 1 (named in the error of an empty id).
Saved forSave(const Json &entry, int position);

} // namespace PrintPrinters

// --- Tokens -------------------------------------------------------------------------------------

namespace PrintTokens {

// The tokens the server fills for a kind, e.g. "{billNo}"; an unknown kind has the label's.
QStringList forKind(const QString &kind);
// Every token in a text, in order: ASCII letters, digits and underscores between braces.
QStringList find(const QString &text);

} // namespace PrintTokens
