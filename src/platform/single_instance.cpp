/*
 * Lets one process per key run and passes a later start's request to it. The lock file alone
 * decides who is first; the local socket only carries a one-line request and its one-line answer.
 * A later start calls acquire(), gets false, and then calls firstCameForward() on the connection
 * that acquire() left open. The free functions restore a window and work out its sizes.
 */
#include "platform/single_instance.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");
}

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject *parent)
    : QObject(parent), m_key(key.isEmpty() ? defaultKey() : std::move(key))
{
}

// The server is closed here and the lock is released afterwards, when the members are destroyed.
// The next process to get the lock therefore does not meet a server that is still listening.
SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

QString SingleInstanceGuard::defaultKey()
{
    const QString forced = qEnvironmentVariable("TILLORA_SINGLE_INSTANCE_KEY");
    if (!forced.isEmpty())
        return forced;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("TilloraPOS_SingleInstance-") + user;
}

bool SingleInstanceGuard::acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock left by a process that died is taken over
    // Does not wait for the lock: a lock in use means that another instance is running.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        m_asked = std::make_unique<QLocalSocket>();
        m_asked->connectToServer(m_key);
        // Connecting and writing may each block for up to a second. An unreachable instance leaves
        // m_asked empty, which firstCameForward() reports as false.
        if (m_asked->waitForConnected(1000)) {
            m_asked->write(kRaise);
            m_asked->waitForBytesWritten(1000);
        } else {
            m_asked.reset();
        }
        return false;
    }
    // We hold the lock, so a socket of the same name is a leftover of a process that died.
    QLocalServer::removeServer(m_key);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    // A failed listen still counts as acquired, since the lock is held. Later starts then cannot
    // connect and get no answer.
    if (!m_server->listen(m_key))
        qCWarning(lcPlatform) << "single instance: cannot listen:" << m_server->errorString();
    return true;
}

void SingleInstanceGuard::onConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line may arrive in pieces; the bytes stay buffered until a later readyRead
            // completes it.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != kRaise)
                return;
            emit raiseRequested();
            // The later start waits for this before it ends, so it never ends without a word.
            socket->write(kRaised);
            socket->flush();
        });
    }
}

bool SingleInstanceGuard::firstCameForward(int waitMs)
{
    if (!m_asked)
        return false;
    QElapsedTimer waited;
    waited.start();
    // Looks at the buffer before waiting and loops because a wait may end with only part of the
    // line. Each round gets the time that is left: after 1200 of 3000 ms, 1800 remain.
    while (!m_asked->canReadLine()) {
        const qint64 left = waitMs - waited.elapsed();
        if (left <= 0 || m_asked->state() != QLocalSocket::ConnectedState || !m_asked->waitForReadyRead(int(left)))
            break;
    }
    const bool answered = m_asked->canReadLine() && m_asked->readLine() == kRaised;
    m_asked->disconnectFromServer();
    // The connection serves one answer, so a second call returns false.
    m_asked.reset();
    return answered;
}

void raiseWindow(QWindow *window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->setVisible(true);
    window->raise();
    window->requestActivate();
    QPointer<QWindow> w(window);
    QTimer::singleShot(200, window, [w] {
        // Activation is only a request and takes effect later, so the result is checked after 200
        // ms. An alert of 0 has no time limit.
        if (w && !w->isActive())
            w->alert(0);
    });
}

QRect initialWindowRect(std::optional<QSize> workArea)
{
    const QSize area = workArea.value_or(QSize(1440, 900));
    // Each axis is decided on its own: 1920 × 900 gives 1440 × 880. An unknown area, taken as 1440
    // × 900, is itself below both limits and gives 1420 × 880.
    const int width = area.width() >= 1460 ? 1440 : area.width() - 20;
    const int height = area.height() >= 920 ? 900 : area.height() - 20;
    return {10, 10, width, height};
}

QSize minimumWindowSize(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that the size never falls below the device-pixel minimum: at a ratio of 1.5
    // the result is 627 × 414.
    return {int(std::ceil(940 / ratio)), int(std::ceil(620 / ratio))};
}
