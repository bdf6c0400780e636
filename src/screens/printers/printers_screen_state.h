#pragma once
// The printers module: the printers the server reports for this device with their live state, a test
// print per printer, the recent print jobs (status filter, folded search, the first 80) with a
// reprint each, and opening the cash drawer.
//
// It loads when its view is up, on a pull, on "Thử lại" and after a reprint: printers and jobs at once,
// both replaced together and only when both arrive; the newest load wins. A failed load keeps the
// lists; with no printer listed the body is the error view, else the lists with the failure above them.
// A test print, reprint or drawer opening does nothing a second time while the first is on its way.
#include "print_job_list_model.h"
#include "printer_list_model.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class RequestKey;
class ApiService;
class AppShell;

class PrintersScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // Loading during a load, then Ready or Failed by its outcome.
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The reason of the last failed load, "" after a success.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // "Không tải được máy in (reason)"; "" after a success.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorTextChanged)
    // What the body shows: "loading" (nothing yet), "error" (no printer and a failure) or "list".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    Q_PROPERTY(QString printersTitle READ printersTitle NOTIFY printersChanged)
    Q_PROPERTY(int printerCount READ printerCount NOTIFY printersChanged)
    Q_PROPERTY(PrinterListModel *printers READ printers CONSTANT)
    Q_PROPERTY(PrintJobListModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(int jobCount READ jobCount NOTIFY jobsShownChanged)
    // The status filter's choices ({key, label} rows) and the chosen one.
    Q_PROPERTY(QVariantList statusFilters READ statusFilters NOTIFY textsChanged)
    Q_PROPERTY(int statusFilterIndex READ statusFilterIndex NOTIFY statusFilterChanged)
    Q_PROPERTY(QString jobQuery READ jobQuery NOTIFY jobQueryChanged)
    Q_PROPERTY(bool openingDrawer READ openingDrawer NOTIFY openingDrawerChanged)
    // The module top bar; null in tests without one.
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    PrintersScreenState(ApiService &api, AppShell &shell, TilloraModuleTopBarState *topBar = nullptr,
                        QObject *parent = nullptr);
    ~PrintersScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    QString bodyView() const;
    QString printersTitle() const;
    int printerCount() const { return int(m_printerRecords.size()); }
    PrinterListModel *printers() { return &m_printers; }
    PrintJobListModel *jobs() { return &m_jobs; }
    int jobCount() const { return m_jobs.rowCount(); }
    QVariantList statusFilters() const;
    int statusFilterIndex() const;
    QString statusFilter() const { return m_statusFilter; }
    QString jobQuery() const { return m_jobQuery; }
    bool openingDrawer() const { return m_openingDrawer; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }

    // Read by tests: the records of the last successful load.
    const QList<Json> &printerRecords() const { return m_printerRecords; }
    const QList<Json> &jobRecords() const { return m_jobRecords; }

    // After the first frame: the first load.
    Q_INVOKABLE void start();
    // A pull, "Thử lại".
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseStatusFilter(int index);
    Q_INVOKABLE void setJobQuery(const QString &query);
    // A card's "In thử": only for a printer listed and ready.
    Q_INVOKABLE void testPrint(const QString &printerId);
    // A job line's "In lại"; none for a job the user may not run again (see mayReprint).
    Q_INVOKABLE void reprint(const QString &jobId);
    // Whether the signed-in user holds a permission; unset: every one. A drawer job printed again
    // opens the drawer, so it needs the drawer right.
    void setPermissionCheck(std::function<bool(const QString &)> check);
    bool mayReprint(const Json &job) const;
    // The top bar's "Mở két".
    Q_INVOKABLE void openDrawer();

    QCoro::Task<> load();

signals:
    void statusChanged();
    void errorTextChanged();
    void bodyViewChanged();
    void printersChanged();
    void jobsShownChanged();
    void textsChanged();
    void statusFilterChanged();
    void jobQueryChanged();
    void openingDrawerChanged();
    // A load ended, either way (also one whose result a newer load replaced).
    void loadFinished();
    // A test print, reprint or drawer request ended, either way.
    void actionFinished();

private:
    QCoro::Task<> runTest(Json printer);
    QCoro::Task<> runReprint(QString jobId);
    QCoro::Task<> runDrawer();
    void rebuildPrinters();
    void rebuildJobs();
    void setStatus(LoadStatus::Value status);
    void notifyBody();

    ApiService &m_api;
    AppShell &m_shell;
    TilloraModuleTopBarState *m_topBar = nullptr;
    PrinterListModel m_printers;
    PrintJobListModel m_jobs;
    QList<Json> m_printerRecords;
    QList<Json> m_jobRecords;
    LoadStatus::Value m_status = LoadStatus::Idle;
    std::optional<QString> m_error;
    QString m_statusFilter;
    QString m_jobQuery;
    QString m_shownBody;
    bool m_started = false;
    bool m_openingDrawer = false;
    QSet<QString> m_testing;
    // Each printer's test print keeps its request key while its reply is lost: a press again prints once.
    QHash<QString, std::shared_ptr<RequestKey>> m_testKeys;
    QSet<QString> m_reprinting;
    std::function<bool(const QString &)> m_permitted;
    RequestSlot m_loadSlot;
};
