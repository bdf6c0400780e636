// ctest-label: integration
// A retail order held by the server, through the sandbox: creation, commands (ids, the refusal while
// read-only, one at a time), the four known conflict codes and an unknown one, heartbeat, reload,
// order events, takeover and release; and the client side of the order: its snapshot rendered
// (fallbacks included) and the commands' payloads.
#include "api_client.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/retail_canonical.h"
#include "services/retail_order_session.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// A session to drive, made by the real create call.
std::unique_ptr<RetailOrderSession> orderSessionCreate(ApiService &api, const QString &device)
{
    // `create` hands over a raw pointer that the caller owns, so it is wrapped at once. The order
    // is really made in the sandbox and stands at revision 1 with a lease token.
    return std::unique_ptr<RetailOrderSession>(
        runTask(RetailOrderSession::create(api, device, QStringLiteral("sala"), device)));
}

// The one place that spells the order's route. The same string is used to script replies, delay
// routes and look up logged requests, so they cannot drift apart.
QString orderSessionPath(const RetailOrderSession &s, const char *tail = "")
{
    return QStringLiteral("/api/retail/orders/") + s.orderId() + QLatin1String(tail);
}

// A 409 with a code, as the server answers a refused command.
void orderSessionScriptCode(const char *method, const QString &path, const char *code, int status = 409)
{
    // The `error` text reappears in the tests as the exception's message or as the lock reason,
    // while `code` is what the session decides on.
    Json body = Json::object();
    body["error"] = std::string("refused: ") + code;
    body["code"] = code;
    sandbox::scriptReply(method, path, body, 0, status);
}

} // namespace

