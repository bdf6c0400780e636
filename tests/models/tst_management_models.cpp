// ctest-env: TZ=UTC
#include "models/management_models.h"
#include "models/model_fixtures.h"

#include <QtTest/QTest>

namespace {

// Gives the exact JSON text, which shows whether a number is held as an integer or a real;
// comparing doubles would hide that.
QByteArray dumped(const JsonNumber &n) { return QByteArray::fromStdString(n.toJson().dump()); }

} // namespace

// Checks the readers behind the management screens: dashboard, trends, menu administration and
// reports. Most tests load a JSON fixture and compare the resulting fields, with small inline
// texts for the edge cases of hours and time windows. Taken together they pin one lenient policy:
// a value of the wrong type falls back to a default or is shown as sent, and the read goes on.
// Menu recipes, schedules and option groups are also written back, to fix their exact JSON.
class TestManagementModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dashboard()
    {
        const DashboardData d = DashboardData::fromJson(loadFixture("dashboard.json"));
        QCOMPARE(dumped(d.revenue), QByteArray("15250000"));
        QCOMPARE(d.bills, qint64(13));  // "12.5" rounds half away from zero
        QCOMPARE(d.openOrders, qint64(12));
        QCOMPARE(dumped(d.avg), QByteArray("1270833.33"));
        // Also guards the indexed reads below: a failed comparison leaves the test before a short
        // list is read past its end.
        QCOMPARE(d.byHour.size(), 24);
        QCOMPARE(d.byHour[8].toDouble(), 320000.0);
        QCOMPARE(d.byHour[9].toDouble(), 12.5);
        QCOMPARE(d.byHour[10].toDouble(), 0.0);
        QCOMPARE(d.byHour[23].toDouble(), 0.0);
        QCOMPARE(d.byChannel.size(), 3);
        QCOMPARE(d.byChannel[0].first, QStringLiteral("dine_in"));
        QCOMPARE(d.byChannel[1].second.toDouble(), 4250000.5);
        QCOMPARE(d.byChannel[2].second.toDouble(), 0.0);  // no comma handling here
        QCOMPARE(d.methods.size(), 2);
        QCOMPARE(d.methods[1].amount.toDouble(), 7250000.0);
        QCOMPARE(d.topItems[0].qty, qint64(42));
        QCOMPARE(dumped(d.lowStock[0].stock), QByteArray("1.5"));
        QCOMPARE(d.stations[0].count, qint64(3));
        QVERIFY(d.window.start);
        QCOMPARE(d.window.start->toUTC(), QDateTime(QDate(2026, 4, 30), QTime(17, 0), Qt::UTC));
        QVERIFY(!d.window.end);
        QCOMPARE(d.window.source, QStringLiteral("calendar"));
        QVERIFY(!d.window.isShift());
        QVERIFY(!d.window.closed);
    }

    void byHourPadding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("nonZero");
        // Builds 29 times "1," and a final 1, thus 30 ones. The surplus is cut, leaving 24 values
        // that are not zero.
        QTest::newRow("30 values keep 24") << QByteArray("[" + QByteArray("1,").repeated(29) + "1]") << 24;
        // The three values fill the first hours and 21 zeros follow.
        QTest::newRow("3 values padded") << QByteArray("[1,2,3]") << 3;
        QTest::newRow("missing") << QByteArray("null") << 0;
        // A text is not split at its comma: it counts as no list, and the 24 hours are zero.
        QTest::newRow("not an array") << QByteArray(R"("1,2")") << 0;
    }
    void byHourPadding()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, nonZero);
        const DashboardData d = DashboardData::fromJson(parseJson("{\"byHour\":" + json + "}"));
        QCOMPARE(d.byHour.size(), 24);
        // Counts the values that are not zero, which tells padding from data now that the size is
        // known to be 24.
        QCOMPARE(int(std::count_if(d.byHour.cbegin(), d.byHour.cend(), [](const JsonNumber &n) { return n != 0; })),
                 nonZero);
    }

    void window_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("hasStart");
        QTest::newRow("shift, closed") << QByteArray(R"({"source":"shift","closed":true,"start":"2026-05-01T08:00:00Z"})")
                                       << "shift" << true << true;
        // Only the JSON value true closes a window; the text "true" does not. An empty source
        // becomes "calendar", just like a missing one.
        QTest::newRow("text closed, empty start") << QByteArray(R"({"source":"","closed":"true","start":""})")
                                                  << "calendar" << false << false;
        // A start that cannot be read leaves the time unset and does not fail the window, and the
        // number 1 is not taken as true for closed.
        QTest::newRow("bad start") << QByteArray(R"({"start":"hôm nay","closed":1})") << "calendar" << false << false;
    }
    void window()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, source);
        QFETCH(bool, closed);
        QFETCH(bool, hasStart);
        const DashboardWindow w = DashboardWindow::fromJson(parseJson(json));
        QCOMPARE(w.source, source);
        // The shift question is answered from the source alone, so the expected value is derived
        // from that column.
        QCOMPARE(w.isShift(), source == u"shift");
        QCOMPARE(w.closed, closed);
        QCOMPARE(w.start.has_value(), hasStart);
    }

    void trends()
    {
        const TrendsData t = TrendsData::fromJson(loadFixture("trends.json"));
        QStringList keys;
        for (const auto &r : t.ranges)
            keys << r.first;
        // The list holds the five ranges in a fixed order, including those without points, such as
        // byWeek.
        QCOMPARE(keys, (QStringList{"byDay", "byWeek", "byMonth", "byQuarter", "byYear"}));
        QCOMPARE(t.range("byDay").size(), 2);
        QCOMPARE(t.range("byDay")[1].value.toDouble(), 2000000.5);
        QVERIFY(t.range("byWeek").isEmpty());
        // A name outside the five gives an empty list as well, so a caller cannot tell an unknown
        // range from one without data.
        QVERIFY(t.range("byHour").isEmpty());
    }

    void menuItem()
    {
        const Json items = loadFixture("menu_manage.json")["items"];
        const AdminMenuItem m = AdminMenuItem::fromJson(pick(items, "i-full"));
        QCOMPARE(m.priceIncludesVat, false);
        QCOMPARE(m.station, QStringLiteral("kitchen"));
        QCOMPARE(m.slaMinutes, qint64(15));
        QCOMPARE(m.hidden, false);  // the text "1" is not set
        QCOMPARE(m.available, true);  // the text "false" is not off
        QCOMPARE(m.availableDineIn, false);
        QCOMPARE(m.ingredients, (QStringList{"đường", "sữa", "đá"}));
        QCOMPARE(m.allergens, (QStringList{"1", "null"}));
        QCOMPARE(m.recipe.size(), 2);
        // Quantities keep their number form when written: 0.25 stays a fraction, and the 2 in the
        // next entry does not become 2.0.
        QCOMPARE(m.recipe[0].toJson().dump(), std::string(R"({"inventory_item_id":"inv-1","qty":0.25})"));
        QCOMPARE(m.recipe[1].toJson().dump(), std::string(R"({"inventory_item_id":"inv-2","qty":2})"));
        // Times and days are written out even though the mode is "always", so switching the mode
        // does not lose them.
        QCOMPARE(m.schedule.toJson().dump(),
                 std::string(R"({"mode":"always","start":"00:00","end":"14:00","days":["mon","tue"],"date":""})"));

        QCOMPARE(m.optionGroups.size(), 1);
        const MenuOptionGroup &g = m.optionGroups[0];
        QCOMPARE(g.position, QStringLiteral("top"));  // exact comparison: "BOTTOM" is not "bottom"
        QCOMPARE(g.mode, QStringLiteral("combo"));
        QCOMPARE(g.options[0].type, QStringLiteral("paid"));
        // ref_item_id is written only for the option that has one; the first option leaves the key
        // out. Since the dump is compared as text, the key order and the 0.0 of the free option
        // are fixed as well.
        QCOMPARE(g.toJson().dump(),
                 std::string(R"({"key":"size","name":"Cỡ","position":"top","mode":"combo","min":1,"max":3,)"
                             R"("options":[{"key":"l","name":"Lớn","type":"paid","price":10000},)"
                             R"({"key":"f","name":"Kèm nước","type":"free","price":0.0,"ref_item_id":"i-2"}]})"));

        QCOMPARE(m.translations.size(), 5);
        QStringList codes;
        for (const auto &t : m.translations)
            codes << t.first;
        // Translations come as pairs in a fixed language order, which the index reads below depend
        // on: 1 is "en" and 2 is "zh".
        QCOMPARE(codes, (QStringList{"vi", "en", "zh", "ja", "ko"}));
        QCOMPARE(m.translations[1].second.name, QStringLiteral("Beef pho"));
        QCOMPARE(m.translations[1].second.description, QString());
        QCOMPARE(m.translations[2].second.name, QString());  // not an object
    }

    void menuItemFlags_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("priceIncludesVat");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("available");
        QTest::addColumn<qint64>("sla");
        // For these flags the numbers 0 and 1 count but their text forms do not: the text "0"
        // leaves priceIncludesVat at its default true, while the number 1 does hide the item.
        QTest::newRow("text 0, hidden 1") << "i-defaults" << true << true << true << qint64(10);
        // Nulls give the defaults, VAT included and not hidden, whereas the number 0 really
        // switches available off.
        QTest::newRow("nulls, available 0") << "i-nulls" << true << false << false << qint64(10);
    }
    void menuItemFlags()
    {
        QFETCH(QString, id);
        QFETCH(bool, priceIncludesVat);
        QFETCH(bool, hidden);
        QFETCH(bool, available);
        QFETCH(qint64, sla);
        const AdminMenuItem m = AdminMenuItem::fromJson(pick(loadFixture("menu_manage.json")["items"], sstr(id)));
        QCOMPARE(m.priceIncludesVat, priceIncludesVat);
        QCOMPARE(m.hidden, hidden);
        QCOMPARE(m.available, available);
        QCOMPARE(m.slaMinutes, sla);
        // Both rows lack a usable schedule and ingredient list, so they share these defaults.
        QCOMPARE(m.schedule.mode, QStringLiteral("always"));
        QVERIFY(m.ingredients.isEmpty());
    }

    void categories()
    {
        const MenuManageData d = MenuManageData::fromJson(loadFixture("menu_manage.json"));
        QCOMPARE(d.categories.size(), 2);
        QCOMPARE(d.categories[0].selfOrderHidden, true);
        QCOMPARE(d.categories[1].selfOrderHidden, false);
        QCOMPARE(d.items.size(), 3);
    }

    void reportCatalog()
    {
        const ReportCatalog c = ReportCatalog::fromJson(loadFixture("reports.json")["catalog"]);
        // An empty group list does not hold back the reports: the one below still carries its
        // group key.
        QVERIFY(c.groups.isEmpty());
        QCOMPARE(c.reports.size(), 1);
        QCOMPARE(c.reports[0].group, QStringLiteral("sales"));
        QCOMPARE(c.branches.size(), 1);
        QCOMPARE(c.defaultBranchId, QStringLiteral("3"));
    }

    void report()
    {
        const ReportData r = ReportData::fromJson(loadFixture("reports.json")["report"]);
        QCOMPARE(r.rangeLabel, QString());  // "range" is a text
        QCOMPARE(r.generatedAt, QStringLiteral("2026-05-08T01:00:00Z"));
        QCOMPARE(r.summary.size(), 2);
        QCOMPARE(r.summary[0].value, QStringLiteral("42"));
        QCOMPARE(r.sections.size(), 2);
        const ReportSection &s = r.sections[0];
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(s.columns.size(), 4);
        QCOMPARE(s.columns[2].alignRight, true);
        QCOMPARE(s.columns[3].alignRight, false);  // "RIGHT" is not "right"
        // Rows are kept even when a section has no columns to show them with.
        QVERIFY(r.sections[1].columns.isEmpty());
        QCOMPARE(r.sections[1].rows.size(), 1);
    }

    void reportCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("bare date") << 0 << 0 << "01/05/2026";
        QTest::newRow("datetime in store time") << 0 << 1 << "01/05/2026 10:04:05";
        // The number is shown without thousands separators.
        QTest::newRow("number") << 0 << 2 << "1500000";
        QTest::newRow("missing value") << 0 << 3 << "";
        // The text is not in a date form the reader knows, so it is passed through and day and
        // month are not guessed.
        QTest::newRow("unreadable date as sent") << 1 << 0 << "05/03/2024";
        QTest::newRow("unreadable datetime as sent") << 1 << 1 << "không rõ";
    }
    void reportCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        const ReportSection s = ReportData::fromJson(loadFixture("reports.json")["report"]).sections[0];
        // The column does the formatting and takes the whole row, so it finds its own value there;
        // a row that lacks it gives an empty text.
        QCOMPARE(s.columns[column].cellText(s.rows[row]), text);
    }
};

QTEST_GUILESS_MAIN(TestManagementModels)
#include "tst_management_models.moc"
