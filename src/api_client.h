#pragma once
// The one HTTP JSON client of the application. ApiService extends it with the endpoint groups.
#include "utils/json.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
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
    QCoro::Task<Json> postJson(QString path, Json body = nullptr, std::optional<QString> errorMessage = {},
                               Ms timeout = Ms(10000));
    QCoro::Task<Json> deleteJson(QString path, QString errorMessage, Json body = nullptr);
    QCoro::Task<Json> patchJson(QString path, Json body);
    QCoro::Task<QByteArray> getBytes(QString path, QString errorMessage, Ms timeout = Ms(30000));
    QCoro::Task<Json> getJsonCoalesced(QString path, QString errorMessage);
    // GET /health within 5 s; never throws.
    QCoro::Task<Json> probe();

    static Json mapFrom(const Json &value);
    static Json listFrom(const Json &value);

protected:
    QNetworkAccessManager *network() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
