#pragma once
// The loopback bridge between the main process and the customer-display process: a small HTTP/1.1
// server on QTcpServer (it reads the declared length before any byte of a body, which Qt's HTTP
// server cannot) and the one-request client of the main process.
//
// Only the process that started the display knows its token: the parent hands a fresh random one to
// the child through the environment, and the token itself never travels. Each request carries a fresh
// nonce and a keyed hash (HMAC-SHA256 with the token) of its method, path, nonce and body; each answer
// to such a request carries a keyed hash of the nonce and its status. A program that squats on the
// port cannot make that proof, and the main process sends a body (a bill, a QR) only after the
// display proved itself in its "100 Continue". A request with an Origin header (a web page in a local
// browser) or a body that is not JSON is refused, so no page can post a payment QR to the guests'
// screen.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QTcpSocket;

namespace DisplayBridge {
inline constexpr quint16 kDefaultPort = 47831;
// Requests and bodies above this are refused with 413.
inline constexpr qint64 kMaxBodyBytes = 2'097'152;
// The request line and headers together; a client that sends more gets 431.
inline constexpr qint64 kMaxHeaderBytes = 16 * 1024;
// The request's nonce, its keyed hash, the SHA-256 of its body, and the answer's proof.
inline constexpr auto kNonceHeader = "X-Tillora-Display-Nonce";
inline constexpr auto kAuthHeader = "X-Tillora-Display-Auth";
inline constexpr auto kBodyHashHeader = "X-Tillora-Display-Body-Sha256";
inline constexpr auto kProofHeader = "X-Tillora-Display-Proof";
// A connection that has not sent its whole head within this is dropped; so is one whose body stalls
// this long.
inline constexpr auto kHeaderTimeout = std::chrono::milliseconds(5000);
// Connections served at once; past it the oldest one that has not sent its head yet makes room.
inline constexpr int kMaxConnections = 32;
// The environment entries the main process hands its display child.
inline constexpr auto kTokenVariable = "TILLORA_DISPLAY_TOKEN";
inline constexpr auto kPortVariable = "TILLORA_DISPLAY_PORT";
// Set by the parent that keeps the display's standard input open for as long as it runs.
inline constexpr auto kParentPipeVariable = "TILLORA_DISPLAY_PARENT_PIPE";

// 32 random bytes as hex.
QByteArray newToken();
// The header lines ("Name: value\r\n") that prove a request knows `token`.
QByteArray signedHeaders(const QByteArray &token, const QByteArray &method, const QByteArray &path,
                         const QByteArray &nonce, const QByteArray &body);
// The proof an answer of `status` to the request with `nonce` carries.
QByteArray answerProof(const QByteArray &token, const QByteArray &nonce, int status);
} // namespace DisplayBridge

// An /update body that cannot be used: answered 400, nothing changes.
class DisplayBridgeBadRequest : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class DisplayBridgeServer : public QObject
{
    Q_OBJECT
public:
    // Receives the body of an /update; throws DisplayBridgeBadRequest (or any exception) for 400.
    using UpdateHandler = std::function<void(const QByteArray &body)>;

    // `token` must not be empty: a request has to carry it.
    DisplayBridgeServer(QByteArray token, UpdateHandler onUpdate, QObject *parent = nullptr);
    ~DisplayBridgeServer() override;

    // Listens on the IPv4 loopback address (port 0: any free one). False when it cannot.
    bool listen(quint16 port);
    // Stops taking connections (the port is free again).
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QAbstractSocket::SocketError serverError() const { return m_server.serverError(); }
    QString errorString() const { return m_server.errorString(); }

    // Delay between the answer of /close and closeRequested().
    std::chrono::milliseconds closeDelay{50};
    std::chrono::milliseconds headerTimeout = DisplayBridge::kHeaderTimeout;
    int maxConnections = DisplayBridge::kMaxConnections;
    int connectionCount() const { return int(m_connections.size()); }

signals:
    // 50 ms after a /close was answered: the process ends (code 0).
    void closeRequested();
    // One request was answered with this status (tests); `path` empty when none was read.
    void answered(const QByteArray &path, int status);

private:
    struct Connection;
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int status);
    void drop(QTcpSocket *socket);
    void makeRoom();
    // Checks the request line and headers; 0 when the body may be read, else the status to answer.
    int admit(Connection &c) const;
    void finishBody(QTcpSocket *socket, Connection &c);

    QTcpServer m_server;
    QByteArray m_token;
    UpdateHandler m_onUpdate;
    QHash<QTcpSocket *, Connection *> m_connections;
    // Nonces already used: a request seen once is never taken again.
    QSet<QByteArray> m_seenNonces;
    QList<QByteArray> m_nonceOrder;
};

// One request of the main process to its display: POST to 127.0.0.1:`port`/`path`, signed with the
// token, a JSON body when given (sent only once the display proved itself). Connects within 1 s and
// has the status line and headers within 2 s more; the socket is dropped whatever happens.
struct DisplayBridgeReply
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// Throws std::runtime_error when the display cannot be reached, answers no HTTP in time or cannot
// prove it knows the token, and "Display bridge HTTP <status>" for a status other than 200.
QCoro::Task<DisplayBridgeReply> postToDisplayBridge(quint16 port, QString path, QByteArray token,
                                                    std::optional<QByteArray> jsonBody = std::nullopt);
