#pragma once
// The documents library: the files the server keeps (imported spreadsheets, receipt photos ...),
// searched as the user types, opened on this computer (types that could run something are only
// saved, and the toast says where), and deleted after a confirmation and a manager's PIN, under a
// key per file that the module keeps until the delete's outcome is known (a press after a lost reply
// repeats that request; the list is read back meanwhile). Reloads on the server's document events and
// when the shared real-time connection comes back.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "utils/search.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceDocumentsApi;
class AppShell;
class RequestKey;
class Debouncer;
class SocketService;

class DocumentsBodyState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the database screen")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading", "error", "empty" or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // Rows: fileId, name, badge, category, meta, origin, missing, legacy, opening.
    Q_PROPERTY(MapRowsModel *files READ files CONSTANT)
public:
    static constexpr int kEventReloadMs = 400;
    static constexpr int kSearchDelayMs = 220;

    // `socket` may be none (tests of the list alone).
    DocumentsBodyState(ApiServiceDocumentsApi &api, AppShell &shell, SocketService *socket, QObject *parent = nullptr);
    ~DocumentsBodyState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString bodyView() const;
    QString errorMessage() const;
    bool loading() const { return m_loading; }
    QString query() const { return m_query; }
    MapRowsModel *files() { return &m_rows; }
    const QList<Json> &fileList() const { return m_files; }
    // Tests drive the search delay on their own clock.
    void setDebouncer(std::unique_ptr<Debouncer> debouncer);
    // Per file: the key of a delete until its outcome is known, kept by the module across tab
    // switches (none: the tab's own).
    using DeleteKeys = QHash<QString, std::shared_ptr<RequestKey>>;
    void setDeleteKeys(std::shared_ptr<DeleteKeys> keys);

    Q_INVOKABLE void start();
    // The tab was left: searches, event reloads and replies on their way are dropped.
    void close();
    Q_INVOKABLE void reload();
    // Typing: the list follows 220 ms after the last key.
    Q_INVOKABLE void editQuery(const QString &text);
    // Enter in the field: at once.
    Q_INVOKABLE void submitQuery();
    Q_INVOKABLE void openFile(int row);
    Q_INVOKABLE void deleteFile(int row);
    // A real-time event (the listener's, or a test's).
    void onSocketEvent(const QString &event);
    void onConnectionChanged(bool connected);

    QCoro::Task<> load();
    QCoro::Task<> download(Json file);
    QCoro::Task<> remove(Json file);

    // The name shown and used for the saved file.
    static QString shownName(const Json &file);

signals:
    void statusChanged();
    void queryChanged();
    void loadFinished();
    void openFinished();
    void deleteFinished();

private:
    void refill();
    void afterLoad();
    void markOpening(const QString &id);
    const Json *fileAt(int row) const;

    ApiServiceDocumentsApi &m_api;
    AppShell &m_shell;
    QPointer<SocketService> m_socket;
    std::optional<quint64> m_listener;
    QMetaObject::Connection m_connectionWatch;
    MapRowsModel m_rows;
    QList<Json> m_files;
    QString m_query;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    // A document event came while a load ran: its reply may predate the change.
    bool m_reloadAfterLoad = false;
    QString m_error;
    LoadStatus::Value m_status = LoadStatus::Loading;
    std::unique_ptr<Debouncer> m_debouncer;
    SearchRequestGuard m_guard;
    QTimer m_reloadTimer;
    // Files being downloaded and opened: one press each.
    QSet<QString> m_opening;
    QSet<QString> m_deleting;
    std::shared_ptr<DeleteKeys> m_deleteKeys = std::make_shared<DeleteKeys>();
};
