/*
 * Reads an XLSX package from memory into sheets of typed cells. XlsxWorkbook::fromBytes follows
 * the package relationships to the workbook part and loads what the sheets share: their names and
 * paths, the shared strings and the number format of each cell style. sheet() then parses one
 * sheet at a time from the archive the workbook keeps, looking its cells up in those tables.
 * Shared strings and sheets go through readPart, which tries a strict fast XML reader and falls
 * back to a guarded one with the same calls; the other parts use the guarded one directly. Content
 * that is refused ends in a SpreadsheetFileError.
 */
#include "utils/xlsx_reader.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

[[noreturn]] void refuse(const QString &message) { throw SpreadsheetFileError(message); }

const QString kBadWorkbook = QStringLiteral("File không phải bảng tính XLSX hợp lệ.");

// QXmlStreamReader with the guards an untrusted package needs: no document type declaration (the
// door to entity expansion), a bounded depth, and a failure that becomes a message.
class GuardedXml
{
public:
    GuardedXml(const QByteArray &data, int maxDepth) : m_xml(data), m_maxDepth(maxDepth) {}

    // The next start or end element; false at the end of the document.
    bool next()
    {
        // atEnd() also turns true on a parse error, so leaving the loop may mean a broken part;
        // hasError() below tells the two apart.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                refuse(QStringLiteral("File chứa khai báo XML không được hỗ trợ."));
            if (token == QXmlStreamReader::StartElement) {
                if (++m_depth > m_maxDepth)
                    refuse(QStringLiteral("File có cấu trúc XML lồng quá sâu, không đọc được."));
                return true;
            }
            if (token == QXmlStreamReader::EndElement) {
                // After an end event m_depth is already the parent's depth; skip() relies on this
                // to recognise the end of the element it started in.
                --m_depth;
                return true;
            }
        }
        if (m_xml.hasError())
            refuse(kBadWorkbook);
        return false;
    }
    bool isStart(QStringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isEnd(QStringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    // Looks the attribute up by its qualified name, prefix included; an absent one gives an empty
    // text, which toInt() reads as 0.
    QString attr(QStringView name) const { return m_xml.attributes().value(name.toString()).toString(); }
    // Attribute by local name whatever its prefix (r:id and the like).
    QString attrLocal(QStringView local) const
    {
        for (const auto &a : m_xml.attributes())
            if (a.name() == local)
                return a.value().toString();
        return {};
    }
    // The text inside the current element, its children's text included; leaves at its end.
    QString text()
    {
        QString out;
        // Call this right after a start event, when m_depth is the element's own depth. With t at
        // depth 3 holding "a" and a child b holding "c", the end of b brings the depth back to 3
        // and reading goes on; the end of t brings it to 2 and "ac" is returned.
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                refuse(QStringLiteral("File chứa khai báo XML không được hỗ trợ."));
            if (token == QXmlStreamReader::Characters)
                out += m_xml.text();
            else if (token == QXmlStreamReader::StartElement && ++m_depth > m_maxDepth)
                refuse(QStringLiteral("File có cấu trúc XML lồng quá sâu, không đọc được."));
            else if (token == QXmlStreamReader::EndElement && --m_depth < depth)
                return out;
        }
        if (m_xml.hasError())
            refuse(kBadWorkbook);
        return out;
    }
    // Skips the current element's content (phonetic runs and the like).
    void skip()
    {
        const int depth = m_depth;
        // The depth is tested before next() is called, so the loop stops right after the element's
        // own end and does not eat into what follows.
        while (m_depth >= depth && next()) {
        }
    }

private:
    QXmlStreamReader m_xml;
    int m_depth = 0;
    int m_maxDepth;
};

// Thrown by PlainXml at anything outside the plain XML it reads; the part is then read again by
// GuardedXml from its start.
struct NotPlain {
};

// A fast reader of the plain XML that spreadsheet programs write: UTF-8, elements, attributes, text,
// the five named entities and character references. It gives the events GuardedXml gives, and at
// anything else (a comment, CDATA, a processing instruction, a document type, another encoding, a
// carriage return, an undeclared prefix, markup that is not well formed, a depth beyond the limit)
// it gives up with NotPlain, so the guarded reader reads that part and says what it says.
class PlainXml
{
public:
    // Element and attribute names are views into m_doc, and m_p points into it, so m_doc must not
    // change once it is set here. The constructor itself can throw NotPlain, which is why readPart
    // builds the reader inside its try.
    PlainXml(const QByteArray &data, int maxDepth) : m_maxDepth(maxDepth)
    {
        QStringDecoder utf8(QStringDecoder::Utf8); // drops a leading byte order mark
        m_doc = utf8.decode(data);
        if (utf8.hasError())
            throw NotPlain{};
        m_p = reinterpret_cast<const char16_t *>(m_doc.constData());
        m_end = m_p + m_doc.size();
        declaration();
    }

