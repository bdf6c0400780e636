// Accent-folding search, relevance scores, the Enter candidate and the stale-reply guard.
#include "utils/search.h"

#include <QtTest/QTest>

class TestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The input is a QVariant because searchable values may be texts, numbers or nothing. Folding
    // lower-cases, strips Vietnamese accents, trims the ends and turns each inner run of blanks
    // into one.
    void foldSearch_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents, case, blanks") << QVariant("  Cà PHÊ  Sữa\tĐá \n") << "ca phe sua da";
        QTest::newRow("nothing") << QVariant() << "";
        QTest::newRow("number") << QVariant(12) << "12";
        QTest::newRow("only blanks") << QVariant(" \t\n ") << "";
        QTest::newRow("code") << QVariant("SKU-00Ab") << "sku-00ab";
        QTest::newRow("unicode blanks") << QVariant(QStringLiteral("Trà\u00A0\u3000đào")) << "tra dao";
        // Letters written with combining marks fold as the precomposed ones do; marks that compose
        // with nothing stay, as in the composed text.
        QTest::newRow("combining marks") << QVariant(QStringLiteral("Ca\u0300 phe\u0302")) << "ca phe";
        // Both marks must join their letter before folding: e with circumflex and acute becomes ế,
        // then e. Handling one mark at a time could leave the second behind.
        QTest::newRow("two marks on one letter") << QVariant(QStringLiteral("Phe\u0302\u0301 SU\u031B\u0303A")) << "phe sua";
        QTest::newRow("a mark on a precomposed letter") << QVariant(QStringLiteral("Ca\u0300 phê\u0301")) << "ca phe";
        // The n and its tilde are composed to ñ but not reduced to n: accents are stripped from
        // Vietnamese letters, not from every script.
        QTest::newRow("marks on other scripts compose too") << QVariant(QStringLiteral("man\u0303ana")) << QStringLiteral("mañana");
        QTest::newRow("a mark after a blank") << QVariant(QStringLiteral("a \u0301b")) << QStringLiteral("a \u0301b");
        // Umlauts stay and ß does not become ss, so a query for "strasse" would not find this
        // text.
        QTest::newRow("other scripts lower-cased") << QVariant(QStringLiteral("ÄÖ Straße")) << QStringLiteral("äö straße");
        // One letter lower-cases to two units, an i and a combining dot, so the result can be
        // longer than the input.
        QTest::newRow("full lower-casing") << QVariant(QStringLiteral("İ")) << QStringLiteral("i\u0307");
        // This letter takes two UTF-16 units; lower-casing unit by unit would leave it unchanged.
        QTest::newRow("supplementary letters") << QVariant(QStringLiteral("\U00010400x")) << QStringLiteral("\U00010428x");
    }
    void foldSearch()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(::foldSearch(value), expected);
    }

    void foldSearch_everyVietnameseLetter_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("plain");
        QTest::newRow("a") << "àáạảãâầấậẩẫăằắặẳẵ" << "a";
        QTest::newRow("e") << "èéẹẻẽêềếệểễ" << "e";
        QTest::newRow("i") << "ìíịỉĩ" << "i";
        QTest::newRow("o") << "òóọỏõôồốộổỗơờớợởỡ" << "o";
        QTest::newRow("u") << "ùúụủũưừứựửữ" << "u";
        QTest::newRow("y") << "ỳýỵỷỹ" << "y";
        QTest::newRow("d") << "đ" << "d";
    }
    void foldSearch_everyVietnameseLetter()
    {
        QFETCH(QString, letters);
        QFETCH(QString, plain);
        // Going through the text one QChar at a time works because these letters are precomposed
        // and each fits in one UTF-16 unit.
        for (const QChar c : letters) {
            QCOMPARE(::foldSearch(QString(c)), plain);
            QCOMPARE(::foldSearch(QString(c).toUpper()), plain);
        }
    }

    void foldSearch_cutsAt200()
    {
        QString text(300, u'a');
        // Index 250 lies beyond the 200-unit cut, so the x shows whether the tail was dropped.
        text[250] = u'x';
        QVERIFY(!::foldSearch(text).contains(u'x'));
        QCOMPARE(::foldSearch(text).size(), 200);
        // The cut counts UTF-16 units before folding: blanks beyond it never matter.
        QCOMPARE(::foldSearch(QString(199, u'b') + QStringLiteral("  c")), QString(199, u'b'));
        // Matching does not apply that cut to the text: the x at index 250 is still found.
        QVERIFY(::searchMatches(text, QStringLiteral("x")));
    }

    // The folded query is split at blanks, and each word must occur somewhere in the folded text,
    // in any order and also inside a word.
    void searchMatches_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        QTest::newRow("words in any order") << QVariant("Cà phê sữa đá") << "sua ca" << true;
        QTest::newRow("one word missing") << QVariant("Cà phê sữa đá") << "sua tra" << false;
        // A query without words asks for nothing, so it matches any text, even the missing one
        // below.
        QTest::newRow("empty query") << QVariant("Cà phê sữa đá") << "" << true;
        QTest::newRow("blank query") << QVariant("Cà phê sữa đá") << "  \t " << true;
        QTest::newRow("empty query, nothing") << QVariant() << "" << true;
        QTest::newRow("word inside a word") << QVariant("Bánh mì thịt") << "HIT" << true;
        QTest::newRow("accented query") << QVariant("Banh mi") << "Bánh Mì" << true;
        // Both sides are folded alike, so "đưa" is searched as "dua" and also finds text typed
        // without accents.
        QTest::newRow("đ in the query") << QVariant("Dua hau") << "đưa" << true;
        QTest::newRow("text of nothing") << QVariant() << "a" << false;
        QTest::newRow("number") << QVariant(qlonglong(8935049501234)) << "0495" << true;
        QTest::newRow("phrase not split across blank") << QVariant("ca phe") << "caphe" << false;
        QTest::newRow("text with combining marks") << QVariant(QStringLiteral("Ca\u0300 phe\u0302 su\u031B\u0303a")) << "cà phê sữa" << true;
        QTest::newRow("query with combining marks") << QVariant("Cà phê sữa") << QStringLiteral("phe\u0302 su\u031B\u0303a") << true;
    }
    void searchMatches()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(::searchMatches(text, query), expected);
    }

    void searchMatchesAny_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        // The words may come from different fields: "td01" is in the second and "dao" in the
        // first.
        QTest::newRow("words across fields") << QStringList{"Trà đào", "TD01"} << "td01 dao" << true;
        QTest::newRow("missing word") << QStringList{"Trà đào", "TD01"} << "td02" << false;
        // The joining blank keeps a word from matching across the border of two fields, since "ab
        // cd" does not contain "abcd".
        QTest::newRow("fields joined by one blank") << QStringList{"ab", "cd"} << "abcd" << false;
        QTest::newRow("empty fields") << QStringList{"", " ", "x"} << "x" << true;
        QTest::newRow("no fields, empty query") << QStringList{} << "" << true;
        QTest::newRow("no fields") << QStringList{} << "a" << false;
    }
    void searchMatchesAny()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(::searchMatchesAny(texts, query), expected);
        // Pins the equivalence: searching several fields gives the same answer as searching them
        // joined by blanks.
        QCOMPARE(::searchMatches(texts.join(u' '), query), expected);
    }

    // Scores fall in tiers: 1000 for a field equal to the query, 750 for a field starting with it,
    // otherwise 500 minus the position of the first query word. The position is counted in the
    // folded fields joined by blanks, here "tra dao td01".
    void searchScoreAny_data()
    {
        QTest::addColumn<QVariantList>("fields");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("expected");
        const QVariantList tea{"Trà đào", "TD01"};
        QTest::newRow("equal field") << tea << "td01" << 1000;
        QTest::newRow("equal after folding") << tea << " TRA  DAO " << 1000;
        QTest::newRow("prefix") << tea << "tra" << 750;
        // "dao" starts at index 4 of the joined text, so 500 - 4 = 496.
        QTest::newRow("word at 4") << tea << "dao" << 496;
        // "td0" starts at index 8, giving 492. Taking the earliest match instead would use "tra"
        // at 0, so the order of the query words matters to the score though not to the match.
        QTest::newRow("first word decides the position") << tea << "td0 tra" << 492;
        // -1 marks no match and must stay apart from 0, which an empty query gives to items that
        // remain in the list unranked.
        QTest::newRow("missing word") << tea << "xyz" << -1;
        QTest::newRow("empty query") << tea << "" << 0;
        QTest::newRow("blank query") << tea << "   " << 0;
        // Empty fields go before joining; if they stayed, their blanks would push "ra" further
        // back than index 1 and lower the score.
        QTest::newRow("empty fields dropped") << QVariantList{QVariant(), "", "Trà"} << "ra" << 499;
        // The z sits at 199 + 1 + 199 = 399, but the position counts as at most 200, so a late
        // match scores 300 and cannot fall to the -1 of a miss.
        QTest::newRow("position capped at 200")
            << QVariantList{QString(199, u'a'), QString(199, u'b') + u'z'} << "z" << 300;
    }
    void searchScoreAny()
    {
        QFETCH(QVariantList, fields);
        QFETCH(QString, query);
        QFETCH(int, expected);
        QCOMPARE(::searchScoreAny(fields, query), expected);
        QStringList texts;
        for (const QVariant &f : fields)
            texts << f.toString();
        // The QStringList overload must rank like the QVariant one; a null QVariant becomes an
        // empty text here and is dropped in the same way.
        QCOMPARE(::searchScoreAny(texts, query), expected);
    }

    // Enter picks the first item with a text equal to the query after folding, or else the only
    // item in the list. With several items and none equal it picks nothing, as a guess could
    // choose the wrong one.
    void searchSubmitCandidate_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected"); // null: none
        QTest::newRow("second equals") << QStringList{"A1", "B2", "C3"} << "b2" << "B2";
        QTest::newRow("first equal wins") << QStringList{"X", "B2", "b2"} << "B2" << "B2";
        QTest::newRow("only item, no match") << QStringList{"A1"} << "zzz" << "A1";
        // Both codes start with the query, but a prefix is not enough to choose between them.
        QTest::newRow("two, neither equal") << QStringList{"A1", "A2"} << "a" << QString();
        QTest::newRow("empty list") << QStringList{} << "a" << QString();
    }
    void searchSubmitCandidate()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // A local type shows that the function works on any item, learning its texts from the
        // callback. The names carry a prefix, so in these rows an equal match comes from the code.
        struct Item
        {
            QString name;
            QString code;
        };
        QList<Item> items;
        for (const QString &c : codes)
            items.append({QStringLiteral("Món ") + c, c});
        const std::optional<Item> got =
            ::searchSubmitCandidate(items, query, [](const Item &i) { return QStringList{i.name, i.code}; });
        QCOMPARE(got ? got->code : QString(), expected);
        // Checked separately because QCOMPARE treats a null and an empty QString as equal; the
        // null in the row is what says no candidate.
        QCOMPARE(got.has_value(), !expected.isNull());
    }

    void requestGuard()
    {
        SearchRequestGuard guard;
        // The counter starts at 0 and next() raises it before returning it, so the first request
        // gets 1 and 0 belongs to no request.
        QCOMPARE(guard.current(), 0);
        const int first = guard.next();
        const int second = guard.next();
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
        // The first reply arrives after the second request started: stale.
        QVERIFY(!guard.isCurrent(first));
        QVERIFY(guard.isCurrent(second));
        // Clearing the query makes the outstanding second reply stale too.
        QCOMPARE(guard.invalidate(), 2);
        // invalidate() handed back the old number, 2, and raised the counter to 3. No request
        // holds 3, so replies still on their way are all stale until next() is called again.
        QCOMPARE(guard.current(), 3);
        QVERIFY(!guard.isCurrent(second));
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
