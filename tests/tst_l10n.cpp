// Run-time translation: exact tables first, then the ordered phrase pass; QML bindings follow the
// language.
#include "l10n.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest/QTest>

// Checks the translation lookup through its public calls; the current locale is the state that the
// tests share. The data-driven tests pick a locale or a code and compare what comes back, while
// others read the phrase lists, the change signal and the revision counter directly. The last test
// loads a small QML object and expects its bindings to change with the locale. Qt Test runs
// cleanup() after each data row as well as after each plain test, so a row never inherits the
// language of the one before it, and the notification test relies on starting from "vi".
class TestL10n : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void translate_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");

        QTest::newRow("vi unchanged") << "vi" << "Tạo món mới" << "Tạo món mới";
        QTest::newRow("vi empty") << "vi" << "" << "";
        // This key has entries for the other two languages, so the row shows that "vi" hands back
        // the source even when a table entry exists.
        QTest::newRow("vi exact key unchanged") << "vi" << "Lỗi" << "Lỗi";

        // The telling rows of the exact tables.
        const struct
        {
            const char *vi, *en, *zh;
        } telling[] = {
            {"Yêu cầu", "Request", "请求"},
            {"quá thời gian chờ", "timeout exceeded", "等待超时"},
            {"giây", "seconds", "秒"},
            {"giấy", "paper", "纸张"},
            {"Vui lòng kiểm tra server/máy in rồi thử lại", "Please check the server/printer, then try again",
             "请检查服务器/打印机后重试"},
            {"không kết nối được máy chủ", "could not connect to the server", "无法连接服务器"},
            {"Kiểm tra mạng/WiFi rồi thử lại", "Check network/Wi-Fi, then try again", "请检查网络/Wi-Fi后重试"},
            {"thao tác CHƯA được ghi nhận", "the action was NOT recorded", "操作尚未被记录"},
            {"Mất kết nối máy chủ", "Server connection lost", "服务器连接已断开"},
            {"Lỗi", "Error", "错误"},
            {" (bỏ chọn = Vaziziriduz, lưu trữ — không xóa)", "(uncheck = Vaziziriduz, archive — do not delete)",
             "(取消勾选 = Vaziziriduz，存档 — 不删除)"},
        };
        // Each entry yields two rows, one per target language, both named after the English text
        // so that a failure is readable in an ASCII log.
        for (const auto &row : telling) {
            QTest::addRow("en exact %s", row.en) << "en" << QString::fromUtf8(row.vi) << QString::fromUtf8(row.en);
            QTest::addRow("zh exact %s", row.en) << "zh" << QString::fromUtf8(row.vi) << QString::fromUtf8(row.zh);
        }
        // The key is the whole text, leading blank included: without it only phrases apply.
        QTest::newRow("en key without its blank")
            << "en" << "(bỏ chọn = Vaziziriduz, lưu trữ — không xóa)"
            << "(bỏ chọn = Vaziziriduz, lưu trữ — không xóa)";

        // "Tạo món" is a phrase of its own. Applied before the longer one it would leave "mới"
        // behind and give "Create item mới".
        QTest::newRow("en longer phrase first") << "en" << "Tạo món mới" << "Create new item";
        QTest::newRow("zh longer phrase first") << "zh" << "Tạo món mới" << "创建新菜品";
        QTest::newRow("en shorter phrase") << "en" << "Tạo món" << "Create item";
        QTest::newRow("en phrases inside a text")
            << "en" << "Tạo món mới cho Bàn 5" << "Create new item cho Table 5";
        // "giấy" alone is an exact key ("paper"), but exact keys do not apply inside a longer
        // text, and the phrase for "giây" must not match a word that differs only in its accents.
        QTest::newRow("en giây translated, giấy kept")
            << "en" << "Chờ 5 giây để nạp giấy" << "Chờ 5 seconds để nạp giấy";
        // The phrase that includes the colon must win over the one without it, since only the
        // former yields the full-width "：". The blank after the colon is not part of the phrase
        // and stays.
        QTest::newRow("zh colon phrase before its prefix") << "zh" << "Từ: 01/03" << "从： 01/03";
        QTest::newRow("en case-sensitive lower") << "en" << "3 bàn" << "3 tables";
        QTest::newRow("en case-sensitive upper") << "en" << "Bàn 3" << "Table 3";
        QTest::newRow("en later phrase not inside earlier")
            << "en" << "Không tải thêm được dữ liệu" << "Could not load more dữ liệu";
        QTest::newRow("en two phrases")
            << "en" << "Đã thanh toán, nhưng chưa in được HĐ" << "Paid, but could not print Invoice";
        QTest::newRow("zh untouched") << "zh" << "Cảm ơn quý khách" << "Cảm ơn quý khách";
        QTest::newRow("en empty") << "en" << "" << "";
    }
    // Runs each row through both L10n::translate() and the shorthand t(), so the two cannot drift
    // apart.
    void translate()
    {
        QFETCH(QString, lang);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        L10n::setLocale(lang);
        QCOMPARE(L10n::translate(source), expected);
        QCOMPARE(t(source), expected);
    }

    void phraseLists_alignedAndOrdered()
    {
        const auto &en = L10n::phraseList(QStringLiteral("en"));
        const auto &zh = L10n::phraseList(QStringLiteral("zh"));
        // The sizes are compared before the loop because it indexes zh with positions taken from
        // en. Adding or removing a phrase means changing both numbers.
        QCOMPARE(en.size(), 73);
        QCOMPARE(zh.size(), 73);
        for (int i = 0; i < en.size(); ++i) {
            // The lists pair up by position: the same index must hold the same source phrase in
            // both languages, which also lets the order check below read en alone.
            QCOMPARE(zh[i].first, en[i].first);
            // A phrase that contains a later phrase must come before it, or the later one would
            // never see it whole.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!en[i].first.contains(en[j].first) || en[i].first == en[j].first,
                         qPrintable(en[i].first + " is shadowed by " + en[j].first));
        }
    }

    void clean_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("zh") << "zh" << "zh";
        QTest::newRow("vi") << "vi" << "vi";
        // Codes match exactly. Case is not folded, blanks are not trimmed and a region is not cut
        // off, so "EN", " en" and "zh-CN" all end at "vi" like an unknown code.
        QTest::newRow("capitals") << "EN" << "vi";
        QTest::newRow("unknown") << "fr" << "vi";
        QTest::newRow("empty") << "" << "vi";
        QTest::newRow("null") << QString() << "vi";
        QTest::newRow("blank around") << " en" << "vi";
        QTest::newRow("region") << "zh-CN" << "vi";
    }
    void clean()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(L10n::clean(code), expected);
        // Starting from "en" makes the fallback visible: a setLocale() that ignored an unknown
        // code would leave "en" in place and fail the rows that expect "vi".
        L10n::setLocale(QStringLiteral("en"));
        L10n::setLocale(code);
        QCOMPARE(L10n::locale(), expected);
    }

    // Counts signals from a "vi" start: "vi" again gives 0, the first "zh" gives 1, the repeated
    // "zh" adds none, and "fr" gives 2. The revision must rise by the same two steps.
    void setLocale_notifiesOnlyOnChange()
    {
        QSignalSpy spy(L10n::instance(), &L10n::localeChanged);
        const int before = L10n::revision();
        L10n::setLocale(QStringLiteral("vi"));
        QCOMPARE(spy.count(), 0);
        L10n::setLocale(QStringLiteral("zh"));
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(spy.count(), 1);
        // "fr" is cleaned to "vi", which differs from the current "zh", so it counts as a change
        // although the code itself is unknown.
        L10n::setLocale(QStringLiteral("fr"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(L10n::revision(), before + 2);
    }

    void qmlBinding_followsLanguage()
    {
        // The engine is declared before the component and the object, so it is destroyed after
        // both of them.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Tillora.Core
            QtObject {
                property string plain: L10n.t("Lỗi")
                property string joined: L10n.t("Mất kết nối máy chủ") + " · " + L10n.t("Yêu cầu")
                property string lang: L10n.locale
            })",
                          QUrl());
        // create() returns null when the QML does not compile or an import is not found, so the
        // next line reports the component's error text before anything is read from the object.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("plain").toString(), QStringLiteral("Lỗi"));

        L10n::setLocale(QStringLiteral("en"));
        // QTRY_COMPARE runs the event loop until the value matches or a timeout passes, so the
        // test does not depend on the binding updating inside setLocale().
        QTRY_COMPARE(object->property("plain").toString(), QStringLiteral("Error"));
        QCOMPARE(object->property("joined").toString(), QStringLiteral("Server connection lost · Request"));
        QCOMPARE(object->property("lang").toString(), QStringLiteral("en"));

        L10n::setLocale(QStringLiteral("zh"));
        QTRY_COMPARE(object->property("plain").toString(), QStringLiteral("错误"));
        // Going back to "vi" must bring the source text back, which works only if the binding
        // translates its literal afresh and not the text it last showed.
        L10n::setLocale(QStringLiteral("vi"));
        QTRY_COMPARE(object->property("plain").toString(), QStringLiteral("Lỗi"));
    }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"
