// ctest-label: integration
// The e-invoice screen against the sandbox: a VAT request at a till's checkout becomes an invoice that
// the open list shows by its events; an append that started before a page-1 reload is dropped; the
// key figures over the loaded rows and the client's filter; typing collapsed by the debouncer; the
// expanded bill's detail; the VAT viewer's PDF (a non-PDF reply, a file address, a slow provider,
// bytes kept for the print, one print per press); the bill viewer's reprint once per press, also
// after a lost reply.
#include "bill_viewer_dialog_state.h"
#include "invoices_rules.h"
#include "invoices_screen_state.h"
#include "l10n.h"
#include "services/api/invoice_api.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/socket_service.h"
#include "support/finished_calls.h"
#include "support/fake_debouncer_time.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "utils/debouncer.h"
#include "utils/json_read.h"
#include "vat_viewer_dialog_state.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <qcoro/qcorotimer.h>

namespace {

// Runs InvoicesScreenState and the state objects of the bill and VAT viewers against the sandbox,
// with a signed-in manager from SandboxSignIn. openInvoices() builds the list state and waits for
// its first load; settle() runs a step and waits for the loads it sets off, and awaitPrint() does
// the same for the VAT viewer. Where a test needs particular rows, it scripts the server's replies
// before the step that asks for them, and replies for one address are used up in the order they
// were scripted. The outcome is read from the state, from the request log, and from m_toasts,
// where the messenger's toasts are routed.
Json invoicesStateRow(const QString &orderId, const QString &status, const Json &total, const QString &name = {})
{
    // The bill code is the order id in capitals: "a1" gives "A1". The total is taken as JSON, so a
    // test can send a number or a text such as "25000".
    return Json{{"order_id", sstr(orderId)}, {"bill_code", sstr(orderId.toUpper())}, {"invoice_no", ""},
                {"status", sstr(status)},    {"return_status", "none"},               {"total", total},
                {"created_at", "2026-12-15T03:00:00Z"}, {"lookup_code", ""},
                {"customer", Json{{"name", sstr(name)}, {"company", ""}, {"tax_code", ""}, {"phone", ""}}}};
}

// The page count is taken as JSON too, since the tests send it as a number, as text and as null.
Json invoicesStatePage(const QList<Json> &rows, const Json &pages)
{
    Json items = Json::array();
    for (const Json &r : rows)
        items.push_back(r);
    return Json{{"items", items}, {"pages", pages}};
}

QStringList invoicesStateIds(const QList<Json> &rows)
{
    QStringList out;
    for (const Json &r : rows)
        out << jsonValueText(at(r, "order_id"));
    return out;
}

} // namespace

class TestInvoicesScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<SocketService> m_socket;
    // Holds plain references to the API and the shell and, in one test, a pointer to m_socket, so
    // it has to go before any of them.
    std::unique_ptr<InvoicesScreenState> m_screen;
    QStringList m_toasts;

    InvoicesScreenState &openInvoices(SocketService *socket = nullptr)
    {
        // The old screen is let go first: in a plain assignment the new one would be built, and
        // could ask the server, while the old one was still alive.
        m_screen.reset();
        m_screen = std::make_unique<InvoicesScreenState>(*m_api, *m_shell, socket);
        // The spy listens before start(), so a load that ends quickly is not missed.
        QSignalSpy done(m_screen.get(), &InvoicesScreenState::loadFinished);
        m_screen->start();
        [&] { QVERIFY(done.wait(20000)); }();
        return *m_screen;
    }
    // Runs a step and waits until it has ended the given number of loads. The spy is new for each
    // call, so loads that ended earlier do not count.
    void settle(const std::function<void()> &step, int loads = 1)
    {
        QSignalSpy done(m_screen.get(), &InvoicesScreenState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), loads, 15000);
    }
    // Asks the API directly, past the screen, for the first issued invoice and its detail. Without
    // any issued invoice the answer is a null JSON, which the callers take for granted does not
    // happen on the seeded data.
    Json issuedDetail()
    {
        const Json page = runTask(m_api->invoice().getInvoicePage(1, QString(), QStringLiteral("issued")));
        const QList<Json> rows = InvoicesRules::objects(at(page, "items"));
        if (rows.isEmpty())
            return nullptr;
        return runTask(m_api->invoice().getInvoiceDetail(InvoicesRules::s(at(rows.front(), "order_id"))));
    }
    std::unique_ptr<VatViewerDialogState> viewer(const QString &pdf, const QString &lookup = {})
    {
        return std::make_unique<VatViewerDialogState>(m_shell->messenger(), QStringLiteral("Hóa đơn VAT"), pdf, lookup,
                                                      QStringLiteral("00000001"));
    }
    // Waits for printFinished after any step of the viewer. It serves for start() as well as for
    // print(), since the viewer gives that signal at the end of both.
    static void awaitPrint(VatViewerDialogState &v, const std::function<void()> &step)
    {
        QSignalSpy ended(&v, &VatViewerDialogState::printFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        m_toasts.clear();
        // Toasts go to a list in place of the screen, so a test can read what the user would have
        // been told. The list is emptied first, so that last() belongs to the running test.
        m_shell->messenger().setToastRoute([this](const QString &text, bool) { m_toasts << text; });
    }
    void cleanup()
    {
        // The screen goes first because it uses the socket as well as the API and the shell of the
        // sign-in; those are released last.
        m_screen.reset();
        m_socket.reset();
        releaseSignIn();
    }

    // The test that matters most: nobody reloads by hand.
    void vatRequestAtCheckoutAppearsByEvent()
    {
        m_socket = std::make_unique<SocketService>();
        m_socket->connect(sandbox::baseUrl(), QStringLiteral("sala"), m_scope->auth()->token().value_or(QString()));
        // An event sent before the socket is connected would never arrive, so the connection is
        // awaited before the screen opens and the sale is made.
        QTRY_VERIFY_WITH_TIMEOUT(m_socket->connected(), 10000);
        auto &screen = openInvoices(m_socket.get());
        const qsizetype before = screen.loadedRows().size();
        QVERIFY(before >= 1); // the seeded past day

        runTask(m_api->pos().openShiftCounts(true, Json::object(), 0, QStringLiteral("morning")));
        Json sale = Json::object();
        sale["client_request_id"] = "inv-state-1";
        // One item, paid in cash, with an invoice request in the customer part: this request is
        // what turns the sale into an invoice.
        sale["items"] = Json::array({Json{{"sku_id", "sku-cf-hat-250"}, {"qty", 1}}});
        sale["payments"] = Json::array({Json{{"method", "cash"}, {"amount", 500000}}});
        sale["invoice_customer"] = Json{{"invoice_request", true}, {"tax_code", "0312345678"},
                                        {"company", "Công ty TNHH Thương mại An Phát"}, {"name", "Chị Hạnh"},
                                        {"address", "12 Nguyễn Huệ, Quận 1"}, {"email", ""}, {"phone", ""}};
        const Json paid = runTask(m_api->retail().retailCheckout(sale));
        const QString orderId = jsonValueText(at(paid, "order_id"));
        QVERIFY(!orderId.isEmpty());

        // "payment:done" then "invoice:issued": the list follows until the invoice is issued.
        const auto rowOf = [&]() -> Json {
            for (const Json &r : screen.loadedRows())
                if (jsonValueText(at(r, "order_id")) == orderId)
                    return r;
            return nullptr;
        };
        // The row may first appear with another status, so the wait is for both the row and
        // "issued". is_object() comes first, as a null result has no status to read.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf().is_object() && jsonValueText(at(rowOf(), "status")) == u"issued", 15000);
        QVERIFY(!jsonValueText(at(rowOf(), "invoice_no")).isEmpty());
        // Several events concern the same sale, yet it adds one row.
        QCOMPARE(screen.loadedRows().size(), before + 1);
        QCOMPARE(screen.kpis().at(3).toMap().value("value").toString(), QStringLiteral("2")); // issued: seeded + this

        // Closed, the screen hears nothing more.
        screen.close();
        // Cleared after the closing, so a request logged from here on could come just from the
        // event below.
        sandbox::clearRequests();
        sandbox::emitEvent({{"event", "invoice:issued"}, {"branch", "sala"}, {"payload", {{"order_id", "x"}}}});
        // That nothing happens gives no signal to wait for, so a fixed pause leaves time for a
        // wrongly started reload to show up.
        QTest::qWait(700);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/invoices")).size(), 0);
    }

    void appendStartedBeforeAReloadIsDropped()
    {
        const Json first = invoicesStatePage({invoicesStateRow("a1", "issued", 100), invoicesStateRow("a2", "failed", 50)}, 3);
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"), first);
        // Made before the screen opens, so that the first page is counted among the finished calls
        // too.
        FinishedCalls calls;
        auto &screen = openInvoices();
        QCOMPARE(screen.page(), 1);
        QVERIFY(screen.showMore());

        // Page 2 answers late (held until the reload is in); a reload (a chip, an event) answers first
        // with a fresh page 1.
        sandbox::script({{"method", "GET"}, {"path", "/api/invoices"}, {"status", 200},
                         {"body", invoicesStatePage({invoicesStateRow("old3", "issued", 1)}, 3)}, {"hold", true}});
        // Scripted second, so it is not taken by page 2: the append gets the held reply and the
        // reload this one.
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"), invoicesStatePage({invoicesStateRow("n1", "issued", 7)}, 3));
        screen.loadMore();
        screen.loadMore(); // a second press while the first runs asks for nothing more
        QVERIFY(screen.loadingMore());
        // Choosing "all" again is the reload. It ends while page 2 is still held, which gives the
        // order of replies this test is about.
        settle([&] { screen.chooseStatus(QString()); });
        // The late page 2 arrives and is dropped.
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/invoices")), 1);
        // Three finished calls are the first page, the reload and the late page 2. Without this
        // wait the checks below could pass simply because page 2 had not arrived yet.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/invoices"), 3));
        QCOMPARE(invoicesStateIds(screen.loadedRows()), QStringList({"n1"}));
        QCOMPARE(screen.page(), 1);
        QVERIFY(!screen.loadingMore());
        // The dropped reply leaves paging usable: page 1 of 3 is loaded, no append is marked as
        // running, and more can be asked for.
        QVERIFY(screen.hasMore());
        const QList<Json> asked = sandbox::logged("GET", QStringLiteral("/api/invoices"));
        // First page, page 2, reload: a fourth request would mean that the second press of
        // loadMore() got through.
        QCOMPARE(asked.size(), 3);
        QVERIFY(jsonValueText(asked.at(1)["query"]).contains("page=2"));

        // The next "Xem thêm lịch sử" asks for page 2 of the fresh list and appends it.
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"), invoicesStatePage({invoicesStateRow("n2", "issued", 3)}, "2"));
        settle([&] { screen.loadMore(); });
        QCOMPARE(invoicesStateIds(screen.loadedRows()), QStringList({"n1", "n2"}));
        QCOMPARE(screen.page(), 2);
        QVERIFY(!screen.hasMore()); // "pages" sent as text
    }

    // A bill paid between pages: the next page is asked after the last row loaded; a server paging
    // by number lists that row again, and it is shown and counted once.
    void aBillPaidBetweenPagesIsListedOnce()
    {
        Json a2 = invoicesStateRow("a2", "failed", 50);
        // The cursor repeats this time as the server wrote it, with its milliseconds, so it
        // differs from the other rows' time.
        a2["created_at"] = "2026-12-15T02:00:00.000Z";
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"),
                             invoicesStatePage({invoicesStateRow("a1", "issued", 100), a2}, 2));
        auto &screen = openInvoices();
        QVERIFY(screen.hasMore());
        Json repeated = a2;
        repeated["status"] = "issued"; // issued meanwhile: the newer copy stays
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"),
                             invoicesStatePage({repeated, invoicesStateRow("a3", "issued", 25)}, 2));
        settle([&] { screen.loadMore(); });
        const QString query = jsonValueText(sandbox::logged("GET", QStringLiteral("/api/invoices")).last()["query"]);
        // The cursor is the time and the id of the last loaded row, a2. The colons are
        // percent-encoded, hence %3A.
        QVERIFY2(query.contains(QStringLiteral("before=2026-12-15T02%3A00%3A00.000Z&before_id=a2")), qPrintable(query));
        // The repeated a2 takes the place of the older copy instead of being added at the end, so
        // the order stays a1, a2, a3.
        QCOMPARE(invoicesStateIds(screen.loadedRows()), QStringList({"a1", "a2", "a3"}));
        QCOMPARE(jsonValueText(at(screen.loadedRows().at(1), "status")), QStringLiteral("issued"));
        QCOMPARE(screen.kpis().at(0).toMap().value("value").toString(), QStringLiteral("3")); // bills
        // a2 was loaded as failed and is counted by its newer status, which makes three issued
        // bills.
        QCOMPARE(screen.kpis().at(3).toMap().value("value").toString(), QStringLiteral("3")); // issued
        QVERIFY(!screen.hasMore());

        // A server that says whether more follow is believed over its page count.
        Json page = invoicesStatePage({invoicesStateRow("c1", "issued", 1)}, 1);
        page["has_more"] = true;
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"), page);
        settle([&] { screen.reload(); });
        QVERIFY(screen.hasMore());
    }

    void figuresCoverLoadedRowsAndTheFilterHidesSome()
    {
        // Four rows chosen for the figures: one issued, one failed, one with an unknown status in
        // capitals, and one processing. The third total is sent as text.
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"),
                             invoicesStatePage({invoicesStateRow("b1", "issued", 100000, "Lan"), invoicesStateRow("b2", "failed", 50000),
                                                invoicesStateRow("b3", "NOT_ISSUED", "25000"), invoicesStateRow("b4", "processing", 1)},
                                               nullptr));
        auto &screen = openInvoices();
        const QVariantList figures = screen.kpis();
        const auto figure = [&](int i) { return figures.at(i).toMap(); };
        QCOMPARE(figure(0).value("value").toString(), QStringLiteral("4"));
        QCOMPARE(figure(1).value("value").toString(), QStringLiteral("0")); // "NOT_ISSUED" is not a key
        // With one failed bill among the rows this figure turns red.
        QCOMPARE(figure(4).value("tone").toString(), QStringLiteral("red"));
        QCOMPARE(figure(5).value("value").toString(), QStringLiteral("1"));
        // 100000 + 50000 + 25000 + 1 = 175001; the total sent as text is added in, and the failed
        // and unknown bills count as well.
        QCOMPARE(figure(6).value("value").toString(), QStringLiteral("175.001đ"));
        QVERIFY(!screen.hasMore()); // no "pages": one page

        // The chip filters here too while its load runs; the figures stay over what is loaded.
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices"),
                             invoicesStatePage({invoicesStateRow("b1", "issued", 100000, "Lan"), invoicesStateRow("b2", "failed", 50000)}, 1));
        settle([&] { screen.chooseStatus(QStringLiteral("failed")); });
        // The server is made to answer with an issued row too, so one shown row out of two proves
        // that the client filters as well.
        QCOMPARE(screen.rows()->count(), 1);
        // The figures count the two loaded rows, not the one that is shown.
        QCOMPARE(screen.kpis().at(0).toMap().value("value").toString(), QStringLiteral("2"));
        QVERIFY(jsonValueText(sandbox::logged("GET", QStringLiteral("/api/invoices")).last()["query"]).contains("status=failed"));
        // A search that matches none of the loaded rows: nothing shown, no "Xem thêm lịch sử".
        screen.chooseStatus(QString());
        screen.setQuery(QStringLiteral("khong co ai"));
        // Checked without waiting for a reply: the search works at once on the rows already
        // loaded.
        QCOMPARE(screen.bodyView(), QStringLiteral("empty"));
        QVERIFY(!screen.showMore());
    }

    void typingIsOneRequestAfterThePause()
    {
        auto &screen = openInvoices();
        FakeDebouncerTime time;
        // The pause of 400 ms now runs on a clock that the test moves by hand, so the result does
        // not hang on the speed of the machine.
        screen.setDebouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(400), std::chrono::milliseconds(2000),
                                                        time.clock(), time.timers()));
        sandbox::clearRequests();
        // Each key comes 100 ms after the one before, well inside the 400 ms pause, so each starts
        // the pause again.
        for (const char *text : {"a", "an", "an ", "an p", "an ph"}) {
            screen.setQuery(QString::fromUtf8(text));
            time.advanceTo(time.now + 100);
        }
        // 100 ms have passed since the last key, and 299 more make 399, one short of the pause.
        time.advanceTo(time.now + 299);
        // Real time, unlike the fake clock: a request sent too early needs a moment to reach the
        // sandbox's log.
        QTest::qWait(200);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/invoices")).size(), 0);
        // The 400th millisecond ends the pause and the one load starts.
        settle([&] { time.advanceTo(time.now + 1); });
        const QList<Json> asked = sandbox::logged("GET", QStringLiteral("/api/invoices"));
        QCOMPARE(asked.size(), 1);
        const QString query = jsonValueText(asked.front()["query"]);
        // A blank in the query may be written as %20 or as a plus sign, so both are accepted.
        QVERIFY2(query.contains("q=an%20ph") || query.contains("q=an+ph"), qPrintable(query));
    }

    void expandedBillShowsItsDetail()
    {
        auto &screen = openInvoices();
        const Json detail = issuedDetail();
        const QString code = jsonValueText(at(at(detail, "bill"), "bill_code"));
        QString orderId;
        // The row to tap is found by its bill code, since the detail was fetched apart from the
        // screen and tapRow() needs the order id.
        for (const Json &r : screen.loadedRows())
            if (jsonValueText(at(r, "bill_code")) == code)
                orderId = jsonValueText(at(r, "order_id"));
        QVERIFY(!orderId.isEmpty());
        QSignalSpy arrived(&screen, &InvoicesScreenState::detailFinished);
        screen.tapRow(orderId);
        // The status changes with the tap itself, before the reply, so the pane can show that it
        // is loading.
        QCOMPARE(screen.detailStatus(), LoadStatus::Loading);
        QVERIFY(arrived.wait(15000));
        const QVariantMap view = screen.detail();
        QVERIFY(view.value("canViewVat").toBool());
        QStringList facts;
        for (const QVariant &f : view.value("facts").toList())
            facts << f.toMap().value("label").toString() + u'=' + f.toMap().value("value").toString();
        QVERIFY2(facts.contains(QStringLiteral("Trạng thái HĐĐT=Đã phát hành")), qPrintable(facts.join(u'|')));
        QVERIFY(facts.contains(QStringLiteral("Số bill=") + code));
        QVERIFY(!view.value("items").toList().isEmpty());

        // A failed detail for another row says so; the tap again collapses it.
        const QString other = jsonValueText(at(screen.loadedRows().back(), "order_id"));
        sandbox::scriptReply("GET", QStringLiteral("/api/invoices/") + other + QStringLiteral("/detail"), {{"error", "down"}}, 0, 500);
        screen.tapRow(other);
        QVERIFY(arrived.wait(15000));
        QCOMPARE(screen.detailStatus(), LoadStatus::Failed);
        screen.tapRow(other);
        QCOMPARE(screen.expandedId(), QString());
    }

    void vatViewerReadsOnlyARealPdf()
    {
        const Json detail = issuedDetail();
        const QString pdf = jsonValueText(at(at(detail, "bill"), "pdf_url"));
        QVERIFY(pdf.startsWith(u"http://"));
        const QString path = QUrl(pdf).path();

        auto good = viewer(pdf);
        // The step only starts the download; awaitPrint() returns when the document has been read
        // and drawn, or has failed.
        awaitPrint(*good, [&] { good->start(); });
        QCOMPARE(good->pdfStatus(), LoadStatus::Ready);
        QFile file(good->pdfSource().toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // Closed before the viewer goes: on some platforms an open file cannot be deleted, and the
        // copy must be gone below.
        file.close();
        const QString kept = file.fileName();
        QCOMPARE(good->pages().size(), 1); // the sandbox's invoice is one page, drawn as a picture
        const QString picture = QUrl(good->pages().front()).toLocalFile();
        // A picture that could not be read has a width of 0, so this also proves that the page was
        // written as a real image.
        QVERIFY(QImage(picture).width() > 1000);
        good.reset();
        QVERIFY(!QFile::exists(kept)); // the copy and its pictures go with the dialog
        QVERIFY(!QFile::exists(picture));

        // One way for a document to be refused. The script is kept as a function, so its reply is
        // set up just before its own case runs.
        struct Case {
            const char *name;
            std::function<void()> script;
            QString address;
            QString expected;
            int requests;
        };
        // The first three reach the server and fail on the reply: an HTML page, "%PDF" without the
        // dash that ends the five-byte mark, and a status of 404 although its body begins like a
        // PDF. The last two are not web addresses and must fail before any request is made, hence
        // 0.
        const QList<Case> cases{
            {"an HTML page", [&] { sandbox::script({{"method", "GET"}, {"path", sstr(path)}, {"status", 200}, {"body", "<html>login</html>"},
                                                    {"content_type", "text/html"}}); },
             pdf, QStringLiteral("Tài liệu hóa đơn không phải PDF hợp lệ"), 1},
            {"four bytes", [&] { sandbox::script({{"method", "GET"}, {"path", sstr(path)}, {"status", 200}, {"body", "%PDF"},
                                                  {"content_type", "application/pdf"}}); },
             pdf, QStringLiteral("Tài liệu hóa đơn không phải PDF hợp lệ"), 1},
            {"a 404", [&] { sandbox::script({{"method", "GET"}, {"path", sstr(path)}, {"status", 404}, {"body", "%PDF-1.4"}}); },
             pdf, QStringLiteral("Tài liệu hóa đơn không phải PDF hợp lệ"), 1},
            {"a file address", [] {}, QStringLiteral("file:///etc/passwd"), QStringLiteral("Đường dẫn tài liệu hóa đơn không hợp lệ"), 0},
            {"a resource address", [] {}, QStringLiteral("qrc:/Tillora/Screens/Invoices/InvoicesScreen.qml"),
             QStringLiteral("Đường dẫn tài liệu hóa đơn không hợp lệ"), 0},
        };
        for (const Case &c : cases) {
            sandbox::clearRequests();
            c.script();
            auto v = viewer(c.address);
            awaitPrint(*v, [&] { v->start(); });
            QCOMPARE(v->pdfStatus(), LoadStatus::Failed);
            // QVERIFY2 is used so that a failure names the case, which a plain comparison inside
            // the loop would not tell.
            QVERIFY2(v->pdfError() == c.expected, c.name);
            QVERIFY2(sandbox::logged("GET", path).size() == c.requests, c.name);
        }

        // A provider that never finishes is given up.
        sandbox::delayRoute("GET", path, 3000);
        auto slow = viewer(pdf);
        // The limit of 300 ms runs out long before the route's 3000 ms delay, so the viewer has to
        // end the wait by itself.
        slow->setLimits({std::chrono::milliseconds(300), 20LL * 1024 * 1024});
        awaitPrint(*slow, [&] { slow->start(); });
        QCOMPARE(slow->pdfError(), QStringLiteral("Quá thời gian tải tài liệu hóa đơn"));
    }

    void vatPrintUsesTheKeptBytesOncePerPress()
    {
        const Json detail = issuedDetail();
        const QString pdf = jsonValueText(at(at(detail, "bill"), "pdf_url"));
        auto v = viewer(pdf, jsonValueText(at(at(detail, "bill"), "lookup_url")));
        QList<QByteArray> opened;
        // The system takes a moment to open the file: a second press meanwhile opens nothing more.
        v->setOpenDocument([&opened](QByteArray bytes, QString name) -> QCoro::Task<QString> {
            opened << bytes;
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            co_return name;
        });
        awaitPrint(*v, [&] { v->start(); });
        // The second press falls into the 100 ms that the first one takes to open, and must be
        // ignored.
        awaitPrint(*v, [&] {
            v->print();
            v->print();
        });
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.front().startsWith("%PDF-"));
        QCOMPARE(v->downloads(), 1); // the page's bytes were kept for the print
        QVERIFY(m_toasts.last().contains(QStringLiteral("trình xem PDF")));

        // Only a web lookup address is handed to the system.
        QStringList links;
        v->setOpenLink([&links](QString url) -> QCoro::Task<bool> {
            links << url;
            co_return true;
        });
        v->openLookup();
        QCOMPARE(links.size(), 1);
        // A viewer with an empty PDF address and a mail address for the lookup: neither of its two
        // actions has anything it may open.
        VatViewerDialogState mail(m_shell->messenger(), QStringLiteral("x"), QString(), QStringLiteral("mailto:a@b.vn"));
        mail.setOpenLink([&links](QString url) -> QCoro::Task<bool> {
            links << url;
            co_return true;
        });
        mail.openLookup();
        // Still 1, from the first viewer: the mail address was not passed on.
        QCOMPARE(links.size(), 1);
        QVERIFY(!mail.hasPdf());
        mail.print(); // nothing to print without a PDF address
        QVERIFY(!mail.printing());
    }

    void reprintOncePerPressAlsoAfterALostReply()
    {
        const Json page = runTask(m_api->invoice().getInvoicePage(1, QString(), QStringLiteral("issued")));
        const QString orderId = InvoicesRules::s(at(InvoicesRules::objects(at(page, "items")).front(), "order_id"));
        const QString path = QStringLiteral("/api/orders/") + orderId + QStringLiteral("/receipt/print");
        const QString text = runTask(m_api->pos().getOrderReceiptText(orderId));
        // The cut mark for the printer is added to the text by the test, so that there is one for
        // the viewer to take out.
        BillViewerDialogState bill(m_api->pos(), m_shell->messenger(), orderId, QStringLiteral("Bill"), QString(),
                                   text + QStringLiteral("\n[[CUT]]"));
        QVERIFY(!bill.text().contains(QStringLiteral("[[CUT]]")));
        QVERIFY(!bill.text().isEmpty());

        // Presses the given number of times in a row and waits for one end. The spy is made for
        // each call, so an earlier reprint is not counted.
        const auto press = [&](int presses) {
            QSignalSpy ended(&bill, &BillViewerDialogState::reprintFinished);
            for (int i = 0; i < presses; ++i)
                bill.reprint();
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
        };
        sandbox::clearRequests();
        press(2);
        QCOMPARE(sandbox::logged("POST", path).size(), 1);
        QCOMPARE(m_toasts.last(), QStringLiteral("Đã gửi 1 lệnh in lại hóa đơn"));

        // The reply is lost: the next press repeats that very request, which the server answers again.
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        press(1);
        QVERIFY(m_toasts.last().startsWith(QStringLiteral("Không gửi được lệnh in lại hóa đơn: ")));
        press(1);
        const QList<Json> sent = sandbox::logged("POST", path);
        // One from the double press, one whose reply was lost, and its repeat.
        QCOMPARE(sent.size(), 3);
        const auto keyOf = [](const Json &entry) { return jsonValueText(at(at(entry, "headers"), "idempotency-key")); };
        QVERIFY(!keyOf(sent.at(1)).isEmpty());
        // The repeat carries the key of the lost request, by which the server can tell that it is
        // the same order to print and not a second one.
        QCOMPARE(keyOf(sent.at(2)), keyOf(sent.at(1)));
        // The first reprint had its answer, so the next press began a new request with a new key.
        QVERIFY(keyOf(sent.at(0)) != keyOf(sent.at(1)));
        QCOMPARE(m_toasts.last(), QStringLiteral("Đã gửi 1 lệnh in lại hóa đơn"));
    }
};

QTEST_MAIN(TestInvoicesScreenState)
#include "tst_invoices_screen_state.moc"
