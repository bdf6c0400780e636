// The label rules of the connections section: the server and internet pills with their ping bands,
// nothing measured shown as nothing, device and role names, connection addresses, print job rows, and
// the card terminal's fields and port.
// ctest-env: TZ=UTC
#include "connections_rules.h"
#include "support/json_test_util.h"

#include <QtTest/QTest>

using testjson::js;
namespace CR = ConnectionsRules;

class TestConnectionsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverProbe_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::newRow("fast") << R"({"ok": true, "durationMs": 119})" << "OK · 119ms · Nhanh" << CR::kGreen;
        QTest::newRow("normal from 120") << R"({"ok": true, "durationMs": 120})" << "OK · 120ms · Bình thường" << CR::kAmber;
        QTest::newRow("normal to 399") << R"({"ok": true, "durationMs": 399})" << "OK · 399ms · Bình thường" << CR::kAmber;
        QTest::newRow("slow from 400") << R"({"ok": true, "durationMs": 400})" << "OK · 400ms · Chậm" << CR::kRed;
        QTest::newRow("timed out")
            << R"({"ok": false, "statusCode": 0, "exceptionType": "TimeoutException"})" << "Mất kết nối · TimeoutException" << CR::kRed;
        QTest::newRow("no reply, no type") << R"({"ok": false, "statusCode": 0, "exceptionType": ""})" << "Mất kết nối" << CR::kRed;
        QTest::newRow("HTTP 503") << R"({"ok": false, "statusCode": 503})" << "Server lỗi (HTTP 503)" << CR::kRed;
    }
    void serverProbe()
    {
        QFETCH(QString, probe);
        QFETCH(QString, text);
        QFETCH(QString, color);
        QCOMPARE(CR::apiPill(js(probe.toUtf8().constData())), (CR::Pill{text, color}));
    }

    // A status that was never read (not yet, or the read failed) says nothing was measured, in grey:
    // never "no internet" nor the storage defaults as if the server had told them.
    void statusViews()
    {
        QCOMPARE(CR::internetPill(std::nullopt, true), (CR::Pill{"Đang đo…", CR::kAmber}));
        QCOMPARE(CR::internetPill(std::nullopt, false), (CR::Pill{"—", CR::kGrey}));
        QCOMPARE(CR::storagePills(std::nullopt), (QList<CR::Pill>(3, CR::Pill{"—", CR::kGrey})));
        QCOMPARE(CR::serverIpsText(Json::object()), QStringLiteral("—"));

        QCOMPARE(CR::internetPill(js(R"({"internet": 1, "internetCheck": {"latency_ms": 35.7}})"), false),
                 (CR::Pill{"OK · 35ms", CR::kGreen}));
        QCOMPARE(CR::internetPill(js(R"({"internet": false})"), true), (CR::Pill{"Không ra được internet", CR::kRed}));
        // A reply without storage keys: the server's defaults.
        QCOMPARE(CR::storagePills(js(R"({"storage": {"database": "", "realtime": null}})")),
                 (QList<CR::Pill>{{"SQLite · WAL mode", CR::kGreen}, {"Socket.IO", CR::kGreen}, {"Permanent JSON", CR::kGreen}}));
        QCOMPARE(CR::storagePills(js(R"({"storage": {"database": "Postgres", "databaseMode": "sync", "longTerm": "S3"}})")).first().text,
                 QStringLiteral("Postgres · sync mode"));
        QCOMPARE(CR::serverIpsText(js(R"({"serverIps": ["192.168.1.5", "", "10.0.0.2"]})")), QStringLiteral("192.168.1.5, 10.0.0.2"));
        QCOMPARE(CR::endpointText(js(R"({"target": "127.0.0.1:8080"})")), QStringLiteral("127.0.0.1:8080/health"));
        QCOMPARE(CR::endpointText(Json::object()), QStringLiteral("—"));
    }

    void connectionRows_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("mapped IPv4, user with role")
            << R"({"device": "pos", "user_name": "Lan", "user_role": "cashier", "ip": "::ffff:192.168.1.20", "connectedAt": "2026-12-14T08:00:00Z"})"
            << "Lan · Thu ngân" << "POS nhà hàng · 192.168.1.20 · kết nối 14/12/2026 15:00";
        QTest::newRow("loopback v6, owner") << R"({"device": "admin", "user_name": "An", "user_role": "owner", "ip": "::1"})"
                                             << "An · Admin" << "Bảng quản lý · localhost";
        QTest::newRow("loopback v4, user only") << R"({"device": "kds", "user_name": "Bếp 1", "ip": "127.0.0.1", "connectedAt": "bad"})"
                                                 << "Bếp 1" << "Màn bếp (KDS) · localhost";
        QTest::newRow("unknown device, no user") << R"({"device": "unknown"})" << "Thiết bị" << "Thiết bị";
        QTest::newRow("own device name, own role") << R"({"device": "kiosk-2", "user_name": "Vy", "user_role": "waiter"})"
                                                    << "Vy · waiter" << "kiosk-2";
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
        QTest::newRow("kitchen ticket, registry label")
            << R"({"type": "kitchen_ticket", "title": "Bàn 5", "printer": "p1", "status": "printed", "created_at": "2026-12-14T01:02:00Z"})"
            << "Phiếu bếp · Bàn 5" << "Bếp nóng · 14/12/2026 08:02" << "Đã in" << CR::kGreen;
        QTest::newRow("no type, unlabelled printer") << R"({"type": "", "printer": "p2", "status": "queued"})"
                                                     << "In" << "p2" << "Chờ in" << CR::kAmber;
        QTest::newRow("own type, other status") << R"({"type": "sticker", "title": "x", "status": "claimed"})"
                                                << "sticker · x" << "" << "claimed" << CR::kGrey;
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
        const QStringList defaults{"auto", "vcb", "", "127.0.0.1", "25000"};
        QTest::newRow("no payment") << R"({"shift": {}})" << defaults << true;
        QTest::newRow("card terminal not a map") << R"({"payment": {"cardTerminal": "vcb"}})" << defaults << true;
        QTest::newRow("empty texts take defaults")
            << R"({"payment": {"cardTerminal": {"mode": "", "provider": "", "ip": "", "port": "", "autoPrint": null}}})" << defaults << true;
        QTest::newRow("stored") << R"({"payment": {"cardTerminal": {"mode": "manual", "provider": "bidv", "terminalName": "Quầy 1", "ip": "10.0.0.9", "port": 9100, "autoPrint": 0}}})"
                                << QStringList{"manual", "bidv", "Quầy 1", "10.0.0.9", "9100"} << false;
        QTest::newRow("odd mode kept, autoPrint text 1")
            << R"({"payment": {"cardTerminal": {"mode": "sometimes", "autoPrint": "1"}}})"
            << QStringList{"sometimes", "vcb", "", "127.0.0.1", "25000"} << true;
        QTest::newRow("autoPrint false") << R"({"payment": {"cardTerminal": {"autoPrint": false}}})" << defaults << false;
        QTest::newRow("autoPrint other text") << R"({"payment": {"cardTerminal": {"autoPrint": "yes"}}})" << defaults << false;
    }
    void cardTerminalFields()
    {
        QFETCH(QString, ops);
        QFETCH(QStringList, fields);
        QFETCH(bool, autoPrint);
        const CR::CardTerminal c = CR::readCardTerminal(js(ops.toUtf8().constData()));
        QCOMPARE((QStringList{c.mode, c.provider, c.terminalName, c.ip, c.port}), fields);
        QCOMPARE(c.autoPrint, autoPrint);
    }

    // A port that is no port is refused rather than quietly saved as 25000; an empty field is the default.
    void portToSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: refused
        QTest::newRow("empty") << "" << 25000;
        QTest::newRow("blanks around") << " 9100 " << 9100;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("blank inside") << "91 00" << -1;
        QTest::newRow("sign") << "+9100" << -1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too large") << "65536" << -1;
        QTest::newRow("largest") << "65535" << 65535;
        QTest::newRow("other digits") << "٩١٠٠" << -1;
    }
    void portToSave()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(CR::portToSave(text).value_or(-1), port);
    }
};

QTEST_GUILESS_MAIN(TestConnectionsRules)
#include "tst_connections_rules.moc"
