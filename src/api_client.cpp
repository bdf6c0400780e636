#include "api_client.h"

#include "l10n.h"
#include "services/client_log.h"
#include "services/pin_gate.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"
#include "utils/off_thread.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <coroutine>
#include <map>
#include <memory>

namespace ApiHooks {
std::function<QHash<QString, QString>()> extraHeaders;
std::function<void(const QString &line)> traceSink;
std::function<std::optional<QString>()> correlationId;
std::function<void(const ApiTrace &)> apiTrace;
std::function<void(std::chrono::milliseconds)> retryPause;
std::function<std::chrono::milliseconds(std::chrono::milliseconds)> deadline;
std::function<std::chrono::milliseconds(std::chrono::milliseconds)> retryWait;
} // namespace ApiHooks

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

const QString kProductionBaseUrl = QStringLiteral("https://api.tillora.example");

std::atomic<Qt::HANDLE> g_lastDecodeThread{nullptr};

// The machine's host name as a header value: printable ASCII only.
const QString &deviceName()
{
    static const QString name = [] {
        QString host = QHostInfo::localHostName();
        for (QChar &c : host) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                c = QLatin1Char('?');
        }
        return host.trimmed();
    }();
    return name;
}

// A body of nothing but blanks. Bytes decide unless only non-ASCII ones are left, which may be
// Unicode spaces: then the text decides.
bool isBlank(const QByteArray &body)
{
    for (const char ch : body) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            continue;
        if (b < 0x80)
            return false;
        return QString::fromUtf8(body).trimmed().isEmpty();
    }
    return true;
}

// A reply body as the caller gets it: none when blank, the JSON value, or the text itself when it
// is not JSON. A body nested deeper than the client takes has no value.
struct DecodedBody {
    Json value;
    bool tooDeep = false;
    // JSON but for a number beyond the range of a double: unreadable, never to pass on as text.
    bool numberOutOfRange = false;
};

// Whether a text fails as JSON only on a number's range; asked only once the quiet parse failed.
bool failsOnNumberRange(const QByteArray &body)
{
    try {
        [[maybe_unused]] const Json parsed = Json::parse(body.begin(), body.end());
    } catch (const Json::out_of_range &e) {
        return e.id == 406; // "number overflow"
    } catch (...) {
    }
    return false;
}

DecodedBody tryJsonDecode(const QByteArray &body)
{
    g_lastDecodeThread.store(QThread::currentThreadId());
    DecodedBody out;
    if (isBlank(body))
        return out;
    if (jsonNestsDeeperThan(body)) {
        out.tooDeep = true;
        return out;
    }
    out.value = Json::parse(body.begin(), body.end(), nullptr, false);
    if (out.value.is_discarded()) {
        out.numberOutOfRange = failsOnNumberRange(body);
        out.value = out.numberOutOfRange ? Json() : Json(sstr(QString::fromUtf8(body)));
    }
    return out;
}

// What a failed call's reply says of itself: its message and code, when it is an object.
struct ErrorFields {
    std::optional<QString> message;
    QString code;
    Json current; // a stale save's current copy
};

ErrorFields errorFieldsOf(const Json &decoded)
{
    ErrorFields out;
    if (!decoded.is_object())
        return out;
    const auto entry = [&decoded](const char *key) -> const Json * {
        const auto it = decoded.find(key);
        return it == decoded.end() || it->is_null() ? nullptr : &*it;
    };
    if (const Json *e = entry("error"))
        out.message = jsonText(*e);
    else if (const Json *m = entry("message"))
        out.message = jsonText(*m);
    if (const Json *c = entry("code")) {
        out.code = jsonText(*c);
    } else if (const Json *e = entry("error"); e && e->is_object()) {
        const auto it = e->find("code");
        if (it != e->end() && !it->is_null())
            out.code = jsonText(*it);
    }
    if (const Json *c = entry("current"))
        out.current = *c;
    return out;
}

