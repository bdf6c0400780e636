#include "api_client.h"
#include "api_client_private.h"

#include "l10n.h"
#include "services/client_log.h"
#include "services/pin_gate.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"
#include "utils/off_thread.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstring>
#include <memory>

// The exchange itself: one request, its redirects, its time-out and the checks of what came back.

using api_client_detail::operationName;

namespace {

// A reply to a request that carried a PIN says how it fared ("X-Pin-Check": right, wrong, locked) and,
// when a wait began or runs, its length ("Retry-After", seconds): the one gate of every PIN prompt
// hears it, so the next prompt is refused during the server's wait.
void hearPinCheck(const QNetworkReply *reply)
{
    const QString check = QString::fromLatin1(reply->rawHeader("X-Pin-Check").trimmed()).toLower();
    if (check.isEmpty())
        return;
    bool ok = false;
    const int seconds = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
    PinGate::shared().heard(check, ok ? std::optional<int>(seconds) : std::nullopt);
}

void reportTrace(const ApiTrace &trace)
{
    if (!ApiHooks::apiTrace)
        return;
    try {
        ApiHooks::apiTrace(trace);
    } catch (...) {
        // A failing hook is ignored by its caller.
        qCWarning(lcApi) << "API-trace hook failed:" << ClientLog::_errorText(std::current_exception());
    }
}

// Failures where the request never left this machine: connecting or resolving failed.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// Socket-level failures versus failures the HTTP layer reported; both mean "no response".
QString failureType(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("SocketException");
    default:
        return QStringLiteral("ClientException");
    }
}

// The head of the reply came but its body did not arrive whole: the connection broke inside it
// (short of its length, chunks cut) or the body could not be unpacked. The errors Qt derives from
// the HTTP status itself are not of this kind.
bool bodyBroken(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 100) || (code > 100 && code < 105) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// Qt ends a reply without an error when the connection closes inside its body (it takes the close
// for the end of a body without a length), so what came is held against what was announced. A
// body packed for transfer or sent in chunks has no length to hold it against; a JSON one is then
// judged by its shape.
enum class BodyCheck { Whole, Cut, Shape };

BodyCheck checkAnnounced(QNetworkReply *reply, int status, const QByteArray &body)
{
    if (status == 204 || status == 304)
        return BodyCheck::Whole; // never a body, whatever the head says
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool packed = !coding.isEmpty() && coding != "identity";
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!packed && length.isValid())
        return body.size() < length.toLongLong() ? BodyCheck::Cut : BodyCheck::Whole;
    const bool chunked = reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    if (!chunked && !packed)
        return BodyCheck::Whole; // ended by the close, as announced
    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    return type.contains("json") ? BodyCheck::Shape : BodyCheck::Whole;
}

QCoro::Task<bool> looksWholeOffThread(QByteArray body)
{
    auto whole = std::make_shared<bool>(true);
    auto judging = runOffThread([body, whole] { *whole = jsonTextLooksWhole(body); });
    co_await judging;
    const bool result = *whole;
    co_return result;
}

// A reply body as it arrived.
struct Pieces {
    QByteArrayList list;
    qsizetype size = 0;

    void add(QByteArray piece)
    {
        size += piece.size();
        if (!piece.isEmpty())
            list.append(std::move(piece));
    }
    QByteArray join()
    {
        QByteArray whole = list.size() == 1 ? list.first() : list.join();
        list.clear();
        return whole;
    }
};

// Takes what the reply holds. In pieces: readAll() of a buffer of many network chunks copies all of
// them into one array here.
void takeAvailable(QNetworkReply *reply, Pieces &into)
{
    const qint64 piece = TilloraApiClient::readPieceBytes;
    if (piece <= 0) {
        into.add(reply->readAll());
        return;
    }
    while (reply->bytesAvailable() > 0) {
        QByteArray bytes = reply->read(piece);
        if (bytes.isEmpty())
            break;
        into.add(std::move(bytes));
    }
}

// Joins (and frees) a large body's pieces off this thread: one copy of the whole body here would
// hold up the screen.
QCoro::Task<QByteArray> joinOffThread(std::shared_ptr<Pieces> pieces)
{
    auto whole = std::make_shared<QByteArray>();
    auto joining = runOffThread([pieces, whole] { *whole = pieces->join(); });
    co_await joining;
    QByteArray result = std::move(*whole);
    co_return result;
}

// Redirects a read follows within its own origin before it gives up.
constexpr int kMaxRedirects = 5;

bool isWrite(const QString &method)
{
    return method == QLatin1String("POST") || method == QLatin1String("DELETE") || method == QLatin1String("PATCH")
        || method == QLatin1String("PUT");
}

