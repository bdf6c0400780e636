#pragma once
// What a table and a bill line show at a glance on the POS screen: the table tests, the card's
// label and colours, the bill header's state, the kitchen state chip of a line, and the floor's
// counts. Statuses are compared in lower case.
#include "models/pos_models.h"

#include <QColor>
#include <QList>
#include <QString>

namespace PosTables {

// No open order, and the status is "free", "empty" or empty.
bool isFree(const TableModel &table);
// "paying" or "checking_out", whatever the order.
bool isPaying(const TableModel &table);
// "calling", or a guest's call text.
bool isCalling(const TableModel &table);

// The floor card of one table.
struct CardLook
{
    QString label;      // display-ready
    QColor labelColor;
    QColor border;
    double borderWidth = 1;
    QColor fill;        // opaque: each state its own clear fill, the label readable on it
    QColor codeColor;   // the code and the amount
    QString cornerIcon; // "bell" (calling), "payment" (paying) or ""
    QColor cornerColor;
    bool operator==(const CardLook &) const = default;
};
CardLook cardLook(const TableModel &table, bool selected);

// The header's count pills in the cards' own colours, so they read as the floor's legend.
enum class LegendState { InUse, Paying, Calling };
struct Legend
{
    QColor fill;
    QColor border;
    QColor text;
};
Legend legend(LegendState state);

// A label in its colour (the bill header's state, a line's kitchen state, the floor's pills).
struct Tag
{
    QString label; // display-ready
    QColor color;
    bool operator==(const Tag &) const = default;
};
Tag billHeaderState(const TableModel &table);
Tag lineStatus(const QString &status);

struct FloorCounts
{
    int total = 0;
    int inUse = 0; // not free
    int paying = 0;
    int calling = 0;
    int free() const { return total - inUse > 0 ? total - inUse : 0; }
    bool operator==(const FloorCounts &) const = default;
};
FloorCounts countTables(const QList<TableModel> &tables);

// The title of a table's zone section: its zone text, or "Khu vực" (untranslated: it is also the
// value the zone selector compares).
QString zoneTitleOf(const TableModel &table);

} // namespace PosTables