bool isSuccess(int status) { return status >= 200 && status < 300; }

// The decoded body where the caller wants it (a success), else only what the error needs: the
// value of a failed call dies on the thread that decoded it.
struct JudgedBody {
    Json value;
    bool tooDeep = false;
    bool numberOutOfRange = false;
    ErrorFields error;
};

JudgedBody judgeBody(const QByteArray &body, int status)
{
    DecodedBody decoded = tryJsonDecode(body);
    JudgedBody out;
    out.tooDeep = decoded.tooDeep;
    out.numberOutOfRange = decoded.numberOutOfRange;
    if (isSuccess(status))
        out.value = std::move(decoded.value);
    else
        out.error = errorFieldsOf(decoded.value);
    return out;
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

// The pending result of a shared read; every caller waits on the same one.
struct SharedRead {
    bool done = false;
    int consumers = 0; // callers still to take the result; the last one takes it without a copy
    Json value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        done = true;
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto h : pending)
            h.resume();
    }
};

// Holds a plain pointer and is awaited as a named local: temporaries inside a co_await
// operand are not reliably kept alive across the suspension by g++ 12.
struct SharedReadAwaiter {
    SharedRead *read;
    bool await_ready() const noexcept { return read->done; }
    void await_suspend(std::coroutine_handle<> h) { read->waiters.push_back(h); }
    void await_resume() const noexcept {}
};

// Runs detached: owns the fetch and completes the shared result for every waiter.
QCoro::Task<> runSharedRead(std::shared_ptr<SharedRead> read, std::function<QCoro::Task<Json>()> fetch,
                            std::function<void()> release)
{
    try {
        read->value = co_await fetch();
    } catch (...) {
        read->error = std::current_exception();
    }
    release();
    read->finish();
}

} // namespace

struct TilloraApiClient::Private {
    QNetworkAccessManager *nam = nullptr;
    QString baseUrl;
    std::optional<QString> branchId;
    std::optional<QString> token;
    int generation = 0;
    QHash<QString, std::shared_ptr<SharedRead>> inFlight;
};

TilloraApiClient::TilloraApiClient(const QString &baseUrl, std::optional<QString> branchId,
                                   std::optional<QString> token, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->nam = new QNetworkAccessManager(this);
    // Redirects are judged by send(): the session headers must never follow one to another origin.
    d->nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    d->baseUrl = normalizeBaseUrl(baseUrl);
    d->branchId = std::move(branchId);
    d->token = std::move(token);
}

TilloraApiClient::~TilloraApiClient() = default;

int TilloraApiClient::requestScopeGeneration() const { return d->generation; }
QString TilloraApiClient::baseUrl() const { return d->baseUrl; }
std::optional<QString> TilloraApiClient::token() const { return d->token; }
std::optional<QString> TilloraApiClient::branchId() const { return d->branchId; }
QNetworkAccessManager *TilloraApiClient::network() const { return d->nam; }
QString TilloraApiClient::productionBaseUrl() { return kProductionBaseUrl; }
Qt::HANDLE TilloraApiClient::lastDecodeThread() { return g_lastDecodeThread.load(); }

void TilloraApiClient::invalidateRequestScope()
{
    ++d->generation;
    d->inFlight.clear();
}

void TilloraApiClient::setBaseUrl(const QString &url)
{
    const QString next = normalizeBaseUrl(url);
    if (next == d->baseUrl)
        return;
    d->baseUrl = next;
    invalidateRequestScope();
}

void TilloraApiClient::setBranchId(std::optional<QString> id)
{
    if (id == d->branchId)
        return;
    d->branchId = std::move(id);
    invalidateRequestScope();
}

void TilloraApiClient::setToken(std::optional<QString> token)
{
    if (token == d->token)
        return;
    d->token = std::move(token);
    invalidateRequestScope();
}

