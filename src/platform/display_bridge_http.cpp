/*
 * Both ends of a small HTTP/1.1 exchange on the loopback address, in which each side proves that
 * it knows a shared token without sending it. The client signs the method, path, nonce and body
 * hash; the server checks that in admit, and finishBody later holds the body against the signed
 * hash. A connection carries one request through the stages of Connection, moved on by onReadable
 * and ended by respond or drop. The client holds a JSON body back until an interim answer has
 * proved the server, and checks the final answer's proof as well.
 */
#include "platform/display_bridge_http.h"

#include "utils/log_categories.h"
#include "utils/signal_wait.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {

// The client's parseHead looks at the number alone, so the text is informative. A status without a
// case here goes out as "Error".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

// Compares without an early exit, so the time taken does not tell how much of a guess was right.
bool sameToken(const QByteArray &a, const QByteArray &b)
{
    // Two empty values do not match, so a missing header, which reads as empty, cannot pass for a
    // proof.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Parameters do not count: "Application/JSON; charset=utf-8" passes.
bool isJsonType(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray media = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
    return media == "application/json";
}

// Digits only, as toLongLong by itself would also take a sign. Eighteen digits stay below the top
// of qint64, about 9.2 times 10 to the 18th, so the conversion cannot overflow.
std::optional<qint64> parseLength(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 18)
        return std::nullopt;
    for (const char c : trimmed) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

// Both ends build the request's signature here, so a change of order or separator reaches both.
// The leading "request" keeps it apart from the "answer" hash of answerProof: one can never stand
// in for the other.
QByteArray requestMac(const QByteArray &token, const QByteArray &method, const QByteArray &path, const QByteArray &nonce,
                      const QByteArray &bodyHash)
{
    return QMessageAuthenticationCode::hash("request\n" + method + '\n' + path + '\n' + nonce + '\n' + bodyHash, token,
                                            QCryptographicHash::Sha256)
        .toHex();
}

} // namespace

// Gives 64 hex characters. The client also takes its nonces from here, and 64 lies within the 16
// to 128 that admit accepts. The buffer is filled as quint32 values, so its size must remain a
// multiple of 4.
QByteArray DisplayBridge::newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

// Returns whole header lines, each with its line end, for a head that the caller continues and
// closes. An empty body is hashed like any other, so a request without one is signed too.
QByteArray DisplayBridge::signedHeaders(const QByteArray &token, const QByteArray &method, const QByteArray &path,
                                        const QByteArray &nonce, const QByteArray &body)
{
    const QByteArray bodyHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    const QByteArray mac = requestMac(token, method, path, nonce, bodyHash);
    return QByteArray(kNonceHeader) + ": " + nonce + "\r\n" + kBodyHashHeader + ": " + bodyHash + "\r\n"
           + kAuthHeader + ": " + mac + "\r\n";
}

// Ties the status to the request's nonce: the proof sent with a 100 does not serve for the 200
// after it, nor for another request.
QByteArray DisplayBridge::answerProof(const QByteArray &token, const QByteArray &nonce, int status)
{
    return QMessageAuthenticationCode::hash("answer\n" + nonce + '\n' + QByteArray::number(status), token,
                                            QCryptographicHash::Sha256)
        .toHex();
}

// ---- Server ------------------------------------------------------------------------------------

struct DisplayBridgeServer::Connection
{
    // Body is for a declared length, or for none, which counts as 0. A chunked body goes round
    // ChunkSize, ChunkData and ChunkEnd until a chunk of size 0 leads to Trailers. Done means an
    // answer was given and further input is ignored.
    enum class Stage { Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };
    Stage stage = Stage::Headers;
    QByteArray buffer;
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    // Noted while parsing, because the hash above keeps just the last value of a name; admit
    // refuses such a head.
    bool duplicateHeader = false;
    qint64 length = 0; // declared length, or the size of the current chunk
    QByteArray body;
    // Set once the head proved it knows the token: only then is an answer signed.
    QByteArray nonce;
    // A child of the socket and deleted with it. makeRoom also reads its remaining time to find
    // who has waited longest.
    QTimer *deadline = nullptr;
};

