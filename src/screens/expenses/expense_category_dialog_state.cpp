/*
 * Keeps the typed category name and ends the dialog with it trimmed; a blank name comes out empty,
 * which the expense form ignores.
 */
#include "expense_category_dialog_state.h"

DialogRequest<QString> ExpenseCategoryDialogState::request()
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = []() -> DialogState * { return new ExpenseCategoryDialogState(); };
    return out;
}

void ExpenseCategoryDialogState::setName(const QString &text)
{
    if (text == m_name)
        return;
    m_name = text;
    emit nameChanged();
}

void ExpenseCategoryDialogState::confirm() { finish(m_name.trimmed()); }
