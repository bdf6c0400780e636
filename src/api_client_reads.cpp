#include "api_client.h"
#include "api_client_private.h"

#include "l10n.h"
#include "services/client_log.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"
#include "utils/off_thread.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <atomic>
#include <memory>

// A reply's body made into the caller's value (large ones on a worker), and the reads that try again.

using api_client_detail::operationName;

namespace {

std::atomic<Qt::HANDLE> g_lastDecodeThread{nullptr};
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
} // namespace

Qt::HANDLE TilloraApiClient::lastDecodeThread() { return g_lastDecodeThread.load(); }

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
