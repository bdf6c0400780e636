#pragma once
// Customers and suppliers (partners) with their avatars, and the company lookup by tax code.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class ApiService;

class ApiServiceContactsApi
{
public:
    explicit ApiServiceContactsApi(ApiService &api) : m_api(api) {}

    // `type` is a partner type key such as "supplier".
    QCoro::Task<Json> getPartners(QString type, QString q = {}, bool includeInactive = false);
    // The same reply (an empty object for anything but an object) handed to `take` where it was
    // decoded: on a worker for a large one, which also frees what is left of it.
    QCoro::Task<> readPartners(QString type, QString q, bool includeInactive, std::function<void(Json &&)> take);
    // A create carries the press's request key (sent as "Idempotency-Key"); an update carries the
    // `version` it was read at in the body.
    QCoro::Task<Json> upsertPartner(Json partner, QString requestKey = {});
    QCoro::Task<> deletePartner(QString partnerId);
    // The form's delete: the `version` it was read at, under the press's request key.
    QCoro::Task<Json> deletePartner(QString partnerId, Json version, QString requestKey);
    QCoro::Task<Json> uploadPartnerAvatar(QString base64Data, QString mimeType, QString fileName);
    // The time-out is per attempt; tests pass a short one.
    QCoro::Task<Json> lookupTaxCode(QString taxCode, std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

private:
    ApiService &m_api;
};
