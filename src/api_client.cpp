/*
 * Holds the server address, branch and token, builds each request's URL and headers from them, and
 * offers the write and byte calls, which pass through send() and then judge or decode its reply.
 * Changing any of the three raises the generation and empties the table of reads in flight, so a
 * new caller never joins a read begun under the old session. A coalesced read has one record per
 * key: the first caller starts a detached fetch, and every caller waits on the record for its
 * value or failure.
 */
#include "api_client.h"
#include "api_client_private.h"

#include "l10n.h"
#include "services/client_log.h"
#include "utils/log_categories.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <coroutine>
#include <map>
#include <memory>

namespace ApiHooks {
std::function<QHash<QString, QString>()> extraHeaders;
std::function<void(const QString &line)> traceSink;
// No id, an empty hook and a throwing hook all end the same way: the request goes without
// x-correlation-id.
std::function<std::optional<QString>()> correlationId;
std::function<void(const ApiTrace &)> apiTrace;
std::function<void(std::chrono::milliseconds)> retryPause;
// When this is empty or throws, send() runs its timer for the call's own time-out.
std::function<std::chrono::milliseconds(std::chrono::milliseconds)> deadline;
std::function<std::chrono::milliseconds(std::chrono::milliseconds)> retryWait;
} // namespace ApiHooks

namespace api_client_detail {

// The pending result of a shared read; every caller waits on the same one.
struct SharedRead {
    bool done = false;
    int consumers = 0; // callers still to take the result; the last one takes it without a copy
    Json value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // A resumed waiter runs at once, inside the loop, so done is set and the list is moved out
    // first. The caller must hold a reference to the record meanwhile, as runSharedRead() does
    // through its parameter.
    void finish()
    {
        done = true;
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto h : pending)
            h.resume();
    }
};

} // namespace api_client_detail

namespace {

using api_client_detail::SharedRead;

const QString kProductionBaseUrl = QStringLiteral("https://api.tillora.example");

// The machine's host name as a header value: printable ASCII only.
const QString &deviceName()
{
    static const QString name = [] {
        QString host = QHostInfo::localHostName();
        for (QChar &c : host) {
            // "Máy-1" becomes "M?y-1", so the name can go into a header whatever the machine is
            // called.
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                c = QLatin1Char('?');
        }
        // A name left empty here makes headers() omit x-device-name.
        return host.trimmed();
    }();
    return name;
}

// Holds a plain pointer and is awaited as a named local: temporaries inside a co_await
// operand are not reliably kept alive across the suspension by g++ 12.
struct SharedReadAwaiter {
    SharedRead *read;
    // A fetch that ended without suspending has already run finish(); a caller that suspended now
    // would never be resumed.
    bool await_ready() const noexcept { return read->done; }
    void await_suspend(std::coroutine_handle<> h) { read->waiters.push_back(h); }
    void await_resume() const noexcept {}
};

// Runs detached: owns the fetch and completes the shared result for every waiter.
QCoro::Task<> runSharedRead(std::shared_ptr<SharedRead> read, std::function<QCoro::Task<Json>()> fetch,
                            std::function<void()> release)
{
    // Nobody awaits this task, so a failure must be stored in the record; coalesceGet() rethrows
    // it to each waiter.
    try {
        read->value = co_await fetch();
    } catch (...) {
        read->error = std::current_exception();
    }
    // The key is freed before the waiters run: one that reads the same path again at once must
    // start a new fetch, not join this finished record, whose value may already be moved out.
    release();
    read->finish();
}

} // namespace

