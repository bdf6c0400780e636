// ctest-label: integration
// From the settings to the till: a guest's staff call rings on this workstation; the manager switches
// that event's sound off in the notification settings and saves; the next staff call, emitted by the
// sandbox, no longer rings, while a payment still plays its sound.
#include "notification_settings_panel_state.h"
#include "platform/machine_interfaces.h"
#include "platform/sound_cache.h"
#include "providers/ring_controller.h"
#include "services/socket_service.h"
#include "support/json_metatype.h"
#include "support/sandbox_sign_in.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// "play <file>" per loop started, "stop" per loop ended.
struct NotifyJourneyLog {
    QStringList events;
};

class NotifyJourneyLoop : public AudioPlayer
{
public:
    explicit NotifyJourneyLoop(std::shared_ptr<NotifyJourneyLog> log) : m_log(std::move(log)) {}
    ~NotifyJourneyLoop() override { m_log->events << QStringLiteral("stop"); }
    bool available() override { return true; }
    void play(const QString &address, int) override { m_log->events << "play " + address.section(u'/', -1); }

private:
    std::shared_ptr<NotifyJourneyLog> m_log;
};

struct NotifyJourneyPlayer : AudioPlayer {
    QStringList played;
    bool available() override { return true; }
    void play(const QString &address, int) override { played << address.section(u'/', -1); }
};

} // namespace

class TestNotificationSoundJourney : public QObject, protected SandboxSignIn
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        SoundCache::install(nullptr);
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
    }
    void cleanupTestCase()
    {
        Machine::setAudioPlayer(nullptr);
        releaseSignIn();
    }

    void aSoundSwitchedOffNoLongerRings()
    {
        auto player = std::make_shared<NotifyJourneyPlayer>();
        Machine::setAudioPlayer(player);
        auto log = std::make_shared<NotifyJourneyLog>();
        RingController ring([log] { return std::unique_ptr<AudioPlayer>(new NotifyJourneyLoop(log)); });
        // The till's wiring: the connection configures and rings the ringer; other sounds play once.
        SocketService socket;
        socket.hooks.configureRing = [&ring](const QString &server, const QString &sound) { ring.configure(server, sound); };
        socket.hooks.ring = [&ring](const QString &key) { ring.ring(key); };
        socket.hooks.clearRing = [&ring](const QString &key) { ring.clear(key); };
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), m_api->token().value_or(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.connected() && socket.soundConfig().has_value(), 5000);

        // An event sent right after connecting can be lost under load: send it until it rings.
        for (int attempt = 0; attempt < 20 && ring.ringCount() == 0; ++attempt) {
            sandbox::emitEvent({{"event", "staff:call"}, {"payload", {{"table_id", "A3"}}}});
            (void)QTest::qWaitFor([&] { return ring.ringCount() > 0; }, 500);
        }
        QCOMPARE(ring.ringKeys(), QStringList{"staff:A3"});
        QCOMPARE(log->events, QStringList{"play Alarmed.ogg"});
        ring.acknowledge();

        NotificationSettingsPanelState panel(*m_api, *m_shell, &socket);
        panel.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.loading(), 10000);
        QVERIFY(!panel.failed());
        panel.setEventEnabled(QStringLiteral("staff_call"), false);
        QSignalSpy saved(&panel, &NotificationSettingsPanelState::saved);
        panel.save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);

        // Events arrive in order: once the payment has played, the staff call before it was handled.
        sandbox::emitEvent({{"event", "staff:call"}, {"payload", {{"table_id", "B1"}}}});
        sandbox::emitEvent({{"event", "payment:done"}, {"payload", {{"order_id", "o-1"}}}});
        QTRY_COMPARE_WITH_TIMEOUT(player->played, QStringList{"Glass.ogg"}, 5000);
        // (A late copy of the first call may ring again; the new one must not.)
        QVERIFY2(!ring.ringKeys().contains(QStringLiteral("staff:B1")), qPrintable(ring.ringKeys().join(',')));
        socket.logoutDisconnect();
    }
};

QTEST_MAIN(TestNotificationSoundJourney)
#include "tst_notification_sound_journey.moc"
