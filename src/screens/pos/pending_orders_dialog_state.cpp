/*
 * Lets staff confirm or reject the items guests ordered themselves. load fetches the waiting
 * orders into m_orders and selects the first; orders, items and the shown texts are then worked
 * out afresh from m_orders, the selected id and the ticks each time they are read, so changed has
 * to follow a change to these. handle sends the ticked ids, loads again, and finishes the dialog
 * once a clean load leaves nothing. The coroutines can outlast the dialog, so they check that it
 * is still there and open before touching members after a wait.
 */
#include "pending_orders_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "models/pos_models.h"
#include "services/api/printing_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QPointer>
#include <QVariantMap>

namespace {

QString pendingCleanError(const QString &text)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    // 11 is the length of the searched text. Only its first occurrence goes: "Exception: timeout"
    // becomes "timeout".
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

// Rethrows the stored exception because its type, and with it the place of its message, can only
// be found in a catch clause. An exception of an unrelated type gives a null string.
QString pendingErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return pendingCleanError(e.message);
    } catch (const std::exception &e) {
        return pendingCleanError(QString::fromUtf8(e.what()));
    } catch (...) {
        return {};
    }
}

// No answer came (the connection dropped, the time ran out): the server may have acted or not.
bool pendingOutcomeUnknown(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // Status 0 is taken as "no answer"; a refusal such as 409 has a status of its own and
        // gives false, as do exceptions of other types.
        return e.statusCode == 0;
    } catch (...) {
        return false;
    }
}

// The tail brings its own leading space: line_count 2 and item_count 3 with " món cần duyệt" give
// "2 dòng · 3 món cần duyệt".
QString pendingCounts(const Json &order, const char *tail)
{
    return jsonValueText(at(order, "line_count")) + QStringLiteral(" dòng · ") + jsonValueText(at(order, "item_count"))
        + QString::fromUtf8(tail);
}

} // namespace

PendingOrdersDialogState::PendingOrdersDialogState(ApiServicePrintingApi &api, AppShell &shell, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell)
{
    // Both signals are needed: texts has its own, while the order labels and item details are
    // translated as they are read and are announced by changed.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit changed();
    });
    reload();
}

DialogRequest<bool> PendingOrdersDialogState::request(ApiServicePrintingApi &api, AppShell &shell)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The references are captured, not copied, and the state keeps them too, so both objects must
    // outlive the dialog.
    out.makeState = [&api, &shell]() -> DialogState * { return new PendingOrdersDialogState(api, shell); };
    return out;
}

// ---- Texts

QString PendingOrdersDialogState::orderLabel(const Json &order)
{
    const Json &code = at(order, "table_code");
    const QString text = code.is_null() ? QString() : retailS(code);
    if (code.is_null() || text.trimmed().isEmpty() || text == QStringLiteral("—"))
        return t(QStringLiteral("Đơn khách"));
    return QStringLiteral("Bàn ") + text;
}

// Gives the label of a station code. A code outside this list comes back unchanged, so staff still
// see where the item goes.
QString PendingOrdersDialogState::stationLabel(const Json &station)
{
    if (station.is_null())
        return t(QStringLiteral("Không rõ"));
    const QString s = retailS(station);
    if (s == u"kitchen")
        return t(QStringLiteral("Bếp"));
    if (s == u"bar")
        return QStringLiteral("Bar");
    if (s == u"salad")
        return t(QStringLiteral("Salad/Lạnh"));
    if (s == u"beverage")
        return t(QStringLiteral("Quầy nước"));
    if (s == u"retail")
        return QStringLiteral("Retail");
    return s;
}

// Builds up to three parts. An option of group "Size", name "Size L" and price 5000 reads "Size:
// Size L (+…)" with the formatted price in the brackets; the note follows if there is one. The
// station part is added in every case, so the result is not empty.
QString PendingOrdersDialogState::lineMeta(const Json &item)
{
    QStringList parts;
    const Json &mods = at(item, "mods");
    if (mods.is_array() && !mods.empty()) {
        QStringList options;
        for (const Json &m : mods) {
            QString option;
            const QString group = retailS(at(m, "group"));
            if (!group.isEmpty())
                option += group + QStringLiteral(": ");
            option += retailS(at(m, "name"));
            const double price = _doubleValue(at(m, "price"));
            // A zero, missing or negative price adds no bracket, so free options show by name
            // alone.
            if (price > 0)
                option += QStringLiteral(" (+") + Fmt::money(price) + u')';
            options << option;
        }
        parts << QStringLiteral("Topping: ") + options.join(QStringLiteral(", "));
    }
    const QString note = jsonValueText(at(item, "note"));
    if (!note.isEmpty())
        parts << QStringLiteral("Ghi chú: ") + note;
    parts << t(QStringLiteral("Chuyển tới: %1")).arg(stationLabel(at(item, "station")));
    return parts.join(QStringLiteral(" · "));
}

