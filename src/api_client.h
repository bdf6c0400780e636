#pragma once
// The one HTTP JSON client of the application. ApiService extends it with the endpoint groups.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The failure of a server call. Its text form is the message alone.
class ApiException : public std::exception
{
public:
    ApiException(QString message, int statusCode = 0, QString code = {}, bool offline = false,
                 bool timeout = false)
        : message(std::move(message)), statusCode(statusCode), code(std::move(code)), offline(offline),
          timeout(timeout), m_what(this->message.toStdString())
    {
    }
    const char *what() const noexcept override { return m_what.c_str(); }
    QString toString() const { return message; }

    QString message;
    int statusCode = 0;
    QString code;
    bool offline = false;
    bool timeout = false;
    // A save refused as stale (409) sends the server's current copy under "current"; null otherwise.
    Json current;

private:
    std::string m_what;
};

// The record of one finished or failed call.
struct ApiTrace {
    QString method;
    QString path; // as the caller gave it, query included
    int status = 0; // 0 when no response arrived
    qint64 durationMs = 0;
    std::optional<QString> correlationId;
    std::optional<QString> error;
    std::optional<QString> exceptionType;
};

// Process-wide hooks installed at start-up; empty until then. A failing hook is ignored by its caller.
namespace ApiHooks {
extern std::function<QHash<QString, QString>()> extraHeaders;
extern std::function<void(const QString &line)> traceSink;
extern std::function<std::optional<QString>()> correlationId;
extern std::function<void(const ApiTrace &)> apiTrace;
// Told the length of a read's pause as it begins, before it tries again.
extern std::function<void(std::chrono::milliseconds)> retryPause;
// Given a call's time-out, gives the time its timer really runs (tests shorten long ones); messages and
// traces keep the given time-out.
extern std::function<std::chrono::milliseconds(std::chrono::milliseconds)> deadline;
// Given a read's pause before it tries again, gives the time it really waits (tests shorten it);
// retryPause is still told the given pause.
extern std::function<std::chrono::milliseconds(std::chrono::milliseconds)> retryWait;
} // namespace ApiHooks

class TilloraApiClient : public QObject
{
    Q_OBJECT
public:
    using Ms = std::chrono::milliseconds;

    TilloraApiClient(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
                     QObject *parent = nullptr);
    ~TilloraApiClient() override;

    int requestScopeGeneration() const;
    QString baseUrl() const;
    std::optional<QString> token() const;
    std::optional<QString> branchId() const;
    void setBaseUrl(const QString &url);
    void setBranchId(std::optional<QString> id);
    void setToken(std::optional<QString> token);

    static QString productionBaseUrl();
    static QString normalizeBaseUrl(const QString &text);
    static bool isPrivateIPv4(const QString &host);

    QUrl uri(const QString &path) const;

