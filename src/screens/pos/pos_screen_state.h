#pragma once
// The table-service screen: it starts the order state's loads, turns real-time events into
// debounced reloads, carries the top bar (guests' pending orders, cash shift, history, open tables)
// and lays the floor map and the bill pane out for wide and narrow windows.
//
// Real-time events, after start (the payload is not read):
//   "menu:updated"        marks the menu stale, schedules a reload
//   "settings:updated"    marks the operations configuration stale, schedules a reload
//   "vouchers:updated"    marks the active vouchers stale, schedules a reload
//   "sync:reconnected"    marks the menu and the configuration stale, schedules a reload
//   "order:pending", "staff:call", "order:new", "order:updated", "order:item", "table:updated",
//   "payment:done", "shift:updated"   schedule a reload
//   anything else         schedules a reload while a mark is set, else nothing
// A burst gives one reload (350 ms after the last event, at most 2 s after the first). It loads the
// floor and the shift, and what is marked stale; then the marks clear and the count of guests'
// pending orders is read again. An event that names the open bill's order ("order_id", or "id" of an
// order event) also reads that order again, keeping the lines not saved yet.
#include "bill_actions.h"
#include "bill_pane_state.h"
#include "floor_map_state.h"
#include "table_hold.h"
#include "table_operations.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppShell;
class AuthProvider;
class MenuPickerState;
class PendingConfirmOpeners;
class PosProvider;
class SocketService;

// Clocks and timers, replaceable by tests.
struct PosScreenTiming
{
    Debouncer::Clock clock;
    Debouncer::TimerFactory timers;
    TableHold::Clock holdClock;
};

class PosScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString branchName READ branchName NOTIFY branchNameChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // Guests' orders waiting for confirmation: the bell's badge, shown above 0.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    // The codes of the tables those orders are for (their cards carry a mark), sorted.
    Q_PROPERTY(QStringList guestOrderTables READ guestOrderTables NOTIFY pendingCountChanged)
    Q_PROPERTY(bool shiftOpen READ shiftOpen NOTIFY shiftChanged)
    Q_PROPERTY(QString shiftLabel READ shiftLabel NOTIFY shiftChanged)
    Q_PROPERTY(int shiftMinWidth READ shiftMinWidth NOTIFY shiftChanged)
    // "<n> BÀN MỞ"
    Q_PROPERTY(QString openTablesText READ openTablesText NOTIFY openTablesTextChanged)
    Q_PROPERTY(QString historyLabel READ historyLabel NOTIFY titleChanged)
    // The body lays out narrow (bill under the floor) below 980; the top bar is compact below 1100.
    Q_PROPERTY(bool narrow READ narrow NOTIFY layoutChanged)
    Q_PROPERTY(bool compactTopBar READ compactTopBar NOTIFY layoutChanged)
    Q_PROPERTY(double billPaneWidth READ billPaneWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool tableSelected READ tableSelected NOTIFY tableSelectedChanged)
    // The menu picker panel takes the floor map's place.
    Q_PROPERTY(bool menuPickerOpen READ menuPickerOpen NOTIFY menuPickerOpenChanged)
    // The open picker's state (a MenuPickerState), null while closed; a new one for every opening.
    Q_PROPERTY(QObject *menuPicker READ menuPickerObject NOTIFY menuPickerChanged)
    // The module top bar (branch, live badge, language, clock); null in tests without one.
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    Q_PROPERTY(FloorMapState *floor READ floor CONSTANT)
    Q_PROPERTY(BillPaneState *bill READ bill CONSTANT)
