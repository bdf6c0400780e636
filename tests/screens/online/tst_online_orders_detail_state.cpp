// ctest-label: integration
// The online order detail against the sandbox: the actions each status offers, the lines and totals
// read from odd orders, a step that reloads the order, a step whose reply was lost (read back, repeated
// under its key, moved once), a refund whose reply was lost then pressed again as it was or with a
// corrected reason (one refund), another device's change since the dialog read the order (refused,
// named in words, the next press goes through), a cancel without the right (a manager's PIN, or nothing
// sent when the prompt is closed), and a dialog closed while its action runs.
#include "l10n.h"
#include "online_orders_detail_dialog_state.h"
#include "services/api/auth_api.h"
#include "services/api/online_api.h"
#include "support/sandbox_sign_in.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

const QString kDetailOrdersPath = QStringLiteral("/api/online/operations/orders/");

QStringList detailLabelsOf(const QVariantList &entries, const char *key = "label")
{
    QStringList out;
    for (const QVariant &e : entries)
        out << e.toMap().value(QLatin1String(key)).toString();
    return out;
}

} // namespace

class TestOnlineOrdersDetailState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<OnlineOrdersDetailDialogState> m_detail;
    int m_prints = 0;

    OnlineOrdersDetailDialogState &openDetail(const QString &orderId)
    {
        m_detail = std::make_unique<OnlineOrdersDetailDialogState>(m_api->online(), &m_api->auth(), m_shell.get(),
                                                                    m_scope->auth(), orderId);
        OnlineOrdersDetailDialogState::Hooks hooks;
        hooks.printLabel = [this](Json) -> QCoro::Task<> {
            ++m_prints;
            co_return;
        };
        m_detail->setHooks(std::move(hooks));
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_detail->loading(); }, 15000);
        return *m_detail;
    }
    QString firstOf(const QString &status, const QString &provider = {})
    {
        const Json rows = runTask(m_api->online().getOnlineOperations(provider, QString(), status))["rows"];
        return rows.empty() ? QString() : qstr(rows.front()["id"].get<std::string>());
    }
    Json orderOf(const QString &id) { return runTask(m_api->online().getOnlineOperation(id)); }
    void waitAction(OnlineOrdersDetailDialogState &detail, bool expected)
    {
        QSignalSpy done(&detail, &OnlineOrdersDetailDialogState::actionDone);
        QVERIFY(done.wait(15000));
        QCOMPARE(done.first().first().toBool(), expected);
    }
    QString toastText() const { return m_shell->messenger().title(); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_prints = 0;
    }
    void cleanup()
    {
        m_detail.reset();
        L10n::setLocale(QStringLiteral("vi"));
    }

    void actionsByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("pill");
        QTest::newRow("pending") << "pending" << QStringList{"Xác nhận đơn", "Phân công", "In tem", "Hủy đơn"} << "Chờ xử lý";
        QTest::newRow("preparing keeps prepare")
            << "preparing" << QStringList{"Chuẩn bị hàng", "Sẵn sàng giao", "Phân công", "In tem", "Hủy đơn"} << "Đang chuẩn bị";
        QTest::newRow("ready") << "ready_to_ship" << QStringList{"Giao cho ĐVVC", "Phân công", "In tem", "Hủy đơn"} << "Chờ lấy hàng";
        QTest::newRow("shipping") << "shipping" << QStringList{"Hoàn tất giao", "Phân công", "In tem", "Hủy đơn"} << "Đang giao";
        QTest::newRow("delivered")
            << "delivered" << QStringList{"Trả hàng/Hoàn tiền", "Phân công", "In tem", "Hủy đơn"} << "Đã giao";
        QTest::newRow("cancelled") << "cancelled" << QStringList{"Phân công", "In tem"} << "Đã hủy";
        QTest::newRow("refunded") << "return_refund" << QStringList{"Phân công", "In tem"} << "Trả hàng/Hoàn tiền";
        QTest::newRow("unknown status") << "ON_HOLD" << QStringList{"Phân công", "In tem", "Hủy đơn"} << "ON_HOLD";
        QTest::newRow("no status") << "" << QStringList{"Phân công", "In tem", "Hủy đơn"} << "—";
    }
    void actionsByStatus()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, actions);
        QFETCH(QString, pill);
        sandbox::scriptReply("GET", kDetailOrdersPath + QStringLiteral("o-1"),
                             Json{{"id", "o-1"}, {"workflow_status", sstr(status)}, {"provider", "shopee"}});
        OnlineOrdersDetailDialogState &detail = openDetail(QStringLiteral("o-1"));
        QCOMPARE(detail.bodyView(), QStringLiteral("content"));
        QCOMPARE(detailLabelsOf(detail.actions()), actions);
        QCOMPARE(detail.statusLabel(), pill);
    }

    // 2.5 × 4 is 10 and shown as "x2,5"; a line with only a menu item is linked; no discount row at 0;
    // no phone row without a phone; the unlinked count as a warning; the total as the server sent it.
    void linesAndTotals()
    {
        const Json order = Json::parse(R"({"id":"o-2","workflow_status":"pending","external_order_code":"",
            "external_order_id":"EXT-2","customer":{"name":"Lan","phone":"","address":"1 Lê Lợi"},
            "items":[{"name":"Cà phê xay","qty":2.5,"unit_price":4,"sku_id":null,"menu_item_id":null},
                     {"name":"Bánh","qty":"3","unit_price":"1000","menu_item_id":"m-1"}],
            "discount":0,"total":99999,"unmapped_items":1,
            "shipping":{"carrier":"GHN","tracking_numbers":"GHN123"},"assignee_name":""})");
        sandbox::scriptReply("GET", kDetailOrdersPath + QStringLiteral("o-2"), order);
        OnlineOrdersDetailDialogState &detail = openDetail(QStringLiteral("o-2"));
        QCOMPARE(detail.codeText(), QStringLiteral("#EXT-2"));
        QCOMPARE(detailLabelsOf(detail.infoRows()), (QStringList{"Khách hàng", "Địa chỉ"}));
        const QVariantList items = detail.items();
        QCOMPARE(detailLabelsOf(items, "qtyText"), (QStringList{"x2,5", "x3"}));
        QCOMPARE(detailLabelsOf(items, "amountText"), (QStringList{"10đ", "3.000đ"}));
        QCOMPARE(detailLabelsOf(items, "unlinkedText"), (QStringList{"Chưa liên kết SKU", ""}));
        QCOMPARE(detailLabelsOf(detail.totals()), (QStringList{"Tổng tiền hàng", "Tổng thanh toán"}));
        QCOMPARE(detailLabelsOf(detail.totals(), "value"), (QStringList{"3.010đ", "99.999đ"}));
        QCOMPARE(detail.unmappedText(),
                 QStringLiteral("Đơn có 1 dòng hàng chưa liên kết SKU — cần đối chiếu ở mục Hàng hóa trước khi chốt."));
        QCOMPARE(detailLabelsOf(detail.shippingRows()), (QStringList{"Đơn vị vận chuyển", "Mã vận đơn", "Trạng thái giao"}));
        QCOMPARE(detailLabelsOf(detail.shippingRows(), "value"), (QStringList{"GHN", "GHN123", "Chờ xử lý"}));
    }

    // A step sends once, toasts, reads the order again and offers the next step; staff are listed for
    // the assignment.
    void stepReloadsTheOrder()
    {
        const QString id = firstOf(QStringLiteral("pending"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        QVERIFY(detailLabelsOf(detail.users(), "name").contains(QStringLiteral("Nguyễn Thị Lan")));
        detail.run(QStringLiteral("confirm"));
        QVERIFY(detail.busy());
        detail.run(QStringLiteral("confirm"));
        waitAction(detail, true);
        QCOMPARE(toastText(), QStringLiteral("Đã xác nhận đơn"));
        QCOMPARE(sandbox::logged("POST", kDetailOrdersPath + id + QStringLiteral("/transition")).size(), 1);
        QCOMPARE(detail.statusLabel(), QStringLiteral("Đã xác nhận"));
        QCOMPARE(detailLabelsOf(detail.actions()).first(), QStringLiteral("Chuẩn bị hàng"));
        detail.assign(QStringLiteral("u-thungan"));
        waitAction(detail, true);
        QVERIFY(detailLabelsOf(detail.shippingRows(), "value").contains(QStringLiteral("Nguyễn Thị Lan")));
    }

    // A step whose reply was lost, or whose connection closed before the server saw it. The order is
    // read back and shown as the server has it: a step the server made counts as made. When the read
    // does not show it, the dialog says it does not know, and the press again sends that very step
    // under its key: the server answers what it did, so the order moves once whatever happened.
    void stepWithLostReplyMovesOnce_data()
    {
        QTest::addColumn<bool>("reachedServer");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<bool>("firstMade");
        QTest::addColumn<QString>("firstToast");
        QTest::addColumn<int>("posts");
        const QString unknown = QStringLiteral("Chưa rõ đơn đã chuyển bước chưa: bấm lại, đơn chỉ chuyển một lần.");
        QTest::newRow("made, read back") << true << false << true << QStringLiteral("Đã xác nhận đơn") << 1;
        QTest::newRow("made, read back fails, press again") << true << true << false << unknown << 2;
        QTest::newRow("never reached, press again") << false << false << false << unknown << 2;
        QTest::newRow("never reached, read back fails, press again") << false << true << false << unknown << 2;
    }
    void stepWithLostReplyMovesOnce()
    {
        QFETCH(bool, reachedServer);
        QFETCH(bool, readBackFails);
        QFETCH(bool, firstMade);
        QFETCH(QString, firstToast);
        QFETCH(int, posts);
        const QString id = firstOf(QStringLiteral("pending"));
        const Json before = orderOf(id);
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        const QString path = kDetailOrdersPath + id + QStringLiteral("/transition");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {reachedServer ? "drop_reply" : "drop", true}});
        if (readBackFails)
            sandbox::scriptReply("GET", kDetailOrdersPath + id, Json{{"error", "Mất mạng"}}, 0, 503);
        detail.run(QStringLiteral("confirm"));
        waitAction(detail, firstMade);
        QCOMPARE(toastText(), firstToast);
        QCOMPARE(m_shell->messenger().isError(), !firstMade);
        QCOMPARE(orderOf(id)["workflow_status"], Json(reachedServer ? "processed" : "pending"));
        if (!firstMade) {
            // The dialog still offers the step: pressing again settles it.
            QCOMPARE(detail.statusLabel(), QStringLiteral("Chờ xử lý"));
            detail.run(QStringLiteral("confirm"));
            waitAction(detail, true);
            QCOMPARE(toastText(), QStringLiteral("Đã xác nhận đơn"));
        }
        QCOMPARE(detail.statusLabel(), QStringLiteral("Đã xác nhận"));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), posts);
        for (const Json &one : sent) {
            QCOMPARE(one["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
            QCOMPARE(sandbox::bodyOf(one), (Json{{"action", "confirm"}, {"version", before["version"]}}));
        }
        const Json after = orderOf(id);
        QCOMPARE(after["workflow_status"], Json("processed"));
        QCOMPARE(after["version"].get<int>(), before["version"].get<int>() + 1);
    }

    // A confirmation whose reply was lost and could not be read back, then a cancel pressed instead
    // (the person changed their mind): the lost confirmation goes again first under its key (the
    // server answers it was made), and the cancel goes on from the version it made: never refused as
    // another person's change, each step once.
    void lostStepThenCancelled()
    {
        const QString id = firstOf(QStringLiteral("pending"));
        const int version = orderOf(id)["version"].get<int>();
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        const QString step = kDetailOrdersPath + id + QStringLiteral("/transition");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(step)}, {"drop_reply", true}});
        sandbox::scriptReply("GET", kDetailOrdersPath + id, Json{{"error", "Mất mạng"}}, 0, 503);
        detail.run(QStringLiteral("confirm"));
        waitAction(detail, false);
        m_dialogs->answer(OnlineOrdersReasonDialogState::kKey, QStringLiteral("Khách đổi ý"));
        detail.run(QStringLiteral("cancel"));
        waitAction(detail, true);
        QCOMPARE(toastText(), QStringLiteral("Đã hủy đơn"));
        QCOMPARE(sandbox::logged("POST", step).size(), 2);
        const QList<Json> cancels = sandbox::logged("POST", kDetailOrdersPath + id + QStringLiteral("/cancel"));
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(sandbox::bodyOf(cancels[0]), (Json{{"reason", "Khách đổi ý"}, {"version", version + 1}}));
        const Json after = orderOf(id);
        QCOMPARE(after["workflow_status"], Json("cancelled"));
        QCOMPARE(after["version"].get<int>(), version + 2);
    }

    // The refund's reply is lost and the read-back (here scripted) still shows the order delivered.
    // Pressed again with the same reason, the same request goes under the same key; with a corrected
    // reason, that earlier request is sent first, found made, and nothing more goes: the dialog says
    // which reason the refund carries. One refund in all, never "changed by another person".
    void refundAfterLostReplyRefundsOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("toast");
        QTest::newRow("same reason") << "Hàng lỗi" << "Đã tạo hoàn tiền";
        QTest::newRow("corrected reason") << "Giao nhầm màu" << "Đơn đã hoàn tiền từ lần bấm trước (lý do: “Hàng lỗi”).";
    }
    void refundAfterLostReplyRefundsOnce()
    {
        QFETCH(QString, second);
        QFETCH(QString, toast);
        const QString id = firstOf(QStringLiteral("delivered"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        const Json before = detail.order();
        m_dialogs->answer(OnlineOrdersReasonDialogState::kKey, QStringLiteral("  Hàng lỗi "));
        const QString path = kDetailOrdersPath + id + QStringLiteral("/refund");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        sandbox::scriptReply("GET", kDetailOrdersPath + id, before);
        detail.run(QStringLiteral("refund"));
        waitAction(detail, false);
        QCOMPARE(toastText(), QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: bấm lại, đơn chỉ được xử lý một lần."));
        QCOMPARE(detailLabelsOf(detail.actions()).first(), QStringLiteral("Trả hàng/Hoàn tiền"));

        m_dialogs->answer(OnlineOrdersReasonDialogState::kKey, second);
        detail.run(QStringLiteral("refund"));
        waitAction(detail, true);
        QCOMPARE(toastText(), toast);
        QVERIFY(!m_shell->messenger().isError());
        QCOMPARE(detail.statusLabel(), QStringLiteral("Trả hàng/Hoàn tiền"));
        // The earlier request goes again, as it was, under its key; nothing more.
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[1]), sandbox::bodyOf(sent[0]));
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"reason", "Hàng lỗi"}, {"version", before["version"]}}));
        const Json after = orderOf(id);
        QCOMPARE(after["refunds"].size(), std::size_t(1));
        QCOMPARE(after["refund_reason"], Json("Hàng lỗi"));
    }

    // Another device changes the order after the dialog read it: the dialog's step is refused as
    // stale, the person is told what changed in words and sees the order as it is; the press that
    // follows goes on from there. The order moved by the other device only.
    void anotherDeviceChangedTheOrder_data()
    {
        QTest::addColumn<QString>("theirs"); // "confirm" or "assign"
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("next");
        QTest::newRow("confirmed elsewhere")
            << "confirm" << "Đơn %1 vừa được cập nhật ở máy khác: trạng thái “Đã xác nhận”. Đã tải lại đơn, hãy xem rồi bấm lại."
            << "preparing";
        QTest::newRow("assigned elsewhere")
            << "assign" << "Đơn %1 vừa được cập nhật ở máy khác: người xử lý “Nguyễn Thị Lan”. Đã tải lại đơn, hãy xem rồi bấm lại."
            << "confirm";
    }
    void anotherDeviceChangedTheOrder()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, toast);
        QFETCH(QString, next);
        const QString id = firstOf(QStringLiteral("pending"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        const Json read = detail.order();
        const int version = read["version"].get<int>();
        if (theirs == u"confirm")
            runTask(m_api->online().transitionOnlineOperation(id, theirs, version, QStringLiteral("other-device-1")));
        else
            runTask(m_api->online().assignOnlineOperation(id, QStringLiteral("u-thungan"), version, QStringLiteral("other-device-1")));
        detail.run(QStringLiteral("confirm"));
        waitAction(detail, false);
        QCOMPARE(toastText(), toast.arg(QLatin1Char('#') + qstr(read["external_order_code"].get<std::string>())));
        QCOMPARE(orderOf(id)["version"].get<int>(), version + 1);
        QCOMPARE(detail.order()["version"].get<int>(), version + 1);
        detail.run(next);
        waitAction(detail, true);
        QCOMPARE(orderOf(id)["version"].get<int>(), version + 2);
    }

    // A clerk without "void": the manager's PIN travels with the cancel; a closed PIN prompt or reason
    // dialog sends nothing.
    void cancelWithoutTheRightAsksForAPin()
    {
        Json clerk = Json::parse(R"({"username":"online.an","name":"Online An","role":"waiter","pin":"4680",
                                     "perms":["reports.view"],"security_pin":"1234"})");
        runTask(m_api->postJson(QStringLiteral("/api/settings/users"), clerk));
        signInAtSandbox(QStringLiteral("online.an"), QStringLiteral("4680"));
        const QString id = firstOf(QStringLiteral("pending"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        const QString path = kDetailOrdersPath + id + QStringLiteral("/cancel");

        m_dialogs->dismiss(OnlineOrdersReasonDialogState::kKey);
        detail.run(QStringLiteral("cancel"));
        waitAction(detail, false);
        m_dialogs->answer(OnlineOrdersReasonDialogState::kKey, QStringLiteral(""));
        m_dialogs->dismiss(ManagerPinDialogState::kKey);
        detail.run(QStringLiteral("cancel"));
        waitAction(detail, false);
        QCOMPARE(sandbox::logged("POST", path).size(), 0);

        m_dialogs->answer(OnlineOrdersReasonDialogState::kKey, QStringLiteral(""));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        detail.run(QStringLiteral("cancel"));
        waitAction(detail, true);
        QCOMPARE(toastText(), QStringLiteral("Đã hủy đơn"));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"reason", ""}, {"security_pin", "8642"}, {"version", 1}}));
        QCOMPARE(orderOf(id)["cancelled_by"], Json("Trần Thị Hoa"));
        QCOMPARE(detailLabelsOf(detail.actions()), (QStringList{"Phân công", "In tem"}));
    }

    // A failed step: the server's text as an error toast, the order as it was, the buttons free again.
    void failedStepKeepsTheOrder()
    {
        const QString id = firstOf(QStringLiteral("shipping"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        sandbox::scriptReply("POST", kDetailOrdersPath + id + QStringLiteral("/transition"), Json{{"error", "Sàn từ chối"}}, 0, 409);
        detail.run(QStringLiteral("close"));
        waitAction(detail, false);
        QCOMPARE(toastText(), QStringLiteral("Sàn từ chối"));
        QVERIFY(m_shell->messenger().isError());
        QVERIFY(!detail.busy());
        QCOMPARE(detail.statusLabel(), QStringLiteral("Đang giao"));
        QCOMPARE(sandbox::logged("GET", kDetailOrdersPath + id).size(), 1);
    }

    // Closing while a step runs: the step completes on the server, nothing is shown afterwards.
    void closedWhileStepRuns()
    {
        const QString id = firstOf(QStringLiteral("pending"));
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        sandbox::delayRoute("POST", kDetailOrdersPath + id + QStringLiteral("/transition"), 400);
        detail.run(QStringLiteral("confirm"));
        m_detail.reset();
        QTest::qWait(800);
        QCOMPARE(toastText(), QString());
        QCOMPARE(orderOf(id)["workflow_status"], Json("processed"));
    }

    // The order cannot be read: its error with a retry; the retry shows it.
    void loadFailureAndRetry()
    {
        const QString id = firstOf(QStringLiteral("pending"));
        sandbox::scriptReply("GET", kDetailOrdersPath + id, Json{{"error", "Mất kết nối CSDL"}}, 0, 500);
        OnlineOrdersDetailDialogState &detail = openDetail(id);
        QCOMPARE(detail.bodyView(), QStringLiteral("error"));
        QCOMPARE(detail.errorText(), QStringLiteral("Mất kết nối CSDL"));
        detail.run(QStringLiteral("confirm"));
        QVERIFY(!detail.busy());
        detail.retry();
        QTRY_COMPARE_WITH_TIMEOUT(detail.bodyView(), QStringLiteral("content"), 15000);
        detail.printLabel();
        QCOMPARE(m_prints, 1);
    }
};

QTEST_MAIN(TestOnlineOrdersDetailState)
#include "tst_online_orders_detail_state.moc"