DisplayBridgeServer::DisplayBridgeServer(QByteArray token, UpdateHandler onUpdate, QObject *parent)
    : QObject(parent), m_token(std::move(token)), m_onUpdate(std::move(onUpdate))
{
    connect(&m_server, &QTcpServer::newConnection, this, &DisplayBridgeServer::onConnection);
}

DisplayBridgeServer::~DisplayBridgeServer()
{
    m_server.close();
    // The signals are cut before abort: a disconnected signal would call drop, which removes
    // entries from the map being walked.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
        delete it.value();
    }
}

bool DisplayBridgeServer::listen(quint16 port)
{
    // Bound to loopback, so other machines cannot reach it.
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DisplayBridgeServer::onConnection()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        makeRoom();
        // The socket takes no more from the system than one look at it needs: a body that is refused
        // is never read in.
        socket->setReadBufferSize(64 * 1024);
        // Owned through the map: drop or the destructor deletes it.
        auto *c = new Connection;
        m_connections.insert(socket, c);
        // A connection that sends nothing, or half a request, does not hold its place for ever.
        c->deadline = new QTimer(socket);
        c->deadline->setSingleShot(true);
        // An unfinished head, or an answer that does not get out, ends without a word. A stalled
        // body gets a 408, and respond then starts the timer anew for that answer.
        connect(c->deadline, &QTimer::timeout, this, [this, socket] {
            const Connection *held = m_connections.value(socket);
            if (held && held->stage != Connection::Stage::Done && held->stage != Connection::Stage::Headers)
                respond(socket, 408);
            else
                drop(socket);
        });
        // Runs over the whole head: onReadable does not restart it in the Headers stage, so a head
        // that trickles in gains no time.
        c->deadline->start(headerTimeout);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // Bytes that came before readyRead was connected raise no new signal for themselves, so
        // they are looked at here.
        onReadable(socket);
    }
}

// Taking the entry out first makes a second call for the same socket harmless. The Connection is
// deleted here, so no reference to it may be used afterwards.
void DisplayBridgeServer::drop(QTcpSocket *socket)
{
    Connection *c = m_connections.take(socket);
    if (!c)
        return;
    delete c;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void DisplayBridgeServer::makeRoom()
{
    // Past the cap, the connection that has waited longest without a head goes: a crowd of idle
    // connections never keeps the main process's own requests out.
    while (m_connections.size() >= std::max(1, maxConnections)) {
        QTcpSocket *oldest = nullptr;
        int oldestLeft = std::numeric_limits<int>::max();
        for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
            const Connection *c = it.value();
            // The timers run for the same time-out, so the least time left marks the longest wait.
            const int left = c->deadline ? c->deadline->remainingTime() : 0;
            if (c->stage == Connection::Stage::Headers && left < oldestLeft) {
                oldest = it.key();
                oldestLeft = left;
            }
        }
        if (!oldest) {
            // Every place is taken by a request under way: the oldest of them goes all the same.
            for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
                const int left = it.value()->deadline ? it.value()->deadline->remainingTime() : 0;
                if (left < oldestLeft) {
                    oldest = it.key();
                    oldestLeft = left;
                }
            }
        }
        // Without a candidate the loop would make no progress, so it gives up.
        if (!oldest)
            return;
        drop(oldest);
    }
}

