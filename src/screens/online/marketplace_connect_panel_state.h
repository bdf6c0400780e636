#pragma once
// The shop connection panel of one marketplace: the store's connections to it with their state, a new
// connection by authorisation in the system's browser (the server hands out the address, the wait
// dialog polls the attempt), the mapping of a shop to a branch and a shipping warehouse, the first
// synchronisation, reconciliation on demand and disconnection. The client never talks to the
// marketplace; the server runs the authorisation and decides every status.
//
// The busy flag keeps a second connect, mapping, first sync or reconciliation from starting while one
// runs (a double press does nothing); disconnection asks first and does not use it. After each command
// the list is read again, and `onChanged` (the embedding panel's refresh) runs after a connect that
// finished, a mapping, a first sync and a disconnection, never after a reconciliation, a cancelled
// dialog or a failed command.
#include "services/save_guard.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class ApiServiceOnlineApi;
class AppShell;

class MarketplaceConnectPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the channel set-up")
    Q_PROPERTY(QString provider READ provider CONSTANT)
    // The provider's brand name (untranslated).
    Q_PROPERTY(QString label READ label CONSTANT)
    // False: drawn as a card of its own.
    Q_PROPERTY(bool embedded READ embedded CONSTANT)
    Q_PROPERTY(QString helpText READ helpText NOTIFY textsChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // "Kết nối", or "Thêm gian hàng" once a connection is listed.
    Q_PROPERTY(QString connectLabel READ connectLabel NOTIFY connectLabelChanged)
    // Rows: id, title, idLine, working, pillLabel (a source text: the pill translates it), pillColor,
    // mappingLine, timesLine, actions ([{key, label}] in order).
    Q_PROPERTY(MapRowsModel *connections READ connections CONSTANT)
public:
    using Changed = std::function<void()>;

    MarketplaceConnectPanelState(ApiServiceOnlineApi &api, AppShell &shell, QString provider, bool embedded,
                            Changed onChanged = {}, QObject *parent = nullptr);

    QString provider() const { return m_provider; }
    QString label() const;
    bool embedded() const { return m_embedded; }
    QString helpText() const;
    LoadStatus::Value status() const { return m_status; }
    QString bodyView() const;
    QString errorText() const { return m_error; }
    bool busy() const { return m_busy; }
    QString connectLabel() const;
    MapRowsModel *connections() const { return m_rows; }
    const Json &connectionList() const { return m_connections; }
    // The wait dialog's poll period (tests shorten it).
    void setPollPeriod(std::chrono::milliseconds period) { m_pollPeriod = period; }

    // The pill's source text of a status word; the word itself when unknown.
    static QString statusLabel(const QString &status);
    // The card's actions for a connection, in display order.
    static QStringList actionsFor(const Json &connection);

    // Loads the list (the panel opening, the retry).
    Q_INVOKABLE void reload();
    // The header button and "Kết nối lại".
    Q_INVOKABLE void connectShop();
    // A card's action ("map", "initial_sync", "reconcile", "map_more", "reconnect") for its row.
    Q_INVOKABLE void act(int row, const QString &action);
    // The card's unlink button: asks, then disconnects.
    Q_INVOKABLE void disconnectShop(int row);

signals:
    void statusChanged();
    void busyChanged();
    void connectLabelChanged();
    void textsChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> doConnect();
    QCoro::Task<> doMap(Json connection);
    QCoro::Task<> doInitialSync(Json connection);
    QCoro::Task<> doReconcile(Json connection);
    QCoro::Task<> doDisconnect(Json connection);
    // Sends one command of a connection, says how it went and reads the list again; true when the
    // embedding panel should follow (made, or maybe made).
    QCoro::Task<bool> command(QString kind, Json connection, Json choice, QString success);
    bool startBusy();
    void setBusy(bool on);
    void fail(const QString &message);
    void changedDone();
    void applyRows();

    ApiServiceOnlineApi &m_api;
    AppShell &m_shell;
    QString m_provider;
    bool m_embedded;
    Changed m_onChanged;
    MapRowsModel *m_rows;
    Json m_connections = Json::array();
    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    bool m_busy = false;
    QSet<QString> m_disconnecting;
    std::chrono::milliseconds m_pollPeriod{2000};
    // Commands run to their end while the panel lives; only the newest load is applied.
    RequestSlot m_loadSlot;
    // Outlive the panel's commands still on their way.
    std::shared_ptr<RequestKey> m_connectKey = std::make_shared<RequestKey>(QStringLiteral("mcs_"));
    std::shared_ptr<RequestKey> m_writeKey = std::make_shared<RequestKey>(QStringLiteral("mcw_"));
};
