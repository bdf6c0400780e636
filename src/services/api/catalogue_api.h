#pragma once
// The retail catalogue kiosk, its settings and devices, the picture-book pages and the static QR image.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

// How a staff exit ended: the server took the PIN, refused it, or could not be asked.
// LockedOut: too many wrong PINs, the server refuses every try for a while.
enum class CatalogueExitOutcome { Accepted, Refused, LockedOut, Unreachable };

class ApiServiceCatalogueApi
{
public:
    explicit ApiServiceCatalogueApi(ApiService &api) : m_api(api) {}

    // Catalogue kiosk
    QCoro::Task<Json> catalogueConfig();
    QCoro::Task<Json> catalogueBook();
    QCoro::Task<Json> catalogueRegister();
    QCoro::Task<Json> catalogueSaveCart(Json snapshot);
    QCoro::Task<Json> catalogueRequestPayment(QString method);
    QCoro::Task<Json> catalogueCheckout(QString clientRequestId);
    QCoro::Task<Json> catalogueOrderStatus(QString orderId);
    // The shopper's customer by the exact phone number: {"customer": {id, name, phone} or null}.
    QCoro::Task<Json> catalogueFindCustomer(QString phone);
    // A new customer of a name and a phone only, sent under the press's request key.
    QCoro::Task<Json> catalogueCreateCustomer(QString name, QString phone, QString requestKey);
    // True when the server accepted the PIN; false on any failure, never throws.
    QCoro::Task<bool> catalogueExit(QString pin);
    // The same, telling a refusal (the server answered 4xx) from a server that could not be reached.
    QCoro::Task<CatalogueExitOutcome> catalogueExitOutcome(QString pin);

    // Settings, picture-book pages and the static QR image. File data is Base64 made by the caller.
    QCoro::Task<Json> getCatalogueSettings();
    QCoro::Task<Json> saveCatalogueSettings(Json settings);
    // Fails with std::runtime_error when "devices" is neither absent, null nor an array.
    QCoro::Task<Json> getCatalogueDevices();
    QCoro::Task<void> renameCatalogueDevice(QString device, QString name);
    QCoro::Task<Json> addCataloguePage(QString data, QString bookId, QString kind, QString mimeType, QString fileName);
    QCoro::Task<Json> removeCataloguePage(QString bookId, QString pageId);
    // With the request key of the press (the "Idempotency-Key" header; empty: none).
    // The picture is where customers' transfers go: `securityPin` is a manager's PIN.
    QCoro::Task<QString> uploadCatalogueQr(QString data, QString mimeType, QString fileName, QString requestKey = {},
                                           QString securityPin = {});

    static Json devicesFromReply(const Json &reply);

private:
    ApiService &m_api;
};
