/*
 * Fills the cart list and the sent list of the menu page from m_cart and m_order, and lets the
 * guest change quantities and notes. An edit goes to m_cart first and then through rebuildCart(),
 * which replaces all rows and tells the view. Indexes from the view hold for the cart as it is at
 * that moment, so the note dialog finds its line again by uid once the guest has answered. The
 * dialog works on its own copy of the text and gives it back on confirm().
 */
#include "self_order_menu_screen_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "ui/app_shell.h"

// The menu page's cart and the items already sent with their kitchen status, the cart sheet and the
// note dialog of a line.

namespace {

// One entry of the status colours. The values need no alpha byte, as QColor::fromRgb() ignores it
// and makes an opaque colour.
struct SelfOrderStatusLook
{
    const char *status;
    QRgb color;
};

QColor selfOrderStatusColor(const QString &status)
{
    static const SelfOrderStatusLook looks[] = {
        {"pending_confirm", 0x9AA3B2}, {"new", 0x0891B2}, {"accepted", 0x0891B2}, {"preparing", 0xD97706},
        {"ready", 0x16A34A},           {"served", 0x49D17F}, {"cancelled", 0xFF6B6B},
    };
    for (const SelfOrderStatusLook &look : looks) {
        if (status == QLatin1String(look.status))
            return QColor::fromRgb(look.color);
    }
    // A status outside the table looks like "pending_confirm", so an unknown one still gets a
    // visible colour.
    return QColor::fromRgb(0x9AA3B2);
}

} // namespace

void SelfOrderMenuScreenState::rebuildSent()
{
    QList<QVariantMap> rows;
    for (const Json &item : m_order.items) {
        const QString name = soText(item.value("name", Json()));
        // A missing or non-numeric quantity counts as 1. Reading a double takes 2 and 2.0 alike,
        // and the cast drops a fraction, so 2.5 shows as 2.
        const auto qtyIt = item.find("qty");
        const qint64 qty = qtyIt != item.end() && qtyIt->is_number() ? qint64(qtyIt->get<double>()) : 1;
        const QString status = soText(item.value("status", Json()));
        rows.append({{QStringLiteral("text"), name + QStringLiteral("  ×") + QString::number(qty)},
                     {QStringLiteral("statusLabel"), m_lang.itemStatusLabel(status)},
                     {QStringLiteral("statusColor"), selfOrderStatusColor(status)},
                     {QStringLiteral("cancelled"), status == QLatin1String("cancelled")}});
    }
    m_sentModel.replaceAll(std::move(rows));
}

QString SelfOrderMenuScreenState::sentTitle() const
{
    // Counts lines, not portions, and cancelled lines are among them.
    return m_lang.sentItemsTitle + QStringLiteral(" (") + QString::number(m_order.items.size()) + u')';
}


void SelfOrderMenuScreenState::rebuildCart()
{
    QList<QVariantMap> rows;
    for (const SelfOrderCartLine &line : m_cart.lines()) {
        const SoCartItem &c = line.item;
        QStringList mods;
        for (const SoModifierOption &m : c.modifiers)
            mods.append(m.name);
        QVariantList children;
        for (const SoComboChild &child : c.comboChildren) {
            // A component is shown with the quantity of its line: a combo ordered 3 times lists
            // each component as "× 3".
            children.append(QVariantMap{{QStringLiteral("text"), child.name + QStringLiteral(" × ") + QString::number(c.qty)},
                                        {QStringLiteral("note"), child.note}});
        }
        rows.append({{QStringLiteral("name"), c.item.name},
                     {QStringLiteral("modsText"), mods.join(QStringLiteral(" · "))},
                     {QStringLiteral("amountText"), selfOrderAmount(c.totalPrice())},
                     {QStringLiteral("note"), c.note},
                     {QStringLiteral("qty"), int(c.qty)},
                     {QStringLiteral("components"), children}});
    }
    m_cartModel.replaceAll(std::move(rows));
    emit cartChanged();
    // runSend() clears m_sending without a signal of its own and relies on this one.
    emit sendingChanged();
}

void SelfOrderMenuScreenState::changeQty(int index, int qty)
{
    m_cart.changeQty(index, qty);
    rebuildCart();
}

void SelfOrderMenuScreenState::clearCart()
{
    m_cart.clear();
    rebuildCart();
}

void SelfOrderMenuScreenState::editNote(int index)
{
    // runNote() reads the line without checking, so the index has to be tested before it starts.
    if (index < 0 || index >= m_cart.size())
        return;
    launch(runNote(index, -1));
}

void SelfOrderMenuScreenState::editComboChildNote(int index, int child)
{
    // A negative child must not get through: runNote() takes it as the line's own note.
    if (index < 0 || index >= m_cart.size() || child < 0 || child >= m_cart.lines().at(index).item.comboChildren.size())
        return;
    launch(runNote(index, child));
}

QCoro::Task<> SelfOrderMenuScreenState::runNote(int index, int child)
{
    const auto ticket = m_noteSlot.begin(this);
    // The line is followed by its identity: lines above it may go while the dialog is open.
    const SelfOrderCartLine line = m_cart.lines().at(index);
    // Child -1 stands for the line itself, 0 and up for a component of its combo.
    const QString name = child < 0 ? line.item.item.name : line.item.comboChildren.at(child).name;
    const QString current = child < 0 ? line.item.note : line.item.comboChildren.at(child).note;
    const QString title = t(QStringLiteral("Ghi chú")) + QStringLiteral(": ") + name;
    auto asking = m_shell.dialogs().ask(SelfOrderNoteDialogState::request(title, current));
    const std::optional<QString> note = co_await asking;
    // close() cancels the slot, so the page's cart is left alone when the ticket no longer holds.
    // Without a note there is nothing to store.
    if (!ticket || !note)
        co_return;
    int at = -1;
    for (int i = 0; i < m_cart.size(); ++i) {
        if (m_cart.lines().at(i).uid == line.uid)
            at = i;
    }
    if (at < 0)
        co_return;
    const bool stored = child < 0 ? m_cart.setNote(at, *note) : m_cart.setComboNote(at, child, *note);
    if (stored)
        rebuildCart();
}

void SelfOrderMenuScreenState::openCartSheet()
{
    if (m_cartSheetOpen)
        return;
    m_cartSheetOpen = true;
    emit cartSheetOpenChanged();
}

void SelfOrderMenuScreenState::closeCartSheet()
{
    if (!m_cartSheetOpen)
        return;
    m_cartSheetOpen = false;
    emit cartSheetOpenChanged();
}

// ---- the note dialog

SelfOrderNoteDialogState::SelfOrderNoteDialogState(QString title, QString note, QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_note(SelfOrderCart::cutNote(note))
{
}

DialogRequest<QString> SelfOrderNoteDialogState::request(const QString &title, const QString &note)
{
    DialogRequest<QString> out;
    out.key = SelfOrderRoutes::kNoteKey;
    // Title and note are captured by value, because the state may be made after this call's
    // arguments are gone.
    out.makeState = [title, note]() -> DialogState * { return new SelfOrderNoteDialogState(title, note); };
    return out;
}

void SelfOrderNoteDialogState::editNote(const QString &text)
{
    // Compared after the cut, so typing that leaves the kept text as it was sends no signal.
    const QString kept = SelfOrderCart::cutNote(text);
    if (kept == m_note)
        return;
    m_note = kept;
    emit noteChanged();
}

// Trimmed here and not while typing, where it would swallow the space a guest has just put between
// two words.
void SelfOrderNoteDialogState::confirm() { finish(m_note.trimmed()); }