// A write's body that can be read once and never rewound. Qt's transport replays a request whose
// connection closed before any reply when it can rewind the body; a payment must never go out twice,
// so a write fails instead (ContentReSendError) and the caller is told the outcome is unknown.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(m_data.size()) - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};
} // namespace

// A write whose request left but whose reply never came may have been carried out: say so.
static QString unknownOutcomeTail()
{
    return t(QStringLiteral("Kết quả thao tác CHƯA rõ")) + QStringLiteral(" — ")
        + t(QStringLiteral("hãy kiểm tra lại trước khi thử lại")) + QLatin1Char('.');
}

QString TilloraApiClient::timeoutMessage(const std::optional<QString> &errorMessage, Ms timeout,
                                         bool outcomeUnknown) const
{
    const qint64 secs = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    const QString head = operationName(errorMessage) + QLatin1Char(' ') + t(QStringLiteral("quá thời gian chờ"))
        + QLatin1Char(' ') + QString::number(secs) + QLatin1Char(' ') + t(QStringLiteral("giây")) + QStringLiteral(". ");
    if (outcomeUnknown)
        return head + unknownOutcomeTail();
    return head + t(QStringLiteral("Vui lòng kiểm tra server/máy in rồi thử lại")) + QLatin1Char('.');
}

QString TilloraApiClient::offlineMessage(const std::optional<QString> &errorMessage, bool outcomeUnknown) const
{
    if (outcomeUnknown) {
        return operationName(errorMessage) + QStringLiteral(": ")
            + t(QStringLiteral("mất kết nối trước khi nhận được phản hồi từ máy chủ")) + QStringLiteral(". ")
            + unknownOutcomeTail();
    }
    return operationName(errorMessage) + QStringLiteral(": ") + t(QStringLiteral("không kết nối được máy chủ"))
        + QStringLiteral(". ") + t(QStringLiteral("Kiểm tra mạng/WiFi rồi thử lại")) + QStringLiteral(" — ")
        + t(QStringLiteral("thao tác CHƯA được ghi nhận")) + QLatin1Char('.');
}

