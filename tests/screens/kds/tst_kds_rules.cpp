// ctest-label: unit
// The kitchen board's rules: which tickets show and count, the timer text, the service-level bar and
// its colours (a time of 0 or less included), the order label, and the action of each status.
#include "kds_rules.h"
#include "kds_station_list_model.h"
#include "kds_ticket_list_model.h"
#include "l10n.h"
#include "theme/tillora_theme.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <cmath>

namespace {

// A fixed UTC moment passed as the clock to nearly every rule here, so ages, timers and sort order
// come out the same on each run and in each time zone.
const QDateTime kRulesNow(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

// A ticket of `station` in `status`, made `minutesAgo` before kRulesNow (none: no creation time).
KdsTicket rulesTicket(const QString &id, const QString &station, const QString &status, std::optional<double> minutesAgo,
                      qint64 sla = 10)
{
    // Only the fields set here differ from a default ticket. The order id is derived from `id`,
    // and the time allowed is 10 minutes unless a caller says otherwise.
    KdsTicket k;
    k.id = id;
    k.orderId = QStringLiteral("ord-") + id;
    k.station = station;
    k.status = status;
    k.slaMinutes = sla;
    // Minutes become milliseconds, so 12.5 gives 750000 ms before kRulesNow. A negative age puts
    // the creation time after kRulesNow, and without a value createdAt keeps its default, which
    // the tests use as "no creation time".
    if (minutesAgo)
        k.createdAt = kRulesNow.addMSecs(-qint64(*minutesAgo * 60000));
    return k;
}

// Reduces tickets to their ids in list order, so one comparison checks both which tickets are
// present and how they are sorted.
QStringList rulesIds(const QList<KdsTicket> &tickets)
{
    QStringList out;
    for (const KdsTicket &k : tickets)
        out << k.id;
    return out;
}

} // namespace

// Checks the board's rules by handing them tickets and a moment, with no screen or server. Each
// `_data` slot fills a table that Qt Test runs through the slot of the same name, one row at a
// time, and QFETCH reads the columns by name. The two list models are tested here as well, since
// they must give the same counts and actions as the rules.
class TestKdsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test and every data row. Some tests switch to English and
    // leave it so; without this reset the Vietnamese labels expected by later rows would fail.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    // What shows and what counts, per station: served never; cancelled and ready show but do not
    // count; late counts only tickets still to be made.
    void visibilityAndCounts_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("late");
        // Of eight tickets the served one drops out, leaving seven shown; the cancelled and ready
        // ones do not count, leaving five active. Only "late-new" is late, at 25 minutes of 10.
        // "undated" comes last because it sorts as made now.
        QTest::newRow("all") << "all" << QStringList{"late-new", "cancelled-old", "ready-old", "prep", "bar-new", "odd", "undated"} << 5 << 1;
        QTest::newRow("kitchen") << "kitchen" << QStringList{"late-new", "cancelled-old", "ready-old", "prep", "undated"} << 3 << 1;
        // At 3 and 1 minutes of the 5 allowed, neither bar ticket is late.
        QTest::newRow("bar") << "bar" << QStringList{"bar-new", "odd"} << 2 << 0;
        QTest::newRow("salad: nothing") << "salad" << QStringList{} << 0 << 0;
    }
    void visibilityAndCounts()
    {
        QFETCH(QString, station);
        QFETCH(QStringList, shown);
        QFETCH(int, active);
        QFETCH(int, late);
        // The list is deliberately out of age order: "prep" stands first here but fourth in the
        // "all" result, so a rule that only filtered without sorting would fail.
        const QList<KdsTicket> tickets{
            rulesTicket(QStringLiteral("prep"), QStringLiteral("kitchen"), QStringLiteral("preparing"), 9),
            rulesTicket(QStringLiteral("undated"), QStringLiteral("kitchen"), QStringLiteral("accepted"), std::nullopt),
            rulesTicket(QStringLiteral("served"), QStringLiteral("kitchen"), QStringLiteral("served"), 30),
            rulesTicket(QStringLiteral("late-new"), QStringLiteral("kitchen"), QStringLiteral("new"), 25),
            rulesTicket(QStringLiteral("cancelled-old"), QStringLiteral("kitchen"), QStringLiteral("cancelled"), 24),
            rulesTicket(QStringLiteral("ready-old"), QStringLiteral("kitchen"), QStringLiteral("ready"), 23),
            rulesTicket(QStringLiteral("bar-new"), QStringLiteral("bar"), QStringLiteral("new"), 3, 5),
            // A status the board does not know: shown and counted, no button.
            rulesTicket(QStringLiteral("odd"), QStringLiteral("bar"), QStringLiteral("on_hold"), 1, 5),
        };
        QCOMPARE(rulesIds(KdsRules::visibleTickets(tickets, station, kRulesNow)), shown);
        const KdsRules::Counts counts = KdsRules::countsFor(tickets, station, kRulesNow);
        QCOMPARE(counts.active, active);
        QCOMPARE(counts.late, late);

        // The station model is given the same tickets and moment and has to reach the same counts
        // as countsFor.
        KdsStationListModel model;
        model.recount(tickets, kRulesNow);
        QCOMPARE(model.countsOf(station).active, active);
        // The model is read by row number, so this list must follow the station order that
        // stationLabels checks; "salad" is row 3, for example. A station missing from it would
        // give -1 and an invalid index.
        const int row = QStringList{"all", "kitchen", "bar", "salad", "beverage"}.indexOf(station);
        // With nothing late the text is empty rather than a zero.
        QCOMPARE(model.data(model.index(row), KdsStationListModel::LateTextRole).toString(),
                 late ? QStringLiteral("%1 trễ").arg(late) : QString());
    }

    // Timer, lateness, bar and colours at one moment.
    void timing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("minutesAgo"); // -1: no creation time
        // Qt Test needs each streamed value to have exactly its column's type, hence the qint64
        // casts on the whole numbers and the decimals in the widths below.
        QTest::addColumn<qint64>("sla");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<bool>("late");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QRgb>("bar");
        QTest::addColumn<QRgb>("border");
        QTest::addColumn<double>("borderWidth");
        // 12.5 of 20 minutes is 0.625, still under the 0.7 where the bar turns amber.
        QTest::newRow("12.5 minutes") << "new" << 12.5 << qint64(20) << "12:30" << false << 0.625
                                      << ThemeConst::stateMint << ThemeConst::cardBorder << 1.0;
        QTest::newRow("past 0.7 of the time: amber") << "accepted" << 7.5 << qint64(10) << "7:30" << false << 0.75
                                                     << ThemeConst::stateAmber << ThemeConst::cardBorder << 1.0;
        // Lateness starts strictly after the time allowed: 10 of 10 minutes fills the bar but
        // leaves it amber, with the plain border and no warning sign.
        QTest::newRow("exactly the time: not late") << "preparing" << 10.0 << qint64(10) << "10:00" << false << 1.0
                                                    << ThemeConst::stateAmber << ThemeConst::cardBorder << 1.0;
        // One second more changes everything at once: the sign, both colours and the border width.
        // Progress stays capped at 1.0.
        QTest::newRow("a second past it: late") << "preparing" << 10.0 + 1.0 / 60 << qint64(10) << "⚠ 10:01" << true
                                                << 1.0 << ThemeConst::error << ThemeConst::error << 1.5;
        QTest::newRow("no creation time") << "new" << -1.0 << qint64(10) << "0:00" << false << 0.0
                                          << ThemeConst::stateMint << ThemeConst::cardBorder << 1.0;
        // Created three minutes after kRulesNow, the ticket counts as zero elapsed, not a negative
        // time. The age is -3 because -1 already stands for no creation time.
        QTest::newRow("stamped ahead of this clock") << "new" << -3.0 << qint64(10) << "0:00" << false << 0.0
                                                     << ThemeConst::stateMint << ThemeConst::cardBorder << 1.0;
        // At four times its allowance a ready ticket is still not late, since nothing is left to
        // make. Its bar stays amber and the thicker mint border marks it.
        QTest::newRow("ready long past the time") << "ready" << 40.0 << qint64(10) << "40:00" << false << 1.0
                                                  << ThemeConst::stateAmber << ThemeConst::stateMint << 1.5;
        // A cancelled ticket is not late either. It takes the red border at normal width over a
        // grey bar, which tells it apart from a late one.
        QTest::newRow("cancelled long past the time") << "cancelled" << 40.0 << qint64(10) << "40:00" << false << 1.0
                                                      << ThemeConst::stateGrey << ThemeConst::error << 1.0;
        // A time of 0 or less: a full bar, red only once late.
        QTest::newRow("no time, just made") << "new" << -1.0 << qint64(0) << "0:00" << false << 1.0
                                            << ThemeConst::stateAmber << ThemeConst::cardBorder << 1.0;
        // With 0 minutes allowed, any elapsed time is past it: half a minute is enough to be late.
        QTest::newRow("no time, waited") << "new" << 0.5 << qint64(0) << "⚠ 0:30" << true << 1.0
                                         << ThemeConst::error << ThemeConst::error << 1.5;
        QTest::newRow("negative time, waiting") << "accepted" << 2.0 << qint64(-5) << "⚠ 2:00" << true << 1.0
                                                << ThemeConst::error << ThemeConst::error << 1.5;
        // Status outranks the time allowed: the same age and allowance as the row above, but
        // ready, so no sign and no red.
        QTest::newRow("negative time, ready") << "ready" << 2.0 << qint64(-5) << "2:00" << false << 1.0
                                              << ThemeConst::stateAmber << ThemeConst::stateMint << 1.5;
    }
    void timing()
    {
        QFETCH(QString, status);
        QFETCH(double, minutesAgo);
        QFETCH(qint64, sla);
        QFETCH(QString, timer);
        QFETCH(bool, late);
        QFETCH(double, progress);
        QFETCH(QRgb, bar);
        QFETCH(QRgb, border);
        QFETCH(double, borderWidth);
        // Turns the table's -1 into an empty optional. The exact comparison holds because -1.0 is
        // stored exactly and never computed.
        std::optional<double> ago;
        if (minutesAgo != -1.0)
            ago = minutesAgo;
        const KdsTicket k = rulesTicket(QStringLiteral("t"), QStringLiteral("kitchen"), status, ago, sla);
        QCOMPARE(KdsRules::timerText(k, kRulesNow), timer);
        QCOMPARE(k.isLate(kRulesNow), late);
        QCOMPARE(KdsRules::progress(k, kRulesNow), progress);
        // The columns hold raw QRgb values and fromRgb makes them opaque, so a rule returning the
        // right shade with some transparency would fail.
        QCOMPARE(KdsRules::progressColor(k, kRulesNow), QColor::fromRgb(bar));
        QCOMPARE(KdsRules::borderColor(k, kRulesNow), QColor::fromRgb(border));
        QCOMPARE(KdsRules::borderWidth(k, kRulesNow), borderWidth);
    }

    // Oldest first; a ticket without a time sorts as made now, among the newest.
    void order()
    {
        const QList<KdsTicket> tickets{
            rulesTicket(QStringLiteral("b"), QStringLiteral("kitchen"), QStringLiteral("new"), 5),
            rulesTicket(QStringLiteral("none"), QStringLiteral("kitchen"), QStringLiteral("new"), std::nullopt),
            rulesTicket(QStringLiteral("ahead"), QStringLiteral("kitchen"), QStringLiteral("new"), -2),
            rulesTicket(QStringLiteral("a"), QStringLiteral("kitchen"), QStringLiteral("new"), 9),
        };
        // Creation times are 11:51, 11:55, 12:00 for the undated one and 12:02 for "ahead":
        // sorting uses the real future time, although the timer shows such a ticket as 0:00. The
        // parentheses around the expected list stop the macro from splitting it at its commas.
        QCOMPARE(rulesIds(KdsRules::visibleTickets(tickets, QStringLiteral("all"), kRulesNow)),
                 (QStringList{"a", "b", "none", "ahead"}));
    }

    void orderLabel_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("label");
        QTest::newRow("four characters, whole") << "ab12" << "#AB12";
        // Five characters is the longest id shown whole; from six on only the end remains.
        QTest::newRow("five, whole") << "abc12" << "#ABC12";
        // Counting back five from the end of "ord-7f3a9c2e" gives "a9c2e", which is then
        // upper-cased.
        QTest::newRow("twelve, the last five") << "ord-7f3a9c2e" << "#A9C2E";
        QTest::newRow("none") << "" << "#";
    }
    void orderLabel()
    {
        QFETCH(QString, orderId);
        QFETCH(QString, label);
        QCOMPARE(KdsRules::orderLabel(orderId), label);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QRgb>("color");
        // For a live ticket the action is the next status, so these rows chain from new through
        // accepted, preparing and ready to served.
        QTest::newRow("new") << "new" << "accepted" << "Nhận món" << "Accept" << ThemeConst::primary;
        QTest::newRow("accepted") << "accepted" << "preparing" << "Bắt đầu làm" << "Start" << ThemeConst::stateAmber;
        // This label is expected to read the same in both languages.
        QTest::newRow("preparing") << "preparing" << "ready" << "Xong" << "Xong" << ThemeConst::stateMint;
        QTest::newRow("ready") << "ready" << "served" << "Đã giao" << "Served" << ThemeConst::stateSlate;
        // "dismiss" is an action of its own, not a status the ticket moves to.
        QTest::newRow("cancelled") << "cancelled" << "dismiss" << "Xác nhận đã hủy" << "Acknowledge" << ThemeConst::error;
        // No action means an empty label too. The colour here only fills the column, because the
        // test skips it when the action is empty.
        QTest::newRow("unknown") << "on_hold" << "" << "" << "" << QRgb(0);
        QTest::newRow("served") << "served" << "" << "" << "" << QRgb(0);
    }
    void actions()
    {
        QFETCH(QString, status);
        QFETCH(QString, action);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QFETCH(QRgb, color);
        KdsRules::Action a = KdsRules::actionFor(status);
        QCOMPARE(a.action, action);
        QCOMPARE(a.label, vi);
        if (!action.isEmpty()) {
            QCOMPARE(a.color, QColor::fromRgb(color));
            QVERIFY(KdsRules::isAction(action));
        }
        // The label is fixed when actionFor runs, so the rule is asked again after the switch
        // instead of reading `a`, which holds the Vietnamese text.
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(KdsRules::actionFor(status).label, en);
    }

    // The table's code is the part that always shows; the zone before it may be cut.
    void tableLabelParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("shownCode");
        // The code is cut from the end of the path and the zone keeps its separator, so zone and
        // code drawn side by side read as the full path.
        QTest::newRow("zone and code") << "Trong nhà / A2" << "A2" << "Trong nhà / " << "A2";
        QTest::newRow("code only") << "" << "A2" << "" << "A2";
        QTest::newRow("take-away") << "" << "Mang đi" << "" << "Mang đi";
        // When the path does not end in the code it cannot be split, so the whole path takes the
        // place of the code and "B1" is not shown.
        QTest::newRow("a path not ending in its code") << "Sân vườn" << "B1" << "" << "Sân vườn";
        QTest::newRow("nothing") << "" << "" << "" << "—";
    }
    void tableLabelParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QString, zone);
        QFETCH(QString, shownCode);
        // The ticket goes through fromJson rather than being filled by hand, so the JSON field
        // names are checked along with the split.
        Json json = Json::object();
        json["id"] = "k1";
        json["table_path"] = sstr(path);
        json["table_code"] = sstr(code);
        const KdsTicket ticket = KdsTicket::fromJson(json);
        QCOMPARE(KdsRules::tableZone(ticket), zone);
        QCOMPARE(KdsRules::tableCode(ticket), shownCode);
    }

    // Lateness and cancellation are drawn in a red a cook reads on the white card, on the grey of the
    // station bar, and as the white label of the dismiss button (at least 4.5:1).
    void lateAndCancelledAreReadable()
    {
        // Relative luminance as the web accessibility guidelines define it: each sRGB channel is
        // made linear, then weighted by how bright the eye finds it.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // Taking the larger over the smaller makes the order of the colours irrelevant. White on
        // black gives 1.05 / 0.05 = 21, and equal colours give 1.
        const auto contrast = [&](const QColor &a, const QColor &b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const QDateTime now = QDateTime::currentDateTime();
        // Ten minutes old with five allowed. The status is left at its default, so the isLate
        // check below confirms the ticket is late before its colour is measured.
        KdsTicket late;
        late.slaMinutes = 5;
        late.createdAt = now.addSecs(-600);
        QVERIFY(late.isLate(now));
        const QColor red = KdsRules::borderColor(late, now);
        for (const QRgb ground : {ThemeConst::surface, ThemeConst::fieldFill, ThemeConst::errorContainer})
            QVERIFY2(contrast(red, QColor::fromRgb(ground)) >= 4.5, qPrintable(QString::number(contrast(red, QColor::fromRgb(ground)))));
        const KdsRules::Action dismiss = KdsRules::actionFor(QStringLiteral("cancelled"));
        QVERIFY(contrast(dismiss.textColor, dismiss.color) >= 4.5);
        // The bar must use the very red measured above, so the ratios hold for it as well.
        QCOMPARE(KdsRules::progressColor(late, now), red);
    }

    // Stations in their order; "Bar" and "Beverage" stay as written in every language.
    void stationLabels()
    {
        L10n::setLocale(QStringLiteral("en"));
        QStringList labels;
        for (const KdsRules::Station &s : KdsRules::stations())
            labels << s.key + u'=' + s.label;
        // Keys and order are pinned along with the labels, since visibilityAndCounts finds the
        // model's rows by this order.
        QCOMPARE(labels, (QStringList{"all=All", "kitchen=Kitchen", "bar=Bar", "salad=Salad/Cold", "beverage=Beverage"}));
    }

    // A reload keeps the rows that stay in place (the grid keeps its scroll) and inserts new ones at
    // their places; a changed order starts afresh.
    void reloadsKeepRowsInPlace()
    {
        KdsTicketListModel model;
        auto t = [](const char *id, double ago) {
            return rulesTicket(QString::fromLatin1(id), QStringLiteral("kitchen"), QStringLiteral("new"), ago);
        };
        // The first fill comes before the spies are attached, so its own signals are not counted.
        model.replaceAll({t("a", 9), t("b", 5), t("c", 3)}, kRulesNow);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        KdsTicket started = t("b", 5);
        started.status = QStringLiteral("accepted");
        // "n" goes between "b" and "c" and "z" at the end. They are not neighbours, so two insert
        // signals are expected; the spies count signals, not rows.
        model.replaceAll({t("a", 9), started, t("n", 4), t("c", 3), t("z", 1)}, kRulesNow);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(rulesIds(model.rows()), (QStringList{"a", "b", "n", "c", "z"}));
        // "b" kept its row but now has status accepted, so its action must have moved on to
        // "preparing": a kept row still takes the new ticket's data.
        QCOMPARE(model.data(model.index(1), KdsTicketListModel::ActionRole).toString(), QStringLiteral("preparing"));
        // "a", "n" and "z" leave from three separate places, hence three remove signals and still
        // no reset.
        model.replaceAll({t("b", 5), t("c", 3)}, kRulesNow);
        QCOMPARE(removed.count(), 3);
        QCOMPARE(reset.count(), 0);
        // The same two tickets swapped cannot be reached by inserting and removing around kept
        // rows, so one reset is expected. The model also keeps the order it is given and does not
        // sort by age.
        model.replaceAll({t("c", 3), t("b", 5)}, kRulesNow);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rulesIds(model.rows()), (QStringList{"c", "b"}));
    }
};

// The rules, colours and models need no window, so a core application without a GUI is enough and
// the test runs without a display.
QTEST_GUILESS_MAIN(TestKdsRules)
#include "tst_kds_rules.moc"
