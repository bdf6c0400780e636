#pragma once
// The activity log's rules without a view: the categories and what each asks of the two sources, the
// periods and their bounds, the merge of audit and system pages, and how an audit or a system-log row
// reads (summary, badges, detail lines). Every server text goes through textOf, the one place that
// turns a JSON value into display text.
#include "utils/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ActivityLogRules {

// The text of any value: "" for absent or null, a text as it is, anything else in its text form.
QString textOf(const Json &value);
// A server text as one list row shows it: control characters (a binary value) as spaces, runs of
// blanks as one, at most `maxChars` characters with "…" after a cut, so no title makes a tall row.
QString rowText(const QString &text, int maxChars);
// A number, else the number a text reads as, else 0.
double numberOf(const Json &value);
QString two(int value);
// Hour and minute of the value's own fields ("07:05").
QString hm(const QDateTime &value);
// "05/03/2026", or "2026年03月05日" in Chinese.
QString dmy(const QDate &value);

// ---- categories and periods

struct Category {
    QString key;
    QString label;   // source text; "API" and "Socket" are shown unchanged
    bool audit = false;
    bool system = false;
    QString levels;
    QString sources;
    QString eventTypes;
};
const QList<Category> &categories();
// The category of a key; "all" for an unknown one.
const Category &categoryOf(const QString &key);
QString categoryLabel(const Category &category);

// Period keys: "" (all history), day, week, month, quarter, year.
const QStringList &periodKeys();
QString periodOptionLabel(const QString &period);

// Local bounds of a period around `anchor`: `from` inclusive, `to` exclusive; none for all history.
struct Range {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
};
Range rangeOf(const QString &period, const QDateTime &anchor);
// The anchor one step (delta -1 or 1) before or after; unchanged for all history.
QDateTime shiftAnchor(const QString &period, const QDateTime &anchor, int delta);
// The text of the period control, translated.
QString periodLabel(const QString &period, const QDateTime &anchor);
// A local bound as the server takes it: UTC, milliseconds, "Z".
QString utcBound(const std::optional<QDateTime> &bound);

// ---- the merged list

struct Entry {
    bool isSystem = false;
    // The server's row; shared with its row's dialog, which may write into it.
    std::shared_ptr<Json> row;
    std::optional<qint64> timeMs;
    // "" when the row has no id: never merged, carries no state of its own.
    QString key() const;
    QString id() const;
};
// A page as rows: audit items that are not objects become {"detail": item}; system ones are dropped.
QList<Entry> auditEntries(const Json &page);
QList<Entry> systemEntries(const Json &page);
// Newest first (no time last), then the later repeats of a kind and id removed.
void sortAndDedup(QList<Entry> &entries);

// ---- audit rows

bool isErrorAction(const QString &action);
bool isEncrypted(const Json &value);
Json detailMap(const QString &detailText);
QString stringify(const Json &value);

struct Summary {
    QString title;
    QString subtitle;
};
// Translated texts.
Summary summaryFor(const QString &action, const Json &detail, const QString &actor);

struct Line {
    QString label; // translated
    QString value;
};
// The detail box's lines, in order; empty when none has a value.
QList<Line> auditDetailLines(const Json &detail);
QString auditStack(const Json &detail);

// ---- system rows

bool isErrorLevel(const QString &level);
QColor levelColor(const QString &level);
QString sourceLabel(const QString &source);
bool isResolvedValue(const Json &value);
// The field table's lines whose value is not empty.
QList<Line> systemFieldLines(const Json &row);
// Indented by two spaces, or the text as it is when it is not JSON.
QString prettyJson(const QString &text);
// Who and where: username, device and branch name (else id), the non-empty ones.
QString contextLine(const Json &row);

} // namespace ActivityLogRules
