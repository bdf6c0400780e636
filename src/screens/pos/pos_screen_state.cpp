/*
 * Runs the table-service screen: provider signals and socket events come in, change signals for
 * the view and new loads go out. The constructor wires panes, providers and dialogs together and
 * takes a first reading of shift, bill and floor, while the loads and the socket wait for start().
 * From then on socket events set stale marks and schedule one debounced reload, which launches
 * what the marks ask for. Coroutines with work left after a wait first check that the screen is
 * still there, and m_closed turns late events away once close() has run. Leaving goes through
 * goBack(), which lets an outstanding save end before navigating.
 */
#include "pos_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/session_services.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "screens/menu_picker/menu_picker_state.h"
#include "screens/shift/shift_dialog_state.h"
#include "pending_orders_dialog_state.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/frame/tillora_module_top_bar_state.h"
#include "utils/json_read.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

const QString kVouchersUpdated = QStringLiteral("vouchers:updated");

// Events that always reload the floor.
const QSet<QString> &reloadEvents()
{
    static const QSet<QString> events{
        QStringLiteral("order:pending"), QStringLiteral("staff:call"),   QStringLiteral("order:new"),
        QStringLiteral("order:updated"), QStringLiteral("order:item"),   QStringLiteral("table:updated"),
        QStringLiteral("payment:done"),  QStringLiteral("shift:updated"), kVouchersUpdated,
    };
    return events;
}

// The order an event is about: "order_id", else the "id" of an order event.
QString eventOrderId(const QString &event, const Json &payload)
{
    // A payload that is no object names no order. The empty text returned then marks nothing,
    // since the caller compares it only with a non-empty open order.
    if (!payload.is_object())
        return {};
    const QString orderId = jsonValueText(at(payload, "order_id")).trimmed();
    // "order_id" wins for any event, but a bare "id" counts only for "order:" events: {"id": "7"}
    // gives "7" with "order:updated" and nothing with "table:updated", where the id need not be an
    // order's.
    if (!orderId.isEmpty() || !event.startsWith(QLatin1String("order:")))
        return orderId;
    return jsonValueText(at(payload, "id")).trimmed();
}

} // namespace

