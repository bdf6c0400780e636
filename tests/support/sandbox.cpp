/*
 * Starts a Node sandbox server on first need and turns the tests' helper calls into blocking HTTP
 * requests to its control routes. The control helpers end in request(), which asks baseUrl() for
 * the address; the first call settles it and later calls reuse the stored one. The process, the
 * address and the network manager are shared by the whole test process without locking, so calls
 * belong on one thread. An application object must exist first, because request() runs an event
 * loop.
 */
#include "support/sandbox.h"

#include "support/json_test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace sandbox {
namespace {

// Applies twice, to launching node and then to waiting for its port line, so a failing start can
// take up to 40 s.
constexpr int kStartTimeoutMs = 20000;

// Stays null when TILLORA_SANDBOX_URL names a running server; that one is not ours to stop.
QProcess *server = nullptr;
QString url;

void stopServer()
{
    // The pointer is cleared last: output arriving during waitForFinished still runs the read
    // handler, which goes through it.
    if (!server)
        return;
    server->kill();
    server->waitForFinished(5000);
    delete server;
    server = nullptr;
}

QProcessEnvironment serverEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Node reads and parses this certificate bundle at every start, before the script runs (about
    // 0.15 CPU-s a start), for outgoing TLS, which the sandbox never makes.
    env.remove(QStringLiteral("NODE_EXTRA_CA_CERTS"));
    return env;
}

// Starts `node sandbox/server.js --port 0` and waits for the port line it prints once it listens.
QString startServer()
{
    const QString source = qEnvironmentVariable("TILLORA_SOURCE_DIR");
    const QString script = QDir(source).filePath(QStringLiteral("sandbox/server.js"));
    // An empty source folder is refused by itself, since QDir would take it as the current
    // directory and might find a script there.
    if (source.isEmpty() || !QFile::exists(script))
        qFatal("sandbox: no server at %s (TILLORA_SOURCE_DIR)", qPrintable(script));
    if (!QFileInfo::exists(QDir(source).filePath(QStringLiteral("sandbox/node_modules"))))
        qFatal("sandbox: run scripts/setup-deps first (npm ci in sandbox/)");

    const bool verbose = qEnvironmentVariableIntValue("TILLORA_SANDBOX_VERBOSE") != 0;
    QStringList args{script, QStringLiteral("--port"), QStringLiteral("0")};
    if (!verbose)
        args << QStringLiteral("--quiet");

    server = new QProcess;
    server->setProcessEnvironment(serverEnvironment());
    // Errors go straight to the test's stderr, while stdout stays readable here for the port line.
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The server goes when the test process goes, however it ends.
    server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    server->start(QStringLiteral("node"), args);
    if (!server->waitForStarted(kStartTimeoutMs))
        qFatal("sandbox: cannot start node: %s", qPrintable(server->errorString()));

    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // The line may arrive in pieces, so reads add up until a newline. Each wait gets only the time
    // left: after 3000 ms, at most 17000.
    while (!out.contains('\n') && timer.elapsed() < kStartTimeoutMs) {
        if (!server->waitForReadyRead(int(kStartTimeoutMs - timer.elapsed())))
            break;
        out += server->readAllStandardOutput();
    }
    const QByteArray prefix("TILLORA_SANDBOX_PORT=");
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    // "TILLORA_SANDBOX_PORT=43127" gives 43127; another prefix or a non-number gives 0, which ends
    // the test below.
    const int port = line.startsWith(prefix) ? line.mid(prefix.size()).toInt() : 0;
    if (port <= 0)
        qFatal("sandbox: the server did not start (it printed \"%s\")", out.constData());

    // Later request lines (verbose) go to stderr; unread output would otherwise pile up.
    QObject::connect(server, &QProcess::readyReadStandardOutput, [verbose] {
        const QByteArray more = server->readAllStandardOutput();
        if (verbose)
            fprintf(stderr, "%s", more.constData());
    });
    // Output read together with the port line raises no further signal, so it is printed here.
    if (verbose)
        fprintf(stderr, "%s", out.mid(out.indexOf('\n') + 1).constData());
    // Runs as the application object is destroyed, and is registered only for a server started
    // here.
    qAddPostRoutine(stopServer);
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

QString baseUrl()
{
    if (url.isEmpty()) {
        url = qEnvironmentVariable("TILLORA_SANDBOX_URL");
        if (url.isEmpty())
            url = startServer();
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
    }
    return url;
}

QNetworkAccessManager &network()
{
    // Freed while the application still exists: a static freed at exit stops the manager's HTTP thread
    // after the application is gone, and that thread's last events then crash the test on its way out.
    static QNetworkAccessManager *const nam = [] {
        // nam is read when the routine runs, by which time it is set.
        qAddPostRoutine([] { delete nam; });
        return new QNetworkAccessManager;
    }();
    return *nam;
}

Reply request(const QByteArray &method, const QString &path, const Json &body)
{
    QNetworkRequest req(QUrl(baseUrl() + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A null body sends no bytes at all, unlike an empty object, which sends "{}".
    const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = network().sendCustomRequest(req, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 15 s even without an answer; a reply with no HTTP status then reads as
    // status 0.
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
    // A failure, status 0 included, only prints a warning; the test goes on.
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

void scriptReply(const char *method, const QString &path, const Json &body, int delayMs, int status)
{
    Json entry = Json::object();
    entry["method"] = method;
    entry["path"] = sstr(path);
    entry["status"] = status;
    entry["body"] = body;
    // Zero or less leaves the field out.
    if (delayMs > 0)
        entry["delay_ms"] = delayMs;
    script(entry);
}

void hold(const char *method, const QString &path)
{
    script({{"method", method}, {"path", path.toStdString()}, {"hold", true}});
}

int release(const char *method, const QString &path)
{
    // Skips checked(), so a refused release prints no warning; an answer without the count reads
    // as 0.
    return request("POST", QStringLiteral("/__sandbox/release"), {{"method", method}, {"path", path.toStdString()}})
        .json.value("released", 0);
}

void delayRoute(const char *method, const QString &path, int delayMs)
{
    // Gives neither status nor body, only the delay.
    script(Json{{"method", method}, {"path", sstr(path)}, {"delay_ms", delayMs}});
}

QStringList requestLines()
{
    QStringList out;
    for (const Json &r : requests())
        out << testjson::text(r["method"]) + QLatin1Char(' ') + testjson::text(r["path"]);
    return out;
}

QList<Json> logged(const char *method, const QString &path)
{
    QList<Json> out;
    for (const Json &r : requests()) {
        // Both must match exactly, case included: "get" does not find "GET".
        if (testjson::text(r["method"]) == QLatin1String(method) && testjson::text(r["path"]) == path)
            out.append(r);
    }
    return out;
}

Json bodyOf(const Json &entry) { return parseJson(testjson::text(entry["body"]).toUtf8()); }

} // namespace sandbox
