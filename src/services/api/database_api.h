#pragma once
// Server database status and guarded reset, the system and activity logs, client error reports.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceDatabaseApi
{
public:
    explicit ApiServiceDatabaseApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getDatabaseStatus();
    QCoro::Task<Json> databaseIntegrityCheck();
    // With a request key, a repeat after a lost reply gets the first answer and clears nothing again.
    QCoro::Task<Json> databaseResetTransactions(QString pin, QString requestKey = {});
    // Log filters: empty ones are left out. `before` is the paging cursor (empty for the first page),
    // `from` and `to` UTC times in ISO 8601. `beforeId`, the id of the row `before` was taken from,
    // makes the cursor that row's place, so rows of one time page without a gap or a repeat.
    QCoro::Task<Json> getSystemLogs(QString before, QString eventTypes, QString from, QString levels,
                                    QString searchText, QString sources, QString to, QString beforeId = {});
    QCoro::Task<Json> resolveSystemLog(QString logId);
    QCoro::Task<Json> getAuditLogs(QString before, QString from, QString searchText, QString to,
                                   QString beforeId = {});
    QCoro::Task<Json> decryptAuditLog(QString auditId);
    // The same, with the manager's PIN that the server asks before it decrypts.
    QCoro::Task<Json> decryptAuditLog(QString auditId, QString securityPin);
    // One attempt within 5 s; the caller decides what a failure means.
    QCoro::Task<> postClientLog(Json report);

private:
    ApiService &m_api;
};
