#pragma once
// A sandbox server of the test's own, for cases that kill, freeze or restart it or need special
// flags, so the shared one is left alone.
#include "utils/json.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>

// The sessions these transport tests connect with: the server lets in only a live session's token,
// at a branch its account works at (the administrator works at "sala" and "q1"). A reset or a restart
// ends them, so they are made again after each.
inline const QStringList kRealtimeTestTokens{QStringLiteral("tok"), QStringLiteral("tok-1"), QStringLiteral("tok-2"),
                                             QStringLiteral("ey+J/hb=&x y")};
inline Json realtimeTestSession(const QString &token)
{
    return Json{{"token", token.toStdString()}, {"username", "admin"}, {"branch", "sala"}};
}

class OwnSandbox
{
public:
    ~OwnSandbox() { kill(); }

    // Starts `node sandbox/server.js --quiet --port <port> <flags>`; port 0 picks a free one the first
    // time, later starts reuse it.
    bool start(const QStringList &flags = {})
    {
        m_flags = flags;
        return launch();
    }
    bool restart() { return launch(); }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Freezes the process: it neither pings nor answers, but keeps its sockets open.
    void freeze() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void thaw() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Blocking control request (test set-up only).
    Json control(const QByteArray &method, const QString &path, const Json &body = nullptr)
    {
        QNetworkRequest request(QUrl(baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const Json json = parseJson(reply->readAll());
        reply->deleteLater();
        return json;
    }
    Json sockets() { return control("GET", QStringLiteral("/__sandbox/sockets")); }
    // Resets the server and opens the test sessions again.
    void reset()
    {
        control("POST", QStringLiteral("/__sandbox/reset"), Json::object());
        openTestSessions();
    }
    void openTestSessions()
    {
        for (const QString &token : kRealtimeTestTokens)
            control("POST", QStringLiteral("/__sandbox/sessions"), realtimeTestSession(token));
    }
    Json emitEvent(const Json &event) { return control("POST", QStringLiteral("/__sandbox/emit"), event); }

private:
    bool launch()
    {
        const QString script = qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/sandbox/server.js");
        QStringList args{script, QStringLiteral("--quiet"), QStringLiteral("--port"), QString::number(m_port)};
        args << m_flags;
        // As in support/sandbox.cpp: node parses this certificate bundle at every start, for outgoing
        // TLS, which the sandbox never makes.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("NODE_EXTRA_CA_CERTS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("node"), args);
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < 10000) {
            m_process.waitForReadyRead(200);
            line += m_process.readAllStandardOutput();
        }
        const QByteArray prefix("TILLORA_SANDBOX_PORT=");
        const qsizetype at = line.indexOf(prefix);
        if (at < 0)
            return false;
        m_port = line.mid(at + prefix.size()).trimmed().split('\n').first().toInt();
        if (m_port <= 0)
            return false;
        openTestSessions();
        return true;
    }

    QProcess m_process;
    QStringList m_flags;
    int m_port = 0;
    QNetworkAccessManager m_nam;
};
