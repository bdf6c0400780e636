// ctest-label: integration
// ctest-env: TZ=Asia/Ho_Chi_Minh
// The sales history's state against the sandbox, signed in as a cashier at Sala (yesterday's shift
// there is closed: its bills are locked): paging, selection across reloads, search and channel, the
// receipt loads (stale and failed ones), which after-sale actions a bill offers, the manager PIN of
// locked bills, refund, return, VAT invoice, reprint, copy and the lookup address. Dialogs it opens
// are answered by a scripted host; request bodies are read back from the sandbox's log.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "refund_reason_dialog_state.h"
#include "sales_history_dialog_state.h"
#include "sales_history_rules.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "support/fake_debouncer_time.h"
#include "support/json_test_util.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_dialog_session.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"
#include "vat_invoice_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/sales/return_dialog_state.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

using testjson::js;
using testjson::text;

// Scripted replies and log look-ups share this path, so a test counts requests on the same route
// it scripted.
const QString kHistory = QStringLiteral("/api/orders/history");

// History rows o-1 ... o-<count> (o-<from> first).
Json shRows(int count, int from = 1)
{
    // Starts as an array, not a null value, so a count of 0 yields [] as the reply. The paging
    // test relies on that for its empty second page.
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        // Ids run from the given start: shRows(5, 4) gives o-4 to o-8, which overlaps shRows(5) in
        // o-4 and o-5. The reload tests use that overlap to decide whether a selected bill is
        // still present.
        row["id"] = "o-" + std::to_string(from + i);
        row["number"] = "HD-" + std::to_string(from + i);
        row["total"] = 10000;
        rows.push_back(row);
    }
    return rows;
}

// The query of each logged history request, oldest first.
QList<QUrlQuery> shHistoryQueries()
{
    QList<QUrlQuery> out;
    // The log keeps the query as one raw string. Parsing it lets a test check a single parameter,
    // whatever the order of the others.
    for (const Json &entry : sandbox::logged("GET", kHistory))
        out << QUrlQuery(text(at(entry, "query")));
    return out;
}

// Path of a bill's receipt data. The printable text is a separate request at this path plus
// "/text", so a test can make one fail and leave the other working.
QString shReceiptPath(const QString &id) { return QStringLiteral("/api/orders/") + id + QStringLiteral("/receipt"); }

} // namespace

