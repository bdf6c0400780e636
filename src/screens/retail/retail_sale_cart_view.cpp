// RetailSaleCartView: the cart panel of a sale tab: its footer's texts, and editing its lines (quantity steps, the lot,
// the price override behind a manager PIN, the line note, removal) and clearing it. Every edit ends in
// the shared tabs binding's pushCustomerDisplay().
#include "l10n.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "screens/checkout/line_price_dialog_state.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/dialogs/order_note_dialog_state.h"

#include <QPointer>

#include <cmath>

// ---- Footer

QString RetailScreenState::entryCountText() const
{
    // Counts rows of the cart model; quantities are not added up.
    return QString::number(m_cartLines.rowCount()) + u' ' + t(QStringLiteral("mặt hàng"));
}

QString RetailScreenState::payButtonText() const
{
    return t(QStringLiteral("Thanh toán")) + QStringLiteral("  ") + payText();
}

QString RetailScreenState::customerText() const
{
    // A customer whose title is empty reads the same as no customer.
    const QString title = tab().customer ? tab().customer->title() : QString();
    return title.isEmpty() ? t(QStringLiteral("Bán cho người tiêu dùng")) : title;
}

QString RetailScreenState::discountText() const
{
    return hasDiscount() ? QStringLiteral("-") + Fmt::money(tab().manualDiscount) : t(QStringLiteral("Thêm"));
}

// ---- Lines

void RetailScreenState::changeQty(int row, int step)
{
    QList<CartLine> &lines = tab().lines;
    if (m_closed || row < 0 || row >= lines.size() || (step != 1 && step != -1))
        return;
    const qint64 qty = lines[row].qty + step;
    // Stepping down from 1 removes the line, so this edit leaves no line with a quantity of 0.
    if (qty <= 0) {
        lines.removeAt(row);
    } else {
        lines[row].qty = qty;
        // Going over the stock only warns: with 3 available, a fourth unit is still added and the
        // message shown.
        if (double(qty) > RetailRules::availableFor(m_lots, lines[row]))
            toast(lines[row].sku.name + QStringLiteral(": ") + t(QStringLiteral("vượt tồn hiển thị")));
    }
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::changeLot(int row, const QString &lotId)
{
    QList<CartLine> &lines = tab().lines;
    if (m_closed || row < 0 || row >= lines.size())
        return;
    CartLine &line = lines[row];
    // An empty id means no lot. It is set before the stock is read below, so that availableFor
    // answers for the new choice.
    line.lotId = lotId.isEmpty() ? std::nullopt : std::optional<QString>(lotId);
    // A voucher may be tied to a lot number.
    line.voucherId.reset();
    // The quantity is cut to whole units: 5 in the cart and 2.7 on hand gives 2. When the floor is
    // 0 the quantity stays as it was, as a line of 0 must not arise here.
    const double available = std::floor(RetailRules::availableFor(m_lots, line));
    if (available > 0 && available < double(line.qty))
        line.qty = qint64(available);
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::removeLine(int row)
{
    QList<CartLine> &lines = tab().lines;
    if (m_closed || row < 0 || row >= lines.size())
        return;
    lines.removeAt(row);
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::clearCart()
{
    if (m_closed)
        return;
    // The customer stays on the tab. The PIN goes with the lines, so the next price change asks
    // for a manager again.
    RetailSaleTab &current = tab();
    current.lines.clear();
    current.manualDiscount = 0;
    current.orderVoucherId.reset();
    current.securityPin.reset();
    current.note.clear();
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::editLinePrice(int row)
{
    if (!m_closed)
        launch(linePrice(row));
}

// Changes one line's price across two possible waits, for the PIN and for the price. Cart and tabs
// can change during either, so it works from a copy of the line and finds the real one again
// before writing. The ticket comes from the slot lineNote also uses, and is tested first after
// each wait.
QCoro::Task<> RetailScreenState::linePrice(int row)
{
    const auto ticket = m_lineEditSlot.begin(this);
    if (m_closed || row < 0 || row >= tab().lines.size())
        co_return;
    const CartLine shown = tab().lines.at(row);
    // The slot is kept rather than a reference to the tab, since m_tabs can be changed during a
    // wait. The price then reaches its own tab even if another one is active by then.
    const qint64 slot = tab().slot;
    if (shown.isCombo())
        co_return;
    // A PIN already held by this tab is used again without asking.
    std::optional<QString> pin = tab().securityPin;
    if (!pin) {
        const QString message = t(QStringLiteral("Chỉnh giá bán")) + QStringLiteral(" \"") + shown.sku.name
                                + QStringLiteral("\" ") + t(QStringLiteral("— cần PIN Quản lý/Admin."));
        auto asking = requestManagerPin(m_shell, message, t(QStringLiteral("PIN Quản lý / Admin")));
        std::optional<QString> given = co_await asking;
        if (!ticket || m_closed || !given || given->isEmpty())
            co_return;
        pin = std::move(given);
    }
    auto pricing = m_shell.dialogs().ask(LinePriceDialogState::request(shown.sku, shown.priceOverride));
    const std::optional<double> price = co_await pricing;
    if (!ticket || m_closed || !price)
        co_return;
    // The answer is for the line that was shown.
    RetailSaleTab *owner = tabOfSlot(slot);
    // The row number alone is not enough: if a line above was removed, the row now holds another
    // product or lot and the answer is dropped. A changed quantity does not matter.
    if (!owner || row >= owner->lines.size() || owner->lines[row].sku.id != shown.sku.id
        || owner->lines[row].lotId != shown.lotId || owner->lines[row].isCombo())
        co_return;
    // Stored only once a price was given and its line found, so cancelling the price dialog leaves
    // the tab without the new PIN.
    owner->securityPin = pin;
    CartLine &line = owner->lines[row];
    // For a SKU at 20000, an answer of 20000 or a negative one removes the override, 18000 sets
    // it, and 0 is a valid override.
    if (*price < 0 || *price == line.sku.price.toDouble())
        line.priceOverride.reset();
    else
        line.priceOverride = *price;
    m_realtime.pushCustomerDisplay();
}

void RetailScreenState::editLineNote(int row)
{
    if (!m_closed)
        launch(lineNote(row));
}

// Works like linePrice, with a copy, a slot and a ticket around the wait, but needs no PIN and
// accepts combos.
QCoro::Task<> RetailScreenState::lineNote(int row)
{
    const auto ticket = m_lineEditSlot.begin(this);
    if (m_closed || row < 0 || row >= tab().lines.size())
        co_return;
    const CartLine shown = tab().lines.at(row);
    const qint64 slot = tab().slot;
    auto asking = m_shell.dialogs().ask(OrderNoteDialogState::request(shown.note.value_or(QString())));
    const std::optional<QString> text = co_await asking;
    // No value means the dialog gave no answer and the note stays; an empty text is an answer and
    // clears it.
    if (!ticket || m_closed || !text)
        co_return;
    RetailSaleTab *owner = tabOfSlot(slot);
    // The combo is compared here and not the lot, so changing the line's lot while the dialog is
    // open does not lose the note.
    if (!owner || row >= owner->lines.size() || owner->lines[row].sku.id != shown.sku.id
        || owner->lines[row].comboId != shown.comboId)
        co_return;
    // A note of blanks only is stored as no note.
    const QString note = text->trimmed();
    owner->lines[row].note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    m_realtime.pushCustomerDisplay();
}
