#include "api_client.h"

#include <QNetworkAccessManager>

// Placeholder bodies; the full client replaces them.
namespace ApiHooks {
std::function<QHash<QString, QString>()> extraHeaders;
std::function<void(const QString &line)> traceSink;
std::function<std::optional<QString>()> correlationId;
std::function<void(const ApiTrace &)> apiTrace;
} // namespace ApiHooks

struct TilloraApiClient::Private {
    QNetworkAccessManager *nam = nullptr;
    QString baseUrl;
    std::optional<QString> branchId;
    std::optional<QString> token;
    int generation = 0;
};

TilloraApiClient::TilloraApiClient(const QString &baseUrl, std::optional<QString> branchId,
                                   std::optional<QString> token, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->nam = new QNetworkAccessManager(this);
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
QString TilloraApiClient::normalizeBaseUrl(const QString &text) { return text.trimmed(); }