    // Text between tags is dropped but still checked, so bad text in an element the caller ignores
    // also sends the part to the guarded reader.
    bool next() { return advance(nullptr); }
    bool isStart(QStringView name) const { return m_start && m_name == name; }
    bool isEnd(QStringView name) const { return !m_start && m_name == name; }
    QString attr(QStringView name) const
    {
        for (const Attr &a : m_attrs)
            if (a.qualified == name)
                return a.value;
        return {};
    }
    QString attrLocal(QStringView local) const
    {
        for (const Attr &a : m_attrs)
            if (a.local == local)
                return a.value;
        return {};
    }
    // The text inside the current element, its children's text included; leaves at its end.
    QString text()
    {
        QString out;
        const int depth = m_depth;
        // advance() returns false only after the root has closed and throws when the document
        // breaks off earlier, so inside an element this loop ends at that element's own end.
        while (advance(&out))
            if (!m_start && m_depth < depth)
                return out;
        return out;
    }
    void skip()
    {
        const int depth = m_depth;
        while (m_depth >= depth && next()) {
        }
    }

private:
    struct Attr {
        QStringView qualified, local;
        QString value;
    };
    // A declared namespace prefix with the depth of its element, so that closeElement can drop it
    // when that element ends.
    struct Prefix {
        QStringView name;
        int depth;
    };

    // A carriage return is no blank here: XML turns it into a line feed on reading, which this
    // reader does not do, so it has to end in NotPlain.
    static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
    static bool nameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
    static bool nameChar(char16_t c) { return nameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; }

