#include "search.h"

#include "utils/variant_text.h"

#include <array>

namespace {

constexpr qsizetype kCut = 200;
constexpr char16_t kFoldLimit = 0x1F00;

// Lower-case Vietnamese letters with diacritics and the plain letter each folds to.
const std::array<char16_t, kFoldLimit> &foldMap()
{
    static const std::array<char16_t, kFoldLimit> map = [] {
        std::array<char16_t, kFoldLimit> m{};
        const struct
        {
            const char16_t *letters;
            char16_t plain;
        } rows[] = {
            {u"àáạảãâầấậẩẫăằắặẳẵ", u'a'}, {u"èéẹẻẽêềếệểễ", u'e'}, {u"ìíịỉĩ", u'i'},
            {u"òóọỏõôồốộổỗơờớợởỡ", u'o'}, {u"ùúụủũưừứựửữ", u'u'}, {u"ỳýỵỷỹ", u'y'},
            {u"đ", u'd'},
        };
        for (const auto &row : rows) {
            for (const char16_t *p = row.letters; *p; ++p)
                m[*p] = row.plain;
        }
        return m;
    }();
    return map;
}

bool isCombiningMark(char16_t c) { return c >= 0x0300 && c <= 0x036F; }

// Folds text into a buffer: lower case, diacritics of the table dropped, runs of white space one
// blank, no blank at either end. A letter followed by combining marks (as some keyboards and pasted
// text write "cà phê") is composed first, so it folds as the precomposed letter does. Texts appended
// one after another are folded as if joined by one blank.
class Folder
{
public:
    explicit Folder(QString &out) : m_out(out) { m_out.resize(0); }

    void append(QStringView text)
    {
        const auto &map = foldMap();
        const qsizetype size = text.size();
        const char16_t *s = text.utf16();
        // Worst case: every unit doubles (U+0130 lower-cases to two units), plus the separator.
        const qsizetype base = m_out.size();
        m_out.resize(base + size * 2 + 1);
        char16_t *d = reinterpret_cast<char16_t *>(m_out.data());
        qsizetype n = base;
        // The last letter written as one unit, as it stood in the text, and where: marks after it
        // compose with it.
        char16_t letter = m_letter;
        qsizetype letterAt = m_letterAt;
        for (qsizetype i = 0; i < size; ++i) {
            char16_t c = s[i];
            const char16_t original = c;
            if (c < 0x80) {
                if (c == u' ' || (c >= 9 && c <= 13)) {
                    m_pendingSpace = n > 0;
                    letter = 0;
                    continue;
                }
                if (c >= u'A' && c <= u'Z')
                    c += 32;
            } else if (QChar::isSpace(c)) {
                m_pendingSpace = n > 0;
                letter = 0;
                continue;
            } else if (isCombiningMark(c)) {
                qsizetype end = i + 1;
                while (end < size && isCombiningMark(s[end]))
                    ++end;
                const bool onLetter = letter && letterAt == n - 1;
                QString cluster;
                if (onLetter) {
                    cluster.append(QChar(letter));
                    --n;
                } else if (m_pendingSpace) {
                    d[n++] = u' ';
                    m_pendingSpace = false;
                }
                cluster.append(QStringView(s + i, end - i));
                // Never longer than the letter and its marks, so it fits where they were.
                const QString composed = cluster.normalized(QString::NormalizationForm_C);
                for (const QChar k : composed) {
                    char16_t f = char16_t(k.toLower().unicode());
                    if (f < kFoldLimit && map[f])
                        f = map[f];
                    d[n++] = f;
                }
                letter = 0;
                i = end - 1;
                continue;
            } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(s[i + 1])) {
                const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, s[i + 1]));
                ++i;
                if (m_pendingSpace) {
                    d[n++] = u' ';
                    m_pendingSpace = false;
                }
                if (QChar::requiresSurrogates(lower)) {
                    d[n++] = QChar::highSurrogate(lower);
                    d[n++] = QChar::lowSurrogate(lower);
                } else {
                    d[n++] = char16_t(lower);
                }
                letter = 0;
                continue;
            } else if (c == 0x0130) {
                // Full lower-casing: capital I with dot above becomes i and a combining dot.
                if (m_pendingSpace) {
                    d[n++] = u' ';
                    m_pendingSpace = false;
                }
                d[n++] = u'i';
                d[n++] = 0x0307;
                letter = 0;
                continue;
            } else {
                c = char16_t(QChar::toLower(c));
                if (c < kFoldLimit && map[c])
                    c = map[c];
            }
            if (m_pendingSpace) {
                d[n++] = u' ';
                m_pendingSpace = false;
            }
            letter = original;
            letterAt = n;
            d[n++] = c;
        }
        m_out.resize(n);
        m_letter = letter;
        m_letterAt = letterAt;
    }

    // What follows is joined with one blank (dropped again at the start or end).
    void separate()
    {
        m_pendingSpace = !m_out.isEmpty();
        m_letter = 0;
    }

