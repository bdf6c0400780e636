/*
 * Runs the table flows as coroutines that alternate between dialogs, server calls and floor
 * reloads. run() and resetTable() only launch them; the outcome reaches the user as a toast. After
 * an await, a flow tests its own copy of the lifetime ticket before touching members, because the
 * object or the screen may have gone meanwhile. Move, merge and split share m_running, save the
 * order first, and note when their request goes out, so that a later failure knows whether the
 * bill must be read back. Clearing a table can lead on into the refund flow.
 */
#include "table_operations.h"

#include "api_client.h"
#include "bill_actions.h"
#include "bill_pane_state.h"
#include "l10n.h"
#include "pos_screen_state.h"
#include "pos_table_rules.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/launch.h"
#include "table_operations_refund_dialog.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"
#include "ui/app_shell.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

namespace {

// The failure's text for a toast, its first "Exception: " removed.
QString tableOpsErrorText(const std::exception &e)
{
    // For an API failure the exception's message field is used rather than what().
    const auto *api = dynamic_cast<const ApiException *>(&e);
    return BillPaneState::cleanError(api ? api->message : QString::fromUtf8(e.what()));
}

// Marks one move, merge or split as running for as long as its flow lives.
class TableOpRun
{
public:
    // The flag belongs to TableOperations, while this guard lives in the coroutine frame and may
    // outlast it. The ticket tells the destructor whether the reference may still be written.
    TableOpRun(bool &flag, RequestSlot::Ticket alive) : m_flag(flag), m_alive(std::move(alive)) { m_flag = true; }
    ~TableOpRun()
    {
        if (m_alive)
            m_flag = false;
    }
    TableOpRun(const TableOpRun &) = delete;
    TableOpRun &operator=(const TableOpRun &) = delete;

private:
    bool &m_flag;
    RequestSlot::Ticket m_alive;
};

// Returns a copy, so the result stays valid when the floor list is reloaded.
std::optional<TableModel> floorTable(const QList<TableModel> &tables, const QString &id)
{
    for (const TableModel &table : tables) {
        if (table.id == id)
            return table;
    }
    return std::nullopt;
}

} // namespace

TableOperations::TableOperations(PosScreenState &screen, PosProvider &pos, ApiServicePosApi &api, AppShell &shell,
                                 BillActions &billActions, QObject *parent)
    : QObject(parent),
      m_screen(screen),
      m_pos(pos),
      m_api(api),
      m_shell(shell),
      m_billActions(billActions),
      m_alive(m_lifetime.begin(this))
{
}

TableOperations::~TableOperations() = default;

// Reads members, so a resumed coroutine must test its local ticket before calling this.
bool TableOperations::open() const { return m_alive && !m_screen.isClosed(); }

void TableOperations::toast(const QString &text, bool isError)
{
    if (open())
        m_shell.messenger().toast(text, isError);
}

bool TableOperations::isPaymentRecorded(const QString &errorText)
{
    // A case-sensitive substring match: this phrase alone decides whether a refused clear goes on
    // to the refund dialog.
    return errorText.contains(QStringLiteral("đã ghi nhận"));
}

bool TableOperations::run(const QString &action)
{
    if (action == QLatin1String("moveTable"))
        launch(moveTable());
    else if (action == QLatin1String("mergeTable"))
        launch(mergeTable());
    else if (action == QLatin1String("splitBill"))
        launch(splitBill());
    else
        return false;
    // True means the name was recognised and the flow launched, not that it has finished or
    // succeeded.
    return true;
}

// An id that is no longer on the floor does nothing. The flow receives its own copy of the table.
void TableOperations::resetTable(const QString &tableId)
{
    for (const TableModel &table : m_pos.tables()) {
        if (table.id == tableId) {
            launch(confirmResetTable(table));
            return;
        }
    }
}

// ---- Clear, and refund and clear

