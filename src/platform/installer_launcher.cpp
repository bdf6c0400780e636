/*
 * Passes the installer's start to QProcess and the exit request to Qt's event loop, keeping no
 * state.
 */
#include "platform/installer_launcher.h"

#include <QCoreApplication>
#include <QProcess>

bool QtInstallerLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void QtInstallerLauncher::quitApplication(int exitCode)
{
    QCoreApplication::exit(exitCode);
}
