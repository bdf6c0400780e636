// ctest-label: integration
// The catalogue kiosk against the sandbox: the load in its order and its error views, the heartbeat
// and reloads, the side panel, the staff exit (taps, refusals, an unreachable server), the cart with
// its coalesced pushes (the last change always reaches the counter, one push at a time, and a payment
// waits for it), the payment methods, the request for staff, the transfer QR with its polling (also
// after the QR closed), the cart locked while a checkout runs, a lost checkout answer asked again under
// its request id, and the counter closing the kiosk's tab.
#include "api_client.h"
#include "catalogue_kiosk_dialogs.h"
#include "catalogue_kiosk_screen_state.h"
#include "l10n.h"
#include "services/api/catalogue_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "services/system_log.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_navigator.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

const QString kKioskDevice = QStringLiteral("cat-sala-ke-hat");
const QString kCartPath = QStringLiteral("/api/catalogue/cart");

CatalogueKioskTiming catalogueStateTiming()
{
    CatalogueKioskTiming timing;
    timing.registerMs = 3600000;  // beats only when a test asks
    timing.pollMs = 20;
    timing.toastMs = 600000;      // a toast stays until the test has read it
    return timing;
}

// The lines of a pushed snapshot as "sku×qty".
QStringList catalogueStateLines(const Json &snapshot)
{
    QStringList out;
    for (const Json &line : snapshot["lines"])
        out << QString::fromStdString(line["sku"]["id"].get<std::string>()) + u'x' + QString::number(line["qty"].get<int>());
    return out;
}

QStringList catalogueStateCartLines(const CatalogueKioskScreenState &state)
{
    QStringList out;
    for (const CartLine &line : state.cart())
        out << line.sku.id + u'x' + QString::number(line.qty);
    return out;
}

Json lastPushedSnapshot()
{
    const QList<Json> pushes = sandbox::logged("POST", kCartPath);
    return pushes.isEmpty() ? Json() : sandbox::bodyOf(pushes.last())["snapshot"];
}

} // namespace