    // Coroutine arguments are taken by value: they must outlive the caller's temporaries.
    QCoro::Task<Json> getJson(QString path, QString errorMessage, Ms timeout = Ms(10000));
    // A read whose value the caller turns into its own rows: `shape` is given the decoded value and the
    // call gives what it returns. For a large body the decoding, the shaping and the freeing of the
    // decoded value all happen on the worker, so this thread never holds (nor frees) the big value;
    // what `shape` throws is the call's failure.
    template <class T>
    QCoro::Task<T> getShaped(QString path, QString errorMessage, std::function<T(Json &&)> shape,
                             Ms timeout = Ms(10000))
    {
        auto out = std::make_shared<std::optional<T>>();
        std::function<void(Json &&)> take = [out, shape = std::move(shape)](Json &&value) {
            out->emplace(shape(std::move(value)));
        };
        auto reading = getInto(std::move(path), std::move(errorMessage), std::move(take), timeout);
        co_await reading;
        T value = std::move(**out);
        co_return value;
    }
    // getShaped for a list: `shape` is given the reply when it is an array, else an empty array.
    template <class T>
    QCoro::Task<T> getListShaped(QString path, QString errorMessage, std::function<T(Json &&)> shape,
                                 Ms timeout = Ms(10000))
    {
        std::function<T(Json &&)> whole = [shape = std::move(shape)](Json &&reply) {
            return shape(listFrom(std::move(reply)));
        };
        auto reading = getShaped<T>(std::move(path), std::move(errorMessage), std::move(whole), timeout);
        T value = co_await reading;
        co_return value;
    }
    // getInto for a list: `take` is given the reply when it is an array, else an empty array, where it
    // was decoded; what it leaves of the list is freed there.
    QCoro::Task<void> getListInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                                  Ms timeout = Ms(10000));
    // getListInto for an object: `take` is given the reply when it is an object, else an empty one.
    QCoro::Task<void> getMapInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                                 Ms timeout = Ms(10000));
    // The objects of a list, moved out of it in order (anything else in it is left out).
    static QList<Json> objectsOf(Json &&list);
    // objectsOf the value under `key` of an object; none when there is no such key.
    static QList<Json> objectsUnder(Json &object, const char *key);
    // getJson with the decoded value handed to `take` (on the worker that decoded it, for a large body)
    // instead of returned.
    QCoro::Task<void> getInto(QString path, QString errorMessage, std::function<void(Json &&)> take,
                              Ms timeout = Ms(10000));
    QCoro::Task<Json> postJson(QString path, Json body = nullptr, std::optional<QString> errorMessage = {},
                               Ms timeout = Ms(10000));
    QCoro::Task<Json> deleteJson(QString path, QString errorMessage, Json body = nullptr);
    QCoro::Task<Json> patchJson(QString path, Json body);
    // A write that carries a request key in the "Idempotency-Key" header, for endpoints whose body has
    // no field for one: the server answers a repeat of the key with the first answer.
    QCoro::Task<Json> writeKeyed(QString method, QString path, Json body, QString requestKey,
                                 std::optional<QString> errorMessage = {}, Ms timeout = Ms(10000));
    // writeKeyed with its body already encoded as JSON text: a large one is built off the UI thread.
    // Without a key it is postJson's request.
    QCoro::Task<Json> writeKeyedEncoded(QString method, QString path, QByteArray jsonBody, QString requestKey,
                                        std::optional<QString> errorMessage = {}, Ms timeout = Ms(10000));
    QCoro::Task<QByteArray> getBytes(QString path, QString errorMessage, Ms timeout = Ms(30000));
    QCoro::Task<Json> getJsonCoalesced(QString path, QString errorMessage);
    // GET /health within 5 s; never throws.
    QCoro::Task<Json> probe();

    static Json mapFrom(const Json &value);
    static Json listFrom(const Json &value);
    // A reply handed over is moved, not copied: a large list costs nothing to shape.
    static Json mapFrom(Json &&value);
    static Json listFrom(Json &&value);

    // A finished HTTP exchange: what the status check and the trace sink need.
    struct Response {
        QString method;
        QUrl url;
        int status = 0;
        QByteArray body;
    };

    // Runs fetch unless an identical read (same server, branch, generation, path and variant) is in
    // flight, in which case the caller shares that read's result or failure.
    QCoro::Task<Json> coalesceGet(QString path, std::function<QCoro::Task<Json>()> fetch, QString variant = {});

    // The one request step behind every call but probe(). An empty errorMessage stands for none.
    // `correlation`, when given, is the id to send instead of asking the provider (a retried read keeps
    // the id of the flow that started it, even though the flow is not current while the read waits).
    QCoro::Task<Response> send(QString method, QString path, std::optional<QString> errorMessage, Ms timeout,
                               Json body = nullptr,
                               std::optional<std::optional<QString>> correlation = std::nullopt,
                               QString requestKey = {}, std::optional<QByteArray> encodedBody = std::nullopt);
    static std::optional<QString> currentCorrelationId();
    // Decodes the body (large ones on a worker thread) and turns a non-2xx status into ApiException;
    // a body nested deeper than kMaxJsonDepth is a decoding failure.
    static QCoro::Task<Json> decodeResponseAsync(Response response, std::optional<QString> errorMessage);
    // The same, with a success's value handed to `take` where it was decoded (see getShaped).
    static QCoro::Task<void> decodeResponseInto(Response response, std::optional<QString> errorMessage,
                                                std::function<void(Json &&)> take);
    // Request headers in the order they are built; a later entry replaces an earlier one of its name.
    QList<std::pair<QString, QString>> headers(const QHash<QString, QString> &extra = {}) const;

    // Bodies of at least this many bytes are decoded on a worker thread, which also frees them.
    static constexpr int kWorkerDecodeThreshold = 65536;
    // From this many bytes of body, the worker also hands the decoded value's freed pages back to the
    // system itself, before the caller gets the rows shaped from it.
    static constexpr int kWorkerTrimThreshold = 1024 * 1024;
    // A reply is taken from the network in reads of at most this many bytes, and no more than this
    // waits in its buffer, so no single read copies megabytes on this thread. 0: the whole buffer at
    // once.
    static inline qint64 readPieceBytes = 256 * 1024;
    // The thread that decoded the most recent reply body (for tests of the worker hand-off).
    static Qt::HANDLE lastDecodeThread();
    // Path and query with the query parameters sorted, so reordered queries share one read.
    static QString normalizedGetKey(const QString &path);

protected:
    QNetworkAccessManager *network() const;

private:
    void invalidateRequestScope();
    QString timeoutMessage(const std::optional<QString> &errorMessage, Ms timeout, bool outcomeUnknown) const;
    QString offlineMessage(const std::optional<QString> &errorMessage, bool outcomeUnknown) const;

    struct Private;
    std::unique_ptr<Private> d;
};