QVariantMap PendingOrdersDialogState::texts() const
{
    return {
        {QStringLiteral("title"), t(QStringLiteral("Món khách vừa gọi"))},
        {QStringLiteral("subtitle"),
         t(QStringLiteral("Nhân viên cần đọc lại với khách, kiểm tra topping/ghi chú trước khi duyệt chuyển xuống bếp."))},
        {QStringLiteral("error"), t(QStringLiteral("Lỗi"))},
        {QStringLiteral("retry"), t(QStringLiteral("Thử lại"))},
        {QStringLiteral("empty"), t(QStringLiteral("Không có món nào chờ xác nhận."))},
        {QStringLiteral("reasonLabel"), t(QStringLiteral("Lý do từ chối"))},
        {QStringLiteral("reasonHint"), t(QStringLiteral("Nhập lý do nếu từ chối (ví dụ: hết món...)"))},
        {QStringLiteral("reject"), t(QStringLiteral("Từ chối (Reject)"))},
        {QStringLiteral("accept"), t(QStringLiteral("Xác nhận (Accept)"))},
        {QStringLiteral("close"), t(QStringLiteral("Đóng"))},
    };
}

// Gives the selected order, or the first one when no id is selected or the id is no longer in the
// list. The pointer leads into m_orders, so it must not be kept across a load, which replaces that
// array.
const Json *PendingOrdersDialogState::shownOrder() const
{
    if (m_orders.empty())
        return nullptr;
    if (m_selectedOrderId) {
        for (const Json &order : m_orders) {
            if (retailS(at(order, "order_id")) == *m_selectedOrderId)
                return &order;
        }
    }
    return &m_orders.front();
}

QVariantList PendingOrdersDialogState::orders() const
{
    QVariantList out;
    const Json *shown = shownOrder();
    for (const Json &order : m_orders) {
        QVariantMap row;
        row.insert(QStringLiteral("orderId"), retailS(at(order, "order_id")));
        row.insert(QStringLiteral("label"), orderLabel(order));
        row.insert(QStringLiteral("totalText"), Fmt::money(_doubleValue(at(order, "total"))));
        row.insert(QStringLiteral("countsText"), pendingCounts(order, " món cần duyệt"));
        // Compares addresses, not ids: shown points into the same m_orders this loop walks, so
        // exactly one row is marked even if two orders carried the same id.
        row.insert(QStringLiteral("selected"), &order == shown);
        out.append(row);
    }
    return out;
}

QString PendingOrdersDialogState::shownLabel() const
{
    const Json *order = shownOrder();
    return order ? orderLabel(*order) : QString();
}

QString PendingOrdersDialogState::shownTotalText() const
{
    const Json *order = shownOrder();
    return order ? Fmt::money(_doubleValue(at(*order, "total"))) : QString();
}

QString PendingOrdersDialogState::shownCountsText() const
{
    const Json *order = shownOrder();
    return order ? pendingCounts(*order, " món · Kiểm tra trước khi duyệt") : QString();
}

QVariantList PendingOrdersDialogState::items() const
{
    QVariantList out;
    const Json *order = shownOrder();
    if (!order)
        return out;
    const Json &list = at(*order, "items");
    if (!list.is_array())
        return out;
    for (const Json &item : list) {
        // Must be converted the same way as in selectOrder, since the tick is found by comparing
        // these strings.
        const QString id = jsonValueText(at(item, "id"));
        QVariantMap row;
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("qtyText"), jsonValueText(at(item, "qty")) + QStringLiteral("× "));
        row.insert(QStringLiteral("name"), retailS(at(item, "name")));
        // Quantity times unit price, so 2 at 25000 gives 50000. The option prices listed in mods
        // are not added here.
        row.insert(QStringLiteral("amountText"),
                   Fmt::money(_doubleValue(at(item, "qty")) * _doubleValue(at(item, "unit_price"))));
        row.insert(QStringLiteral("meta"), lineMeta(item));
        row.insert(QStringLiteral("ticked"), m_selectedItemIds.contains(id));
        out.append(row);
    }
    return out;
}

// ---- Commands

void PendingOrdersDialogState::setReason(const QString &reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

void PendingOrdersDialogState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void PendingOrdersDialogState::snack(const QString &text, bool isError) { m_shell.messenger().toast(text, isError); }

void PendingOrdersDialogState::reload() { launch(load()); }

QCoro::Task<> PendingOrdersDialogState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    m_error.reset();
    emit changed();
    std::exception_ptr error;
    Json rows;
    try {
        auto loading = m_api.getPendingConfirmations();
        rows = co_await loading;
    } catch (const std::exception &) {
        error = std::current_exception();
    }
    // Drops the answer if the ticket no longer holds or the dialog has finished. The ticket is
    // tested first because it is a local of this coroutine, while done reads the object.
    if (!ticket || done())
        co_return;
    m_loading = false;
    if (error) {
        // The orders and ticks of the last load stay in place. Setting m_error, even to an empty
        // text, is what keeps empty false and stops handle from closing the dialog.
        m_error = pendingErrorText(error);
        emit changed();
        co_return;
    }
    // An answer that is not an array counts as an empty list.
    m_orders = Json::array();
    if (rows.is_array())
        m_orders = rows;
    if (!m_orders.empty()) {
        // Goes back to the first order even if another was shown before, with fresh ticks and a
        // cleared reason. m_orders must already hold the new list, since selectOrder searches it.
        selectOrder(retailS(at(m_orders.front(), "order_id")));
    } else {
        m_selectedOrderId.reset();
        m_selectedItemIds.clear();
    }
    emit changed();
}