    // `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` at the very start, or none.
    void declaration()
    {
        const QStringView doc(m_p, m_end);
        if (!doc.startsWith(u"<?xml"))
            return;
        const qsizetype close = doc.indexOf(u"?>");
        if (close < 0)
            throw NotPlain{};
        static const QRegularExpression plain(QStringLiteral(
            R"(^<\?xml[ \t\n]+version[ \t\n]*=[ \t\n]*(["'])1\.0\1([ \t\n]+encoding[ \t\n]*=[ \t\n]*(["'])[Uu][Tt][Ff]-8\3)?)"
            R"(([ \t\n]+standalone[ \t\n]*=[ \t\n]*(["'])(yes|no)\5)?[ \t\n]*$)"));
        // The bytes were already decoded as UTF-8, so a declaration naming another encoding cannot
        // be accepted.
        if (!plain.match(doc.first(close)).hasMatch())
            throw NotPlain{};
        m_p += close + 2;
    }

    // Reads on to the next start or end tag, the text before it added to `text` (when given);
    // false at the end of a well-formed document.
    bool advance(QString *text)
    {
        // Delivers the pending end before reading any further text, so callers see the same start
        // and end pair as for an element written with two tags.
        if (m_emptyEnd) {
            m_emptyEnd = false;
            closeElement();
            return true;
        }
        characters(text);
        // characters() stops only at "<" or at the end of the document. An empty or truncated part
        // gets here with m_rootDone still false.
        if (m_p == m_end) {
            if (!m_rootDone)
                throw NotPlain{};
            return false;
        }
        if (m_end - m_p < 2)
            throw NotPlain{};
        // Comments, CDATA, document types and processing instructions go on with "!" or "?", so
        // they match neither branch; nor does a second root element.
        if (m_p[1] == u'/')
            endTag();
        else if (nameStart(m_p[1]) && !m_rootDone)
            startTag();
        else
            throw NotPlain{};
        return true;
    }

    // Text up to the next "<": checked, its entities resolved; outside the root only blanks.
    void characters(QString *text)
    {
        const char16_t *run = m_p;
        // `text` is null when the caller wants only the tags; the run is then checked and passed
        // over.
        const auto flush = [&] {
            if (text && m_p > run)
                text->append(QStringView(run, m_p));
        };
        while (m_p < m_end) {
            const char16_t c = *m_p;
            if (c == u'<')
                break;
            if (m_depth == 0 && !isBlank(c))
                throw NotPlain{};
            if (c == u'&') {
                // The pending run must be stored before entity() moves m_p, and a new run begins
                // after the ";": "a&#65;b" is added as "a", "A" and "b".
                flush();
                const char32_t ch = entity(false);
                if (text)
                    text->append(QChar::fromUcs4(ch));
                run = m_p;
                continue;
            }
            if ((c < 0x20 && c != u'\t' && c != u'\n') || c >= 0xfffe)
                throw NotPlain{};
            if (c == u']' && QStringView(m_p, m_end).startsWith(u"]]>"))
                throw NotPlain{};
            ++m_p;
        }
        flush();
    }

    // At "&": the character it stands for. Tabs and line feeds by reference are left to the guarded
    // reader in attribute values, which normalise blanks.
    char32_t entity(bool inAttribute)
    {
        const char16_t *from = ++m_p;
        // The limit keeps a stray "&" from scanning the rest of the part. The longest code point,
        // "#x10FFFF", takes 8 characters; a reference padded with many zeros is left to the
        // guarded reader.
        while (m_p < m_end && *m_p != u';' && m_p - from < 12)
            ++m_p;
        if (m_p == m_end || *m_p != u';')
            throw NotPlain{};
        const QStringView name(from, m_p);
        ++m_p;
        if (name == u"lt")
            return U'<';
        if (name == u"gt")
            return U'>';
        if (name == u"amp")
            return U'&';
        if (name == u"quot")
            return U'"';
        if (name == u"apos")
            return U'\'';
        if (name.size() < 2 || name[0] != u'#')
            throw NotPlain{};
        const bool hex = name[1] == u'x';
        const QStringView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            throw NotPlain{};
        char32_t value = 0;
        for (const QChar d : digits) {
            const char16_t u = d.unicode();
            int v = -1;
            if (u >= u'0' && u <= u'9')
                v = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                v = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                v = u - u'A' + 10;
            if (v < 0)
                throw NotPlain{};
            value = value * (hex ? 16 : 10) + char32_t(v);
            // Checked at each digit: value is at most 0x10ffff before the next step, and 0x10ffff
            // * 16 + 15 still fits 32 bits, so a long number cannot wrap round to a valid
            // character.
            if (value > 0x10ffff)
                throw NotPlain{};
        }
        const bool blank = value == 0x9 || value == 0xa;
        // A carriage return is below 0x20 and not counted in `blank`, so it is refused in text and
        // attributes alike. Surrogate halves, 0xfffe and 0xffff are not characters in XML.
        if ((blank && inAttribute) || (!blank && value < 0x20) || (value >= 0xd800 && value <= 0xdfff) || value == 0xfffe
            || value == 0xffff)
            throw NotPlain{};
        return value;
    }

    QStringView qualifiedName()
    {
        const char16_t *from = m_p;
        if (m_p == m_end || !nameStart(*m_p))
            throw NotPlain{};
        int colons = 0;
        while (m_p < m_end && (nameChar(*m_p) || *m_p == u':')) {
            // One colon at most, followed by a character that may begin a name: "r:id" passes,
            // "r:" and "a:b:c" do not. The end is tested before m_p[1] is read.
            if (*m_p == u':' && (++colons > 1 || m_p + 1 == m_end || !nameStart(m_p[1])))
                throw NotPlain{};
            ++m_p;
        }
        return QStringView(from, m_p);
    }

    static QStringView prefixOf(QStringView qualified)
    {
        const qsizetype colon = qualified.indexOf(u':');
        return colon < 0 ? QStringView() : qualified.first(colon);
    }
    // Without a colon indexOf gives -1, so the cut falls at 0 and the whole name is the local one.
    static QStringView localOf(QStringView qualified) { return qualified.sliced(qualified.indexOf(u':') + 1); }

    void skipBlanks()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
    }

    bool declared(QStringView prefix) const
    {
        if (prefix.isEmpty() || prefix == u"xml")
            return true;
        return std::any_of(m_prefixes.cbegin(), m_prefixes.cend(), [&](const Prefix &p) { return p.name == prefix; });
    }

    void startTag()
    {
        ++m_p;
        const QStringView qualified = qualifiedName();
        m_attrs.clear();
        // The new depth is held back until the whole tag has passed its checks; m_depth, m_open
        // and m_name then change together at the end.
        const int depth = m_depth + 1;
        for (;;) {
            const char16_t *before = m_p;
            skipBlanks();
            if (m_p == m_end)
                throw NotPlain{};
            if (*m_p == u'>') {
                ++m_p;
                break;
            }
            if (*m_p == u'/') {
                if (m_p + 1 == m_end || m_p[1] != u'>')
                    throw NotPlain{};
                m_p += 2;
                m_emptyEnd = true;
                break;
            }
            if (m_p == before) // attributes are set apart by blanks
                throw NotPlain{};
            const QStringView name = qualifiedName();
            skipBlanks();
            if (m_p == m_end || *m_p != u'=')
                throw NotPlain{};
            ++m_p;
            skipBlanks();
            if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
                throw NotPlain{};
            const char16_t quote = *m_p++;
            QString value;
            const char16_t *run = m_p;
            while (m_p < m_end && *m_p != quote) {
                const char16_t c = *m_p;
                if (c == u'&') {
                    value.append(QStringView(run, m_p));
                    value.append(QChar::fromUcs4(entity(true)));
                    run = m_p;
                    continue;
                }
                // Literal tabs and line feeds are refused too: XML reads them as spaces in an
                // attribute value, and that conversion is left to the guarded reader.
                if (c < 0x20 || c == u'<' || c >= 0xfffe)
                    throw NotPlain{};
                ++m_p;
            }
            if (m_p == m_end)
                throw NotPlain{};
            value.append(QStringView(run, m_p));
            ++m_p;
            const QStringView prefix = prefixOf(name);
            if (prefix == u"xmlns") {
                // Refuses an empty binding, the reserved names and the same prefix declared twice
                // on one element. An inner element may declare an outer prefix again, as the
                // depths differ. Declarations never enter m_attrs, so attrLocal cannot return one
                // by mistake.
                if (value.isEmpty() || localOf(name) == u"xml" || localOf(name) == u"xmlns"
                    || std::any_of(m_prefixes.cbegin(), m_prefixes.cend(),
                                   [&](const Prefix &p) { return p.depth == depth && p.name == localOf(name); }))
                    throw NotPlain{};
                m_prefixes.append({localOf(name), depth});
                continue;
            }
            if (name == u"xmlns")
                continue;
            // Stricter than XML: "id" beside "r:id" is legal, but namespaces are not resolved here
            // and attrLocal would have two candidates, so such a tag goes to the guarded reader.
            for (const Attr &a : m_attrs)
                if (a.local == localOf(name))
                    throw NotPlain{};
            m_attrs.append({name, localOf(name), std::move(value)});
        }
        // Checked after the loop, because a prefix may be used ahead of the attribute that
        // declares it in the same tag.
        if (!declared(prefixOf(qualified)))
            throw NotPlain{};
        for (const Attr &a : m_attrs)
            if (!declared(prefixOf(a.qualified)))
                throw NotPlain{};
        if (depth > m_maxDepth)
            throw NotPlain{};
        m_depth = depth;
        m_open.append(qualified);
        m_start = true;
        m_name = localOf(qualified);
    }

    void endTag()
    {
        m_p += 2;
        const QStringView qualified = qualifiedName();
        skipBlanks();
        // Names are compared as written, prefix included. isEmpty() must come before last(): it is
        // true for a stray end tag after the root has closed.
        if (m_p == m_end || *m_p != u'>' || m_open.isEmpty() || m_open.last() != qualified)
            throw NotPlain{};
        ++m_p;
        closeElement();
    }

    void closeElement()
    {
        m_name = localOf(m_open.takeLast());
        m_start = false;
        m_attrs.clear();
        // Runs before m_depth is lowered: closing an element at depth 3 drops the prefixes
        // declared at depth 3 and keeps those of its ancestors.
        while (!m_prefixes.isEmpty() && m_prefixes.last().depth >= m_depth)
            m_prefixes.removeLast();
        --m_depth;
        m_rootDone = m_depth == 0;
    }

    QString m_doc;
    const char16_t *m_p = nullptr;
    const char16_t *m_end = nullptr;
    int m_maxDepth;
    int m_depth = 0;
    bool m_start = false;
    bool m_emptyEnd = false; // an element written as <x/> ends at the next call
    bool m_rootDone = false;
    QStringView m_name;
    QList<Attr> m_attrs;
    QList<QStringView> m_open;
    QList<Prefix> m_prefixes;
};

