#include "services/api_service.h"

ApiService::ApiService(const QString &baseUrl, std::optional<QString> branchId, std::optional<QString> token,
                       QObject *parent)
    : TilloraApiClient(baseUrl, std::move(branchId), std::move(token), parent)
{
}
