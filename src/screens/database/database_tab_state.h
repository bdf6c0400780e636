#pragma once
// The database tab: what the server reports about its database and live health (read again silently
// every 5 s while idle), the integrity check, the reset of transaction data behind an administrator's
// PIN, and which build, server and device this client is. The reset goes under a request key that the
// module keeps until its outcome is known: after a lost reply the status is read back, and the next
// press repeats that very request (the server answers as it did) rather than clearing again.
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <memory>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServiceDatabaseApi;
class AppShell;
class RequestKey;

// What the tab tells about this client, gathered by the registry.
struct DatabaseAppFacts
{
    QString version;
    int buildNumber = 0;
    QString serverUrl;
    QString productionUrl;
    QString deviceId;
};

class DatabaseTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the database screen")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading" (nothing shown yet), "error" (nothing shown and the load failed) or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    // An integrity check or a reset runs: both buttons are off.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // {label, value}: the application block.
    Q_PROPERTY(QVariantList appRows READ appRows NOTIFY contentChanged)
    // {label, value, tone}: tones red, amber, green, grey, dark, accent.
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY contentChanged)
    Q_PROPERTY(QVariantList healthCards READ healthCards NOTIFY contentChanged)
    // "Kiểm tra lúc 14:05", "" when the server gave no time.
    Q_PROPERTY(QString checkedAtText READ checkedAtText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList engineLines READ engineLines NOTIFY contentChanged)
    Q_PROPERTY(QVariantList statsLines READ statsLines NOTIFY contentChanged)
    // {name, count}, in the server's order.
    Q_PROPERTY(QVariantList configChips READ configChips NOTIFY contentChanged)
    Q_PROPERTY(QVariantList transactionChips READ transactionChips NOTIFY contentChanged)
public:
    static constexpr int kRefreshMs = 5000;

    DatabaseTabState(ApiServiceDatabaseApi &api, AppShell &shell, DatabaseAppFacts facts, QObject *parent = nullptr);
    // The reset's key, kept by the module across tab switches (none: the tab's own).
    void setResetKey(std::shared_ptr<RequestKey> key);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString bodyView() const;
    QString errorMessage() const;
    bool busy() const { return m_busy; }
    QVariantList appRows() const;
    QVariantList kpis() const;
    QVariantList healthCards() const;
    QString checkedAtText() const;
    QVariantList engineLines() const;
    QVariantList statsLines() const;
    QVariantList configChips() const;
    QVariantList transactionChips() const;
    bool loading() const { return m_loading; }
    const Json &serverStatus() const { return m_data; }

    // The first load and the refresh timer; once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void checkIntegrity();
    Q_INVOKABLE void resetTransactions();
    // The tab was left: no more ticks, and replies on their way are dropped.
    void close();
    // One refresh tick (the timer's, or a test's).
    void tick();

    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> runIntegrityCheck();
    QCoro::Task<> runReset();

signals:
    void statusChanged();
    void busyChanged();
    void contentChanged();
    // A load ended, applied or not.
    void loadFinished();
    // An integrity check or a reset ended, either way (or ended at the PIN prompt).
    void commandFinished();

private:
    void setBusy(bool busy);
    const Json &live() const;
    const Json &mapAt(const char *key) const;

    ApiServiceDatabaseApi &m_api;
    AppShell &m_shell;
    DatabaseAppFacts m_facts;
    Json m_data = Json::object();
    bool m_hasStatus = false;
    bool m_loading = true;
    bool m_busy = false;
    bool m_asking = false;
    bool m_started = false;
    bool m_closed = false;
    QString m_error;
    LoadStatus::Value m_status = LoadStatus::Loading;
    QTimer m_timer;
    RequestSlot m_loadSlot;
    std::shared_ptr<RequestKey> m_resetKey;
};
