/*
 * Filters a list of options by a typed query and ends with the value of the row chosen. The full
 * list stays in `m_options`, and each new query is matched against it afresh, so deleting letters
 * brings rows back. The rows model holds just the current matches, and row numbers given to
 * `choose` refer to these.
 */
#include "search_pick_dialog_state.h"

#include "ui/app_shell.h"
#include "utils/search.h"

SearchPickDialogState::SearchPickDialogState(QString title, QString hint, std::optional<QString> current,
                                             QList<SearchPickOption> options, QObject *parent)
    : DialogState(parent),
      m_title(std::move(title)),
      m_hint(std::move(hint)),
      m_current(std::move(current)),
      m_options(std::move(options)),
      m_rows(new SearchPickListModel(this))
{
    m_rows->replaceAll(m_options, m_current);
}

DialogRequest<QString> SearchPickDialogState::request(QString title, QString hint, std::optional<QString> current,
                                                      QList<SearchPickOption> options)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [title, hint, current, options]() -> DialogState * {
        return new SearchPickDialogState(title, hint, current, options);
    };
    return out;
}

QList<SearchPickOption> SearchPickDialogState::matching(const QList<SearchPickOption> &options, const QString &query)
{
    const QString trimmed = query.trimmed();
    // A query of spaces alone counts as blank and shows the full list in its given order.
    if (trimmed.isEmpty())
        return options;
    QList<SearchPickOption> out;
    for (const auto &option : options) {
        if (searchMatches(option.label, trimmed))
            out.append(option);
    }
    return out;
}

void SearchPickDialogState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // `noMatch` is computed from the row count, so its old value has to be read before the rows
    // are replaced.
    const bool hadNoMatch = noMatch();
    m_rows->replaceAll(matching(m_options, m_query), m_current);
    emit queryChanged();
    if (hadNoMatch != noMatch())
        emit noMatchChanged();
}

void SearchPickDialogState::choose(int row)
{
    // The list model's `at` does no range check of its own, so a row outside the current matches
    // is dropped here and the dialog stays open.
    if (row < 0 || row >= m_rows->count())
        return;
    finish(m_rows->at(row).value);
}

QCoro::Task<std::optional<QString>> showSearchPickDialog(AppShell &shell, QString hint, std::optional<QString> current,
                                                         QList<SearchPickOption> options, QString title)
{
    // The title comes last in this function but first in `request`; swapped texts would still
    // compile.
    auto request = SearchPickDialogState::request(std::move(title), std::move(hint), std::move(current),
                                                  std::move(options));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<QString> value = co_await asking;
    co_return value;
}
