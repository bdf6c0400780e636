#pragma once
// Accent-folding search: names typed with or without Vietnamese diacritics, in any case and with
// stray blanks, compare through one folded form. Plus the guard that drops stale server replies.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// Folded text of the first 200 UTF-16 units of the value's text (nothing counts as "").
QString foldSearch(const QVariant &value);
// Every word of the folded query occurs in the folded text (the text is folded whole).
bool searchMatches(const QVariant &text, const QString &query);
// The same in two steps, for texts searched again and again: the text folded whole once, then
// matched against folded queries (searchMatches(text, q) == searchMatchesFolded(foldSearchWhole(text),
// foldSearch(q))).
QString foldSearchWhole(QStringView text);
bool searchMatchesFolded(QStringView foldedText, QStringView foldedQuery);
bool searchMatchesAny(const QStringList &texts, const QString &query);
// The text with letters and their combining marks composed (one normal form), for searches that keep
// accents: "cà phê" typed with combining marks then equals the precomposed one.
QString composedText(const QString &text);
// 1000 a field equals the query, 750 a field starts with it, 300-500 every word found (earlier is
// higher), 0 an empty query, -1 some word missing.
int searchScoreAny(const QVariantList &fields, const QString &query);
int searchScoreAny(const QStringList &fields, const QString &query);

// The item Enter picks: the first whose fields score 1000, else the only item, else nothing.
// `fieldsOf(item)` gives the item's field texts (a QStringList or a QVariantList).
template <typename T, typename FieldsOf>
std::optional<T> searchSubmitCandidate(const QList<T> &items, const QString &query, FieldsOf fieldsOf)
{
    for (const T &item : items) {
        if (searchScoreAny(fieldsOf(item), query) == 1000)
            return item;
    }
    if (items.size() == 1)
        return items.first();
    return std::nullopt;
}

// Stale-reply guard: take `next()` before a request and apply its reply only while that number is
// still `current()`; `invalidate()` when the query is cleared or the view closes.
class SearchRequestGuard
{
public:
    int next() { return ++m_seq; }
    int invalidate() { return m_seq++; }
    int current() const { return m_seq; }
    bool isCurrent(int seq) const { return seq == m_seq; }

private:
    int m_seq = 0;
};