// The initialisers run in the order the members are declared in the header, so m_billActions must
// stay declared before m_tableOperations, which receives it. The debouncer copies its clock and
// timers out of timing before m_floor is handed holdClock.
PosScreenState::PosScreenState(PosProvider &pos, AuthProvider &session, ApiService &api, AppShell &shell,
                               SocketService &socket, PendingConfirmOpeners &openers, PosScreenTiming timing,
                               TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent),
      m_pos(pos),
      m_session(session),
      m_api(api),
      m_shell(shell),
      m_socket(socket),
      m_openers(openers),
      m_topBar(topBar),
      m_debouncer(std::chrono::milliseconds(350), std::chrono::milliseconds(2000), timing.clock, timing.timers),
      m_floor(pos, std::move(timing.holdClock)),
      m_bill(pos, session, api.pos(), shell),
      m_billActions(*this, pos, api, shell),
      m_tableOperations(*this, pos, api.pos(), shell, m_billActions)
{
    if (m_topBar) {
        m_topBar->setParent(this);
        // The brand leaves the screen: only once the saves still out have ended (or the cashier says so).
        m_topBar->setOnBrand([this] { goBack(); });
    }
    // holdClock may already be moved from here. The picker's copy is used only for clock and
    // timers, so do not read holdClock from it.
    m_pickerTiming = timing;
    connect(&m_bill, &BillPaneState::addItemsRequested, this, &PosScreenState::showMenuPicker);
    m_openerHandle = m_openers.setPendingConfirmOpener([this] { openPendingConfirm(); });

    connect(&session, &AuthProvider::changed, this, &PosScreenState::branchNameChanged);
    connect(&pos, &PosProvider::shiftChanged, this, [this] {
        // Only the presence of a shift matters: when an open shift is merely read again, both
        // sides are true and no signal goes out.
        if (m_pos.currentShift().has_value() == m_shiftOpen)
            return;
        m_shiftOpen = !m_shiftOpen;
        emit shiftChanged();
    });
    // The body changes its layout only when a bill opens or closes, not with every refresh of it.
    m_tableSelected = pos.selectedTable().has_value();
    m_shiftOpen = pos.currentShift().has_value();
    connect(&pos, &PosProvider::selectedTableChanged, this, [this] {
        if (m_pos.selectedTable().has_value() == m_tableSelected)
            return;
        m_tableSelected = !m_tableSelected;
        emit tableSelectedChanged();
    });
    const auto countOpenTables = [this] {
        const auto &tables = m_pos.tables();
        const int open = int(std::count_if(tables.cbegin(), tables.cend(),
                                           [](const TableModel &t) { return !PosTables::isFree(t); }));
        // The text shows only the number, so one table freed while another is taken (5 stays 5)
        // emits nothing.
        if (open != m_openCount) {
            m_openCount = open;
            emit openTablesTextChanged();
        }
    };
    connect(&pos, &PosProvider::floorChanged, this, countOpenTables);
    // The floor as already loaded counts too: a reload that fails changes nothing to count again.
    countOpenTables();
    // Lines the server refused to save left the cart: the error notice says which.
    connect(&pos, &PosProvider::linesNotSaved, this, [this](const QString &title, const QString &body) {
        AppBanner banner;
        banner.title = title;
        banner.body = body;
        banner.isError = true;
        m_shell.messenger().show(banner);
    });
    connect(&m_floor, &FloorMapState::emptyFloorTapped, this, &PosScreenState::closeBill);
    // The hold is passed on through the screen's own signal, which the handler below and outside
    // listeners can both connect to.
    connect(&m_floor, &FloorMapState::tableHeld, this, &PosScreenState::resetTableRequested);
    connect(&m_bill, &BillPaneState::closeRequested, this, &PosScreenState::closeBill);
    // The bill's actions and the table operations.
    connect(&m_bill, &BillPaneState::actionRequested, this, [this](const QString &action) {
        // The bill actions get the first try. Only an action for which they return false goes on
        // to the table operations.
        if (!m_closed && !m_billActions.run(action))
            m_tableOperations.run(action);
    });
    connect(&m_bill, &BillPaneState::lineVoucherRequested, this, [this](CartItemPtr line) {
        if (!m_closed)
            launch(m_billActions.pickLineVoucher(std::move(line)));
    });
    connect(this, &PosScreenState::resetTableRequested, this, [this](const QString &tableId) {
        if (!m_closed)
            m_tableOperations.resetTable(tableId);
    });
    // These three signals cover the translated texts: historyLabel is notified by titleChanged,
    // and shiftLabel by shiftChanged.
    onLanguageChanged(this, [this] {
        emit titleChanged();
        emit shiftChanged();
        emit openTablesTextChanged();
    });
}

// Closing here as well takes back the listener and the opener, whose lambdas hold this, while the
// members still exist. After an explicit close() the call does nothing.
PosScreenState::~PosScreenState() { close(); }

void PosScreenState::start()
{
    // Runs once per screen; a second call would add a second listener, while m_listener can hold
    // only one id for close() to remove.
    if (m_started || m_closed)
        return;
    m_started = true;
    // None awaited: each load keeps what it had when it fails.
    launch(m_pos.loadFloor());
    launch(m_pos.loadMenu());
    launch(m_pos.loadShift());
    launch(m_pos.loadOperationsConfig());
    launch(m_pos.loadActiveVouchers());
    m_socket.connect(m_session.serverUrl(), m_session.branchId(), m_session.token().value_or(QString()));
    m_listener = m_socket.addListener([this](const QString &event, const Json &payload) { onSocketEvent(event, payload); });
    launch(loadPendingCount());
    emit started();
}

void PosScreenState::close()
{
    if (m_closed)
        return;
    // Set before the teardown, so that a callback fired by one of the steps below already finds
    // the screen closed and returns.
    m_closed = true;
    m_openers.releasePendingConfirmOpener(m_openerHandle);
    m_debouncer.dispose();
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    m_pendingSlot.cancel();
    // The picker is closed but not deleted here; it is a child of this object and goes with it.
    if (m_menuPicker)
        m_menuPicker->close();
}