QCoro::Task<> TableOperations::confirmResetTable(TableModel table)
{
    // This copy lives in the coroutine frame, so it can be tested even after the object is
    // destroyed.
    const auto alive = m_alive;
    const bool inUse = !PosTables::isFree(table);
    const QString code = table.code;
    const QString title = t(QStringLiteral("Dọn sạch bàn %1?")).arg(code);
    const QString message = inUse
        ? t(QStringLiteral("Toàn bộ món đang có ở bàn %1 sẽ bị huỷ và bàn trở về trống. Chỉ dùng khi bàn bị kẹt trạng thái. Thao tác này không lấy lại được.")).arg(code)
        : t(QStringLiteral("Bàn %1 đang trống. Dọn lại để chắc chắn không còn dữ liệu treo?")).arg(code);
    auto asked = m_shell.dialogs().ask(
        ConfirmDialogState::request(title, message, t(QStringLiteral("Xóa bàn")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await asked;
    // A dialog closed without an answer yields no value and counts as a refusal.
    if (!alive || !open() || !sure || !*sure)
        co_return;
    // Carried out of the try block because C++ forbids co_await inside a catch handler, and the
    // refund flow below has to be awaited.
    QString failure;
    try {
        auto reset = m_api.resetTable(table.id);
        co_await reset;
        if (!alive || !open())
            co_return;
        // The open bill stays on screen: only the floor is read again.
        auto floor = m_pos.loadFloor();
        co_await floor;
        // toast() checks for a closed screen itself; only the object's lifetime must be tested
        // here.
        if (alive)
            toast(t(QStringLiteral("Đã dọn sạch bàn %1.")).arg(code));
        co_return;
    } catch (const ApiException &e) {
        failure = BillPaneState::cleanError(e.message);
    }
    if (!alive || !open())
        co_return;
    // The refusal is not shown as a toast in this case; its text goes into the refund dialog
    // instead.
    if (isPaymentRecorded(failure)) {
        auto refund = refundAndResetTable(table, failure);
        co_await refund;
        co_return;
    }
    toast(t(QStringLiteral("Không dọn được bàn: ")) + t(failure), true);
}

QCoro::Task<> TableOperations::refundAndResetTable(TableModel table, QString serverMessage)
{
    const auto alive = m_alive;
    const QString code = table.code;
    auto asked = m_shell.dialogs().ask(RefundResetDialogState::request(code, serverMessage));
    const std::optional<QString> reason = co_await asked;
    if (!alive || !open() || !reason)
        co_return;
    // The dialog has already trimmed the reason, so "  ab  " arrives as 2 characters and is
    // refused before a PIN is requested.
    if (reason->size() < 3) {
        toast(t(QStringLiteral("Nhập lý do hoàn tiền trước khi dọn bàn.")), true);
        co_return;
    }
    // Asked whatever the user may do: money leaves the drawer.
    const QString pinMessage = t(QStringLiteral("Hoàn tiền %1 và dọn bàn: %2")).arg(code, *reason);
    auto askedPin = requestManagerPin(m_shell, pinMessage);
    std::optional<QString> pin = co_await askedPin;
    if (pin)
        pin = pin->trimmed();
    // A PIN made only of spaces is empty after trimming and ends the flow silently, like a
    // cancelled prompt.
    if (!alive || !open() || !pin || pin->isEmpty())
        co_return;
    try {
        auto refund = m_api.refundAndResetTable(table.id, *pin, *reason);
        co_await refund;
        if (!alive || !open())
            co_return;
        auto floor = m_pos.loadFloor();
        co_await floor;
        if (alive)
            toast(t(QStringLiteral("Đã hoàn tiền và dọn bàn %1.")).arg(code));
    } catch (const ApiException &e) {
        if (alive)
            toast(t(QStringLiteral("Không hoàn tiền được: ")) + t(BillPaneState::cleanError(e.message)), true);
    }
}

// ---- Move and merge

QCoro::Task<> TableOperations::moveTable()
{
    auto moving = moveOrMerge(false);
    co_await moving;
}

QCoro::Task<> TableOperations::mergeTable()
{
    auto merging = moveOrMerge(true);
    co_await merging;
}

QCoro::Task<> TableOperations::moveOrMerge(bool merge)
{
    const auto alive = m_alive;
    const auto &selected = m_pos.selectedTable();
    // m_running must be tested before the guard below is made; otherwise a second flow's guard
    // would clear the flag while the first is still working.
    if (m_running || !selected || m_pos.cartCount() == 0)
        co_return;
    const TableOpRun running(m_running, alive);
    // Copied before the first await, since the provider's selection can change while the flow is
    // suspended.
    const TableModel table = *selected;
    std::optional<QString> sentTo; // the target, once the request went out
    const QString failedPrefix =
        merge ? t(QStringLiteral("Không gộp được bàn: ")) : t(QStringLiteral("Không chuyển được bàn: "));
    QString failure;
    try {
        // The server must hold every line before the bill changes table.
        auto saving = m_pos.submitOrder();
        co_await saving;
        if (!alive || !open())
            co_return;
        QList<TableModel> candidates;
        for (const TableModel &other : m_pos.tables()) {
            // For a merge this keeps tables that are not free; for a move it keeps the free ones.
            // The bill's own table is left out of both.
            if (other.id != table.id && PosTables::isFree(other) != merge)
                candidates.append(other);
        }
        const QString title = merge ? t(QStringLiteral("Gộp bàn %1 vào")).arg(table.code)
                                    : t(QStringLiteral("Chuyển bàn %1 sang")).arg(table.code);
        auto asked = m_shell.dialogs().ask(TablePickerDialogState::request(title, candidates, merge));
        const std::optional<QString> chosen = co_await asked;
        if (!alive || !open() || !chosen)
            co_return;
        // Starts as the id, so the toast still names something if no candidate matches.
        QString chosenCode = *chosen;
        for (const TableModel &candidate : candidates) {
            if (candidate.id == *chosen)
                chosenCode = candidate.code;
        }
        // Set before the call, not after: a request whose answer is lost may still have moved the
        // bill, and only sentTo makes the failure path read it back.
        sentTo = *chosen;
        if (merge) {
            auto merging = m_pos.mergeSelectedTable(*chosen);
            co_await merging;
        } else {
            auto moving = m_pos.moveSelectedTable(*chosen);
            co_await moving;
        }
        if (!alive || !open())
            co_return;
        toast(merge ? t(QStringLiteral("Đã gộp bàn %1 vào %2.")).arg(table.code, chosenCode)
                    : t(QStringLiteral("Đã chuyển bàn %1 sang %2.")).arg(table.code, chosenCode));
        co_return;
    } catch (const std::exception &e) {
        // Failures while saving the order or picking a table arrive here too. sentTo is then
        // empty, so they end with the toast alone.
        failure = failedPrefix + t(tableOpsErrorText(e));
    }
    if (!alive)
        co_return;
    toast(failure, true);
    if (sentTo && open()) {
        auto reading = readBack(table, *sentTo);
        co_await reading;
    }
}

QCoro::Task<> TableOperations::readBack(TableModel table, QString targetId)
{
    const auto alive = m_alive;
    auto floor = m_pos.loadFloor();
    co_await floor;
    if (!alive || !open())
        co_return;
    // Looked up again after the await: if the user opened another table during the reload,
    // replacing it would take them away from their work.
    const auto &selected = m_pos.selectedTable();
    if (!selected || selected->id != table.id)
        co_return;
    const std::optional<TableModel> here = floorTable(m_pos.tables(), table.id);
    const std::optional<TableModel> there = floorTable(m_pos.tables(), targetId);
    try {
        // The order id is tested for presence first, so that two missing ids do not pass as the
        // same order.
        if (here && here->orderId && here->orderId == m_pos.activeOrderId()) {
            // Still this table's order (a split may have taken lines off it): read it again.
            auto reading = m_pos.reloadActiveOrder();
            co_await reading;
        } else if (here && !here->orderId && there && there->orderId) {
            // The bill left the table: the move or merge went through.
            auto opening = m_pos.selectTable(*there);
            co_await opening;
        } else {
            // Covers the remaining cases: the table holds a different order, neither table has
            // one, or it left the floor list, where the copy taken earlier is opened.
            auto opening = m_pos.selectTable(here.value_or(table));
            co_await opening;
        }
    } catch (const std::exception &) {
        // The bill stays as it was; the failure is already shown.
    }
}

// ---- Split

QCoro::Task<> TableOperations::splitBill()
{
    const auto alive = m_alive;
    const auto &selected = m_pos.selectedTable();
    // A split needs at least one line to leave and one to stay.
    if (m_running || !selected || m_pos.cartCount() < 2)
        co_return;
    const TableOpRun running(m_running, alive);
    const TableModel table = *selected;
    const QString code = table.code;
    bool sent = false;
    QString failure;
    try {
        auto saving = m_pos.submitOrder();
        co_await saving;
        if (!alive || !open())
            co_return;
        QList<CartItemPtr> saved;
        // Only persisted lines are offered. The count is tested again below because the cart count
        // checked earlier may have included lines that are not persisted.
        for (const CartItemPtr &line : m_pos.cart()) {
            if (line->persisted())
                saved.append(line);
        }
        if (saved.size() < 2)
            co_return;
        auto asked = m_shell.dialogs().ask(SplitItemsDialogState::request(code, saved));
        const std::optional<QStringList> ids = co_await asked;
        if (!alive || !open() || !ids || ids->isEmpty())
            co_return;
        // Marks the window in which the split's outcome is unknown. A failure inside it triggers a
        // read back; before it nothing was requested, and after it the split is known to have
        // succeeded.
        sent = true;
        auto splitting = m_pos.splitActiveOrder(*ids);
        co_await splitting;
        sent = false; // the split went through: what fails from here is the checkout
        if (!alive || !open())
            co_return;
        // The split-off order is the open bill now: straight to its checkout, without the opening checks.
        auto shown = m_billActions.showCheckout();
        const std::optional<Json> result = co_await shown;
        if (!alive || !open())
            co_return;
        // The result is handed over even when it is empty, leaving afterCheckout() to deal with a
        // checkout that returned nothing.
        auto after = m_billActions.afterCheckout(result);
        co_await after;
        co_return;
    } catch (const std::exception &e) {
        failure = t(QStringLiteral("Không tách được bill: ")) + t(tableOpsErrorText(e));
    }
    if (!alive)
        co_return;
    toast(failure, true);
    if (sent && open()) {
        // A split has no target table, so the table's own id is passed. Both lookups then find the
        // same row, and the "bill left the table" branch cannot apply.
        auto reading = readBack(table, table.id);
        co_await reading;
    }
}
