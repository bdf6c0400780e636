// ctest-label: integration
// The purchase document list against the sandbox, as Sala's storekeeper: receipts with the debt
// banner and returns; the search sent per keystroke with only the newest reply kept; the filters;
// the actions acting once (double press, late and lost replies, a second device on an older copy);
// the supplier payment; the return prefilled from a receipt and the form hook; the export read back
// by another program and an export that cannot be written.
#include "api_client.h"
#include "l10n.h"
#include "purchase_doc_list_state.h"
#include "purchase_payment_dialog_state.h"
#include "services/api/purchase_api.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "widgets/dialogs/tillora_date_range_dialog_state.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

QString pdS(const Json &v) { return kvs(v); }

QStringList pdIds(const QList<Json> &docs)
{
    QStringList out;
    for (const Json &d : docs)
        out << pdS(at(d, "id"));
    return out;
}

void payWith(ScriptedDialogHost &dialogs, const QString &amount, const QString &source = QStringLiteral("direct"),
             const QString &method = QStringLiteral("cash"))
{
    dialogs.script(PurchasePaymentDialogState::kKey, [=](DialogState &s) {
        auto &p = static_cast<PurchasePaymentDialogState &>(s);
        p.setAmountText(amount);
        p.setMethod(method);
        p.setSource(source);
        p.confirm();
    });
}

} // namespace