class TestRetailOrderSession : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    int gets(const RetailOrderSession &s) const { return int(sandbox::logged("GET", orderSessionPath(s)).size()); }
    // Counts what reached the sandbox since the log was last cleared, which is how the tests tell
    // a command refused locally from one refused by the server.
    int commands(const RetailOrderSession &s) const
    {
        return int(sandbox::logged("POST", orderSessionPath(s, "/command")).size());
    }
    // Sends one piece without a lot. The result is false when the session is read-only, when
    // another command is running or when the server answers with a known conflict code; an unknown
    // failure comes out as an ApiException.
    bool add(RetailOrderSession &s, const char *sku = "sku-coca")
    {
        return runTask(s.applyCommand(QStringLiteral("ADD_LINE"),
                                      RetailCanonical::addLinePayload(QLatin1String(sku), std::nullopt)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }

    // Each test starts with a fresh sandbox and sign-in, so revisions, order numbers and request
    // counts can be written as plain constants.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox();
        // Leaves the sign-in's own requests out of the counts the tests make.
        sandbox::clearRequests();
    }

    void cleanupTestCase() { releaseSignIn(); }

    // ---- Rendering and payloads (no server)

    void render_data()
    {
        // The snapshot goes in as JSON text and the outcome comes back as one flat string, so a
        // row shows every field at once and a mismatch prints whole.
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("expected");
        // expected: "lineId|sku|qty|unitPrice|lineTotal|lot|override|promoLabel|promoAmount|hasPromo" per line,
        // then "= subtotal discount lineDiscount orderDiscount total items"
        QTest::newRow("empty snapshot") << "{}" << "= 0 0 0 0 0 0";
        // The label " KM " is trimmed and wins over the name. The totals are taken as given: 2000
        // less 300 is 1700, and the item count is the sum of quantities, here 2.
        QTest::newRow("full line and totals")
            << R"({"priced_lines":[{"line_id":"l1","sku_id":"s1","name":"A","unit":"gói","qty":2,"unit_price":1000,
                  "line_total":1800,"lot_id":"lot-1","price_override":900,"promo":{"label":" KM ","name":"x","amount":200}}],
                  "pricing":{"subtotal":2000,"discount":300,"lineDiscount":200,"orderDiscount":100,"total":1700}})"
            << "l1|s1|2|1000|1800|lot-1|900|KM|200|1 = 2000 300 200 100 1700 2";
        // A price sent as text is still read: 3 times "1500" is 4500. The totals stay 0 because
        // they come from `pricing` alone and are not summed from the lines, while the item count
        // is still 3.
        QTest::newRow("missing line total is qty times price, no promo")
            << R"({"priced_lines":[{"sku_id":"s1","qty":3,"unit_price":"1500"}]})"
            << "-|s1|3|1500|4500|-|-||0|0 = 0 0 0 0 0 3";
        // A numeric line id becomes the text 7 and the quantity "2" is read as a number. Either a
        // name or an amount is enough for `hasPromo`, so both lines end in 1, and the items are 2
        // plus 1.
        QTest::newRow("label empty: the trimmed name; an amount alone is a promo")
            << R"({"priced_lines":[{"line_id":7,"qty":"2","unit_price":10,"promo":{"label":"","name":" Tết "}},
                                   {"line_id":"b","qty":1,"unit_price":5,"promo":{"amount":"3"}}]})"
            << "7|s|2|10|20|-|-|Tết|0|1 ; b|s|1|5|5|-|-||3|1 = 0 0 0 0 0 3";
        // Three of the four entries are dropped without failing the rest. "12.5" is readable text
        // and kept, while "abc" turns into 0.
        QTest::newRow("entries that are not objects are skipped; unreadable totals are 0")
            << R"({"priced_lines":[1,"x",null,{"line_id":"a","qty":1,"unit_price":1}],"pricing":{"subtotal":"12.5","total":"abc"}})"
            << "a|s|1|1|1|-|-||0|0 = 12.5 0 0 0 0 1";
    }

    void render()
    {
        QFETCH(QString, snapshot);
        QFETCH(QString, expected);
        // Parsing without exceptions gives a discarded value on bad JSON, so a mistyped row fails
        // on the next check and not as a wrong rendering.
        const Json parsed = Json::parse(snapshot.toStdString(), nullptr, false);
        QVERIFY(!parsed.is_discarded());
        const CanonicalRender r = RetailCanonical::render(parsed);
        QStringList lines;
        for (const CanonicalLine &l : r.lines) {
            // Missing optionals print as "-" and an empty SKU as "s", so that each line keeps its
            // ten fields and an absent value can be told from an empty label or a zero.
            lines << QStringList{l.lineId.value_or(QStringLiteral("-")),
                                 l.skuId.isEmpty() ? QStringLiteral("s") : l.skuId,
                                 QString::number(l.qty),
                                 QString::number(l.unitPrice),
                                 QString::number(l.lineTotal),
                                 l.lotId.value_or(QStringLiteral("-")),
                                 l.priceOverride ? QString::number(*l.priceOverride) : QStringLiteral("-"),
                                 l.promoLabel,
                                 QString::number(l.promoAmount),
                                 QString::number(int(l.hasPromo()))}
                         .join(u'|');
        }
        // `arg` prints a double with six significant digits, so an expected total of a million
        // would have to be written 1e+06. The rows keep to smaller amounts.
        const QString totals = QStringLiteral("= %1 %2 %3 %4 %5 %6")
                                   .arg(r.subtotal)
                                   .arg(r.discount)
                                   .arg(r.lineDiscount)
                                   .arg(r.orderDiscount)
                                   .arg(r.total)
                                   .arg(r.itemCount());
        // The parentheses matter: the space before "=" belongs to the lines, so an empty order
        // gives the totals alone.
        QCOMPARE((lines.isEmpty() ? QString() : lines.join(QStringLiteral(" ; ")) + u' ') + totals, expected);
        QCOMPARE(r.isEmpty(), r.lines.isEmpty());
    }

    // The dumped text is compared, so key order and number form count as well as the values. A
    // missing lot leaves its key out, whereas a missing customer is sent as an explicit null, and
    // a quantity of 0 goes through as it is.
    void payloads()
    {
        QCOMPARE(RetailCanonical::addLinePayload(QStringLiteral("s1"), std::nullopt).dump(),
                 std::string(R"({"sku_id":"s1","qty":1})"));
        QCOMPARE(RetailCanonical::addLinePayload(QStringLiteral("s1"), QStringLiteral("lot-1")).dump(),
                 std::string(R"({"sku_id":"s1","qty":1,"lot_id":"lot-1"})"));
        QCOMPARE(RetailCanonical::changeQtyPayload(QStringLiteral("l1"), 0).dump(), std::string(R"({"line_id":"l1","qty":0})"));
        QCOMPARE(RetailCanonical::setManualDiscountPayload(20000).dump(), std::string(R"({"manual_discount":20000})"));
        QCOMPARE(RetailCanonical::setCustomerPayload(std::nullopt).dump(), std::string(R"({"customer":null})"));
        QCOMPARE(RetailCanonical::removePromotionPayload().dump(), std::string("{}"));
    }

    // The number is padded to at least two digits and is not cut when longer: 3 gives 03, 123
    // stays 123.
    void label_data()
    {
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("label");
        QTest::newRow("3") << qint64(3) << QStringLiteral("Hóa đơn 03");
        QTest::newRow("12") << qint64(12) << QStringLiteral("Hóa đơn 12");
        QTest::newRow("123") << qint64(123) << QStringLiteral("Hóa đơn 123");
    }

    void label()
    {
        QFETCH(qint64, sequence);
        QFETCH(QString, label);
        RetailOrderSession::Fields f;
        f.displaySequence = sequence;
        // Built straight from fields, so no order is created on the server for this.
        RetailOrderSession s(*m_api, QStringLiteral("rt1"), f);
        QCOMPARE(s.label(), label);
    }

    // A reply adopts what it carries and keeps what it lacks.
    void adoptKeepsWhatTheReplyLacks()
    {
        RetailOrderSession::Fields f;
        f.revision = 4;
        f.status = QStringLiteral("open");
        f.snapshot = Json{{"note", "old"}};
        RetailOrderSession s(*m_api, QStringLiteral("rt1"), f);
        // Carries no revision or status, and its snapshot is text and not an object, so all three
        // old values have to survive.
        s.adopt(Json{{"snapshot", "not an object"}});
        QCOMPARE(s.revision(), 4);
        QCOMPARE(s.status(), QStringLiteral("open"));
        QCOMPARE(s.snapshot().dump(), std::string(R"({"note":"old"})"));
        // The revision is accepted as text too: "7" becomes 7.
        s.adopt(Json{{"revision", "7"}, {"status", "checking"}, {"snapshot", Json{{"note", "new"}}}});
        QCOMPARE(s.revision(), 7);
        QCOMPARE(s.status(), QStringLiteral("checking"));
        // An order in `checking` can still be edited; the status by itself does not lock it.
        QVERIFY(!s.readOnly());
        // `void` both locks and finishes the order, and the revision stays 7 because this reply
        // has none.
        s.adopt(Json{{"status", "void"}});
        QVERIFY(s.readOnly());
        QVERIFY(s.finished());
        QCOMPARE(s.revision(), 7);
    }

    // ---- Against the server

    void createAndCommands()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt100"));
        QVERIFY(s->orderId().startsWith(QStringLiteral("ro-")));
        QCOMPARE(s->revision(), 1);
        QCOMPARE(s->status(), QStringLiteral("open"));
        // The token is what later commands, heartbeats and the release identify themselves with.
        QVERIFY(!s->leaseToken().isEmpty());
        QCOMPARE(s->label(), QStringLiteral("Hóa đơn 01"));
        QVERIFY(!s->readOnly() && !s->lockReason());

        QSignalSpy changed(s.get(), &RetailOrderSession::changed);
        QVERIFY(add(*s));
        QVERIFY(add(*s, "sku-cf-hat-250"));
        // Creation is revision 1 and each accepted command adds one, so two lines lead to 3.
        QCOMPARE(s->revision(), 3);
        // Only a lower bound: each command must announce itself at least once, and further signals
        // do no harm.
        QVERIFY(changed.count() >= 2);
        const CanonicalRender r = RetailCanonical::render(s->snapshot());
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.total, 135000.0);

        // Ids: device, microseconds, number; each command its own, with the revision and token it saw.
        const QList<Json> sent = sandbox::logged("POST", orderSessionPath(*s, "/command"));
        QCOMPARE(sent.size(), 2);
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            const Json body = sandbox::bodyOf(sent[i]);
            const QStringList parts = qstr(body["command_id"].get<std::string>()).split(u'_');
            QCOMPARE(parts.size(), 3);
            QCOMPARE(parts[0], QStringLiteral("rt100"));
            // Microseconds since 1970 take 16 digits where milliseconds take 13, so the length
            // shows that the finer clock is used.
            QVERIFY2(parts[1].size() >= 16, qPrintable(parts[1]));
            QCOMPARE(parts[2], QString::number(i));
            // The first command was sent on revision 1 and the second on 2, which shows that the
            // session took over the first reply before sending again.
            QCOMPARE(body["expected_revision"].get<int>(), i + 1);
            QCOMPARE(qstr(body["lease_token"].get<std::string>()), s->leaseToken());
            QCOMPARE(body["device"].get<std::string>(), std::string("rt100"));
        }
        // Holds the next number to use: 0 and 1 are spent.
        QCOMPARE(s->commandSeq(), 2);
    }

    void oneCommandAtATime()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt101"));
        // Keeps the first command on its way long enough for the second press to fall inside it.
        sandbox::delayRoute("POST", orderSessionPath(*s, "/command"), 400);
        bool firstDone = false;
        bool first = false;
        const Json payload = RetailCanonical::addLinePayload(QStringLiteral("sku-coca"), std::nullopt);
        // Named, so that its captures outlive the coroutine.
        auto body = [&]() -> QCoro::Task<> {
            // A QCoro task starts running when it is called, so the command is already under way
            // when `body()` comes back to the test.
            auto sending = s->applyCommand(QStringLiteral("ADD_LINE"), payload);
            first = co_await sending;
            firstDone = true;
        };
        auto running = body();
        // The flag has to be up before the coroutine first suspends; otherwise a quick second
        // press would slip through.
        QVERIFY(s->commandRunning());
        // The second press while the first travels: nothing sent, no number used, the first not lost.
        QVERIFY(!add(*s, "sku-keo-dua"));
        QCOMPARE(s->commandSeq(), 1);
        // Spins the event loop so that the delayed reply can arrive and resume the coroutine.
        QTRY_VERIFY(firstDone);
        QVERIFY(first);
        QVERIFY(!s->commandRunning());
        // One request and one step of the revision, from 1 to 2, confirm that the second press
        // left no trace on the server.
        QCOMPARE(commands(*s), 1);
        QCOMPARE(s->revision(), 2);
    }

    void knownCodes()
    {
        // The server's real conflict: another writer moved the order on.
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt102"));
        // Goes past the session through the plain API with the same device and lease token, so the
        // revision is the only thing that differs: the server moves to 2 while the session still
        // expects 1.
        const Json other = runTask(m_api->retail().retailOrderCommand(
            s->orderId(), QStringLiteral("ADD_LINE"), QStringLiteral("other_1_0"), QStringLiteral("rt102"), 1,
            s->leaseToken(), RetailCanonical::addLinePayload(QStringLiteral("sku-coca"), std::nullopt)));
        QCOMPARE(other["revision"].get<int>(), 2);
        // The conflict is settled inside the session: the command returns false, the order is read
        // once and stays editable. The refused line is not sent again by itself.
        QVERIFY(!add(*s));
        QCOMPARE(gets(*s), 1);
        QVERIFY(!s->readOnly());
        QCOMPARE(s->revision(), 2);
        // The one line is the other writer's; the refused one is not in the order.
        QCOMPARE(RetailCanonical::render(s->snapshot()).lines.size(), 1);
        // The cashier repeats it on the new revision.
        QVERIFY(add(*s, "sku-keo-dua"));

        // Finalized: finished as paid, nothing more asked.
        sandbox::clearRequests();
        // The code is scripted, so the sandbox's order is not really paid; what is tested is how
        // the session reacts to the answer.
        orderSessionScriptCode("POST", orderSessionPath(*s, "/command"), "ORDER_FINALIZED");
        QVERIFY(!add(*s));
        QVERIFY(s->readOnly() && s->finished());
        QCOMPARE(s->status(), QStringLiteral("paid"));
        QCOMPARE(s->lockReason().value_or(QString()), QStringLiteral("Hóa đơn đã thanh toán"));
        // The command is the only request, so this code causes no reload, unlike the revision
        // conflict above.
        QCOMPARE(sandbox::requestLines().size(), 1);
        // Read-only: nothing sent, no number used.
        const qint64 seq = s->commandSeq();
        QVERIFY(!add(*s));
        QCOMPARE(s->commandSeq(), seq);
        QCOMPARE(commands(*s), 1);

        // Checking out elsewhere: locked, not finished.
        auto t = orderSessionCreate(*m_api, QStringLiteral("rt103"));
        // Needs a new order, since the first session is read-only and would send nothing.
        orderSessionScriptCode("POST", orderSessionPath(*t, "/command"), "ORDER_ALREADY_CHECKING_OUT");
        QVERIFY(!add(*t));
        QVERIFY(t->readOnly() && !t->finished());
        QCOMPARE(t->lockReason().value_or(QString()), QStringLiteral("Đơn đang thanh toán ở thiết bị khác"));
    }

    void leaseLostOnACommandAndOnTheHeartbeat()
    {
        auto a = orderSessionCreate(*m_api, QStringLiteral("rt104"));
        QVERIFY(add(*a));
        // Device B starts with the order id and revision only, without a token or snapshot, as a
        // device that has just heard of the order. Revision 2 is the creation plus A's one line.
        RetailOrderSession b(*m_api, QStringLiteral("rt105"), RetailOrderSession::fieldsOf(Json{
                                                                  {"order_id", sstr(a->orderId())}, {"revision", 2}}));
        QVERIFY(runTask(b.takeover()));
        QVERIFY(!b.readOnly());
        // B began without a snapshot, so the line seen here came with the takeover.
        QCOMPARE(RetailCanonical::render(b.snapshot()).lines.size(), 1);

        // A's command: locked with its reason, and the order read again.
        const int before = gets(*a);
        // A still holds the token from before the takeover and does not know it is out of date;
        // the refused command is how it finds out.
        QVERIFY(!add(*a));
        QVERIFY(a->readOnly() && !a->finished());
        QCOMPARE(a->lockReason().value_or(QString()), QStringLiteral("Quyền sửa đã bị thiết bị khác tiếp quản"));
        QCOMPARE(gets(*a), before + 1);
        // Read-only: no heartbeat either.
        runTask(a->heartbeat());
        QCOMPARE(sandbox::logged("POST", orderSessionPath(*a, "/lease/heartbeat")).size(), 0);

        // A takes it back; B learns it from its heartbeat.
        QVERIFY(runTask(a->takeover()));
        // A takeover that succeeds clears the old lock reason as well as the read-only state.
        QVERIFY(!a->readOnly() && !a->lockReason());
        // The heartbeat returns nothing and does not throw here: a lost lease shows only in the
        // session's state, with a different reason text from the one a command gives.
        runTask(b.heartbeat());
        QVERIFY(b.readOnly());
        QCOMPARE(b.lockReason().value_or(QString()), QStringLiteral("Mất quyền sửa"));
        QVERIFY(add(*a, "sku-keo-dua"));

        // Any other heartbeat failure leaves the holder editable.
        orderSessionScriptCode("POST", orderSessionPath(*a, "/lease/heartbeat"), "SERVER_BUSY", 503);
        runTask(a->heartbeat());
        QVERIFY(!a->readOnly());
        runTask(a->heartbeat());
        QVERIFY(!a->readOnly());
    }

    void unknownFailuresReachTheCaller()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt106"));
        // A copy taken beforehand, to show that a failed command leaves the rendered order as it
        // was.
        const Json snapshot = s->snapshot();
        // As a command's code, not-found is not one of the four.
        for (const char *code : {"ORDER_NOT_FOUND", "SOMETHING_ELSE"}) {
            // The order itself exists. The same not-found answer locks the session when it comes
            // from a reload, but as the answer to a command it is passed on as an error.
            orderSessionScriptCode("POST", orderSessionPath(*s, "/command"), code, 404);
            bool thrown = false;
            try {
                // The exception travels out of the coroutine through `runTask`, so the return
                // value is not reached.
                add(*s);
            } catch (const ApiException &e) {
                thrown = true;
                QCOMPARE(e.message, QStringLiteral("refused: ") + QLatin1String(code));
            }
            QVERIFY(thrown);
            // The running flag must be cleared on the exception path too, or every later command
            // would be refused as a second press.
            QVERIFY(!s->readOnly() && !s->commandRunning());
            QCOMPARE(s->revision(), 1);
            QCOMPARE(s->snapshot(), snapshot);
        }
        QCOMPARE(gets(*s), 0);
        // Failed commands spend their numbers as well, so the next command does not repeat an id
        // the server may have seen.
        QCOMPARE(s->commandSeq(), 2);
    }

    void reloadFailures()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt107"));
        QSignalSpy changed(s.get(), &RetailOrderSession::changed);
        // A failing server does not prove the order is gone, so the session stays editable, yet it
        // still signals `changed` once.
        orderSessionScriptCode("GET", orderSessionPath(*s), "BROKEN", 500);
        runTask(s->reloadCanonical());
        QVERIFY(!s->readOnly());
        QCOMPARE(changed.count(), 1);

        // The sandbox has no such order, so this reload meets its own not-found answer. The
        // session is locked but not finished, as nothing says the order was paid or voided.
        RetailOrderSession gone(*m_api, QStringLiteral("rt107"),
                                RetailOrderSession::fieldsOf(Json{{"order_id", "ro-404"}, {"revision", 3}}));
        runTask(gone.reloadCanonical());
        QVERIFY(gone.readOnly() && !gone.finished());
        QCOMPARE(gone.lockReason().value_or(QString()), QStringLiteral("Đơn không còn trên hệ thống"));
    }

    // Each row runs against a session at revision 4, so 5 and 9 are news and 4 is not.
    void serverEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("payload");  // %1: the order id, %2: this device
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QString>("reason");   // "-" stays editable
        QTest::newRow("newer revision reloads") << "order.changed" << R"({"order_id":"%1","revision":5})" << 1 << "-";
        QTest::newRow("same revision ignored") << "order.changed" << R"({"order_id":"%1","revision":4})" << 0 << "-";
        QTest::newRow("no revision ignored") << "order.changed" << R"({"order_id":"%1"})" << 0 << "-";
        // The order id may come under `resource` in place of `order_id`, and the revision may be
        // text.
        QTest::newRow("matched by resource") << "order.changed" << R"({"resource":"%1","revision":"9"})" << 1 << "-";
        QTest::newRow("another order ignored") << "order.paid" << R"({"order_id":"ro-x"})" << 0 << "-";
        QTest::newRow("revoked for another device ignored")
            << "order.lease.revoked" << R"({"order_id":"%1","revoked_device":"rt-other"})" << 0 << "-";
        // Losing the lease both locks the session and reads the order once, so the screen shows
        // what the new holder has.
        QTest::newRow("revoked for this device")
            << "order.lease.revoked" << R"({"order_id":"%1","revoked_device":"%2"})" << 1
            << "Quyền sửa đã bị tiếp quản";
        // Paid is final, so the session locks and finishes without reading the order again.
        QTest::newRow("paid elsewhere") << "order.paid" << R"({"order_id":"%1"})" << 0
                                        << "Hóa đơn đã được thanh toán trên thiết bị khác";
        // A much newer revision changes nothing when the event's name is not one the session acts
        // on.
        QTest::newRow("other event") << "order.updated" << R"({"order_id":"%1","revision":99})" << 0 << "-";
    }

    void serverEvents()
    {
        QFETCH(QString, event);
        QFETCH(QString, payload);
        QFETCH(int, reloads);
        QFETCH(QString, reason);
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt108"));
        // Revision 4 on the server and here.
        for (int i = 0; i < 3; ++i)
            QVERIFY(add(*s));
        // One for the creation and three for the added lines. The revisions in the rows depend on
        // this number.
        QCOMPARE(s->revision(), 4);
        // Both placeholders are filled in one call; rows that lack one or both keep the rest of
        // their text.
        const Json parsed = Json::parse(payload.arg(s->orderId(), s->device()).toStdString(), nullptr, false);
        runTask(s->onServerEvent(event, parsed));
        // Creating the order and adding lines read nothing back with GET, so this counts the
        // reloads caused by the event alone.
        QCOMPARE(gets(*s), reloads);
        QCOMPARE(s->readOnly(), reason != u"-");
        if (reason != u"-")
            QCOMPARE(s->lockReason().value_or(QString()), reason);
        // Only the paid event for this very order finishes it; the paid event for another order
        // has "-" as its reason and must not.
        QCOMPARE(s->finished(), event == u"order.paid" && reason != u"-");
    }

    void takeoverFailsOnAPaidOrder()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt109"));
        orderSessionScriptCode("POST", orderSessionPath(*s, "/lease/takeover"), "ORDER_FINALIZED");
        // A refused takeover is reported as false and not thrown, and the server's own message
        // becomes the lock reason.
        QVERIFY(!runTask(s->takeover()));
        QCOMPARE(s->lockReason().value_or(QString()), QStringLiteral("refused: ORDER_FINALIZED"));
        // Taken over, then the reload finds the order gone: not editable after all.
        RetailOrderSession gone(*m_api, QStringLiteral("rt109"), RetailOrderSession::fieldsOf(Json{{"order_id", "ro-404"}}));
        // The takeover itself is scripted to succeed for an order the sandbox does not have, so
        // the failure can come only from the read that follows. This proves that a token alone
        // does not make the session editable.
        sandbox::scriptReply("POST", QStringLiteral("/api/retail/orders/ro-404/lease/takeover"), Json{{"lease_token", "t"}});
        QVERIFY(!runTask(gone.takeover()));
        QVERIFY(gone.readOnly());
    }

    void releaseGivesTheLeaseBackAndNeverFails()
    {
        auto s = orderSessionCreate(*m_api, QStringLiteral("rt110"));
        // Started without waiting for an outcome, so the request is polled for below.
        s->release();
        QTRY_COMPARE(sandbox::logged("POST", orderSessionPath(*s, "/lease/release")).size(), 1);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", orderSessionPath(*s, "/lease/release")).first());
        QCOMPARE(qstr(body["lease_token"].get<std::string>()), s->leaseToken());
        // The read is repeated on each try until the server shows no lease, since the request can
        // be logged a moment before its effect is seen.
        QTRY_VERIFY(runTask(m_api->retail().getRetailOrder(s->orderId()))["lease"].is_null());
        // A second release is refused by the server and swallowed; the session is not changed.
        s->release();
        QTRY_COMPARE(sandbox::logged("POST", orderSessionPath(*s, "/lease/release")).size(), 2);
        // Releasing does not lock the session locally, even after the server's refusal.
        QVERIFY(!s->readOnly());
        // The session may go before the reply comes.
        auto t = orderSessionCreate(*m_api, QStringLiteral("rt111"));
        // Kept in a variable because the session that knows the order id is gone before the last
        // check.
        const QString path = orderSessionPath(*t, "/lease/release");
        // Holds the reply back so that it arrives after the session is destroyed; the code
        // handling it must then not touch the session.
        sandbox::delayRoute("POST", path, 200);
        t->release();
        t.reset();
        // The release still reaches the server, so closing an order does not leave its lease
        // behind.
        QTRY_COMPARE(sandbox::logged("POST", path).size(), 1);
    }
};

// Supplies `main` with an application object and its event loop, which the tasks and the polling
// checks above rely on.
QTEST_MAIN(TestRetailOrderSession)
#include "tst_retail_order_session.moc"
