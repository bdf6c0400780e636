// Every literal text the application passes to t() / L10n.t() / L10n::translate() has a non-empty
// English and Chinese entry in the translation tables.
#include "l10n.h"
#include "utils/json.h"

#include <QDirIterator>
#include <algorithm>
#include <QFile>
#include <QtTest/QTest>

namespace {

// Finds the literal texts passed to the translate calls in the application's sources and checks
// them against the translation tables. A small scanner walks C++, QML and JavaScript text by
// characters, without parsing the language, and returns one entry per call it can judge. The first
// two tests try that scanner on short snippets. The later ones need TILLORA_SOURCE_DIR: two read
// the scan of the source tree, which is made once and kept, and the last reads the JSON
// translation files themselves.
struct Found
{
    // The text after escapes are resolved and pieces joined, so it can be looked up as a table key
    // directly. It stays empty when assembled is true.
    QString text;
    // Counted from 1, at the call's name and not at its argument.
    int line = 0;
    // A literal joined to a value before the call ("Lỗi: " + err): no table entry can match it.
    bool assembled = false;
};

// "$" counts because JavaScript allows it in names; without it the "t" in "$t(" would look like a
// call of its own.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Holds one outer cursor, i, which run() moves forward. The reading helpers work on a cursor of
// their own, so looking ahead into an argument never moves the outer scan.
class Scanner
{
public:
    // Keeps only a view of the code, so the caller's string must outlive the scanner. The texts it
    // returns are copies.
    explicit Scanner(QStringView code) : s(code) {}

    QList<Found> run()
    {
        QList<Found> found;
        while (i < s.size()) {
            // Comments and literals go first, so a t("x") written inside either is not taken for a
            // call. Both helpers may leave i at the end of the text, hence the jump back to the
            // loop's bounds check before s[i] is read again.
            if (skipComment() || skipLiteral())
                continue;
            const QChar c = s[i];
            // A name must start here and not in the middle of another one. This steps over digits
            // and signs one by one, and a letter straight after a digit is not taken as a new
            // name.
            if (!(c.isLetter() || c == u'_') || (i > 0 && isIdentChar(s[i - 1]))) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < s.size() && isIdentChar(s[i]))
                ++i;
            const QStringView ident = s.mid(start, i - start);
            if (!isTranslateCall(ident, start))
                continue;
            qsizetype j = i;
            skipSpace(j);
            // i still stands right after the name, so the scan resumes there and whatever follows
            // is examined in the normal way.
            if (j >= s.size() || s[j] != u'(')
                continue;
            ++j;
            // readArgument() moves j even when it fails, so the start of the argument is kept for
            // the second attempt.
            const qsizetype open = j;
            QString text;
            // i is not moved past the argument, so calls inside it are found too. In t(t("a")) the
            // outer argument is neither a literal nor a join and adds nothing; the inner call then
            // adds "a". An argument that passes neither test, such as a variable or a conditional,
            // is left out.
            if (readArgument(j, text))
                found.append({text, lineAt(start)});
            else if (assembledArgument(open))
                found.append({QString(), lineAt(start), true});
        }
        return found;
    }

private:
    QStringView s;
    qsizetype i = 0;

    int lineAt(qsizetype pos) const { return int(s.left(pos).count(u'\n')) + 1; }

    // The identifier before position `end` (after blanks), or an empty view.
    QStringView identBefore(qsizetype end) const
    {
        qsizetype k = end;
        while (k > 0 && s[k - 1].isSpace())
            --k;
        const qsizetype stop = k;
        while (k > 0 && isIdentChar(s[k - 1]))
            --k;
        return s.mid(k, stop - k);
    }

    // Decides by what stands before the name. After "." or "::" the owner must be L10n, apart from
    // the global ::t; without an owner only the short name t counts, so a bare translate() is
    // ignored.
    bool isTranslateCall(QStringView ident, qsizetype start) const
    {
        if (ident != u"t" && ident != u"translate")
            return false;
        qsizetype k = start;
        while (k > 0 && s[k - 1].isSpace())
            --k;
        const bool dot = k > 0 && s[k - 1] == u'.';
        const bool scope = k > 1 && s[k - 1] == u':' && s[k - 2] == u':';
        if (dot || scope) {
            const QStringView owner = identBefore(k - (dot ? 1 : 2));
            // "::t(" with nothing before it is the global shorthand.
            return owner == u"L10n" || (scope && owner.isEmpty() && ident == u"t");
        }
        if (k > 0 && (s[k - 1] == u'>' || s[k - 1] == u':'))
            return false;
        return ident == u"t";
    }

