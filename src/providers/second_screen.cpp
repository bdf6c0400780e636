#include "providers/second_screen.h"

#include "providers/customer_display_controller.h"
#include "services/client_log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {

std::unique_ptr<QTcpServer> &bridgeServer()
{
    static std::unique_ptr<QTcpServer> server;
    return server;
}

QCoro::Task<bool> bridgeReachable()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, CustomerDisplayBridge::port);
    co_return co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(500));
}

} // namespace

SecondScreen &SecondScreen::instance()
{
    static SecondScreen screen;
    return screen;
}

QCoro::Task<> SecondScreen::open(CustomerDisplayController *controller)
{
    // A second call waits for the running one, then opens again.
    while (m_opening)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    m_opening = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_opening};

    m_controller = controller;
    if (m_process && m_process->state() != QProcess::NotRunning)
        co_return;
    if (co_await bridgeReachable())
        co_return;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QCoreApplication::applicationFilePath());
    m_process->setArguments({QStringLiteral("--customer-display")});
    m_process->start();
    if (!co_await qCoro(m_process.get()).waitForStarted(std::chrono::milliseconds(10000)))
        throw std::runtime_error(QStringLiteral("Màn hình phụ không khởi động được").toStdString());
}

QCoro::Task<> SecondScreen::close()
{
    m_controller = nullptr;
    try {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!co_await qCoro(m_process.get()).waitForFinished(std::chrono::milliseconds(3000)))
                m_process->kill();
        }
        m_process.reset();
    } catch (...) {
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("closing the customer display"));
    }
}

bool hasSecondMonitor()
{
    return QGuiApplication::screens().size() > 1;
}

QCoro::Task<bool> startCustomerDisplayProcessBridge()
{
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, CustomerDisplayBridge::port)) {
        // A socket reason (the port is taken): another display process serves it.
        if (server->serverError() == QAbstractSocket::AddressInUseError
            || server->serverError() == QAbstractSocket::SocketAddressNotAvailableError
            || server->serverError() == QAbstractSocket::SocketAccessError)
            co_return false;
        throw std::runtime_error(server->errorString().toStdString());
    }
    bridgeServer() = std::move(server);
    co_return true;
}

void CustomerDisplayBridge::_stop() { bridgeServer().reset(); }