void PendingOrdersDialogState::selectOrder(const QString &orderId)
{
    m_selectedOrderId = orderId;
    m_selectedItemIds.clear();
    // The reason was typed for the order shown before and must not go out with this one.
    setReason(QString());
    for (const Json &order : m_orders) {
        if (retailS(at(order, "order_id")) != orderId)
            continue;
        const Json &list = at(order, "items");
        if (list.is_array()) {
            // Everything starts ticked, so staff untick what they want to leave out.
            for (const Json &item : list)
                m_selectedItemIds << jsonValueText(at(item, "id"));
        }
        break;
    }
    emit changed();
}

void PendingOrdersDialogState::toggleItem(const QString &itemId)
{
    // Removes every copy, so one press unticks an id even if it was listed twice.
    if (m_selectedItemIds.contains(itemId))
        m_selectedItemIds.removeAll(itemId);
    else
        m_selectedItemIds << itemId;
    emit changed();
}

void PendingOrdersDialogState::confirmItems() { launch(handleConfirm()); }

void PendingOrdersDialogState::rejectItems() { launch(handleReject()); }

void PendingOrdersDialogState::close() { finish(false); }

QCoro::Task<> PendingOrdersDialogState::handleConfirm()
{
    auto handling = handle(true);
    co_await handling;
}

QCoro::Task<> PendingOrdersDialogState::handleReject()
{
    auto handling = handle(false);
    co_await handling;
}

// Sends one decision for the ticked items. All checks come before the first wait, and busy is set
// only once they have passed, so the early returns have nothing to undo.
QCoro::Task<> PendingOrdersDialogState::handle(bool confirm)
{
    const Json *order = shownOrder();
    if (m_busy || !order || done())
        co_return;
    if (m_selectedItemIds.isEmpty()) {
        // g++ 12 mishandles temporaries of a conditional expression in a coroutine: plain statements.
        QString text;
        if (confirm)
            text = t(QStringLiteral("Vui lòng chọn ít nhất một món để xác nhận."));
        else
            text = t(QStringLiteral("Vui lòng chọn ít nhất một món để từ chối."));
        snack(text, true);
        co_return;
    }
    // A reason of spaces alone counts as none. Only a rejection needs one; a confirmation does not
    // send it.
    const QString reason = m_reason.trimmed();
    if (!confirm && reason.isEmpty()) {
        snack(t(QStringLiteral("Vui lòng nhập lý do từ chối để đối soát.")), true);
        co_return;
    }
    // The id and ticks are copied before waiting: order points into m_orders, which a reload may
    // replace meanwhile, and the user can still change the ticks.
    const QString orderId = retailS(at(*order, "order_id"));
    const QStringList ids = m_selectedItemIds;
    const QPointer<PendingOrdersDialogState> self(this);
    setBusy(true);
    // C++ does not allow co_await inside a catch block, so the error is kept here and handled
    // below, where load can be awaited.
    std::exception_ptr error;
    try {
        if (confirm) {
            auto sending = m_api.confirmPendingOrder(orderId, ids);
            co_await sending;
        } else {
            auto sending = m_api.rejectPendingOrder(orderId, ids, reason);
            co_await sending;
        }
    } catch (const std::exception &) {
        error = std::current_exception();
    }
    // The QPointer lives in the coroutine and turns null when the dialog is destroyed, so it has
    // to be tested before done is called.
    if (!self || done())
        co_return;
    if (error) {
        snack(pendingErrorText(error), true);
        if (pendingOutcomeUnknown(error)) {
            // The answer may have been lost after the server acted: the list is read again, so a
            // second press acts on what the server holds now. A refusal keeps the ticks as they are.
            auto reading = load();
            co_await reading;
            if (!self || done())
                co_return;
        }
        // Busy is lifted only after any second reading, so no press can act on the list while it
        // is in doubt.
        setBusy(false);
        co_return;
    }
    QString outcome;
    if (confirm)
        outcome = t(QStringLiteral("Đã xác nhận món ăn và gửi xuống bếp/bar."));
    else
        outcome = t(QStringLiteral("Đã từ chối các món ăn đã chọn."));
    snack(outcome, false);
    auto loading = load();
    co_await loading;
    if (!self || done())
        co_return;
    setBusy(false);
    // load also returns early when its ticket no longer holds, with m_loading possibly still true
    // for a newer load. Only a finished load without error and without orders proves that nothing
    // is left.
    if (!m_loading && !m_error && m_orders.empty())
        finish(true);
}