// ---- Live updates

void PosScreenState::onSocketEvent(const QString &event, const Json &payload)
{
    if (m_closed)
        return;
    const std::optional<QString> &openOrder = m_pos.activeOrderId();
    // The mark alone schedules nothing: the event must still pass the checks below, otherwise the
    // bill is read with the next reload that runs.
    if (openOrder && !openOrder->isEmpty() && eventOrderId(event, payload) == *openOrder)
        m_billStale = true;
    if (event == QLatin1String("menu:updated")) {
        m_menuStale = true;
    } else if (event == QLatin1String("settings:updated")) {
        m_configStale = true;
    } else if (event == SocketService::kReconnected) {
        m_menuStale = true;
        m_configStale = true;
    } else if (event == kVouchersUpdated) {
        // Kept as a mark: an order event right after must not swallow the voucher reload.
        m_vouchersStale = true;
    } else if (!reloadEvents().contains(event) && !m_menuStale && !m_configStale) {
        // Reached by an event outside the list when neither the menu nor the configuration is
        // marked. With one of those marks set, even an unknown event goes on to the debouncer.
        return;
    }
    // The debouncer's default key: a burst gives one reload, the newest replacing the scheduled one.
    m_debouncer.call([this] { runReload(); });
}

// "menu:updated" followed at once by "vouchers:updated" ends here as one run that reports floor,
// shift, menu, vouchers and pending. The loads are launched without waiting, so reloaded() tells
// what was started, not what has arrived.
void PosScreenState::runReload()
{
    if (m_closed)
        return;
    QStringList loads{QStringLiteral("floor"), QStringLiteral("shift")};
    launch(m_pos.loadFloor());
    launch(m_pos.loadShift());
    if (m_menuStale) {
        loads << QStringLiteral("menu");
        launch(m_pos.loadMenu());
    }
    if (m_configStale) {
        loads << QStringLiteral("config");
        launch(m_pos.loadOperationsConfig());
    }
    if (m_vouchersStale) {
        loads << QStringLiteral("vouchers");
        launch(m_pos.loadActiveVouchers());
    }
    if (m_billStale) {
        loads << QStringLiteral("bill");
        launch(refreshBill());
    }
    // Cleared as the loads go out rather than when they end, so an event that arrives while they
    // run sets its mark anew and gets its own reload.
    m_menuStale = false;
    m_configStale = false;
    m_vouchersStale = false;
    m_billStale = false;
    loads << QStringLiteral("pending");
    launch(loadPendingCount());
    emit reloaded(loads);
}

QCoro::Task<> PosScreenState::refreshBill()
{
    const auto ticket = m_billSlot.begin(this);
    try {
        auto reading = m_pos.refreshActiveOrder();
        co_await reading;
    } catch (const std::exception &) {
        // The next event or opening of the bill reads it again; the floor already shows the change.
    }
}

QCoro::Task<> PosScreenState::loadPendingCount()
{
    const auto ticket = m_pendingSlot.begin(this);
    try {
        const Json rows = co_await m_api.printing().getPendingConfirmations();
        // The ticket is tested before m_closed, so a dropped ticket ends the coroutine without
        // reading a member of the screen.
        if (!ticket || m_closed)
            co_return;
        setPendingOrders(rows);
    } catch (const ApiException &) {
        // The badge keeps its count; nothing is shown.
    }
}