// Runs `read` over a part as plain XML, and over the guarded reader when the part is not plain;
// `read` returns what it found and changes nothing else, so a second run starts afresh.
template <class Read>
auto readPart(const QByteArray &data, int maxDepth, Read read)
{
    // `read` is compiled once for each reader, so it may use only the calls both have and must
    // return the same type for both. Only NotPlain starts the second run; a SpreadsheetFileError
    // thrown by `read` goes straight to the caller.
    try {
        PlainXml xml(data, maxDepth);
        return read(xml);
    } catch (const NotPlain &) {
        GuardedXml xml(data, maxDepth);
        return read(xml);
    }
}

// Targets are relative to the folder of the part that names them: from "xl/workbook.xml",
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml" gives "a.xml". A leading
// "/" counts from the package root, and a ".." above the root is ignored.
QString resolvePath(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = base.split(u'/');
    parts.removeLast();
    for (const QString &p : target.split(u'/')) {
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u"." && !p.isEmpty()) {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

QString builtinFormat(int id)
{
    static const QHash<int, QString> codes = {
        {0, QStringLiteral("General")},   {1, QStringLiteral("0")},          {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},     {4, QStringLiteral("#,##0.00")},   {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},    {11, QStringLiteral("0.00E+00")},  {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/?\?")},  {14, QStringLiteral("mm-dd-yy")},  {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},    {17, QStringLiteral("mmm-yy")},    {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")}, {20, QStringLiteral("h:mm")}, {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mmss.0")}, {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    if (const auto it = codes.constFind(id); it != codes.constEnd())
        return *it;
    // Locale date formats that have no fixed code.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return QStringLiteral("yyyy-mm-dd");
    return QStringLiteral("General");
}

enum class FormatKind { Number, Date, DateTime, Time };

// What a number-format code shows: quoted literals, escaped characters and bracketed parts
// (colours, conditions, locales) say nothing about it; "y" or "d" make a date, "h" or "s" a time.
FormatKind formatKind(const QString &code)
{
    // The general format under the name some programs give it ("Standard" holds a "d" and an "s").
    if (code.compare(u"General", Qt::CaseInsensitive) == 0 || code.compare(u"Standard", Qt::CaseInsensitive) == 0)
        return FormatKind::Number;
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash shows the next character as it is, "_" leaves a gap of its width and "*"
            // repeats it, so that character is skipped: an escaped "d" makes no date.
            ++i;
        } else if (c == u'[') {
            // An elapsed-time part such as "[h]" has to count, while "[Red]" must not, although it
            // holds a "d". An unclosed bracket ends the scan.
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s"
                || inside == u"ss")
                plain += inside;
            if (end < 0)
                break;
            i = end;
        } else if (c == u';') {
            break; // the first section decides
        } else {
            plain += c.toLower();
        }
    }
    // "m" is not consulted, as it means month or minute: "mm:ss" is a time through its "s",
    // "mmm-yy" a date through its "y".
    const bool date = plain.contains(u'y') || plain.contains(u'd');
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date && time)
        return FormatKind::DateTime;
    if (date)
        return FormatKind::Date;
    if (time)
        return FormatKind::Time;
    return FormatKind::Number;
}