QCoro::Task<TilloraApiClient::Response> TilloraApiClient::send(QString method, QString path,
                                                              std::optional<QString> errorMessage, Ms timeout,
                                                              Json body,
                                                              std::optional<std::optional<QString>> correlation,
                                                              QString requestKey, std::optional<QByteArray> encodedBody)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const std::optional<QString> correlationId = correlation ? *correlation : currentCorrelationId();
    QHash<QString, QString> extra;
    if (correlationId)
        extra.insert(QStringLiteral("x-correlation-id"), *correlationId);
    if (!requestKey.isEmpty())
        extra.insert(QStringLiteral("Idempotency-Key"), requestKey);
    const QList<std::pair<QString, QString>> requestHeaders = headers(extra);

    const bool write = isWrite(method);
    const QString verb = write ? method : QStringLiteral("GET");
    const QByteArray data = encodedBody ? *encodedBody
                                        : body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());

    // The transfer time-out of Qt only measures silence; the call's bound is the whole exchange,
    // redirects included.
    bool timedOut = false;
    // Shared with the replies' handlers, which may outlive this frame until the replies are deleted.
    auto sent = std::make_shared<bool>(false);
    QPointer<QNetworkReply> current;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timedOut, &current] {
        timedOut = true;
        if (current)
            current->abort();
    });
    Ms runs = timeout;
    if (ApiHooks::deadline) {
        try {
            runs = ApiHooks::deadline(timeout);
        } catch (...) {
            // A failing hook is ignored by its caller.
        }
    }
    timer.start(runs);

    ApiTrace trace;
    trace.method = verb;
    trace.path = path;
    trace.correlationId = correlationId;
    const QPointer<TilloraApiClient> self(this);

    QUrl url = uri(path);
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    std::optional<QString> cutOff; // why a reply that came is no reply
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        for (const auto &[name, value] : requestHeaders)
            request.setRawHeader(name.toUtf8(), value.toUtf8());
        QNetworkReply *sentReply = nullptr;
        if (write) {
            request.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            auto *device = new OneShotBody(data, nullptr);
            sentReply = d->nam->sendCustomRequest(request, verb.toLatin1(), device);
            device->setParent(sentReply);
        } else {
            sentReply = d->nam->get(request);
        }
        reply.reset(sentReply);
        current = sentReply;
        // Taken as it arrives, in bounded pieces; a large body is joined on a worker.
        auto received = std::make_shared<Pieces>();
        if (readPieceBytes > 0)
            sentReply->setReadBufferSize(readPieceBytes);
        QObject::connect(sentReply, &QNetworkReply::readyRead, sentReply,
                         [sentReply, received] { takeAvailable(sentReply, *received); });
        QObject::connect(sentReply, &QNetworkReply::requestSent, sentReply, [sent] { *sent = true; });
        QObject::connect(sentReply, &QNetworkReply::uploadProgress, sentReply, [sent](qint64 bytes, qint64) {
            if (bytes > 0)
                *sent = true;
        });
        if (!sentReply->isFinished())
            co_await sentReply;
        // A shared read that left before this write was answered may not show it: a caller from now on
        // reads anew instead of joining it (a shift just opened, then read as not open).
        if (write && self)
            d->inFlight.clear();
        if (timedOut)
            break;
        const QVariant statusAttr = sentReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttr.isValid())
            break;
        const int status = statusAttr.toInt();
        if (bodyBroken(sentReply->error())) {
            cutOff = sentReply->errorString() + QStringLiteral(" (reply cut off after HTTP %1)").arg(status);
            break;
        }
        // Only a read follows, and only within its origin: the session headers go where they go.
        if (!write && isRedirect(status) && hop < kMaxRedirects) {
            const QUrl target = sentReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            const QUrl next = sentReply->url().resolved(target);
            if (target.isValid() && !target.isEmpty() && sameOrigin(next, sentReply->url())) {
                url = next;
                continue;
            }
        }
        takeAvailable(sentReply, *received);
        QByteArray bytes;
        if (received->size < kWorkerDecodeThreshold)
            bytes = received->join();
        else
            bytes = co_await joinOffThread(received);
        if (timedOut)
            break;
        const BodyCheck check = checkAnnounced(sentReply, status, bytes);
        if (check == BodyCheck::Cut) {
            cutOff = QStringLiteral("reply cut off after HTTP %1: %2 of %3 bytes")
                         .arg(status)
                         .arg(bytes.size())
                         .arg(sentReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
            break;
        }
        if (check == BodyCheck::Shape) {
            // g++ 12 mishandles co_await inside a conditional expression: plain statements.
            bool whole = true;
            if (bytes.size() < kWorkerDecodeThreshold)
                whole = jsonTextLooksWhole(bytes);
            else
                whole = co_await looksWholeOffThread(bytes);
            if (timedOut)
                break;
            if (!whole) {
                cutOff = QStringLiteral("reply cut off after HTTP %1: its JSON body ends inside a value").arg(status);
                break;
            }
        }
        timer.stop();
        hearPinCheck(sentReply);
        Response response{verb, sentReply->url(), status, std::move(bytes)};
        trace.status = status;
        trace.durationMs = stopwatch.elapsed();
        if (status >= 400)
            trace.error = QStringLiteral("HTTP %1").arg(status);
        reportTrace(trace);
        co_return response;
    }
    timer.stop();
    QNetworkReply *raw = reply.get();
    trace.durationMs = stopwatch.elapsed();

    if (timedOut) {
        trace.error = QStringLiteral("timeout sau %1s").arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
        trace.exceptionType = QStringLiteral("TimeoutException");
        reportTrace(trace);
        throw ApiException(timeoutMessage(errorMessage, timeout, write && *sent), 0, {}, false, true);
    }
    // No reply, or one cut off inside its body: no answer either way (a fragment is not a reply),
    // and a write that got this far may have been carried out.
    trace.error = cutOff ? *cutOff : raw->errorString();
    trace.exceptionType = cutOff ? QStringLiteral("ClientException") : failureType(raw->error());
    reportTrace(trace);
    const bool unknown = write && (cutOff || !(failedBeforeSending(raw->error()) && !*sent));
    throw ApiException(offlineMessage(errorMessage, unknown), 0, {}, true, false);
}

QCoro::Task<Json> TilloraApiClient::probe()
{
    const QUrl url = uri(QStringLiteral("/health"));
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    Json result = Json::object();
    result["ok"] = false;
    result["target"] = sstr(url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort)));
    result["endpoint"] = "/health";
    result["statusCode"] = 0;
    result["durationMs"] = 0;
    result["exceptionType"] = "";

    QElapsedTimer stopwatch;
    stopwatch.start();
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers())
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    std::unique_ptr<QNetworkReply, DeleteLater> reply(d->nam->get(request));
    QNetworkReply *raw = reply.get();
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, raw, [timedOut, raw] {
        *timedOut = true;
        raw->abort();
    });
    timer.start(Ms(5000));
    if (!raw->isFinished())
        co_await raw;
    timer.stop();

    result["durationMs"] = stopwatch.elapsed();
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        result["exceptionType"] = "TimeoutException";
    } else if (statusAttr.isValid()) {
        const int status = statusAttr.toInt();
        result["ok"] = status >= 200 && status < 300;
        result["statusCode"] = status;
    } else {
        result["exceptionType"] = sstr(failureType(raw->error()));
    }
    co_return result;
}
