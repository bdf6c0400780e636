#include "support/sandbox.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest/QTest>

namespace sandbox {

QString baseUrl()
{
    const QString dir = qEnvironmentVariable("TILLORA_SANDBOX_DIR");
    QFile f(dir + QStringLiteral("/sandbox.port"));
    if (dir.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        qFatal("sandbox is not running (TILLORA_SANDBOX_DIR=%s)", qPrintable(dir));
    }
    const int port = QString::fromUtf8(f.readAll()).trimmed().toInt();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

Reply request(const QByteArray &method, const QString &path, const Json &body)
{
    static QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(baseUrl() + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = nam.sendCustomRequest(req, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.json = parseJson(out.body);
    reply->deleteLater();
    return out;
}

static Reply checked(const QByteArray &method, const QString &path, const Json &body = nullptr)
{
    Reply r = request(method, path, body);
    if (r.status < 200 || r.status >= 300)
        qWarning("sandbox control %s %s answered %d: %s", method.constData(), qPrintable(path), r.status,
                 r.body.constData());
    return r;
}

void reset() { checked("POST", QStringLiteral("/__sandbox/reset"), Json::object()); }
void script(const Json &spec) { checked("POST", QStringLiteral("/__sandbox/script"), spec); }
Json requests() { return checked("GET", QStringLiteral("/__sandbox/requests")).json; }
void clearRequests() { checked("DELETE", QStringLiteral("/__sandbox/requests")); }
Json emitEvent(const Json &spec) { return checked("POST", QStringLiteral("/__sandbox/emit"), spec).json; }

} // namespace sandbox
