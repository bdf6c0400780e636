// ctest-label: integration
// Back-office replies shaped beyond a plain map or list, the refusals that make no request, the
// partial settings save, the language in report and status queries, failures of operations that
// return nothing or bytes, and the time-outs of the tax-code lookup and the client error report.
#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api/database_api.h"
#include "services/api/documents_api.h"
#include "services/api/management_api.h"
#include "services/api/omni_api.h"
#include "services/api/online_api.h"
#include "services/api/purchase_api.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "support/sandbox.h"

#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

#include <functional>
#include <typeinfo>

namespace {

using JsonCall = std::function<QCoro::Task<Json>(ApiService &)>;
using ByteCall = std::function<QCoro::Task<QByteArray>(ApiService &)>;
using VoidCall = std::function<QCoro::Task<>(ApiService &)>;

// The outcome of one call: its value, or the failure it ended with.
template<typename T>
struct Outcome {
    // Stays default-constructed when the call fails, so a test checks error before it reads this.
    T value{};
    // Null means the call ended normally; the QVERIFY(!out.error) checks below rest on that.
    std::exception_ptr error;
};

// Awaits the task inside a try block and turns a failure into data, so run() gets a result in
// either case. The task is taken by value: it then lives in the coroutine frame while the
// coroutine is suspended, where a reference to the caller's object could dangle.
template<typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> out;
    try {
        out.value = co_await task;
    } catch (...) {
        // The pointer keeps the exception's own type, which apiFailure() needs later to tell an
        // ApiException from another failure.
        out.error = std::current_exception();
    }
    co_return out;
}

