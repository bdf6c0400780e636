// ctest-env: TZ=America/New_York
// The printers screen's rules on records as the server sends them: ready, warning and their colours,
// the tag table, the address texts, the job labels, the printer a job names, the second line of a
// job (store time whatever the machine's zone), and which jobs show (status, folded search, 80).
#include "l10n.h"
#include "printers_rules.h"

#include <QtTest/QTest>

namespace {

// The callers pass `toUtf8().constData()` straight in. That temporary byte array lives until the
// end of the full expression, so the pointer holds while the text is parsed; keeping the pointer
// for a later statement would leave it dangling.
Json printersRulesJson(const char *text) { return Json::parse(text); }

} // namespace

// Qt Test pairs each slot with the one of the same name ending in `_data` and runs the slot once
// per row. A row here is a record as JSON text beside the values expected from it, so a new case
// usually needs only a new row.
class TestPrintersRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row. This puts Vietnamese back after the tests that
    // switch to English and leave it set.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void readiness_data()
    {
        // Columns come before rows, and QFETCH finds them by these names and types. Values are
        // streamed in column order; plain literals are stored as QString, read as UTF-8, which
        // keeps the accents.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");
        QTest::newRow("online, no state") << R"({"online":true})" << true << "ok" << "Sẵn sàng";
        QTest::newRow("state wins over online") << R"({"state":"ok","online":false})" << true << "ok" << "Sẵn sàng";
        QTest::newRow("warn") << R"({"state":"warn","online":true})" << false << "warn" << "Không sẵn sàng";
        // A text from the server replaces the general "Không sẵn sàng", while the tone still comes
        // from the state.
        QTest::newRow("warn with the server's text") << R"({"state":"warn","statusText":"Sắp hết giấy"})" << false
                                                     << "warn" << "Sắp hết giấy";
        QTest::newRow("another state") << R"({"state":"error","online":true})" << false << "error" << "Không sẵn sàng";
        // An empty state counts as no state, so `online` decides. With a state present, `online`
        // has no say, as the rows with "ok" and false, or "error" and true, show.
        QTest::newRow("empty state: online decides") << R"({"state":"","online":true})" << true << "ok" << "Sẵn sàng";
        // Only the JSON boolean counts; the string "true" leaves the printer not ready.
        QTest::newRow("online as text is not true") << R"({"online":"true"})" << false << "error" << "Không sẵn sàng";
        QTest::newRow("nothing") << R"({})" << false << "error" << "Không sẵn sàng";
    }
    void readiness()
    {
        QFETCH(QString, printer);
        QFETCH(bool, ready);
        QFETCH(QString, tone);
        QFETCH(QString, text);
        const Json p = printersRulesJson(printer.toUtf8().constData());
        // The three functions are asked about the same record, so the flag, the colour and the
        // wording can't drift apart.
        QCOMPARE(PrintersRules::isReady(p), ready);
        QCOMPARE(PrintersRules::printerTone(p), tone);
        QCOMPARE(PrintersRules::printerStatusText(p), text);
    }

    void tags_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("tag");
        QTest::newRow("output receipt") << R"({"id":"p1","output":"receipt"})" << "BILL";
        QTest::newRow("label Hóa đơn") << R"({"id":"p1","label":"Hóa đơn quầy"})" << "BILL";
        QTest::newRow("label Tem ly") << R"({"id":"p1","label":"Tem ly"})" << "TEM";
        QTest::newRow("output runner") << R"({"id":"p1","output":"runner"})" << "RUNNER";
        QTest::newRow("label Chạy món") << R"({"id":"p1","label":"Chạy món"})" << "RUNNER";
        // The capital B of "Bar" still matches, so case is ignored.
        QTest::newRow("label with bar") << R"({"id":"p1","label":"Quầy Bar 2"})" << "BAR";
        // Matching is by substring, not by word: "item" contains "tem", so the id alone gives TEM.
        QTest::newRow("an id with item holds tem") << R"({"id":"printer-item-1"})" << "TEM";
        // The id holds both "bar" and "bill", so this row fixes the order in which the tags are
        // tried.
        QTest::newRow("bill before bar") << R"({"id":"bar-bill"})" << "BILL";
        // A number as id must not break the text matching; nothing else matches, so the record
        // ends at the kitchen tag.
        QTest::newRow("a numeric id") << R"({"id":42,"output":"kitchen"})" << "BẾP";
        QTest::newRow("kitchen") << R"({"id":"p-bep","output":"kitchen","label":"Bếp nóng"})" << "BẾP";
    }
    void tags()
    {
        QFETCH(QString, printer);
        QFETCH(QString, tag);
        QCOMPARE(PrintersRules::deviceTag(printersRulesJson(printer.toUtf8().constData())), tag);
    }

    void kitchenTagIsTranslated()
    {
        L10n::setLocale(QStringLiteral("en"));
        // The id "k" matches no tag, and the kitchen one is the fallback. It follows the language,
        // while BAR below reads the same in both.
        QCOMPARE(PrintersRules::deviceTag(printersRulesJson(R"({"id":"k"})")), QStringLiteral("KITCHEN"));
        QCOMPARE(PrintersRules::deviceTag(printersRulesJson(R"({"id":"bar"})")), QStringLiteral("BAR"));
    }

    void targets_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("target");
        QTest::newRow("lan") << R"({"connection":"lan","ip":"10.0.0.5","port":9101})" << "10.0.0.5:9101";
        // Empty strings count as missing: the address becomes a placeholder and the port falls
        // back to 9100.
        QTest::newRow("lan without ip or port") << R"({"connection":"lan","ip":"","port":""})" << "chưa có IP:9100";
        QTest::newRow("lan with nothing") << R"({"connection":"lan"})" << "chưa có IP:9100";
        QTest::newRow("system on another device")
            << R"({"connection":"system","systemName":"XP-58","owner_device_name":"POS 2","attached_to_me":false})"
            << "XP-58 · POS 2";
        QTest::newRow("system on this device")
            << R"({"connection":"system","systemName":"XP-58","owner_device_name":"POS 2","attached_to_me":true})"
            << "XP-58";
        // The owner's name is left out only for a boolean true. The string "true" keeps it, just
        // as false does.
        QTest::newRow("system, attached not a boolean")
            << R"({"connection":"system","systemName":"XP-58","owner_device_name":"POS 2","attached_to_me":"true"})"
            << "XP-58 · POS 2";
        QTest::newRow("system by name") << R"({"connection":"system","name":"Máy bar"})" << "Máy bar";
        QTest::newRow("system without driver") << R"({"connection":"system"})" << "chưa chọn driver";
        // The connection kind decides alone, so the ip given here is ignored.
        QTest::newRow("anything else") << R"({"connection":"usb","ip":"1.2.3.4"})" << "Trình duyệt";
    }
    void targets()
    {
        QFETCH(QString, printer);
        QFETCH(QString, target);
        QCOMPARE(PrintersRules::target(printersRulesJson(printer.toUtf8().constData())), target);
    }

    void jobLabels_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typeLabel");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusLabel");
        QTest::addColumn<QString>("tone");
        QTest::newRow("kitchen queued") << "vi" << "kitchen_ticket" << "Phiếu bếp" << "queued" << "Chờ in" << "amber";
        QTest::newRow("receipt printing") << "vi" << "receipt" << "Hóa đơn / Tạm tính" << "printing" << "Đang in" << "accent";
        QTest::newRow("test printed") << "vi" << "test" << "In thử" << "printed" << "Đã in" << "green";
        QTest::newRow("drawer failed") << "vi" << "cash_drawer" << "Mở két tiền" << "failed" << "Lỗi" << "red";
        QTest::newRow("expired") << "vi" << "refund" << "Hoàn / trả hàng" << "expired" << "Quá hạn" << "grey";
        QTest::newRow("cancelled") << "vi" << "purchase" << "Phiếu mua hàng" << "cancelled" << "Đã huỷ" << "grey";
        // For an unknown type, underscores become spaces and the first letter is raised:
        // "shipping_note" gives "Shipping note". An unknown status keeps its raw text and takes
        // amber, the tone of a queued job.
        QTest::newRow("an unknown type read as words, an unknown status as it is")
            << "vi" << "shipping_note" << "Shipping note" << "stuck" << "stuck" << "amber";
        QTest::newRow("an unknown one-word type") << "vi" << "mystery" << "Mystery" << "queued" << "Chờ in" << "amber";
        QTest::newRow("a pre-bill") << "vi" << "prebill" << "Phiếu tạm tính" << "printed" << "Đã in" << "green";
        QTest::newRow("a pre-bill in english") << "en" << "prebill" << "Pre-bill" << "printed" << "Printed" << "green";
        QTest::newRow("english") << "en" << "kitchen_ticket" << "Kitchen ticket" << "failed" << "Error" << "red";
        QTest::newRow("the cup label keeps its name") << "en" << "cup_label" << "Tem ly" << "printed" << "Printed" << "green";
    }
    void jobLabels()
    {
        QFETCH(QString, lang);
        QFETCH(QString, type);
        QFETCH(QString, typeLabel);
        QFETCH(QString, status);
        QFETCH(QString, statusLabel);
        QFETCH(QString, tone);
        // Replaces the language set by `init()`, and must come before the label calls, which read
        // the current one.
        L10n::setLocale(lang);
        QCOMPARE(PrintersRules::typeLabel(type), typeLabel);
        QCOMPARE(PrintersRules::statusLabel(status), statusLabel);
        QCOMPARE(PrintersRules::statusTone(status), tone);
    }

    void jobSecondLine_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("line");
        // 07:05 UTC is 14:05 in the store, seven hours ahead. The test runs in New York time,
        // where the same moment is 02:05, so formatting by the machine's zone would fail here.
        QTest::newRow("label and store time") << R"({"printer_id":"p1","created_at":"2026-12-15T07:05:00Z"})"
                                              << "Quầy · 15/12/2026 14:05";
        QTest::newRow("name when no label") << R"({"printer_id":"p2","created_at":"2026-12-15T07:05:00Z"})"
                                            << "Máy bếp · 15/12/2026 14:05";
        // The job has the number 3 and the printer the string "3"; they match because ids are
        // compared as text.
        QTest::newRow("a numeric id") << R"({"printer_id":3})" << "Ba";
        QTest::newRow("no created_at") << R"({"printer_id":"p1"})" << "Quầy";
        // A time that can't be read is dropped together with its " · " separator.
        QTest::newRow("an unreadable time") << R"({"printer_id":"p1","created_at":"hôm qua"})" << "Quầy";
        QTest::newRow("a printer not listed") << R"({"printer_id":"p9"})" << "p9";
        QTest::newRow("no printer") << R"({"printer_id":""})" << "-";
        QTest::newRow("printer null") << R"({"printer_id":null})" << "-";
    }
    void jobSecondLine()
    {
        QFETCH(QString, job);
        QFETCH(QString, line);
        // p1 has both a label and a name, to show that the label wins; p2 has an empty label,
        // which must fall through to the name.
        const QList<Json> printers{printersRulesJson(R"({"id":"p1","label":"Quầy","name":"Máy quầy"})"),
                                   printersRulesJson(R"({"id":"p2","label":"","name":"Máy bếp"})"),
                                   printersRulesJson(R"({"id":"3","name":"Ba"})")};
        QCOMPARE(PrintersRules::jobSubtitle(printersRulesJson(job.toUtf8().constData()), printers), line);
    }

    void visibleJobs_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << "" << "" << QStringList{"k1", "r1", "k2", "t1", "x1"};
        QTest::newRow("failed only") << "failed" << "" << QStringList{"k2"};
        QTest::newRow("bep without accents finds the kitchen's label") << "" << "bep" << QStringList{"k1", "k2"};
        QTest::newRow("by type") << "" << "kitchen_ticket" << QStringList{"k1", "k2"};
        QTest::newRow("by printer name") << "" << "quay thu ngan" << QStringList{"r1", "t1"};
        QTest::newRow("by ref") << "" << "HD-0042" << QStringList{"r1"};
        QTest::newRow("by title") << "" << "ban a5" << QStringList{"k2"};
        // k1 and k2 hold "bep" and r1 holds the ref, but no job holds both. A search accepting
        // either word would return all three.
        QTest::newRow("words in one field only") << "" << "bep HD-0042" << QStringList{};
        // k2 matches the text too, but its status is failed, so both conditions must hold.
        QTest::newRow("status and query") << "queued" << "BẾP" << QStringList{"k1"};
        QTest::newRow("a status not listed") << "cancelled" << "" << QStringList{};
        QTest::newRow("blank query") << "" << "   " << QStringList{"k1", "r1", "k2", "t1", "x1"};
    }
    void visibleJobs()
    {
        QFETCH(QString, status);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Json> printers{printersRulesJson(R"({"id":"p1","label":"Quầy thu ngân"})"),
                                   printersRulesJson(R"({"id":"p2","name":"Máy in bếp"})")};
        // The jobs lack different fields, x1 even its printer, so the search must cope with
        // missing ones.
        const QList<Json> jobs{
            printersRulesJson(R"({"id":"k1","type":"kitchen_ticket","status":"queued","printer_id":"p2","title":"Bàn A1"})"),
            printersRulesJson(R"({"id":"r1","type":"receipt","status":"printed","printer_id":"p1","ref":"HD-0042"})"),
            printersRulesJson(R"({"id":"k2","type":"kitchen_ticket","status":"failed","printer_id":"p2","title":"Bàn A5"})"),
            printersRulesJson(R"({"id":"t1","type":"test","status":"printing","printer_id":"p1"})"),
            printersRulesJson(R"({"id":"x1","type":"runner","status":"expired"})"),
        };
        QStringList got;
        for (const Json &job : PrintersRules::visibleJobs(jobs, printers, status, query))
            got << qstr(job["id"].get<std::string>());
        // Comparing lists checks the order as well as the ids: the filter must keep the order of
        // `jobs`.
        QCOMPARE(got, ids);
    }

    void theFirst80InTheServersOrder()
    {
        QList<Json> jobs;
        // Even ids are printed and odd ones failed, 60 of each.
        for (int i = 0; i < 120; ++i)
            jobs.append(Json{{"id", std::to_string(i)}, {"type", "test"}, {"status", i % 2 ? "failed" : "printed"}});
        QList<Json> shown = PrintersRules::visibleJobs(jobs, {}, QString(), QString());
        QCOMPARE(shown.size(), 80);
        QCOMPARE(qstr(shown.first()["id"].get<std::string>()), QStringLiteral("0"));
        QCOMPARE(qstr(shown.last()["id"].get<std::string>()), QStringLiteral("79"));
        // The 80 are counted after the filter.
        shown = PrintersRules::visibleJobs(jobs, {}, QStringLiteral("failed"), QString());
        // All 60 failed jobs fit, ending at 119. Cutting to 80 before filtering would leave 40,
        // ending at 79.
        QCOMPARE(shown.size(), 60);
        QCOMPARE(qstr(shown.last()["id"].get<std::string>()), QStringLiteral("119"));
    }

    void cleanError()
    {
        QCOMPARE(PrintersRules::cleanError(QStringLiteral("Exception: Hết giấy")), QStringLiteral("Hết giấy"));
        // Only the first "Exception: " is removed, even in mid-text; the second stays.
        QCOMPARE(PrintersRules::cleanError(QStringLiteral("A Exception: B Exception: C")), QStringLiteral("A B Exception: C"));
    }
};

QTEST_MAIN(TestPrintersRules)
#include "tst_printers_rules.moc"
