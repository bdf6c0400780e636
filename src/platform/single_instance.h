#pragma once
// One main-role process per user session. The first start holds a lock file and listens on a local
// socket; a later start finds the lock taken, asks the first one to bring its window forward and ends.
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWindow;

class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    // `key` empty: the per-user default (the environment variable TILLORA_SINGLE_INSTANCE_KEY replaces it,
    // so side-by-side test runs do not meet each other).
    explicit SingleInstanceGuard(QString key = {}, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    static QString defaultKey();
    QString key() const { return m_key; }

    // True when this process is the one instance. False when another holds the session: that one has
    // been asked to come forward (when it could be reached); firstCameForward() tells whether it did.
    bool acquire();
    // After acquire() gave false: waits up to `wait` for the running instance to say it brought its
    // window forward. False when it could not be reached or did not answer (it hangs, or its socket is
    // gone): the start must then say so rather than end silently.
    bool firstCameForward(int waitMs = 3000);

signals:
    // A later start asked this instance to restore and raise its window.
    void raiseRequested();

private:
    void onConnection();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_asked; // the request to the running instance, awaiting its answer
};

// Restores a minimised window (keeping its maximised state), raises it and asks for the focus; the
// taskbar entry is flashed when the window did not become active.
void raiseWindow(QWindow *window);

// The host window's size rule: 1440 x 900 at (10, 10) when the work area has room for it with a 20-unit
// margin, else the work area less 20 on that axis; 1440 x 900 is assumed when the work area is unknown.
QRect initialWindowRect(std::optional<QSize> workArea);
// The smallest size the user can give the window: 940 x 620 device pixels at any scale.
QSize minimumWindowSize(qreal devicePixelRatio);
