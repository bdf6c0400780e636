#pragma once
// Settings: staff and roles, branches, floor plan, the app settings document, integrations, ERP,
// agent devices, printers and connection status.
#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceSettingsApi
{
public:
    explicit ApiServiceSettingsApi(ApiService &api) : m_api(api) {}

    // Creates and saves take the request key of the press (the Idempotency-Key header; empty: none),
    // reused for every retry of that press while its outcome is unknown.

    // Staff accounts, roles and permissions.
    QCoro::Task<Json> getSettingsUsers();
    QCoro::Task<Json> getPermissions();
    QCoro::Task<Json> createSettingsUser(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateSettingsUser(QString userId, Json fields, QString requestKey = {});
    QCoro::Task<> deleteSettingsUser(QString userId, QString pin);
    QCoro::Task<Json> uploadUserAvatar(QString base64Data, QString mimeType, QString fileName);
    QCoro::Task<Json> createRole(QString key, QString label, QString note, QString pin, QString requestKey = {});
    QCoro::Task<Json> deleteRole(QString roleKey, QString pin);
    QCoro::Task<> setRolePermissionsWithPin(QString roleKey, QStringList perms, QString pin);

    // Branches.
    QCoro::Task<Json> getSettingsBranches();
    QCoro::Task<Json> createBranch(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateBranch(QString branchId, Json fields);

    // Zones, tables and the floor plan.
    QCoro::Task<Json> getFloorPlan();
    QCoro::Task<Json> createZone(QString name, QString pin, QString requestKey = {});
    QCoro::Task<> deleteZone(QString zoneId, QString pin);
    QCoro::Task<Json> createTable(Json fields, QString requestKey = {});
    QCoro::Task<Json> updateTable(QString tableId, Json fields);
    QCoro::Task<> deleteTable(QString tableId, QString pin);
    QCoro::Task<> saveTablePositions(Json positions, QString pin);

    // The app settings document: the save takes only the top-level keys the caller changes
    // (plus "security_pin" when a manager PIN was asked for) and sends them as given.
    QCoro::Task<Json> getAppSettings();
    // With a request key (the "Idempotency-Key" header): a repeat after a lost reply is answered once.
    QCoro::Task<Json> saveAppSettings(Json partial, QString requestKey = {});
    QCoro::Task<Json> getCustomerDisplaySettings();
    QCoro::Task<Json> uploadCustomerDisplayImage(QString base64Data, QString mimeType, QString fileName);
    // With a request key (the "Idempotency-Key" header), reused for a retry of the same body.
    QCoro::Task<Json> autoSavePrintTemplate(Json templateFields, QString requestKey = {});

    // Partner integrations.
    QCoro::Task<Json> getIntegrations();
    QCoro::Task<Json> saveIntegrations(Json fields, QString requestKey = {});
    QCoro::Task<Json> testIntegration(QString integrationKey, Json config);
    QCoro::Task<Json> getHaravanSyncSessions();
    QCoro::Task<Json> getHaravanSyncSessionDetails(QString syncId);
    QCoro::Task<Json> syncHaravanNow(QString requestKey = {});

    // ERP connector.
    QCoro::Task<Json> getErpConfig();
    QCoro::Task<Json> saveErpConfig(Json fields, QString requestKey = {});
    QCoro::Task<Json> testErpConnection();
    QCoro::Task<Json> erpStatus();
    QCoro::Task<Json> erpQueue();
    QCoro::Task<Json> erpRetry(QString eventId, QString requestKey = {});
    QCoro::Task<Json> erpProcessNow(QString requestKey = {});

    // Agent devices, printers and connections.
    QCoro::Task<Json> getAgentDevices();
    QCoro::Task<Json> getSystemPrinters(bool force);
    QCoro::Task<Json> getConnectionsStatus(bool force);

private:
    ApiService &m_api;
};