class TestCatalogueKioskState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<CatalogueKioskScreenState> m_state;
    qint64 m_nowMs = 0;
    GuestPinLock m_pinLock{[this] { return m_nowMs; }};

    // The kiosk opened and its first load ended.
    CatalogueKioskScreenState &openKiosk()
    {
        m_state.reset();
        SystemLog::deviceId = kKioskDevice;
        m_state = std::make_unique<CatalogueKioskScreenState>(*m_api, sandbox::baseUrl(), *m_shell, nullptr,
                                                              catalogueStateTiming(), [this] { return m_nowMs; },
                                                              CatalogueKioskScreenState::MicrosClock{}, &m_pinLock);
        CatalogueKioskScreenState *state = m_state.get();
        if (!QTest::qWaitFor([state] { return state->status() != LoadStatus::Loading; }, 10000))
            qWarning("the kiosk's load did not end");
        return *m_state;
    }

    // Waits until no push runs and every change reached the server (or failed).
    static bool settled(CatalogueKioskScreenState &state)
    {
        return QTest::qWaitFor([&state] { return !state.pushing(); }, 10000);
    }

    static bool finished(QSignalSpy &spy, int count = 1)
    {
        return QTest::qWaitFor([&spy, count] { return spy.count() >= count; }, 10000);
    }

    QStringList loadRequests() const
    {
        QStringList out;
        for (const QString &line : sandbox::requestLines()) {
            if (line.contains(QLatin1String("/api/catalogue/")) || line.contains(QLatin1String("/api/skus")))
                out << line.section(u'?', 0, 0);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        // The kiosk is known to the server by the headers every request carries, as at start-up.
        ApiHooks::extraHeaders = [] { return SystemLog::requestHeaders(); };
    }

    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_state.reset();
        signInAtSandbox();
        sandbox::clearRequests();
        m_nowMs = 100000;
        m_pinLock.rightPin(); // each test starts with no wrong PINs counted
    }

    void cleanup() { m_state.reset(); }

    void loadsInOrderAndShowsTheBook()
    {
        auto &state = openKiosk();
        QCOMPARE(loadRequests(), (QStringList{"POST /api/catalogue/register", "GET /api/catalogue/book",
                                             "GET /api/catalogue/config", "GET /api/skus"}));
        const Json skuCall = sandbox::logged("GET", QStringLiteral("/api/skus")).value(0);
        const QString query = QString::fromStdString(skuCall["query"].get<std::string>());
        for (const char *part : {"page=1", "limit=500", "channel=retail"})
            QVERIFY2(query.split(u'&').contains(QLatin1String(part)), qPrintable(query));
        // Every call names the kiosk's device.
        QCOMPARE(skuCall["headers"]["x-device-id"].get<std::string>(), kKioskDevice.toStdString());
        QVERIFY(state.bookShown());
        QCOMPARE(state.errorText(), QString());
        QCOMPARE(state.title(), QStringLiteral("Kệ hạt điều"));
        QCOMPARE(state.welcomeText(), QStringLiteral("Chào mừng quý khách đến Tillora Sala"));
        QCOMPARE(state.methods(), (QStringList{"qr", "cash"}));
        QCOMPARE(state.categories().size(), 2);
        QCOMPARE(state.skuOfPage(0), QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(state.skuOfPage(1), QStringLiteral("sku-tra-sen-hop"));
        QCOMPARE(state.skuOfPage(2), QString());
        QCOMPARE(state.customerLabel(), QStringLiteral("Bán cho người tiêu dùng"));
    }

    void errorViews_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("catalogue switched off")
            << "/api/catalogue/book" << 200 << QByteArray(R"({"book":{"pages":[]},"categories":[{"name":"A","page":0}],"enabled":"true"})")
            << "Catalogue bán lẻ chưa được bật trong Cài đặt";
        QTest::newRow("no products, and the server says why")
            << "/api/skus" << 200 << QByteArray(R"({"items":[],"empty_reason":{"message":"Chưa có sản phẩm bán lẻ"}})")
            << "Chưa có sản phẩm bán lẻ";
        QTest::newRow("no products, no reason: the book shows") << "/api/skus" << 200
                                                               << QByteArray(R"({"items":[],"empty_reason":{"message":""}})") << "";
        QTest::newRow("a failed call") << "/api/catalogue/config" << 503 << QByteArray(R"({"error":"Máy chủ đang bảo trì"})")
                                       << "Máy chủ đang bảo trì";
    }
    void errorViews()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        sandbox::scriptReply("GET", path, Json::parse(body.toStdString()), 0, status);
        auto &state = openKiosk();
        QCOMPARE(state.errorText(), error);
        QCOMPARE(state.bookShown(), error.isEmpty());
        QCOMPARE(state.status(), status == 200 ? LoadStatus::Ready : LoadStatus::Failed);
        if (error.isEmpty()) {
            // Every hotspot then names a product that is not loaded.
            state.chooseSku(QStringLiteral("sku-cf-hat-250"));
            QCOMPARE(state.toastText(), QStringLiteral("Sản phẩm này chưa có trong danh mục bán lẻ"));
            QVERIFY(!state.hasSelected());
            return;
        }
        QVERIFY(!state.panelShown());
        // "Thử lại" loads again; the server answers normally now.
        state.reload();
        QVERIFY(QTest::qWaitFor([&state] { return state.status() != LoadStatus::Loading; }, 10000));
        QVERIFY(state.bookShown());
    }

    void heartbeatAndReloads()
    {
        auto &state = openKiosk();
        // A beat without a name keeps the last one; a beat with a new name takes it.
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/register"), Json{{"name", ""}});
        QSignalSpy header(&state, &CatalogueKioskScreenState::headerChanged);
        state.heartbeat();
        QVERIFY(QTest::qWaitFor([] { return sandbox::logged("POST", QStringLiteral("/api/catalogue/register")).size() == 2; }, 5000));
        QTest::qWait(50);
        QCOMPARE(state.title(), QStringLiteral("Kệ hạt điều"));
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/register"), Json{{"name", "Kệ mới"}});
        state.heartbeat();
        QVERIFY(header.wait(5000));
        QCOMPARE(state.title(), QStringLiteral("Kệ mới"));

        // "payment:config" loads everything again, registering too; other events change nothing.
        sandbox::clearRequests();
        state.onSocketEvent(QStringLiteral("order:updated"), Json::object());
        QCOMPARE(state.status(), LoadStatus::Ready);
        // A full load whose registration has no name empties it: the title falls back.
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/register"), Json{{"name", nullptr}});
        state.onSocketEvent(QStringLiteral("payment:config"), Json::object());
        QCOMPARE(state.status(), LoadStatus::Loading);
        QVERIFY(QTest::qWaitFor([&state] { return state.status() != LoadStatus::Loading; }, 10000));
        QCOMPARE(loadRequests().size(), 4);
        QCOMPARE(state.title(), QStringLiteral("Catalogue"));
    }

    void pagesCategoriesAndPanel()
    {
        auto &state = openKiosk();
        const auto activeChip = [&state] {
            const QVariantList chips = state.categories();
            for (int i = 0; i < chips.size(); ++i) {
                if (chips[i].toMap().value(QStringLiteral("active")).toBool())
                    return i;
            }
            return -1;
        };
        QCOMPARE(activeChip(), 0);
        state.chooseSku(QStringLiteral("sku-cf-hat-500"));
        QVERIFY(state.panelShown());
        QCOMPARE(state.selected().value(QStringLiteral("name")).toString(), QStringLiteral("Cà phê hạt Arabica Cầu Đất 500g"));
        state.setPage(1);
        QCOMPARE(activeChip(), 1);
        QVERIFY(!state.hasSelected());
        QVERIFY(!state.panelShown());
        state.openPanel();
        state.chooseSku(QStringLiteral("sku-tra-sen-hop"));
        state.setPage(0);
        QVERIFY(state.panelShown());  // opened on its own: stays, without the product
        QVERIFY(!state.hasSelected());
        state.closePanel();
        QVERIFY(!state.panelShown());
        state.chooseSku(QStringLiteral("sku-nope"));
        QCOMPARE(state.toastText(), QStringLiteral("Sản phẩm này chưa có trong danh mục bán lẻ"));
    }

    void exitTaps_data()
    {
        QTest::addColumn<QList<int>>("taps");  // ms after the first
        QTest::addColumn<int>("prompts");
        QTest::newRow("three, each within 2 s") << QList<int>{0, 1900, 3800} << 1;
        QTest::newRow("two, a pause, one") << QList<int>{0, 500, 2600} << 0;
        QTest::newRow("two, a pause, three") << QList<int>{0, 500, 2600, 2700, 2800} << 1;
        QTest::newRow("six quick taps") << QList<int>{0, 100, 200, 300, 400, 500} << 2;
    }
    void exitTaps()
    {
        QFETCH(QList<int>, taps);
        QFETCH(int, prompts);
        auto &state = openKiosk();
        QSignalSpy ended(&state, &CatalogueKioskScreenState::exitFinished);
        const qint64 start = m_nowMs;
        for (const int at : taps) {
            m_nowMs = start + at;
            state.tapLogo();
            if (m_dialogs->asked.size() > ended.count())
                QVERIFY(finished(ended, int(m_dialogs->asked.size())));
        }
        QCOMPARE(int(m_dialogs->asked.size()), prompts);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/exit")).size(), 0);
    }

    void exitOutcomes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the guest-device PIN, blanks trimmed") << " 2580 " << QByteArray() << true << "";
        QTest::newRow("a wrong PIN") << "0000" << QByteArray() << false << "Mật khẩu không đúng";
        QTest::newRow("the server unreachable")
            << "2580" << QByteArray(R"({"method":"POST","path":"/api/catalogue/exit","drop":true})") << false
            << "Không kết nối được máy chủ, chưa kiểm tra được mật khẩu";
        QTest::newRow("the server failing") << "2580"
                                            << QByteArray(R"({"method":"POST","path":"/api/catalogue/exit","status":502,"body":{"error":"Bad gateway"}})")
                                            << false << "Không kết nối được máy chủ, chưa kiểm tra được mật khẩu";
    }
    void exitOutcomes()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, script);
        QFETCH(bool, left);
        QFETCH(QString, toast);
        m_shell->navigator().replaceAll(QStringLiteral("launcher"));
        m_shell->navigator().open(QStringLiteral("module-placeholder"));
        auto &state = openKiosk();
        if (!script.isEmpty())
            sandbox::script(Json::parse(script.toStdString()));
        m_dialogs->script(CatalogueKioskKeys::kExitDialog, [typed](DialogState &dialog) {
            auto &pin = static_cast<CatalogueExitDialogState &>(dialog);
            pin.editPin(typed);
            pin.confirm();
        });
        QSignalSpy ended(&state, &CatalogueKioskScreenState::exitFinished);
        for (int i = 0; i < 3; ++i)
            state.tapLogo();
        QVERIFY(finished(ended));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/catalogue/exit"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0])["pin"].get<std::string>(), typed.trimmed().toStdString());
        QCOMPARE(m_shell->navigator().depth(), left ? 1 : 2);
        QCOMPARE(state.toastText(), toast);
    }

    // Guessing the exit PIN: after 5 wrong ones the logo opens no prompt for 30 s (this test's clock),
    // after 5 more for 60 s; the server's own lock-out (429) is kept as well.
    void wrongExitPinsLockThePromptOut()
    {
        auto &state = openKiosk();
        const auto tryPin = [&](const QString &typed) {
            m_dialogs->script(CatalogueKioskKeys::kExitDialog, [typed](DialogState &dialog) {
                auto &pin = static_cast<CatalogueExitDialogState &>(dialog);
                pin.editPin(typed);
                pin.confirm();
            });
            QSignalSpy ended(&state, &CatalogueKioskScreenState::exitFinished);
            m_nowMs += 5000;
            for (int i = 0; i < 3; ++i)
                state.tapLogo();
            if (ended.isEmpty())
                QVERIFY(finished(ended));
        };
        for (int i = 0; i < 5; ++i)
            tryPin(QStringLiteral("0000"));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/exit")).size(), 5);
        QCOMPARE(state.toastText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây"));
        m_dialogs->asked.clear();
        QSignalSpy ended(&state, &CatalogueKioskScreenState::exitFinished);
        for (int i = 0; i < 3; ++i)
            state.tapLogo();
        QCOMPARE(ended.count(), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/exit")).size(), 5);

        // Past the local wait, the server still counts: its refusal locks the prompt again.
        m_nowMs += 31000;
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/exit"),
                             Json{{"error", "Nhập sai quá nhiều lần"}, {"code", "pin_locked"}, {"retry_after_s", 30}}, 0, 429);
        tryPin(QStringLiteral("2580"));
        QCOMPARE(state.toastText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 30 giây"));
        QVERIFY(m_pinLock.locked());

        // Five more wrong ones after that wait (the sandbox's clock moved on as far): the wait doubles.
        m_nowMs += 31000;
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/pin-locks/pass"), {{"ms", 62000}}).status, 200);
        for (int i = 0; i < 5; ++i)
            tryPin(QStringLiteral("0000"));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/exit")).size(), 11);
        QCOMPARE(state.toastText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 1 phút"));
        m_nowMs += 59000;
        m_dialogs->asked.clear();
        for (int i = 0; i < 3; ++i)
            state.tapLogo();
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(state.toastText(), QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau 1 giây"));
    }

    void cartMergesAndSteps()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        state.addSku(QStringLiteral("sku-tra-sen-hop"));
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(catalogueStateCartLines(state), (QStringList{"sku-cf-hat-250x2", "sku-tra-sen-hopx1"}));
        QCOMPARE(state.cartCount(), 3);
        state.stepQty(1, -1);  // at 1 the line goes
        state.stepQty(0, -1);
        QCOMPARE(catalogueStateCartLines(state), (QStringList{"sku-cf-hat-250x1"}));
        state.setQty(0, 4);
        QCOMPARE(state.cartCount(), 4);
        state.addSku(QStringLiteral("sku-not-loaded"));
        QCOMPARE(state.toastText(), QStringLiteral("Sản phẩm này chưa có trong danh mục bán lẻ"));
        QCOMPARE(state.cartCount(), 4);
        QVERIFY(settled(state));
        QCOMPARE(catalogueStateLines(lastPushedSnapshot()), (QStringList{"sku-cf-hat-250x4"}));
        QVERIFY(lastPushedSnapshot()["customer"].is_null());
    }

    // Three quick changes while the counter is slow: the first push carries the first, one more push
    // carries the last state, and never two at once.
    void quickChangesReachTheCounterInOnePushMore()
    {
        auto &state = openKiosk();
        sandbox::delayRoute("POST", kCartPath, 300);
        QSignalSpy pushing(&state, &CatalogueKioskScreenState::pushingChanged);
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(state.pushing());
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        state.addSku(QStringLiteral("sku-tra-sen-hop"));
        QVERIFY(settled(state));
        QCOMPARE(pushing.count(), 2);  // one run: on, then off
        const QList<Json> pushes = sandbox::logged("POST", kCartPath);
        QCOMPARE(pushes.size(), 2);
        QCOMPARE(catalogueStateLines(sandbox::bodyOf(pushes[0])["snapshot"]), (QStringList{"sku-cf-hat-250x1"}));
        QCOMPARE(catalogueStateLines(sandbox::bodyOf(pushes[1])["snapshot"]),
                 (QStringList{"sku-cf-hat-250x2", "sku-tra-sen-hopx1"}));
    }

    // The change made during a slow push reaches the server before staff are asked to charge it.
    void aPaymentRequestWaitsForTheLastChange()
    {
        auto &state = openKiosk();
        sandbox::delayRoute("POST", kCartPath, 300);
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("cash"));
        m_dialogs->answer(CatalogueKioskKeys::kNoticeDialog, true);
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        state.checkout();  // a second press while the first runs does nothing
        QVERIFY(finished(done));
        const QStringList order = sandbox::requestLines().filter(QRegularExpression(QStringLiteral("catalogue/(cart|request-payment)")));
        QCOMPARE(order.last(), QStringLiteral("POST /api/catalogue/request-payment"));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/request-payment")).size(), 1);
        QCOMPARE(catalogueStateLines(lastPushedSnapshot()), (QStringList{"sku-cf-hat-250x2"}));
        const auto notice = m_dialogs->asked.last();
        QCOMPARE(notice.key, CatalogueKioskKeys::kNoticeDialog);
        QCOMPARE(notice.state.value(QStringLiteral("title")).toString(), QStringLiteral("Mời quý khách chờ trong giây lát"));
        QVERIFY(notice.state.value(QStringLiteral("message")).toString().startsWith(
            QStringLiteral("Nhân viên sẽ tới hỗ trợ thanh toán. Tổng cộng: ")));
        QCOMPARE(state.cartCount(), 2);  // the cart stays on the kiosk
    }

    // A failed push is silent, but no request to pay goes out on the cart the server missed.
    void aFailedPushIsSentAgainBeforePaying()
    {
        auto &state = openKiosk();
        sandbox::scriptReply("POST", kCartPath, Json{{"error", "Máy chủ bận"}}, 0, 503);
        state.addSku(QStringLiteral("sku-tra-sen-hop"));
        QVERIFY(settled(state));
        QCOMPARE(state.toastText(), QString());
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("card"));
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(finished(done));
        QCOMPARE(sandbox::logged("POST", kCartPath).size(), 2);
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/catalogue/request-payment")).value(0))["method"].get<std::string>(),
                 std::string("card"));

        // Still down at payment time: nothing is requested.
        sandbox::script(Json{{"method", "POST"}, {"path", kCartPath.toStdString()}, {"status", 503}, {"body", {{"error", "x"}}}, {"times", 3}});
        state.addSku(QStringLiteral("sku-tra-sen-hop"));
        QVERIFY(settled(state));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("cash"));
        state.checkout();
        QVERIFY(finished(done, 2));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/request-payment")).size(), 1);
        QCOMPARE(state.toastText(), QStringLiteral("Chưa gửi được giỏ hàng tới quầy, vui lòng thử lại"));
    }

    void methodsOffered_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no methods: transfer and cash") << QByteArray("{}") << QStringList{"Chuyển khoản / QR", "Tiền mặt tại quầy"} << "cash";
        QTest::newRow("card only") << QByteArray(R"({"methods":["card"]})") << QStringList{"Thẻ tại quầy"} << "card";
        QTest::newRow("an own key under its name") << QByteArray(R"({"methods":["voucher"]})") << QStringList{"voucher"} << "voucher";
    }
    void methodsOffered()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        Json registration = {{"name", "Kệ"}};
        registration["config"] = Json::parse(config.toStdString());
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/register"), registration);
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, chosen);
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(finished(done));
        QStringList shown;
        for (const QVariant &row : m_dialogs->asked.first().state.value(QStringLiteral("rows")).toList())
            shown << row.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(shown, labels);
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/catalogue/request-payment")).value(0));
        QCOMPARE(QString::fromStdString(sent["method"].get<std::string>()), chosen);
    }

    void aRefusedPaymentRequestIsToastedAndKeepsTheCart()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/request-payment"), Json{{"error", "Quầy đang đóng"}}, 0, 409);
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("cash"));
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(finished(done));
        QCOMPARE(state.toastText(), QStringLiteral("Quầy đang đóng"));
        QCOMPARE(state.cartCount(), 1);
        QVERIFY(!state.paying());
        QCOMPARE(m_dialogs->asked.size(), 1);  // no "please wait"
    }

    // The shopper's customer: an exact phone number finds one (the staff's customer list, discounts
    // and the "Thêm" form never show); a new number asks for a name and makes a customer of the two,
    // once even when the answer is lost; "Bán cho người tiêu dùng" clears it.
    void customerChoice()
    {
        auto &state = openKiosk();
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0903123456"}, {"name", ""}});
        QSignalSpy toasts(&state, &CatalogueKioskScreenState::toastChanged);
        state.chooseCustomer();
        QVERIFY(toasts.wait(5000));
        QCOMPARE(state.toastText(), QStringLiteral("Đã gửi thông tin tới quầy"));
        QCOMPARE(state.customerLabel(), QStringLiteral("Trần Ngọc Anh"));
        QCOMPARE(lastPushedSnapshot()["customer"]["name"].get<std::string>(), std::string("Trần Ngọc Anh"));
        QCOMPARE(lastPushedSnapshot()["customer"]["perk_value"], Json(0)); // no discount came to the kiosk
        QCOMPARE(m_dialogs->asked.last().key, CatalogueKioskKeys::kCustomerDialog);
        QCOMPARE(sandbox::requestLines().filter(QStringLiteral("GET /api/customers")), QStringList());

        // A new number: the name is asked, then the two make a customer; the first answer is lost.
        m_dialogs->asked.clear();
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0987000111"}, {"name", ""}});
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0987000111"}, {"name", "Mai Hương"}});
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0987000111"}, {"name", "Mai Hương"}});
        sandbox::script({{"method", "POST"}, {"path", "/api/catalogue/customer"}, {"drop_reply", true}});
        state.chooseCustomer();
        QVERIFY(QTest::qWaitFor([&state] { return state.customerLabel() == QStringLiteral("Mai Hương"); }, 10000));
        QCOMPARE(m_dialogs->asked.size(), 3);
        QCOMPARE(m_dialogs->asked[1].state.value(QStringLiteral("askName")).toBool(), true);
        const QList<Json> creates = sandbox::logged("POST", QStringLiteral("/api/catalogue/customer"));
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates[0]["headers"]["idempotency-key"], creates[1]["headers"]["idempotency-key"]);
        const Json list = runTask(m_api->getJson(QStringLiteral("/api/customers?q=0987000111"), QStringLiteral("x")));
        QCOMPARE(list.size(), 1u);
        QVERIFY(settled(state));

        // The consumer marker clears the customer and pushes null, without a toast.
        const int toastsBefore = int(toasts.count());
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"none", true}});
        const int pushes = int(sandbox::logged("POST", kCartPath).size());
        state.chooseCustomer();
        QVERIFY(QTest::qWaitFor([pushes] { return sandbox::logged("POST", kCartPath).size() == pushes + 1; }, 5000));
        QVERIFY(settled(state));
        QVERIFY(lastPushedSnapshot()["customer"].is_null());
        QCOMPARE(state.customerLabel(), QStringLiteral("Bán cho người tiêu dùng"));
        QCOMPARE(int(toasts.count()), toastsBefore);
    }

    void aCheckoutWithoutAnOrderNeverPolls()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/checkout"), Json{{"qr", {{"imageUrl", ""}, {"bankName", "VCB"}}}});
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        QCOMPARE(state.qrImageUrl(), QString());
        QCOMPARE(state.qrBankLine(), QStringLiteral("VCB · "));
        QVERIFY(!state.polling());
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.closeQr();
        QCOMPARE(done.count(), 1);
        QCOMPARE(sandbox::requestLines().filter(QStringLiteral("order-status")), QStringList());
        QCOMPARE(state.cartCount(), 1);
        QVERIFY(!state.paying());
    }

    // Paid by the bank: the poll closes the QR, the cart empties, the customer goes with the sale and
    // the empty cart reaches the counter. A QR closed unpaid is still watched; the same cart again
    // shows the same QR (no second order); a changed cart makes a new order with its own request id.
    void aPaidTransferThanksAndClears()
    {
        auto &state = openKiosk();
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0903123456"}, {"name", ""}});
        state.chooseCustomer();
        QVERIFY(QTest::qWaitFor([&state] { return state.hasCustomer() && !state.pushing(); }, 5000));
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        state.addSku(QStringLiteral("sku-cf-hat-250"));

        // First attempt closed by "Đóng": the order stays and is watched, the cart stays.
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        QVERIFY(state.polling());
        QVERIFY(state.qrImageUrl().startsWith(QStringLiteral("http")));
        const QString firstOrder = state.qrOrderId();
        state.closeQr();
        QVERIFY(state.polling());
        QVERIFY(state.watchingTransfer());
        QCOMPARE(state.cartCount(), 2);

        // The same cart again: the same order's QR.
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(state.qrOpen());
        QCOMPARE(state.qrOrderId(), firstOrder);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/catalogue/checkout")).size(), 1);
        state.closeQr();

        // One more pack: a new order.
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(settled(state));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        m_dialogs->answer(CatalogueKioskKeys::kNoticeDialog, true);
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        const QList<Json> checkouts = sandbox::logged("POST", QStringLiteral("/api/catalogue/checkout"));
        QCOMPARE(checkouts.size(), 2);
        const QString first = QString::fromStdString(sandbox::bodyOf(checkouts[0])["client_request_id"].get<std::string>());
        const QString second = QString::fromStdString(sandbox::bodyOf(checkouts[1])["client_request_id"].get<std::string>());
        QVERIFY(first != second);
        for (const QString &id : {first, second})
            QVERIFY2(QRegularExpression(QStringLiteral("^cat_\\d{16}$")).match(id).hasMatch(), qPrintable(id));

        QVERIFY(!state.qrOrderId().isEmpty());
        QVERIFY(state.qrOrderId() != firstOrder);
        const auto paid = sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"),
                                           Json{{"order_id", state.qrOrderId().toStdString()}});
        QCOMPARE(paid.status, 200);
        QVERIFY(finished(done));
        QVERIFY(!state.qrOpen());
        QVERIFY(!state.polling());
        QCOMPARE(state.cartCount(), 0);
        QVERIFY(!state.hasSelected());
        QVERIFY(!state.hasCustomer());
        QVERIFY(settled(state));
        const Json last = lastPushedSnapshot();
        QVERIFY(last["lines"].empty());
        QVERIFY(last["customer"].is_null());
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("title")).toString(), QStringLiteral("Cảm ơn quý khách!"));
    }

    // The shopper closed the QR and went on browsing; the transfer lands afterwards: it is seen, the
    // shopper thanked, and only what was paid leaves the cart.
    void aTransferPaidAfterTheQrClosedIsSeen()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        const QString orderId = state.qrOrderId();
        state.closeQr();
        QVERIFY(!state.cartLocked());
        state.addSku(QStringLiteral("sku-cf-hat-250")); // a second pack, not in the order
        QVERIFY(settled(state));
        m_dialogs->answer(CatalogueKioskKeys::kNoticeDialog, true);
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        QCOMPARE(sandbox::request("POST", QStringLiteral("/__sandbox/payments/mark-paid"), Json{{"order_id", sstr(orderId)}}).status, 200);
        QVERIFY(finished(done));
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("title")).toString(), QStringLiteral("Cảm ơn quý khách!"));
        QCOMPARE(catalogueStateCartLines(state), QStringList{QStringLiteral("sku-cf-hat-250x1")});
        QVERIFY(!state.watchingTransfer());
        QVERIFY(!state.polling());
    }

    // While a checkout runs the cart is the one being paid: adds, quantity changes and a customer
    // change are refused with a word, and the order the QR asks for is the whole cart.
    void theCartIsLockedWhileACheckoutRuns()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(settled(state));
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(state.cartLocked());
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(state.toastText(), QStringLiteral("Đang thanh toán, giỏ hàng tạm khóa"));
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        state.setQty(0, 5);
        state.stepQty(0, 1);
        state.chooseCustomer();
        QCOMPARE(catalogueStateCartLines(state), QStringList{QStringLiteral("sku-cf-hat-250x1")});
        QCOMPARE(m_dialogs->asked.size(), 1); // the method choice only, no customer picker
        QCOMPARE(sandbox::logged("POST", kCartPath).size(), 1);
        state.closeQr();
        QVERIFY(!state.cartLocked());
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(catalogueStateCartLines(state), QStringList{QStringLiteral("sku-cf-hat-250x2")});
    }

    // A checkout whose answer is lost: the cart stays locked and the next press asks again under the
    // same request id, so the server makes one order.
    void aLostCheckoutAnswerIsAskedAgainUnderItsId()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(settled(state));
        sandbox::script({{"method", "POST"}, {"path", "/api/catalogue/checkout"}, {"drop_reply", true}});
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(finished(done));
        QVERIFY(!state.qrOpen());
        QVERIFY(state.cartLocked());
        QCOMPARE(state.toastText(), QStringLiteral("Chưa rõ đơn thanh toán đã tạo chưa, vui lòng bấm thanh toán lại"));
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QCOMPARE(state.cartCount(), 1);

        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        state.checkout();
        QVERIFY(QTest::qWaitFor([&state] { return state.qrOpen(); }, 5000));
        const QList<Json> checkouts = sandbox::logged("POST", QStringLiteral("/api/catalogue/checkout"));
        QCOMPARE(checkouts.size(), 2);
        QCOMPARE(sandbox::bodyOf(checkouts[0])["client_request_id"], sandbox::bodyOf(checkouts[1])["client_request_id"]);
        // The order the server made for the lost answer is the one the QR asks for.
        const Json again = runTask(m_api->catalogue().catalogueCheckout(
            QString::fromStdString(sandbox::bodyOf(checkouts[0])["client_request_id"].get<std::string>())));
        QCOMPARE(QString::fromStdString(again.value("order_id", std::string())), state.qrOrderId());
        // Known now: closing the QR gives the cart back.
        state.closeQr();
        QVERIFY(!state.cartLocked());
    }

    // The counter sold (or closed) the kiosk's tab: the kiosk forgets that cart and its customer, and
    // the next shopper's first add starts a new tab with only their goods.
    void theCounterClosingTheTabClearsTheKiosk()
    {
        auto &state = openKiosk();
        m_dialogs->answer(CatalogueKioskKeys::kCustomerDialog, QVariantMap{{"phone", "0903123456"}, {"name", ""}});
        state.chooseCustomer();
        QVERIFY(QTest::qWaitFor([&state] { return state.hasCustomer() && !state.pushing(); }, 5000));
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(settled(state));
        const int slot = state.counterSlot();
        QVERIFY(slot > 0);

        // At the counter: the tab is sold and closed; the branch hears it.
        const Json closed = runTask(m_api->deleteJson(QStringLiteral("/api/retail/cart/") + QString::number(slot),
                                                      QStringLiteral("close"), Json{{"device", "quay-1"}}));
        state.onSocketEvent(QStringLiteral("retail:cart"), {{"slot", slot + 1}, {"cleared", true}});
        QCOMPARE(state.cartCount(), 1); // another tab: not this kiosk's
        state.onSocketEvent(QStringLiteral("retail:cart"), closed);
        QCOMPARE(state.cartCount(), 0);
        QVERIFY(!state.hasCustomer());
        QCOMPARE(state.counterSlot(), 0);

        const int pushes = int(sandbox::logged("POST", kCartPath).size());
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        QVERIFY(settled(state));
        QCOMPARE(int(sandbox::logged("POST", kCartPath).size()), pushes + 1);
        const Json pushed = lastPushedSnapshot();
        QCOMPARE(catalogueStateLines(pushed), QStringList{QStringLiteral("sku-cf-hat-250x1")});
        QVERIFY(pushed["customer"].is_null());
    }

    void aFailedCheckoutIsToasted()
    {
        auto &state = openKiosk();
        state.addSku(QStringLiteral("sku-cf-hat-250"));
        sandbox::scriptReply("POST", QStringLiteral("/api/catalogue/checkout"), Json{{"error", "Exception: Hết hàng"}}, 0, 409);
        m_dialogs->answer(CatalogueKioskKeys::kMethodDialog, QStringLiteral("qr"));
        QSignalSpy done(&state, &CatalogueKioskScreenState::checkoutFinished);
        state.checkout();
        QVERIFY(finished(done));
        QCOMPARE(state.toastText(), QStringLiteral("Hết hàng"));
        QVERIFY(!state.qrOpen());
        QCOMPARE(state.cartCount(), 1);
    }
};

QTEST_MAIN(TestCatalogueKioskState)
#include "tst_catalogue_kiosk_state.moc"
