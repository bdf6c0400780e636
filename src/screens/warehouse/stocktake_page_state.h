#pragma once
// The stocktake list of the warehouse screen: the counts the server finds for the chosen statuses (never
// none), warehouse and search text, one of them unfolded with its lines, and the two decisions on a
// draft: balancing the stock to the counts (after a question) and cancelling. Each decision is one
// request at a time (a second press while one runs does nothing), carries the version of the count shown
// and goes through the count's request key, so one whose answer was lost is settled first. "Kiểm kho" and "Mở phiếu" open the
// count form over the window; a form that saved reloads the list.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceDocumentsApi;
class ApiServiceWarehouseApi;
class AppShell;
class RequestKey;

class StocktakePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the warehouse screen")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The first load is running: a spinner in place of the page.
    Q_PROPERTY(bool firstLoading READ firstLoading NOTIFY statusChanged)
    // No load has succeeded and the last failed: "Không tải được phiếu kiểm kho (…)" with a retry.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString search READ search NOTIFY filtersChanged)
    // {key, label, ticked} for draft, approved and cancelled.
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY filtersChanged)
    // {id, name, selected}: "Tất cả" (id "") first, then the warehouses in the screen's order.
    Q_PROPERTY(QVariantList warehouseOptions READ warehouseOptions NOTIFY filtersChanged)
    Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY sidebarShownChanged)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY detailChanged)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY detailChanged)
    // The unfolded count, display-ready: code, status, statusLabel, head, note, draft, lines
    // [{code, name, lot, exp, expected, counted, delta, deltaKind}]; empty while none is loaded.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // A decision (balance or cancel) is on its way.
    Q_PROPERTY(bool acting READ acting NOTIFY actingChanged)
public:
    StocktakePageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents, AppShell &shell,
                                QObject *parent = nullptr);
    ~StocktakePageState() override;

    // The warehouse screen's warehouses and its current warehouse (handed on to the form only).
    void setWarehouses(QList<Json> warehouses, QString currentId);
    // The signed-in person, for the form's side panel.
    void setUserName(QString name) { m_userName = std::move(name); }

    LoadStatus::Value status() const { return m_status; }
    bool firstLoading() const { return m_loading && !m_loaded; }
    QString errorMessage() const;
    MapRowsModel *rows() { return &m_rows; }
    QString search() const { return m_search; }
    QVariantList statusOptions() const;
    QVariantList warehouseOptions() const;
    bool sidebarShown() const { return m_sidebarShown; }
    QString expandedId() const { return m_expandedId.value_or(QString()); }
    bool detailLoading() const { return m_detailLoading; }
    QVariantMap detail() const;
    bool acting() const { return m_acting; }
    // For tests: the statuses asked for, in the order they were ticked; the stocktakes listed.
    const QStringList &statusFilter() const { return m_statuses; }
    const QList<Json> &stocktakes() const { return m_stocktakes; }
    const std::optional<Json> &detailRecord() const { return m_detail; }

    // The first load (once; the page calls it when shown).
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // Every change asks the server at once.
    Q_INVOKABLE void setSearch(const QString &text);
    // Unticking the only status left keeps it; the list is asked again either way.
    Q_INVOKABLE void tickStatus(const QString &status, bool ticked);
    Q_INVOKABLE void chooseWarehouse(const QString &id);
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void toggleExpand(const QString &id);
    // Balances the unfolded draft after the question; nothing while a decision runs. A decision whose
    // answer was lost reads the list again, so what became of it shows.
    Q_INVOKABLE void approve();
    // Cancels the unfolded draft at once; nothing while a decision runs.
    Q_INVOKABLE void cancel();
    // The form for a new count, or for the unfolded draft.
    Q_INVOKABLE void openNew();
    Q_INVOKABLE void openDraft();

signals:
    void statusChanged();
    void filtersChanged();
    void sidebarShownChanged();
    void detailChanged();
    void actingChanged();
    // For tests: a list load, a detail read, a decision or the form ended.
    void loadFinished();
    void detailFinished();
    void actionFinished();
    void formClosed(bool saved);

private:
    QCoro::Task<> load();
    QCoro::Task<> loadDetail(QString id);
    QCoro::Task<> decide(bool approve);
    // One request key per count: its balance or cancel whose answer was lost is settled first.
    std::shared_ptr<RequestKey> decisionKey(const QString &id);
    QCoro::Task<> runForm(std::optional<Json> existing);
    void rebuildRows();
    void setActing(bool on);

    ApiServiceWarehouseApi &m_warehouse;
    ApiServiceDocumentsApi &m_documents;
    AppShell &m_shell;
    QList<Json> m_warehouses;
    QString m_currentId;
    QString m_userName;

    QList<Json> m_stocktakes;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    LoadStatus::Value m_status = LoadStatus::Idle;
    std::optional<QString> m_error;
    QString m_search;
    QString m_warehouseFilter;
    QStringList m_statuses{QStringLiteral("draft"), QStringLiteral("approved")};
    bool m_sidebarShown = true;
    std::optional<QString> m_expandedId;
    std::optional<Json> m_detail;
    bool m_detailLoading = false;
    bool m_acting = false;
    bool m_formOpen = false;

    MapRowsModel m_rows;
    RequestSlot m_loadSlot;
    RequestSlot m_detailSlot;
    RequestSlot m_actSlot;
    QHash<QString, std::shared_ptr<RequestKey>> m_decisionKeys;
};