// "AB12" -> column 28, row 12; zeros when the reference is missing or malformed.
std::pair<int, int> cellRef(const QString &ref)
{
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        // Letters are base-26 digits from A = 1: in "AB", A gives 1 and B gives 1 * 26 + 2 = 28.
        // The limit below is column XFD, the last one of a sheet; testing it at each letter also
        // keeps col from overflowing.
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return {0, 0};
    }
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok ? std::pair{col, row} : std::pair{0, 0};
}

// Expects a serial from 0 up to the bound readSheet tests. The whole part counts days and the
// fraction is a share of a day: 45292.75 is 1 January 2024, and 0.75 * 86400000 = 64800000 ms
// makes it 18:00. cell.number keeps the serial whatever the kind.
void applyDateSerial(XlsxCell &cell, double serial, bool date1904, FormatKind kind)
{
    cell.number = serial;
    const double days = std::floor(serial);
    const double fraction = serial - days;
    int ms = int(std::llround(fraction * 86400000.0));
    // Rounding can lift a fraction just under 1 to a full day, which QTime cannot hold, so it is
    // capped at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86400000 - 1;
    // Counted from 30 December 1899, serial 61 is 1 March 1900. Counted from 31 December, as done
    // below for earlier serials, 1 is 1 January and 59 is 28 February.
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was; days before it are one off.
    if (!date1904 && days < 61)
        base = QDate(1899, 12, 31);
    // Whole days are dropped for a time: 1.5 under "[h]:mm" gives 12:00, and only cell.number
    // still tells that it was 36 hours.
    if (kind == FormatKind::Time) {
        cell.kind = XlsxCell::Time;
        cell.time = QTime::fromMSecsSinceStartOfDay(ms);
        return;
    }
    cell.kind = kind == FormatKind::DateTime ? XlsxCell::DateTime : XlsxCell::Date;
    cell.date = base.addDays(qint64(days));
    cell.time = QTime::fromMSecsSinceStartOfDay(ms);
}

// A shared formula as written in its first cell, with that cell's position, from which the
// distance of the other cells is measured.
struct SharedFormula {
    QString text;
    int row = 0;
    int col = 0;
};

