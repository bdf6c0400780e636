/*
 * Keeps the typed name and hands it back trimmed on confirm, blank included, so callers check for
 * an empty one.
 */
#include "price_book_name_dialog_state.h"

PriceBookNameDialogState::PriceBookNameDialogState(QString title, QString name, QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_name(std::move(name))
{
}

DialogRequest<QString> PriceBookNameDialogState::request(QString title, QString name)
{
    return {QString(kKey), [title, name] { return new PriceBookNameDialogState(title, name); }};
}

void PriceBookNameDialogState::editName(const QString &name)
{
    // Unchanged text emits nothing, so a field echoing its value stops here.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void PriceBookNameDialogState::confirm() { finish(m_name.trimmed()); }