public:
    static constexpr double kNarrowBelow = 980;
    static constexpr double kCompactTopBarBelow = 1100;

    PosScreenState(PosProvider &pos, AuthProvider &session, ApiService &api, AppShell &shell, SocketService &socket,
                   PendingConfirmOpeners &openers, PosScreenTiming timing = {},
                   TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~PosScreenState() override;

    QString branchName() const;
    QString title() const;
    int pendingCount() const { return m_pendingCount; }
    QStringList guestOrderTables() const { return m_guestOrderTables; }
    bool shiftOpen() const;
    QString shiftLabel() const;
    int shiftMinWidth() const { return m_compact ? 0 : 132; }
    QString openTablesText() const;
    QString historyLabel() const;
    bool narrow() const { return m_narrow; }
    bool compactTopBar() const { return m_compact; }
    double billPaneWidth() const;
    bool tableSelected() const;
    bool menuPickerOpen() const { return m_menuPickerOpen; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    FloorMapState *floor() { return &m_floor; }
    BillPaneState *bill() { return &m_bill; }
    BillActions *billActions() { return &m_billActions; }
    TableOperations *tableOperations() { return &m_tableOperations; }
    bool isClosed() const { return m_closed; }

    // The bill pane's default width for the body's width: a third of it within 380..632, kept
    // between 360 and the smaller of 720 and the width less 360.
    static double billPaneWidthFor(double width);

    // The loads, the socket and its listener, the count of pending orders; after the first frame.
    Q_INVOKABLE void start();
    // The screen goes: the listener is removed, pending reloads are dropped, the opener given back.
    void close();
    Q_INVOKABLE void setWidth(double width);
    // A tap on empty floor, and Escape: closes the menu picker, then the bill.
    Q_INVOKABLE void closeBill();
    // Back to the launcher once the saves still out have ended; when one fails, the cashier is asked
    // whether to leave the unsaved lines behind (they stay on the bill, unsaved).
    Q_INVOKABLE void goBack();
    QCoro::Task<> leave();
    Q_INVOKABLE void openPendingConfirm();
    Q_INVOKABLE void openShiftDialog();
    Q_INVOKABLE void openOrderHistory();
    void setMenuPickerOpen(bool open);
    // Opens the picker in its menu or retail form (a fresh one, also when one is open); the bill
    // pane's "add" buttons call it.
    void showMenuPicker(bool retail, const QString &title);
    void closeMenuPicker() { setMenuPickerOpen(false); }
    MenuPickerState *menuPicker() const { return m_menuPicker; }
    QObject *menuPickerObject() const;
    // The guests' pending orders; when it closes with true or with nothing, the floor and the count
    // load again.
    QCoro::Task<> openPendingConfirmDialog();
    void setPendingCount(int count);
    // The guests' pending orders as read: their count and the tables they are for.
    void setPendingOrders(const Json &rows);

    // The real-time event handler (the socket's listener calls it).
    void onSocketEvent(const QString &event, const Json &payload = Json());
    QCoro::Task<> loadPendingCount();

signals:
    // start() ran: the screen is on show (the customer display mirrors the sale again).
    void started();
    void branchNameChanged();
    void titleChanged();
    void pendingCountChanged();
    void shiftChanged();
    void openTablesTextChanged();
    void layoutChanged();
    void tableSelectedChanged();
    void menuPickerOpenChanged();
    void menuPickerChanged();
    // Where the dialogs of the other parts of the screen attach: the guests' pending orders, the
    // sales history, and clearing a held table.
    void pendingConfirmRequested();
    void orderHistoryRequested();
    void resetTableRequested(const QString &tableId);
    // One debounced reload ran: what it loaded ("floor", "shift", "menu", "config", "vouchers",
    // "pending"), for tests and diagnostics.
    void reloaded(const QStringList &loads);

private:
    void runReload();
    QCoro::Task<> refreshBill();

    PosProvider &m_pos;
    AuthProvider &m_session;
    ApiService &m_api;
    AppShell &m_shell;
    SocketService &m_socket;
    PendingConfirmOpeners &m_openers;
    TilloraModuleTopBarState *m_topBar;
    Debouncer m_debouncer;
    FloorMapState m_floor;
    BillPaneState m_bill;
    BillActions m_billActions;
    TableOperations m_tableOperations;

    std::optional<quint64> m_listener;
    quint64 m_openerHandle = 0;
    bool m_started = false;
    bool m_closed = false;
    bool m_menuStale = false;
    bool m_configStale = false;
    bool m_vouchersStale = false;
    bool m_billStale = false;
    bool m_leaving = false;
    int m_pendingCount = 0;
    QStringList m_guestOrderTables;
    bool m_menuPickerOpen = false;
    double m_width = 0;
    bool m_narrow = false;
    bool m_compact = false;
    int m_openCount = 0;
    bool m_tableSelected = false;
    bool m_shiftOpen = false; // the shift button is rebuilt only when this changes
    RequestSlot m_pendingSlot;
    RequestSlot m_billSlot;
    MenuPickerState *m_menuPicker = nullptr;
    PosScreenTiming m_pickerTiming;
};
