#pragma once
// The e-invoice module: the branch's sold bills with the state of their e-invoice, 100 a page ("Xem
// thêm lịch sử" appends the next), status chips and a search sent to the server (both filtered here
// again), seven key figures over the loaded rows, and the one expanded row's detail with its two
// document viewers. Real-time events ("invoice:issued", payments, order changes, a reconnection) and
// typing reload page 1 through one debouncer (400 ms, at most 2 s). An appending load that started
// before the latest page-1 load is dropped when it answers: it belongs to a list that is gone.
#include "services/socket_service.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class Debouncer;

class InvoicesScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading" (no load succeeded yet), "error" (none succeeded, the last failed), "empty" (no row
    // passes the filter) or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyChanged)
    // "Không tải được hóa đơn (reason)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY statusChanged)
    // The "Xem thêm lịch sử" button is shown.
    Q_PROPERTY(bool showMore READ showMore NOTIFY bodyChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // {key, label, selected}.
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY filtersChanged)
    // {key, label, value, tone}.
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY bodyChanged)
    // Rows: orderId, billText, invoiceText, statusLabel, statusTone, returnBadge, subtitle, totalText, expanded.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY detailChanged)
    // The expanded row's detail (InvoicesRules::detailView); empty while none has arrived.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // Loading while the first reply for the expanded row is awaited, Failed with `detailError`.
    Q_PROPERTY(LoadStatus::Value detailStatus READ detailStatus NOTIFY detailChanged)
    Q_PROPERTY(QString detailError READ detailError NOTIFY detailChanged)
    Q_PROPERTY(bool openingBill READ openingBill NOTIFY openingChanged)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    // The module's name as the launcher shows it ("Bill" is a till's bill, not this module).
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
public:
    InvoicesScreenState(ApiService &api, AppShell &shell, SocketService *socket,
                        TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~InvoicesScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString errorMessage() const;
    QString bodyView() const;
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool showMore() const;
    QString statusFilter() const { return m_statusFilter; }
    QString query() const { return m_query; }
    QVariantList statusChips() const;
    QVariantList kpis() const;
    MapRowsModel *rows() { return &m_rows; }
    QString expandedId() const { return m_expandedId; }
    QVariantMap detail() const { return m_detailView; }
    LoadStatus::Value detailStatus() const { return m_detailStatus; }
    QString detailError() const { return m_detailError; }
    bool openingBill() const { return m_openingBill; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    QString title() const;
    // For tests: the loaded rows, the page, more to come.
    const QList<Json> &loadedRows() const { return m_loaded; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }

    // Replaces the debouncer (tests: a clock of their own).
    void setDebouncer(std::unique_ptr<Debouncer> debouncer);

    Q_INVOKABLE void start();
    // Page 1 now: pull-down, the error's retry.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void chooseStatus(const QString &key);
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void tapRow(const QString &orderId);
    Q_INVOKABLE void retryDetail();
    Q_INVOKABLE void openBill();
    Q_INVOKABLE void openVat();
    // The screen goes: events are ignored and pending loads cancelled.
    Q_INVOKABLE void close();

    QCoro::Task<> load(bool append);

signals:
    void statusChanged();
    void bodyChanged();
    void filtersChanged();
    void queryChanged();
    void detailChanged();
    void openingChanged();
    void titleChanged();
    // A load ended, applied or dropped (tests).
    void loadFinished();
    void detailFinished();
    void viewerClosed();

private:
    void onSocketEvent(const QString &event);
    void scheduleReload();
    void rebuild();
    void fetchDetail();
    QCoro::Task<> loadDetail(QString orderId);
    QCoro::Task<> runOpenBill(QString orderId, Json detail);
    QCoro::Task<> runOpenVat(Json bill);
    void detachSocket();

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<SocketService> m_socket;
    std::optional<SocketService::ListenerHandle> m_listener;
    TilloraModuleTopBarState *m_topBar = nullptr;
    MapRowsModel m_rows;
    QList<Json> m_loaded;
    QList<Json> m_shown;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_error;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_everLoaded = false;
    bool m_hasMore = true;
    int m_page = 1;
    // Raised by every page-1 load; an append remembers the value it started under.
    quint64 m_reloadGeneration = 0;
    bool m_open = true;
    bool m_started = false;
    QString m_statusFilter;
    QString m_query;
    QString m_expandedId;
    std::optional<Json> m_detail;
    QVariantMap m_detailView;
    LoadStatus::Value m_detailStatus = LoadStatus::Idle;
    QString m_detailError;
    bool m_openingBill = false;
    bool m_openingVat = false;
    std::unique_ptr<Debouncer> m_debouncer;
    RequestSlot m_reloadSlot, m_appendSlot, m_detailSlot, m_billSlot, m_vatSlot;
};
