// ctest-label: integration
// The notification settings panel against the sandbox: the three reads together, the defaults of a
// document without the keys, a failed read with retry, the switches that disable rows while the test
// button still plays, saving both keys whole (a double press posts once, a failure keeps the working
// copy) and then waiting for the real-time connection to read them again, and the routing rows.
#include "services/api/settings_api.h"
#include "notification_settings_panel_state.h"
#include "platform/machine_interfaces.h"
#include "platform/sound_cache.h"
#include "services/socket_service.h"
#include "support/json_metatype.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "utils/json_read.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kNotifySettings = QStringLiteral("/api/settings/app");
const QString kNotifyUsers = QStringLiteral("/api/users");

// Records what the shared player was asked to play: "<sound file> @<volume %>".
struct NotifyRecordingPlayer : AudioPlayer {
    QStringList played;
    bool available() override { return true; }
    void play(const QString &address, int volumePercent) override
    {
        played << QStringLiteral("%1 @%2").arg(address.section(u'/', -1)).arg(volumePercent);
    }
};

QStringList notifyColumn(const NotificationRowsModel *model, const QString &role)
{
    QStringList out;
    for (const QVariantMap &row : model->rows())
        out << row.value(role).toString();
    return out;
}

QVariantMap notifyStaffRow(const NotificationRowsModel *model, const QString &userKey)
{
    for (const QVariantMap &row : model->rows())
        if (row.value("userKey").toString() == userKey)
            return row;
    return {};
}

} // namespace

class TestNotificationSettingsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT
    std::shared_ptr<NotifyRecordingPlayer> m_player;

    std::unique_ptr<NotificationSettingsPanelState> makePanel(SocketService *socket = nullptr)
    {
        return std::make_unique<NotificationSettingsPanelState>(*m_api, *m_shell, socket);
    }
    std::unique_ptr<NotificationSettingsPanelState> loadedPanel(SocketService *socket = nullptr)
    {
        auto panel = makePanel(socket);
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 10000); }();
        return panel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        SoundCache::install(nullptr);
        m_player = std::make_shared<NotifyRecordingPlayer>();
        Machine::setAudioPlayer(m_player);
    }
    void cleanupTestCase() { Machine::setAudioPlayer(nullptr); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
        m_player->played.clear();
    }
    void cleanup() { releaseSignIn(); }

    // The document, the staff and the catalogue are asked for together; the seed is read.
    void readsTogether()
    {
        sandbox::delayRoute("GET", kNotifyUsers, 400);
        auto panel = makePanel();
        panel->reload();
        QVERIFY(panel->loading());
        const auto sortedLines = [] {
            QStringList lines = sandbox::requestLines();
            lines.sort();
            return lines;
        };
        QTRY_COMPARE(sortedLines(), (QStringList{"GET " + kNotifySettings, "GET " + kNotifyUsers}));
        QVERIFY(panel->loading()); // the staff are not here yet
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 5000);
        QVERIFY(!panel->failed());
        QVERIFY(panel->masterEnabled());
        QCOMPARE(panel->volumeText(), QStringLiteral("80%"));
        QCOMPARE(notifyColumn(panel->events(), "soundLine").first(), QStringLiteral("Âm: Chuông cửa"));
        QCOMPARE(panel->soundChoices().size(), 5);
        QCOMPARE(panel->staff()->count(), 8);
        // Role keys no column shows are kept and saved back.
        QCOMPARE(panel->saveBody()["notification_routing_config"]["roles"]["fnb_order"],
                 js(R"(["admin", "cashier", "manager", "owner", "waiter"])"));
    }

    // Nothing stored: master on at 100 %, every event on with its default sound, the default matrix.
    void defaultsOfAnEmptyDocument()
    {
        sandbox::scriptReply("GET", kNotifySettings, js(R"({"company": {}})"));
        auto panel = loadedPanel();
        QVERIFY(panel->masterEnabled());
        QCOMPARE(panel->volumeText(), QStringLiteral("100%"));
        QCOMPARE(notifyColumn(panel->events(), "sound"),
                 (QStringList{"Doorbell", "Information_Bell", "Alarmed", "Glass", "Beeper"}));
        QCOMPARE(notifyColumn(panel->events(), "active"), QStringList(5, "true"));
        QCOMPARE(notifyColumn(panel->events(), "soundIndex"), (QStringList{"0", "1", "2", "3", "4"}));
        // cashier, kitchen, warehouse, manager, owner, then the branch's other roles: admin, waiter
        QCOMPARE(panel->matrix()->value(0, "ticks").toList(), (QVariantList{true, true, false, true, true, false, false}));
        const Json body = panel->saveBody();
        QCOMPARE(body["notification_routing_config"]["roles"]["fnb_order"],
                 js(R"(["cashier", "kitchen", "manager", "owner"])"));
        QCOMPARE(body["notification_sound_config"]["volume"], Json(1.0));
        QCOMPARE(body["notification_sound_config"]["events"].size(), size_t(5));
    }

    void aFailedRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("the document") << kNotifySettings;
        QTest::newRow("the staff") << kNotifyUsers;
    }
    void aFailedRead()
    {
        QFETCH(QString, path);
        sandbox::script({{"method", "GET"}, {"path", sstr(path)}, {"status", 500},
                         {"body", {{"error", "Exception: Không tải được dữ liệu"}}}});
        auto panel = loadedPanel();
        QVERIFY(panel->failed());
        QCOMPARE(panel->errorText(), QStringLiteral("Không tải được dữ liệu"));
        // Nothing is written from a panel that never loaded.
        panel->save();
        QVERIFY(!panel->saving());
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 5000);
        QVERIFY(!panel->failed());
        QCOMPARE(panel->staff()->count(), 8);
        QVERIFY(sandbox::logged("POST", kNotifySettings).isEmpty());
    }

    // Master off: every row's switch and drop-down off, but "Nghe thử" plays at the current volume.
    void switchesAndPlayback()
    {
        auto panel = loadedPanel();
        panel->setMasterEnabled(false);
        QCOMPARE(notifyColumn(panel->events(), "active"), QStringList(5, "false"));
        QCOMPARE(notifyColumn(panel->events(), "canTest"), QStringList(5, "true"));
        panel->setVolume(0.35);
        QCOMPARE(panel->volumeText(), QStringLiteral("35%"));
        panel->playTest(QStringLiteral("staff_call"));
        QTRY_COMPARE(m_player->played, QStringList{"Alarmed.ogg @35"});

        panel->setMasterEnabled(true);
        panel->setEventEnabled(QStringLiteral("payment"), false);
        QCOMPARE(notifyColumn(panel->events(), "active"), (QStringList{"true", "true", "true", "false", "true"}));
        // Choosing a sound stores it and plays it at once, at the unsaved volume.
        panel->setVolume(0.6);
        panel->chooseSound(QStringLiteral("kds_new_order"), QStringLiteral("Glass"));
        QCOMPARE(notifyColumn(panel->events(), "sound").last(), QStringLiteral("Glass"));
        QCOMPARE(notifyColumn(panel->events(), "soundLine").last(), QStringLiteral("Âm: Tiếng ly thủy tinh"));
        QTRY_COMPARE(m_player->played.size(), 2);
        QCOMPARE(m_player->played.last(), QStringLiteral("Glass.ogg @60"));
        // A sound the catalogue does not offer is not taken.
        panel->chooseSound(QStringLiteral("kds_new_order"), QStringLiteral("../x"));
        QCOMPARE(notifyColumn(panel->events(), "sound").last(), QStringLiteral("Glass"));
    }

    // Both keys whole, posted once for a double press, with what was shown at the press; the save
    // ends only once the real-time connection has read them again.
    void savesBothKeysThenReloads()
    {
        SocketService socket;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_api->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected() && socket.soundConfig().has_value(), 5000);
        auto panel = loadedPanel(&socket);
        QSignalSpy saved(panel.get(), &NotificationSettingsPanelState::saved);
        std::optional<Json> inEffectWhenDone;
        connect(panel.get(), &NotificationSettingsPanelState::savingChanged, this, [&] {
            if (!panel->saving())
                inEffectWhenDone = socket.soundConfig();
        });
        panel->setVolume(0.666);
        panel->setEventEnabled(QStringLiteral("staff_call"), false);
        panel->toggleRole(QStringLiteral("inventory"), QStringLiteral("warehouse"), false);
        panel->setOverride(QStringLiteral("u-thungan"), QStringLiteral("inventory"), QStringLiteral("on"));
        const Json shown = panel->saveBody();
        sandbox::clearRequests();
        // The post lands after 300 ms, every read of the settings after 600 ms.
        sandbox::delayRoute("POST", kNotifySettings, 300);
        sandbox::script({{"method", "GET"}, {"path", sstr(kNotifySettings)}, {"delay_ms", 600}, {"times", 10}});
        panel->save();
        panel->save();
        QVERIFY(panel->saving());
        // A reload meanwhile changes the working copy, not what is being saved.
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 5000);
        QCOMPARE(saved.count(), 1);

        const QList<Json> posts = sandbox::logged("POST", kNotifySettings);
        QCOMPARE(posts.size(), 1);
        const Json body = sandbox::bodyOf(posts.first());
        QCOMPARE(body, shown);
        QCOMPARE(body["notification_sound_config"]["volume"], Json(0.67));
        QCOMPARE(body["notification_sound_config"]["events"]["staff_call"], js(R"({"enabled": false, "sound": "Alarmed"})"));
        QCOMPARE(body["notification_routing_config"]["roles"]["inventory"], js(R"(["admin", "manager", "owner"])"));
        QCOMPARE(body["notification_routing_config"]["overrides"], js(R"({"u-thungan": {"inventory": true}})"));
        // When the save ended, this workstation already rang by the saved configuration.
        QVERIFY(inEffectWhenDone.has_value());
        QCOMPARE(*inEffectWhenDone, body["notification_sound_config"]);
        QCOMPARE(*socket.routingConfig(), body["notification_routing_config"]);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình thông báo"));
        QVERIFY(!m_shell->messenger().isError());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), 5000);
        socket.logoutDisconnect();
    }

    // Two managers: another one turns the volume down after this panel read the settings; this one
    // takes the warehouse off the inventory notices. Both changes survive the save, and the panel
    // shows the other manager's volume afterwards.
    void anotherManagersChangeSurvives()
    {
        auto panel = loadedPanel();
        QVERIFY(!panel->hasUnsavedWork());
        Json other = runTask(m_api->settings().getAppSettings())["notification_sound_config"];
        other["volume"] = 0.3;
        runTask(m_api->settings().saveAppSettings(Json{{"notification_sound_config", other}}));
        panel->toggleRole(QStringLiteral("inventory"), QStringLiteral("warehouse"), false);
        QVERIFY(panel->hasUnsavedWork());
        sandbox::clearRequests();
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 5000);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", kNotifySettings).last());
        QVERIFY(!body.contains("notification_sound_config")); // not touched here: not sent
        const Json stored = runTask(m_api->settings().getAppSettings());
        QCOMPARE(stored["notification_sound_config"]["volume"], Json(0.3));
        QVERIFY(stored["notification_routing_config"]["roles"]["inventory"].dump().find("warehouse") == std::string::npos);
        QCOMPARE(panel->volumeText(), QStringLiteral("30%"));
        QVERIFY(!panel->hasUnsavedWork());
    }

    // A refused save: a red message, the working copy kept, no reload; a second press sends it again.
    void aFailedSave()
    {
        SocketService socket;
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_api->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected() && socket.soundConfig().has_value(), 5000);
        auto panel = loadedPanel(&socket);
        panel->setMasterEnabled(false);
        const Json shown = panel->saveBody();
        sandbox::clearRequests();
        sandbox::script({{"method", "POST"}, {"path", sstr(kNotifySettings)}, {"status", 500},
                         {"body", {{"error", "Exception: Không lưu được cấu hình"}}}});
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 5000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không lưu được cấu hình"));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(panel->saveBody(), shown);
        QCOMPARE(sandbox::logged("POST", kNotifySettings).size(), 1);
        QVERIFY(socket.soundConfig()->value("enabled", false));

        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->saving(), 5000);
        QVERIFY(!m_shell->messenger().isError());
        QCOMPARE(socket.soundConfig()->value("enabled", true), false);
        socket.logoutDisconnect();
    }

    // Stored overrides as the panel reads them, the tiles' texts, "inherit" removing a user, the
    // matrix moving the pills, and the folded search.
    void routingRows()
    {
        sandbox::scriptReply("GET", kNotifySettings, js(R"({"notification_routing_config": {
            "roles": {"invoice": []},
            "overrides": {"u-thungan": {"fnb_order": "1", "invoice": 0}, "u-bep": {"inventory": "yes"}}}})"));
        auto panel = loadedPanel();
        QCOMPARE(panel->overrideCountText(), QStringLiteral("1 người có ghi đè"));
        QCOMPARE(panel->matrix()->value(3, "ticks").toList(), QVariantList(7, false)); // invoice stays empty
        QVariantMap lan = notifyStaffRow(panel->staff(), "u-thungan");
        QCOMPARE(lan.value("subtitle").toString(), QStringLiteral("Thu ngân · 2 ghi đè"));
        QVERIFY(lan.value("hasOverrides").toBool());
        const QVariantList lanRows = lan.value("rows").toList();
        QCOMPARE(lanRows[0].toMap().value("state").toString(), QStringLiteral("on"));
        QCOMPARE(lanRows[3].toMap().value("state").toString(), QStringLiteral("off"));
        QCOMPARE(lanRows[1].toMap().value("state").toString(), QStringLiteral("inherit"));
        QCOMPARE(lanRows[1].toMap().value("receives").toBool(), true); // online orders: cashier by default
        QCOMPARE(notifyStaffRow(panel->staff(), "u-bep").value("subtitle").toString(), QStringLiteral("Bếp"));
        // A member without a user name: keyed by the id, the badge from the name.
        QCOMPARE(notifyStaffRow(panel->staff(), "u-phucvu-thu").value("initial").toString(), QStringLiteral("Đ"));

        // The matrix moves the pill of a row set to "Theo vai trò".
        panel->toggleRole(QStringLiteral("online_order"), QStringLiteral("cashier"), false);
        lan = notifyStaffRow(panel->staff(), "u-thungan");
        QCOMPARE(lan.value("rows").toList()[1].toMap().value("receives").toBool(), false);

        panel->setOverride(QStringLiteral("u-thungan"), QStringLiteral("fnb_order"), QStringLiteral("inherit"));
        panel->setOverride(QStringLiteral("u-thungan"), QStringLiteral("invoice"), QStringLiteral("inherit"));
        QCOMPARE(panel->overrideCountText(), QStringLiteral("0 người có ghi đè"));
        QCOMPARE(notifyStaffRow(panel->staff(), "u-thungan").value("subtitle").toString(), QStringLiteral("Thu ngân"));
        QCOMPARE(panel->saveBody()["notification_routing_config"]["overrides"], Json::object());
        QCOMPARE(panel->saveBody()["notification_routing_config"]["roles"]["invoice"], Json::array());

        panel->toggleExpanded(QStringLiteral("u-thungan"));
        panel->setSearchText(QStringLiteral("nguyen THI"));
        QCOMPARE(notifyColumn(panel->staff(), "userKey"), QStringList{"u-thungan"});
        QVERIFY(notifyStaffRow(panel->staff(), "u-thungan").value("expanded").toBool());
        panel->setSearchText(QStringLiteral("kho.n"));
        QCOMPARE(notifyColumn(panel->staff(), "userKey"), QStringList{"u-kho"});
        panel->setSearchText(QStringLiteral("zzz"));
        QCOMPARE(panel->staff()->count(), 0);
        panel->setSearchText(QString());
        QCOMPARE(panel->staff()->count(), 8);
    }
};

QTEST_MAIN(TestNotificationSettingsPanelState)
#include "tst_notification_settings_panel_state.moc"
