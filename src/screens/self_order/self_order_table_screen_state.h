#pragma once
// The entry of the guests' self-order kiosk, for staff: the branch's tables by zone as on the floor.
// A free table starts a new guest visit (language choice); a table in use with an open order is
// resumed straight into the menu, in the language its guests chose and with their customer checked in
// again. Reloads the tables silently on the shared connection's table, order and payment events and
// whenever a guest page opened from here closes. Talks to the server through its own client, made
// from the server, branch and token it was opened with.
#include "models/self_order_models.h"
#include "self_order_kiosk.h"
#include "self_order_zone_list_model.h"
#include "services/socket_service.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class LocalStore;

class SelfOrderTableScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The last full load's failure, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The error view's message with the reason on its second line.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorTextChanged)
    // A tapped table is being looked up or resumed.
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(SelfOrderZoneListModel *zones READ zones CONSTANT)
    // The module top bar; null in tests without one.
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    static const QStringList &reloadEvents();

    SelfOrderTableScreenState(SelfOrderKiosk kiosk, LocalStore &store, AppShell &shell, SocketService &socket,
                              TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~SelfOrderTableScreenState() override;

    QString title() const;
    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    bool opening() const { return m_opening; }
    SelfOrderZoneListModel *zones() { return &m_zoneModel; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }

    const QList<SoTableModel> &tables() const { return m_tables; }
    const QList<SoZone> &zoneList() const { return m_zones; }
    bool isClosed() const { return m_closed; }

    // Once the view is up: the real-time listener and the first load.
    Q_INVOKABLE void start();
    // The screen goes: the listener is removed and nothing that finishes later is applied.
    void close();
    // The refresh action and "Thử lại".
    Q_INVOKABLE void reload();
    // A table card; taps while another table is being opened are ignored.
    Q_INVOKABLE void tapTable(const QString &tableId);

    void onSocketEvent(const QString &event);

signals:
    void textsChanged();
    void statusChanged();
    void errorTextChanged();
    void openingChanged();
    // For tests: a full load ended, a silent reload ended, a tap's work ended (either way).
    void loadFinished();
    void silentReloadFinished();
    void tapFinished();

private:
    QCoro::Task<> fullLoad();
    QCoro::Task<> silentReload();
    QCoro::Task<> openTable(SoTableModel table);
    // Opens a guest page on top and reloads silently once it has closed again.
    void openGuestPage(const QString &key, const QVariantMap &args);
    void setStatus(LoadStatus::Value status);
    void setOpening(bool opening);
    void rebuild();

    SelfOrderKiosk m_kiosk;
    std::unique_ptr<ApiService> m_api;
    LocalStore &m_store;
    AppShell &m_shell;
    SocketService &m_socket;
    TilloraModuleTopBarState *m_topBar;
    SelfOrderZoneListModel m_zoneModel;

    QList<SoZone> m_zones;
    QList<SoTableModel> m_tables;
    LoadStatus::Value m_status = LoadStatus::Loading;
    std::optional<QString> m_error;
    bool m_opening = false;
    bool m_started = false;
    bool m_closed = false;
    int m_guestDepth = -1; // the stack's depth below an open guest page, -1 when none is open
    std::optional<SocketService::ListenerHandle> m_listener;
    RequestSlot m_loadSlot, m_silentSlot, m_openSlot;
};
