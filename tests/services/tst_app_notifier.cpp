// ctest-label: unit
// Notices: the toast rules (red 5 s with a desktop notice for errors, dark 3 s without otherwise), the
// "Xem" action only with an opener, durations, in-app and desktop parts, the self-order page muting
// everything, the opener's owner rule; and the desktop notice over a private D-Bus session bus.
#include "platform/desktop_notifications.h"
#include "services/app_notifier.h"
#include "services/socket_service.h"
#include "support/recording_notices.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QTest>

#ifdef TILLORA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#endif

using namespace std::chrono_literals;

namespace {

// Checks which notices become a banner, a desktop post or both, for how long a banner stays, and
// who answers its action button. Rig wires a real AppMessenger and AppNotifier to recorders: a
// toast or notice enters through the notifier, or through the messenger it is attached to, and
// leaves as an entry in area.banners or desktop->posts. The notifier keeps a few states between
// calls that the tests switch: the attached messenger, the current opener and the self-order mute.
// The last two tests replace the recorder with the D-Bus implementation and a small notification
// service of their own.
struct Rig
{
    std::shared_ptr<RecordingDesktopNotifications> desktop = std::make_shared<RecordingDesktopNotifications>();
    // Declared before area and notifier because both refer to it. Members are destroyed in reverse
    // order, so the notifier goes while its messenger still exists.
    AppMessenger messenger;
    BannerLog area{messenger};
    AppNotifier notifier{desktop};
    Rig() { notifier.setMessenger(&messenger); }
};

} // namespace

#ifdef TILLORA_HAVE_DBUS
// Plays the desktop's notification service on a private bus.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One entry per Notify call, its arguments in signature order: index 1 is the replaced id, 3
    // the summary, 4 the body and 6 the hints.
    QList<QVariantList> calls;
public slots:
    // The parameter types form the D-Bus signature susssasa{sv}i. Changing one changes the
    // signature, and a caller that sends the standard one no longer reaches this slot.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        // The call is appended first, so ids start at 1. The protocol uses 0 as a replaced id to
        // mean a new notice.
        return uint(calls.size());
    }
};
#endif

