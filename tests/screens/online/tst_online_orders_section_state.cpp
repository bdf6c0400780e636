// ctest-label: integration
// The online order list against the sandbox: the first bucket and the summed badge, a late reply of
// the tab left behind dropped, a new marketplace order arriving by event, the reload debounce, cards
// read from odd rows, quick steps pressed twice or losing their reply, a card read before another
// device moved its order, bulk steps with a partial failure (another device's change named) and their
// toasts, a bulk step whose reply was lost (read back; pressed again or corrected, nothing moves twice),
// a failed bulk request keeping the selection, and a section closed while a bulk step runs.
#include "l10n.h"
#include "online_orders_section_state.h"
#include "services/api/online_api.h"
#include "support/fake_debouncer_time.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

const QString kOrdersListPath = QStringLiteral("/api/online/operations/orders");

int ordersListReads() { return int(sandbox::logged("GET", kOrdersListPath).size()); }

QVariantMap ordersCardOf(OnlineOrdersSectionState &section, const QString &orderId)
{
    for (const QVariantMap &row : section.orders()->rows()) {
        if (row.value(QStringLiteral("orderId")).toString() == orderId)
            return row;
    }
    return {};
}

QStringList ordersStatusesOf(OnlineOrdersSectionState &section)
{
    QStringList out;
    for (const QVariantMap &row : section.orders()->rows())
        out << row.value(QStringLiteral("statusLabel")).toString();
    return out;
}

QStringList ordersIdsOf(OnlineOrdersSectionState &section)
{
    QStringList out;
    for (const QVariantMap &row : section.orders()->rows())
        out << row.value(QStringLiteral("orderId")).toString();
    return out;
}

} // namespace