private:
    QString &m_out;
    bool m_pendingSpace = false;
    char16_t m_letter = 0;
    qsizetype m_letterAt = -1;
};

QString &scratch(int which)
{
    thread_local QString buffers[3];
    return buffers[which];
}

// Calls f(word) for every blank-separated word of folded text; stops when f returns false.
template <typename F>
bool allWords(QStringView folded, F f)
{
    qsizetype start = 0;
    const qsizetype size = folded.size();
    while (start < size) {
        qsizetype end = folded.indexOf(u' ', start);
        if (end < 0)
            end = size;
        if (end > start && !f(folded.mid(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

bool matchesFolded(QStringView foldedText, QStringView foldedQuery)
{
    return allWords(foldedQuery, [&](QStringView word) { return foldedText.contains(word); });
}

template <typename List, typename TextOf>
int scoreAny(const List &fields, const QString &query, TextOf text)
{
    QString &q = scratch(1);
    Folder(q).append(QStringView(query).left(kCut));
    if (q.isEmpty())
        return 0;
    QStringList folded;
    folded.reserve(fields.size());
    for (const auto &field : fields) {
        QString f;
        Folder(f).append(QStringView(text(field)).left(kCut));
        if (!f.isEmpty())
            folded.append(f);
    }
    for (const QString &f : folded) {
        if (f == q)
            return 1000;
    }
    for (const QString &f : folded) {
        if (f.startsWith(q))
            return 750;
    }
    const QString joined = folded.join(u' ');
    qsizetype first = -1;
    const bool all = allWords(q, [&](QStringView word) {
        const qsizetype pos = joined.indexOf(word);
        if (first < 0)
            first = pos;
        return pos >= 0;
    });
    if (!all)
        return -1;
    return 500 - int(qMin<qsizetype>(first, 200));
}

} // namespace

QString foldSearch(const QVariant &value)
{
    QString out;
    Folder(out).append(QStringView(variantText(value)).left(kCut));
    return out;
}

bool searchMatches(const QVariant &text, const QString &query)
{
    QString &q = scratch(1);
    Folder(q).append(QStringView(query).left(kCut));
    if (q.isEmpty())
        return true;
    QString &t = scratch(0);
    Folder(t).append(variantText(text));
    return matchesFolded(t, q);
}

QString foldSearchWhole(QStringView text)
{
    QString out;
    Folder(out).append(text);
    return out;
}

bool searchMatchesFolded(QStringView foldedText, QStringView foldedQuery) { return matchesFolded(foldedText, foldedQuery); }

QString composedText(const QString &text)
{
    for (const QChar c : text) {
        if (isCombiningMark(c.unicode()))
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

bool searchMatchesAny(const QStringList &texts, const QString &query)
{
    QString &q = scratch(1);
    Folder(q).append(QStringView(query).left(kCut));
    if (q.isEmpty())
        return true;
    QString &t = scratch(0);
    Folder folder(t);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            folder.separate();
        folder.append(texts.at(i));
    }
    return matchesFolded(t, q);
}

int searchScoreAny(const QVariantList &fields, const QString &query)
{
    return scoreAny(fields, query, [](const QVariant &v) { return variantText(v); });
}

int searchScoreAny(const QStringList &fields, const QString &query)
{
    return scoreAny(fields, query, [](const QString &s) { return s; });
}