// Judges a complete head: 0 lets the request go on, any other number is the status to refuse it
// with. The order matters. c.nonce is set once the signature holds, so earlier refusals go out
// unsigned and the later ones carry a proof. Method and path are judged after that, so a sender
// without the token does not learn which paths exist.
int DisplayBridgeServer::admit(Connection &c) const
{
    if (c.duplicateHeader)
        return 400;
    // A page in a browser always says where it comes from; the main process never does.
    if (c.headers.contains("origin"))
        return 403;
    // The head proves it knows the token: a keyed hash of the method, path, a fresh nonce and the body's
    // hash. The token itself never comes.
    const QByteArray nonce = c.headers.value(QByteArray(DisplayBridge::kNonceHeader).toLower());
    const QByteArray bodyHash = c.headers.value(QByteArray(DisplayBridge::kBodyHashHeader).toLower());
    // A SHA-256 in hex has 64 characters.
    if (nonce.size() < 16 || nonce.size() > 128 || bodyHash.size() != 64)
        return 403;
    const QByteArray mac = requestMac(m_token, c.method, c.path, nonce, bodyHash.toLower());
    if (!sameToken(c.headers.value(QByteArray(DisplayBridge::kAuthHeader).toLower()).toLower(), mac))
        return 403;
    // The nonce is not recorded here; onReadable does that once admit has returned 0.
    if (m_seenNonces.contains(nonce))
        return 403; // a request played again
    c.nonce = nonce;
    if (c.method != "POST")
        return 405;
    if (c.path != "/health" && c.path != "/update" && c.path != "/close")
        return 404;
    const bool hasLength = c.headers.contains("content-length");
    const bool hasEncoding = c.headers.contains("transfer-encoding");
    // Two statements of where the body ends could disagree, so both together are refused.
    if (hasLength && hasEncoding)
        return 400;
    if (hasEncoding && c.headers.value("transfer-encoding").trimmed().toLower() != "chunked")
        return 400;
    // A content type must be JSON wherever it is given, but only /update has to give one: the
    // client sends none with a request that has no body.
    if (c.headers.contains("content-type") ? !isJsonType(c.headers.value("content-type")) : c.path == "/update")
        return 415;
    if (hasLength) {
        const auto length = parseLength(c.headers.value("content-length"));
        if (!length)
            return 400;
        if (*length > DisplayBridge::kMaxBodyBytes)
            return 413;
        // With neither length nor encoding this stays 0, and the Body stage finishes at once with
        // an empty body.
        c.length = *length;
    }
    return 0;
}

