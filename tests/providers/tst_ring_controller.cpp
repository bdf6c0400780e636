// ctest-label: integration
// The ringer: its key set (duplicates, blank keys, unknown keys), the one looping player and when it
// stops, the sound address and the refused names, the kitchen flash counter, the bell texts; and the
// sandbox's guest orders, staff calls and confirmations reaching it through the real-time connection.
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "platform/sound_cache.h"
#include "providers/ring_controller.h"
#include "providers/root_scope.h"
#include "services/app_notifier.h"
#include "services/api/auth_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// What the ringer did with its players: one entry per player made, played or released.
struct PlayerLog
{
    QStringList events;
    bool failPlay = false;
};

class FakeLoopingPlayer : public AudioPlayer
{
public:
    explicit FakeLoopingPlayer(std::shared_ptr<PlayerLog> log) : m_log(std::move(log)) {}
    ~FakeLoopingPlayer() override { m_log->events << QStringLiteral("release"); }
    bool available() override { return true; }
    void play(const QString &address, int volumePercent) override
    {
        if (m_log->failPlay)
            throw MachineError(QStringLiteral("no audio device"));
        m_log->events << QStringLiteral("play %1 @%2").arg(address).arg(volumePercent);
    }

private:
    std::shared_ptr<PlayerLog> m_log;
};

struct Rig
{
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
    RingController ring{[log = log] { return std::unique_ptr<AudioPlayer>(new FakeLoopingPlayer(log)); }};
    Rig() { ring.configure(QStringLiteral("https://pos.example"), QString()); }
    int plays() const { return int(log->events.filter(QStringLiteral("play")).size()); }
    int releases() const { return int(log->events.count(QStringLiteral("release"))); }
};

} // namespace

