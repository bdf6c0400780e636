#include "platform/single_instance.h"
#include "utils/log_categories.h"

#include <QDir>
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
}

SingleInstanceGuard::SingleInstanceGuard(QString key, QObject *parent)
    : QObject(parent), m_key(key.isEmpty() ? defaultKey() : std::move(key))
{
}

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
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(1000)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return false;
    }
    // We hold the lock, so a socket of the same name is a leftover of a process that died.
    QLocalServer::removeServer(m_key);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    if (!m_server->listen(m_key))
        qCWarning(lcPlatform) << "single instance: cannot listen:" << m_server->errorString();
    return true;
}

void SingleInstanceGuard::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kRaise)
                emit raiseRequested();
        });
    }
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
        if (w && !w->isActive())
            w->alert(0);
    });
}

QRect initialWindowRect(std::optional<QSize> workArea)
{
    const QSize area = workArea.value_or(QSize(1440, 900));
    const int width = area.width() >= 1460 ? 1440 : area.width() - 20;
    const int height = area.height() >= 920 ? 900 : area.height() - 20;
    return {10, 10, width, height};
}

QSize minimumWindowSize(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return {int(std::ceil(940 / ratio)), int(std::ceil(620 / ratio))};
}
