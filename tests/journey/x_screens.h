#pragma once
// An X server (Xvfb) with a large first screen and a 1024x768 second one, for journeys that run the
// real customer display program: processes started inside onIt() take it as their platform, and
// grab() takes pictures of its screens with the display journey's grabber (this same test program).
// With it, the journey's way to the application's display controller and a port for its display.
#include "journey_app.h"
#include "providers/customer_display_controller.h"
#include "root/tillora_pos_app_state.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest/QTest>

namespace journey {

class XScreens
{
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    XScreens()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        // The server picks a free display itself and tells its number: journeys running side by side
        // that each looked for a free one could pick the same, and share one server.
        m_server.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1920x1080x24"), QStringLiteral("-screen"), QStringLiteral("1"),
                                 QStringLiteral("1024x768x24"), QStringLiteral("-br"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted())
            return;
        QByteArray told;
        m_up = QTest::qWaitFor([&] {
            told += m_server.readAllStandardOutput();
            return told.endsWith('\n') || m_server.state() == QProcess::NotRunning;
        }, 10000) && m_server.state() == QProcess::Running;
        bool isNumber = false;
        const int number = told.trimmed().toInt(&isNumber);
        m_up = m_up && isNumber;
        m_display = QStringLiteral(":%1").arg(number);
    }
    XScreens(const XScreens &) = delete;
    XScreens &operator=(const XScreens &) = delete;
    ~XScreens() { stop(); }

    // False when Xvfb is not installed or did not come up.
    bool up() const { return m_up; }
    // Ends the server; true when it ended.
    bool stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return true;
        m_server.terminate();
        if (m_server.waitForFinished(10000))
            return true;
        m_server.kill();
        return false;
    }

    // Runs `start` with this X server as the platform of the processes it starts; this process stays
    // where it is.
    template <typename Start>
    void onIt(Start start) const
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", m_display.toUtf8());
        start();
        qputenv("QT_QPA_PLATFORM", platform);
        qputenv("DISPLAY", display);
    }

    // Pictures of every screen, saved as build/journey/<prefix><n>-<step>.png; empty when they could
    // not be taken.
    QList<QImage> grab(const QString &prefix, const QString &step) const
    {
        QDir shots(QCoreApplication::applicationDirPath() + QStringLiteral("/../journey"));
        shots.mkpath(QStringLiteral("."));
        // Pictures of an earlier run would mix with this run's: the first grab of a prefix clears them.
        if (!m_cleared.contains(prefix)) {
            m_cleared.insert(prefix);
            for (const QString &old : shots.entryList({prefix + QStringLiteral("*.png")}, QDir::Files))
                shots.remove(old);
        }
        QProcess grabber;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("TILLORA_GRAB_PREFIX"), shots.filePath(prefix));
        env.insert(QStringLiteral("TILLORA_GRAB_STEP"), step);
        grabber.setProcessEnvironment(env);
        grabber.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_journey_display"), QStringLiteral("grabScreens")});
        if (!helperFinished(grabber, 30000)) {
            // A journey that waits for a change would otherwise only say that none came.
            qWarning("the screen grabber failed (%s): %s", qPrintable(grabber.errorString()),
                     (grabber.readAllStandardOutput() + grabber.readAllStandardError()).right(2000).constData());
            return {};
        }
        QList<QImage> images;
        for (int i = 0;; ++i) {
            QImage image(shots.filePath(prefix + QStringLiteral("%1-%2.png").arg(i).arg(step)));
            if (image.isNull())
                break;
            images.append(image);
        }
        return images;
    }

private:
    QString m_display;
    QProcess m_server;
    bool m_up = false;
    mutable QSet<QString> m_cleared; // prefixes whose old pictures are gone
};

// The customer display controller the application's screens feed; null before its root is up.
inline CustomerDisplayController *customerDisplayOf(QQuickWindow *window)
{
    auto *view = qobject_cast<QQuickView *>(window);
    QQuickItem *root = view ? view->rootObject() : nullptr;
    auto *rootState = root ? root->property("state").value<TilloraPosAppState *>() : nullptr;
    auto *shell = rootState ? rootState->property("shell").value<AppShell *>() : nullptr;
    return shell ? &shell->context().customerDisplay() : nullptr;
}

// The host program beside the test program: the display process it starts.
inline QString displayHostProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/tillora_desktop"));
}

// A loopback port that was free a moment ago (the display's bridge listens there); 0 when none.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace journey