// One object runs the whole suite, and init gives each test a reset sandbox and a new session. A
// test scripts its replies, builds a state through opened(), then drives it and checks both the
// state and the sandbox's log. Replies for the first page or first receipt have to be scripted
// before opened(), because that call fetches them. A scripted reply answers one request, so a
// reload needs its own. Calls that return a task are waited for with runTask; the others are
// polled with QTRY.
class TestSalesHistoryDialogState : public QObject, protected SandboxDialogSession
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    // Written by the hooks in place of a clipboard and a browser, in call order. Tests read the
    // last entry or the size, so init has to empty them.
    QStringList m_copied;
    QList<QUrl> m_opened;
    // Counts the onChanged calls. Tests compare it with an exact number, so a second report of one
    // refund or invoice would fail them.
    int m_changed = 0;

    AuthProvider &session() { return *m_scope->auth(); }

    // Returns a new set on each call, so a test can add a hook of its own, such as a return
    // dialog, without affecting other states. The lambdas capture this test object, which outlives
    // the states held as locals in the tests.
    SalesHistoryHooks hooks()
    {
        SalesHistoryHooks h;
        h.onChanged = [this] { ++m_changed; };
        // Clock and timers come from the same fake, so the search delay passes when a test
        // advances the time and not while it waits on the sandbox.
        h.clock = m_time.clock();
        h.timers = m_time.timers();
        h.copyText = [this](const QString &text) { m_copied << text; };
        h.openUrl = [this](const QUrl &url) {
            m_opened << url;
            // Reports success although nothing is launched, so the state goes on as if the address
            // had opened.
            return true;
        };
        return h;
    }
    // Builds the state without loading anything. Tests that must act before or during the first
    // load start here; the others use opened().
    std::unique_ptr<SalesHistoryDialogState> makeState(SalesHistoryHooks h)
    {
        return std::make_unique<SalesHistoryDialogState>(*m_api, session(), *m_shell, std::move(h));
    }
    // A state with its first page and the first bill's receipt loaded.
    std::unique_ptr<SalesHistoryDialogState> opened(SalesHistoryHooks h)
    {
        auto state = makeState(std::move(h));
        // Waits for the whole load, first receipt included, so a test can check rows, selection
        // and receipt straight after opened() without polling.
        runTask(state->load());
        return state;
    }
    std::unique_ptr<SalesHistoryDialogState> opened() { return opened(hooks()); }
    // Looks through the rows loaded so far and returns -1 when the bill is not among them. Callers
    // must rule that out before using the result as a row number.
    int rowOf(const SalesHistoryDialogState &state, const QString &id)
    {
        const QList<Json> &rows = state.bills()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (SalesHistoryRules::s(at(rows[i], "id")) == id)
                return i;
        }
        return -1;
    }
    // Selects a bill and waits for its receipt.
    void selectBill(SalesHistoryDialogState &state, const QString &id)
    {
        const int row = rowOf(state, id);
        // Stops before select() would be given -1, and prints the id that was looked for. A failed
        // check here leaves this helper alone; the calling test is marked as failed but runs on.
        QVERIFY2(row >= 0, qPrintable(id));
        state.select(row);
        // All three conditions are needed: the load has ended, the receipt shown belongs to this
        // bill and not to the one selected before, and it did not end in an error.
        QTRY_VERIFY(!state.receiptLoading() && state.orderId() == id && state.hasReceipt());
    }
    // The id of the first of yesterday's bills with this property.
    QString seededBill(const std::function<bool(const Json &)> &matches)
    {
        // Asks the API directly instead of going through a state, so this request also lands in
        // the log. Only the rows of this one reply are searched.
        const Json rows = runTask(m_api->pos().getOrderHistory(QString(), 1, QString()));
        for (const Json &row : rows) {
            if (matches(row))
                return SalesHistoryRules::s(at(row, "id"));
        }
        // No match gives an empty id, which the caller has to check before building a path from
        // it.
        return {};
    }
    QString lockedPaidBill()
    {
        return seededBill([](const Json &row) {
            // Comparing with a JSON true rejects a missing or non-boolean flag. The bill must be
            // paid and carry no invoice number, as the test tries both a refund and an invoice on
            // it.
            return at(row, "locked") == Json(true) && text(at(row, "status")) == "paid" && text(at(row, "invoice_no")).isEmpty();
        });
    }
    // A table bill paid today in a shift still open: nothing about it is locked.
    QString todaysTableBill()
    {
        Json counts = Json::object();
        // The shift is opened before the order is made, so the bill belongs to an open shift and
        // its refund or invoice asks for no PIN.
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        Json item = Json::object();
        item["menu_item_id"] = "m-cf-sua";
        item["qty"] = 2;
        item["note"] = "";
        item["mods"] = Json::array();
        Json order = Json::object();
        order["table_id"] = "t-a1";
        order["source"] = "cashier";
        order["items"] = Json::array({item});
        // The order is saved first because confirming its items and paying both need the id from
        // this reply.
        const Json saved = runTask(m_api->pos().createOrUpdateOrder(order));
        const QString id = text(at(saved, "id"));
        runTask(m_api->pos().confirmOrderItems(id));
        Json tender = Json::object();
        tender["method"] = "cash";
        tender["amount"] = 500000;
        Json payment = Json::object();
        // The key is derived from the order id, so payments of two different bills never share
        // one.
        payment["idempotency_key"] = "test_" + sstr(id);
        payment["lines"] = Json::array({tender});
        runTask(m_api->pos().payOrder(id, payment));
        // Drops the requests of the setup, so the test's counts cover what the state under test
        // sends.
        sandbox::clearRequests();
        return id;
    }
    QString todaysRetailBill()
    {
        Json counts = Json::object();
        runTask(m_api->pos().openShiftCounts(false, counts, 0, QStringLiteral("morning")));
        const Json skus = runTask(m_api->retail().getSkus());
        Json item = Json::object();
        // With no SKU in the reply the id is sent as null instead of reading past the end of an
        // empty list. One item line is sold with quantity 2, which the return test later sees as
        // one line, not two.
        item["sku_id"] = skus.is_array() && !skus.empty() ? at(skus.at(0), "id") : Json();
        item["qty"] = 2;
        Json pay = Json::object();
        pay["method"] = "cash";
        pay["amount"] = 1000000;
        Json body = Json::object();
        body["client_request_id"] = "retail_test_1";
        body["items"] = Json::array({item});
        body["payments"] = Json::array({pay});
        const Json reply = runTask(m_api->retail().retailCheckout(body));
        sandbox::clearRequests();
        const QString id = text(firstPresent(reply, {"order_id", "id"}));
        // The id may stand at the top of the reply or inside "order". An empty id or the text
        // "null" at the top counts as absent, and the nested one is used. If that is missing too
        // the result is no usable id, so the caller checks it.
        if (!id.isEmpty() && id != QLatin1String("null"))
            return id;
        return text(at(at(reply, "order"), "id"));
    }