// Rows for tables T2, T2, T10 and "—" give a count of 4 but only the codes T10 and T2: repeated
// tables merge, and an order without a table still counts. Anything but an array clears the marks
// and gives 0.
void PosScreenState::setPendingOrders(const Json &rows)
{
    QSet<QString> ids;
    QSet<QString> codes;
    if (rows.is_array()) {
        for (const Json &row : rows) {
            const QString id = jsonValueText(at(row, "table_id")).trimmed();
            // "—" stands for an order without a table.
            QString code = jsonValueText(at(row, "table_code")).trimmed();
            if (code == QStringLiteral("—"))
                code.clear();
            if (!id.isEmpty())
                ids.insert(id);
            if (!code.isEmpty())
                codes.insert(code);
        }
    }
    m_floor.setGuestOrderTables(ids, codes);
    QStringList shown(codes.cbegin(), codes.cend());
    // A set has no fixed order, so without sorting the same codes could look changed in the
    // comparison below. The order is that of text: T10 comes before T2.
    shown.sort();
    const bool tablesChanged = shown != m_guestOrderTables;
    m_guestOrderTables = shown;
    const int count = rows.is_array() ? int(rows.size()) : 0;
    // Count and table list share one signal, and setPendingCount() stays silent on an equal count.
    // When an order for T1 gives way to one for T2, the count stays 1 and the signal has to come
    // from here. When the count changes too, its signal serves both.
    if (count == m_pendingCount && tablesChanged) {
        emit pendingCountChanged();
        return;
    }
    setPendingCount(count);
}

void PosScreenState::setPendingCount(int count)
{
    if (m_pendingCount == count)
        return;
    m_pendingCount = count;
    emit pendingCountChanged();
}

// ---- Top bar

QString PosScreenState::branchName() const { return m_session.selectedBranchName(); }

QString PosScreenState::title() const { return t(QStringLiteral("POS Cashier")); }

QString PosScreenState::historyLabel() const { return t(QStringLiteral("Lịch sử")); }

// The wording depends on the top bar's width as well as on the shift, which is why setWidth() also
// emits shiftChanged when compact flips.
QString PosScreenState::shiftLabel() const
{
    if (m_compact)
        return shiftOpen() ? t(QStringLiteral("Ca mở")) : t(QStringLiteral("Ca đóng"));
    return shiftOpen() ? t(QStringLiteral("Ca: đang mở")) : t(QStringLiteral("Ca: chưa mở"));
}

QString PosScreenState::openTablesText() const { return QString::number(m_openCount) + u' ' + t(QStringLiteral("BÀN MỞ")); }

void PosScreenState::openPendingConfirm()
{
    if (m_closed)
        return;
    emit pendingConfirmRequested();
    launch(openPendingConfirmDialog());
}

QCoro::Task<> PosScreenState::openPendingConfirmDialog()
{
    const QPointer<PosScreenState> self(this);
    auto asking = m_shell.dialogs().ask(PendingOrdersDialogState::request(m_api.printing(), m_shell));
    const std::optional<bool> handled = co_await asking;
    // self is tested first: m_closed may be read only while the object still exists.
    if (!self || m_closed)
        co_return;
    // "Đóng" (false) leaves the reload to the next real-time event.
    if (!handled || *handled) {
        launch(m_pos.loadFloor());
        launch(loadPendingCount());
    }
}

void PosScreenState::openShiftDialog()
{
    // One shift dialog at a time, also across the selling screens.
    launch(ShiftDialogState::show(m_shell, m_pos, m_session));
}

bool PosScreenState::shiftOpen() const { return m_shiftOpen; }

void PosScreenState::openOrderHistory() { emit orderHistoryRequested(); }

void PosScreenState::goBack() { launch(leave()); }

