// ctest-label: integration
// The marketplace shop connection against the sandbox: the status words and their actions; the connect
// flow through done, expired, error and not_found with a short poll period, the browser opened through
// the platform layer (web addresses only), the address offered when it did not open, and a double
// press; the mapping, first sync, reconciliation and disconnection with their toasts and callbacks;
// a start, first sync, disconnection or mapping whose reply was lost (read back; the next press sends
// it again under its key, nothing done twice, no confusing refusal); another device's change named;
// the refusals for a user without "settings.integrations"; which view the channel section shows, and
// the panel embedded in the integrations panel.
#include "l10n.h"
#include "online_connect_dialogs_state.h"
#include "marketplace_connect_panel_state.h"
#include "online_connect_section_state.h"
#include "platform/machine_interfaces.h"
#include "screens/settings_integrations/integrations_panel_state.h"
#include "services/api/online_api.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"
#include "widgets/confirm_dialog_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest/QTest>
#include <qcoro/qcorosignal.h>

namespace {

struct ConnectBrowser : DefaultHandler {
    QList<QUrl> opened;
    bool accept = true;
    bool open(const QUrl &url) override
    {
        opened << url;
        return accept;
    }
};

// Answers the wait dialog as a person would: it stays open, polling, until the attempt ends it or the
// test closes it; the other dialogs as scripted.
class ConnectDialogHost : public ScriptedDialogHost
{
public:
    QPointer<OnlineConnectWaitDialogState> waiting;
    std::function<void(OnlineConnectWaitDialogState &)> onWait;

protected:
    QCoro::Task<std::optional<QVariant>> show(QString key, std::function<DialogState *()> makeState) override
    {
        if (key != OnlineConnectWaitDialogState::kKey) {
            auto scripted = ScriptedDialogHost::show(key, std::move(makeState));
            co_return co_await scripted;
        }
        std::unique_ptr<DialogState> state(makeState());
        waiting = qobject_cast<OnlineConnectWaitDialogState *>(state.get());
        Asked record;
        record.key = key;
        asked.append(record);
        if (onWait)
            onWait(*waiting);
        auto ending = qCoro(state.get(), &DialogState::finished);
        const QVariant result = co_await ending;
        std::optional<QVariant> out;
        if (result.isValid())
            out = result;
        co_return out;
    }
};

QStringList connectColumn(const MarketplaceConnectPanelState &panel, const char *role)
{
    QStringList out;
    for (const QVariantMap &row : panel.connections()->rows())
        out << row.value(QLatin1String(role)).toString();
    return out;
}

QStringList connectActions(const MarketplaceConnectPanelState &panel, int row)
{
    QStringList out;
    for (const QVariant &a : panel.connections()->rows().value(row).value(QStringLiteral("actions")).toList())
        out << a.toMap().value(QStringLiteral("key")).toString();
    return out;
}

void connectMoveAttempt(const QString &attemptId, const char *status)
{
    const auto r = sandbox::request("POST", QStringLiteral("/__sandbox/marketplace/attempts/") + attemptId,
                                    Json{{"status", status}});
    QCOMPARE(r.status, 200);
}

int connectAttemptPolls()
{
    int n = 0;
    for (const Json &entry : sandbox::requests()) {
        if (qstr(entry.value("path", std::string())).startsWith(QStringLiteral("/api/marketplace/connect-attempts/")))
            ++n;
    }
    return n;
}

const QString kConnectShopee = QStringLiteral("/api/marketplace/shopee/connect");

} // namespace

class TestMarketplaceConnectPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::shared_ptr<ConnectBrowser> m_browser;
    ConnectDialogHost *m_host = nullptr;
    std::unique_ptr<MarketplaceConnectPanelState> m_panel;
    int m_changed = 0;

    void signIn(const QString &user, const QString &pin)
    {
        m_panel.reset();
        signInAtSandbox(user, pin);
        auto host = std::make_unique<ConnectDialogHost>();
        m_host = host.get();
        m_shell->setDialogHost(std::move(host));
    }
    MarketplaceConnectPanelState &openPanel(const QString &provider = QStringLiteral("shopee"))
    {
        m_changed = 0;
        m_panel = std::make_unique<MarketplaceConnectPanelState>(m_api->online(), *m_shell, provider, true,
                                                            [this] { ++m_changed; });
        m_panel->setPollPeriod(std::chrono::milliseconds(50));
        m_panel->reload();
        waitPanel();
        return *m_panel;
    }
    void waitPanel() { QTRY_VERIFY_WITH_TIMEOUT(m_panel->bodyView() != u"loading" && !m_panel->busy(), 15000); }
    QString toast() const { return m_shell->messenger().title(); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        m_browser = std::make_shared<ConnectBrowser>();
        Machine::setDefaultHandler(m_browser);
        signIn(QStringLiteral("admin"), QStringLiteral("1234"));
        sandbox::clearRequests();
    }
    void cleanup()
    {
        m_panel.reset();
        releaseSignIn();
        Machine::setDefaultHandler(nullptr);
    }

    // Each status word: the pill's text and the actions on its card.
    void statusWords_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("active, a shop unmapped") << R"({"status":"active","shops":[{},{}],"mappings":[{}]})"
                                                 << "Hoạt động" << QStringList{"reconcile", "map_more"};
        QTest::newRow("connected, every shop mapped") << R"({"status":"connected","shops":[{}],"mappings":[{}]})"
                                                      << "Hoạt động" << QStringList{"reconcile"};
        QTest::newRow("pending_shop_selection") << R"({"status":"pending_shop_selection"})" << "Chờ chọn gian hàng"
                                                << QStringList{"map"};
        QTest::newRow("pending_mapping") << R"({"status":"pending_mapping"})" << "Chờ ánh xạ kho" << QStringList{"map"};
        QTest::newRow("pending_permissions") << R"({"status":"pending_permissions"})" << "Chờ kiểm tra quyền"
                                             << QStringList{};
        QTest::newRow("initial_sync") << R"({"status":"initial_sync"})" << "Chờ đồng bộ lần đầu"
                                      << QStringList{"initial_sync"};
        QTest::newRow("degraded") << R"({"status":"degraded"})" << "Cần kiểm tra" << QStringList{"reconnect"};
        QTest::newRow("reauthorization_required") << R"({"status":"reauthorization_required"})" << "Cần kết nối lại"
                                                  << QStringList{"reconnect"};
        QTest::newRow("auth_expired") << R"({"status":"auth_expired"})" << "Cần kết nối lại" << QStringList{};
        QTest::newRow("reauth_required") << R"({"status":"reauth_required"})" << "Cần kết nối lại" << QStringList{};
        QTest::newRow("error") << R"({"status":"error"})" << "Lỗi" << QStringList{};
        QTest::newRow("connecting") << R"({"status":"connecting"})" << "Đang kết nối" << QStringList{};
        QTest::newRow("unknown word") << R"({"status":"suspended"})" << "suspended" << QStringList{};
        QTest::newRow("capitals are another word") << R"({"status":"ACTIVE","shops":[{}]})" << "ACTIVE" << QStringList{};
    }
    void statusWords()
    {
        QFETCH(QString, connection);
        QFETCH(QString, label);
        QFETCH(QStringList, actions);
        const Json c = Json::parse(connection.toStdString());
        QCOMPARE(MarketplaceConnectPanelState::statusLabel(qstr(c["status"].get<std::string>())), label);
        QCOMPARE(MarketplaceConnectPanelState::actionsFor(c), actions);
    }

    // The sandbox's Shopee connections: the disconnected one is not listed; the card's lines; a
    // provider without connections shows the empty box and "Kết nối".
    void listsConnections()
    {
        MarketplaceConnectPanelState &shopee = openPanel();
        QCOMPARE(shopee.bodyView(), QStringLiteral("list"));
        QCOMPARE(shopee.connectLabel(), QStringLiteral("Thêm gian hàng"));
        QCOMPARE(connectColumn(shopee, "title"), QStringList{QStringLiteral("Tillora Official Store")});
        QCOMPARE(connectColumn(shopee, "idLine"), QStringList{QStringLiteral("Shop ID: 880112233 · Chi nhánh: sala")});
        QCOMPARE(connectColumn(shopee, "mappingLine"), QStringList{QStringLiteral("Môi trường: sandbox  ·  Kho: Chưa ánh xạ")});
        QCOMPARE(connectColumn(shopee, "timesLine"),
                 QStringList{QStringLiteral("Sự kiện cuối: 2026-12-15 21:04  ·  Đối soát cuối: —")});
        QCOMPARE(connectColumn(shopee, "pillLabel"), QStringList{QStringLiteral("Chờ ánh xạ kho")});
        QCOMPARE(connectActions(shopee, 0), QStringList{QStringLiteral("map")});

        MarketplaceConnectPanelState &lazada = openPanel(QStringLiteral("lazada"));
        QCOMPARE(lazada.bodyView(), QStringLiteral("empty"));
        QCOMPARE(lazada.connectLabel(), QStringLiteral("Kết nối"));
        QCOMPARE(lazada.label(), QStringLiteral("Lazada"));

        // A shop without a name: "Gian hàng" and its id; the load refused: the server's words.
        sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/connections"),
                             Json::parse(R"({"connections":[{"id":"c9","status":"active","shop_id":"77"},"x"]})"));
        lazada.reload();
        waitPanel();
        QCOMPARE(connectColumn(lazada, "title"), QStringList{QStringLiteral("Gian hàng 77")});
        sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/connections"), Json{{"error", "Hết phiên"}}, 0, 500);
        lazada.reload();
        waitPanel();
        QCOMPARE(lazada.bodyView(), QStringLiteral("error"));
        QCOMPARE(lazada.errorText(), QStringLiteral("Hết phiên"));
    }

    // The attempt done: the browser got the server's address, the wait dialog closed by itself, the
    // toast, the new connection listed, one callback. A second press meanwhile started nothing.
    void connectDone()
    {
        MarketplaceConnectPanelState &panel = openPanel(QStringLiteral("lazada"));
        QString attempt;
        m_host->onWait = [&attempt](OnlineConnectWaitDialogState &wait) {
            attempt = wait.attemptId();
            QCOMPARE(wait.pollTimer().interval(), 50);
            QVERIFY(!wait.offerCopy());
            connectMoveAttempt(wait.attemptId(), "done");
        };
        panel.connectShop();
        panel.connectShop();
        QVERIFY(panel.busy());
        waitPanel();
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/marketplace/lazada/connect")).size(), 1);
        QCOMPARE(m_browser->opened.size(), 1);
        QVERIFY(m_browser->opened.first().toString().endsWith(QStringLiteral("/__sandbox/marketplace/authorize/") + attempt));
        QCOMPARE(toast(), QStringLiteral("Đã cấp quyền Lazada — tiếp tục chọn gian hàng và ánh xạ kho"));
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Chờ chọn gian hàng")});
        QCOMPARE(m_changed, 1);
        QVERIFY(!m_host->waiting || m_host->waiting->done());
    }

    // The attempt ends otherwise: polling stops, the ended form; closing it changes nothing.
    void connectEnded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired") << "expired" << "Phiên kết nối đã hết hạn. Bấm \"Thử lại\".";
        QTest::newRow("error") << "error" << "Kết nối không thành công. Bấm \"Thử lại\".";
        QTest::newRow("not_found") << "not_found" << "Kết nối không thành công. Bấm \"Thử lại\".";
    }
    void connectEnded()
    {
        QFETCH(QString, ending);
        QFETCH(QString, message);
        MarketplaceConnectPanelState &panel = openPanel();
        const QStringList before = connectColumn(panel, "id");
        FinishedCalls calls;
        m_host->onWait = [ending](OnlineConnectWaitDialogState &wait) {
            QCOMPARE(wait.title(), QStringLiteral("Đang chờ xác nhận trên Shopee…"));
            QCOMPARE(wait.closeLabel(), QStringLiteral("Hủy"));
            if (ending == u"not_found")
                sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/connect-attempts/") + wait.attemptId(),
                                     Json{{"status", "not_found"}});
            else
                connectMoveAttempt(wait.attemptId(), ending.toUtf8().constData());
        };
        panel.connectShop();
        QTRY_VERIFY_WITH_TIMEOUT(m_host->waiting && m_host->waiting->ended(), 10000);
        OnlineConnectWaitDialogState &wait = *m_host->waiting;
        QCOMPARE(wait.attemptStatus(), ending);
        QCOMPARE(wait.message(), message);
        QCOMPARE(wait.title(), QStringLiteral("Chưa hoàn tất kết nối Shopee"));
        QCOMPARE(wait.closeLabel(), QStringLiteral("Đóng"));
        QVERIFY(!wait.pollTimer().isActive());
        // Polls overlap: those sent before the one that ended it are counted once they are answered.
        QVERIFY(calls.waitForIdle());
        const int polls = connectAttemptPolls();
        QTest::qWait(300);
        QCOMPARE(connectAttemptPolls(), polls);
        sandbox::clearRequests();
        wait.cancel();
        waitPanel();
        QCOMPARE(m_changed, 0);
        QCOMPARE(connectColumn(panel, "id"), before);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/marketplace/connections")).size(), 0);
    }

    // Pending: polled again and again (a failed poll is silent) until "Hủy", then never again.
    void pendingThenCancelled()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        FinishedCalls calls;
        panel.connectShop();
        QTRY_VERIFY_WITH_TIMEOUT(m_host->waiting, 5000);
        const QString path = QStringLiteral("/api/marketplace/connect-attempts/") + m_host->waiting->attemptId();
        sandbox::scriptReply("GET", path, Json{{"error", "Mất kết nối"}}, 0, 500);
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("GET", path).size() >= 4, 10000);
        QVERIFY(!m_host->waiting->ended());
        QCOMPARE(m_host->waiting->attemptStatus(), QStringLiteral("pending"));
        m_host->waiting->cancel();
        waitPanel();
        // A poll sent just before "Hủy" is counted once it is answered; none may leave after.
        QVERIFY(calls.waitForIdle());
        const auto polls = sandbox::logged("GET", path).size();
        QTest::qWait(300);
        QCOMPARE(sandbox::logged("GET", path).size(), polls);
        QCOMPARE(m_changed, 0);
        // The default period is two seconds.
        OnlineConnectWaitDialogState plain(m_api->online(), *m_shell, QStringLiteral("shopee"), QStringLiteral("Shopee"),
                                           QStringLiteral("a"), QStringLiteral("https://x.example"), true);
        QCOMPARE(plain.pollTimer().interval(), 2000);
    }

    // The browser did not open: the dialog offers the address, which goes to the clipboard; the seller
    // opening it by hand completes the flow the same way.
    void browserDidNotOpen()
    {
        m_browser->accept = false;
        MarketplaceConnectPanelState &panel = openPanel(QStringLiteral("tiktokshop"));
        m_host->onWait = [](OnlineConnectWaitDialogState &wait) {
            QVERIFY(wait.offerCopy());
            wait.copyLink();
        };
        panel.connectShop();
        QTRY_VERIFY_WITH_TIMEOUT(m_host->waiting, 5000);
        QCOMPARE(toast(), QStringLiteral("Đã sao chép liên kết"));
        QCOMPARE(QGuiApplication::clipboard()->text(), m_host->waiting->url());
        const auto page = sandbox::request("GET", QUrl(m_host->waiting->url()).path());
        QCOMPARE(page.status, 200);
        waitPanel();
        // A withdrawn TikTok Shop connection works again.
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Hoạt động")});
        QCOMPARE(m_changed, 1);
    }

    // A start reply without a usable address: no browser, no dialog, the error toast. Only web
    // addresses are handed to the system.
    void startWithoutAddress_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("no url") << R"({"attempt_id":"a1"})";
        QTest::newRow("no attempt") << R"({"url":"https://seller.example.vn/auth"})";
        QTest::newRow("a file") << R"({"url":"file:///etc/passwd","attempt_id":"a1"})";
        QTest::newRow("a mail address") << R"({"url":"mailto:x@example.vn","attempt_id":"a1"})";
        QTest::newRow("a script") << R"js({"url":"javascript:alert(1)","attempt_id":"a1"})js";
    }
    void startWithoutAddress()
    {
        QFETCH(QString, reply);
        MarketplaceConnectPanelState &panel = openPanel();
        sandbox::scriptReply("POST", kConnectShopee, Json::parse(reply.toStdString()));
        panel.connectShop();
        waitPanel();
        QVERIFY(m_browser->opened.isEmpty());
        QVERIFY(m_host->asked.isEmpty());
        QCOMPARE(toast(), QStringLiteral("Không lấy được liên kết uỷ quyền"));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_changed, 0);
    }

    // A shop mapped, synchronised and reconciled: each command reloads, the callback after the first
    // two only; a refused mapping shows the server's words and calls nobody.
    void mapSyncReconcile()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        m_host->script(OnlineConnectMapDialogState::kKey, [](DialogState &state) {
            auto &map = static_cast<OnlineConnectMapDialogState &>(state);
            QCOMPARE(map.shopChoices().size(), 2);
            QCOMPARE(map.shopIndex(), 0);
            // A warehouse of another branch: the server refuses.
            map.chooseBranch(0);
            for (int i = 0; i < map.warehouseChoices().size(); ++i) {
                if (map.warehouseChoices()[i].toMap().value(QStringLiteral("key")).toString() == u"wh-q1")
                    map.chooseWarehouse(i);
            }
            map.confirm();
        });
        panel.act(0, QStringLiteral("map"));
        panel.act(0, QStringLiteral("map"));
        waitPanel();
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/marketplace/mapping-options")).size(), 1);
        QVERIFY(toast().contains(QStringLiteral("không thuộc chi nhánh")));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_changed, 0);

        m_host->script(OnlineConnectMapDialogState::kKey, [](DialogState &state) {
            auto &map = static_cast<OnlineConnectMapDialogState &>(state);
            for (int i = 0; i < map.branchChoices().size(); ++i) {
                if (map.branchChoices()[i].toMap().value(QStringLiteral("key")).toString() == u"sala")
                    map.chooseBranch(i);
            }
            map.confirm();
        });
        panel.act(0, QStringLiteral("map"));
        waitPanel();
        const auto mapped = sandbox::logged("POST", QStringLiteral("/api/marketplace/connections/mc-001/map-shop"));
        QCOMPARE(mapped.size(), 2);
        QCOMPARE(sandbox::bodyOf(mapped.last()),
                 Json::parse(R"({"shop_id":"880112233","branch_id":"sala","warehouse_id":"wh-sala","version":1})"));
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Chờ đồng bộ lần đầu")});
        QCOMPARE(m_changed, 1);

        panel.act(0, QStringLiteral("reconcile")); // not offered: nothing
        panel.act(0, QStringLiteral("initial_sync"));
        waitPanel();
        QCOMPARE(toast(), QStringLiteral("Đồng bộ shadow lần đầu hoàn tất"));
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Hoạt động")});
        QCOMPARE(connectActions(panel, 0), (QStringList{"reconcile", "map_more"}));
        QCOMPARE(m_changed, 2);

        panel.act(0, QStringLiteral("reconcile"));
        waitPanel();
        QCOMPARE(toast(), QStringLiteral("Đối soát sàn hoàn tất"));
        QVERIFY(!connectColumn(panel, "timesLine").first().endsWith(QStringLiteral("—")));
        QCOMPARE(m_changed, 2);

        // The other shop is offered; once both are mapped, all are offered again.
        m_host->script(OnlineConnectMapDialogState::kKey, [](DialogState &state) {
            auto &map = static_cast<OnlineConnectMapDialogState &>(state);
            QCOMPARE(map.shopChoices().size(), 1);
            QCOMPARE(map.shopChoices()[0].toMap().value(QStringLiteral("key")).toString(), QStringLiteral("880112299"));
            map.confirm();
        });
        panel.act(0, QStringLiteral("map_more"));
        waitPanel();
        QCOMPARE(connectActions(panel, 0), QStringList{QStringLiteral("reconcile")});
        QCOMPARE(m_changed, 3);
    }

    // The connection as the server holds it (mc-001, Sala's Shopee shop).
    Json serverConnection(const QString &id = QStringLiteral("mc-001"))
    {
        const Json reply = runTask(m_api->online().getMarketplaceConnections(QStringLiteral("shopee")));
        for (const Json &c : reply["connections"]) {
            if (c["id"] == sstr(id))
                return c;
        }
        return Json();
    }
    // The shop mapped to Sala's warehouse, as another device would: the card then waits for its first sync.
    void mapOnServer()
    {
        runTask(m_api->online().mapMarketplaceShop(QStringLiteral("mc-001"), QStringLiteral("880112233"), QStringLiteral("sala"),
                                                   QStringLiteral("wh-sala"), serverConnection()["version"], QStringLiteral("other-map-1")));
    }

    // The first sync's or the disconnection's reply is lost. The list is read back and shows what the
    // server has (the card working, or gone); when that read fails too, the card stays as it was and
    // its button, pressed again, sends that very command under its key: the server answers what it
    // did, the panel says it is done, and nothing is done twice nor refused.
    void lostCommandSettledByTheNextPress_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QStringList>("pillsAfterLoss");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("sent");
        const QString lost = QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại trạng thái kết nối. Bấm lại: yêu cầu đã gửi sẽ không lặp lại.");
        QTest::newRow("first sync, read back: the next press reconciles")
            << "initial_sync" << false << QStringList{"Hoạt động"} << "Đối soát sàn hoàn tất" << 2;
        QTest::newRow("first sync, read back fails, pressed again")
            << "initial_sync" << true << QStringList{"Chờ đồng bộ lần đầu"} << "Đồng bộ shadow lần đầu hoàn tất" << 2;
        QTest::newRow("disconnect, read back") << "disconnect" << false << QStringList{} << lost << 1;
        QTest::newRow("disconnect, read back fails, pressed again")
            << "disconnect" << true << QStringList{"Chờ đồng bộ lần đầu"} << "Đã ngắt kết nối" << 2;
    }
    void lostCommandSettledByTheNextPress()
    {
        QFETCH(QString, command);
        QFETCH(bool, readBackFails);
        QFETCH(QStringList, pillsAfterLoss);
        QFETCH(QString, then);
        QFETCH(int, sent);
        mapOnServer();
        const int version = serverConnection()["version"].get<int>();
        MarketplaceConnectPanelState &panel = openPanel();
        const bool syncing = command == u"initial_sync";
        const char *method = syncing ? "POST" : "DELETE";
        const QString path = QStringLiteral("/api/marketplace/connections/mc-001") + (syncing ? QStringLiteral("/initial-sync") : QString());
        sandbox::script(Json{{"method", method}, {"path", sstr(path)}, {"drop_reply", true}});
        if (readBackFails)
            sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/connections"), Json{{"error", "Mất mạng"}}, 0, 503);
        const auto press = [&] {
            if (syncing) {
                panel.act(0, panel.connections()->rows().value(0).value(QStringLiteral("pillLabel")).toString() == u"Hoạt động"
                                 ? QStringLiteral("reconcile")
                                 : QStringLiteral("initial_sync"));
            } else {
                m_host->answer(ConfirmDialogState::kKey, true);
                panel.disconnectShop(0);
            }
        };
        press();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại trạng thái kết nối. Bấm lại: yêu cầu đã gửi sẽ không lặp lại."), 15000);
        waitPanel();
        QCOMPARE(connectColumn(panel, "pillLabel"), pillsAfterLoss);
        QCOMPARE(m_changed, 1);
        if (!pillsAfterLoss.isEmpty()) {
            press();
            QTRY_COMPARE_WITH_TIMEOUT(toast(), then, 15000);
            waitPanel();
            QVERIFY(!m_shell->messenger().isError());
        }
        const QList<Json> commands = sandbox::logged(method, path);
        QCOMPARE(commands.size(), sent);
        QCOMPARE(commands.last()["headers"]["idempotency-key"], commands.first()["headers"]["idempotency-key"]);
        const Json after = serverConnection();
        if (syncing) {
            QCOMPARE(after["status"], Json("active"));
            // The sync once, then (read back) one reconciliation, each from the version before it.
            QCOMPARE(after["version"].get<int>(), version + (readBackFails ? 1 : 2));
            if (!readBackFails) {
                const QList<Json> reconciled = sandbox::logged("POST", QStringLiteral("/api/marketplace/connections/mc-001/reconcile"));
                QCOMPARE(reconciled.size(), 1);
                QCOMPARE(sandbox::bodyOf(reconciled[0]), (Json{{"version", version + 1}}));
            }
        } else {
            QVERIFY(after.is_null() || after["status"] == "disconnected");
            QCOMPARE(panel.bodyView(), QStringLiteral("empty"));
        }
    }

    // A mapping whose reply was lost and could not be read back, corrected to the other shop: the lost
    // mapping goes again first (the server answers it was made), the other shop is then mapped from
    // the version it left. Both mappings once, no refusal.
    void lostMappingCorrected()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        const int version = serverConnection()["version"].get<int>();
        const auto chooseShop = [this](int shop) {
            m_host->script(OnlineConnectMapDialogState::kKey, [shop](DialogState &state) {
                auto &map = static_cast<OnlineConnectMapDialogState &>(state);
                map.chooseShop(shop);
                for (int i = 0; i < map.branchChoices().size(); ++i) {
                    if (map.branchChoices()[i].toMap().value(QStringLiteral("key")).toString() == u"sala")
                        map.chooseBranch(i);
                }
                map.confirm();
            });
        };
        const QString path = QStringLiteral("/api/marketplace/connections/mc-001/map-shop");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/connections"), Json{{"error", "Mất mạng"}}, 0, 503);
        chooseShop(0);
        panel.act(0, QStringLiteral("map"));
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa")), 15000);
        waitPanel();
        const int serial = m_shell->messenger().serial();
        chooseShop(1);
        panel.act(0, QStringLiteral("map"));
        waitPanel();
        QTRY_VERIFY_WITH_TIMEOUT(connectColumn(panel, "pillLabel") == QStringList{QStringLiteral("Chờ đồng bộ lần đầu")}, 15000);
        // A mapping made says nothing; nothing was refused.
        QCOMPARE(m_shell->messenger().serial(), serial);
        const QList<Json> maps = sandbox::logged("POST", path);
        QCOMPARE(maps.size(), 3);
        QCOMPARE(sandbox::bodyOf(maps[1]), sandbox::bodyOf(maps[0]));
        QCOMPARE(maps[1]["headers"]["idempotency-key"], maps[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(maps[2])["shop_id"], Json("880112299"));
        QCOMPARE(sandbox::bodyOf(maps[2])["version"].get<int>(), version + 1);
        const Json after = serverConnection();
        QCOMPARE(after["mappings"].size(), std::size_t(2));
        QCOMPARE(after["version"].get<int>(), version + 2);
    }

    // Another device maps the shop while this panel still shows it waiting for its mapping: this
    // panel's mapping is refused as stale, the person is told where the connection stands now, and
    // the list shows it; nobody else is called back.
    void anotherDeviceMappedFirst()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        mapOnServer();
        m_host->script(OnlineConnectMapDialogState::kKey, [](DialogState &state) {
            auto &map = static_cast<OnlineConnectMapDialogState &>(state);
            for (int i = 0; i < map.branchChoices().size(); ++i) {
                if (map.branchChoices()[i].toMap().value(QStringLiteral("key")).toString() == u"sala")
                    map.chooseBranch(i);
            }
            map.chooseShop(1);
            map.confirm();
        });
        panel.act(0, QStringLiteral("map"));
        QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Kết nối vừa được cập nhật ở máy khác: Chờ đồng bộ lần đầu. Đã tải lại, hãy xem rồi bấm lại."), 15000);
        QVERIFY(m_shell->messenger().isError());
        waitPanel();
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Chờ đồng bộ lần đầu")});
        QCOMPARE(serverConnection()["mappings"].size(), std::size_t(1));
        QCOMPARE(m_changed, 0);
    }

    // The start's reply is lost: no browser, no dialog; the next press sends the same start under its
    // key and carries on with that very attempt.
    void lostStartCarriesOnWithTheSameAttempt()
    {
        MarketplaceConnectPanelState &panel = openPanel(QStringLiteral("lazada"));
        const QString path = QStringLiteral("/api/marketplace/lazada/connect");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        panel.connectShop();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Chưa nhận được liên kết uỷ quyền: bấm lại để tiếp tục đúng phiên kết nối này."), 15000);
        waitPanel();
        QVERIFY(m_browser->opened.isEmpty());
        m_host->onWait = [](OnlineConnectWaitDialogState &wait) { connectMoveAttempt(wait.attemptId(), "done"); };
        panel.connectShop();
        waitPanel();
        QCOMPARE(toast(), QStringLiteral("Đã cấp quyền Lazada — tiếp tục chọn gian hàng và ánh xạ kho"));
        const QList<Json> starts = sandbox::logged("POST", path);
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts[1]["headers"]["idempotency-key"], starts[0]["headers"]["idempotency-key"]);
        QCOMPARE(m_browser->opened.size(), 1);
        QVERIFY(m_browser->opened.first().toString().endsWith(QStringLiteral("/authorize/att-0001")));
        QCOMPARE(connectColumn(panel, "pillLabel"), QStringList{QStringLiteral("Chờ chọn gian hàng")});
    }

    // Nothing to map to, or the dialog cancelled: nothing is sent.
    void mapNothingSent()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        sandbox::scriptReply("GET", QStringLiteral("/api/marketplace/mapping-options"),
                             Json::parse(R"({"branches":[{"id":"sala","name":"Sala"}],"warehouses":[]})"));
        panel.act(0, QStringLiteral("map"));
        waitPanel();
        QCOMPARE(toast(), QStringLiteral("Cần ít nhất một gian hàng, chi nhánh và kho đang hoạt động."));
        QVERIFY(m_host->asked.isEmpty());
        m_host->dismiss(OnlineConnectMapDialogState::kKey);
        panel.act(0, QStringLiteral("map"));
        waitPanel();
        QCOMPARE(m_host->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/marketplace/connections/mc-001/map-shop")).size(), 0);
        QCOMPARE(m_changed, 0);
    }

    // Disconnect asks first; "Hủy" sends nothing; confirmed, the shop leaves the list.
    void disconnect()
    {
        MarketplaceConnectPanelState &panel = openPanel();
        m_host->answer(ConfirmDialogState::kKey, false);
        panel.disconnectShop(0);
        QTRY_COMPARE(m_host->asked.size(), 1);
        QCOMPARE(m_host->asked.first().state.value(QStringLiteral("title")).toString(), QStringLiteral("Ngắt kết nối Shopee?"));
        QTest::qWait(100);
        QCOMPARE(sandbox::logged("DELETE", QStringLiteral("/api/marketplace/connections/mc-001")).size(), 0);

        m_host->answer(ConfirmDialogState::kKey, true);
        panel.disconnectShop(0);
        panel.disconnectShop(0);
        QTRY_COMPARE(toast(), QStringLiteral("Đã ngắt kết nối"));
        waitPanel();
        QCOMPARE(sandbox::logged("DELETE", QStringLiteral("/api/marketplace/connections/mc-001")).size(), 1);
        QCOMPARE(panel.bodyView(), QStringLiteral("empty"));
        QCOMPARE(panel.connectLabel(), QStringLiteral("Kết nối"));
        QCOMPARE(m_changed, 1);
    }

    // A manager without "settings.integrations": the list shows, every change is refused with the
    // server's words, and nothing changes.
    void refusedWithoutTheRight()
    {
        signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        MarketplaceConnectPanelState &panel = openPanel();
        QCOMPARE(panel.bodyView(), QStringLiteral("list"));
        const QString refusal = QStringLiteral("Tài khoản không có quyền quản lý kết nối sàn");
        panel.connectShop();
        waitPanel();
        QCOMPARE(toast(), refusal);
        QVERIFY(m_browser->opened.isEmpty());
        m_host->answer(ConfirmDialogState::kKey, true);
        m_shell->messenger().toast(QString());
        panel.disconnectShop(0);
        QTRY_COMPARE(toast(), refusal);
        waitPanel();
        QCOMPARE(panel.bodyView(), QStringLiteral("list"));
        QCOMPARE(m_changed, 0);
    }

    // The channel section: the integrations panel for who may manage integrations, else Shopee alone
    // as a card of its own.
    void sectionChoice()
    {
        {
            OnlineConnectSectionState section(*m_api, *m_scope->auth(), *m_shell);
            section.open();
            QCOMPARE(section.mode(), QStringLiteral("integrations"));
            QVERIFY(section.integrationsPanel());
            QVERIFY(!section.shop());
            QTRY_VERIFY_WITH_TIMEOUT(section.integrationsPanel()->hasData(), 15000);
            // Its marketplace marks read the same connections: nothing works at the sandbox yet.
            IntegrationsPanelState &integrations = *section.integrationsPanel();
            QVERIFY(!integrations.marketplaceConnected(QStringLiteral("tiktokshop")));
            // A marketplace's pane is the shop connection panel, embedded; a connection made there
            // refreshes the panel's marks.
            QVERIFY(!integrations.marketplacePanel());
            integrations.select(QStringLiteral("tiktokshop"));
            auto *embedded = qobject_cast<MarketplaceConnectPanelState *>(integrations.marketplacePanel());
            QVERIFY(embedded);
            QVERIFY(embedded->embedded());
            QCOMPARE(embedded->provider(), QStringLiteral("tiktokshop"));
            QTRY_VERIFY_WITH_TIMEOUT(embedded->bodyView() == u"list", 15000);
            embedded->setPollPeriod(std::chrono::milliseconds(50));
            m_host->onWait = [](OnlineConnectWaitDialogState &wait) { connectMoveAttempt(wait.attemptId(), "done"); };
            embedded->connectShop();
            QTRY_VERIFY_WITH_TIMEOUT(integrations.marketplaceConnected(QStringLiteral("tiktokshop")), 15000);
            integrations.select(QStringLiteral("tiki"));
            QVERIFY(!integrations.marketplacePanel());
            section.close();
            QCOMPARE(section.mode(), QString());
        }
        signIn(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        OnlineConnectSectionState section(*m_api, *m_scope->auth(), *m_shell);
        section.open();
        QCOMPARE(section.mode(), QStringLiteral("shop"));
        QVERIFY(section.shop());
        QCOMPARE(section.shop()->provider(), QStringLiteral("shopee"));
        QVERIFY(!section.shop()->embedded());
        QTRY_VERIFY_WITH_TIMEOUT(section.shop()->bodyView() == u"list", 15000);
    }
};

QTEST_MAIN(TestMarketplaceConnectPanelState)
#include "tst_marketplace_connect_panel_state.moc"