// Goes as far as the bytes received so far allow, then returns with the stage kept for the next
// call. Each respond is followed by a return, since closing the socket can lead to drop, which
// deletes the Connection that c refers to.
void DisplayBridgeServer::onReadable(QTcpSocket *socket)
{
    Connection *found = m_connections.value(socket);
    if (!found || found->stage == Connection::Stage::Done)
        return;
    Connection &c = *found;
    const QByteArray read = socket->readAll();
    c.buffer += read;
    // A body that keeps coming keeps its connection; one that stalls is dropped.
    if (c.stage != Connection::Stage::Headers && !read.isEmpty() && c.deadline)
        c.deadline->start(headerTimeout);

    if (c.stage == Connection::Stage::Headers) {
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (c.buffer.size() > DisplayBridge::kMaxHeaderBytes)
                respond(socket, 431);
            return;
        }
        // The test above is for an unfinished head; one that is too long but arrives complete is
        // caught here.
        if (end > DisplayBridge::kMaxHeaderBytes)
            return respond(socket, 431);
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off below.
        const QList<QByteArray> lines = c.buffer.left(end).split('\n');
        c.buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
            return respond(socket, 400);
        c.method = requestLine.at(0);
        // Only the path counts; a query string is ignored.
        c.path = requestLine.at(1).split('?').value(0);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon or with nothing before it.
            if (colon <= 0)
                return respond(socket, 400);
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (c.headers.contains(name))
                c.duplicateHeader = true;
            c.headers.insert(name, line.mid(colon + 1).trimmed());
        }
        if (const int refused = admit(c))
            return respond(socket, refused);
        // Used once: remembered (the last few thousand) so that a copy of this request is refused.
        m_seenNonces.insert(c.nonce);
        m_nonceOrder.append(c.nonce);
        // The set answers whether a nonce was seen, the list which is oldest: the 8193rd pushes
        // out the first. Both have to change together.
        if (m_nonceOrder.size() > 8192)
            m_seenNonces.remove(m_nonceOrder.takeFirst());
        if (c.headers.value("expect").toLower() == "100-continue") {
            // The display proves itself before the client sends what the guest will see.
            socket->write("HTTP/1.1 100 Continue\r\n" + QByteArray(DisplayBridge::kProofHeader) + ": "
                          + DisplayBridge::answerProof(m_token, c.nonce, 100) + "\r\n\r\n");
        }
        // What is left in the buffer already belongs to the body, so control runs on into the loop
        // instead of waiting for another signal.
        c.stage = c.headers.contains("transfer-encoding") ? Connection::Stage::ChunkSize : Connection::Stage::Body;
    }

    for (;;) {
        switch (c.stage) {
        case Connection::Stage::Body: {
            // Takes no more than is missing. Bytes past the declared length stay in the buffer and
            // are not treated as a second request.
            const qint64 take = std::min<qint64>(c.length - c.body.size(), c.buffer.size());
            c.body += c.buffer.left(take);
            c.buffer.remove(0, take);
            if (c.body.size() < c.length)
                return;
            return finishBody(socket, c);
        }
        case Connection::Stage::ChunkSize: {
            const qsizetype eol = c.buffer.indexOf("\r\n");
            if (eol < 0) {
                // A size line has to end within 1024 bytes; without this bound an endless one
                // would keep filling the buffer.
                if (c.buffer.size() > 1024)
                    return respond(socket, 400);
                return;
            }
            const QByteArray sizeText = c.buffer.left(eol).split(';').value(0).trimmed();
            c.buffer.remove(0, eol + 2);
            bool ok = false;
            // Anything after a semicolon was cut off above, so "1a;x=1" is read as 26. Eight hex
            // digits always fit a qint64; a longer text leaves ok false and is refused.
            const qint64 size = sizeText.size() <= 8 ? sizeText.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0)
                return respond(socket, 400);
            // Counts the chunks taken so far plus the announced size, before any of its data is
            // taken, so many small chunks meet the same limit as one large body.
            if (c.body.size() + size > DisplayBridge::kMaxBodyBytes)
                return respond(socket, 413);
            c.length = size;
            c.stage = size == 0 ? Connection::Stage::Trailers : Connection::Stage::ChunkData;
            break;
        }
        case Connection::Stage::ChunkData: {
            const qint64 take = std::min<qint64>(c.length, c.buffer.size());
            c.body += c.buffer.left(take);
            c.buffer.remove(0, take);
            // Counts down to what the chunk still lacks, whereas in the Body stage c.length stays
            // the declared total.
            c.length -= take;
            if (c.length > 0)
                return;
            c.stage = Connection::Stage::ChunkEnd;
            break;
        }
        case Connection::Stage::ChunkEnd:
            // The line end after a chunk may itself be split over two reads, so both bytes are
            // awaited.
            if (c.buffer.size() < 2)
                return;
            if (!c.buffer.startsWith("\r\n"))
                return respond(socket, 400);
            c.buffer.remove(0, 2);
            c.stage = Connection::Stage::ChunkSize;
            break;
        case Connection::Stage::Trailers: {
            const qsizetype eol = c.buffer.indexOf("\r\n");
            if (eol < 0) {
                if (c.buffer.size() > DisplayBridge::kMaxHeaderBytes)
                    return respond(socket, 431);
                return;
            }
            c.buffer.remove(0, eol + 2);
            // Trailer lines are discarded unread; the empty line ends the request.
            if (eol == 0)
                return finishBody(socket, c);
            break;
        }
        case Connection::Stage::Headers:
        case Connection::Stage::Done:
            return;
        }
    }
}

