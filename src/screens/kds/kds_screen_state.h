#pragma once
// The kitchen's ticket board: every open ticket of the branch by station, with a live timer and a
// service-level bar on each card and one button that moves a ticket on.
//
// It loads when its view is up and again, silently, after the order events of the shared real-time
// connection (debounced: 350 ms of quiet, at most 2 s). Once a load has succeeded the board never
// goes back to the spinner or the error view: later failures keep the tickets shown. A one-second
// clock refreshes the timers and the stations' counts. Nothing is sent or applied once it is closed.
#include "kds_station_list_model.h"
#include "kds_ticket_list_model.h"
#include "models/kds_models.h"
#include "services/socket_service.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "utils/json.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;
class AuthProvider;

// The clock of the timers and the debouncer's time, replaceable by tests.
struct KdsScreenTiming
{
    std::function<QDateTime()> now; // local time; null: the machine's
    Debouncer::Clock clock;
    Debouncer::TimerFactory timers;
};

class KdsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // Loading until a first load succeeds (Failed when the last one failed before that), then Ready.
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The reason of the last failed load, "" when the last load succeeded.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The error view's message, with the reason.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorTextChanged)
    // What the body shows: "loading", "error", "empty" or "grid".
    Q_PROPERTY(QString boardView READ boardView NOTIFY boardViewChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyTitleChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY textsChanged)
    // The selected station's key.
    Q_PROPERTY(QString station READ station NOTIFY stationChanged)
    Q_PROPERTY(KdsStationListModel *stations READ stations CONSTANT)
    Q_PROPERTY(KdsTicketListModel *tickets READ tickets CONSTANT)
    // The module top bar; null in tests without one.
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    KdsScreenState(ApiService &api, AuthProvider &session, AppShell &shell, SocketService &socket,
                   KdsScreenTiming timing = {}, TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~KdsScreenState() override;

    // The events that reload the board.
    static const QStringList &reloadEvents();

    QString title() const;
    LoadStatus::Value status() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    QString boardView() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QString station() const { return m_station; }
    KdsStationListModel *stations() { return &m_stations; }
    KdsTicketListModel *tickets() { return &m_visible; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }

    // Read by tests.
    const QList<KdsTicket> &allTickets() const { return m_tickets; }
    QDateTime now() const { return m_now; }
    bool loaded() const { return m_loaded; }
    bool isClosed() const { return m_closed; }

    // After the first frame: the socket, its listener and the first load.
    Q_INVOKABLE void start();
    // The screen goes: the clock stops, pending reloads are dropped, the listener is removed.
    void close();
    Q_INVOKABLE void selectStation(const QString &key);
    // "Thử lại", and pulling the grid down: a load that shows the spinner until a first success.
    Q_INVOKABLE void reload();
    // A card's button: `action` as the card showed it (a status, or "dismiss").
    Q_INVOKABLE void act(const QString &ticketId, const QString &action);

    // The real-time listener.
    void onSocketEvent(const QString &event, const Json &payload);
    // The one-second clock's tick.
    void tick();

    QCoro::Task<> load(bool silent);

signals:
    void textsChanged();
    void statusChanged();
    void errorTextChanged();
    void boardViewChanged();
    void emptyTitleChanged();
    void stationChanged();
    // A load ended, either way.
    void loadFinished();
    // A silent reload started.
    void silentReloadStarted();
    // A card's request ended, either way.
    void actionFinished();

private:
    QCoro::Task<> runAction(QString ticketId, QString action, QString shownStatus);
    void rebuild();
    void notifyBoard();

    ApiService &m_api;
    AuthProvider &m_session;
    AppShell &m_shell;
    SocketService &m_socket;
    TilloraModuleTopBarState *m_topBar;
    std::function<QDateTime()> m_clock;
    Debouncer m_debouncer;
    QTimer m_ticker;
    KdsStationListModel m_stations;
    KdsTicketListModel m_visible;

    QList<KdsTicket> m_tickets;
    QString m_station = QStringLiteral("all");
    bool m_loading = true;
    bool m_loaded = false;
    std::optional<QString> m_error;
    QDateTime m_now;
    bool m_started = false;
    bool m_closed = false;
    std::optional<SocketService::ListenerHandle> m_listener;
    QSet<QString> m_acting; // tickets whose request is on its way
    RequestSlot m_loadSlot;

    LoadStatus::Value m_shownStatus = LoadStatus::Loading;
    QString m_shownView;
};