// "-?[0-9]{1,18}": a number written whole, that a 64-bit integer holds.
bool isWholeText(QStringView v)
{
    const QStringView digits = v.startsWith(u'-') ? v.sliced(1) : v;
    // Eighteen nines are still below 2^63, so a text that passes always converts. A "+", a point
    // or an exponent fails the test, so "1e3" is kept as a real.
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString columnName(int col)
{
    QString name;
    // Column letters have no zero, so 1 is taken off before each step: for 28, 27 % 26 = 1 gives
    // "B" and 27 / 26 = 1 then gives "A", making "AB".
    for (; col > 0; col = (col - 1) / 26)
        name.prepend(QChar(u'A' + (col - 1) % 26));
    return name;
}

// The formula's relative references moved by rows and columns; "$" parts, texts in quotes and
// function names stay as they are.
QString shiftFormula(const QString &formula, int rows, int cols)
{
    // The conditions at both ends keep other names out: "LOG10(" is a function, "AB1!" names a
    // sheet, and a digit right after the match would mean a row number cut short.
    static const QRegularExpression ref(QStringLiteral("(?<![A-Za-z0-9_.])(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)(?![A-Za-z0-9_(!])"));
    QString out;
    qsizetype at = 0;
    bool quoted = false;
    for (auto it = ref.globalMatch(formula); it.hasNext();) {
        const auto m = it.next();
        // Counting quotes only between matches is enough, since a match holds none. A doubled
        // quote inside a text toggles twice and changes nothing.
        for (qsizetype i = at; i < m.capturedStart(); ++i)
            if (formula[i] == u'"')
                quoted = !quoted;
        out += formula.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        int col = 0;
        for (const QChar c : m.captured(2).toUpper())
            col = col * 26 + (c.unicode() - 'A' + 1);
        const int row = m.captured(4).toInt();
        // Three letters can run past the last column: "XYZ1" would be column 16900, so it is a
        // name and is copied as it stands.
        if (quoted || col > 16384) {
            out += m.captured(0);
            continue;
        }
        // "$A1+B$2" moved by one row and one column becomes "$A2+C$2".
        out += m.captured(1) + columnName(m.captured(1).isEmpty() ? col + cols : col) + m.captured(3)
               + QString::number(m.captured(3).isEmpty() ? row + rows : row);
    }
    out += formula.mid(at);
    return out;
}

} // namespace

QList<XlsxCell> XlsxSheet::row(int row) const
{
    // Column 1 sits at index 0. Gaps, and a row that holds no cells, give default cells, so the
    // length is usedColumns for any row number.
    QList<XlsxCell> out(usedColumns);
    const auto it = cells.constFind(row);
    if (it == cells.constEnd())
        return out;
    for (auto c = it->constBegin(); c != it->constEnd(); ++c)
        if (c.key() >= 1 && c.key() <= usedColumns)
            out[c.key() - 1] = c.value();
    return out;
}

