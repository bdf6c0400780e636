// ctest-env: TZ=Asia/Ho_Chi_Minh
// The activity log's rules: how an audit action reads, what its detail box lists, the periods'
// bounds, labels and steps, the merge of pages (order, repeats, rows without time or id), the
// system log's resolved flag, source labels and field lines, and a server text clamped to one row.
#include "activity_log_rules.h"
#include "l10n.h"
#include "utils/json_read.h"

#include <QtTest/QTest>

namespace R = ActivityLogRules;

namespace {
Json rulesJson(const char *text) { return Json::parse(text); }
QStringList lineTexts(const QList<R::Line> &lines)
{
    QStringList out;
    for (const R::Line &l : lines)
        out << l.label + QStringLiteral("=") + l.value;
    return out;
}
QStringList entryKeys(const QList<R::Entry> &entries)
{
    QStringList out;
    for (const R::Entry &e : entries)
        out << (e.key().isEmpty() ? QStringLiteral("-") : e.key());
    return out;
}
} // namespace

class TestActivityLogRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void summaries_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("system error, message") << "system.error" << R"({"message":"Hết giờ","code":"E1"})" << "system"
                                               << "Hệ thống gặp lỗi khi xử lý một thao tác." << "Hết giờ";
        QTest::newRow("other error, code only") << "payment.error" << R"({"code":"CARD_DECLINED"})" << "lan"
                                                << "Thao tác phát sinh lỗi." << "CARD_DECLINED";
        QTest::newRow("error text when message is null") << "x.error" << R"({"message":null,"error":"Sai PIN"})"
                                                         << "" << "Thao tác phát sinh lỗi." << "Sai PIN";
        QTest::newRow("login by the system") << "auth.login" << R"({"target":"POS 1"})" << "system"
                                             << "Hệ thống đã đăng nhập vào hệ thống." << "POS 1";
        QTest::newRow("logout, path as target") << "auth.logout" << R"({"path":"/api/logout"})" << "hoa"
                                                << "hoa đã đăng xuất khỏi hệ thống." << "/api/logout";
        QTest::newRow("reset") << "db.reset_transactions" << "" << "admin"
                               << "Đã dọn sạch dữ liệu giao dịch và reset bàn." << "Thao tác quản trị cơ sở dữ liệu";
        QTest::newRow("menu prefix") << "menu.item.update" << R"({"target":"Phở"})" << "a" << "Đã cập nhật thực đơn."
                                     << "Phở";
        QTest::newRow("inventory prefix") << "inventory.adjust" << "" << "a" << "Đã cập nhật hàng hóa/kho." << "";
        QTest::newRow("the dot is part of the prefix") << "menus.x" << R"({"message":"m"})" << "a" << "menus.x" << "m";
        QTest::newRow("unlisted code") << "table.move" << R"({"message":"B3 → B5"})" << "a" << "table.move"
                                       << "B3 → B5";
        QTest::newRow("empty code") << "" << "" << "" << "Hoạt động hệ thống" << "";
        QTest::newRow("config export has no subtitle") << "config.export" << R"({"target":"x"})" << "a"
                                                       << "Đã xuất cấu hình hệ thống." << "";
    }
    void summaries()
    {
        QFETCH(QString, action);
        QFETCH(QString, detail);
        QFETCH(QString, actor);
        const R::Summary s = R::summaryFor(action, R::detailMap(detail), actor);
        QTEST(s.title, "title");
        QTEST(s.subtitle, "subtitle");
    }

    void detailMapsAndLines_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("known keys in order, others by label or key")
            << R"({"zeta":"z","status":404,"path":"/api/x","method":"POST","code":"E9","message":"  Lỗi  ","table_name":"B5","empty":"","stack":"s"})"
            << QStringList{"Nguyên nhân=Lỗi", "Mã lỗi=E9", "Vị trí=POST /api/x", "Mã trạng thái=404", "zeta=z",
                           "Tên bàn=B5"};
        QTest::newRow("a JSON list is one indented detail") << R"([1,2])"
                                                            << QStringList{"Chi tiết=[\n  1,\n  2\n]"};
        QTest::newRow("plain text is one detail") << "đổi món" << QStringList{"Chi tiết=đổi món"};
        QTest::newRow("details before detail before raw") << R"({"detail":"b","raw":"c","details":null})"
                                                          << QStringList{"Chi tiết=b"};
        QTest::newRow("GCM payload is not JSON: raw") << "__ENC_GCM__:abc" << QStringList{"Chi tiết=__ENC_GCM__:abc"};
        QTest::newRow("old payload: nothing") << "__ENC__:abc" << QStringList{};
        QTest::newRow("only empty values") << R"({"a":"","b":null})" << QStringList{};
    }
    void detailMapsAndLines()
    {
        QFETCH(QString, detail);
        QTEST(lineTexts(R::auditDetailLines(R::detailMap(detail))), "lines");
    }

    void encryptedAndErrors()
    {
        QVERIFY(R::isEncrypted(Json("__ENC__:x")));
        QVERIFY(R::isEncrypted(Json("__ENC_GCM__:x")));
        QVERIFY(!R::isEncrypted(Json(" __ENC__:x"))); // no trimming
        QVERIFY(R::isErrorAction(QStringLiteral("a.b.error")));
        QVERIFY(!R::isErrorAction(QStringLiteral("errors.x")));
        QCOMPARE(R::auditStack(R::detailMap(QStringLiteral(R"({"stack":"at x"})"))), QStringLiteral("at x"));
    }

    void periods_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("label");
        // Business time is UTC+7: local midnight is 17:00 UTC the day before.
        QTest::newRow("day") << "day" << QDate(2026, 3, 5) << "2026-03-04T17:00:00.000Z" << "2026-03-05T17:00:00.000Z"
                             << "05/03/2026";
        QTest::newRow("week from a Sunday") << "week" << QDate(2026, 3, 8) << "2026-03-01T17:00:00.000Z"
                                            << "2026-03-08T17:00:00.000Z" << "02/03/2026 - 08/03/2026";
        QTest::newRow("month") << "month" << QDate(2026, 1, 31) << "2025-12-31T17:00:00.000Z"
                               << "2026-01-31T17:00:00.000Z" << "Tháng 1/2026";
        QTest::newRow("quarter from November") << "quarter" << QDate(2026, 11, 20) << "2026-09-30T17:00:00.000Z"
                                               << "2026-12-31T17:00:00.000Z" << "Quý 4/2026";
        QTest::newRow("year") << "year" << QDate(2026, 6, 1) << "2025-12-31T17:00:00.000Z"
                              << "2026-12-31T17:00:00.000Z" << "Năm 2026";
        QTest::newRow("all history") << "" << QDate(2026, 6, 1) << "" << "" << "Tất cả lịch sử";
    }
    void periods()
    {
        QFETCH(QString, period);
        QFETCH(QDate, anchor);
        const R::Range r = R::rangeOf(period, QDateTime(anchor, QTime(15, 30), Qt::LocalTime));
        QTEST(R::utcBound(r.from), "from");
        QTEST(R::utcBound(r.to), "to");
        QTEST(R::periodLabel(period, QDateTime(anchor, QTime(15, 30), Qt::LocalTime)), "label");
    }

    void periodSteps_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("anchor");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("after");
        QTest::newRow("a month on from 31 January") << "month" << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 1);
        QTest::newRow("a month back over the year") << "month" << QDate(2026, 1, 15) << -1 << QDate(2025, 12, 1);
        QTest::newRow("a quarter on over the year") << "quarter" << QDate(2026, 11, 20) << 1 << QDate(2027, 2, 1);
        QTest::newRow("a week back") << "week" << QDate(2026, 3, 8) << -1 << QDate(2026, 3, 1);
        QTest::newRow("a year on") << "year" << QDate(2026, 6, 1) << 1 << QDate(2027, 1, 1);
    }
    void periodSteps()
    {
        QFETCH(QString, period);
        QFETCH(QDate, anchor);
        QFETCH(int, delta);
        QTEST(R::shiftAnchor(period, QDateTime(anchor, QTime(10, 0), Qt::LocalTime), delta).date(), "after");
    }

    void chineseDates()
    {
        L10n::setLocale(QStringLiteral("zh"));
        QCOMPARE(R::dmy(QDate(2026, 3, 5)), QStringLiteral("2026年03月05日"));
    }

    // Pages of both sources merged: newest first, repeats of a kind and id once, rows without an id
    // never merged, audit and system rows with the same id both kept, rows without time last.
    void mergeAndDedup()
    {
        QList<R::Entry> entries = R::auditEntries(rulesJson(R"([
            {"id": 1, "created_at": "2026-03-05T10:00:00Z"},
            {"id": 2, "created_at": "2026-03-05T09:00:00Z"},
            {"created_at": "2026-03-05T11:00:00Z"},
            "plain text item"
        ])"));
        entries += R::systemEntries(rulesJson(R"([
            {"id": 1, "timestamp": "2026-03-05T09:30:00Z"},
            {"id": "s2", "timestamp": "not a time"},
            42
        ])"));
        // The next page starts with its boundary row again, and a row without an id repeats too.
        entries += R::auditEntries(rulesJson(R"([
            {"id": 2, "created_at": "2026-03-05T09:00:00Z"},
            {"created_at": "2026-03-05T11:00:00Z"},
            {"id": 3, "created_at": "2026-03-05T08:00:00Z"}
        ])"));
        R::sortAndDedup(entries);
        QCOMPARE(entryKeys(entries), (QStringList{"-", "-", "false:1", "true:1", "false:2", "false:3", "-", "true:s2"}));
        QCOMPARE(R::textOf(at(*entries[6].row, "detail")), QStringLiteral("plain text item"));
    }

    void systemRows_data()
    {
        QTest::addColumn<QString>("isResolved");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("text 1") << R"("1")" << true;
        QTest::newRow("text 1.0") << R"("1.0")" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("null") << "null" << false;
    }
    void systemRows()
    {
        QFETCH(QString, isResolved);
        QTEST(R::isResolvedValue(Json::parse(isResolved.toStdString())), "resolved");
    }

    void systemLabelsAndFields()
    {
        QCOMPARE(R::sourceLabel(QStringLiteral("tillora_pos")), QStringLiteral("APP"));
        QCOMPARE(R::sourceLabel(QStringLiteral("backend")), QStringLiteral("API"));
        QCOMPARE(R::sourceLabel(QStringLiteral("kiosk")), QStringLiteral("KIOSK"));
        QCOMPARE(R::levelColor(QStringLiteral("verbose")), R::levelColor(QStringLiteral("error")));
        QVERIFY(!R::isErrorLevel(QStringLiteral("verbose")));
        const Json row = rulesJson(R"({"level":"warn","endpoint":"/api/x","status_code":500,"screen":"",
            "extra":{"a":1},"order_id":{"id":"o-1"},"username":"","device_name":"POS 2","branch_name":"","branch_id":"sala"})");
        QCOMPARE(lineTexts(R::systemFieldLines(row)),
                 (QStringList{"Mức độ=warn", "Tên thiết bị=POS 2", "Chi nhánh=sala", "Endpoint=/api/x",
                              "Mã trạng thái=500", "Mã đơn={\"id\":\"o-1\"}"}));
        QCOMPARE(R::contextLine(row), QStringLiteral("POS 2 · sala"));
        QCOMPARE(R::prettyJson(QStringLiteral(R"({"a":1})")), QStringLiteral("{\n  \"a\": 1\n}"));
        QCOMPARE(R::prettyJson(QStringLiteral("{not json")), QStringLiteral("{not json"));
    }

    void rowTextIsOneShortLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short text as it is") << QStringLiteral("Máy in sắp hết giấy") << 40
                                             << QStringLiteral("Máy in sắp hết giấy");
        QTest::newRow("line breaks and tabs are one blank") << QStringLiteral("  a\n\n\tb  ") << 40 << QStringLiteral("a b");
        QTest::newRow("control bytes are blanks") << QStringView(u"a\u0000\u0007b\u001bc", 6).toString() << 40
                                                  << QStringLiteral("a b c");
        QTest::newRow("cut at the limit with an ellipsis") << QStringLiteral("abcdefghij") << 4
                                                           << QString::fromUtf16(u"abcd\u2026");
        QTest::newRow("exactly the limit is not cut") << QStringLiteral("abcd  ") << 4 << QStringLiteral("abcd");
        QTest::newRow("an emoji is never cut in half") << QString::fromUtf16(u"abc\U0001F600") << 4
                                                       << QString::fromUtf16(u"abc\u2026");
        QTest::newRow("20,000 characters") << QString(20000, QLatin1Char('x')) << 160
                                           << QString(160, QLatin1Char('x')) + QChar(0x2026);
    }
    void rowTextIsOneShortLine()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QCOMPARE(R::rowText(text, max), shown);
    }
};

QTEST_GUILESS_MAIN(TestActivityLogRules)
#include "tst_activity_log_rules.moc"