bool TilloraApiClient::isPrivateIPv4(const QString &host)
{
    // Four groups of 1-3 ASCII digits, read by hand: the start-up asks this of the server's address, and a
    // regular expression would load and set up the regex engine for it.
    int g[4] = {};
    int group = 0;
    int digits = 0;
    for (const QChar c : host) {
        if (c == QLatin1Char('.')) {
            if (digits == 0 || ++group > 3)
                return false;
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits < 3) {
            g[group] = g[group] * 10 + (c.unicode() - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (group != 3 || digits == 0)
        return false;
    for (const int v : g) {
        if (v > 255)
            return false;
    }
    return g[0] == 0 || g[0] == 10 || g[0] == 127 || (g[0] == 172 && g[1] >= 16 && g[1] <= 31)
        || (g[0] == 192 && g[1] == 168) || (g[0] == 169 && g[1] == 254);
}

QString TilloraApiClient::normalizeBaseUrl(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return productionBaseUrl();
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text = scheme + text.mid(scheme.size());
            break;
        }
    }
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);

    const auto isLocal = [](const QString &host) {
        return host == QLatin1String("localhost") || isPrivateIPv4(host);
    };
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))) {
        const QString host = text.section(QLatin1Char('/'), 0, 0).section(QLatin1Char(':'), 0, 0);
        text = (isLocal(host) ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
    }

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !isLocal(url.host()))
        return text;
    // A local server speaks plain HTTP on the port written, 3000 when none is.
    const int port = url.port(-1) < 0 ? 3000 : url.port();
    QString out = QStringLiteral("http://%1:%2%3").arg(url.host()).arg(port).arg(url.path(QUrl::FullyEncoded));
    if (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QUrl TilloraApiClient::uri(const QString &path) const
{
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return QUrl(d->baseUrl + p, QUrl::TolerantMode);
}

QList<std::pair<QString, QString>> TilloraApiClient::headers(const QHash<QString, QString> &extra) const
{
    QList<std::pair<QString, QString>> out;
    const auto put = [&out](const QString &name, const QString &value) {
        for (auto &h : out) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
                h.second = value;
                return;
            }
        }
        out.append({name, value});
    };
    put(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    if (d->token && !d->token->isEmpty()) {
        put(QStringLiteral("x-auth-token"), *d->token);
        put(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *d->token);
    }
    if (d->branchId && !d->branchId->isEmpty())
        put(QStringLiteral("x-branch-id"), *d->branchId);
    if (!deviceName().isEmpty())
        put(QStringLiteral("x-device-name"), deviceName());
    if (ApiHooks::extraHeaders) {
        QHash<QString, QString> provided;
        try {
            provided = ApiHooks::extraHeaders();
        } catch (...) {
            qCWarning(lcApi) << "extra-header hook failed:" << ClientLog::_errorText(std::current_exception());
            provided.clear();
        }
        // Sorted so that the header order does not depend on hashing.
        std::map<QString, QString> sorted(provided.keyValueBegin(), provided.keyValueEnd());
        for (const auto &[k, v] : sorted)
            put(k, v);
    }
    std::map<QString, QString> sortedExtra(extra.keyValueBegin(), extra.keyValueEnd());
    for (const auto &[k, v] : sortedExtra)
        put(k, v);
    return out;
}

static QString operationName(const std::optional<QString> &errorMessage)
{
    const QString w = errorMessage ? errorMessage->trimmed() : QString();
    return w.isEmpty() ? t(QStringLiteral("Yêu cầu")) : t(w);
}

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

// A reply nested deeper than the client takes: a decoding failure of its own.
static QString tooDeepMessage(const std::optional<QString> &errorMessage)
{
    return operationName(errorMessage) + QStringLiteral(": ")
        + t(QStringLiteral("phản hồi của máy chủ lồng nhau quá sâu, không đọc được")) + QLatin1Char('.');
}

