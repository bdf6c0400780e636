// The database module's value rules: sizes (two decimals for gigabytes on the database tab, one in
// the library), type badges, dates by language, numbers and texts of server JSON, the server's
// environment label, the masked device id and the health thresholds at their edges.
#include "database_values.h"
#include "l10n.h"

#include <QtTest/QTest>

namespace V = DatabaseValues;

// Table-driven checks of pure functions: a slot ending in _data fills rows, and the slot of the
// same name runs once for each row, fetching columns by name. Nothing here needs a server or
// files; the one state shared between tests is the global language of L10n. Most expected texts
// are Vietnamese, so a test that changes the language relies on cleanup() to put it back.
class TestDatabaseValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after a test that failed halfway too, so a failure while the language is "zh" does not
    // spread to the tests behind it.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // The steps are powers of 1000, not 1024. Bytes and KB carry no decimals and MB one, so the
    // two columns differ at gigabytes alone.
    void humanSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("library");
        QTest::newRow("0") << 0.0 << "0 B" << "0 B";
        QTest::newRow("999") << 999.0 << "999 B" << "999 B";
        QTest::newRow("1000") << 1000.0 << "1 KB" << "1 KB";
        // 1500 / 1000 = 1.5, and without decimals the half goes up to 2.
        QTest::newRow("1500 rounds up") << 1500.0 << "2 KB" << "2 KB";
        // 999499 / 1000 = 999.499, which rounds down to 999 and stays in KB.
        QTest::newRow("999499") << 999499.0 << "999 KB" << "999 KB";
        QTest::newRow("1e6") << 1e6 << "1.0 MB" << "1.0 MB";
        QTest::newRow("1.5e9") << 1.5e9 << "1.50 GB" << "1.5 GB";
        QTest::newRow("2.5e9") << 2.5e9 << "2.50 GB" << "2.5 GB";
    }
    void humanSize()
    {
        QFETCH(double, bytes);
        QFETCH(QString, database);
        QFETCH(QString, library);
        QCOMPARE(V::humanSize(bytes), database);
        // The second argument is the number of decimals for gigabytes; left out, it is two, so
        // 2.5e9 gives "2.50 GB" above and "2.5 GB" here.
        QCOMPARE(V::humanSize(bytes, 1), library);
    }

    void fileBadge_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        // The ending is compared without regard to case.
        QTest::newRow("upper-case xlsx") << "Report.XLSX" << "XLS";
        QTest::newRow("csv") << "Nhập hàng.csv" << "XLS";
        QTest::newRow("jpeg") << "scan.jpeg" << "IMG";
        QTest::newRow("pdf") << "Quy trình.pdf" << "PDF";
        QTest::newRow("docx") << "hop-dong.docx" << "DOC";
        QTest::newRow("rar") << "backup.rar" << "ZIP";
        QTest::newRow("txt") << "notes.txt" << "FILE";
        // No dot, so no ending: the name itself must not be taken for one.
        QTest::newRow("two letters") << "ab" << "FILE";
        QTest::newRow("exe") << "setup.exe" << "FILE";
        QTest::newRow("empty") << "" << "FILE";
    }
    void fileBadge()
    {
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QCOMPARE(V::fileBadge(name), badge);
    }

    void datesAndTimes()
    {
        QCOMPARE(V::two(7), QStringLiteral("07"));
        QCOMPARE(V::two(12), QStringLiteral("12"));
        // The time is printed as the QDateTime holds it; a shift to the machine's zone would break
        // this on a machine away from UTC.
        QCOMPARE(V::hm(QDateTime(QDate(2026, 3, 5), QTime(9, 4), Qt::UTC)), QStringLiteral("09:04"));
        QCOMPARE(V::dmy(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(V::dmy(QDate(2026, 3, 5)), QStringLiteral("2026年03月05日"));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(V::dmy(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    }

    void numbersAndTextsOfJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << QByteArray("42") << 42.0 << "42";
        QTest::newRow("real") << QByteArray("2.5") << 2.5 << "2.5";
        // numberOf ignores the blanks around the digits, while textOf must hand them back
        // untouched.
        QTest::newRow("numeric text with blanks") << QByteArray(R"(" 1500 ")") << 1500.0 << " 1500 ";
        QTest::newRow("word") << QByteArray(R"("abc")") << 0.0 << "abc";
        QTest::newRow("null") << QByteArray("null") << 0.0 << "";
        // A boolean does not count as 1, but its text is still readable.
        QTest::newRow("true") << QByteArray("true") << 0.0 << "true";
        QTest::newRow("object") << QByteArray(R"({"a":1})") << 0.0 << R"({"a":1})";
        // The two UTF-8 bytes of "á" were read as two Latin-1 letters; textOf joins them again.
        QTest::newRow("mojibake text") << QByteArray(R"("Chi nhÃ¡nh")") << 0.0 << "Chi nhánh";
    }
    void numbersAndTextsOfJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, number);
        QFETCH(QString, text);
        // Rows hold raw JSON so that the text "1500" and the number 1500 stay different inputs.
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(V::numberOf(value), number);
        QCOMPARE(V::textOf(value), text);
    }

    void serverAndDevice_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("host");
        QTest::newRow("production") << "https://api.tillora.vn" << "Sản xuất" << "api.tillora.vn";
        // Scheme, port and path are dropped from the host.
        QTest::newRow("review") << "https://review-2.tillora.vn:8443/x" << "Đánh giá" << "review-2.tillora.vn";
        QTest::newRow("local") << "http://192.168.1.20:3000" << "Tùy chỉnh" << "192.168.1.20";
        // Text without a host comes back whole, and gets the label of a custom server.
        QTest::newRow("not an address") << "may chu cua hang" << "Tùy chỉnh" << "may chu cua hang";
    }
    void serverAndDevice()
    {
        QFETCH(QString, address);
        QFETCH(QString, label);
        QFETCH(QString, host);
        QCOMPARE(V::hostOf(address), host);
        QCOMPARE(V::environmentLabel(V::hostOf(address), QStringLiteral("api.tillora.vn")), label);
    }

    // Up to six characters are shown as they are. Of seven, the last six stay and four dots
    // replace the one hidden letter, so the dots do not tell the length.
    void maskedDeviceId()
    {
        QCOMPARE(V::maskedDeviceId(QStringLiteral("abcdef")), QStringLiteral("abcdef"));
        QCOMPARE(V::maskedDeviceId(QStringLiteral("abcdefg")), QStringLiteral("••••bcdefg"));
        QCOMPARE(V::maskedDeviceId(QString()), QString());
    }

    // Each pair of rows stands on both sides of an edge: the limit itself already has the worse
    // tone, as 50 is amber and 300 is red for the lag.
    void healthTones_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("tone");
        QTest::newRow("lag 49") << "lag" << 49.0 << "green";
        QTest::newRow("lag 50") << "lag" << 50.0 << "amber";
        QTest::newRow("lag 299") << "lag" << 299.0 << "amber";
        QTest::newRow("lag 300") << "lag" << 300.0 << "red";
        QTest::newRow("queue 19") << "queue" << 19.0 << "green";
        QTest::newRow("queue 20") << "queue" << 20.0 << "amber";
        QTest::newRow("queue 99") << "queue" << 99.0 << "amber";
        QTest::newRow("queue 100") << "queue" << 100.0 << "red";
        QTest::newRow("errors 0") << "errors" << 0.0 << "green";
        QTest::newRow("errors 1") << "errors" << 1.0 << "red";
    }
    void healthTones()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, tone);
        // A kind other than "lag" and "queue" falls through to errorsTone, so rows of a new kind
        // need a branch here.
        const QString got = kind == u"lag" ? V::lagTone(value) : kind == u"queue" ? V::queueTone(value) : V::errorsTone(value);
        QCOMPARE(got, tone);
    }

    // Just the leading "Exception: " is cut off; a message without it passes unchanged.
    void shownError()
    {
        QCOMPARE(V::shownError(QStringLiteral("Exception: PIN Admin không đúng")), QStringLiteral("PIN Admin không đúng"));
        QCOMPARE(V::shownError(QStringLiteral("Không tải được file")), QStringLiteral("Không tải được file"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseValues)
#include "tst_database_values.moc"
