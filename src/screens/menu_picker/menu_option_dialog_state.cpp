/*
 * Collects the ticked options and a note for one dish, then adds it to the cart and saves the
 * order. toggle() and setNote() edit the pending choice; confirm() launches add(), which awaits
 * the save and finishes the dialog only on success. The added line, its option names and its note
 * are remembered between presses, so a retry can tell whether the choice has changed.
 */
#include "menu_option_dialog_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "ui/language.h"
#include "utils/fmt.h"

#include <QVariantMap>

namespace {

// Sorted so that ticking order does not matter: ticking B then A compares equal to A then B.
QStringList menuOptionNames(const QList<Modifier> &mods)
{
    QStringList names;
    for (const Modifier &m : mods)
        names << m.name;
    names.sort();
    return names;
}

} // namespace

MenuOptionDialogState::MenuOptionDialogState(PosProvider &pos, MenuItem item, Save save, QObject *parent)
    : DialogState(parent), m_pos(pos), m_item(std::move(item)), m_save(std::move(save))
{
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit optionsChanged();
    });
}

DialogRequest<bool> MenuOptionDialogState::request(PosProvider &pos, MenuItem item, Save save)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The request may outlive the provider; the factory then returns null instead of using a
    // dangling reference.
    QPointer<PosProvider> provider(&pos);
    out.makeState = [provider, item, save]() -> DialogState * {
        if (!provider)
            return nullptr;
        return new MenuOptionDialogState(*provider, item, save);
    };
    return out;
}

QVariantList MenuOptionDialogState::options() const
{
    QVariantList out;
    for (int i = 0; i < m_item.modifiers.size(); ++i) {
        const Modifier &m = m_item.modifiers[i];
        QVariantMap row;
        row.insert(QStringLiteral("name"), m.name);
        row.insert(QStringLiteral("priceText"), u'+' + Fmt::money(m.price));
        row.insert(QStringLiteral("ticked"), isTicked(i));
        out.append(row);
    }
    return out;
}

bool MenuOptionDialogState::isTicked(int index) const
{
    if (index < 0 || index >= m_item.modifiers.size())
        return false;
    // Options match by name, so two options with the same name are ticked and unticked together.
    const QString &name = m_item.modifiers[index].name;
    return std::any_of(m_chosen.cbegin(), m_chosen.cend(), [&](const Modifier &m) { return m.name == name; });
}

void MenuOptionDialogState::toggle(int index)
{
    // The choice is locked while a save is running.
    if (index < 0 || index >= m_item.modifiers.size() || m_busy)
        return;
    const Modifier option = m_item.modifiers[index];
    if (isTicked(index))
        m_chosen.removeIf([&](const Modifier &m) { return m.name == option.name; });
    else
        m_chosen.append(option);
    emit optionsChanged();
}

void MenuOptionDialogState::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

void MenuOptionDialogState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QString MenuOptionDialogState::noteHint() const { return t(QStringLiteral("Ghi chú món")); }
QString MenuOptionDialogState::addLabel() const { return t(QStringLiteral("Thêm món")); }
QString MenuOptionDialogState::cancelLabel() const { return t(QStringLiteral("Hủy")); }

void MenuOptionDialogState::confirm() { launch(add()); }

QCoro::Task<> MenuOptionDialogState::add()
{
    // Nothing suspends between this check and setBusy(true), so a second press on the same thread
    // cannot add the dish twice.
    if (m_busy || done())
        co_return;
    const QList<Modifier> mods = m_chosen;
    const QString note = m_note.trimmed();
    // A negative row means the line has left the cart since, so the dish is added anew.
    const bool addedStays = m_added && m_pos.rowOf(m_added) >= 0;
    const bool sameChoice = addedStays && m_addedNames == menuOptionNames(mods) && m_addedNote == note;
    if (!sameChoice) {
        // The unit an earlier failed press left unsaved goes back before the new choice is added.
        if (addedStays && !m_added->persisted())
            m_pos.updateQty(m_added, m_added->qty - 1);
        m_added = m_pos.addToCart(m_item, mods, note);
        m_addedNames = menuOptionNames(mods);
        m_addedNote = note;
    }
    setBusy(true);
    const QPointer<MenuOptionDialogState> self(this);
    auto saving = m_save();
    const bool saved = co_await saving;
    // The dialog can be destroyed while the save is pending, and touching its members would then
    // be invalid.
    if (!self)
        co_return;
    setBusy(false);
    if (saved)
        finish(true);
}