// A reply holding a number no double can hold (1e400): unreadable, not an empty success.
static QString numberOutOfRangeMessage(const std::optional<QString> &errorMessage)
{
    return operationName(errorMessage) + QStringLiteral(": ")
        + t(QStringLiteral("phản hồi của máy chủ có số vượt quá giới hạn, không đọc được")) + QLatin1Char('.');
}

QCoro::Task<Json> TilloraApiClient::decodeResponseAsync(Response response, std::optional<QString> errorMessage)
{
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&value) { *out = std::move(value); };
    auto decoding = decodeResponseInto(std::move(response), std::move(errorMessage), std::move(take));
    co_await decoding;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<void> TilloraApiClient::decodeResponseInto(Response response, std::optional<QString> errorMessage,
                                                       std::function<void(Json &&)> take)
{
    const int status = response.status;
    JudgedBody judged;
    // Whether `take` already had the value (on the worker), and what it threw there.
    bool taken = false;
    std::exception_ptr takeFailure;
    // Bytes decide: a body of 65,536 characters has at least as many bytes, and counting characters
    // would itself walk the whole body on this thread.
    if (response.body.size() < kWorkerDecodeThreshold) {
        judged = judgeBody(response.body, status);
    } else {
        struct Job {
            QByteArray body;
            int status = 0;
            std::function<void(Json &&)> take;
            JudgedBody result;
            bool ok = false;
            bool taken = false;
            std::exception_ptr takeFailure;
        };
        auto job = std::make_shared<Job>();
        // Handed over, not shared: the worker frees the body, so this thread never does.
        job->body = std::move(response.body);
        job->status = status;
        job->take = std::move(take);
        const qsizetype bodyBytes = job->body.size();
        auto decoding = runOffThread([job, bodyBytes] {
            try {
                job->result = judgeBody(job->body, job->status);
                job->ok = true;
                job->body = QByteArray();
            } catch (...) {
                // Decoded again on this thread, where the failure is thrown as the call's own.
                return;
            }
            JudgedBody &r = job->result;
            if (!isSuccess(job->status) || r.tooDeep || r.numberOutOfRange)
                return;
            // The value is shaped where it was decoded, and what is left of it dies here too.
            try {
                job->take(std::move(r.value));
            } catch (...) {
                job->takeFailure = std::current_exception();
            }
            r.value = Json();
            job->taken = true;
            if (bodyBytes >= kWorkerTrimThreshold)
                FreeOffThread::releaseFreedPages();
        });
        co_await decoding;
        take = std::move(job->take);
        if (job->ok) {
            judged = std::move(job->result);
            taken = job->taken;
            takeFailure = job->takeFailure;
        } else {
            judged = judgeBody(job->body, status);
        }
    }

    if (ApiHooks::traceSink) {
        try {
            ApiHooks::traceSink(response.method + QLatin1Char(' ') + response.url.path() + QStringLiteral(" → ")
                                + QString::number(status));
        } catch (...) {
            qCWarning(lcApi) << "trace-sink hook failed:" << ClientLog::_errorText(std::current_exception());
        }
    }
    if (isSuccess(status)) {
        if (judged.tooDeep)
            throw ApiException(tooDeepMessage(errorMessage), status);
        if (judged.numberOutOfRange)
            throw ApiException(numberOutOfRangeMessage(errorMessage), status);
        if (takeFailure)
            std::rethrow_exception(takeFailure);
        if (!taken)
            take(std::move(judged.value));
        co_return;
    }

    std::optional<QString> message = judged.error.message;
    if (!message)
        message = errorMessage ? *errorMessage : QStringLiteral("Request failed (HTTP %1)").arg(status);
    ApiException failure(*message, status, judged.error.code);
    failure.current = std::move(judged.error.current);
    throw failure;
}