QList<int> XlsxSheet::rowNumbers() const
{
    // Lists only rows in which some cell was kept, so the numbers may have gaps.
    QList<int> rows = cells.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

XlsxWorkbook XlsxWorkbook::fromBytes(const QByteArray &bytes, const XlsxLimits &limits)
{
    XlsxWorkbook book;
    book.m_limits = limits;
    // The archive stays in the workbook because sheet() reads its part from it later, under the
    // same limits.
    book.m_zip = ZipArchive::fromBytes(bytes, limits.zip);
    const ZipArchive &zip = book.m_zip;

    // The main part from the package relationships, "xl/workbook.xml" by convention.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    if (const auto rels = zip.entry(QStringLiteral("_rels/.rels"))) {
        // Relationship types are matched by their ending, as the address before it differs between
        // the transitional and strict forms of the format. The target is resolved from an empty
        // base, the package root.
        GuardedXml xml(*rels, limits.maxXmlDepth);
        while (xml.next())
            if (xml.isStart(u"Relationship") && xml.attr(u"Type").endsWith(u"/officeDocument"))
                workbookPath = resolvePath(QString(), xml.attr(u"Target"));
    }
    const auto workbook = zip.entry(workbookPath);
    if (!workbook)
        refuse(kBadWorkbook);

    QHash<QString, QString> targets; // relationship id -> part path
    QString sharedPath, stylesPath;
    // For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels".
    const QString relsPath = resolvePath(workbookPath, QStringLiteral("_rels")) + u'/'
                             + workbookPath.section(u'/', -1) + QStringLiteral(".rels");
    // Has to run before the workbook part is read, because the sheets there name their parts only
    // by relationship id.
    if (const auto rels = zip.entry(relsPath)) {
        GuardedXml xml(*rels, limits.maxXmlDepth);
        while (xml.next()) {
            if (!xml.isStart(u"Relationship"))
                continue;
            const QString path = resolvePath(workbookPath, xml.attr(u"Target"));
            const QString type = xml.attr(u"Type");
            targets.insert(xml.attr(u"Id"), path);
            if (type.endsWith(u"/sharedStrings"))
                sharedPath = path;
            else if (type.endsWith(u"/styles"))
                stylesPath = path;
        }
    }

    {
        GuardedXml xml(*workbook, limits.maxXmlDepth);
        while (xml.next()) {
            if (xml.isStart(u"workbookPr")) {
                const QString v = xml.attr(u"date1904");
                book.m_date1904 = v == u"1" || v == u"true";
            } else if (xml.isStart(u"sheet")) {
                // Names and paths grow together, so one index serves both. The path is not checked
                // here; sheet() looks the part up when it is asked for.
                book.m_sheetNames.append(xml.attr(u"name"));
                book.m_sheetPaths.append(targets.value(xml.attrLocal(u"id")));
            }
        }
    }

    if (!sharedPath.isEmpty())
        if (const auto shared = zip.entry(sharedPath)) {
            book.m_sharedStrings = readPart(*shared, limits.maxXmlDepth, [](auto &xml) {
                QStringList strings;
                while (xml.next()) {
                    if (!xml.isStart(u"si"))
                        continue;
                    QString text;
                    // Formatted text is split into runs, each with its own "t"; their texts are
                    // joined in order.
                    while (xml.next() && !xml.isEnd(u"si")) {
                        if (xml.isStart(u"t"))
                            text += xml.text();
                        else if (xml.isStart(u"rPh"))
                            xml.skip(); // phonetic guide, not the cell's text
                    }
                    // Added even when empty: cells name their string by its position, so leaving
                    // one out would shift all that follow.
                    strings.append(text);
                }
                return strings;
            });
        }

    if (!stylesPath.isEmpty())
        if (const auto styles = zip.entry(stylesPath)) {
            // Filled before it is needed: the number formats stand ahead of cellXfs in the styles
            // part, and each xf looks its code up as soon as it is read.
            QHash<int, QString> custom;
            GuardedXml xml(*styles, limits.maxXmlDepth);
            // xf elements also occur in cellStyleXfs. A cell's "s" counts only those in cellXfs,
            // so adding others would give cells the wrong format.
            bool inCellXfs = false;
            while (xml.next()) {
                if (xml.isStart(u"numFmt")) {
                    custom.insert(xml.attr(u"numFmtId").toInt(), xml.attr(u"formatCode"));
                } else if (xml.isStart(u"cellXfs")) {
                    inCellXfs = true;
                } else if (xml.isEnd(u"cellXfs")) {
                    inCellXfs = false;
                } else if (inCellXfs && xml.isStart(u"xf")) {
                    const int id = xml.attr(u"numFmtId").toInt();
                    // A workbook's own definition wins, also one that reuses a built-in identifier.
                    book.m_styleFormats.append(custom.contains(id) ? custom.value(id) : builtinFormat(id));
                }
            }
        }
    return book;
}

XlsxSheet XlsxWorkbook::sheet(int index) const
{
    // An index out of range gives an empty sheet, while a listed sheet whose part is not in the
    // package is an error.
    if (index < 0 || index >= m_sheetPaths.size())
        return {};
    const auto part = m_zip.entry(m_sheetPaths.at(index));
    if (!part)
        refuse(kBadWorkbook);
    return readPart(*part, m_limits.maxXmlDepth, [&](auto &xml) { return readSheet(xml, index); });
}

