#pragma once
// An X server with two screens (Xvfb) for a journey with the customer display: the display program
// goes to its second screen while the application stays offscreen. Pictures of its screens are taken
// by the display journey's grabScreens slot of this same test program, started on the X server.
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
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest/QTest>

namespace journey {

class XScreens
{
public:
    ~XScreens()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(10000);
        }
    }

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // Starts the server on the first free display number from :90; false when it does not come up.
    bool start()
    {
        int number = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
               || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            ++number;
        m_display = QStringLiteral(":%1").arg(number);
        m_xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                     {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                      QStringLiteral("-screen"), QStringLiteral("1"), QStringLiteral("1024x768x24"), QStringLiteral("-br"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        return m_xvfb.waitForStarted()
            && QTest::qWaitFor([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }, 10000);
    }
    bool stop()
    {
        m_xvfb.terminate();
        return m_xvfb.waitForFinished(10000);
    }
    // ":N"
    QString display() const { return m_display; }

    // Pictures of every screen, saved as <prefix><n>-<step>.png (prefix a path); empty when the grab
    // failed.
    QList<QImage> grab(const QString &prefix, const QString &step) const
    {
        QProcess grab;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("TILLORA_GRAB_PREFIX"), prefix);
        env.insert(QStringLiteral("TILLORA_GRAB_STEP"), step);
        grab.setProcessEnvironment(env);
        grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_journey_display"), QStringLiteral("grabScreens")});
        if (!grab.waitForFinished(30000) || grab.exitCode() != 0)
            return {};
        QList<QImage> images;
        for (int i = 0;; ++i) {
            QImage image(prefix + QStringLiteral("%1-%2.png").arg(i).arg(step));
            if (image.isNull())
                break;
            images.append(image);
        }
        return images;
    }

    // The display program of the application's customer display, beside the test program.
    static QString displayHostProgram()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/tillora_desktop"));
    }

    // A free loopback port for the display's bridge.
    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    // The started application's customer display (its root state's); null before the root is up.
    static CustomerDisplayController *customerDisplayOf(JourneyApp &app)
    {
        auto *root = static_cast<QQuickView *>(app.window())->rootObject();
        auto *rootState = root ? root->property("state").value<TilloraPosAppState *>() : nullptr;
        auto *shell = rootState ? rootState->property("shell").value<AppShell *>() : nullptr;
        return shell ? &shell->context().customerDisplay() : nullptr;
    }

    // Runs `start` (which starts the display program) with this server as the display of new processes.
    template <typename Start>
    void onThisServer(Start start) const
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", m_display.toUtf8());
        start();
        qputenv("QT_QPA_PLATFORM", platform);
        qputenv("DISPLAY", display);
    }

private:
    QString m_display;
    QProcess m_xvfb;
};

} // namespace journey