private Q_SLOTS:
    void init()
    {
        // The sandbox is reset before the session signs in, so the sign-in meets fresh data. The
        // log is cleared last, which keeps the sign-in's own requests out of the counts. If the
        // session fails to open, QtTest does not run the test function.
        sandbox::reset();
        QVERIFY(openDialogSession());
        m_copied.clear();
        m_opened.clear();
        m_changed = 0;
        sandbox::clearRequests();
    }
    void cleanup()
    {
        // The refund reason test may switch to English. QtTest calls cleanup after a failed test
        // too, so the next one compares its texts in Vietnamese again.
        L10n::setLocale(QStringLiteral("vi"));
        closeDialogSession();
    }

    // ---- The list

    // A full page offers more; a short one does not; a next page that comes back empty removes the
    // offer and keeps the rows. The selection stays on its bill, whose receipt is read again.
    void paging_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("nextPage");
        QTest::addColumn<bool>("moreAfterFirst");
        QTest::addColumn<bool>("moreAfterNext");
        QTest::newRow("200, then nothing") << 200 << 0 << true << false;
        QTest::newRow("200, then 200") << 200 << 200 << true << true;
        // A nextPage of -1 means there is no second page to ask for; the test returns early and
        // the last column is not read.
        QTest::newRow("199") << 199 << -1 << false << false;
    }
    void paging()
    {
        QFETCH(int, firstPage);
        QFETCH(int, nextPage);
        QFETCH(bool, moreAfterFirst);
        QFETCH(bool, moreAfterNext);
        sandbox::scriptReply("GET", kHistory, shRows(firstPage));
        auto state = opened();
        QCOMPARE(state->bills()->rowCount(), firstPage);
        QCOMPARE(state->hasMore(), moreAfterFirst);
        QCOMPARE(state->selectedId(), QStringLiteral("o-1"));
        // value(0) gives an empty query when nothing was logged, so a missing request shows up as
        // a failed comparison and not as an access past the end.
        QCOMPARE(shHistoryQueries().value(0).queryItemValue(QStringLiteral("limit")), QStringLiteral("200"));
        QCOMPARE(shHistoryQueries().value(0).queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        if (nextPage < 0)
            return;
        state->select(4);
        // Row 4 is o-5. Its receipt has to arrive before the log is cleared, or that request could
        // be counted with the one the next page causes.
        QTRY_VERIFY(!state->receiptLoading());
        sandbox::clearRequests();
        // Numbering goes on at 201, so the second page repeats no id of the first. A nextPage of 0
        // scripts an empty list.
        sandbox::scriptReply("GET", kHistory, shRows(nextPage, 201));
        runTask(state->load(true));
        // 200 + 0 stays at 200 rows and 200 + 200 gives 400: the next page is appended and does
        // not replace the first.
        QCOMPARE(state->bills()->rowCount(), firstPage + nextPage);
        QCOMPARE(state->hasMore(), moreAfterNext);
        // The page number moves to 2 even when that page came back empty.
        QCOMPARE(state->page(), 2);
        QCOMPARE(state->selectedId(), QStringLiteral("o-5"));
        QCOMPARE(shHistoryQueries().value(0).queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        // Exactly one request: loading a further page reads the selected bill's receipt again,
        // once, and not that of the new page's first row.
        QCOMPARE(sandbox::logged("GET", shReceiptPath(QStringLiteral("o-5"))).size(), 1);
        QVERIFY(!state->loadingMore());
    }

    // Reload keeps the selected bill while page 1 still holds it, else takes the first row; a new
    // channel, a search and the retry after an error always take the first row.
    void reloadRules()
    {
        sandbox::scriptReply("GET", kHistory, shRows(5));
        auto state = opened();
        state->select(2);
        QTRY_VERIFY(!state->receiptLoading());

        sandbox::scriptReply("GET", kHistory, shRows(5));
        runTask(state->load());
        QCOMPARE(state->selectedId(), QStringLiteral("o-3"));

        // This page holds o-4 to o-8, so the selected o-3 is gone and the selection falls to the
        // first row, o-4.
        sandbox::scriptReply("GET", kHistory, shRows(5, 4));
        runTask(state->load());
        QCOMPARE(state->selectedId(), QStringLiteral("o-4"));

        state->select(1);
        sandbox::scriptReply("GET", kHistory, shRows(5, 4));
        // Row 1 is o-5, which the new page still holds. Moving to o-4 is therefore the effect of
        // the second argument, false, and not of a missing bill.
        runTask(state->load(false, false));
        QCOMPARE(state->selectedId(), QStringLiteral("o-4"));

        // A failed load keeps rows and selection and shows the error; the retry starts over.
        state->select(2);
        sandbox::scriptReply("GET", kHistory, js(R"({"error":"Máy chủ bận"})"), 0, 503);
        runTask(state->load());
        QCOMPARE(state->listError(), QStringLiteral("Không tải được lịch sử (Máy chủ bận)"));
        QCOMPARE(state->bills()->rowCount(), 5);
        // Row 2 of o-4 to o-8 is o-6. It is still selected, which shows that the failed load did
        // not touch the selection.
        QCOMPARE(state->selectedId(), QStringLiteral("o-6"));
        QVERIFY(!state->loading());
        sandbox::scriptReply("GET", kHistory, shRows(5, 4));
        state->retryList();
        // retryList() hands back no task to wait for, so the outcome is polled. The error clears
        // and the selection goes from o-6 to the first row, although o-6 is on the page again.
        QTRY_COMPARE(state->listError(), QString());
        QTRY_COMPARE(state->selectedId(), QStringLiteral("o-4"));

        // Nothing received: no selection, no receipt.
        sandbox::scriptReply("GET", kHistory, Json::array());
        // An empty page must also clear the receipt, or the pane would go on showing a bill that
        // is no longer listed.
        runTask(state->load());
        QVERIFY(!state->hasSelection());
        QVERIFY(!state->hasReceipt());
    }

    // The search runs 280 ms after the last keystroke (at once on Enter); blanks send no q; the
    // channel goes along when one is chosen.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("query");
        QTest::newRow("blanks") << "   " << 0 << "limit=200&page=1";
        QTest::newRow("trimmed text") << " A4 " << 0 << "limit=200&page=1&q=A4";
        // Channel 0 stands for no choice and adds no parameter; choice 2 is sent as "retail". The
        // expected text is compared whole, so the order of the parameters counts too.
        QTest::newRow("with a channel") << "A4" << 2 << "limit=200&page=1&q=A4&channel=retail";
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, channel);
        QFETCH(QString, query);
        auto state = opened();
        if (channel > 0) {
            state->chooseChannel(channel);
            // Choosing a channel starts a load of its own. It has to finish before the log is
            // cleared, so that the single request counted below is the search.
            QTRY_VERIFY(!state->loading());
        }
        sandbox::clearRequests();
        // Two edits 200 ms apart. At 200 + 279 = 479 ms the first edit's 280 ms are long over, yet
        // nothing has been sent, so the second edit must have restarted the wait. One more
        // millisecond completes 280 ms after the second edit.
        state->editSearch(typed.left(1));
        m_time.advanceTo(m_time.now + 200);
        state->editSearch(typed);
        m_time.advanceTo(m_time.now + 279);
        // One pending timer, not two: the later edit replaces the wait of the earlier one.
        QCOMPARE(m_time.pending(), 1);
        QCOMPARE(state->loading(), false);
        m_time.advanceTo(m_time.now + 1);
        QCOMPARE(m_time.pending(), 0);
        QTRY_VERIFY(!state->loading());
        const QList<Json> logged = sandbox::logged("GET", kHistory);
        QCOMPARE(logged.size(), 1);
        // Decoded first, so the expected queries can be written as readable text.
        QCOMPARE(QUrl::fromPercentEncoding(text(at(logged.first(), "query")).toUtf8()), query);

        // Enter bypasses the timer.
        sandbox::clearRequests();
        // The added letter makes this a new edit with its own timer. Enter must send the search
        // and also cancel that timer, or a second identical request would follow; hence no pending
        // timer and one logged request.
        state->editSearch(typed + u'x');
        state->submitSearch();
        QTRY_VERIFY(!state->loading());
        QCOMPARE(m_time.pending(), 0);
        QCOMPARE(sandbox::logged("GET", kHistory).size(), 1);
    }

    // A reply that is no list shows no bills; rows that are no maps are skipped.
    void oddReplies()
    {
        // A list wrapped in a map is not unwrapped. The reply gives zero rows and no error, so it
        // looks like an empty history.
        sandbox::scriptReply("GET", kHistory, js(R"({"rows":[{"id":"o-1"}]})"));
        auto state = opened();
        QCOMPARE(state->bills()->rowCount(), 0);
        QCOMPARE(state->listError(), QString());
        QVERIFY(!state->hasSelection());

        // Two of the five entries are maps, so two rows remain, and the selection takes the first
        // of those, o-3, not the first entry.
        sandbox::scriptReply("GET", kHistory, js(R"([1, "o-2", {"id":"o-3"}, null, {"id":"o-4"}])"));
        runTask(state->load());
        QCOMPARE(state->bills()->rowCount(), 2);
        QCOMPARE(state->selectedId(), QStringLiteral("o-3"));
    }

    // ---- The receipt

    // A receipt load that a newer one overtook is dropped: the pane shows the bill selected now.
    void staleReceipt()
    {
        auto state = opened();
        QVERIFY(state->bills()->rowCount() >= 3);
        const QString first = SalesHistoryRules::s(at(state->bills()->rows().at(1), "id"));
        const QString second = SalesHistoryRules::s(at(state->bills()->rows().at(2), "id"));
        // The late reply is a plausible receipt: its order id matches the request, and the bill
        // number makes it recognisable if it ever reaches the pane.
        Json staleBody = Json::object();
        staleBody["order_id"] = sstr(first);
        staleBody["bill_no"] = "STALE";
        sandbox::scriptReply("GET", shReceiptPath(first), staleBody, 400);
        // The task is started but not yet waited for. With a 400 ms delay on its reply, the
        // selection below starts a newer load while this one is still out.
        auto slow = state->loadReceipt(first);
        state->select(2);
        // Waits until the slow reply has come in. Without this the checks could run before it
        // arrives and would pass even if the late receipt replaced the current one.
        runTask(std::move(slow));
        QTRY_VERIFY(!state->receiptLoading());
        QCOMPARE(state->orderId(), second);
        QVERIFY(state->headerNumber() != QLatin1String("#STALE"));
        QCOMPARE(state->selectedId(), second);
    }

    // No printable text: the receipt is drawn from its data; a failed receipt shows its error and
    // comes back with the retry.
    void receiptForms()
    {
        auto state = opened();
        const QString id = state->selectedId();
        QVERIFY(state->showPaper());
        QVERIFY(state->receiptText().contains(u'\n'));

        // Only the text request fails here. The receipt data still arrives, so this is no receipt
        // error: the paper view goes away and the card built from the data takes its place.
        sandbox::scriptReply("GET", shReceiptPath(id) + QStringLiteral("/text"), js(R"({"error":"Lỗi máy in"})"), 0, 500);
        runTask(state->loadReceipt(id));
        QVERIFY(state->hasReceipt());
        QVERIFY(!state->showPaper());
        QCOMPARE(state->receiptError(), QString());
        QVERIFY(!state->card().value(QStringLiteral("lines")).toList().isEmpty());

        // Now the data request itself fails, and the receipt and text shown before must go. The
        // scripted error is used up by this load, so the retry below gets the sandbox's normal
        // reply.
        sandbox::scriptReply("GET", shReceiptPath(id), js(R"({"error":"Hết thời gian"})"), 0, 500);
        runTask(state->loadReceipt(id));
        QVERIFY(!state->hasReceipt());
        QCOMPARE(state->receiptText(), QString());
        QVERIFY2(state->receiptError().startsWith(QStringLiteral("Không tải được chi tiết hóa đơn (")), qPrintable(state->receiptError()));
        state->retryReceipt();
        QTRY_VERIFY(state->hasReceipt() && !state->receiptLoading());
        QCOMPARE(state->receiptError(), QString());
    }

    // ---- Actions

    void actions_data()
    {
        QTest::addColumn<QByteArray>("receipt");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<bool>("lookup");
        const QString cashier = QStringLiteral("thungan.lan");
        QTest::newRow("paid") << QByteArray(R"({"status":"paid","return_status":"NONE","invoice":null})") << cashier << true << true << false;
        QTest::newRow("void") << QByteArray(R"({"status":"void","return_status":"NONE"})") << cashier << false << false << false;
        QTest::newRow("fully returned") << QByteArray(R"({"status":"paid","return_status":"full"})") << cashier << false << false << false;
        QTest::newRow("partly returned") << QByteArray(R"({"status":"paid","return_status":"PARTIAL"})") << cashier << true << false << false;
        // Having an invoice rules out issuing another but not a refund; the lookup depends on the
        // address inside it.
        QTest::newRow("invoice present") << QByteArray(R"({"status":"paid","return_status":"NONE","invoice":{"lookup_url":"https:\/\/hd.example.vn\/x"}})")
                                         << cashier << true << false << true;
        // An empty map still counts as an invoice, so none can be issued, while the lookup is
        // missing because there is no address to open. A null invoice, as in the first row, counts
        // as none.
        QTest::newRow("empty invoice map") << QByteArray(R"({"status":"paid","return_status":"NONE","invoice":{}})") << cashier << true << false << false;
        // Without a return status the refund is still offered but the invoice is not: a missing
        // value is not read as "NONE".
        QTest::newRow("no return status") << QByteArray(R"({"status":"paid"})") << cashier << true << false << false;
        // The receipt is that of a paid bill with nothing returned, so the different user is what
        // takes both actions away.
        QTest::newRow("no permission") << QByteArray(R"({"status":"paid","return_status":"NONE"})")
                                       << QStringLiteral("phucvu.minh") << false << false << false;
    }
    void actions()
    {
        QFETCH(QByteArray, receipt);
        QFETCH(QString, user);
        QFETCH(bool, refund);
        QFETCH(bool, invoice);
        QFETCH(bool, lookup);
        if (user != QLatin1String("thungan.lan")) {
            // The user changes before the state is created, so the state is built on the new
            // user's session.
            runTask(session().logout(true));
            runTask(session().login(user, QStringLiteral("2468"), QStringLiteral("sala")));
        }
        sandbox::scriptReply("GET", kHistory, shRows(1));
        Json body = Json::parse(receipt.toStdString());
        // The order id is added here so that the receipt belongs to o-1, the one bill in the
        // scripted list, which opened() selects.
        body["order_id"] = "o-1";
        sandbox::scriptReply("GET", shReceiptPath(QStringLiteral("o-1")), body);
        auto state = opened();
        QVERIFY(state->hasReceipt());
        QCOMPARE(state->canRefund(), refund);
        QCOMPARE(state->canIssueInvoice(), invoice);
        QCOMPARE(state->hasLookup(), lookup);
        // Follows the type of the field alone: a null or missing invoice gives false, an empty map
        // gives true.
        QCOMPARE(state->invoiced(), at(body, "invoice").is_object());
    }

    // A locked bill asks the manager PIN before a refund or an invoice (a cancelled prompt sends
    // nothing), never before a reprint or a copy.
    void lockedBillAsksPin()
    {
        const QString id = lockedPaidBill();
        QVERIFY(!id.isEmpty());
        auto state = opened();
        selectBill(*state, id);
        QVERIFY(state->locked());

        state->copyReceipt();
        QCOMPARE(m_copied.size(), 1);
        state->printReceipt();
        QTRY_VERIFY(!state->printing());
        // The dialog host has recorded no question at this point, although the copy and the
        // reprint have both run on the locked bill.
        QVERIFY(m_dialogs->asked.isEmpty());

        // One dismissal is scripted for each prompt, one for the refund and one for the invoice,
        // which makes the two questions counted below.
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        runTask(state->deleteBill(QStringLiteral("Khách đổi ý")));
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        runTask(state->issueInvoiceFor({{QStringLiteral("name"), QStringLiteral("Lan")}}));
        QCOMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(m_dialogs->asked.at(0).state.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Bill đã KẾT CA — cần PIN Quản lý/Admin để xác nhận thay đổi."));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund")).isEmpty());
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/invoices/issue")).isEmpty());
        // A cancelled prompt must also release the busy flag, or the refund with the PIN below
        // would be ignored as a second press.
        QVERIFY(!state->refunding());

        // With the manager's PIN the refund goes through and the list starts over.
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        runTask(state->deleteBill(QStringLiteral("Khách đổi ý")));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(testjson::keysOf(sandbox::bodyOf(sent.first())), QStringList({"reason", "pin", "idempotency_key"}));
        QCOMPARE(text(at(sandbox::bodyOf(sent.first()), "pin")), QStringLiteral("8642"));
        QCOMPARE(m_toasts.last().first, QStringLiteral("Đã xử lý; dữ liệu vẫn được lưu trong nhật ký database."));
        // Exactly one report: neither the cancelled attempts nor the copy and reprint before them
        // counted as a change.
        QCOMPARE(m_changed, 1);
        // After the refund the first row is selected, whichever bill that is; the refunded one is
        // not kept.
        QCOMPARE(state->selectedId(), SalesHistoryRules::s(at(state->bills()->rows().first(), "id")));
    }

    // The reason dialog opens with the default; an untouched reason is sent as it is, an emptied one
    // as the other default; a bill of an open shift sends an empty PIN.
    void refundReason_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("sent");
        QTest::newRow("untouched") << "vi" << false << "Trả hàng / hoàn hàng";
        // The default offered in the dialog and the one used for an emptied reason are different
        // texts, so the sent value tells which path was taken. The English row shows that the
        // second one is sent in the current language.
        QTest::newRow("emptied") << "vi" << true << "Trả hàng / hoàn trả";
        QTest::newRow("emptied, English") << "en" << true << "Return / refund";
    }
    void refundReason()
    {
        QFETCH(QString, language);
        QFETCH(bool, clear);
        QFETCH(QString, sent);
        L10n::setLocale(language);
        const QString id = todaysTableBill();
        auto state = opened();
        selectBill(*state, id);
        QVERIFY(!state->locked());
        QVERIFY(state->canRefund());
        QString offered;
        m_dialogs->script(RefundReasonDialogState::kKey, [&offered, clear](DialogState &dialog) {
            auto &reason = static_cast<RefundReasonDialogState &>(dialog);
            offered = reason.reason();
            // Blanks alone count as an emptied reason.
            if (clear)
                reason.setReason(QStringLiteral("   "));
            reason.confirm();
        });
        state->refund();
        // refund() returns no task, so the request is awaited in the log first. That also
        // guarantees an entry for the first() call below.
        QTRY_VERIFY(!sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund")).isEmpty());
        QTRY_VERIFY(!state->refunding());
        QCOMPARE(offered, t(QStringLiteral("Trả hàng / hoàn hàng")));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund")).first());
        QCOMPARE(text(at(body, "reason")), sent);
        QCOMPARE(text(at(body, "pin")), QString());
        // One dialog in all, the one asking for the reason: an open shift's bill brings up no PIN
        // prompt, and the body carries an empty PIN instead.
        QCOMPARE(m_dialogs->asked.size(), 1);
    }

    // A refund runs one at a time: a second press while the first is out sends nothing.
    void refundOneAtATime()
    {
        const QString id = todaysTableBill();
        auto state = opened();
        selectBill(*state, id);
        sandbox::delayRoute("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund"), 300);
        auto first = state->deleteBill(QStringLiteral("Lý do"));
        // The flag is set as soon as the call is made, before the delayed reply. That is what
        // stops the two attempts below, of which one comes through the button's path and one
        // directly.
        QVERIFY(state->refunding());
        state->refund();
        runTask(state->deleteBill(QStringLiteral("Lý do")));
        // The first refund is awaited last, so both later attempts are made while it is still out.
        runTask(std::move(first));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund")).size(), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
        QVERIFY(!state->refunding());
        // A refused refund keeps the bill selected and says why.
        selectBill(*state, id);
        // The successful refund moved the selection, so the bill is selected again and its receipt
        // read anew; it no longer offers a refund. The next call goes to deleteBill() directly,
        // past that check, to see the refusal reported. The second part of a toast is its error
        // flag.
        QVERIFY(!state->canRefund());
        runTask(state->deleteBill(QStringLiteral("Lý do")));
        QVERIFY(m_toasts.last().second);
        QCOMPARE(state->selectedId(), id);
    }

    // The refund acts on the bill shown at the tap. Another bill selected while the reason dialog was
    // open (a reload, a search, a new channel): nothing is refunded and the cashier is told. A double
    // tap opens one reason dialog and refunds once, with a key.
    void refundStaysWithTheTappedBill_data()
    {
        QTest::addColumn<bool>("reselect"); // another bill is selected while the reason is asked
        QTest::newRow("another bill meanwhile") << true;
        QTest::newRow("double tap, same bill") << false;
    }
    void refundStaysWithTheTappedBill()
    {
        QFETCH(bool, reselect);
        const QString id = todaysTableBill();
        auto state = opened();
        selectBill(*state, id);
        // Takes the first row, or the second when the tapped bill is itself the first, so the list
        // needs at least two bills.
        const QString other = SalesHistoryRules::s(at(state->bills()->rows().at(rowOf(*state, id) == 0 ? 1 : 0), "id"));
        SalesHistoryDialogState *history = state.get();
        // Runs while the reason dialog is open, that is, between the tap and the confirmation. The
        // plain pointer is valid because the test holds the state until the refund has ended.
        m_dialogs->script(RefundReasonDialogState::kKey, [history, other, reselect](DialogState &dialog) {
            if (reselect) {
                const QList<Json> &rows = history->bills()->rows();
                for (int i = 0; i < rows.size(); ++i) {
                    if (SalesHistoryRules::s(at(rows[i], "id")) == other)
                        history->select(i);
                }
            }
            static_cast<RefundReasonDialogState &>(dialog).confirm();
        });
        state->refund();
        // The second call comes before the first has finished. One dialog and at most one request
        // show that it was ignored, already while the reason was still being asked.
        state->refund();
        QTRY_VERIFY(!state->refunding());
        QCOMPARE(m_dialogs->asked.size(), 1);
        const QList<Json> mine = sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund"));
        const QList<Json> others = sandbox::logged("POST", QStringLiteral("/api/orders/") + other + QStringLiteral("/refund"));
        // No request for the other bill in either case: the refund must not follow the selection
        // to a bill the cashier did not tap.
        QVERIFY(others.isEmpty());
        if (reselect) {
            QVERIFY(mine.isEmpty());
            QCOMPARE(m_toasts.last(), std::make_pair(QStringLiteral("Hóa đơn đang chọn đã thay đổi; không thực hiện. Hãy "
                                                                   "chọn lại hóa đơn và thử lại."),
                                                    true));
            return;
        }
        QCOMPARE(mine.size(), 1);
        QVERIFY(text(at(sandbox::bodyOf(mine.first()), "idempotency_key")).startsWith(QStringLiteral("rf_")));
    }

    // A lost refund reply: the retry carries the same key and the server refunds once.
    void lostRefundReplyRetriesWithTheSameKey()
    {
        const QString id = todaysTableBill();
        auto state = opened();
        selectBill(*state, id);
        const QString path = QStringLiteral("/api/orders/") + id + QStringLiteral("/refund");
        // The request reaches the sandbox and its log, but the reply is lost. To the state this
        // looks like a failure, although the bill may already be refunded.
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        runTask(state->deleteBill(QStringLiteral("Lý do")));
        QVERIFY(m_toasts.last().second);
        QCOMPARE(state->selectedId(), id);
        runTask(state->deleteBill(QStringLiteral("Lý do")));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        // The equal keys let the server see the second request as a repeat. A refund of a bill
        // already refunded is otherwise refused, as refundOneAtATime() shows, while here the retry
        // ends in the success message.
        QCOMPARE(text(at(sandbox::bodyOf(sent[1]), "idempotency_key")), text(at(sandbox::bodyOf(sent[0]), "idempotency_key")));
        QCOMPARE(m_toasts.last().first, QStringLiteral("Đã xử lý; dữ liệu vẫn được lưu trong nhật ký database."));
    }

    // A retail bill's return goes to the return dialog (or to the caller's return tab).
    void retailReturn()
    {
        const QString id = todaysRetailBill();
        QVERIFY(!id.isEmpty());
        QString askedId;
        qsizetype askedLines = -1;
        // Starts with a value, so finding it empty later proves that the hook ran and was given no
        // PIN.
        std::optional<QString> askedPin = QStringLiteral("unset");
        SalesHistoryHooks h = hooks();
        // The parameters are taken by value because a coroutine keeps its own copies of those,
        // whereas references could outlive what they point to.
        h.showReturnDialog = [&](QString orderId, QList<Json> lines, std::optional<QString> pin) -> QCoro::Task<bool> {
            askedId = orderId;
            askedLines = lines.size();
            askedPin = pin;
            co_return true;
        };
        // On the table-service screen the shared return dialog opens.
        auto plain = opened();
        selectBill(*plain, id);
        // The dialog is answered, not really worked through, so the bill can be used again for the
        // two cases below. An answer of true counts as a finished return and is reported as a
        // change.
        m_dialogs->answer(ReturnDialogState::kKey, true);
        runTask(plain->deleteBill(QStringLiteral("Lý do")));
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_dialogs->asked.first().key, QString(ReturnDialogState::kKey));
        QCOMPARE(m_changed, 1);
        QVERIFY(!plain->refunding());
        m_changed = 0;

        auto state = opened(h);
        selectBill(*state, id);
        runTask(state->deleteBill(QStringLiteral("Lý do")));
        QCOMPARE(askedId, id);
        // One line for the one SKU sold; its quantity of 2 does not make it two.
        QCOMPARE(askedLines, 1);
        QVERIFY(!askedPin);
        QCOMPARE(m_changed, 1);
        // The log has not been cleared since the bill was made, so this covers the shared dialog
        // and the caller's own: neither return goes through the refund route.
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/refund")).isEmpty());

        // The retail counter takes it into a tab; the history closes.
        SalesHistoryHooks counter = hooks();
        QString tabId;
        counter.onOpenReturnTab = [&tabId](const QString &orderId, const QList<Json> &) { tabId = orderId; };
        auto again = opened(counter);
        bool closed = false;
        // Connected before the return starts, so the closing signal cannot be missed.
        connect(again.get(), &DialogState::finished, this, [&closed] { closed = true; });
        selectBill(*again, id);
        runTask(again->deleteBill(QStringLiteral("Lý do")));
        QCOMPARE(tabId, id);
        QVERIFY(closed);
    }

    // The invoice of an open shift's bill carries no PIN; the pane then shows the new invoice.
    void vatInvoice()
    {
        const QString id = todaysTableBill();
        auto state = opened();
        selectBill(*state, id);
        QVERIFY(state->canIssueInvoice());
        m_dialogs->script(VatInvoiceDialogState::kKey, [](DialogState &dialog) {
            auto &form = static_cast<VatInvoiceDialogState &>(dialog);
            form.setField(QStringLiteral("name"), QStringLiteral("  Công ty An Phát "));
            form.setField(QStringLiteral("tax_code"), QStringLiteral("0312345678"));
            form.setField(QStringLiteral("address"), QStringLiteral("120 Nguyễn Thị Minh Khai, Quận 3"));
            form.confirm();
        });
        state->issueInvoice();
        // The invoice flag comes from the receipt, so waiting for it covers the issue request and
        // the reload of the pane that follows.
        QTRY_VERIFY(state->invoiced());
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/invoices/issue"));
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent.first());
        // There is no pin key at all here, unlike a refund, which sends an empty one.
        QCOMPARE(testjson::keysOf(body), QStringList({"order_id", "customer"}));
        // Nine keys although the form filled three: the fields left alone are sent as well.
        QCOMPARE(testjson::keysOf(at(body, "customer")),
                 QStringList({"name", "tax_code", "address", "address_detail", "address_ward", "address_province",
                              "ward_code", "province_code", "email"}));
        QCOMPARE(text(at(at(body, "customer"), "name")), QStringLiteral("Công ty An Phát"));
        QVERIFY(m_toasts.last().first.startsWith(QStringLiteral("Đã xuất hóa đơn VAT 0")));
        QCOMPARE(m_changed, 1);
        // Unlike a refund, an invoice keeps the bill selected, so the cashier sees the result on
        // the same bill.
        QCOMPARE(state->selectedId(), id);
        QVERIFY(!state->canIssueInvoice());
        QVERIFY(state->hasLookup());

        // A refused invoice says why.
        runTask(state->issueInvoiceFor({{QStringLiteral("name"), QStringLiteral("X")}}));
        QVERIFY(m_toasts.last().second);
    }

    // The form's tax-code lookup fills the buyer and the address from the register and locks them
    // (the address only when the register holds one); what it sends is what the fields then hold.
    void vatInvoiceLookup_data()
    {
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("addressLocked");
        QTest::newRow("with an address") << "0312345678" << "CÔNG TY TNHH THƯƠNG MẠI AN PHÁT" << true;
        QTest::newRow("registered without an address") << "0401234567" << "HỘ KINH DOANH CÀ PHÊ BIỂN XANH" << false;
    }
    void vatInvoiceLookup()
    {
        QFETCH(QString, taxCode);
        QFETCH(QString, name);
        QFETCH(bool, addressLocked);
        // The form is tested without a history state. It starts with a buyer's name, so the check
        // below shows that the lookup replaces a name already present.
        VatInvoiceDialogState form(*m_api, {{QStringLiteral("name"), QStringLiteral("Khách lẻ")}});
        form.setField(QStringLiteral("tax_code"), taxCode);
        runTask(form.taxLookup()->runAndReport());
        QVERIFY(form.taxLookup()->verified());
        QCOMPARE(form.name()->text(), name);
        QCOMPARE(form.addressFields()->locked(), addressLocked);
        QVERIFY(!form.message().isEmpty());
        QVERIFY(!form.messageIsError());
        QVariant result;
        // The form hands its fields over through the finished signal, so the result is caught
        // before confirm() is called.
        connect(&form, &DialogState::finished, this, [&result](const QVariant &value) { result = value; });
        form.confirm();
        QCOMPARE(result.toMap().value(QStringLiteral("name")).toString(), name);
        QCOMPARE(result.toMap().value(QStringLiteral("tax_code")).toString(), taxCode);
    }

    // A success without jobs gives the general message, and several jobs give one with their
    // number. A refusal shows the server's own words, with the leading "Exception: " removed.
    void reprint_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("error");
        QTest::newRow("no jobs") << QByteArray("[]") << 200 << "Đã gửi lệnh in lại hóa đơn" << false;
        QTest::newRow("three jobs") << QByteArray(R"([{"id":"j1"},{"id":"j2"},{"id":"j3"}])") << 200
                                    << "Đã gửi 3 lệnh in lại hóa đơn" << false;
        QTest::newRow("refused") << QByteArray(R"({"error":"Exception: Chi nhánh chưa cấu hình máy in hóa đơn"})") << 409
                                 << "Chi nhánh chưa cấu hình máy in hóa đơn" << true;
    }
    void reprint()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, error);
        auto state = opened();
        const QString id = state->orderId();
        // The 100 ms delay keeps the first print out long enough for the busy flag to be seen and
        // for a second press to fall into it.
        sandbox::scriptReply("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/receipt/print"),
                             Json::parse(reply.toStdString()), 100, status);
        state->printReceipt();
        QVERIFY(state->printing());
        state->printReceipt();
        QTRY_VERIFY(!state->printing());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/orders/") + id + QStringLiteral("/receipt/print")).size(), 1);
        // The ignored second press gives no message of its own, so one toast remains for the one
        // request.
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.last().first, toast);
        QCOMPARE(m_toasts.last().second, error);
    }

    // The copy is the receipt's own text, not the server's; a transfer reference copies alone.
    void copy()
    {
        auto state = opened();
        state->copyReceipt();
        // The expected text is built from the loaded receipt by the same rules, so the check does
        // not depend on the sandbox's amounts or layout.
        QCOMPARE(m_copied, QStringList{SalesHistoryRules::receiptText(*state->receipt())});
        QCOMPARE(m_toasts.last().first, QStringLiteral("Đã copy nội dung hóa đơn"));
        state->copyReference(QStringLiteral("TLRBILL123"));
        QCOMPARE(m_copied.last(), QStringLiteral("TLRBILL123"));
        QCOMPARE(m_toasts.last().first, QStringLiteral("Đã copy mã đối soát"));
    }

    // Only a web address from the server is handed to the system.
    void lookup_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://hoadon.example.vn/tra-cuu?ma=TLR1" << true;
        // These addresses still count as a lookup, so the action is offered; the scheme is checked
        // when it is used, and nothing is opened.
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("other scheme") << "smb://host/share" << false;
    }
    void lookup()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        sandbox::scriptReply("GET", kHistory, shRows(1));
        Json body = js(R"({"order_id":"o-1","status":"paid","invoice":{}})");
        body["invoice"]["lookup_url"] = sstr(address);
        sandbox::scriptReply("GET", shReceiptPath(QStringLiteral("o-1")), body);
        // Written with this-> because the test column named opened hides the method in this scope.
        auto state = this->opened();
        QVERIFY(state->hasLookup());
        state->openLookup();
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_opened.first().toString(), address);
    }

    // Replies that arrive after the dialog closed change nothing.
    void closedDialog()
    {
        // Uses makeState() because opened() would wait for the load to finish, and the dialog has
        // to close while the reply is still out.
        auto state = makeState(hooks());
        sandbox::delayRoute("GET", kHistory, 200);
        auto loading = state->load();
        state->cancel();
        // Waiting for the task lets the delayed reply arrive after the close; without it the test
        // would end before there was anything to ignore.
        runTask(std::move(loading));
        QCOMPARE(state->bills()->rowCount(), 0);
        // The busy flag stays as it was at the close, because the late reply changes nothing, not
        // even that.
        QVERIFY(state->loading());
    }
};

// Runs an event loop without a GUI, which suffices since the hooks replace the clipboard and
// browser and the dialogs are scripted. The moc include below is needed because the class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestSalesHistoryDialogState)
#include "tst_sales_history_dialog_state.moc"