std::optional<QString> TilloraApiClient::currentCorrelationId()
{
    if (!ApiHooks::correlationId)
        return std::nullopt;
    try {
        return ApiHooks::correlationId();
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<Json> TilloraApiClient::getJson(QString path, QString errorMessage, Ms timeout)
{
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&value) { *out = std::move(value); };
    auto reading = getInto(std::move(path), std::move(errorMessage), std::move(take), timeout);
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<void> TilloraApiClient::getListInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                                                Ms timeout)
{
    std::function<void(Json &&)> whole = [take = std::move(take)](Json &&reply) { take(listFrom(std::move(reply))); };
    auto reading = getInto(std::move(path), std::move(errorMessage), std::move(whole), timeout);
    co_await reading;
}

QCoro::Task<void> TilloraApiClient::getMapInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                                               Ms timeout)
{
    std::function<void(Json &&)> whole = [take = std::move(take)](Json &&reply) { take(mapFrom(std::move(reply))); };
    auto reading = getInto(std::move(path), std::move(errorMessage), std::move(whole), timeout);
    co_await reading;
}

QList<Json> TilloraApiClient::objectsOf(Json &&list)
{
    QList<Json> out;
    if (!list.is_array())
        return out;
    out.reserve(qsizetype(list.size()));
    for (Json &item : list) {
        if (item.is_object())
            out.append(std::move(item));
    }
    return out;
}

QList<Json> TilloraApiClient::objectsUnder(Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it == object.end() ? QList<Json>() : objectsOf(std::move(*it));
}

QCoro::Task<void> TilloraApiClient::getInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                                            Ms timeout)
{
    const QPointer<TilloraApiClient> self(this);
    const std::optional<QString> correlation = currentCorrelationId();
    for (int attempt = 1;; ++attempt) {
        try {
            Response response = co_await send(QStringLiteral("GET"), path, errorMessage, timeout, nullptr,
                                              std::optional<std::optional<QString>>(correlation));
            auto decoding = decodeResponseInto(std::move(response), errorMessage, take);
            co_await decoding;
            co_return;
        } catch (const ApiException &e) {
            // Only reads that never got an answer are tried again.
            if (!(e.offline || e.timeout) || attempt >= 3)
                throw;
        }
        // A coarse timer may fire early; the waits are part of the contract.
        const Ms pause(250 * attempt);
        if (ApiHooks::retryPause) {
            try {
                ApiHooks::retryPause(pause);
            } catch (...) {
                // A failing hook is ignored by its caller.
            }
        }
        Ms waits = pause;
        if (ApiHooks::retryWait) {
            try {
                waits = ApiHooks::retryWait(pause);
            } catch (...) {
                // A failing hook is ignored by its caller.
            }
        }
        QTimer wait;
        wait.setSingleShot(true);
        wait.setTimerType(Qt::PreciseTimer);
        wait.start(waits);
        co_await &wait;
        // A client that went away during the wait sends nothing more: the read fails as unanswered.
        if (!self)
            throw ApiException(errorMessage, 0, {}, true);
    }
}

QCoro::Task<Json> TilloraApiClient::postJson(QString path, Json body, std::optional<QString> errorMessage,
                                             Ms timeout)
{
    Response response = co_await send(QStringLiteral("POST"), path, errorMessage, timeout, std::move(body));
    co_return co_await decodeResponseAsync(std::move(response), errorMessage);
}

QCoro::Task<Json> TilloraApiClient::deleteJson(QString path, QString errorMessage, Json body)
{
    Response response = co_await send(QStringLiteral("DELETE"), path, errorMessage, Ms(10000), std::move(body));
    co_return co_await decodeResponseAsync(std::move(response), errorMessage);
}

QCoro::Task<Json> TilloraApiClient::writeKeyed(QString method, QString path, Json body, QString requestKey,
                                               std::optional<QString> errorMessage, Ms timeout)
{
    Response response = co_await send(method, path, errorMessage, timeout, std::move(body), std::nullopt, requestKey);
    co_return co_await decodeResponseAsync(std::move(response), errorMessage);
}

