// The label rules of the connections section: the server and internet pills with their ping bands,
// nothing measured shown as nothing, device and role names, connection addresses, print job rows, and
// the card terminal's fields and port; the printer registry's rows as saved, who sees which row, the
// live status match, a new row's id and the checks before a save.
// ctest-env: TZ=UTC
#include "connections_rules.h"
#include "printer_registry_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace CR = ConnectionsRules;
namespace PR = PrinterRegistryRules;

// Feeds small JSON texts to pure label and row functions and compares the whole result, so a
// change in wording, colour or fallback fails here. Qt Test calls the private slots by itself;
// where a slot has a `_data` twin, the twin fills a table first and the slot then runs once for
// each row of it. The JSON stays text in the table and is parsed inside the slot. No state passes
// between slots, so they can run in any order or alone. Times in the expected texts are seven
// hours ahead of the UTC inputs, while the process zone is set to UTC, so they can't come from the
// local zone.
class TestConnectionsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows sit on both sides of each band edge: 119 is still fast, 120 to 399 is normal, 400
    // is already slow. Moving a limit by one millisecond breaks a row.
    void serverProbe_data()
    {
        // Column names and types are matched at run time with the QFETCH lines of the test slot,
        // so a rename must be made in both places.
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::newRow("fast") << R"({"ok": true, "durationMs": 119})" << "OK · 119ms · Nhanh" << CR::kGreen;
        QTest::newRow("normal from 120") << R"({"ok": true, "durationMs": 120})" << "OK · 120ms · Bình thường" << CR::kAmber;
        QTest::newRow("normal to 399") << R"({"ok": true, "durationMs": 399})" << "OK · 399ms · Bình thường" << CR::kAmber;
        QTest::newRow("slow from 400") << R"({"ok": true, "durationMs": 400})" << "OK · 400ms · Chậm" << CR::kRed;
        // Status 0 stands for no HTTP reply at all; the pill then says the connection is lost and
        // adds the exception type.
        QTest::newRow("timed out")
            << R"({"ok": false, "statusCode": 0, "exceptionType": "TimeoutException"})" << "Mất kết nối · TimeoutException" << CR::kRed;
        // With an empty exception type the separator goes too, so the text doesn't end in a
        // dangling dot.
        QTest::newRow("no reply, no type") << R"({"ok": false, "statusCode": 0, "exceptionType": ""})" << "Mất kết nối" << CR::kRed;
        // A status other than 0 means the server did answer, so the pill names the HTTP code
        // instead of a lost connection.
        QTest::newRow("HTTP 503") << R"({"ok": false, "statusCode": 503})" << "Server lỗi (HTTP 503)" << CR::kRed;
    }
    void serverProbe()
    {
        QFETCH(QString, probe);
        QFETCH(QString, text);
        QFETCH(QString, color);
        // The extra brackets round the Pill are needed: QCOMPARE is a macro, and the comma inside
        // the braces would otherwise split it into another argument.
        QCOMPARE(CR::apiPill(js(probe.toUtf8().constData())), (CR::Pill{text, color}));
    }

    // A status that was never read (not yet, or the read failed) says nothing was measured, in grey:
    // never "no internet" nor the storage defaults as if the server had told them.
    void statusViews()
    {
        // With no status read, the second argument decides: true shows the amber measuring text,
        // false the grey dash.
        QCOMPARE(CR::internetPill(std::nullopt, true), (CR::Pill{"Đang đo…", CR::kAmber}));
        QCOMPARE(CR::internetPill(std::nullopt, false), (CR::Pill{"—", CR::kGrey}));
        QCOMPARE(CR::storagePills(std::nullopt), (QList<CR::Pill>(3, CR::Pill{"—", CR::kGrey})));
        QCOMPARE(CR::serverIpsText(Json::object()), QStringLiteral("—"));

        // A number 1 counts as online, and the latency is cut rather than rounded: 35.7 shows as
        // 35ms, not 36ms.
        QCOMPARE(CR::internetPill(js(R"({"internet": 1, "internetCheck": {"latency_ms": 35.7}})"), false),
                 (CR::Pill{"OK · 35ms", CR::kGreen}));
        // Once a status has been read it wins over the flag: true no longer gives the measuring
        // text.
        QCOMPARE(CR::internetPill(js(R"({"internet": false})"), true), (CR::Pill{"Không ra được internet", CR::kRed}));
        // A reply without storage keys: the server's defaults.
        QCOMPARE(CR::storagePills(js(R"({"storage": {"database": "", "realtime": null}})")),
                 (QList<CR::Pill>{{"SQLite · WAL mode", CR::kGreen}, {"Socket.IO", CR::kGreen}, {"Permanent JSON", CR::kGreen}}));
        // The mode is joined to the database name, so "sync" replaces the WAL wording of the
        // default. The first pill alone is compared here.
        QCOMPARE(CR::storagePills(js(R"({"storage": {"database": "Postgres", "databaseMode": "sync", "longTerm": "S3"}})")).first().text,
                 QStringLiteral("Postgres · sync mode"));
        // Empty addresses are dropped before joining, which keeps a double comma out of the text.
        QCOMPARE(CR::serverIpsText(js(R"({"serverIps": ["192.168.1.5", "", "10.0.0.2"]})")), QStringLiteral("192.168.1.5, 10.0.0.2"));
        QCOMPARE(CR::endpointText(js(R"({"target": "127.0.0.1:8080"})")), QStringLiteral("127.0.0.1:8080/health"));
        // Without a target the dash is shown, not a bare "/health".
        QCOMPARE(CR::endpointText(Json::object()), QStringLiteral("—"));
    }

    void connectionRows_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // The "::ffff:" prefix of an IPv4 address mapped into IPv6 is taken off, and 08:00 UTC is
        // shown as 15:00.
        QTest::newRow("mapped IPv4, user with role")
            << R"({"device": "pos", "user_name": "Lan", "user_role": "cashier", "ip": "::ffff:192.168.1.20", "connectedAt": "2026-12-14T08:00:00Z"})"
            << "Lan · Thu ngân" << "POS nhà hàng · 192.168.1.20 · kết nối 14/12/2026 15:00";
        // With no connectedAt the time part is left out together with its separator.
        QTest::newRow("loopback v6, owner") << R"({"device": "admin", "user_name": "An", "user_role": "owner", "ip": "::1"})"
                                             << "An · Admin" << "Bảng quản lý · localhost";
        // A time that can't be parsed is treated like a missing one: "bad" never reaches the
        // label.
        QTest::newRow("loopback v4, user only") << R"({"device": "kds", "user_name": "Bếp 1", "ip": "127.0.0.1", "connectedAt": "bad"})"
                                                 << "Bếp 1" << "Màn bếp (KDS) · localhost";
        // With no user name the title falls back to the device name, so title and subtitle are the
        // same here.
        QTest::newRow("unknown device, no user") << R"({"device": "unknown"})" << "Thiết bị" << "Thiết bị";
        // Device and role codes without a label of their own are shown as stored rather than
        // hidden.
        QTest::newRow("own device name, own role") << R"({"device": "kiosk-2", "user_name": "Vy", "user_role": "waiter"})"
                                                    << "Vy · waiter" << "kiosk-2";
        // The same code "warehouse" gives "Kho" as a device and "Thủ kho" as a role, so the two
        // can't share one lookup table.
        QTest::newRow("warehouse, storekeeper") << R"({"device": "warehouse", "user_name": "Nam", "user_role": "warehouse"})"
                                                 << "Nam · Thủ kho" << "Kho";
    }
    void connectionRows()
    {
        QFETCH(QString, connection);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const Json c = js(connection.toUtf8().constData());
        QCOMPARE(CR::connectionTitle(c), title);
        QCOMPARE(CR::connectionSubtitle(c), subtitle);
    }

    void jobRows_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("color");
        // The printer id p1 is looked up in the list that jobRows builds, and its label is shown.
        // 01:02 UTC becomes 08:02 on the same day.
        QTest::newRow("kitchen ticket, registry label")
            << R"({"type": "kitchen_ticket", "title": "Bàn 5", "printer": "p1", "status": "printed", "created_at": "2026-12-14T01:02:00Z"})"
            << "Phiếu bếp · Bàn 5" << "Bếp nóng · 14/12/2026 08:02" << "Đã in" << CR::kGreen;
        // An empty type gives the general word "In". Printer p2 is in the list with an empty
        // label, so its id is shown instead.
        QTest::newRow("no type, unlabelled printer") << R"({"type": "", "printer": "p2", "status": "queued"})"
                                                     << "In" << "p2" << "Chờ in" << CR::kAmber;
        // An unlisted status keeps its own text in grey. With neither printer nor time the
        // subtitle is empty, without a separator.
        QTest::newRow("own type, other status") << R"({"type": "sticker", "title": "x", "status": "claimed"})"
                                                << "sticker · x" << "" << "claimed" << CR::kGrey;
        // Here the printer is a JSON number; it must come out as the text "7" and not be lost for
        // not being a string.
        QTest::newRow("cup label printing") << R"({"type": "cup_label", "status": "printing", "printer": 7})"
                                            << "Tem ly" << "7" << "Đang in" << CR::kBrown;
        QTest::newRow("failed") << R"({"type": "receipt", "status": "failed"})" << "Hóa đơn" << "" << "Lỗi" << CR::kRed;
    }
    void jobRows()
    {
        QFETCH(QString, job);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, pill);
        QFETCH(QString, color);
        // Three cases for the lookup: a row with a label, one with an empty label, and one with a
        // numeric id and no label key.
        const Json printers = js(R"([{"id": "p1", "label": "Bếp nóng"}, {"id": "p2", "label": ""}, {"id": 7}])");
        const Json j = js(job.toUtf8().constData());
        QCOMPARE(CR::jobTitle(j), title);
        QCOMPARE(CR::jobSubtitle(j, printers), subtitle);
        QCOMPARE(CR::jobPill(QString::fromStdString(j.value("status", std::string()))), (CR::Pill{pill, color}));
    }

    void cardTerminalFields_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QStringList>("fields"); // mode, provider, name, ip, port
        QTest::addColumn<bool>("autoPrint");
        // Order follows the `fields` column. Rows that change nothing but autoPrint share this
        // list, so they also prove that the other fields stay at their defaults.
        const QStringList defaults{"auto", "vcb", "", "127.0.0.1", "25000"};
        QTest::newRow("no payment") << R"({"shift": {}})" << defaults << true;
        QTest::newRow("card terminal not a map") << R"({"payment": {"cardTerminal": "vcb"}})" << defaults << true;
        // Empty texts and a null count as missing. For autoPrint that means on, since true is its
        // default.
        QTest::newRow("empty texts take defaults")
            << R"({"payment": {"cardTerminal": {"mode": "", "provider": "", "ip": "", "port": "", "autoPrint": null}}})" << defaults << true;
        // Port 9100 is stored as a number but read as text for the edit field, and autoPrint 0
        // reads as off.
        QTest::newRow("stored") << R"({"payment": {"cardTerminal": {"mode": "manual", "provider": "bidv", "terminalName": "Quầy 1", "ip": "10.0.0.9", "port": 9100, "autoPrint": 0}}})"
                                << QStringList{"manual", "bidv", "Quầy 1", "10.0.0.9", "9100"} << false;
        // The mode isn't checked against a list on reading: "sometimes" comes back as it is, while
        // the missing fields beside it still take their defaults.
        QTest::newRow("odd mode kept, autoPrint text 1")
            << R"({"payment": {"cardTerminal": {"mode": "sometimes", "autoPrint": "1"}}})"
            << QStringList{"sometimes", "vcb", "", "127.0.0.1", "25000"} << true;
        QTest::newRow("autoPrint false") << R"({"payment": {"cardTerminal": {"autoPrint": false}}})" << defaults << false;
        // A text such as "yes" turns printing off. It doesn't fall back to the default of true as
        // null does.
        QTest::newRow("autoPrint other text") << R"({"payment": {"cardTerminal": {"autoPrint": "yes"}}})" << defaults << false;
    }
    void cardTerminalFields()
    {
        QFETCH(QString, ops);
        QFETCH(QStringList, fields);
        QFETCH(bool, autoPrint);
        const CR::CardTerminal c = CR::readCardTerminal(js(ops.toUtf8().constData()));
        // Five texts compared as one list, so their order here must stay that of the `fields`
        // column.
        QCOMPARE((QStringList{c.mode, c.provider, c.terminalName, c.ip, c.port}), fields);
        QCOMPARE(c.autoPrint, autoPrint);
    }

    // A port that is no port is refused rather than quietly saved as 25000; an empty field is the default.
    void portToSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: refused
        QTest::newRow("empty") << "" << 25000;
        // Blanks at the ends are trimmed, while one between digits, as in "91 00" below, makes the
        // text invalid.
        QTest::newRow("blanks around") << " 9100 " << 9100;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("blank inside") << "91 00" << -1;
        // A usual integer parse would accept the plus sign, so the text needs a check of its own
        // before it is converted.
        QTest::newRow("sign") << "+9100" << -1;
        // Zero fits in 16 bits but is refused; the accepted range runs from 1 to 65535.
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too large") << "65536" << -1;
        QTest::newRow("largest") << "65535" << 65535;
        // These are the Arabic-Indic digits for 9100. A test for Unicode digits would let them
        // through, so the rule has to be limited to ASCII 0 to 9.
        QTest::newRow("other digits") << "٩١٠٠" << -1;
    }
    void portToSave()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        // The value -1 can't be mistaken for a result, as it lies outside the port range; it lets
        // one int column hold both outcomes.
        QCOMPARE(CR::portToSave(text).value_or(-1), port);
    }

    // Every row is written with exactly the 22 keys in their order, from the typed texts and the row's
    // values; what the editor shows for a missing key is what is saved.
    void printerRebuild_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("texts"); // id, systemName, ip, port, label, location
        QTest::addColumn<QString>("saved");
        // Typed texts win over the row: id "x" becomes "bep", trimmed. The unknown key "extra" is
        // dropped, `name` repeats systemName and `type` repeats the label, and an empty port is
        // saved as 9100.
        QTest::newRow("a bare row")
            << R"({"id": "x", "extra": 1})" << QStringList{" bep ", " XP-80 ", " 10.0.0.5 ", "", " Bếp ", " Quầy "}
            << R"({"id": "bep", "connection": "system", "systemName": "XP-80", "name": "XP-80", "ip": "10.0.0.5", "port": 9100,
                  "label": "Bếp", "type": "Bếp", "output": "custom", "stations": [], "location": "Quầy", "active": true,
                  "auto": false, "cashDrawer": false, "openDrawerOnPrint": false, "paper": "", "widthMm": null,
                  "primaryDeviceId": "", "priority": 0, "charset": "auto", "renderMode": "escpos", "driverFont": "Segoe UI"})";
        // Values are brought to one type: station 7 and device 42 become texts, priority "3" a
        // number. The flags are stricter than the card terminal's autoPrint: 1 and "1" are both
        // saved as false here.
        QTest::newRow("every value set")
            << R"({"connection": "lan", "output": "kitchen_ticket", "stations": ["bar", 7], "active": false, "auto": 1,
                   "cashDrawer": true, "openDrawerOnPrint": "1", "paper": "K57", "widthMm": 57, "primaryDeviceId": 42,
                   "priority": "3", "charset": "cp1258", "renderMode": "driver", "driverFont": "Tahoma"})"
            << QStringList{"b", "", "", " 9101 ", "", ""}
            << R"({"id": "b", "connection": "lan", "systemName": "", "name": "", "ip": "", "port": 9101, "label": "", "type": "",
                  "output": "kitchen_ticket", "stations": ["bar", "7"], "location": "", "active": false, "auto": false,
                  "cashDrawer": true, "openDrawerOnPrint": false, "paper": "K57", "widthMm": 57, "primaryDeviceId": "42",
                  "priority": 3, "charset": "cp1258", "renderMode": "driver", "driverFont": "Tahoma"})";
        // Unlike portToSave, a bad port isn't refused here: "91a" is saved as 9100. Priority "x"
        // becomes 0, stations that are no list become an empty one, and an empty connection
        // becomes "system".
        QTest::newRow("a port and priority that are no whole numbers")
            << R"({"connection": "", "priority": "x", "stations": "bar"})" << QStringList{"b", "", "", "91a", "", ""}
            << R"({"id": "b", "connection": "system", "systemName": "", "name": "", "ip": "", "port": 9100, "label": "", "type": "",
                  "output": "custom", "stations": [], "location": "", "active": true, "auto": false, "cashDrawer": false,
                  "openDrawerOnPrint": false, "paper": "", "widthMm": null, "primaryDeviceId": "", "priority": 0,
                  "charset": "auto", "renderMode": "escpos", "driverFont": "Segoe UI"})";
    }
    void printerRebuild()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, texts);
        QFETCH(QString, saved);
        // Texts is filled by position, so each table row must give six texts in the order named at
        // the `texts` column.
        const PR::Texts typed{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
        const Json out = PR::rebuildRow(js(row.toUtf8().constData()), typed);
        QCOMPARE(out, js(saved.toUtf8().constData()));
        QStringList keys;
        // Key order is read off the saved object itself. Joined into one string, a missing, extra
        // or moved key shows in a single failure message.
        for (const auto &item : out.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys.join(','), QStringLiteral("id,connection,systemName,name,ip,port,label,type,output,stations,location,"
                                                "active,auto,cashDrawer,openDrawerOnPrint,paper,widthMm,primaryDeviceId,"
                                                "priority,charset,renderMode,driverFont"));
    }

    // The texts a load fills: the OS name falls back to `name`, the label to `type`, the port to 9100.
    void printerTexts()
    {
        // The numeric id 5 is turned into text for its field.
        QCOMPARE(PR::textsOf(js(R"({"id": 5, "name": "XP", "type": "Bar", "port": 9101})")),
                 (PR::Texts{"5", "XP", "", "9101", "Bar", ""}));
        // An OS name that is present but empty stays empty; the fallback to `name` is for a
        // missing key. A label that is set wins over `type`.
        QCOMPARE(PR::textsOf(js(R"({"systemName": "", "name": "XP", "label": "L", "type": "T"})")),
                 (PR::Texts{"", "", "", "9100", "L", ""}));
    }

    void printerVisibility_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("seen");
        QTest::newRow("kitchen right, kitchen row") << "kitchen_ticket" << QStringList{"printer.kitchen"} << true;
        QTest::newRow("kitchen right, receipt row") << "receipt" << QStringList{"printer.kitchen"} << false;
        QTest::newRow("cup label") << "cup_label" << QStringList{"printer.cup_label"} << true;
        // Holding several single-kind rights doesn't add up to seeing a custom row.
        QTest::newRow("custom needs manage") << "custom" << QStringList{"printer.kitchen", "printer.receipt"} << false;
        QTest::newRow("no output needs manage") << "" << QStringList{"printer.report"} << false;
        // The manage right covers even an output the rules have no name for.
        QTest::newRow("manage sees all") << "whatever" << QStringList{"printer.manage"} << true;
        QTest::newRow("no right") << "receipt" << QStringList{} << false;
    }
    void printerVisibility()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, rights);
        QFETCH(bool, seen);
        const PR::HasPermission has = [&](const QString &right) { return rights.contains(right); };
        Json row = Json::object();
        // An empty column leaves the key out altogether, so that row tests a missing output rather
        // than an empty text.
        if (!output.isEmpty())
            row["output"] = sstr(output);
        QCOMPARE(PR::canSeeRow(row, has), seen);
    }

    // Entries are tried in order: an earlier one naming the row's device and OS printer wins over a
    // later one with its id; the device and name match only both present.
    void printerLiveMatch_data()
    {
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("osName");
        QTest::addColumn<QString>("matched"); // the entry's `tag`, "" for none
        // The device entry stands before the id entry on purpose: a row that fits both shows which
        // of them is taken.
        const char *both = R"([{"tag": "dev", "device_id": "d1", "system_name": "XP"}, {"tag": "id", "id": "bep"}])";
        // Both entries fit this row, and the blanks round the typed texts are ignored in the
        // comparison.
        QTest::newRow("device and name first") << both << R"({"primaryDeviceId": "d1"})" << " bep " << " XP " << "dev";
        // The device is right but XP2 isn't XP, so the first entry is passed over and the second
        // one matches by id.
        QTest::newRow("id when the name differs") << both << R"({"primaryDeviceId": "d1"})" << "bep" << "XP2" << "id";
        // The row names no device, so the equal OS name isn't enough for the first entry.
        QTest::newRow("no device: id") << both << R"({})" << "bep" << "XP" << "id";
        // The entry's primaryDeviceId d2 hides its device_id d1, so the row's d1 finds nothing
        // although the names agree.
        QTest::newRow("primaryDeviceId before device_id")
            << R"([{"tag": "a", "primaryDeviceId": "d2", "device_id": "d1", "name": "XP"}])" << R"({"primaryDeviceId": "d1"})" << ""
            << "XP" << "";
        // Without this rule a new row whose id is still blank would take the status of an entry
        // with no id.
        QTest::newRow("empty id matches no empty id") << R"([{"tag": "a", "id": ""}])" << R"({})" << "" << "" << "";
        QTest::newRow("not objects skipped") << R"([1, "x", {"tag": "ok", "id": "b"}])" << R"({})" << "b" << "" << "ok";
        QTest::newRow("no list") << R"(null)" << R"({})" << "b" << "" << "";
    }
    void printerLiveMatch()
    {
        QFETCH(QString, statuses);
        QFETCH(QString, row);
        QFETCH(QString, id);
        QFETCH(QString, osName);
        QFETCH(QString, matched);
        PR::Texts texts;
        texts.id = id;
        texts.systemName = osName;
        const std::optional<Json> live = PR::livePrinter(js(statuses.toUtf8().constData()), js(row.toUtf8().constData()), texts);
        // No match gives a null QString, which compares equal to the empty text in the `matched`
        // column.
        QCOMPARE(live ? QString::fromStdString(live->value("tag", std::string())) : QString(), matched);
    }

    void printerPill_data()
    {
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        // The state is looked at before the online flag, so a printer that is reachable but in
        // trouble isn't shown as green.
        QTest::newRow("warn wins over online") << R"({"state": "warn", "online": true})" << "Cảnh báo" << CR::kAmber;
        QTest::newRow("online 1") << R"({"online": 1})" << "Kết nối" << CR::kGreen;
        // The state "error" has no wording of its own; being offline decides the pill.
        QTest::newRow("offline") << R"({"online": false, "state": "error"})" << "Mất kết nối" << CR::kRed;
        QTest::newRow("no entry") << "" << "Mất kết nối" << CR::kRed;
    }
    void printerPill()
    {
        QFETCH(QString, live);
        QFETCH(QString, text);
        QFETCH(QString, color);
        // An empty column stands for no entry and isn't parsed. The second branch is spelled out
        // as an optional so that both branches of the conditional have a common type.
        const std::optional<Json> entry = live.isEmpty() ? std::nullopt : std::optional<Json>(js(live.toUtf8().constData()));
        QCOMPARE(PR::statusPill(entry), (CR::Pill{text, color}));
    }

    void printerSummary()
    {
        QCOMPARE(PR::summary(js(R"({"connection": "lan", "output": "kitchen_ticket"})")), QStringLiteral("LAN · Phiếu bếp"));
        // An unlisted connection is shown as stored, but an unlisted output is left out along with
        // its separator.
        QCOMPARE(PR::summary(js(R"({"connection": "usb", "output": "fax"})")), QStringLiteral("usb"));
        // A missing connection reads as the OS printer, in line with rebuildRow, which saves it as
        // "system".
        QCOMPARE(PR::summary(js(R"({"output": "runner"})")), QStringLiteral("Máy OS · Chạy món"));
    }

    // A new row never takes an id another row has: removing the first of two added rows and adding
    // again used to give the remaining row's id.
    void printerNextId()
    {
        QCOMPARE(PR::nextId({}), QStringLiteral("printer_1"));
        // One row plus one would give printer_2, which is taken, so the answer is 3.
        QCOMPARE(PR::nextId({"printer_2"}), QStringLiteral("printer_3"));
        // Three rows plus one would give printer_4, also taken, so the answer is 5.
        QCOMPARE(PR::nextId({"bep", "printer_3", "printer_4"}), QStringLiteral("printer_5"));
        // Ids without a number still count as rows: two of them lead to 3, not to printer_1.
        QCOMPARE(PR::nextId({"a", "b"}), QStringLiteral("printer_3"));
    }

    void printerSaveProblem_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << QStringList{"bep", "bar"} << "";
        // Blanks alone count as no id, and the row number in the message starts at 1, so index 2
        // is reported as row 3.
        QTest::newRow("blank third") << QStringList{"a", "b", "  "} << "Vui lòng nhập ID cho dòng máy in thứ 3";
        // The message quotes the trimmed id and points at the later of the two rows, the one that
        // repeats it.
        QTest::newRow("same after trimming") << QStringList{"bep", " bep"} << "ID \"bep\" đã dùng cho dòng máy in khác (dòng thứ 2)";
        // An empty list is no problem, so the last printer can be removed and the list still
        // saved.
        QTest::newRow("none") << QStringList{} << "";
    }
    void printerSaveProblem()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, problem);
        QCOMPARE(PR::saveProblem(ids).value_or(QString()), problem);
    }

    // The chooser lists every printer an agent reports, offline ones said so, valued by the name alone.
    void printerChooser()
    {
        const Json printers = js(R"J([{"name": "XP-58", "device_name": "Bar", "online": false}, {"name": "PDF"}, 3])J");
        const QVariantList rows = PR::chooserRows(printers);
        // The bare number 3 isn't an object and is skipped, which leaves two rows from three
        // entries.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap(), (QVariantMap{{"name", "XP-58"}, {"detail", "Bar · đang offline"}, {"offline", true}}));
        // With no device name the detail is the state alone, and a missing online flag counts as
        // ready, not offline.
        QCOMPARE(rows.at(1).toMap(), (QVariantMap{{"name", "PDF"}, {"detail", "đang sẵn sàng"}, {"offline", false}}));
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include has to come
// after the class, because Q_OBJECT is used in a .cpp file and the generated code needs the full
// definition.
QTEST_GUILESS_MAIN(TestConnectionsRules)
#include "tst_connections_rules.moc"