TilloraApiClient::TilloraApiClient(const QString &baseUrl, std::optional<QString> branchId,
                                   std::optional<QString> token, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->nam = new QNetworkAccessManager(this);
    // Redirects are judged by send(): the session headers must never follow one to another origin.
    d->nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Stored in normalized form, because setBaseUrl() compares its normalized input with it.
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

void TilloraApiClient::invalidateRequestScope()
{
    ++d->generation;
    // Only the table lets go of the records: reads already running go on, and their waiters still
    // get the results.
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
    // Unset and empty count as different here, although headers() sends no branch header for
    // either.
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
    // The token is not part of the key in coalesceGet(); the raised generation alone keeps reads
    // of two tokens apart.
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
            // Refuses an empty group ("10..0.1") and a fourth dot. The count is checked before the
            // next digit is stored, so the index into g stays within 0 to 3.
            if (digits == 0 || ++group > 3)
                return false;
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits < 3) {
            // At most three digits keep a group at 999 or less, so it cannot overflow; values
            // above 255 are refused after the loop. Leading zeros are read as decimal: "010" is
            // 10.
            g[group] = g[group] * 10 + (c.unicode() - '0');
            ++digits;
        } else {
            return false;
        }
    }
    // Catches what the loop cannot: too few groups ("10.0"), a dot at the end ("10.0.0.") and an
    // empty host.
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
    // The scheme is rewritten in lower case because the test for a missing one below is
    // case-sensitive.
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text = scheme + text.mid(scheme.size());
            break;
        }
    }
    // uri() puts a slash before every path, so the base must not end in one.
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
    // A replaced header keeps its place and its first spelling; only the value changes.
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
    // Put last, so the call's own headers, such as the correlation id and the request key from
    // send(), win over the hook's.
    std::map<QString, QString> sortedExtra(extra.keyValueBegin(), extra.keyValueEnd());
    for (const auto &[k, v] : sortedExtra)
        put(k, v);
    return out;
}

QString api_client_detail::operationName(const std::optional<QString> &errorMessage)
{
    const QString w = errorMessage ? errorMessage->trimmed() : QString();
    // The caller's error text doubles as the operation's name at the head of time-out and offline
    // messages; a blank one becomes the general word for a request.
    return w.isEmpty() ? t(QStringLiteral("Yêu cầu")) : t(w);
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

QCoro::Task<Json> TilloraApiClient::postJson(QString path, Json body, std::optional<QString> errorMessage,
                                             Ms timeout)
{
    // send() returns a reply of any HTTP status and throws only when no whole reply came; the
    // decoding step turns a non-2xx status into the exception. A null body is sent as no bytes.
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
    // The encoded bytes take precedence in send(), so the null Json passed here is not looked at.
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
    // The body is not decoded as JSON, so a failure carries the caller's message and the status,
    // not the server's text.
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
    // QUrlQuery leaves a plus sign as it is; this makes "a+b" and "a%20b" the same key, while
    // "%2B" still means a real plus.
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    std::map<QString, QStringList> params;
    for (const auto &[name, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
        params[name].append(value);
    if (params.empty())
        return path.left(q);
    QStringList pairs;
    for (auto &[name, values] : params) {
        // Values of a repeated name are sorted too: "/x?b=1&a=2&a=1" gives "/x?a=1&a=2&b=1".
        values.sort();
        for (const QString &value : values) {
            // Encoding again keeps a decoded "&" or "=" inside a value from looking like a
            // separator: "1&b=2" becomes "1%26b%3D2".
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
        // Entered before the fetch starts, since the task runs at once up to its first suspension
        // and may release the key before runSharedRead() returns.
        d->inFlight.insert(key, read);
        // The client may be destroyed while the fetch runs; the release then does nothing.
        QPointer<TilloraApiClient> self(this);
        std::weak_ptr<SharedRead> weak = read;
        auto release = [self, key, weak] {
            // After a scope invalidation a newer read may own the key; leave that one alone.
            if (self && self->d->inFlight.value(key) == weak.lock())
                self->d->inFlight.remove(key);
        };
        runSharedRead(read, std::move(fetch), std::move(release));
    }
    // Counted before waiting, so that of three callers the first two to resume see 2 and 1 left
    // and copy, and the third sees 0 and moves.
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
    // The error message is not part of the key, so callers that join a read get its failure in the
    // first caller's words.
    co_return co_await coalesceGet(path, [this, path, errorMessage]() -> QCoro::Task<Json> {
        return getJson(path, errorMessage, Ms(10000));
    });
}
