#pragma once
// Management: dashboard and reports, menu administration, categories, production stations and the
// picture-book menu.
#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceManagementApi
{
public:
    explicit ApiServiceManagementApi(ApiService &api) : m_api(api) {}

    // Dashboard and reports. Report queries carry the interface language; empty optional
    // parameters are left out. `branchIds` is "all" or ids joined by commas.
    QCoro::Task<Json> getDashboard();
    QCoro::Task<Json> getDashboardTrends();
    QCoro::Task<Json> getReportsCatalog();
    QCoro::Task<Json> getReportPreview(QString type, QString period, QString from = {}, QString to = {},
                                       QString branchIds = {});
    // The same reply (an empty object for anything but an object) handed to `take` where it was
    // decoded: on a worker for a large one, which also frees what is left of it.
    QCoro::Task<> readReportPreview(QString type, QString period, QString from, QString to, QString branchIds,
                                    std::function<void(Json &&)> take);
    QCoro::Task<QByteArray> exportReport(QString type, QString format, QString period, QString from = {},
                                         QString to = {}, QString branchIds = {});

    // Menu items.
    QCoro::Task<Json> getMenuManage();
    // Creates take the press's request key (RequestKey); none sends without one.
    QCoro::Task<Json> createMenuItem(Json item, QString requestKey = {});
    QCoro::Task<Json> updateMenuItem(QString itemId, Json item);
    QCoro::Task<Json> deleteMenuItem(QString itemId, QString pin);
    QCoro::Task<> setMenuAvailability(QString itemId, bool available);
    QCoro::Task<> setMenuHidden(QString itemId, bool hidden);
    // Only the switches given are sent; with neither the body is {}.
    QCoro::Task<> setMenuChannels(QString itemId, std::optional<bool> dineIn = std::nullopt,
                                  std::optional<bool> takeaway = std::nullopt);
    QCoro::Task<Json> uploadMenuImage(QString base64Data, QString mimeType, QString fileName);
    QCoro::Task<Json> translateMenuItem(Json texts);
    QCoro::Task<Json> getIngredients();

    // Categories.
    QCoro::Task<Json> createCategory(QString name, QString icon, QString pin, QString requestKey = {});
    QCoro::Task<> updateCategory(QString categoryId, Json fields);
    QCoro::Task<> deleteCategory(QString categoryId, QString pin);

    // Production stations.
    QCoro::Task<Json> getProductionStations();
    QCoro::Task<Json> createProductionStation(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateProductionStation(QString stationId, Json fields);

    // Picture-book menu: the administration pair, the flip-book import and the guests' read.
    QCoro::Task<Json> getBookMenuConfig();
    QCoro::Task<Json> saveBookMenuConfig(Json configuration);
    QCoro::Task<Json> importBookMenuPubhtml5(QString url, QString title, QString kind);
    QCoro::Task<Json> getPublicBookMenuConfig();

private:
    ApiService &m_api;
};
