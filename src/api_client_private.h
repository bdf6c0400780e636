#pragma once
// What the client's own files share; callers include api_client.h only.
#include "api_client.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace api_client_detail {
// A read several callers share (api_client.cpp).
struct SharedRead;
// A call's name in its messages: the caller's error text, else "Yêu cầu".
QString operationName(const std::optional<QString> &errorMessage);
} // namespace api_client_detail

struct TilloraApiClient::Private {
    QNetworkAccessManager *nam = nullptr;
    QString baseUrl;
    std::optional<QString> branchId;
    std::optional<QString> token;
    int generation = 0;
    QHash<QString, std::shared_ptr<api_client_detail::SharedRead>> inFlight;
};
