/*
 * Keeps a field's value and options, derives the shown label from both, and lets the search dialog
 * replace the value.
 */
#include "search_pick_field_state.h"

#include "search_pick_dialog_state.h"
#include "services/launch.h"

SearchPickFieldState::SearchPickFieldState(AppShell &shell, QString title, QString hint, QObject *parent)
    : QObject(parent), m_shell(shell), m_title(std::move(title)), m_hint(std::move(hint))
{
}

void SearchPickFieldState::setValue(std::optional<QString> value)
{
    // Either setter can change the label: a value set before its options shows "" until they
    // arrive. Comparing before and after signals real changes only.
    const QString before = label();
    m_value = std::move(value);
    if (label() != before)
        emit labelChanged();
}

void SearchPickFieldState::setOptions(QList<SearchPickOption> options)
{
    const QString before = label();
    m_options = std::move(options);
    if (label() != before)
        emit labelChanged();
}

QString SearchPickFieldState::label() const
{
    const auto chosen = searchPickChosen(m_options, m_value);
    return chosen ? chosen->label : QString();
}

void SearchPickFieldState::open() { launch(pick()); }

QCoro::Task<> SearchPickFieldState::pick()
{
    const auto ticket = m_pickSlot.begin(this);
    auto asking = showSearchPickDialog(m_shell, m_hint, m_value, m_options, m_title);
    const std::optional<QString> chosen = co_await asking;
    // The ticket is tested before any member is touched after the wait.
    if (!ticket || !chosen)
        co_return;
    // The value is stored first, so a listener of `picked` already reads the new one from
    // `value()`.
    setValue(*chosen);
    emit picked(*chosen);
}