class TestOnlineOrdersSectionState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    std::unique_ptr<OnlineOrdersSectionState> m_section;
    QList<Json> m_printed;

    OnlineOrdersSectionState &openOrders()
    {
        m_section = std::make_unique<OnlineOrdersSectionState>(m_api->online(), nullptr, m_scope->auth(), nullptr,
                                                               m_shell.get());
        OnlineOrdersSectionState::Hooks hooks;
        hooks.copyText = [](const QString &) {};
        hooks.socketDebounce = std::make_unique<Debouncer>(std::chrono::milliseconds(1500), std::chrono::seconds(5),
                                                           m_time.clock(), m_time.timers());
        hooks.searchDebounce = std::make_unique<Debouncer>(std::chrono::milliseconds(350), std::chrono::seconds(2),
                                                           m_time.clock(), m_time.timers());
        hooks.printLabel = [this](Json order) -> QCoro::Task<> {
            m_printed.append(order);
            co_return;
        };
        hooks.openDetail = [](QString) -> QCoro::Task<> { co_return; };
        m_section->setHooks(std::move(hooks));
        m_section->open();
        return *m_section;
    }
    void waitLoaded(OnlineOrdersSectionState &section)
    {
        QTRY_VERIFY_WITH_TIMEOUT(section.bodyView() != u"loading", 15000);
    }
    // Waits until the sandbox has logged `n` list reads and their replies had time to land.
    void waitReads(int n)
    {
        QTRY_COMPARE_WITH_TIMEOUT(ordersListReads(), n, 15000);
        QTest::qWait(150);
    }
    QString toastText() const { return m_shell->messenger().title(); }
    bool toastIsError() const { return m_shell->messenger().isError(); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_printed.clear();
        m_time.now = 0;
    }
    void cleanup()
    {
        m_section.reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    // A spinner first, then the pending orders of Sala; "Đã xử lý" adds processed, preparing and
    // ready to ship (3 + 2 + 2); the last three tabs offer no bulk steps.
    void opensOnPendingWithSummedBadges()
    {
        OnlineOrdersSectionState &section = openOrders();
        QCOMPARE(section.bodyView(), QStringLiteral("loading"));
        waitLoaded(section);
        QCOMPARE(section.bodyView(), QStringLiteral("content"));
        QCOMPARE(ordersStatusesOf(section), QStringList(5, QStringLiteral("Chờ xử lý")));
        QTRY_COMPARE(section.bucketCount(1), 7);
        QCOMPARE(section.bucketCount(0), 5);
        QVERIFY(section.bulkBarShown());
        for (int tab : {4, 5, 6}) {
            section.selectTab(tab);
            QVERIFY(!section.hasBulk());
            QVERIFY(!section.bulkBarShown());
            QVERIFY(section.bulkActions().isEmpty());
        }
        // Their loads reach the server before the next test starts.
        waitReads(4);
    }

    // The pending reply comes late, after the shipping tab was chosen: it is dropped, so the shipping
    // tab never shows pending orders and a bulk step cannot reach them.
    void lateReplyOfAnotherTabIsDropped()
    {
        sandbox::delayRoute("GET", kOrdersListPath, 900);
        FinishedCalls calls;
        OnlineOrdersSectionState &section = openOrders();
        QTRY_COMPARE_WITH_TIMEOUT(ordersListReads(), 1, 5000);
        section.selectTab(2);
        QTRY_COMPARE_WITH_TIMEOUT(section.bodyView(), QStringLiteral("content"), 5000);
        QCOMPARE(ordersStatusesOf(section), QStringList(4, QStringLiteral("Đang giao")));
        // The pending tab's reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), kOrdersListPath, 2));
        QCOMPARE(ordersStatusesOf(section), QStringList(4, QStringLiteral("Đang giao")));
        section.setAllSelected(true);
        for (const QString &id : section.selectedIds())
            QVERIFY2(ordersCardOf(section, id).value(QStringLiteral("statusLabel")).toString() == u"Đang giao", qPrintable(id));
    }

    // A channel delivers an order and the branch hears "online:order": 1.5 s later the counts and the
    // pending list are read again and the order is there, selection kept for the others.
    void newMarketplaceOrderArrivesByEvent()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        QTRY_COMPARE(section.bucketCount(0), 5);
        const QString kept = ordersIdsOf(section).first();
        section.setSelected(kept, true);
        const auto delivered = sandbox::request("POST", QStringLiteral("/__sandbox/online/orders"),
                                                Json{{"provider", "lazada"}, {"external_order_id", "LZ-777"}});
        QCOMPARE(delivered.status, 200);
        const QString newId = qstr(delivered.json["order"]["id"].get<std::string>());
        section.onSocketEvent(QStringLiteral("online:order"));
        m_time.advanceTo(1499);
        QCOMPARE(ordersListReads(), 1);
        m_time.advanceTo(1500);
        waitReads(2);
        QTRY_VERIFY(ordersIdsOf(section).contains(newId));
        QCOMPARE(ordersCardOf(section, newId).value(QStringLiteral("codeText")).toString(), QStringLiteral("#LZ-777"));
        QTRY_COMPARE(section.bucketCount(0), 6);
        QCOMPARE(section.selectedIds(), QStringList{kept});
    }

    void reloadDebounce_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<qint64>("until");
        QTest::addColumn<int>("reloads");
        QTest::newRow("a burst reloads once, 1.5 s after its last event")
            << QStringList(20, QStringLiteral("order:updated")) << 50 << qint64(950 + 1500) << 1;
        QTest::newRow("a steady stream reloads every 5 s")
            << QStringList(11, QStringLiteral("online:updated")) << 1000 << qint64(11000) << 2;
        QTest::newRow("payment done reloads") << QStringList{QStringLiteral("payment:done")} << 0 << qint64(1500) << 1;
        QTest::newRow("a reconnect reloads") << QStringList{QStringLiteral("sync:reconnected")} << 0 << qint64(1500) << 1;
        QTest::newRow("a kitchen refresh does not")
            << QStringList{QStringLiteral("kds:refresh"), QStringLiteral("table:updated")} << 0 << qint64(6000) << 0;
    }
    void reloadDebounce()
    {
        QFETCH(QStringList, events);
        QFETCH(int, gapMs);
        QFETCH(qint64, until);
        QFETCH(int, reloads);
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        for (const QString &event : events) {
            section.onSocketEvent(event);
            m_time.advanceTo(m_time.now + gapMs, false);
        }
        m_time.advanceTo(until);
        waitReads(1 + reloads);
        QCOMPARE(ordersListReads(), 1 + reloads);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("code from the order id when the code is empty")
            << QByteArray(R"({"id":"o1","external_order_code":"","external_order_id":"EXT-9"})") << "codeText"
            << QVariant(QStringLiteral("#EXT-9"));
        QTest::newRow("no code chip without either")
            << QByteArray(R"({"id":"o1","external_order_code":null})") << "codeText" << QVariant(QString());
        QTest::newRow("one item: its quantity only")
            << QByteArray(R"({"id":"o1","item_count":1,"items":[{"name":"A","qty":2}]})") << "qtyText"
            << QVariant(QStringLiteral("SL: 2"));
        QTest::newRow("three items: two more products")
            << QByteArray(R"({"id":"o1","item_count":3,"items":[{"name":"A","qty":1}]})") << "qtyText"
            << QVariant(QStringLiteral("SL: 1  ·  +2 sản phẩm khác"));
        QTest::newRow("a fraction of a unit is shown as it is")
            << QByteArray(R"({"id":"o1","items":[{"name":"Cà phê xay","qty":"2.5"}]})") << "qtyText"
            << QVariant(QStringLiteral("SL: 2,5"));
        QTest::newRow("an item without a name")
            << QByteArray(R"({"id":"o1","items":[{"qty":1}]})") << "itemName"
            << QVariant(QStringLiteral("(Không có tên hàng)"));
        QTest::newRow("an image address that is not http: the placeholder")
            << QByteArray(R"({"id":"o1","first_item_image":"/img/a.png","items":[{"name":"A"}]})") << "thumb"
            << QVariant(QString());
        QTest::newRow("the row's http thumbnail is shown, not the item's own image")
            << QByteArray("{\"id\":\"o1\",\"first_item_image\":\"https://cdn/x.png\",\"items\":[{\"name\":\"A\",\"image\":\"https://cdn/y.png\"}]}")
            << "thumb" << QVariant(QStringLiteral("https://cdn/x.png"));
        QTest::newRow("an item's image without the row's thumbnail: the placeholder")
            << QByteArray("{\"id\":\"o1\",\"items\":[{\"name\":\"A\",\"image\":\"https://cdn/y.png\"}]}") << "thumb"
            << QVariant(QString());
        QTest::newRow("a customer without a name or phone")
            << QByteArray(R"({"id":"o1","customer":{"name":""}})") << "customerText" << QVariant(QStringLiteral("Khách hàng"));
        QTest::newRow("the first tracking number")
            << QByteArray(R"({"id":"o1","shipping":{"tracking_numbers":["SPX1","SPX2"]}})") << "trackingText"
            << QVariant(QStringLiteral("VĐ: SPX1"));
        QTest::newRow("a preparing order's next step")
            << QByteArray(R"({"id":"o1","workflow_status":"preparing"})") << "quickLabel" << QVariant(QStringLiteral("Sẵn sàng giao"));
        QTest::newRow("a shipping order has none")
            << QByteArray(R"({"id":"o1","workflow_status":"shipping"})") << "quickLabel" << QVariant(QString());
        QTest::newRow("goods to link, only when the flag is true")
            << QByteArray(R"({"id":"o1","needs_product_mapping":"true"})") << "needsMapping" << QVariant(false);
    }
    void cardTexts()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, role);
        QFETCH(QVariant, expected);
        Json reply = Json::object();
        reply["rows"] = Json::array({Json::parse(row.toStdString())});
        sandbox::scriptReply("GET", kOrdersListPath, reply);
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        QCOMPARE(section.orders()->rows().size(), 1);
        QCOMPARE(section.orders()->rows().first().value(role), expected);
    }

    // The channel filter follows the language: its "all" row is translated and re-read on a change,
    // the channels themselves are brand names and stay.
    void channelFilterFollowsTheLanguage()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const auto labels = [&section] {
            QStringList out;
            for (const QVariant &row : section.providers())
                out << row.toMap().value(QStringLiteral("label")).toString();
            return out;
        };
        const QStringList vi = labels();
        QCOMPARE(vi.first(), QStringLiteral("Tất cả kênh"));
        QSignalSpy reread(&section, &OnlineOrdersSectionState::textsChanged);
        L10n::setLocale(QStringLiteral("en"));
        QVERIFY(!reread.isEmpty());
        const QStringList en = labels();
        QCOMPARE(en.first(), QStringLiteral("All channels"));
        QCOMPARE(en.mid(1), vi.mid(1));
    }

    // Two presses of "Xác nhận đơn" while the first is on its way send one step.
    void quickStepPressedTwiceSendsOnce()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const QString id = ordersIdsOf(section).first();
        sandbox::delayRoute("POST", kOrdersListPath + QLatin1Char('/') + id + QStringLiteral("/transition"), 400);
        section.runQuick(id);
        QVERIFY(ordersCardOf(section, id).value(QStringLiteral("acting")).toBool());
        section.runQuick(id);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Đã xác nhận đơn"), 5000);
        QCOMPARE(sandbox::logged("POST", kOrdersListPath + QLatin1Char('/') + id + QStringLiteral("/transition")).size(), 1);
        QTRY_VERIFY(!ordersIdsOf(section).contains(id));
    }

    // The card's step loses its reply and the order cannot be read back either: the card says it does
    // not know and stays; the press again sends that very step under its key, the server answers what
    // it did, and the order moves once.
    void quickStepWithLostReplyMovesOnce()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const QString id = ordersIdsOf(section).first();
        const int version = runTask(m_api->online().getOnlineOperation(id))["version"].get<int>();
        const QString path = kOrdersListPath + QLatin1Char('/') + id + QStringLiteral("/transition");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        sandbox::scriptReply("GET", kOrdersListPath + QLatin1Char('/') + id, Json{{"error", "Mất mạng"}}, 0, 503);
        section.runQuick(id);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Chưa rõ đơn đã chuyển bước chưa: bấm lại, đơn chỉ chuyển một lần."), 10000);
        QVERIFY(toastIsError());
        QVERIFY(ordersIdsOf(section).contains(id));
        QVERIFY(!ordersCardOf(section, id).value(QStringLiteral("acting")).toBool());
        section.runQuick(id);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Đã xác nhận đơn"), 10000);
        QVERIFY(!toastIsError());
        QTRY_VERIFY(!ordersIdsOf(section).contains(id));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(runTask(m_api->online().getOnlineOperation(id))["version"].get<int>(), version + 1);
    }

    // Another device confirmed the order after the list was read: the card's press is refused as
    // stale, the toast says what changed, and the list shows the order where it is now.
    void quickStepReadBeforeAnotherDevice()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const QString id = ordersIdsOf(section).first();
        const QString code = ordersCardOf(section, id).value(QStringLiteral("code")).toString();
        const Json read = runTask(m_api->online().getOnlineOperation(id));
        runTask(m_api->online().transitionOnlineOperation(id, QStringLiteral("confirm"), read["version"], QStringLiteral("other-1")));
        section.runQuick(id);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(),
                                  QStringLiteral("Đơn #%1 vừa được cập nhật ở máy khác: trạng thái “Đã xác nhận”. Đã tải lại đơn, hãy xem rồi bấm lại.")
                                      .arg(code),
                                  10000);
        QVERIFY(toastIsError());
        QTRY_VERIFY(!ordersIdsOf(section).contains(id));
        QCOMPARE(runTask(m_api->online().getOnlineOperation(id))["version"].get<int>(), read["version"].get<int>() + 1);
    }

    // Three pending orders confirmed at once while another device has just cancelled one of them: the
    // other two move, the toast names the one that failed and what became of it, the selection is
    // cleared. A second press while the first runs sends nothing.
    void bulkConfirmWithOneFailure()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const QStringList ids = ordersIdsOf(section).mid(0, 3);
        for (const QString &id : ids)
            section.setSelected(id, true);
        const QString code = ordersCardOf(section, ids[1]).value(QStringLiteral("code")).toString();
        // The other device.
        const Json theirs = runTask(m_api->online().getOnlineOperation(ids[1]));
        Json cancel = Json::object();
        cancel["reason"] = "Khách hủy";
        cancel["version"] = theirs["version"];
        runTask(m_api->online().cancelOnlineOperation(ids[1], cancel, QStringLiteral("other-cancel-1")));
        section.runBulk(QStringLiteral("confirm"));
        QVERIFY(section.busy());
        section.runBulk(QStringLiteral("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.busy(), 10000);
        QCOMPARE(toastText(), QStringLiteral("Đã xác nhận 2 đơn · 1 lỗi (#%1: vừa được cập nhật ở máy khác (Đã hủy))").arg(code));
        QVERIFY(!toastIsError());
        QVERIFY(section.selectedIds().isEmpty());
        QCOMPARE(sandbox::logged("POST", kOrdersListPath + QStringLiteral("/bulk-transition")).size(), 1);
        for (const QString &id : {ids[0], ids[2]}) {
            const Json order = runTask(m_api->online().getOnlineOperation(id));
            QCOMPARE(order["workflow_status"], Json("processed"));
        }
        QVERIFY(!ordersIdsOf(section).contains(ids[0]));
    }

    // The bulk confirm's reply is lost. The list is read back and shows what the server has (the
    // confirmed orders leave the tab), or, when that read fails too, keeps what it showed. The next
    // press sends the lost request again first under its key (the server answers what it did): pressed
    // again as it was it is that very request; with another order ticked (a correction) only that one
    // goes on. Every order moves once and no press meets a refusal.
    void bulkConfirmWithLostReply_data()
    {
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<bool>("correction");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("posts");
        QTest::newRow("read back, another order ticked") << false << true << "Đã xác nhận 1 đơn" << 3;
        QTest::newRow("read back fails, pressed again") << true << false << "Đã xác nhận 3 đơn" << 2;
        QTest::newRow("read back fails, one more ticked") << true << true << "Đã xác nhận 4 đơn" << 3;
    }
    void bulkConfirmWithLostReply()
    {
        QFETCH(bool, readBackFails);
        QFETCH(bool, correction);
        QFETCH(QString, toast);
        QFETCH(int, posts);
        const QString bulkPath = kOrdersListPath + QStringLiteral("/bulk-transition");
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        const QStringList all = ordersIdsOf(section);
        const QStringList ids = all.mid(0, 3);
        QMap<QString, int> versions;
        for (const QString &id : all)
            versions[id] = runTask(m_api->online().getOnlineOperation(id))["version"].get<int>();
        for (const QString &id : ids)
            section.setSelected(id, true);
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(bulkPath)}, {"drop_reply", true}});
        if (readBackFails)
            sandbox::scriptReply("GET", kOrdersListPath, Json{{"error", "Mất mạng"}}, 0, 503);
        section.runBulk(QStringLiteral("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.busy(), 10000);
        QCOMPARE(toastText(), QStringLiteral("Chưa rõ các đơn đã được xử lý chưa: đã tải lại danh sách. Bấm lại sẽ gửi lại đúng yêu cầu này, không xử lý trùng."));
        QVERIFY(toastIsError());
        if (readBackFails) {
            QCOMPARE(ordersIdsOf(section), all);
            QCOMPARE(section.selectedIds(), ids);
        } else {
            QCOMPARE(ordersIdsOf(section), all.mid(3));
            QVERIFY(section.selectedIds().isEmpty());
        }
        if (correction)
            section.setSelected(all[3], true);
        section.runBulk(QStringLiteral("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.busy(), 10000);
        QCOMPARE(toastText(), toast);
        QVERIFY(!toastIsError());
        const QList<Json> sent = sandbox::logged("POST", bulkPath);
        QCOMPARE(sent.size(), posts);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[1]), sandbox::bodyOf(sent[0]));
        if (posts == 3)
            QCOMPARE(sandbox::bodyOf(sent[2])["ids"], (Json::array({sstr(all[3])})));
        for (const QString &id : all.mid(0, correction ? 4 : 3)) {
            const Json order = runTask(m_api->online().getOnlineOperation(id));
            QCOMPARE(order["workflow_status"], Json("processed"));
            QCOMPARE(order["version"].get<int>(), versions[id] + 1);
        }
        QTRY_VERIFY(!ordersIdsOf(section).contains(ids[0]));
    }

    void bulkToast_data()
    {
        QTest::addColumn<int>("ok");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::newRow("some failed") << 3 << 1 << "Đã xác nhận 3 đơn · 1 lỗi" << false;
        QTest::newRow("all failed") << 0 << 2 << "Đã xác nhận 0 đơn · 2 lỗi" << true;
        QTest::newRow("none failed") << 4 << 0 << "Đã xác nhận 4 đơn" << false;
    }
    void bulkToast()
    {
        QFETCH(int, ok);
        QFETCH(int, failed);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        section.setAllSelected(true);
        sandbox::scriptReply("POST", kOrdersListPath + QStringLiteral("/bulk-transition"),
                             Json{{"ok", true}, {"ok_count", ok}, {"fail_count", failed}});
        section.runBulk(QStringLiteral("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.busy(), 10000);
        QCOMPARE(toastText(), text);
        QCOMPARE(toastIsError(), isError);
    }

    // The bulk request itself fails: its error as an error toast, the selection as it was.
    void bulkRequestFailureKeepsSelection()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        section.setAllSelected(true);
        const QStringList chosen = section.selectedIds();
        sandbox::scriptReply("POST", kOrdersListPath + QStringLiteral("/bulk-transition"),
                             Json{{"error", "Máy chủ đang bảo trì"}}, 0, 500);
        section.runBulk(QStringLiteral("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!section.busy(), 10000);
        QCOMPARE(toastText(), QStringLiteral("Máy chủ đang bảo trì"));
        QVERIFY(toastIsError());
        QCOMPARE(section.selectedIds(), chosen);
        QCOMPARE(ordersListReads(), 1);
    }

    // The bulk print prints the chosen orders one after the other in list order, then says how many.
    void bulkPrintInListOrder()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        section.selectTab(1);
        QTRY_COMPARE(section.bodyView(), QStringLiteral("content"));
        QTRY_COMPARE(ordersStatusesOf(section).size(), 7);
        const QStringList ids = ordersIdsOf(section);
        section.setSelected(ids[3], true);
        section.setSelected(ids[1], true);
        section.runBulk(QStringLiteral("print"));
        QTRY_VERIFY(!section.busy());
        QCOMPARE(m_printed.size(), 2);
        QCOMPARE(qstr(m_printed[0]["id"].get<std::string>()), ids[1]);
        QCOMPARE(qstr(m_printed[1]["id"].get<std::string>()), ids[3]);
        QCOMPARE(toastText(), QStringLiteral("Đã gửi in 2 phiếu giao"));
        QCOMPARE(section.selectedCount(), 2);
    }

    // Leaving the section while a bulk step runs: no toast, no reload, no timer left.
    void closedWhileBulkRuns()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        section.setAllSelected(true);
        sandbox::delayRoute("POST", kOrdersListPath + QStringLiteral("/bulk-transition"), 500);
        FinishedCalls calls;
        section.runBulk(QStringLiteral("confirm"));
        section.onSocketEvent(QStringLiteral("order:new"));
        section.close();
        QVERIFY(calls.waitFor(QStringLiteral("POST"), kOrdersListPath + QStringLiteral("/bulk-transition"), 1));
        m_time.advanceTo(10000);
        QCOMPARE(toastText(), QString());
        QCOMPARE(ordersListReads(), 1);
        QCOMPARE(m_time.pending(), 0);
    }

    // Typing reloads once, 350 ms after the last key; the same text again (after trimming) does not.
    void searchDebounced()
    {
        OnlineOrdersSectionState &section = openOrders();
        waitLoaded(section);
        section.typeSearch(QStringLiteral("Ng"));
        m_time.advanceTo(100);
        section.typeSearch(QStringLiteral("Nguyễn "));
        m_time.advanceTo(449);
        QCOMPARE(ordersListReads(), 1);
        m_time.advanceTo(450);
        waitReads(2);
        QCOMPARE(section.query(), QStringLiteral("Nguyễn"));
        section.typeSearch(QStringLiteral(" Nguyễn"));
        m_time.advanceTo(2000);
        QTest::qWait(150);
        QCOMPARE(ordersListReads(), 2);
    }
};

QTEST_MAIN(TestOnlineOrdersSectionState)
#include "tst_online_orders_section_state.moc"