    // Moves i past a comment that starts at it. A line comment stops at its newline, and a block
    // comment without an end takes the rest of the text.
    bool skipComment()
    {
        if (s[i] != u'/')
            return false;
        if (s.mid(i, 2) == u"//") {
            const qsizetype end = s.indexOf(u'\n', i);
            i = end < 0 ? s.size() : end;
            return true;
        }
        if (s.mid(i, 2) == u"/*") {
            const qsizetype end = s.indexOf(u"*/", i + 2);
            i = end < 0 ? s.size() : end + 2;
            return true;
        }
        return false;
    }

    // Skips a literal by reading it and dropping the text. A template literal goes as a whole,
    // with the code in its substitutions. An unterminated literal is not skipped; the scan goes on
    // from the quote character by character.
    bool skipLiteral()
    {
        QString ignored;
        bool plain = true;
        qsizetype j = i;
        if (!readLiteral(j, ignored, plain))
            return false;
        i = j;
        return true;
    }

    void skipSpace(qsizetype &j) const
    {
        // Loops because blanks and comments can alternate, as in a block comment, a blank and a
        // line comment before the closing parenthesis.
        for (;;) {
            while (j < s.size() && s[j].isSpace())
                ++j;
            if (s.mid(j, 2) == u"//") {
                const qsizetype end = s.indexOf(u'\n', j);
                j = end < 0 ? s.size() : end;
            } else if (s.mid(j, 2) == u"/*") {
                const qsizetype end = s.indexOf(u"*/", j + 2);
                j = end < 0 ? s.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // One string literal at j: "..." '...' `...` with C++ prefixes (u8 u U L R) and user-defined
    // suffixes (_s, _L1). `plain` turns false for a template literal with a substitution.
    bool readLiteral(qsizetype &j, QString &out, bool &plain) const
    {
        // k is the working position and j moves only on success. out may already hold part of an
        // unterminated literal when this returns false, so the callers pass a throwaway string.
        qsizetype k = j;
        // Most places start no literal: tried at every character, the prefixes below are the cost.
        if (k >= s.size())
            return false;
        if (const QChar c = s[k]; c != u'"' && c != u'\'' && c != u'`' && c != u'u' && c != u'U' && c != u'L' && c != u'R')
            return false;
        // A prefix only counts when it does not end a longer identifier.
        if (k > 0 && isIdentChar(s[k - 1]) && s[k] != u'"' && s[k] != u'\'')
            return false;
        bool raw = false;
        // A prefix counts only with a double quote right behind it. A name such as "url" matches
        // none, leaves k on its first letter and is turned down by the quote check below.
        for (QStringView prefix : {u"u8R", u"uR", u"UR", u"LR", u"R", u"u8", u"u", u"U", u"L"}) {
            if (s.mid(k, prefix.size()) == prefix && k + prefix.size() < s.size()
                && s[k + prefix.size()] == u'"') {
                raw = prefix.endsWith(u'R');
                k += prefix.size();
                break;
            }
        }
        if (k >= s.size())
            return false;
        // With u'x' no prefix matches, so this reads the "u" and returns false. The callers then
        // step over the "u" as a name and come back at the quote, which is accepted even after a
        // name character.
        const QChar quote = s[k];
        if (quote != u'"' && quote != u'\'' && quote != u'`')
            return false;
        if (raw) {
            const qsizetype open = s.indexOf(u'(', k);
            if (open < 0)
                return false;
            // The closing mark repeats the delimiter between the quote and the parenthesis: for
            // R"x(a)x" it is )x" and a plain )" inside would not end the text. Escapes are not
            // resolved in a raw string.
            const QString close = u')' + s.mid(k + 1, open - k - 1).toString() + u'"';
            const qsizetype end = s.indexOf(close, open + 1);
            if (end < 0)
                return false;
            out += s.mid(open + 1, end - open - 1);
            j = end + close.size();
        } else {
            ++k;
            while (k < s.size() && s[k] != quote) {
                // An escaped "\${" does not count as a substitution: the step below consumes the
                // backslash together with the "$", so this test never sees "${" there.
                if (quote == u'`' && s.mid(k, 2) == u"${")
                    plain = false;
                if (s[k] == u'\\' && k + 1 < s.size()) {
                    k = unescape(k, out);
                    continue;
                }
                out += s[k++];
            }
            // The text ended before the closing quote, so j stays where it was.
            if (k >= s.size())
                return false;
            j = k + 1;
        }
        // User-defined literal suffix.
        if (j < s.size() && s[j] == u'_')
            while (j < s.size() && isIdentChar(s[j]))
                ++j;
        return true;
    }

    // Expects k on the backslash with at least one character after it, which the caller checks.
    // Adds the resolved character to out and returns the position after the whole escape.
    qsizetype unescape(qsizetype k, QString &out) const
    {
        const QChar e = s[k + 1];
        k += 2;
        switch (e.unicode()) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '0': out += QChar(0); break;
        case '\n': break; // line continuation
        case 'u':
        case 'x': {
            const bool braces = k < s.size() && s[k] == u'{';
            if (braces)
                ++k;
            const qsizetype width = braces ? s.indexOf(u'}', k) - k : (e == u'u' ? 4 : 2);
            bool ok = false;
            const uint code = s.mid(k, width).toUInt(&ok, 16);
            // fromUcs4 turns a code above 0xFFFF into the two UTF-16 units a QString needs. Digits
            // that are not hexadecimal add nothing but are still stepped over.
            if (ok)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            k += width + (braces ? 1 : 0);
            break;
        }
        // Quotes, backslashes and other characters without a case of their own stand for
        // themselves.
        default: out += e; break;
        }
        return k;
    }

    // A string expression: literals joined by "+" or written side by side, each optionally wrapped
    // in QStringLiteral(...) and the like, followed by ")". Anything else is not a literal.
    bool readArgument(qsizetype &j, QString &out) const
    {
        // Each round reads one piece and then looks at what follows. For t(QLatin1String("a") +
        // QStringLiteral("b")) it reads "a", sees "+", reads "b", sees ")" and leaves "ab" in out
        // with j after the parenthesis. A comma ends in failure, so a call with a second argument
        // is not a plain literal.
        for (;;) {
            skipSpace(j);
            if (!readTerm(j, out))
                return false;
            skipSpace(j);
            if (j >= s.size())
                return false;
            if (s[j] == u')') {
                ++j;
                return true;
            }
            if (s[j] == u'+') {
                ++j;
                continue;
            }
            // A letter may begin a wrapper or a prefixed literal such as u"b". If it begins
            // anything else, readTerm() fails in the next round.
            if (s[j] == u'"' || s[j] == u'\'' || s[j] == u'`' || s[j].isLetter())
                continue; // side by side
            return false;
        }
    }

    // The call's argument from j up to its closing ")" joins a string literal to something else with a
    // "+" outside any nested call, or is a template literal with a substitution.
    bool assembledArgument(qsizetype j) const
    {
        // A literal counts at any depth, but a "+" only at depth 0. So QStringLiteral("Đã tạo ") +
        // name is a join, while pick("a", n + 1) is not, because its sum belongs to the nested
        // call.
        int depth = 0;
        bool literal = false;
        bool plus = false;
        while (j < s.size()) {
            skipSpace(j);
            if (j >= s.size())
                break;
            QString ignored;
            bool plain = true;
            if (readLiteral(j, ignored, plain)) {
                if (!plain)
                    return true;
                literal = true;
                continue;
            }
            const QChar c = s[j++];
            if (c == u'(' || c == u'[' || c == u'{') {
                ++depth;
            } else if (c == u')' || c == u']' || c == u'}') {
                // The depth is tested before it is lowered: a closing bracket met at depth 0 is
                // the one that ends the call itself, so a "+" after it, as in t("a") + err, is not
                // counted.
                if (depth-- == 0)
                    break;
            } else if (c == u'+' && depth == 0) {
                plus = true;
            } else if (c == u',' && depth == 0) {
                // Only the first argument is judged.
                break;
            } else if (isIdentChar(c)) {
                while (j < s.size() && isIdentChar(s[j]))
                    ++j;
            }
        }
        return literal && plus;
    }

    // Reads one literal, bare or in a wrapper. j and out change only on success. A wrapper's
    // content goes back through readArgument(), so the two call each other and wrappers may hold
    // joined pieces or further wrappers.
    bool readTerm(qsizetype &j, QString &out) const
    {
        bool plain = true;
        QString piece;
        qsizetype k = j;
        if (readLiteral(k, piece, plain)) {
            if (!plain)
                return false;
            out += piece;
            j = k;
            return true;
        }
        // "QString::fromUtf8" must stay before "QString": the shorter name also matches there,
        // finds ":" where it needs "(" and would end the search with a failure.
        static const QStringView wrappers[] = {u"QStringLiteral", u"QLatin1String", u"QLatin1StringView",
                                               u"QString::fromUtf8", u"QString", u"QStringView"};
        for (QStringView w : wrappers) {
            // The whole name must match: "QString" is passed over on "QStringLiteral(" because a
            // name character follows it.
            if (s.mid(j, w.size()) != w || (j + w.size() < s.size() && isIdentChar(s[j + w.size()])))
                continue;
            k = j + w.size();
            skipSpace(k);
            if (k >= s.size() || s[k] != u'(')
                return false;
            ++k;
            QString inner;
            if (!readArgument(k, inner))
                return false;
            out += inner;
            j = k;
            return true;
        }
        return false;
    }
};

// The scanner lives only within this expression, so its view cannot outlast code.
QList<Found> scan(const QString &code) { return Scanner(code).run(); }

struct ScannedFile
{
    QString path; // relative to the source tree
    // A file that cannot be opened is kept in the list with false here, so the tests fail with its
    // path instead of missing its texts unnoticed.
    bool opened = false;
    QList<Found> found;
};

// Every application source's calls, scanned once for the checks that read them.
const QList<ScannedFile> &scannedSources(const QString &root)
{
    // Built by the first call, and root is read only then: a later call with another root would
    // still get the first tree's result. Both callers pass the same environment variable.
    static const QList<ScannedFile> files = [&root] {
        QList<ScannedFile> out;
        QDirIterator it(root + QStringLiteral("/src"), {"*.cpp", "*.h", "*.qml", "*.js", "*.mjs"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // The initialiser opens the file, and the list of calls stays empty unless that
            // worked.
            ScannedFile scanned{QDir(root).relativeFilePath(path), file.open(QIODevice::ReadOnly), {}};
            if (scanned.opened)
                scanned.found = scan(QString::fromUtf8(file.readAll()));
            out.append(std::move(scanned));
        }
        return out;
    }();
    return files;
}

} // namespace

class TestTranslationTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanner_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("c++ call") << R"(auto m = t("Lỗi");)" << QStringList{"Lỗi"};
        QTest::newRow("qml single quotes") << R"(text: L10n.t('Bàn'))" << QStringList{"Bàn"};
        QTest::newRow("static translate") << R"(L10n::translate(QStringLiteral("Yêu cầu")))"
                                          << QStringList{"Yêu cầu"};
        QTest::newRow("side by side") << "t(\"Mất \"\n   \"kết nối\")" << QStringList{"Mất kết nối"};
        QTest::newRow("plus over lines") << "L10n.t(\"Mất \" +\n \"kết nối\")" << QStringList{"Mất kết nối"};
        QTest::newRow("wrapped pieces") << R"(t(QLatin1String("a") + QStringLiteral( "b" )))"
                                        << QStringList{"ab"};
        // Plain literals here: moc misreads backslashes inside raw strings.
        QTest::newRow("escaped quotes") << "t(\"Nói \\\"xin chào\\\" \\\\ ok\")"
                                        << QStringList{"Nói \"xin chào\" \\ ok"};
        QTest::newRow("escapes") << "t(\"Dòng 1\\nDòng\\u0020\\x32\")" << QStringList{"Dòng 1\nDòng 2"};
        QTest::newRow("udl suffix") << R"(t(u"x"_s))" << QStringList{"x"};
        QTest::newRow("raw string") << "t(R\"(raw \"q\")\")" << QStringList{"raw \"q\""};
        QTest::newRow("template literal") << "L10n.t(`mẫu`)" << QStringList{"mẫu"};
        QTest::newRow("template substitution") << "L10n.t(`a ${b}`)" << QStringList{};
        QTest::newRow("two calls") << R"(t("a") + ": " + t("b"))" << QStringList{"a", "b"};
        QTest::newRow("nested call") << R"(t(t("a")))" << QStringList{"a"};
        QTest::newRow("comment inside call") << "t(/* why */ \"a\" // end\n)" << QStringList{"a"};
        QTest::newRow("variable") << "t(name)" << QStringList{};
        QTest::newRow("literal plus variable") << R"(t("Lỗi: " + err))" << QStringList{};
        QTest::newRow("conditional") << R"(t(ok ? "a" : "b"))" << QStringList{};
        QTest::newRow("declaration") << "inline QString t(const QString &source)" << QStringList{};
        QTest::newRow("line comment") << R"(// t("x"))" << QStringList{};
        QTest::newRow("block comment") << "/* t(\"x\")\n */" << QStringList{};
        QTest::newRow("inside a string") << "auto s = \"t(\\\"x\\\")\";" << QStringList{};
        // The first three have a foreign owner. In the others the "t" is only the tail of a longer
        // name, and names are compared whole.
        QTest::newRow("other owners") << R"(x.t("a"); p->t("b"); Foo::t("c"); qt("d"); format("e"); at("f");)"
                                      << QStringList{};
        QTest::newRow("global scope and L10n::t") << R"(::t("a"); L10n::t("b");)" << QStringList{"a", "b"};
    }
    void scanner()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        QStringList got;
        for (const Found &f : scan(code)) {
            // Assembled calls carry an empty text, so they are left out here and checked by
            // assembledTexts().
            if (!f.assembled)
                got << f.text;
        }
        QCOMPARE(got, texts);
    }

    void assembledTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("assembled");
        QTest::newRow("literal plus value") << R"(L10n.t("Lỗi: " + err))" << true;
        QTest::newRow("value plus literal") << R"(L10n.t(n + " món"))" << true;
        QTest::newRow("wrapped literal plus value") << R"(t(QStringLiteral("Đã tạo ") + name))" << true;
        QTest::newRow("over lines") << "L10n.t(\"Không tải được (\"\n    + err + \")\")" << true;
        QTest::newRow("template substitution") << "L10n.t(`a ${b}`)" << true;
        // The raw string needs the "x" delimiter because the snippet itself contains )" and would
        // end early with the plain form. The call counts as whole since .arg() comes after its
        // closing parenthesis.
        QTest::newRow("placeholder") << R"x(L10n.t("Lỗi (%1)").arg(err))x" << false;
        QTest::newRow("literals joined") << R"(t("a" + "b"))" << false;
        QTest::newRow("variable") << "t(name)" << false;
        QTest::newRow("conditional") << R"(t(ok ? "a" : "b"))" << false;
        QTest::newRow("sum in a nested call") << R"(t(pick("a", n + 1)))" << false;
        QTest::newRow("joined after the call") << R"(t("a") + ": " + err)" << false;
    }
    void assembledTexts()
    {
        QFETCH(QString, code);
        QFETCH(bool, assembled);
        const QList<Found> found = scan(code);
        // any_of is false for an empty list, so rows where the scanner reports nothing, such as a
        // variable, pass as not assembled.
        QCOMPARE(std::any_of(found.cbegin(), found.cend(), [](const Found &f) { return f.assembled; }), assembled);
    }

    // A text joined to a value before translation never matches the tables, so it shows untranslated:
    // such texts are templates with placeholders ("Lỗi (%1)" with .arg()).
    void noTextIsAssembledBeforeTranslation()
    {
        const QString root = qEnvironmentVariable("TILLORA_SOURCE_DIR");
        // With an empty root the search path would be just "/src", so the test stops here first.
        QVERIFY2(!root.isEmpty(), "TILLORA_SOURCE_DIR is not set");
        QStringList assembled;
        for (const ScannedFile &file : scannedSources(root)) {
            QVERIFY2(file.opened, qPrintable(file.path));
            for (const Found &f : file.found) {
                if (f.assembled)
                    assembled << QStringLiteral("%1:%2").arg(file.path).arg(f.line);
            }
        }
        // All places are gathered before failing, so one run lists every one of them as path:line.
        QVERIFY2(assembled.isEmpty(), qPrintable(assembled.join(u' ')));
    }

    void everyTextHasBothTranslations()
    {
        const QString root = qEnvironmentVariable("TILLORA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "TILLORA_SOURCE_DIR is not set");
        // Only the exact tables are consulted: a text that the phrase pass would translate in part
        // still counts as missing.
        const auto &en = L10n::exactTable(QStringLiteral("en"));
        const auto &zh = L10n::exactTable(QStringLiteral("zh"));

        QStringList missing;
        int scanned = 0;
        for (const ScannedFile &file : scannedSources(root)) {
            QVERIFY2(file.opened, qPrintable(file.path));
            for (const Found &f : file.found) {
                if (f.assembled)
                    continue; // its own check below
                ++scanned;
                QStringList langs;
                // value() gives an empty string for an unknown key, so an absent entry and an
                // empty translation are reported alike.
                if (en.value(f.text).isEmpty())
                    langs << "en";
                if (zh.value(f.text).isEmpty())
                    langs << "zh";
                if (!langs.isEmpty())
                    missing << QStringLiteral("%1:%2 [%3] \"%4\"")
                                   .arg(file.path)
                                   .arg(f.line)
                                   .arg(langs.join(u','), f.text);
            }
        }
        // Without this a wrong directory or a scanner that finds nothing would leave the list of
        // missing texts empty and the test would pass.
        QVERIFY(scanned > 0);
        if (!missing.isEmpty()) {
            missing.sort();
            // Entries are per call, so a text used in two places is listed and counted twice.
            for (const QString &m : std::as_const(missing))
                qWarning().noquote() << "missing translation:" << m;
            QFAIL(qPrintable(QStringLiteral("%1 texts lack a translation (listed above)").arg(missing.size())));
        }
    }

    // A file that is not a flat object of texts would silently drop a whole area at run time.
    // The tables merge into one, so a text translated differently in two areas would show one
    // area's wording in the other's place: every text has one translation.
    void areaFiles_areFlatTextObjects()
    {
        const QString root = qEnvironmentVariable("TILLORA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "TILLORA_SOURCE_DIR is not set");
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh")}) {
            QDir dir(root + QStringLiteral("/assets/i18n/") + lang);
            const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
            // Also fails for a missing or empty directory, where the loop below would have nothing
            // to check.
            QVERIFY2(files.contains(QStringLiteral("core.json")), qPrintable(dir.path()));
            // Declared inside the language loop, since the same source naturally has different
            // translations in "en" and "zh".
            QHash<QString, QPair<QString, QString>> seen; // source -> (area, translation)
            QStringList clashes;
            for (const QString &name : files) {
                QFile file(dir.filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                const Json doc = parseJson(file.readAll());
                QVERIFY2(doc.is_object(), qPrintable(file.fileName() + " is not a JSON object"));
                for (auto it = doc.begin(); it != doc.end(); ++it) {
                    QVERIFY2(it.value().is_string(),
                             qPrintable(file.fileName() + ": value of \"" + qstr(it.key()) + "\" is not a text"));
                    const QString key = qstr(it.key());
                    const QString value = qstr(it.value().get<std::string>());
                    const auto prior = seen.constFind(key);
                    // The same translation in two files is allowed, and an empty one never
                    // clashes. The message is filled by a single arg() call, so a "%1" inside a
                    // key or translation is kept as text and not replaced.
                    if (prior != seen.constEnd() && !value.isEmpty() && !prior->second.isEmpty()
                        && prior->second != value)
                        clashes << QStringLiteral("%1: \"%2\" is \"%3\" in %4 but \"%5\" in %6")
                                       .arg(lang, key, prior->second, prior->first, value, name);
                    // The latest text replaces the earlier one. With "x" in a first file and "y"
                    // in a second and third, one clash is reported, because the third is compared
                    // with the second.
                    if (!value.isEmpty())
                        seen.insert(key, {name, value});
                }
            }
            for (const QString &c : std::as_const(clashes))
                qWarning().noquote() << c;
            // Checked once per language, after its clashes are printed. A failure returns from the
            // test, so clashes in "zh" show up only when "en" has none.
            QVERIFY2(clashes.isEmpty(), qPrintable(QStringLiteral("%1 texts translated twice (listed above)")
                                                       .arg(clashes.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslationTables)
#include "tst_translation_tables.moc"