QCoro::Task<Json> TilloraApiClient::writeKeyedEncoded(QString method, QString path, QByteArray jsonBody,
                                                      QString requestKey, std::optional<QString> errorMessage, Ms timeout)
{
    Response response = co_await send(method, path, errorMessage, timeout, nullptr, std::nullopt, requestKey,
                                      std::move(jsonBody));
    co_return co_await decodeResponseAsync(std::move(response), errorMessage);
}

QCoro::Task<Json> TilloraApiClient::patchJson(QString path, Json body)
{
    const QString errorMessage = QStringLiteral("Không cập nhật được hội thoại");
    Response response = co_await send(QStringLiteral("PATCH"), path, errorMessage, Ms(10000), std::move(body));
    co_return co_await decodeResponseAsync(std::move(response), errorMessage);
}

QCoro::Task<QByteArray> TilloraApiClient::getBytes(QString path, QString errorMessage, Ms timeout)
{
    Response response = co_await send(QStringLiteral("GET"), path, errorMessage, timeout);
    if (response.status < 200 || response.status >= 300)
        throw ApiException(errorMessage, response.status);
    co_return response.body;
}

QString TilloraApiClient::normalizedGetKey(const QString &path)
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    if (q < 0)
        return path;
    QString query = path.mid(q + 1);
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    std::map<QString, QStringList> params;
    for (const auto &[name, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
        params[name].append(value);
    if (params.empty())
        return path.left(q);
    QStringList pairs;
    for (auto &[name, values] : params) {
        values.sort();
        for (const QString &value : values) {
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name, "-._~")) + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(value, "-._~")));
        }
    }
    return path.left(q) + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QCoro::Task<Json> TilloraApiClient::coalesceGet(QString path, std::function<QCoro::Task<Json>()> fetch,
                                                QString variant)
{
    const QString key = QStringLiteral("GET|") + d->baseUrl + QLatin1Char('|') + d->branchId.value_or(QString())
        + QStringLiteral("|g") + QString::number(d->generation) + QLatin1Char('|') + normalizedGetKey(path)
        + QStringLiteral("|variant=") + variant;

    std::shared_ptr<SharedRead> read = d->inFlight.value(key);
    if (!read) {
        read = std::make_shared<SharedRead>();
        d->inFlight.insert(key, read);
        QPointer<TilloraApiClient> self(this);
        std::weak_ptr<SharedRead> weak = read;
        auto release = [self, key, weak] {
            // After a scope invalidation a newer read may own the key; leave that one alone.
            if (self && self->d->inFlight.value(key) == weak.lock())
                self->d->inFlight.remove(key);
        };
        runSharedRead(read, std::move(fetch), std::move(release));
    }
    ++read->consumers;
    SharedReadAwaiter awaiter{read.get()};
    co_await awaiter;
    --read->consumers;
    if (read->error)
        std::rethrow_exception(read->error);
    // The last caller takes the value; the others copy it (a large reply is copied no more often
    // than it has extra callers). QCoro moves from any non-local lvalue handed to co_return.
    Json value = read->consumers == 0 ? std::move(read->value) : read->value;
    co_return value;
}

QCoro::Task<Json> TilloraApiClient::getJsonCoalesced(QString path, QString errorMessage)
{
    co_return co_await coalesceGet(path, [this, path, errorMessage]() -> QCoro::Task<Json> {
        return getJson(path, errorMessage, Ms(10000));
    });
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

Json TilloraApiClient::mapFrom(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json TilloraApiClient::mapFrom(Json &&value)
{
    return value.is_object() ? std::move(value) : Json::object();
}

Json TilloraApiClient::listFrom(const Json &value)
{
    return value.is_array() ? value : Json::array();
}

Json TilloraApiClient::listFrom(Json &&value)
{
    return value.is_array() ? std::move(value) : Json::array();
}