void DisplayBridgeServer::finishBody(QTcpSocket *socket, Connection &c)
{
    // The body is the one the head was signed for.
    const QByteArray hash = QCryptographicHash::hash(c.body, QCryptographicHash::Sha256).toHex();
    if (!sameToken(hash, c.headers.value(QByteArray(DisplayBridge::kBodyHashHeader).toLower()).toLower()))
        return respond(socket, 403);
    // Reached only with a proven head and a matching body, so a 200 also tells the client that the
    // tokens agree.
    if (c.path == "/health")
        return respond(socket, 200);
    if (c.path == "/close") {
        respond(socket, 200);
        // The answer is sent first and the signal follows after closeDelay, so the client can get
        // its 200 before anything acts on the signal.
        QTimer::singleShot(closeDelay, this, &DisplayBridgeServer::closeRequested);
        return;
    }
    try {
        // The handler refuses an update by throwing, which becomes a 400 here; an exception must
        // not escape into Qt's event loop. Without a handler the update is simply answered with
        // 200.
        if (m_onUpdate)
            m_onUpdate(c.body);
    } catch (const std::exception &e) {
        qCInfo(lcPlatform) << "display bridge: update refused:" << e.what();
        return respond(socket, 400);
    } catch (...) {
        return respond(socket, 400);
    }
    respond(socket, 200);
}