QCoro::Task<> PosScreenState::leave()
{
    // A second press while the save or the question is still out is ignored, so there is one save
    // and one dialog at a time.
    if (m_leaving || m_closed)
        co_return;
    const QPointer<PosScreenState> self(this);
    m_leaving = true;
    bool unsaved = false;
    for (const CartItemPtr &line : m_pos.cart())
        unsaved = unsaved || !line->persisted();
    QString failure;
    // A running submit is waited for even when no line is unsaved. Without a selected table the
    // screen leaves straight away.
    if (m_pos.selectedTable() && (unsaved || m_pos.isSubmitting())) {
        // A save still out must end here, where its failure can be shown, not after the sign-out.
        try {
            auto saving = m_pos.submitOrder();
            co_await saving;
        } catch (const ApiException &e) {
            failure = e.message;
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self || m_closed)
            co_return;
    }
    if (!failure.isEmpty()) {
        auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Còn món chưa lưu")),
            t(QStringLiteral("Không lưu được đơn: %1")).arg(BillPaneState::cleanError(failure)) + QStringLiteral("\n")
                + t(QStringLiteral("Các món chưa lưu vẫn nằm trên bill của bàn, chưa gửi lên máy chủ. Vẫn rời màn hình?")),
            t(QStringLiteral("Vẫn rời đi")), t(QStringLiteral("Ở lại")), true));
        const std::optional<bool> sure = co_await asking;
        if (!self || m_closed)
            co_return;
        // Reset before the answer is looked at, so that staying makes the back button work again.
        // A dialog dismissed without an answer counts as staying.
        m_leaving = false;
        if (!sure || !*sure)
            co_return;
    }
    m_leaving = false;
    // Kept last, because navigating back may take the screen away; no member is read afterwards.
    m_shell.navigator().back();
}

// ---- Body

double PosScreenState::billPaneWidthFor(double width)
{
    // A width of 1400 gives 469, 1000 gives 335 raised to 380, and 2000 gives 670 cut to 632.
    const double preferred = std::clamp(width * 0.335, 380.0, 632.0);
    const double upper = std::min(720.0, width - 360);
    // The floor of 360 is applied last and wins over the upper bound: at 700 the bound is 340, yet
    // the pane gets 360.
    return std::max(360.0, std::min(preferred, upper));
}

double PosScreenState::billPaneWidth() const { return billPaneWidthFor(m_width); }

void PosScreenState::setWidth(double width)
{
    const bool narrow = width < kNarrowBelow;
    const bool compact = width < kCompactTopBarBelow;
    // qFuzzyCompare does not work against zero, and m_width starts at 0, hence the + 1 on both
    // sides. The flags are compared too, because a first setWidth(0) leaves the width equal but
    // turns narrow on.
    const bool changed = !qFuzzyCompare(width + 1, m_width + 1) || narrow != m_narrow || compact != m_compact;
    const bool labels = compact != m_compact;
    m_width = width;
    m_narrow = narrow;
    m_compact = compact;
    if (changed)
        emit layoutChanged();
    if (labels)
        emit shiftChanged();
}

bool PosScreenState::tableSelected() const { return m_tableSelected; }

void PosScreenState::setMenuPickerOpen(bool open)
{
    if (!open && m_menuPicker) {
        // The panel lets go of the state first, then the state goes.
        MenuPickerState *old = m_menuPicker;
        old->close();
        m_menuPicker = nullptr;
        emit menuPickerChanged();
        // Deletion is deferred because the picker's own closeRequested signal can lead here, and
        // deleting the sender at once would destroy it in the middle of its emit.
        old->deleteLater();
    }
    if (m_menuPickerOpen == open)
        return;
    m_menuPickerOpen = open;
    emit menuPickerOpenChanged();
}

// When a picker is already open, menuPickerOpen stays true and only menuPickerChanged tells the
// view to switch to the new state.
void PosScreenState::showMenuPicker(bool retail, const QString &title)
{
    if (m_closed)
        return;
    MenuPickerState *old = m_menuPicker;
    if (old)
        old->close();
    MenuPickerTiming timing{m_pickerTiming.clock, m_pickerTiming.timers};
    m_menuPicker = new MenuPickerState(m_pos, m_session, m_api, m_shell, retail, title, std::move(timing), this);
    connect(m_menuPicker, &MenuPickerState::closeRequested, this, &PosScreenState::closeMenuPicker);
    emit menuPickerChanged();
    // Released only after the signal, so the view has been told of the new picker before the old
    // one goes.
    if (old)
        old->deleteLater();
    setMenuPickerOpen(true);
}

QObject *PosScreenState::menuPickerObject() const { return m_menuPicker; }

// m_tableSelected is not touched here; it follows when m_pos signals that the selected table has
// changed.
void PosScreenState::closeBill()
{
    setMenuPickerOpen(false);
    launch(m_pos.selectTable(std::nullopt));
}
