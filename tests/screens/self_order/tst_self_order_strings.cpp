// ctest-label: unit
// The kiosk's five guest languages: every entry complete with its placeholder and arrows kept, the
// fixed rows, the kitchen status labels, the category names, lookup by code, and the Vietnamese
// entry following the staff's language of the moment it is built.
#include "l10n.h"
#include "self_order_strings.h"

#include <QtTest/QTest>

// Checks the guest languages that buildSelfOrderLangs() returns and the lookups on them: status
// labels, category names and search by code. The first test pins the order vi, en, zh, ja, ko, and
// the later tests rely on it when they take an entry by position, such as [1] for English or [2]
// for Chinese. Texts are reached through the fields() table, which pairs each name with a member
// pointer, so one loop can walk them. The state shared between tests is the locale of L10n, which
// the Vietnamese entry reads while it is built.
class TestSelfOrderStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, failed ones too, so the English set by the last
    // test cannot leak into another.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void everyLanguageGivesEveryText()
    {
        const QList<SelfOrderLang> langs = buildSelfOrderLangs();
        // The loop below sees only what fields() lists. The fixed count makes a text added to or
        // dropped from that table show up here.
        QCOMPARE(SelfOrderLang::fields().size(), 67);
        QStringList codes;
        for (const SelfOrderLang &lang : langs)
            codes << lang.code;
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(codes, (QStringList{"vi", "en", "zh", "ja", "ko"}));
        const SelfOrderLang &vi = langs.first();
        for (const SelfOrderLang &lang : langs) {
            for (const auto &f : SelfOrderLang::fields()) {
                const QString text = lang.*f.field;
                // Trimmed first, so a text of blanks alone counts as missing.
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(lang.code + u' ' + QLatin1String(f.name)));
                // Each of the four other languages writes its own texts, optional ones included.
                if (lang.code != u"vi")
                    QVERIFY2(text != vi.*f.field, qPrintable(lang.code + u' ' + QLatin1String(f.name) + QStringLiteral(" is the Vietnamese text")));
            }
            // Exactly one placeholder, since there is one name to put in: none would lose the
            // name, a second would stay visible.
            QCOMPARE(lang.helloMember.count(QStringLiteral("%s")), 1);
            // As both buttons carry the same text, the arrow check on startBtn covers this one
            // too.
            QCOMPARE(lang.phoneContinueBtn, lang.startBtn);
            QVERIFY(lang.startBtn.endsWith(QStringLiteral(" →")));
            QVERIFY(lang.back.startsWith(QStringLiteral("← ")));
            QVERIFY(lang.memberCreated.endsWith(QStringLiteral("🎉")));
            QVERIFY(lang.favoritesHint.startsWith(QStringLiteral("⭐")));
            QVERIFY(lang.thanksSub.endsWith(QStringLiteral("💙")));
            QVERIFY(lang.payWaiting.endsWith(QStringLiteral("…")));
        }
        // The capitals of the Vietnamese buttons, where the script has them.
        QCOMPARE(langs[1].sendToKitchenBtn, langs[1].sendToKitchenBtn.toUpper());
        QCOMPARE(langs[1].checkoutBtn, langs[1].checkoutBtn.toUpper());
    }

    void fixedRows_data()
    {
        QTest::addColumn<QString>("field");
        // The position in the list is the position in buildSelfOrderLangs(), so a new language
        // needs a sixth text in every row.
        QTest::addColumn<QStringList>("texts"); // vi, en, zh, ja, ko
        QTest::newRow("flag") << "flag" << QStringList{"🇻🇳", "🇬🇧", "🇨🇳", "🇯🇵", "🇰🇷"};
        QTest::newRow("label") << "label" << QStringList{"Tiếng Việt", "English", "中文", "日本語", "한국어"};
        QTest::newRow("welcomeTitle") << "welcomeTitle"
                                      << QStringList{"Chào mừng quý khách!", "Welcome!", "欢迎光临！", "いらっしゃいませ！", "어서오세요!"};
        QTest::newRow("startBtn") << "startBtn" << QStringList{"Tiếp tục →", "Continue →", "继续 →", "次へ →", "계속 →"};
        QTest::newRow("skipBtn") << "skipBtn"
                                 << QStringList{"Bỏ qua & Gọi món", "Skip & Order", "跳过并点餐", "スキップして注文", "건너뛰고 주문"};
        QTest::newRow("phoneHint") << "phoneHint"
                                   << QStringList{"Ví dụ: 0901234567", "e.g. 0901234567", "例如：0901234567", "例：0901234567",
                                                  "예: 0901234567"};
        QTest::newRow("helloMember") << "helloMember"
                                     << QStringList{"Xin chào %s!", "Hello %s!", "您好 %s！", "こんにちは %s さん！", "안녕하세요 %s님!"};
        QTest::newRow("stWaitConfirm") << "stWaitConfirm"
                                       << QStringList{"Chờ xác nhận", "Awaiting confirm", "待确认", "確認待ち", "확인 대기"};
        QTest::newRow("stQueued") << "stQueued" << QStringList{"Bếp đã nhận", "Accepted", "厨房已接单", "受付済み", "접수됨"};
    }

    void fixedRows()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, texts);
        const auto &fields = SelfOrderLang::fields();
        const auto found = std::find_if(fields.cbegin(), fields.cend(),
                                        [&field](const auto &f) { return field == QLatin1String(f.name); });
        // A row whose field name is not in the table stops here, before the end iterator would be
        // dereferenced.
        QVERIFY(found != fields.cend());
        const QList<SelfOrderLang> langs = buildSelfOrderLangs();
        // The member pointer is taken from the found entry first and then applied to the language:
        // for the row startBtn, i = 1 compares langs[1].startBtn with "Continue →".
        for (int i = 0; i < 5; ++i)
            QCOMPARE(langs[i].*found->field, texts[i]);
    }

    void itemStatusLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("en");
        QTest::newRow("waiting") << "pending_confirm" << "Awaiting confirm";
        // Two statuses share one label: new and accepted both read "Accepted".
        QTest::newRow("new") << "new" << "Accepted";
        QTest::newRow("accepted") << "accepted" << "Accepted";
        QTest::newRow("preparing") << "preparing" << "Preparing";
        QTest::newRow("ready") << "ready" << "Ready";
        QTest::newRow("served") << "served" << "Served";
        QTest::newRow("cancelled") << "cancelled" << "Cancelled";
        QTest::newRow("capital R: as it is") << "Ready" << "Ready";
        // A status outside the table comes back unchanged, so the guest sees on_hold itself rather
        // than an empty label.
        QTest::newRow("unknown") << "on_hold" << "on_hold";
        QTest::newRow("empty") << "" << "";
    }

    void itemStatusLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, en);
        QCOMPARE(buildSelfOrderLangs()[1].itemStatusLabel(status), en);
    }

    void vietnameseStatusesUseTheDefaults()
    {
        const SelfOrderLang vi = buildSelfOrderLangs().first();
        // The same text that fixedRows pins for stQueued, reached here through the status.
        QCOMPARE(vi.itemStatusLabel(QStringLiteral("accepted")), QStringLiteral("Bếp đã nhận"));
        QCOMPARE(vi.itemStatusLabel(QStringLiteral("cancelled")), QStringLiteral("Đã hủy"));
    }

    void categoryNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Blanks, case and accents are ignored in the search only: "  Cơm " and "COM" both find
        // "Rice".
        QTest::newRow("en, blanks around") << "en" << "  Cơm " << "Rice";
        QTest::newRow("en, capitals without accents") << "en" << "COM" << "Rice";
        QTest::newRow("en, noodles") << "en" << "Mì & Hủ tiếu" << "Noodles";
        QTest::newRow("en, not in the table") << "en" << "Bánh mì" << "Bánh mì";
        // Nothing is left to search for after trimming, and the name comes back as it was, not
        // shortened to empty text.
        QTest::newRow("en, blanks only") << "en" << "   " << "   ";
        QTest::newRow("zh, drinks") << "zh" << "Thức uống" << "饮品";
        QTest::newRow("ja, dessert") << "ja" << "trang mieng" << "デザート";
        QTest::newRow("ko, breakfast") << "ko" << "Ăn sáng" << "아침 식사";
        QTest::newRow("vi keeps the server's") << "vi" << "Cơm" << "Cơm";
        // A name that is not found is returned with its outer blanks, not in the trimmed form used
        // for the search.
        QTest::newRow("unknown kept with its blanks") << "ja" << " Lẩu " << " Lẩu ";
    }

    void categoryNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QList<SelfOrderLang> langs = buildSelfOrderLangs();
        // Each row's code must be one of the five, because the entry found is used directly.
        const auto lang = std::find_if(langs.cbegin(), langs.cend(), [&code](const auto &l) { return l.code == code; });
        QCOMPARE(lang->categoryName(name), shown);
    }

    void lookupByCodeFallsBackToVietnamese_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("found");
        QTest::newRow("ko") << "ko" << "ko";
        QTest::newRow("unknown") << "fr" << "vi";
        QTest::newRow("none stored") << "" << "vi";
        // Codes are compared exactly, so "EN" does not find "en" and gets the same fallback as
        // "fr".
        QTest::newRow("case matters") << "EN" << "vi";
    }

    void lookupByCodeFallsBackToVietnamese()
    {
        QFETCH(QString, code);
        QFETCH(QString, found);
        QCOMPARE(selfOrderLangByCode(code).code, found);
    }

    void vietnameseEntryFollowsTheStaffLanguageWhenBuilt()
    {
        // Must come before the build: the entry takes its translations at that moment and not when
        // a text is read.
        L10n::setLocale(QStringLiteral("en"));
        const SelfOrderLang vi = buildSelfOrderLangs().first();
        QCOMPARE(vi.code, QStringLiteral("vi"));
        QCOMPARE(vi.flag, QStringLiteral("🇻🇳"));
        // The expected text comes from the same tables. The next line rules out a translate() that
        // merely hands its input back, which would make this comparison pass for nothing.
        QCOMPARE(vi.payCash, L10n::translate(QStringLiteral("Tiền mặt")));
        QVERIFY(vi.payCash != QStringLiteral("Tiền mặt")); // the tables hold it
        // The optional texts stay Vietnamese.
        QCOMPARE(vi.stQueued, QStringLiteral("Bếp đã nhận"));
        QCOMPARE(vi.addToCartBtn, QStringLiteral("Thêm vào giỏ hàng"));
        // The other languages never pass through the staff's tables.
        QCOMPARE(buildSelfOrderLangs()[2].payCash, QStringLiteral("现金"));

        // The shared list is built once: a later change of the staff's language leaves it.
        L10n::setLocale(QStringLiteral("vi"));
        // Kept as a copy taken under Vietnamese, to compare with what the list gives after the
        // switch to English.
        const QString label = kSelfOrderLangs().first().label;
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(kSelfOrderLangs().first().label, label);
        QCOMPARE(label, QStringLiteral("Tiếng Việt"));
    }
};

QTEST_GUILESS_MAIN(TestSelfOrderStrings)
#include "tst_self_order_strings.moc"