// There is no init() here: tests that need the recorders build a Rig on the stack, so counts start
// at zero and no opener or mute is left over from an earlier row.
class TestAppNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appToast_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("error") << true << 5000 << true;
        QTest::newRow("normal") << false << 3000 << false;
    }
    // One toast per row, so the single banner and the messenger's current duration belong to the
    // same message.
    void appToast()
    {
        QFETCH(bool, isError);
        QFETCH(int, ms);
        QFETCH(bool, desktop);
        Rig rig;
        rig.notifier.appToast(QStringLiteral("Đã lưu"), isError);
        QCOMPARE(rig.area.banners.size(), 1);
        const ShownBanner &b = rig.area.banners[0];
        QCOMPARE(b.title, QStringLiteral("Đã lưu"));
        QCOMPARE(b.body, QString());
        QCOMPARE(b.isError, isError); // the view paints it red, else dark slate
        QCOMPARE(rig.messenger.durationMs(), ms);
        QCOMPARE(b.actionLabel, QString());
        // The desktop notice repeats the message as its text.
        QCOMPARE(rig.desktop->posts.size(), desktop ? 1 : 0);
        if (desktop)
            QCOMPARE(rig.desktop->posts[0], qMakePair(QStringLiteral("Đã lưu"), QStringLiteral("Đã lưu")));
    }

    // The rows fix how a duration is chosen: a given one is used as it is; without one, a banner
    // that shows "Xem" gets 0, an error 5000 and the rest 3000. An error with a view action
    // therefore gets 0, not 5000.
    void show_data()
    {
        QTest::addColumn<bool>("opener");
        QTest::addColumn<bool>("viewAction");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("givenMs"); // 0: none
        QTest::addColumn<int>("ms"); // 0: stays until pressed, closed or replaced
        QTest::addColumn<bool>("shownXem");
        QTest::newRow("view action with an opener") << true << true << false << 0 << 0 << true;
        QTest::newRow("view action without an opener") << false << true << false << 0 << 3000 << false;
        QTest::newRow("error with view action") << true << true << true << 0 << 0 << true;
        QTest::newRow("opener but no view action") << true << false << false << 0 << 3000 << false;
        QTest::newRow("error") << true << false << true << 0 << 5000 << false;
        QTest::newRow("given duration") << false << false << false << 600000 << 600000 << false;
        QTest::newRow("given duration, error") << false << false << true << 1500 << 1500 << false;
    }
    void show()
    {
        QFETCH(bool, opener);
        QFETCH(bool, viewAction);
        QFETCH(bool, isError);
        QFETCH(int, givenMs);
        QFETCH(int, ms);
        QFETCH(bool, shownXem);
        Rig rig;
        // An opener has to be in place before show(): without one the view action is dropped and
        // the banner falls back to a timed one, as the second row expects.
        if (opener)
            rig.notifier.setPendingConfirmOpener([] {});
        NoticeOptions options;
        options.body = QStringLiteral("Bàn A3 gọi món");
        options.isError = isError;
        options.showViewAction = viewAction;
        // Left unset for 0, which lets the notifier pick the duration itself.
        if (givenMs)
            options.duration = std::chrono::milliseconds(givenMs);
        rig.notifier.show(QStringLiteral("Khách gọi món"), options);
        QCOMPARE(rig.area.banners.size(), 1);
        QCOMPARE(rig.area.banners[0].actionLabel, shownXem ? QStringLiteral("Xem") : QString());
        QCOMPARE(rig.messenger.durationMs(), ms);
        // Posted in each row, error or not, since osNotify keeps its default here. appToast
        // differs: it posts for errors alone.
        QCOMPARE(rig.desktop->posts, (QList<QPair<QString, QString>>{{"Khách gọi món", "Bàn A3 gọi món"}}));
    }

    // The two switches work independently of each other. The case with both on is what show() runs
    // with its default options.
    void inAppAndDesktopParts_data()
    {
        QTest::addColumn<bool>("inApp");
        QTest::addColumn<bool>("osNotify");
        QTest::newRow("desktop only") << false << true;
        QTest::newRow("banner only") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void inAppAndDesktopParts()
    {
        QFETCH(bool, inApp);
        QFETCH(bool, osNotify);
        Rig rig;
        NoticeOptions options;
        options.inApp = inApp;
        options.osNotify = osNotify;
        rig.notifier.show(QStringLiteral("Tillora POS"), options);
        QCOMPARE(rig.area.banners.size(), inApp ? 1 : 0);
        QCOMPARE(rig.desktop->posts.size(), osNotify ? 1 : 0);
    }

    // Every notice, errors included, is silent while the guests' self-order page is open.
    void mutedWhileSelfOrderPageIsOpen()
    {
        Rig rig;
        rig.notifier.setSelfOrderScreenOpen(true);
        rig.notifier.appToast(QStringLiteral("Lỗi mạng"), true);
        rig.notifier.appToast(QStringLiteral("Đã lưu"));
        // The third way in: a notice from the real-time connection has to obey the mute just as
        // the two toasts do.
        SocketNotice notice;
        notice.title = QStringLiteral("Đơn mới");
        rig.notifier.notice(notice);
        QVERIFY(rig.area.banners.isEmpty());
        QVERIFY(rig.desktop->posts.isEmpty());
        // The muted notices are dropped, not held back: after the page closes, the log contains
        // just the toast sent from then on.
        rig.notifier.setSelfOrderScreenOpen(false);
        rig.notifier.appToast(QStringLiteral("Lỗi mạng"), true);
        QCOMPARE(rig.area.titles(), QStringList{"Lỗi mạng"});
        QCOMPARE(rig.desktop->posts.size(), 1);
    }

    // The screens toast through their shell's message area: once the notifier is attached to it, their
    // toasts follow the notifier's rules (desktop notice for errors, muted on the guests' page).
    void screensToastsGoThroughTheNotifier()
    {
        Rig rig;
        rig.messenger.toast(QStringLiteral("Không gửi được bếp"), true);
        rig.messenger.toast(QStringLiteral("Đã lưu"));
        QCOMPARE(rig.area.titles(), (QStringList{"Không gửi được bếp", "Đã lưu"}));
        // The messenger reports the duration of the latest banner, here the plain toast. The
        // single desktop post comes from the error before it.
        QCOMPARE(rig.messenger.durationMs(), 3000);
        QCOMPARE(rig.desktop->posts.size(), 1);
        rig.notifier.setSelfOrderScreenOpen(true);
        rig.messenger.toast(QStringLiteral("Lỗi mạng"), true);
        // Still the two banners and one post from before the mute.
        QCOMPARE(rig.area.banners.size(), 2);
        QCOMPARE(rig.desktop->posts.size(), 1);

        // Detached (or gone), the area shows the toasts itself again.
        rig.notifier.setMessenger(nullptr);
        // rig.notifier is still muted at this point, so a new banner shows that the toast no
        // longer passes through it.
        rig.messenger.toast(QStringLiteral("Lỗi mạng"), true);
        QCOMPARE(rig.area.banners.size(), 3);
        {
            auto desktop = std::make_shared<RecordingDesktopNotifications>();
            // Goes out of scope while still attached to the messenger. The toast after the block
            // reaches the area only if the notifier's end also detached it.
            AppNotifier shortLived(desktop);
            shortLived.setMessenger(&rig.messenger);
            rig.messenger.toast(QStringLiteral("Lỗi"), true);
            QCOMPARE(desktop->posts.size(), 1);
        }
        rig.messenger.toast(QStringLiteral("Đã in"));
        // Three banners from before, one sent through shortLived and this one make 5. The rig's
        // own recorder stays at 1 because its notifier was detached throughout.
        QCOMPARE(rig.area.banners.size(), 5);
        QCOMPARE(rig.desktop->posts.size(), 1);
    }

    // A null messenger is an accepted state: an error toast has no banner to show but is still
    // posted to the desktop.
    void withoutMessageAreaOnlyTheDesktop()
    {
        Rig rig;
        rig.notifier.setMessenger(nullptr);
        rig.notifier.appToast(QStringLiteral("Lỗi"), true);
        QCOMPARE(rig.desktop->posts.size(), 1);
    }

    // The real-time connection's notices keep their parts.
    void socketNotice()
    {
        Rig rig;
        rig.notifier.setPendingConfirmOpener([] {});
        SocketNotice notice;
        notice.title = QStringLiteral("Khách gọi món");
        notice.body = QStringLiteral("Bàn S2");
        // The desktop part is off and the view action on, so a mix-up of the two flags on the way
        // from SocketNotice to the banner would show up below.
        notice.osNotify = false;
        notice.showViewAction = true;
        rig.notifier.notice(notice);
        QCOMPARE(rig.area.banners.size(), 1);
        QCOMPARE(rig.area.banners[0].body, QStringLiteral("Bàn S2"));
        QCOMPARE(rig.area.banners[0].actionLabel, QStringLiteral("Xem"));
        QVERIFY(rig.desktop->posts.isEmpty());
    }

    // "Xem" runs the opener set when it is pressed; a cleared opener makes it do nothing.
    void viewActionCallsTheCurrentOpener()
    {
        Rig rig;
        int first = 0, second = 0;
        const quint64 handle = rig.notifier.setPendingConfirmOpener([&first] { ++first; });
        NoticeOptions options;
        options.showViewAction = true;
        rig.notifier.show(QStringLiteral("Khách gọi món"), options);
        // Replaced while the banner is already up. The press has to look the opener up at that
        // moment; one captured by show() would raise first instead of second.
        rig.notifier.setPendingConfirmOpener([&second] { ++second; });
        rig.messenger.triggerAction();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        // Pressing the action also takes the banner down.
        QVERIFY(!rig.messenger.shown());

        rig.notifier.show(QStringLiteral("Khách gọi món"), options);
        // The second opener's handle was not kept, so handle + 1 stands in for it. This counts on
        // handles being given out one after the other.
        rig.notifier.releasePendingConfirmOpener(handle + 1);
        rig.messenger.triggerAction();
        QCOMPARE(second, 1);
    }

    // Two notices in quick succession: the second replaces the first at once.
    void newerBannerReplacesOlder()
    {
        Rig rig;
        // Needed for the first banner to be a lasting one: without an opener it would get 3000 ms,
        // and the check of the newer banner's duration would prove nothing.
        rig.notifier.setPendingConfirmOpener([] {});
        NoticeOptions persistent;
        persistent.showViewAction = true;
        rig.notifier.show(QStringLiteral("Khách gọi món"), persistent);
        rig.notifier.appToast(QStringLiteral("Đã lưu"));
        QVERIFY(rig.messenger.shown());
        QCOMPARE(rig.messenger.title(), QStringLiteral("Đã lưu"));
        // The action button and the endless duration leave with the older banner; nothing of them
        // carries over to the toast.
        QCOMPARE(rig.messenger.actionLabel(), QString());
        QCOMPARE(rig.messenger.durationMs(), 3000);
    }

    // The table-service screen takes back only its own opener; "Xem" calls the opener of the moment.
    void pendingConfirmOpener()
    {
        Rig rig;
        int first = 0, second = 0;
        const quint64 a = rig.notifier.setPendingConfirmOpener([&first] { ++first; });
        // Runs the opener directly, without a banner. It raises first before the second opener
        // takes over, which is why both counters end at 1.
        rig.notifier.openPendingConfirm();
        const quint64 b = rig.notifier.setPendingConfirmOpener([&second] { ++second; });
        rig.notifier.releasePendingConfirmOpener(a); // an older screen closing late
        QVERIFY(rig.notifier.hasPendingConfirmOpener());
        rig.notifier.openPendingConfirm();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        // The handle of the current opener does clear it, unlike the outdated handle a above.
        rig.notifier.releasePendingConfirmOpener(b);
        QVERIFY(!rig.notifier.hasPendingConfirmOpener());
        rig.notifier.openPendingConfirm(); // nothing, and no failure
        QCOMPARE(second, 1);
    }

    // Starts a private dbus-daemon, registers NotificationService on it under the standard name
    // and posts through the real client class, so the desktop session of the machine is never
    // touched.
    void desktopNoticeOverDBus()
    {
#ifndef TILLORA_HAVE_DBUS
        QSKIP("built without D-Bus");
#else
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon on this machine");
        QProcess bus;
        // With --nofork the daemon stays the child of this QProcess, so terminate() below reaches
        // it; --print-address makes it write the bus address as a line on its output.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(bus.waitForStarted());
        // Waits for a whole line, since readLine() could otherwise return nothing or a part of the
        // address.
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 5000);
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();

        // Server and client are two separately named connections in one process, so the call
        // really travels over the bus.
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("notifications-server"));
        QVERIFY(server.isConnected());
        NotificationService service;
        // The object is exported before the name is claimed, so whoever finds the name also finds
        // the object. ExportAllSlots is what makes Notify callable from outside.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        {
            // Kept in a block because Qt closes a named connection only once the last
            // QDBusConnection object referring to it is gone.
            QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("notifications-client"));
            AppNotifier notifier(std::make_shared<DBusDesktopNotifications>(client));
            notifier.appToast(QStringLiteral("Không in được hóa đơn"), true);
            // The service lives in this thread and gets the call through the event loop, which the
            // waiting macro keeps running; a plain comparison would come too early.
            QTRY_COMPARE_WITH_TIMEOUT(service.calls.size(), 1, 5000);
            const QVariantList call = service.calls[0];
            QCOMPARE(call[0].toString(), QStringLiteral("Tillora POS"));
            QCOMPARE(call[1].toUInt(), 0u); // a new notice, never replacing one
            QCOMPARE(call[3].toString(), QStringLiteral("Không in được hóa đơn"));
            QCOMPARE(call[4].toString(), QStringLiteral("Không in được hóa đơn"));
            QVERIFY(!call[6].toMap().contains(QStringLiteral("suppress-sound")));
            QDBusConnection::disconnectFromBus(QStringLiteral("notifications-client"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications-server"));
        // The bus does not end by itself. If a check above leaves the function early, the QProcess
        // destructor kills it instead.
        bus.terminate();
        bus.waitForFinished();
#endif
    }

    // No service on the bus (or no bus): the post goes nowhere and nothing fails.
    void desktopNoticeWithoutService()
    {
#ifdef TILLORA_HAVE_DBUS
        // Nothing listens at this path, so the connection comes back unconnected. The test has no
        // comparison: it passes when both posts return.
        DBusDesktopNotifications desktop(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                       QStringLiteral("nobus")));
        desktop.post(QStringLiteral("A"), QStringLiteral("B"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
#endif
        // Stands outside the #ifdef, so the variant that posts nothing runs in builds with and
        // without D-Bus.
        NoDesktopNotifications none;
        none.post(QStringLiteral("A"), QStringLiteral("B"));
    }
};

// Runs on a QCoreApplication: the tests need an event loop but no window system.
QTEST_GUILESS_MAIN(TestAppNotifier)
#include "tst_app_notifier.moc"
