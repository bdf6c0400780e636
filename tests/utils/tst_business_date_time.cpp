// Store time (UTC+7) from server instants, whatever the machine's zone: every case runs under UTC,
// the store's own zone and a zone west of UTC.
#include "l10n.h"
#include "models/kds_models.h"
#include "models/management_models.h"
#include "utils/business_date_time.h"

#include <QtTest/QTest>

#include <ctime>

namespace {

// One zone at offset 0, the store's at +7 and one at -8 or -7 depending on the season. Only the
// last has daylight-saving changes.
const char *const kZones[] = {"UTC", "Asia/Ho_Chi_Minh", "America/Los_Angeles"};

// Changes the zone for the whole process, and tzset() makes the C library read it again. The zone
// stays set for the tests that follow, so each test sets its own before it converts anything.
void useZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Store time in the form the code under test uses: the fields are the store's wall clock and the
// flag is UTC, so the machine's zone cannot shift them. The instant 2024-03-04 20:00Z is thus
// written as business(2024, 3, 5, 3, 0).
QDateTime business(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TestBusinessDateTime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_zone = qgetenv("TZ"); }
    void cleanupTestCase()
    {
        // A null array means the variable was not set at all. It is then removed, because an empty
        // TZ is not the same as none.
        if (m_zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        // Needed after either branch, or the C library would go on using the last test's zone.
        tzset();
    }
    // The language is shared by the whole process and texts() switches it, so it is put back after
    // each test.
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void parseApi_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: nothing

        // A default QDateTime is invalid, which parseApi() reads as "no result expected".
        const QDateTime none;
        // These texts carry their own zone or cannot be read, so the same result is expected
        // whatever the machine's zone. For example 10:00 at -01:30 is 11:30Z, or 18:30 at the
        // store.
        for (const char *zone : kZones) {
            // Starts a row named after zone and case and fills in the zone column. It returns a
            // pointer because a plain auto return type would drop the reference and try to copy
            // the row.
            const auto row = [&](const char *name) { return &(QTest::addRow("%s %s", zone, name) << QByteArray(zone)); };
            *row("utc instant") << QVariant("2024-03-04T20:00:00Z") << business(2024, 3, 5, 3, 0);
            *row("store offset") << QVariant("2024-03-05T10:00:00+07:00") << business(2024, 3, 5, 10, 0);
            *row("west offset, no colon") << QVariant("2024-03-05T10-0130") << business(2024, 3, 5, 18, 30);
            *row("basic form") << QVariant("20240305T030000Z") << business(2024, 3, 5, 10, 0);
            *row("blank and micros") << QVariant("2024-03-05 03:00:00.123456z")
                                     << business(2024, 3, 5, 10, 0, 0, 123);
            *row("comma fraction, blank zone") << QVariant("2024-03-05T03:00:00,5 +00:00")
                                               << business(2024, 3, 5, 10, 0, 0, 500);
            *row("hours only") << QVariant("2024-03-05T03Z") << business(2024, 3, 5, 10, 0);
            *row("crosses the year") << QVariant("2023-12-31T17:00:00.000Z") << business(2024, 1, 1, 0, 0);
            *row("blanks around") << QVariant("  2024-03-04T20:00:00Z \n") << business(2024, 3, 5, 3, 0);
            *row("a date-time value") << QVariant(QDateTime(QDate(2024, 3, 4), QTime(20, 0), Qt::UTC))
                                      << business(2024, 3, 5, 3, 0);
            *row("nothing") << QVariant() << none;
            *row("empty") << QVariant("") << none;
            *row("blanks") << QVariant("   ") << none;
            *row("words") << QVariant("abc") << none;
            *row("number") << QVariant(12) << none;
            *row("day first") << QVariant("05/03/2024") << none;
            *row("month 13") << QVariant("2024-13-01T00:00:00Z") << none;
            *row("hour 25") << QVariant("2024-03-05T25:00Z") << none;
            *row("trailing text") << QVariant("2024-03-05T10:00:00Zx") << none;
        }
        // Without a zone the text is the machine's wall clock.
        QTest::newRow("no zone, UTC") << QByteArray("UTC") << QVariant("2024-03-05 10:00:00")
                                      << business(2024, 3, 5, 17, 0);
        // Machine and store share the zone here, so the fields come back unchanged.
        QTest::newRow("no zone, store zone") << QByteArray("Asia/Ho_Chi_Minh") << QVariant("2024-03-05 10:00:00")
                                             << business(2024, 3, 5, 10, 0);
        // Winter time is 8 hours behind UTC: 10:00 is 18:00Z, and 7 hours on it is 01:00 the next
        // day.
        QTest::newRow("no zone, Los Angeles (PST)") << QByteArray("America/Los_Angeles")
                                                    << QVariant("2024-03-05 10:00:00") << business(2024, 3, 6, 1, 0);
        // Summer time is 7 hours behind, so 10:00 is 17:00Z and lands exactly on the store's
        // midnight, with the date moved on.
        QTest::newRow("no zone, Los Angeles (PDT)") << QByteArray("America/Los_Angeles")
                                                    << QVariant("2024-07-05T10:00") << business(2024, 7, 6, 0, 0);
        // A bare date counts as local midnight, here 00:00Z, which is 07:00 at the store.
        QTest::newRow("bare date, UTC") << QByteArray("UTC") << QVariant("2024-03-05") << business(2024, 3, 5, 7, 0);
        // Daylight-saving change days (Los Angeles: 23 hours on 10 March 2024, 25 on 3 November): the
        // wall-clock fields count, not the time elapsed since midnight.
        QTest::newRow("no zone, LA, fall back day 10:00") << QByteArray("America/Los_Angeles")
                                                          << QVariant("2024-11-03T10:00:00") << business(2024, 11, 4, 1, 0);
        // Half past midnight lies before the change, so summer time still holds: 07:30Z, or 14:30
        // at the store.
        QTest::newRow("no zone, LA, fall back day 00:30") << QByteArray("America/Los_Angeles")
                                                          << QVariant("2024-11-03T00:30:00") << business(2024, 11, 3, 14, 30);
        // After the change the offset is -8: 07:59:59Z on the 4th, or 14:59:59 at the store.
        QTest::newRow("no zone, LA, fall back day 23:59:59") << QByteArray("America/Los_Angeles")
                                                             << QVariant("2024-11-03 23:59:59") << business(2024, 11, 4, 14, 59, 59);
        // The clock has already gone forward, so the offset is -7: 17:00Z, which is midnight at
        // the store.
        QTest::newRow("no zone, LA, spring forward day 10:00") << QByteArray("America/Los_Angeles")
                                                               << QVariant("2024-03-10T10:00:00") << business(2024, 3, 11, 0, 0);
        // Still at -7, the last second of the short day is 06:59:59Z on the 11th, or 13:59:59 at
        // the store.
        QTest::newRow("no zone, LA, spring forward day 23:59:59") << QByteArray("America/Los_Angeles")
                                                                  << QVariant("2024-03-10 23:59:59") << business(2024, 3, 11, 13, 59, 59);
        // 02:30 does not exist on this day. It is read with the offset from before the change, -8,
        // giving 10:30Z and 17:30 at the store.
        QTest::newRow("no zone, LA, inside the spring gap") << QByteArray("America/Los_Angeles")
                                                            << QVariant("2024-03-10T02:30:00") << business(2024, 3, 10, 17, 30);
        // 24:00 is accepted as the next day's midnight: 08:00Z on the 4th, or 15:00 at the store.
        QTest::newRow("no zone, LA, 24:00 ends the day") << QByteArray("America/Los_Angeles")
                                                         << QVariant("2024-11-03T24:00:00") << business(2024, 11, 4, 15, 0);
    }
    void parseApi()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        // Must precede the parsing, since a text without a zone is read in whichever zone is set
        // at that moment.
        useZone(zone);
        const std::optional<QDateTime> got = BusinessDateTime::parseApi(value);
        // An invalid expected value asks for no result at all. The message prints what was parsed
        // instead, and the check on got keeps it from reading an empty optional.
        if (!expected.isValid()) {
            QVERIFY2(!got, got ? qPrintable(got->toString(Qt::ISODateWithMs)) : "");
            return;
        }
        QVERIFY(got.has_value());
        // Checked on its own because comparing two QDateTime values compares instants and would
        // accept the right moment under a different flag.
        QCOMPARE(got->timeSpec(), Qt::UTC);
        QCOMPARE(*got, expected);
    }

    // The readers that want the machine's local time (kitchen tickets, the dashboard window) read the
    // same wall-clock fields the server sent, on the daylight-saving change days too.
    void localReadersOnChangeDays_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::newRow("spring forward (23 h)") << QDate(2024, 3, 10);
        QTest::newRow("fall back (25 h)") << QDate(2024, 11, 3);
    }
    void localReadersOnChangeDays()
    {
        QFETCH(QDate, day);
        // The only one of the three zones whose days can have 23 or 25 hours.
        useZone("America/Los_Angeles");
        const QString d = day.toString(Qt::ISODate);

        const std::optional<QDateTime> read = BusinessDateTime::parseIso(d + QStringLiteral("T10:00:00"));
        QVERIFY(read.has_value());
        QCOMPARE(read->date(), day);
        // Counting 10 elapsed hours from midnight would give 11:00 on the short day and 09:00 on
        // the long one.
        QCOMPARE(read->time(), QTime(10, 0));

        Json json = Json::object();
        json["id"] = "t1";
        json["status"] = "new";
        json["sla_minutes"] = 10;
        // No zone in the text, so the ticket must keep 10:00 as local time.
        json["created_at"] = sstr(d + QStringLiteral("T10:00:00"));
        const KdsTicket ticket = KdsTicket::fromJson(json);
        QVERIFY(ticket.createdAt.has_value());
        QCOMPARE(ticket.createdAt->time(), QTime(10, 0));
        // With 10 minutes allowed from 10:00, a ticket is still on time at exactly 10:10:00 and
        // late one second after.
        QVERIFY(!ticket.isLate(QDateTime(day, QTime(10, 10), Qt::LocalTime)));
        QVERIFY(ticket.isLate(QDateTime(day, QTime(10, 10, 1), Qt::LocalTime)));
        QCOMPARE(ticket.elapsedMinutes(QDateTime(day, QTime(10, 5), Qt::LocalTime)), 5.0);

        Json window = Json::object();
        window["start"] = sstr(d + QStringLiteral("T00:00:00"));
        // The last second of the day shows a wrong reading most clearly: counted as time elapsed
        // since midnight, it would be 00:59:59 of the next day in spring and 22:59:59 in autumn.
        window["end"] = sstr(d + QStringLiteral("T23:59:59"));
        const DashboardWindow w = DashboardWindow::fromJson(window);
        QVERIFY(w.start && w.end);
        QCOMPARE(w.start->date(), day);
        QCOMPARE(w.start->time(), QTime(0, 0));
        QCOMPARE(w.end->date(), day);
        QCOMPARE(w.end->time(), QTime(23, 59, 59));
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("lang");
        // Names the function to call; "report:" followed by a kind stands for reportValue() with
        // that kind.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QVariant>("value");
        // Returned when the value cannot be read. The report rows leave it empty because
        // reportValue() takes none.
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");

        // In all three zones an instant moves to store time, 20:05:09Z on the 4th becoming
        // 03:05:09 on the 5th, while date() leaves the day of a bare date alone.
        for (const char *zone : kZones) {
            // Same helper as in parseApi_data(): it names the row and fills in the zone, leaving
            // the other five columns to the caller.
            const auto row = [&](const char *name) { return &(QTest::addRow("%s %s", zone, name) << QByteArray(zone)); };
            *row("bare date") << "vi" << "date" << QVariant("2024-03-05") << "" << "05/03/2024";
            *row("bare date zh") << "zh" << "date" << QVariant("2024-03-05") << "" << "2024年03月05日";
            *row("bare date en") << "en" << "date" << QVariant("2024-03-05") << "" << "05/03/2024";
            *row("bare date, blanks") << "vi" << "date" << QVariant(" 2024-03-05 ") << "" << "05/03/2024";
            *row("instant date") << "vi" << "date" << QVariant("2024-03-04T20:00:00Z") << "" << "05/03/2024";
            *row("day first date") << "vi" << "date" << QVariant("05/03/2024") << "?" << "?";
            *row("date of nothing") << "vi" << "date" << QVariant() << "" << "";
            *row("dateTime") << "vi" << "dateTime" << QVariant("2024-03-04T20:05:09Z") << "" << "05/03/2024 03:05";
            *row("dateTime zh") << "zh" << "dateTime" << QVariant("2024-03-04T20:05:09Z") << ""
                                << "2024年03月05日 03:05";
            *row("dateTime of nothing") << "vi" << "dateTime" << QVariant() << "" << "";
            *row("dateTime fallback") << "vi" << "dateTime" << QVariant() << "—" << "—";
            *row("dateTimeSeconds") << "vi" << "dateTimeSeconds" << QVariant("2024-03-04T20:05:09Z") << ""
                                    << "05/03/2024 03:05:09";
            *row("dateTimeSeconds zh") << "zh" << "dateTimeSeconds" << QVariant("2024-03-04T20:05:09Z") << ""
                                       << "2024年03月05日 03:05:09";
            *row("timeSeconds zh") << "zh" << "timeSeconds" << QVariant("2024-03-04T20:05:09Z") << ""
                                   << "03:05:09";
            *row("timeSeconds fallback") << "vi" << "timeSeconds" << QVariant("abc") << "-" << "-";
            *row("report date as sent") << "vi" << "report:date" << QVariant("05/03/2024") << "" << "05/03/2024";
            *row("report date") << "vi" << "report:date" << QVariant("2024-03-05") << "" << "05/03/2024";
            *row("report datetime") << "vi" << "report:datetime" << QVariant("2024-03-04T20:05:09Z") << ""
                                    << "05/03/2024 03:05:09";
            *row("report datetime as sent") << "vi" << "report:datetime" << QVariant("abc") << "" << "abc";
            *row("report time") << "vi" << "report:time" << QVariant("2024-03-04T20:05:09Z") << "" << "03:05:09";
            *row("report time of nothing") << "vi" << "report:time" << QVariant() << "" << "";
            *row("report other kind") << "vi" << "report:number" << QVariant(12) << "" << "12";
            *row("report other of nothing") << "vi" << "report:text" << QVariant() << "" << "";
        }
        // A bare date given to the time texts is the machine's local midnight, shifted.
        QTest::newRow("bare date dateTime, UTC") << QByteArray("UTC") << "vi" << "dateTime" << QVariant("2024-03-05")
                                                 << "" << "05/03/2024 07:00";
        // Local midnight is also the store's midnight, so nothing shifts.
        QTest::newRow("bare date dateTime, store zone") << QByteArray("Asia/Ho_Chi_Minh") << "vi" << "dateTime"
                                                        << QVariant("2024-03-05") << "" << "05/03/2024 00:00";
        // Midnight at -8 is 08:00Z, which is 15:00 at the store on the same date.
        QTest::newRow("bare date dateTime, Los Angeles") << QByteArray("America/Los_Angeles") << "vi" << "dateTime"
                                                         << QVariant("2024-03-05") << "" << "05/03/2024 15:00";
    }
    void texts()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, lang);
        QFETCH(QString, op);
        QFETCH(QVariant, value);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        useZone(zone);
        // The language decides the form of the date, as in 05/03/2024 against 2024年03月05日, so it
        // has to be set before any text is made.
        L10n::setLocale(lang);
        QString got;
        // Whatever matches none of the named functions is taken as a report value, with the part
        // after the "report:" prefix as its kind. A mistyped op in a new row would end there too.
        if (op == QLatin1String("date"))
            got = BusinessDateTime::date(value, fallback);
        else if (op == QLatin1String("dateTime"))
            got = BusinessDateTime::dateTime(value, fallback);
        else if (op == QLatin1String("dateTimeSeconds"))
            got = BusinessDateTime::dateTimeSeconds(value, fallback);
        else if (op == QLatin1String("timeSeconds"))
            got = BusinessDateTime::timeSeconds(value, fallback);
        else
            got = BusinessDateTime::reportValue(op.mid(int(qstrlen("report:"))), value);
        QCOMPARE(got, expected);
    }

    void toApiUtc_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // The result depends only on the fields, 7 hours back: 08:30 becomes 01:30Z, and 00:30
        // falls on the day before at 17:30Z. The machine's zone must make no difference.
        for (const char *zone : kZones) {
            const auto row = [&](const char *name) { return &(QTest::addRow("%s %s", zone, name) << QByteArray(zone)); };
            *row("morning") << business(2024, 3, 5, 8, 30) << "2024-03-05T01:30:00.000Z";
            *row("just after midnight") << business(2024, 3, 5, 0, 30) << "2024-03-04T17:30:00.000Z";
            *row("new year") << business(2024, 1, 1, 6, 59, 59, 999) << "2023-12-31T23:59:59.999Z";
            // The fields count, not the flag: a local value with the same fields gives the same text.
            *row("local flag") << QDateTime(QDate(2024, 3, 5), QTime(8, 30), Qt::LocalTime)
                               << "2024-03-05T01:30:00.000Z";
        }
    }
    void toApiUtc()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        // Set before the conversion so that the row with a local value would show any use of the
        // machine's offset.
        useZone(zone);
        const QString text = BusinessDateTime::toApiUtc(value);
        QCOMPARE(text, expected);
        // And back: the same fields.
        const std::optional<QDateTime> back = BusinessDateTime::parseApi(text);
        QVERIFY(back.has_value());
        // Date and time are compared as fields. The whole values would differ for the local row,
        // whose flag makes it another instant than the UTC-flagged result.
        QCOMPARE(back->date(), value.date());
        QCOMPARE(back->time(), value.time());
    }

    void now_isStoreWallClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char *zone : kZones)
            QTest::newRow(zone) << QByteArray(zone);
    }
    void now_isStoreWallClock()
    {
        QFETCH(QByteArray, zone);
        useZone(zone);
        // Readings before and after the call bracket it, so the test needs no exact match with a
        // moving clock.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = BusinessDateTime::now();
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(now.timeSpec(), Qt::UTC);
        // The store's wall clock under a UTC flag is ahead of real UTC by exactly 7 * 3600 = 25200
        // seconds. In a wrong zone it would miss the bracket by hours.
        QVERIFY(now >= before.addSecs(7 * 3600));
        QVERIFY(now <= after.addSecs(7 * 3600));
    }

private:
    // The TZ found at the start, null when there was none; cleanupTestCase() puts it back.
    QByteArray m_zone;
};

// Dates and texts need no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestBusinessDateTime)
#include "tst_business_date_time.moc"
