#pragma once
// Starting a downloaded installer on its own and ending this program so the installer can replace it.
#include <QString>
#include <QStringList>

class InstallerLauncher
{
public:
    virtual ~InstallerLauncher() = default;
    // Starts the program detached, with exactly these arguments; false when the system did not start it.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Ends this program with the exit code (the event loop returns; the host cleans up and exits).
    virtual void quitApplication(int exitCode) = 0;
};

class QtInstallerLauncher : public InstallerLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    void quitApplication(int exitCode) override;
};