void DisplayBridgeServer::respond(QTcpSocket *socket, int status)
{
    // Copied out because flushing or closing the socket can lead to drop, which deletes the
    // Connection, while both values are still needed: the nonce for the proof and the path for the
    // signal at the end.
    QByteArray path;
    QByteArray nonce;
    if (Connection *c = m_connections.value(socket)) {
        path = c->path;
        nonce = c->nonce;
        // From here on onReadable ignores the socket, and a time-out drops it instead of answering
        // twice.
        c->stage = Connection::Stage::Done;
        c->buffer.clear();
        c->body.clear();
        // The answer gets out, or the connection goes, within the time-out.
        if (c->deadline)
            c->deadline->start(headerTimeout);
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    // Only an answer to a request that proved itself is signed: nobody gets proofs made for them.
    if (!nonce.isEmpty())
        answer += QByteArray(DisplayBridge::kProofHeader) + ": " + DisplayBridge::answerProof(m_token, nonce, status) + "\r\n";
    answer += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    socket->write(answer);
    socket->flush();
    // Closes once the answer is out; what the client still sends is never read.
    socket->disconnectFromHost();
    emit answered(path, status);
}

// ---- Client ------------------------------------------------------------------------------------

namespace {

// Reads one answer head (up to the blank line) from `socket`, kept in `received`; what follows it stays
// there. Throws when none comes by `deadline`.
QCoro::Task<QByteArray> readHead(QTcpSocket &socket, QByteArray &received, const QDeadlineTimer &deadline)
{
    qsizetype end = -1;
    while ((end = received.indexOf("\r\n\r\n")) < 0) {
        if (received.size() > DisplayBridge::kMaxHeaderBytes || deadline.hasExpired())
            throw std::runtime_error("Display bridge: no answer");
        // Waits only when nothing is readable, as data already there raises no new signal. An
        // answer that arrived just before the other side closed is therefore still read before the
        // closed state counts as a failure.
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                throw std::runtime_error("Display bridge: closed without an answer");
            // Any of the signals, or the time running out, leads back to the top of the loop,
            // where the bounds are tested again.
            const auto wait = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
            co_await firstSignalWithin(&socket, wait, &QIODevice::readyRead, &QAbstractSocket::disconnected,
                                       &QAbstractSocket::errorOccurred);
        }
        received += socket.readAll();
    }
    QByteArray head = received.left(end);
    received.remove(0, end + 4);
    co_return head;
}

// More lenient than the server's parsing: a line without a name and colon is skipped, and a
// repeated header keeps its last value. Throws when the first line is not an HTTP status line.
DisplayBridgeReply parseHead(const QByteArray &head)
{
    DisplayBridgeReply reply;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    reply.status = statusLine.size() >= 2 && statusLine.at(0).startsWith("HTTP/1.") ? statusLine.at(1).toInt(&ok) : 0;
    // ok stays false both when the line has the wrong form and when the status is not a number, so
    // one test covers both.
    if (!ok)
        throw std::runtime_error("Display bridge: not an HTTP answer");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    return reply;
}

// Whether the answer proves that its sender knows the token.
bool proven(const DisplayBridgeReply &reply, const QByteArray &token, const QByteArray &nonce)
{
    const QByteArray proof = reply.headers.value(QByteArray(DisplayBridge::kProofHeader).toLower()).toLower();
    // Computed with the status the reply itself shows, so a changed status breaks the proof.
    return sameToken(proof, DisplayBridge::answerProof(token, nonce, reply.status));
}

// Runs one request on the caller's socket and returns the proven final answer, whatever its
// status; every other outcome throws. The order is fixed: signed head, proven 100, body, final
// answer.
QCoro::Task<DisplayBridgeReply> exchange(QTcpSocket &socket, quint16 port, const QString &path, const QByteArray &token,
                                         const std::optional<QByteArray> &jsonBody)
{
    // Keeps a proxy set for the application away from this local connection.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A display that is not running refuses at once; a connect dropped while the display's queue is full
    // is sent again by the system after a second, so the wait outlasts that first retry.
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_await firstSignalWithin(&socket, std::chrono::milliseconds(3000), &QAbstractSocket::connected,
                                   &QAbstractSocket::errorOccurred);
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    if (!connected)
        throw std::runtime_error("Display bridge unreachable");
    // Fresh for each request, because the server refuses a nonce it has accepted before.
    const QByteArray nonce = DisplayBridge::newToken();
    const QByteArray target = "/" + path.toUtf8();
    const QByteArray body = jsonBody.value_or(QByteArray());
    QByteArray request = "POST " + target + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // Signed without the query string, as the server cuts it off before it checks; the request
    // line carries the target whole.
    request += DisplayBridge::signedHeaders(token, "POST", target.split('?').value(0), nonce, body);
    request += "Connection: close\r\n";
    if (jsonBody) {
        request += "Content-Type: application/json; charset=utf-8\r\n";
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        // The body waits until the display proved itself.
        request += "Expect: 100-continue\r\n";
    }
    request += "\r\n";
    socket.write(request);

    // One limit for all the heads together, so a run of interim answers cannot stretch the wait
    // past 2 seconds.
    const QDeadlineTimer deadline(std::chrono::milliseconds(2000));
    QByteArray received;
    DisplayBridgeReply reply = parseHead(co_await readHead(socket, received, deadline));
    // With no body there is nothing to hold back, and a 100 is just passed over.
    bool bodySent = !jsonBody;
    while (reply.status == 100) {
        if (!bodySent) {
            if (!proven(reply, token, nonce))
                throw std::runtime_error("Display bridge: the display did not prove itself");
            socket.write(body);
            bodySent = true;
        }
        // Any further interim answer is passed over.
        reply = parseHead(co_await readHead(socket, received, deadline));
    }
    // A server that refuses the signature answers without a proof, so a wrong token shows up as
    // this error and not as HTTP 403. A final answer that comes before any 100 also ends here,
    // with the body never sent.
    if (!proven(reply, token, nonce))
        throw std::runtime_error("Display bridge: the display did not prove itself");
    co_return reply;
}

} // namespace

// Takes its arguments by value so that they live in the coroutine's frame: a reference could
// outlast what it refers to while the call is suspended. exchange can take references because it
// is awaited here, within that frame.
QCoro::Task<DisplayBridgeReply> postToDisplayBridge(quint16 port, QString path, QByteArray token,
                                                    std::optional<QByteArray> jsonBody)
{
    QTcpSocket socket;
    DisplayBridgeReply reply;
    try {
        reply = co_await exchange(socket, port, path, token, jsonBody);
    } catch (...) {
        socket.abort();
        throw;
    }
    // The body of the answer is not used; the connection goes with it.
    socket.abort();
    // Other statuses throw, so a caller that gets a reply has a 200.
    if (reply.status != 200)
        throw std::runtime_error("Display bridge HTTP " + std::to_string(reply.status));
    co_return reply;
}