class TestRingController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // Operations in order, then the keys, whether the sound plays, players made and released.
    void keys_data()
    {
        QTest::addColumn<QStringList>("ops"); // "+key", "-key", "ack"
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("releases");
        QTest::newRow("same key twice") << QStringList{"+o1", "+ o1 "} << QStringList{"o1"} << true << 1 << 0;
        QTest::newRow("cleared once stops") << QStringList{"+o1", "+o1", "-o1"} << QStringList{} << false << 1 << 1;
        QTest::newRow("blank keys are anonymous") << QStringList{"+", "+  "} << QStringList{"_anon:0", "_anon:1"}
                                                  << true << 1 << 0;
        QTest::newRow("unknown and blank clears") << QStringList{"+o1", "-o2", "- ", "-"} << QStringList{"o1"} << true
                                                  << 1 << 0;
        QTest::newRow("one of two") << QStringList{"+o1", "+o2", "-o1"} << QStringList{"o2"} << true << 1 << 0;
        QTest::newRow("both of two") << QStringList{"+o1", "+o2", "-o1", "-o2"} << QStringList{} << false << 1 << 1;
        QTest::newRow("acknowledge") << QStringList{"+o1", "+o2", "ack"} << QStringList{} << false << 1 << 1;
        QTest::newRow("rings again after a stop") << QStringList{"+o1", "-o1", "+o2"} << QStringList{"o2"} << true
                                                  << 2 << 1;
    }
    void keys()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, keys);
        QFETCH(bool, playing);
        QFETCH(int, plays);
        QFETCH(int, releases);
        Rig rig;
        for (const QString &op : ops) {
            if (op == u"ack")
                rig.ring.acknowledge();
            else if (op.startsWith(u'+'))
                rig.ring.ring(op.mid(1));
            else
                rig.ring.clear(op.mid(1));
        }
        QCOMPARE(rig.ring.ringKeys(), keys);
        QCOMPARE(rig.ring.ringCount(), keys.size());
        QCOMPARE(rig.ring.playing(), playing);
        QCOMPARE(rig.plays(), plays);
        QCOMPARE(rig.releases(), releases);
    }

    void ringCountSignals()
    {
        Rig rig;
        QSignalSpy spy(&rig.ring, &RingController::ringCountChanged);
        rig.ring.ring(QStringLiteral("o1"));
        rig.ring.ring(QStringLiteral("o1"));
        rig.ring.clear(QStringLiteral("nope"));
        rig.ring.clear(QStringLiteral("o1"));
        QCOMPARE(spy.count(), 2);
    }

    void soundAddress_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("address"); // "" when nothing may play
        QTest::newRow("trailing slash, blank sound") << "http://127.0.0.1:3000/" << "  "
                                                     << "http://127.0.0.1:3000/assets/sounds/notifications/Information_Bell.ogg";
        QTest::newRow("chosen sound") << "https://pos.example" << " Alarmed "
                                      << "https://pos.example/assets/sounds/notifications/Alarmed.ogg";
        QTest::newRow("name with spaces") << "https://pos.example" << "Bell 2_b-x"
                                          << "https://pos.example/assets/sounds/notifications/Bell 2_b-x.ogg";
        QTest::newRow("a file name") << "https://pos.example" << "Alarmed.ogg" << "";
        QTest::newRow("a path") << "https://pos.example" << "../secret" << "";
        QTest::newRow("no server") << "" << "Alarmed" << "";
    }
    void soundAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, sound);
        QFETCH(QString, address);
        Rig rig;
        rig.ring.configure(server, sound);
        rig.ring.ring(QStringLiteral("o1"));
        // The bell counts whether or not a sound plays.
        QCOMPARE(rig.ring.ringCount(), 1);
        QCOMPARE(rig.ring.playing(), !address.isEmpty());
        QCOMPARE(rig.log->events, address.isEmpty() ? QStringList() : QStringList{"play " + address + " @100"});
    }

    // A player that cannot start is released; the next ring tries again.
    void failingPlayer()
    {
        Rig rig;
        rig.log->failPlay = true;
        rig.ring.ring(QStringLiteral("o1"));
        QVERIFY(!rig.ring.playing());
        QCOMPARE(rig.releases(), 1);
        QCOMPARE(rig.ring.ringCount(), 1);
        rig.log->failPlay = false;
        rig.ring.ring(QStringLiteral("o1"));
        QVERIFY(rig.ring.playing());
        QCOMPARE(rig.plays(), 1);
    }

    // A new sound takes effect at the next start of the loop.
    void soundChangeWhilePlaying()
    {
        Rig rig;
        rig.ring.ring(QStringLiteral("o1"));
        rig.ring.configure(QStringLiteral("https://pos.example"), QStringLiteral("Alarmed"));
        rig.ring.ring(QStringLiteral("o2"));
        QCOMPARE(rig.plays(), 1);
        rig.ring.acknowledge();
        rig.ring.ring(QStringLiteral("o3"));
        QVERIFY(rig.log->events.last().contains(QStringLiteral("/Alarmed.ogg")));
    }

    void kdsFlash()
    {
        Rig rig;
        QSignalSpy spy(&rig.ring, &RingController::kdsFlashChanged);
        QCOMPARE(rig.ring.bumpKdsFlash(), 1);
        rig.ring.flashKds();
        QCOMPARE(rig.ring.kdsFlash(), 2);
        QCOMPARE(spy.count(), 2); // every flash restarts the animation
    }

    void bellText_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << "vi" << 1 << "Món mới — bấm để xem";
        QTest::newRow("three") << "vi" << 3 << "3 món mới — bấm để xem";
        QTest::newRow("one, English") << "en" << 1 << "New order — tap to view";
        QTest::newRow("two, English") << "en" << 2 << "2 new orders — tap to view";
    }
    void bellText()
    {
        QFETCH(QString, lang);
        QFETCH(int, count);
        QFETCH(QString, text);
        L10n::setLocale(lang);
        Rig rig;
        for (int i = 0; i < count; ++i)
            rig.ring.ring(QStringLiteral("o%1").arg(i));
        QCOMPARE(rig.ring.bellText(), text);
    }

    // The sandbox serves the sound; the ringer and the event sounds play the local copy, which is
    // downloaded once however often and however many at once ask, into a folder only this user
    // reaches. A burst of one event's sound plays it once.
    void soundsAreDownloadedOnce()
    {
        sandbox::reset();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("cache/sounds"));
        auto cache = std::make_shared<SoundCache>(folder);
        qint64 now = 1000;
        cache->nowMs = [&now] { return now; };
        SoundCache::install(cache);
        struct Uninstall {
            ~Uninstall() { SoundCache::install(nullptr); }
        } uninstall;

        Rig rig;
        rig.ring.configure(sandbox::baseUrl(), QString());
        const QString address = rig.ring.soundUrl();
        const QString local = cache->fileFor(address);
        for (int round = 0; round < 3; ++round) {
            rig.ring.ring(QStringLiteral("o%1").arg(round));
            rig.ring.ring(QStringLiteral("again%1").arg(round)); // already ringing: no second player
            QTRY_COMPARE(rig.plays(), round + 1);
            rig.ring.acknowledge();
        }
        QCOMPARE(rig.log->events.filter(QStringLiteral("play")),
                 QStringList(3, QStringLiteral("play %1 @100").arg(local)));
        QCOMPARE(rig.releases(), 3);

        // A ring stopped before its file is here plays nothing once it arrives.
        QFile::remove(local);
        rig.ring.ring(QStringLiteral("short"));
        rig.ring.acknowledge();
        QTRY_VERIFY(QFileInfo::exists(local));
        QCOMPARE(cache->downloads(), 2);
        QCOMPARE(rig.plays(), 3);

        // The event sounds: five events of one sound at once, then the same sound later.
        struct CountingPlayer : AudioPlayer {
            QStringList played;
            bool available() override { return true; }
            void play(const QString &address, int) override { played << address; }
        };
        auto player = std::make_shared<CountingPlayer>();
        Machine::setAudioPlayer(player);
        for (int i = 0; i < 5; ++i)
            QCoro::waitFor(playNotificationSound(sandbox::baseUrl(), QStringLiteral("Doorbell"), 1));
        QCOMPARE(player->played.size(), 1);
        now += 2000;
        QCoro::waitFor(playNotificationSound(sandbox::baseUrl(), QStringLiteral("Doorbell"), 1));
        Machine::setAudioPlayer(nullptr);
        const QString doorbell = cache->fileFor(notificationSoundAddress(sandbox::baseUrl(), QStringLiteral("Doorbell")));
        QCOMPARE(player->played, QStringList(2, doorbell));

        QCOMPARE(cache->downloads(), 3);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/assets/sounds/notifications/Information_Bell.ogg")).size(), 2);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/assets/sounds/notifications/Doorbell.ogg")).size(), 1);
        QCOMPARE(QFile(doorbell).size(), qint64(sandbox::request("GET", QStringLiteral("/assets/sounds/notifications/Doorbell.ogg")).body.size()));
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
    }

    // A sound the server does not have is not kept; the player is given the address as before.
    void missingSoundIsNotCached()
    {
        sandbox::reset();
        QTemporaryDir dir;
        SoundCache cache(dir.filePath(QStringLiteral("sounds")));
        const QString address = sandbox::baseUrl() + QStringLiteral("/assets/sounds/notifications/Nope.ogg");
        QCOMPARE(QCoro::waitFor(cache.localFile(address)), QString());
        QVERIFY(!QFileInfo::exists(cache.fileFor(address)));
        QCOMPARE(QCoro::waitFor(cache.localFile(QStringLiteral("file:///etc/passwd"))), QString());
        QCOMPARE(cache.downloads(), 1);
    }

    // The application's own hooks: a guest's order or call rings the staff device, but not the
    // tablet that shows the guests' self-order page (the bell would cover the guests' cart).
    void guestsPageStaysSilent()
    {
        RootScope scope(nullptr);
        SocketService socket;
        scope.installServiceHooks(socket);
        RingController &ring = scope.ringer();
        ring.acknowledge();
        scope.notifier().setSelfOrderScreenOpen(true);
        socket.hooks.ring(QStringLiteral("o-1"));
        socket.hooks.ring(QStringLiteral("staff:t-a2"));
        QCOMPARE(ring.ringCount(), 0);
        scope.notifier().setSelfOrderScreenOpen(false);
        socket.hooks.ring(QStringLiteral("o-1"));
        QCOMPARE(ring.ringKeys(), QStringList{QStringLiteral("o-1")});
        ring.acknowledge();
    }

    // Guests' orders and calls from the sandbox ring; the kitchen's confirmation clears the order.
    void realtimeRingsAndClears()
    {
        sandbox::reset();
        Rig rig;
        SocketService socket;
        socket.hooks.playSound = nullptr;
        socket.hooks.configureRing = [&rig](const QString &server, const QString &sound) { rig.ring.configure(server, sound); };
        socket.hooks.ring = [&rig](const QString &key) { rig.ring.ring(key); };
        socket.hooks.clearRing = [&rig](const QString &key) { rig.ring.clear(key); };
        socket.hooks.flashKds = [&rig] { rig.ring.flashKds(); };

        ApiService api(sandbox::baseUrl(), QStringLiteral("sala"), std::nullopt);
        const Json login = runTask(api.auth().login("thungan.lan", "1357", "sala"));
        const QString token = qstr(login["token"].get<std::string>());
        api.setToken(token);
        socket.connect(sandbox::baseUrl(), QStringLiteral("sala"), token);
        QTRY_VERIFY_WITH_TIMEOUT(socket.client().connected(), 5000);
        runTask(socket.reloadSoundConfig());
        QVERIFY(socket.soundConfig().has_value());

        Json order = Json::object();
        order["branch"] = "sala";
        order["table_code"] = "A3";
        const Json saved = sandbox::request("POST", "/__sandbox/self-order", order).json;
        const QString orderId = qstr(saved["id"].get<std::string>());
        QTRY_COMPARE_WITH_TIMEOUT(rig.ring.ringKeys(), QStringList{orderId}, 5000);
        QVERIFY(rig.ring.playing());
        // The sound comes from the server the connection talks to, and the server has it.
        const QString played = rig.log->events.value(0).section(u' ', 1, 1);
        QVERIFY2(played.startsWith(sandbox::baseUrl() + QStringLiteral("/assets/sounds/notifications/")), qPrintable(played));
        QCOMPARE(sandbox::request("GET", played.mid(sandbox::baseUrl().size())).status, 200);

        Json call = Json::object();
        call["branch"] = "sala";
        call["table_code"] = "S2";
        sandbox::request("POST", "/__sandbox/staff-call", call);
        QTRY_COMPARE_WITH_TIMEOUT(rig.ring.ringCount(), 2, 5000);
        QVERIFY(rig.ring.ringKeys().last().startsWith(QStringLiteral("staff:")));

        Json confirm = Json::object();
        confirm["item_ids"] = Json::array();
        runTask(api.postJson(QStringLiteral("/api/orders/") + orderId + QStringLiteral("/confirm"), confirm));
        QTRY_COMPARE_WITH_TIMEOUT(rig.ring.ringCount(), 1, 5000);
        QVERIFY(rig.ring.playing()); // the call still rings

        Json alert = Json::object();
        alert["event"] = "kds:alert";
        alert["payload"] = Json::object();
        alert["branch"] = "sala";
        sandbox::emitEvent(alert);
        QTRY_COMPARE_WITH_TIMEOUT(rig.ring.kdsFlash(), 1, 5000);
        socket.logoutDisconnect();
    }
};

QTEST_GUILESS_MAIN(TestRingController)
#include "tst_ring_controller.moc"
