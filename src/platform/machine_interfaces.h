#pragma once
// The machine's open-file dialog, default handlers and audio player, each behind a small interface so
// tests can put a fake in its place. `Machine` holds the ones in use for the process.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QQmlEngine;
class QWindow;

// A failure of the machine layer; `message` is the text for the log or the user.
class MachineError : public std::runtime_error
{
public:
    explicit MachineError(const QString &message, QString typeName = QStringLiteral("MachineError"))
        : std::runtime_error(message.toStdString()), message(message), typeName(std::move(typeName))
    {
    }
    QString message;
    QString typeName;
};

struct FileFilter {
    QString label;
    QStringList patterns; // "*.jpg", "*.png" ...
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // One file; the chosen path, or none when the user cancels. Throws MachineError when the dialog
    // cannot be shown.
    virtual QCoro::Task<std::optional<QString>> pickOne(QString title, QList<FileFilter> filters) = 0;
    // Where to save a file, starting from `suggestedName`; none when the user cancels. Dialogs that
    // cannot save throw MachineError.
    virtual QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString suggestedName,
                                                             QList<FileFilter> filters);
};

class DefaultHandler
{
public:
    virtual ~DefaultHandler() = default;
    // Hands a file or an address to the system's default handler; false when it refused.
    virtual bool open(const QUrl &url) = 0;
};

class AudioPlayer
{
public:
    virtual ~AudioPlayer() = default;
    // False when no player could be loaded on this machine; may wait for the player to load.
    virtual bool available() = 0;
    // The same answer without blocking the caller's thread while the player loads.
    virtual QCoro::Task<bool> ready() { co_return available(); }
    // Replaces whatever is playing. Throws MachineError when the player refuses.
    virtual void play(const QString &address, int volumePercent) = 0;
};

// Turns the dialog's two endings into one signal a coroutine can wait for.
class DialogRelay : public QObject
{
    Q_OBJECT
public slots:
    void onAccepted() { emit finished(true); }
    void onRejected() { emit finished(false); }
signals:
    void finished(bool accepted);
};

// The system's open-file dialog through Qt Quick Dialogs, shown by the given engine. A dialog that
// cannot load throws MachineError of type "DialogUnavailable" with the message to show.
class QuickFileDialogs : public FileDialogs
{
public:
    // `window`: the dialog's parent, which the non-native dialog needs to show at all.
    QuickFileDialogs(QQmlEngine *engine, QWindow *window);
    QCoro::Task<std::optional<QString>> pickOne(QString title, QList<FileFilter> filters) override;
    QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString suggestedName,
                                                     QList<FileFilter> filters) override;

private:
    QCoro::Task<std::optional<QString>> run(QByteArray mode, QString title, QString suggestedName,
                                            QList<FileFilter> filters);
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
    bool m_modulesChecked = false;
    QString m_missingModules; // why the dialog's modules do not load; "" when they do
};

class DesktopServicesHandler : public DefaultHandler
{
public:
    bool open(const QUrl &url) override;
};

namespace Machine {
// The dialogs need the application's QML engine; until the root installs them, picking fails (and is
// logged by the pickers).
FileDialogs &fileDialogs();
void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);
DefaultHandler &defaultHandler();
void setDefaultHandler(std::shared_ptr<DefaultHandler> handler);
// Created on first use (libmpv), kept until the application ends.
AudioPlayer &audioPlayer();
void setAudioPlayer(std::shared_ptr<AudioPlayer> player);
// True the first time it is asked for the player in use: a missing player is reported once.
bool firstReportOfMissingPlayer();
// The application's toast (message, isError), installed by the root; empty until then.
extern std::function<void(const QString &message, bool isError)> toast;
} // namespace Machine