// A task without a result has nothing to store, and Outcome<void> could not hold a value member.
// This overload reports completion as true instead; as a plain function it is preferred over the
// template for Task<>.
QCoro::Task<Outcome<bool>> settle(QCoro::Task<> task)
{
    Outcome<bool> out;
    try {
        co_await task;
        // Reached only when the await did not throw, so value stays false after a failure.
        out.value = true;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

// Blocks the test until the call has ended. waitFor() runs an event loop meanwhile, which network
// replies and timers need in order to be delivered. The task is moved along because QCoro tasks
// cannot be copied.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}
// Beside the template so that an operation without a result gives an Outcome<bool>, which the same
// error checks can read.
Outcome<bool> run(QCoro::Task<> task) { return QCoro::waitFor(settle(std::move(task))); }

// The ApiException a call failed with; fails the test when it failed otherwise or not at all.
template<typename T>
std::optional<ApiException> apiFailure(const Outcome<T> &o)
{
    // Success and a failure of another type both give nullopt. The test itself fails in the
    // caller, through its has_value() check, and productSync_unsupportedProvider() uses the empty
    // result as proof that the error is not an ApiException.
    if (!o.error)
        return std::nullopt;
    // An exception_ptr does not expose its type; rethrowing and catching is how to look inside.
    try {
        std::rethrow_exception(o.error);
    } catch (const ApiException &e) {
        // Returned as a copy, so the caller can read its fields after the handler has ended.
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// Registers one sandbox reply for a verb and path. The defaults give an immediate 200; the
// time-out tests pass a delay longer than the client's own limit, 17000 ms against 15000 and 7000
// ms against 5000.
void scriptReply(const char *method, const QString &path, const Json &body, int status = 200, int delayMs = 0)
{
    sandbox::script({{"method", method}, {"path", sstr(path)}, {"status", status}, {"body", body}, {"delay_ms", delayMs}});
}

// Comparing dumps instead of Json values makes a failed QCOMPARE print both texts. Expected texts
// are parsed first where their spacing could differ from that of dump().
QString dumpOf(const Json &j) { return qstr(j.dump()); }

using Ms = std::chrono::milliseconds;

// Runs the first call's time-out a hundred times faster (the calls after it answer at once and keep
// theirs) and records what the client asked for.
struct QuickDeadlines {
    // The time-outs as the client requested them, recorded before any shortening; one entry per
    // attempt.
    QList<Ms> asked;
    // The pauses the client announced between attempts; empty when it did not retry.
    QList<Ms> pauses;
    // One trace per attempt, in order, with its status or its error text.
    QList<ApiTrace> traces;
    // Installs the hooks with a captured this, so the object has to exist before the call starts
    // and outlive it. The tests declare it as a local ahead of run(), which blocks until the call
    // is over.
    QuickDeadlines()
    {
        ApiHooks::deadline = [this](Ms timeout) {
            asked.append(timeout);
            // The list was appended to just above, so size 1 means the first attempt: 15000 ms
            // becomes 150 ms, 5000 ms becomes 50 ms. A retry keeps its full time-out, because a
            // shortened one could expire before even a prompt reply arrives.
            return asked.size() == 1 ? timeout / 100 : timeout;
        };
        ApiHooks::retryPause = [this](Ms pause) { pauses.append(pause); };
        // The pauses are told, not waited.
        ApiHooks::retryWait = [](Ms) { return Ms(0); };
        ApiHooks::apiTrace = [this](const ApiTrace &t) { traces.append(t); };
    }
    // The hooks are global and hold a pointer to this object. Clearing them here also covers the
    // early return of a failed QCOMPARE, so no later call reaches a destroyed object.
    ~QuickDeadlines()
    {
        ApiHooks::deadline = nullptr;
        ApiHooks::retryPause = nullptr;
        ApiHooks::retryWait = nullptr;
        ApiHooks::apiTrace = nullptr;
    }
    // A copy's destructor would clear the hooks while the original still needs them, and the hooks
    // would go on filling the original's lists.
    Q_DISABLE_COPY_MOVE(QuickDeadlines)
};

} // namespace

// QtTest keeps column values by meta type, so each std::function type used with addColumn() or
// QFETCH has to be declared. The macro specialises a Qt template and therefore stands outside the
// anonymous namespace.
Q_DECLARE_METATYPE(JsonCall)
Q_DECLARE_METATYPE(ByteCall)
Q_DECLARE_METATYPE(VoidCall)

class TestBackofficeEndpointsShaping : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One client serves all the tests; what differs from row to row is the sandbox's state and the
    // locale, and init() resets both.
    void initTestCase()
    {
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), QStringLiteral("tok"));
    }
    // Runs before each data row, not just each function. The request counts and log indexes
    // asserted below start from this reset, and the Vietnamese messages rely on the locale being
    // put back after a row that switched it.
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }
    // The last function to run may have left another language set.
    void cleanupTestCase() { L10n::setLocale(QStringLiteral("vi")); }

    // ---- result shapes

    void replyShape_data()
    {
        QTest::addColumn<JsonCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");

        // Typed as JsonCall, not auto: the value streamed into a row must have exactly the type
        // its column was declared with, and a bare lambda has a type of its own.
        const JsonCall devices = [](ApiService &a) { return a.settings().getAgentDevices(); };
        QTest::newRow("devices: the array under devices") << devices << "/api/agent/devices"
                                                          << R"({"devices":[{"id":"d1"}],"n":1})" << R"([{"id":"d1"}])";
        // A missing key is an empty list, not a failure.
        QTest::newRow("devices: object without devices") << devices << "/api/agent/devices" << R"({"n":0})" << "[]";
        // A value of the wrong kind under the right key is treated like a missing one: the object
        // is not wrapped into a one-element list.
        QTest::newRow("devices: devices not an array")
            << devices << "/api/agent/devices" << R"({"devices":{"id":"d1"}})" << "[]";
        // The list is taken from under its key only, so a reply that is itself the array also
        // gives an empty list, even though its elements look right.
        QTest::newRow("devices: bare array") << devices << "/api/agent/devices" << R"([{"id":"d1"}])" << "[]";

        const JsonCall logs = [](ApiService &a) {
            return a.database().getSystemLogs({}, {}, {}, {}, {}, {}, {});
        };
        QTest::newRow("system logs: the logs array") << logs << "/api/system-logs"
                                                     << R"({"logs":[{"id":1}],"next":"c2"})" << R"([{"id":1}])";
        QTest::newRow("system logs: bare array") << logs << "/api/system-logs" << R"([{"id":1}])" << "[]";
        QTest::newRow("system logs: logs not an array") << logs << "/api/system-logs" << R"({"logs":"x"})" << "[]";

        // The purchase screen reads a map, the returns page a list: each ignores the other shape.
        QTest::newRow("purchase orders: array becomes empty map")
            << JsonCall([](ApiService &a) { return a.purchase().getPurchaseOrders({}); }) << "/api/purchase"
            << R"([{"id":"P1"}])" << "{}";
        // The counterpart of the row above: a map passes through whole, with both keys, and is not
        // reduced to its orders.
        QTest::newRow("purchase orders: map with orders and summary")
            << JsonCall([](ApiService &a) { return a.purchase().getPurchaseOrders({}); }) << "/api/purchase"
            << R"({"orders":[],"summary":{"total":0}})" << R"({"orders":[],"summary":{"total":0}})";
        // The list is not searched for under a key here, unlike the devices and the system logs.
        QTest::newRow("purchase returns: object becomes empty list")
            << JsonCall([](ApiService &a) { return a.purchase().getPurchaseReturns({}); }) << "/api/purchase-returns"
            << R"({"returns":[]})" << "[]";
        QTest::newRow("sync session details: object becomes empty list")
            << JsonCall([](ApiService &a) { return a.settings().getHaravanSyncSessionDetails(QStringLiteral("S1")); })
            << "/api/v1/integrations/haravan/sync-sessions/S1" << R"({"id":"S1"})" << "[]";
        // The reply is valid JSON, a string, so parsing succeeds and it is the shape check that
        // yields the empty map.
        QTest::newRow("app settings: text reply becomes empty map")
            << JsonCall([](ApiService &a) { return a.settings().getAppSettings(); }) << "/api/settings/app"
            << R"("ok")" << "{}";
        // The ids run from 2 to 1 so that sorting or reversing on the client would show.
        QTest::newRow("messages: list kept in order")
            << JsonCall([](ApiService &a) { return a.omni().getOmniMessages(QStringLiteral("C1")); })
            << "/api/omni/conversations/C1/messages" << R"([{"id":2},{"id":1}])" << R"([{"id":2},{"id":1}])";
    }
    void replyShape()
    {
        QFETCH(JsonCall, call);
        QFETCH(QString, path);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        // The path is given without a query. The system log and message calls add a limit to
        // theirs and are still answered by this entry.
        scriptReply("GET", path, Json::parse(sstr(reply)));

        const auto out = run(call(*m_api));
        QVERIFY(!out.error);
        // Both sides go through the same parse and dump, so only content and order can differ, not
        // spacing.
        QCOMPARE(dumpOf(out.value), dumpOf(Json::parse(sstr(expected))));
    }

    // ---- the partial settings document

    void saveAppSettings_sendsOnlyTheGivenKeys_data()
    {
        QTest::addColumn<QString>("partial");
        // Holds a real number, a boolean and an empty array, which must all come through: 0.5
        // stays 0.5 and the empty tiers list is not dropped.
        QTest::newRow("loyalty panel") << R"({"loyalty_config":{"enabled":true,"rate":0.5,"tiers":[]}})";
        QTest::newRow("notification routing, both keys")
            << R"({"notification_sound_config":{"volume":80},"notification_routing_config":{"kitchen":["bar"]}})";
        QTest::newRow("devices panel with PIN") << R"({"ipad_staff_pin":"4321","security_pin":"1234"})";
        // The drawer cash has to stay 500000; written as a real number it would read 500000.0 and
        // the text comparison would fail. The nested shift object also has to keep its key order.
        QTest::newRow("accounting panel, drawer cash changed")
            << R"({"operations_config":{"shift":{"requireOpenShift":true,"defaultDrawerCash":500000}},"tax_filing_profile":{"method":"direct"},"security_pin":"1234"})";
    }
    // Compares the raw request text with the dump of the given document. Comparing parsed values
    // would let a reordered key or a changed number format through.
    void saveAppSettings_sendsOnlyTheGivenKeys()
    {
        QFETCH(QString, partial);
        const Json given = Json::parse(sstr(partial));
        scriptReply("POST", QStringLiteral("/api/settings/app"), Json{{"ok", true}});

        const auto out = run(m_api->settings().saveAppSettings(given));
        QVERIFY(!out.error);

        const Json log = sandbox::requests();
        // A single request also rules out a read of the current settings before the save.
        QCOMPARE(int(log.size()), 1);
        // Byte for byte: no other top-level key, inner order and whole vs real numbers kept.
        QCOMPARE(qstr(log[0]["body"].get<std::string>()), dumpOf(given));
    }

    // ---- role keys: one encoded path segment in both role operations

    void roleKey_staysOneSegment_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "cashier" << "cashier";
        QTest::newRow("space") << "thu ngan" << "thu%20ngan";
        // An unencoded slash would split the key into two segments and address another route.
        QTest::newRow("slash") << "kho/2" << "kho%2F2";
        // Dots need no encoding, but the slash does. Left raw, the path could be resolved to
        // /api/settings/users.
        QTest::newRow("dot-dot") << "../users" << "..%2Fusers";
    }
    void roleKey_staysOneSegment()
    {
        QFETCH(QString, key);
        QFETCH(QString, segment);
        // Built from the expected segment, not from the key, so the test does not repeat the
        // encoding it is checking.
        const QString base = QStringLiteral("/api/settings/roles/") + segment;
        scriptReply("DELETE", base, Json::object());
        scriptReply("POST", base + QStringLiteral("/permissions"), Json::object());

        // The delete goes first because the log is read by position: entry 0 is the delete, entry
        // 1 the permissions save.
        QVERIFY(!run(m_api->settings().deleteRole(key, QStringLiteral("1234"))).error);
        QVERIFY(!run(m_api->settings().setRolePermissionsWithPin(key, {QStringLiteral("pos.view")},
                                                                 QStringLiteral("1234")))
                     .error);

        const Json log = sandbox::requests();
        QCOMPARE(int(log.size()), 2);
        QCOMPARE(qstr(log[0]["path"].get<std::string>()), base);
        QCOMPARE(qstr(log[1]["path"].get<std::string>()), base + QStringLiteral("/permissions"));
        // Read from the parsed body this time. The PIN travels in the body even for the DELETE,
        // and the key does not appear there because the path already carries it.
        QCOMPARE(dumpOf(log[0]["json"]), QStringLiteral(R"({"security_pin":"1234"})"));
        QCOMPARE(dumpOf(log[1]["json"]), QStringLiteral(R"({"perms":["pos.view"],"security_pin":"1234"})"));
    }

    // ---- the interface language in server-made texts

    void language_data()
    {
        // Each row gives the whole expected query, so a missing language, an extra parameter or a
        // changed order fails alike.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<JsonCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // With force off no force parameter is sent; the language stands alone.
        QTest::newRow("connections en")
            << "en" << JsonCall([](ApiService &a) { return a.settings().getConnectionsStatus(false); })
            << "/api/settings/connections/status" << "lang=en";
        QTest::newRow("catalogue zh") << "zh"
                                      << JsonCall([](ApiService &a) { return a.management().getReportsCatalog(); })
                                      << "/api/reports/catalog" << "lang=zh";
        // The two empty dates leave no from or to behind, while the branch value "all" is sent as
        // it is.
        QTest::newRow("preview en, all branches")
            << "en"
            << JsonCall([](ApiService &a) {
                   return a.management().getReportPreview(QStringLiteral("sales"), QStringLiteral("day"), {}, {},
                                                          QStringLiteral("all"));
               })
            << "/api/reports/preview" << "type=sales&lang=en&period=day&branch_ids=all";
        // The locale is set to fr, yet the query has to carry vi.
        QTest::newRow("unknown code falls back to vi")
            << "fr" << JsonCall([](ApiService &a) { return a.management().getReportsCatalog(); })
            << "/api/reports/catalog" << "lang=vi";
    }
    void language()
    {
        QFETCH(QString, lang);
        QFETCH(JsonCall, call);
        QFETCH(QString, path);
        QFETCH(QString, query);
        // Has to come before the call, whose query takes the language in force at that moment.
        L10n::setLocale(lang);
        scriptReply("GET", path, Json::object());

        QVERIFY(!run(call(*m_api)).error);
        const Json log = sandbox::requests();
        QCOMPARE(int(log.size()), 1);
        QCOMPARE(qstr(log[0]["query"].get<std::string>()), query);
    }

    // The empty period, end date and branches are left out, so from follows directly after lang.
    void exportReport_languageAfterFormat()
    {
        L10n::setLocale(QStringLiteral("zh"));
        // Scripted directly because scriptReply() has no content type. The body is unrelated to
        // the requested pdf format: the client hands the bytes over without looking into them.
        sandbox::script({{"method", "GET"}, {"path", "/api/reports/export"}, {"status", 200}, {"body", "PK-xlsx"},
                         {"content_type", "application/octet-stream"}});
        const auto out = run(m_api->management().exportReport(QStringLiteral("sales"), QStringLiteral("pdf"), {},
                                                              QStringLiteral("2026-02-01"), {}, {}));
        QVERIFY(!out.error);
        QCOMPARE(out.value, QByteArray("PK-xlsx"));
        QCOMPARE(qstr(sandbox::requests()[0]["query"].get<std::string>()),
                 QStringLiteral("type=sales&format=pdf&lang=zh&from=2026-02-01"));
    }

    // ---- marketplace refusals: no request at all

    void waybill_unsupportedProvider_data()
    {
        QTest::addColumn<QString>("provider");
        // Provider names are compared with their case, so this is not the supported shopee.
        QTest::newRow("capital S") << "Shopee";
        QTest::newRow("tiki") << "tiki";
        QTest::newRow("empty") << "";
        // Callers name this marketplace tiktokshop; tiktok is only the segment its connector has
        // in the path. Passing the segment itself is refused.
        QTest::newRow("the connector's own key") << "tiktok";
    }
    void waybill_unsupportedProvider()
    {
        QFETCH(QString, provider);
        const auto out = run(m_api->online().getConnectorWaybill(provider, QStringLiteral("O1")));
        const auto e = apiFailure(out);
        QVERIFY(e.has_value());
        // The text is Vietnamese because init() set that locale, and it contains the provider
        // exactly as passed; the empty row therefore has two spaces in a row.
        QCOMPARE(e->message, QStringLiteral("Kênh ") + provider + QStringLiteral(" chưa hỗ trợ tải tem vận đơn."));
        // Status 0 and an empty code mark a failure that no server reply caused; the two flags
        // below keep it apart from a lost connection or a time-out.
        QCOMPARE(e->statusCode, 0);
        QCOMPARE(e->code, QString());
        QVERIFY(!e->offline);
        QVERIFY(!e->timeout);
        // The refusal has to come before anything is sent.
        QCOMPARE(int(sandbox::requests().size()), 0);
    }

    void productSync_unsupportedProvider_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("capital S") << "Shopee";
        QTest::newRow("tiki") << "tiki";
        QTest::newRow("empty") << "";
    }
    void productSync_unsupportedProvider()
    {
        QFETCH(QString, provider);
        const auto out = run(m_api->online().syncOnlineProducts(provider));
        QVERIFY(out.error);
        // An empty result alone could also mean success, hence the check on out.error before it.
        QVERIFY(!apiFailure(out).has_value()); // a plain error, not a server failure
        // The rethrow is what gives access to the text; the assertion inside the handler runs
        // because the error was shown to be set.
        try {
            std::rethrow_exception(out.error);
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Kênh ") + provider + QStringLiteral(" chưa hỗ trợ đồng bộ sản phẩm"));
        }
        QCOMPARE(int(sandbox::requests().size()), 0);
    }

    void refusal_isTranslated()
    {
        L10n::setLocale(QStringLiteral("en"));
        const auto e = apiFailure(run(m_api->online().getConnectorWaybill(QStringLiteral("tiki"), QStringLiteral("O1"))));
        QVERIFY(e.has_value());
        // The word belongs to the Vietnamese sentence, so its absence shows the text was
        // translated; the provider name must survive the translation.
        QVERIFY2(!e->message.contains(QStringLiteral("chưa")), qPrintable(e->message));
        QVERIFY(e->message.contains(QStringLiteral("tiki")));
    }

    // ---- byte downloads

    void waybill_returnsTheBodyBytes()
    {
        // Line breaks and a non-ASCII word make trimming or a wrong text conversion visible in the
        // byte comparison.
        const QString pdf = QStringLiteral("%PDF-1.4\nnhãn\n%%EOF");
        // Lazada's path ends at waybill; the order id goes into the query and is not part of the
        // match.
        sandbox::script({{"method", "GET"}, {"path", "/api/online/connectors/lazada/waybill"}, {"status", 200},
                         {"body", sstr(pdf)}, {"content_type", "application/pdf"}});
        const auto out = run(m_api->online().getConnectorWaybill(QStringLiteral("lazada"), QStringLiteral("L1")));
        QVERIFY(!out.error);
        QCOMPARE(out.value, pdf.toUtf8());
    }

    void byteDownloads_failOnErrorStatus_data()
    {
        QTest::addColumn<ByteCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // Each row names the operation's own text, which the user sees whatever the server wrote.
        QTest::newRow("waybill") << ByteCall([](ApiService &a) {
            return a.online().getConnectorWaybill(QStringLiteral("shopee"), QStringLiteral("S1"));
        }) << "/api/online/connectors/shopee/waybill/S1"
                                 << "Không tải được tem vận đơn từ sàn";
        QTest::newRow("report export") << ByteCall([](ApiService &a) {
            return a.management().exportReport(QStringLiteral("sales"), QStringLiteral("xlsx"), {});
        }) << "/api/reports/export"
                                       << "Không xuất được báo cáo";
        QTest::newRow("document") << ByteCall([](ApiService &a) {
            return a.documents().downloadDocument(QStringLiteral("D1"));
        }) << "/api/documents/files/D1/download"
                                  << "Không tải được file";
    }
    void byteDownloads_failOnErrorStatus()
    {
        QFETCH(ByteCall, call);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The server's own text is not read for a download: the operation's text is shown.
        scriptReply("GET", path, Json{{"error", "gone"}}, 404);
        const auto e = apiFailure(run(call(*m_api)));
        QVERIFY(e.has_value());
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, 404);
        // A 404 is an answer, so even this GET is not repeated.
        QCOMPARE(int(sandbox::requests().size()), 1);
    }

    // ---- operations that return nothing still fail on an error status

    void nothingResult_failsOnErrorStatus_data()
    {
        QTest::addColumn<VoidCall>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        // A text under error takes precedence over the operation's own. The lambda is a coroutine
        // so that it returns the Task<> the column needs, whatever the operation itself returns.
        QTest::newRow("disconnect, server text")
            << VoidCall([](ApiService &a) -> QCoro::Task<> { co_await a.online().disconnectMarketplace(QStringLiteral("C1")); })
            << "DELETE" << "/api/marketplace/connections/C1" << R"({"error":"Đang đồng bộ"})" << "Đang đồng bộ";
        // The reply has neither an error nor a message text, so the operation's text is used.
        QTest::newRow("delete document, operation text")
            << VoidCall([](ApiService &a) {
                   return a.documents().deleteDocument(QStringLiteral("D1"), QStringLiteral("0000"));
               })
            << "DELETE" << "/api/documents/files/D1" << R"({"ok":false})" << "Không xóa được tài liệu";
        // Without an error key the text under message is taken.
        QTest::newRow("receive stock, message")
            << VoidCall([](ApiService &a) { return a.warehouse().receiveStock(Json::object()); }) << "POST"
            << "/api/warehouse/receive" << R"({"message":"Thiếu kho"})" << "Thiếu kho";
    }
    void nothingResult_failsOnErrorStatus()
    {
        QFETCH(VoidCall, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, reply);
        QFETCH(QString, message);
        // The verb differs from row to row, so it comes from a column and the reply is scripted
        // directly.
        sandbox::script({{"method", sstr(method)}, {"path", sstr(path)}, {"status", 409}, {"body", Json::parse(sstr(reply))}});
        const auto e = apiFailure(run(call(*m_api)));
        QVERIFY(e.has_value());
        QCOMPARE(e->message, message);
        QCOMPARE(e->statusCode, 409);
        // Writes are tried once.
        QCOMPARE(int(sandbox::requests().size()), 1);
    }

    // ---- bodies with fixed or typed values

    void typedBodyValues_data()
    {
        QTest::addColumn<VoidCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The price must be written as 25000; 25000.0 would fail the text comparison.
        QTest::newRow("price as a whole number") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.warehouse().setPriceBookEntry(QStringLiteral("P1"), 25000, QStringLiteral("S1"));
        }) << "/api/warehouse/price-book/entry" << R"({"book_id":"P1","sku_id":"S1","price":25000})";
        // No price is sent as an explicit null. Leaving the key out would not tell the server to
        // clear the entry.
        QTest::newRow("price cleared") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.warehouse().setPriceBookEntry(QStringLiteral("P1"), std::nullopt, QStringLiteral("S1"));
        }) << "/api/warehouse/price-book/entry" << R"({"book_id":"P1","sku_id":"S1","price":null})";
        QTest::newRow("label copies as integer") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.online().printShippingLabel(QStringLiteral("O1"), 2, QStringLiteral("A6"));
        }) << "/api/print/shipping-label" << R"({"order_id":"O1","size":"A6","copies":2})";
        QTest::newRow("full Haravan sync is a delta") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.settings().syncHaravanNow();
        }) << "/api/v1/integrations/haravan/sync-all" << R"({"delta":true})";
        // The opposite rule to the cleared price: a switch that was not given leaves its key out,
        // so the dine-in setting is not mentioned.
        QTest::newRow("take-away switch only") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.management().setMenuChannels(QStringLiteral("M1"), std::nullopt, false);
        }) << "/api/menu/M1/channels" << R"({"available_takeaway":false})";
        // O2 comes before O1 so that sorted ids would show.
        QTest::newRow("bulk ids in order") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.online().bulkTransitionOnlineOperations(QStringList() << QStringLiteral("O2") << QStringLiteral("O1"),
                                                               QStringLiteral("confirm"));
        }) << "/api/online/operations/orders/bulk-transition" << R"({"ids":["O2","O1"],"action":"confirm"})";
        // The slash, plus and equals signs in the data and the accented file name must arrive
        // unescaped and unaltered.
        QTest::newRow("upload data unchanged") << VoidCall([](ApiService &a) -> QCoro::Task<> {
            co_await a.contacts().uploadPartnerAvatar(QStringLiteral("/9j/4AAQ+w=="), QStringLiteral("image/jpeg"),
                                                      QStringLiteral("ảnh.jpg"));
        }) << "/api/partners/avatar-upload"
                                               << R"({"original_name":"ảnh.jpg","mime_type":"image/jpeg","data":"/9j/4AAQ+w=="})";
    }
    void typedBodyValues()
    {
        QFETCH(VoidCall, call);
        QFETCH(QString, path);
        QFETCH(QString, body);
        scriptReply("POST", path, Json::object());
        QVERIFY(!run(call(*m_api)).error);
        // The raw request text is compared with the expected text after one parse and dump, so
        // number formats count as well as values.
        QCOMPARE(qstr(sandbox::requests()[0]["body"].get<std::string>()), dumpOf(Json::parse(sstr(body))));
    }

    // ---- time-outs

    // The slow attempt's time-out runs a hundred times faster here: the client is still told the time-out
    // each call asks for (traces and messages name it).

    void taxLookup_givesUpAfter15sAndRetries()
    {
        // A first attempt slower than 15 s is abandoned; the retry answers.
        scriptReply("GET", QStringLiteral("/api/customers/lookup/tax/0101"), Json{{"name", "chậm"}}, 200, 17000);
        // Answers the second attempt: two entries for the same verb and path are used in the order
        // they were scripted.
        scriptReply("GET", QStringLiteral("/api/customers/lookup/tax/0101"), Json{{"name", "Công ty A"}});
        QuickDeadlines quick;
        const auto out = run(m_api->contacts().lookupTaxCode(QStringLiteral("0101")));
        QVERIFY(!out.error);
        // The name comes from the second entry; the slow one would have given another.
        QCOMPARE(dumpOf(out.value), QStringLiteral(R"({"name":"Công ty A"})"));
        // The abandoned attempt counts too, because it had reached the sandbox.
        QCOMPARE(int(sandbox::requests().size()), 2);
        // Past the client's usual 10 s, for the retry too, after the first pause.
        QCOMPARE(quick.asked, QList<Ms>({Ms(15000), Ms(15000)}));
        // Only recorded: the retryWait hook turns the real wait into 0 ms.
        QCOMPARE(quick.pauses, QList<Ms>({Ms(250)}));
        QCOMPARE(quick.traces.size(), 2);
        // Names the 15 s that were asked for, although the attempt was really cut off after 150
        // ms.
        QCOMPARE(quick.traces[0].error.value_or(QString()), QStringLiteral("timeout sau 15s"));
        QCOMPARE(quick.traces[1].status, 200);
    }

    void clientLog_givesUpAfter5sWithoutRetry()
    {
        // The reply would come after 7 s, later than the 5 s allowed; in the test the wait ends
        // after 50 ms.
        scriptReply("POST", QStringLiteral("/api/client-log"), Json::object(), 200, 7000);
        QuickDeadlines quick;
        const auto e = apiFailure(run(m_api->database().postClientLog(Json{{"app", "pos"}, {"message", "x"}})));
        QVERIFY(e.has_value());
        // The flag is what separates this from a refusal or an error status.
        QVERIFY(e->timeout);
        // 5 s, well short of the 10 s default, and never tried again.
        QCOMPARE(quick.asked, QList<Ms>({Ms(5000)}));
        // No pause, one trace and one request together show that the report was sent once and then
        // dropped.
        QVERIFY(quick.pauses.isEmpty());
        QCOMPARE(quick.traces.size(), 1);
        QCOMPARE(quick.traces[0].error.value_or(QString()), QStringLiteral("timeout sau 5s"));
        QCOMPARE(int(sandbox::requests().size()), 1);
    }

private:
    // Created in initTestCase() rather than here, because the base address comes from the sandbox.
    std::unique_ptr<ApiService> m_api;
};

// Starts the tests with a QCoreApplication: the event loop that waitFor() needs, without a
// display.
QTEST_GUILESS_MAIN(TestBackofficeEndpointsShaping)
#include "tst_backoffice_endpoints_shaping.moc"
