/*
 * Receives the customer display's content from the main process. start() reads the token and port
 * from the environment and opens the server, whose handler passes each body to applyUpdate() on
 * the shared instance; that checks it, stores it and emits changed(). The process exits when the
 * server reports a close request or, on Unix, when the parent's pipe ends. The application object
 * must exist before start(), because the connections and the notifier hang on it.
 */
#include "providers/customer_display_bridge.h"

#include "platform/display_bridge_http.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Holds the one server that start() and stop() share; null until a start succeeds and again after
// stop().
std::unique_ptr<DisplayBridgeServer> &bridgeServer()
{
    static std::unique_ptr<DisplayBridgeServer> server;
    return server;
}

// The parent keeps the other end of our standard input open while it runs: when that pipe ends, the
// application that fed this display has gone (even by a crash) and the display, with its bill and
// QR now stale, ends too.
void endWithTheParent()
{
#ifdef Q_OS_UNIX
    struct stat info{};
    // With a terminal or a file as standard input, its end says nothing about the parent, so
    // nothing is watched.
    if (fstat(STDIN_FILENO, &info) != 0 || !S_ISFIFO(info.st_mode))
        return;
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char buffer[256];
        // Incoming bytes are read and dropped, since unread data would keep the notifier firing. A
        // result of 0 is the end of the pipe; an error is treated the same way.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        // A pipe at its end stays readable, so without this the notifier would fire again until
        // the event loop stops.
        notifier->setEnabled(false);
        qCInfo(lcPlatform) << "customer display: the main process has gone";
        QCoreApplication::exit(0);
    });
#endif
}

} // namespace

CustomerDisplayBridge &CustomerDisplayBridge::instance()
{
    static CustomerDisplayBridge bridge;
    return bridge;
}

void CustomerDisplayBridge::applyUpdate(const QByteArray &body)
{
    // Stateless makes a character cut off at the end of the body an error instead of holding it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        throw DisplayBridgeBadRequest("the body is not UTF-8");
    // With exceptions turned off by the last argument, a parse failure comes back as a discarded
    // value.
    const Json json = Json::parse(body.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw DisplayBridgeBadRequest("the body is not a JSON object");
    const auto dataIt = json.find("data");
    const Json data = dataIt == json.end() || dataIt->is_null() ? Json::object() : *dataIt;
    CustomerDisplayData content;
    try {
        content = CustomerDisplayData::fromJson(data);
    } catch (const CustomerDisplayReadError &e) {
        throw DisplayBridgeBadRequest(e.what());
    }
    // Starting from the current playlist keeps it when the body has no "ads" object. Both results
    // are built in locals, so a throw up to here leaves the members untouched.
    CustomerAdConfig ads = m_ads;
    if (const auto adsIt = json.find("ads"); adsIt != json.end() && adsIt->is_object())
        ads = CustomerAdConfig::fromJson(*adsIt);
    m_data = content;
    m_ads = ads;
    emit changed();
}

bool CustomerDisplayBridge::start()
{
    const QByteArray token = qgetenv(DisplayBridge::kTokenVariable);
    // Programs this one starts do not need it.
    qunsetenv(DisplayBridge::kTokenVariable);
    if (token.isEmpty()) {
        qCWarning(lcPlatform) << "customer display: started without a bridge token";
        return false;
    }
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue(DisplayBridge::kPortVariable, &ok);
    // A port that is missing, not a number or outside 1 to 65535 falls back to the default: 0 and
    // 70000 both do.
    const quint16 port = ok && asked > 0 && asked <= 65535 ? quint16(asked) : DisplayBridge::kDefaultPort;
    auto server = std::make_unique<DisplayBridgeServer>(
        token, [](const QByteArray &body) { CustomerDisplayBridge::instance().applyUpdate(body); });
    if (!server->listen(port)) {
        qCWarning(lcPlatform) << "customer display: cannot serve the bridge:" << server->errorString();
        return false;
    }
    QObject::connect(server.get(), &DisplayBridgeServer::closeRequested, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
    // Stored after listen() has succeeded; on the failure path above the local pointer destroys
    // the server.
    bridgeServer() = std::move(server);
    if (qEnvironmentVariableIsSet(DisplayBridge::kParentPipeVariable)) {
        qunsetenv(DisplayBridge::kParentPipeVariable);
        endWithTheParent();
    }
    return true;
}

void CustomerDisplayBridge::stop()
{
    bridgeServer().reset();
}