class TestPurchaseDocListState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::vector<std::unique_ptr<PurchaseDocListState>> m_lists;

    PurchaseDocListState &opened(PurchaseDocMode mode = PurchaseDocMode::purchaseIn)
    {
        auto list = std::make_unique<PurchaseDocListState>(m_api->purchase(), *m_shell, mode,
                                                           QVariantList{QVariantMap{{"id", "wh-sala"}}}, QString());
        QSignalSpy done(list.get(), &PurchaseDocListState::loadFinished);
        list->start();
        if (!done.wait(15000))
            qFatal("the first load never ended");
        list->chooseRange(QStringLiteral("all"));
        m_lists.push_back(std::move(list));
        return *m_lists.back();
    }
    static bool ends(QObject *object, const char *signal, const std::function<void()> &act, int n = 1)
    {
        QSignalSpy spy(object, signal);
        act();
        for (int i = 0; i < 40 && spy.size() < n; ++i)
            spy.wait(500);
        return spy.size() >= n;
    }
    // The receipt as the server holds it now, read by a list of its own.
    Json fresh(const QString &id)
    {
        const Json reply = runTask(m_api->purchase().getPurchaseOrders(QString()));
        for (const Json &d : kvMapList(at(reply, "orders"))) {
            if (pdS(at(d, "id")) == id)
                return d;
        }
        return nullptr;
    }
    QList<Json> posts(const QString &path) { return sandbox::logged("POST", path); }
    // The requests of this module (a sign-in's sign-out of the session it replaced is not one).
    static QStringList purchaseLines()
    {
        QStringList out;
        for (const QString &line : sandbox::requestLines()) {
            if (line.contains(QStringLiteral(" /api/purchase")))
                out << line;
        }
        return out;
    }
    QString toast() const { return m_shell->messenger().title(); }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("kho.nam"), QStringLiteral("7531"));
    }
    void init()
    {
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        sandbox::clearRequests();
    }
    void cleanup() { m_lists.clear(); }
    void cleanupTestCase() { releaseSignIn(); }

    void receiptsWithTheDebtAndReturnsWithout()
    {
        auto &list = opened();
        QCOMPARE(list.status(), LoadStatus::Ready);
        // Cancelled hidden by default; a received receipt without supplier shows as a market purchase.
        QVERIFY(!pdIds(list.filtered()).contains("po-8"));
        QVERIFY(pdIds(list.filtered()).contains("po-9"));
        QVERIFY(list.debtShown());
        QVERIFY(list.debtText().startsWith(QStringLiteral("Công nợ phải trả: ")));
        QCOMPARE(list.debtSuppliers().size(), 3);
        bool market = false;
        for (const QVariantMap &row : list.rows()->rows())
            market = market || row.value("supplierText") == QStringLiteral("— Mua chợ");
        QVERIFY(market);
        QCOMPARE(purchaseLines(), QStringList{"GET /api/purchase"});

        auto &returns = opened(PurchaseDocMode::purchaseReturn);
        QVERIFY(!returns.debtShown());
        QCOMPARE(pdIds(returns.filtered()), (QStringList{"pr-1", "pr-2"}));
    }

    // The last ticked status cannot be unticked; ticking keeps the table's order.
    void statusFilterNeverEmpty()
    {
        auto &list = opened(PurchaseDocMode::purchaseReturn);
        list.setStatusChecked("draft", false);
        QCOMPARE(list.statuses(), QStringList{"returned"});
        list.setStatusChecked("returned", false);
        QCOMPARE(list.statuses(), QStringList{"returned"});
        QCOMPARE(pdIds(list.filtered()), QStringList{"pr-2"});
        list.setStatusChecked("cancelled", true);
        list.setStatusChecked("draft", true);
        QCOMPARE(list.statuses(), (QStringList{"draft", "returned", "cancelled"}));
        QCOMPARE(list.filtered().size(), 3);
        // Creators from every loaded document, the filter exact.
        QCOMPARE(list.creatorOptions().size(), 2);
        list.chooseCreator(QStringLiteral("Người khác"));
        QCOMPARE(list.filtered().size(), 0);
        QCOMPARE(purchaseLines().size(), 1);
    }

    // Each keystroke asks the server; a reply that arrives after a newer one's is dropped.
    void searchKeepsOnlyTheNewestReply()
    {
        auto &list = opened();
        sandbox::clearRequests();
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"),
                             Json::parse(R"({"orders":[{"id":"late","status":"draft"}],"summary":{}})"), 1500);
        list.setQuery(QStringLiteral("cà"));
        QTRY_COMPARE(purchaseLines().size(), 1);
        QVERIFY(ends(&list, SIGNAL(loadFinished()), [&] { list.setQuery(QStringLiteral(" cầu đất ")); }));
        QCOMPARE(pdIds(list.filtered()), (QStringList{"po-2", "po-9"}));
        const QList<Json> gets = sandbox::logged("GET", QStringLiteral("/api/purchase"));
        QCOMPARE(pdS(at(gets.at(0), "query")), QStringLiteral("status=&q=c%C3%A0"));
        QCOMPARE(pdS(at(gets.at(1), "query")), QStringLiteral("status=&q=c%E1%BA%A7u%20%C4%91%E1%BA%A5t"));
        // The late reply lands and changes nothing.
        QTest::qWait(0);
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("GET", QStringLiteral("/api/purchase")).size() == 2, 3000);
        QCOMPARE(pdIds(list.filtered()), (QStringList{"po-2", "po-9"}));
    }

    // "Hoàn thành" pressed twice while its reply is late: one request, stock moved once.
    void completeActsOnceAndReloads()
    {
        auto &list = opened();
        list.toggleRow(QStringLiteral("po-1"));
        QCOMPARE(list.detail().value("actions").toList().size(), 3);
        sandbox::clearRequests();
        sandbox::delayRoute("POST", QStringLiteral("/api/purchase/po-1/complete"), 400);
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] {
            list.act(QStringLiteral("complete"));
            QVERIFY(list.acting());
            list.act(QStringLiteral("complete"));
            list.act(QStringLiteral("delete"));
        }));
        QCOMPARE(posts(QStringLiteral("/api/purchase/po-1/complete")).size(), 1);
        QVERIFY(posts(QStringLiteral("/api/purchase/po-1/delete")).isEmpty());
        QCOMPARE(toast(), QStringLiteral("Đã nhập hàng vào kho"));
        QCOMPARE(list.expandedId(), QString());
        QTRY_COMPARE(pdS(at(fresh("po-1"), "status")), QStringLiteral("received"));
        // The version shown went with it, and a request key in the header.
        const Json sent = sandbox::bodyOf(posts(QStringLiteral("/api/purchase/po-1/complete")).at(0));
        QCOMPARE(QByteArray::fromStdString(sent.dump()), QByteArray(R"({"version":1})"));
        QVERIFY(!pdS(at(at(posts(QStringLiteral("/api/purchase/po-1/complete")).at(0), "headers"), "idempotency-key")).isEmpty());
    }

    // A refused action keeps the detail open and says why; the return's "Hoàn thành" reports its own text.
    void refusalsAndTheReturnsPath()
    {
        auto &list = opened();
        list.toggleRow(QStringLiteral("po-6"));
        sandbox::scriptReply("POST", QStringLiteral("/api/purchase/po-6/cancel"),
                             Json::parse(R"({"error":"Phiếu đã có thanh toán"})"), 0, 409);
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] { list.act(QStringLiteral("cancel")); }));
        QCOMPARE(toast(), QStringLiteral("Phiếu đã có thanh toán"));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(list.expandedId(), QStringLiteral("po-6"));
        // An action the status does not offer is no request.
        sandbox::clearRequests();
        list.act(QStringLiteral("payDebt"));
        list.act(QStringLiteral("return"));
        QVERIFY(!list.acting());
        QCOMPARE(purchaseLines().size(), 0);

        auto &returns = opened(PurchaseDocMode::purchaseReturn);
        returns.toggleRow(QStringLiteral("pr-1"));
        QVERIFY(ends(&returns, SIGNAL(actionFinished()), [&] { returns.act(QStringLiteral("complete")); }));
        QCOMPARE(toast(), QStringLiteral("Đã trả hàng NCC"));
        QCOMPARE(posts(QStringLiteral("/api/purchase-returns/pr-1/complete")).size(), 1);
    }

    // Pressed twice: one payment, the debt lowered once.
    void paymentPressedTwiceIsOnePayment()
    {
        auto &list = opened();
        const double due = kvn(at(fresh("po-3"), "amount_due")).toDouble();
        list.toggleRow(QStringLiteral("po-3"));
        const qsizetype before = m_dialogs->asked.size();
        payWith(*m_dialogs, QStringLiteral("200.000"), QStringLiteral("direct"), QStringLiteral("transfer"));
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] {
            list.act(QStringLiteral("payDebt"));
            list.act(QStringLiteral("payDebt"));
        }));
        QCOMPARE(m_dialogs->asked.size(), before + 1);
        // The dialog opened on what the receipt owed.
        QCOMPARE(m_dialogs->asked.last().state.value("amountText").toString(), kvNumText(due));
        QCOMPARE(toast(), QStringLiteral("Đã ghi thanh toán"));
        const QList<Json> sent = posts(QStringLiteral("/api/purchase/po-3/pay"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QByteArray::fromStdString(sandbox::bodyOf(sent.at(0)).dump()),
                 QByteArray(R"({"amount":200000,"source":"direct","method":"transfer","note":"","version":1})"));
        QCOMPARE(kvn(at(fresh("po-3"), "amount_due")).toDouble(), due - 200000);
    }

    // The reply lost and the read-back failing too: the same press again goes with the same key and
    // the server records one payment.
    void lostPaymentReplyRetriedIsOnePayment()
    {
        auto &list = opened();
        const double due = kvn(at(fresh("po-3"), "amount_due")).toDouble();
        list.toggleRow(QStringLiteral("po-3"));
        sandbox::script({{"method", "POST"}, {"path", "/api/purchase/po-3/pay"}, {"drop_reply", true}});
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json::parse(R"({"error":"mất mạng"})"), 0, 503);
        payWith(*m_dialogs, QStringLiteral("50000"));
        QVERIFY(ends(&list, SIGNAL(loadFinished()), [&] { list.act(QStringLiteral("payDebt")); }));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(list.expandedId(), QStringLiteral("po-3"));
        payWith(*m_dialogs, QStringLiteral("50000"));
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] { list.act(QStringLiteral("payDebt")); }));
        QCOMPARE(toast(), QStringLiteral("Đã ghi thanh toán"));
        const QList<Json> sent = posts(QStringLiteral("/api/purchase/po-3/pay"));
        QCOMPARE(sent.size(), 2);
        const QString first = pdS(at(at(sent.at(0), "headers"), "idempotency-key"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(pdS(at(at(sent.at(1), "headers"), "idempotency-key")), first);
        const Json receipt = fresh("po-3");
        QCOMPARE(kvn(at(receipt, "amount_due")).toDouble(), due - 50000);
        QCOMPARE(kvMapList(at(receipt, "payments")).size(), size_t(1));
    }

    // An action's reply lost and the read-back failing too; the next press first repeats that action
    // under its key. Another document's action then goes; an action on the same document, pressed on
    // the copy from before the lost one landed, is not sent and the person is told what landed.
    void lostActionThenAnotherPress_data()
    {
        QTest::addColumn<QString>("firstDoc");
        QTest::addColumn<QString>("firstAction");
        QTest::addColumn<QString>("secondDoc");
        QTest::addColumn<QString>("secondAction");
        QTest::addColumn<QString>("firstStatus"); // of the first document at the end
        QTest::addColumn<QString>("secondStatus");
        QTest::addColumn<int>("secondSends"); // requests of the second action
        QTest::addColumn<QString>("toast");
        QTest::newRow("completed, then deleted on the old copy")
            << "po-1" << "complete" << "po-1" << "delete" << "received" << "received" << 0
            << "Lần bấm trước đã được thực hiện (Đã nhập hàng vào kho). Thao tác vừa chọn chưa được gửi: xem lại phiếu rồi làm tiếp.";
        QTest::newRow("completed, then another receipt received")
            << "po-1" << "complete" << "po-2" << "receive" << "received" << "received" << 1 << "Đã nhập hàng vào kho";
        QTest::newRow("cancelled, then the same again") << "po-6" << "cancel" << "po-6" << "cancel" << "cancelled" << "cancelled" << 0
                                                         << "Đã hủy phiếu";
        QTest::newRow("paid, then paid again on the old copy")
            << "po-3" << "payDebt" << "po-3" << "payDebt" << "received" << "received" << 0
            << "Lần bấm trước đã được thực hiện (Đã ghi thanh toán). Thao tác vừa chọn chưa được gửi: xem lại phiếu rồi làm tiếp.";
    }
    void lostActionThenAnotherPress()
    {
        QFETCH(QString, firstDoc);
        QFETCH(QString, firstAction);
        QFETCH(QString, secondDoc);
        QFETCH(QString, secondAction);
        QFETCH(QString, firstStatus);
        QFETCH(QString, secondStatus);
        QFETCH(int, secondSends);
        QFETCH(QString, toast);
        const auto pathOf = [](const QString &doc, const QString &action) {
            const QString verb = action == u"payDebt" ? QStringLiteral("pay") : action == u"receive" ? QStringLiteral("complete") : action;
            return QStringLiteral("/api/purchase/%1/%2").arg(doc, verb);
        };
        auto &list = opened();
        const double due = kvn(at(fresh("po-3"), "amount_due")).toDouble();
        list.toggleRow(firstDoc);
        sandbox::script({{"method", "POST"}, {"path", sstr(pathOf(firstDoc, firstAction))}, {"drop_reply", true}});
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json::parse(R"({"error":"mất mạng"})"), 0, 503);
        if (firstAction == u"payDebt")
            payWith(*m_dialogs, QStringLiteral("50000"));
        QVERIFY(ends(&list, SIGNAL(loadFinished()), [&] { list.act(firstAction); }));
        QVERIFY(m_shell->messenger().isError());
        list.toggleRow(firstDoc); // closes
        list.toggleRow(secondDoc);
        if (secondAction == u"payDebt")
            payWith(*m_dialogs, QStringLiteral("70000"));
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] { list.act(secondAction); }));
        QCOMPARE(this->toast(), toast);
        // The lost action repeated as it was, under its key; anything after it under another key.
        QList<Json> sent = posts(pathOf(firstDoc, firstAction));
        if (pathOf(secondDoc, secondAction) != pathOf(firstDoc, firstAction))
            sent += posts(pathOf(secondDoc, secondAction));
        QCOMPARE(int(sent.size()), 2 + secondSends);
        const QString key = pdS(at(at(sent.at(0), "headers"), "idempotency-key"));
        QCOMPARE(pdS(at(at(sent.at(1), "headers"), "idempotency-key")), key);
        QCOMPARE(sandbox::bodyOf(sent.at(1)), sandbox::bodyOf(sent.at(0)));
        for (qsizetype i = 2; i < sent.size(); ++i)
            QVERIFY(pdS(at(at(sent.at(i), "headers"), "idempotency-key")) != key);
        QCOMPARE(pdS(at(fresh(firstDoc), "status")), firstStatus);
        if (!fresh(secondDoc).is_null())
            QCOMPARE(pdS(at(fresh(secondDoc), "status")), secondStatus);
        // One payment at most, of what was pressed first.
        const Json po3 = fresh("po-3");
        QCOMPARE(kvn(at(po3, "amount_due")).toDouble(), due - (firstDoc == u"po-3" ? 50000 : 0));
    }

    // A second device paid meanwhile: this one's payment, pressed on the older copy, is refused and
    // the list reads the receipt again.
    void secondDeviceOnAnOlderCopyIsRefused()
    {
        auto &mine = opened();
        auto &other = opened();
        mine.toggleRow(QStringLiteral("po-3"));
        other.toggleRow(QStringLiteral("po-3"));
        const double due = kvn(at(fresh("po-3"), "amount_due")).toDouble();
        payWith(*m_dialogs, QStringLiteral("100000"));
        QVERIFY(ends(&other, SIGNAL(actionFinished()), [&] { other.act(QStringLiteral("payDebt")); }));
        payWith(*m_dialogs, QStringLiteral("100000"));
        QVERIFY(ends(&mine, SIGNAL(loadFinished()), [&] { mine.act(QStringLiteral("payDebt")); }));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(toast().contains(QStringLiteral("người khác thay đổi")));
        QCOMPARE(kvn(at(fresh("po-3"), "amount_due")).toDouble(), due - 100000);
        // The list now shows what the other device left.
        QCOMPARE(mine.detail().value("totals").toList().last().toMap().value("value").toString(),
                 Fmt::money(due - 100000));
    }

    void cancelledOrEmptyPaymentSendsNothing()
    {
        auto &list = opened();
        list.toggleRow(QStringLiteral("po-2"));
        m_dialogs->dismiss(PurchasePaymentDialogState::kKey);
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] { list.act(QStringLiteral("pay")); }));
        payWith(*m_dialogs, QStringLiteral("không"));
        QVERIFY(ends(&list, SIGNAL(actionFinished()), [&] { list.act(QStringLiteral("pay")); }));
        QVERIFY(posts(QStringLiteral("/api/purchase/po-2/pay")).isEmpty());
        QVERIFY(!list.acting());
    }

    // A received receipt opens a return prefilled with its received lines; a saved form reloads.
    void returnFromReceiptOpensTheForm()
    {
        auto &list = opened();
        QVariantMap asked;
        bool answer = true;
        list.setFormOpener([&](QVariantMap request) -> QCoro::Task<bool> {
            asked = request;
            co_return answer;
        });
        list.toggleRow(QStringLiteral("po-3"));
        QSignalSpy loads(&list, &PurchaseDocListState::loadFinished);
        list.act(QStringLiteral("return"));
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked.value("mode").toString(), QStringLiteral("purchaseReturn"));
        const QVariantMap existing = asked.value("existing").toMap();
        QCOMPARE(existing.value("note").toString(), QStringLiteral("Trả hàng từ phiếu PN000003"));
        QCOMPARE(existing.value("lines").toList().size(), 2); // the ad hoc line stays behind
        QVERIFY(!existing.contains("id"));
        QTRY_COMPARE(loads.size(), 1);
        QCOMPARE(list.expandedId(), QString());

        // A receipt with nothing received says so and opens nothing.
        asked.clear();
        Json doc = Json::parse(R"({"id":"x","status":"received","lines":[{"item_type":"adhoc","received_qty":3}]})");
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json{{"orders", Json::array({doc})}, {"summary", Json::object()}});
        QVERIFY(ends(&list, SIGNAL(loadFinished()), [&] { list.reload(); }));
        list.toggleRow(QStringLiteral("x"));
        list.act(QStringLiteral("return"));
        QCOMPARE(toast(), QStringLiteral("Phiếu này chưa có dòng hàng đã nhận để trả"));
        QVERIFY(asked.isEmpty());

        // The create button: a new document of the list's kind; a form left unsaved changes nothing.
        answer = false;
        loads.clear();
        list.createNew();
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked.value("mode").toString(), QStringLiteral("purchaseIn"));
        QVERIFY(!asked.value("existing").isValid());
        QCOMPARE(loads.size(), 0);
    }

    void customRangeFromThePicker()
    {
        auto &list = opened();
        const qsizetype before = m_dialogs->asked.size();
        m_dialogs->dismiss(TilloraDateRangeDialogState::kKey);
        list.chooseRange(QStringLiteral("custom"));
        QTRY_COMPARE(m_dialogs->asked.size(), before + 1);
        QVERIFY(list.rangeOptions().at(3).toMap().value("selected").toBool()); // "all" stays
        m_dialogs->answer(TilloraDateRangeDialogState::kKey, QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 2)});
        QVERIFY(ends(&list, SIGNAL(filtersChanged()), [&] { list.chooseRange(QStringLiteral("custom")); }));
        QCOMPARE(list.rangeOptions().at(4).toMap().value("label").toString(), QStringLiteral("01/01/2024 → 02/01/2024"));
        QVERIFY(list.filtered().isEmpty());
        // The picker opens on the last selectable month (tomorrow's), with no range chosen yet.
        QCOMPARE(m_dialogs->asked.at(before + 1).state.value("rangeText").toString(), QString());
        QVERIFY(!m_dialogs->asked.at(before + 1).state.value("canShowNextMonth").toBool());
        QVERIFY(m_dialogs->asked.at(before + 1).state.value("canShowPreviousMonth").toBool());
        list.chooseRange(QStringLiteral("all"));
        QCOMPARE(list.rangeOptions().at(4).toMap().value("label").toString(), QStringLiteral("01/01/2024 → 02/01/2024"));
    }

    // The filtered list written and read back by openpyxl; one that cannot be written says so.
    void exportReadBackAndFailure()
    {
        auto &list = opened();
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("nhap"));
        QString offered;
        list.setSaveAsk([&](QString, QString suggested) -> QCoro::Task<std::optional<QString>> {
            offered = suggested;
            std::optional<QString> path = chosen;
            co_return path;
        });
        QVERIFY(ends(&list, SIGNAL(exportFinished()), [&] { list.exportList(); }));
        QCOMPARE(offered, QStringLiteral("NhapHang.xlsx"));
        QCOMPARE(toast(), QStringLiteral("Đã xuất %1 phiếu vào %2").arg(list.filtered().size()).arg(chosen + QStringLiteral(".xlsx")));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/tests/support/spreadsheet_fixtures.py"),
                      QStringLiteral("read"), chosen + QStringLiteral(".xlsx")});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const Json book = Json::parse(python.readAllStandardOutput().toStdString());
        const Json &rows = book["rows"];
        QCOMPARE(int(rows.size()), int(list.filtered().size()) + 1);
        QCOMPARE(pdS(rows[0][0]["v"]), QStringLiteral("Mã nhập hàng"));
        QVERIFY(rows[0][0]["bold"].get<bool>());
        QCOMPARE(pdS(rows[1][0]["v"]), pdS(at(list.filtered().at(0), "code")));
        QCOMPARE(pdS(rows[1][3]["v"]), kvNumText(kvn(at(list.filtered().at(0), "total"))));
        QCOMPARE(pdS(rows[1][3]["t"]), QStringLiteral("s"));

        // A folder that is not there: an error message, and the app goes on.
        list.setSaveAsk([&](QString, QString) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> path = dir.filePath(QStringLiteral("missing/folder/x.xlsx"));
            co_return path;
        });
        QVERIFY(ends(&list, SIGNAL(exportFinished()), [&] { list.exportList(); }));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(toast().startsWith(QStringLiteral("Không xuất được file: ")));

        // Nothing listed: said, and no dialog.
        list.setSaveAsk([&](QString, QString) -> QCoro::Task<std::optional<QString>> {
            qFatal("asked where to save an empty export");
            co_return std::nullopt;
        });
        list.chooseCreator(QStringLiteral("Không ai"));
        list.exportList();
        QCOMPARE(toast(), QStringLiteral("Không có dữ liệu để xuất"));
    }

    // What a row and a detail show of odd values: no VAT, no supplier, no time, batch chips, halves.
    void rowAndDetailTexts()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json::parse(R"({"orders":[
            {"id":"a","code":"","status":"received","total":"1500000","vat_amount":0,"supplier_name":"","amount_due":0,
             "amount_paid":1500000,"subtotal":1500000,"lines":[
               {"item_id":"x","name":"X","lot_no":"L01","expiry_date":"2027-01-05","qty":10,"received_qty":0},
               {"item_id":"y","name":"Y","lot_no":"","expiry_date":"2027-01-05","qty":2.5,"received_qty":2.4},
               {"item_id":"z","name":"Z","lot_no":"L02","expiry_date":"","qty":"3"}]}],
            "summary":{"total_due":0}})"));
        auto &list = opened();
        QVERIFY(!list.debtShown());
        const QVariantMap row = list.rows()->rows().at(0);
        QCOMPARE(row.value("code").toString(), QStringLiteral("a"));
        QCOMPARE(row.value("timeText").toString(), QStringLiteral("—"));
        QCOMPARE(row.value("supplierText").toString(), QStringLiteral("— Mua chợ"));
        QCOMPARE(row.value("vatText").toString(), QStringLiteral("---"));
        list.toggleRow(QStringLiteral("a"));
        const QVariantList lines = list.detail().value("lines").toList();
        QCOMPARE(lines.at(0).toMap().value("lotText").toString(), QStringLiteral("L01 - 05/01/2027 - SL: 10"));
        QCOMPARE(lines.at(1).toMap().value("lotText").toString(), QStringLiteral(" - 05/01/2027 - SL: 3"));
        QCOMPARE(lines.at(1).toMap().value("qtyText").toString(), QStringLiteral("3"));
        QCOMPARE(lines.at(1).toMap().value("receivedText").toString(), QStringLiteral("2"));
        QCOMPARE(lines.at(2).toMap().value("lotText").toString(), QStringLiteral("L02 - SL: 3"));
        QStringList totals;
        for (const QVariant &v : list.detail().value("totals").toList())
            totals << v.toMap().value("label").toString() + QLatin1Char('=') + v.toMap().value("value").toString();
        // The VAT row even at 0; no "Còn nợ" when nothing is owed.
        QCOMPARE(totals, (QStringList{QStringLiteral("Tổng tiền hàng=") + Fmt::money(1500000), QStringLiteral("VAT nhập hàng=") + Fmt::money(0),
                                      QStringLiteral("Tổng cộng=") + Fmt::money(1500000), QStringLiteral("Đã trả NCC=") + Fmt::money(1500000)}));
        // Tapping the open row folds it.
        list.toggleRow(QStringLiteral("a"));
        QVERIFY(list.detail().isEmpty());
    }

    // A first load that fails shows its reason; a later one keeps the rows.
    void failedLoads()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json::parse(R"({"error":"Máy chủ bận"})"), 0, 503);
        auto list = std::make_unique<PurchaseDocListState>(m_api->purchase(), *m_shell, PurchaseDocMode::purchaseIn);
        QVERIFY(ends(list.get(), SIGNAL(loadFinished()), [&] { list->start(); }));
        QCOMPARE(list->status(), LoadStatus::Failed);
        QCOMPARE(list->errorMessage(), QStringLiteral("Không tải được dữ liệu (Máy chủ bận)"));
        QVERIFY(ends(list.get(), SIGNAL(loadFinished()), [&] { list->reload(); }));
        QCOMPARE(list->status(), LoadStatus::Ready);
        const qsizetype rows = list->docs().size();
        sandbox::scriptReply("GET", QStringLiteral("/api/purchase"), Json::parse(R"({"error":"Máy chủ bận"})"), 0, 503);
        QVERIFY(ends(list.get(), SIGNAL(loadFinished()), [&] { list->reload(); }));
        QCOMPARE(list->status(), LoadStatus::Ready);
        QCOMPARE(list->docs().size(), rows);
        QCOMPARE(list->errorMessage(), QString());
    }
};

QTEST_MAIN(TestPurchaseDocListState)
#include "tst_purchase_doc_list_state.moc"