template <class Xml>
XlsxSheet XlsxWorkbook::readSheet(Xml &xml, int index) const
{
    XlsxSheet sheet;
    sheet.name = m_sheetNames.at(index);
    QHash<QString, SharedFormula> sharedFormulas;
    // The last row and column seen. "r" is optional on rows and cells, and those without it follow
    // on from here.
    int rowNo = 0;
    int colNo = 0;
    const auto tooLarge = [] { refuse(QStringLiteral("Bảng tính quá lớn, không đọc được.")); };
    const QString general = QStringLiteral("General");
    while (xml.next()) {
        if (xml.isStart(u"row")) {
            const int r = xml.attr(u"r").toInt();
            rowNo = r > 0 ? r : rowNo + 1;
            colNo = 0;
            continue;
        }
        if (!xml.isStart(u"c"))
            continue;
        auto [col, r] = cellRef(xml.attr(u"r"));
        if (col <= 0) {
            col = colNo + 1;
            r = rowNo;
        }
        // Set before the `continue` statements below, so a cell that is not kept still takes up
        // its column for a following cell without a reference.
        colNo = col;
        const QString type = xml.attr(u"t");
        const int style = xml.attr(u"s").toInt();
        XlsxCell cell;
        // A missing "s" was read as 0, the first style; a number beyond the table falls back to
        // "General".
        cell.formatCode = style >= 0 && style < m_styleFormats.size() ? m_styleFormats.at(style) : general;
        QString value, formula, inlineText;
        bool hasValue = false, hasFormula = false, hasInline = false;
        while (xml.next() && !xml.isEnd(u"c")) {
            if (xml.isStart(u"v")) {
                value = xml.text();
                hasValue = true;
            } else if (xml.isStart(u"f")) {
                // The attributes must be read first, since text() moves on to the end of the
                // element, where they are no longer available.
                const bool shared = xml.attr(u"t") == u"shared";
                const QString index = xml.attr(u"si");
                formula = xml.text();
                hasFormula = !formula.trimmed().isEmpty();
                // A formula filled down or across is written once; the other cells name it by index
                // and read it moved by their distance from the first cell.
                if (shared && hasFormula) {
                    sharedFormulas.insert(index, {formula, r, col});
                } else if (shared && sharedFormulas.contains(index)) {
                    const SharedFormula &master = sharedFormulas.value(index);
                    // With "A2*2" first written in B2, the cell B4 is 2 rows and 0 columns away
                    // and reads "A4*2". The first cell has to come earlier in the part; if it has
                    // not been seen, the cell is read by its stored value.
                    formula = shiftFormula(master.text, r - master.row, col - master.col);
                    hasFormula = true;
                }
            } else if (xml.isStart(u"is")) {
                while (xml.next() && !xml.isEnd(u"is")) {
                    if (xml.isStart(u"t"))
                        inlineText += xml.text();
                    else if (xml.isStart(u"rPh"))
                        xml.skip();
                }
                hasInline = true;
            }
        }
        // The formula is tested first, so it wins over the result stored beside it, which is not
        // kept.
        if (hasFormula) {
            cell.kind = XlsxCell::Formula;
            cell.text = formula;
        } else if (type == u"inlineStr") {
            if (!hasInline)
                continue;
            cell.kind = XlsxCell::Text;
            cell.text = inlineText;
        } else if (!hasValue) {
            continue; // a styled cell without a value is not used
        } else if (type == u"s") {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_sharedStrings.size())
                refuse(kBadWorkbook);
            cell.kind = XlsxCell::Text;
            cell.text = m_sharedStrings.at(i);
        } else if (type == u"str") {
            cell.kind = XlsxCell::Text;
            cell.text = value;
        } else if (type == u"b") {
            cell.kind = XlsxCell::Boolean;
            cell.text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = XlsxCell::Error;
            cell.text = value;
        } else if (type == u"d") {
            const QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
            // A date that cannot be parsed is kept as text, unlike a bad number, which refuses the
            // file.
            if (!at.isValid()) {
                cell.kind = XlsxCell::Text;
                cell.text = value;
            } else {
                cell.kind = formatKind(cell.formatCode) == FormatKind::Time ? XlsxCell::Time : XlsxCell::Date;
                cell.date = at.date();
                cell.time = at.time();
            }
        } else {
            // Cells without a "t" come here too, numbers being the default type.
            const QString v = value.trimmed();
            bool ok = false;
            const double number = v.toDouble(&ok);
            if (!ok)
                refuse(kBadWorkbook);
            const FormatKind kind = formatKind(cell.formatCode);
            if (kind != FormatKind::Number && std::isfinite(number) && number >= 0 && number < 2958466) {
                applyDateSerial(cell, number, m_date1904, kind);
            } else {
                if (isWholeText(v)) {
                    cell.kind = XlsxCell::Integer;
                    // cell.integer keeps every digit, while cell.number is a double and holds all
                    // whole numbers exactly only up to 2^53.
                    cell.integer = v.toLongLong();
                } else {
                    cell.kind = XlsxCell::Real;
                }
                cell.number = number;
            }
        }
        // Row 0, from a reference such as "A0" or a cell outside any row, has no place in the
        // sheet.
        if (r <= 0)
            continue;
        auto rowIt = sheet.cells.find(r);
        if (rowIt == sheet.cells.end()) {
            // Only a new row counts towards the limit, and it is tested before the row is added.
            if (sheet.cells.size() >= m_limits.maxRows)
                tooLarge();
            rowIt = sheet.cells.insert(r, {});
        }
        // A reference that occurs twice keeps the later cell.
        rowIt->insert(col, std::move(cell));
        sheet.usedRows = std::max(sheet.usedRows, r);
        sheet.usedColumns = std::max(sheet.usedColumns, col);
        // Bounds rows times columns and not the cells stored, because row() builds usedColumns
        // cells for every row: two rows, one of them reaching column 16384, already count 2 *
        // 16384 = 32768.
        if (qint64(sheet.cells.size()) * sheet.usedColumns > m_limits.maxGridCells)
            tooLarge();
    }
    return sheet;
}
