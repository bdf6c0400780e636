/*
 * Holds the filter sheet's working copy and translates between the stored values and the positions
 * the drop-downs work with. request() packs the current filters into a dialog request, the setters
 * change the copy and signal it, and confirm() finishes with a map that choiceOf() turns back into
 * a choice. The filters in use change only if the caller applies that answer.
 */
#include "retail_filter_dialog_state.h"

#include "l10n.h"
#include "retail_screen_state.h"
#include "ui/language.h"

RetailFilterDialogState::RetailFilterDialogState(RetailFilterChoice current, QStringList categories, QObject *parent)
    : DialogState(parent), m_choice(std::move(current)), m_categories(std::move(categories))
{
    // The labels are built on each read, so the signal alone is enough to have them read again in
    // the new language.
    onLanguageChanged(this, [this] { emit textsChanged(); });
}

DialogRequest<QVariantMap> RetailFilterDialogState::request(RetailFilterChoice current, QStringList categories)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // Captures copies: the factory runs after request() has returned and its parameters are gone.
    out.makeState = [=]() -> DialogState * { return new RetailFilterDialogState(current, categories); };
    return out;
}

RetailFilterChoice RetailFilterDialogState::choiceOf(const QVariantMap &answer)
{
    // A missing key reads as false or empty text, which means no stock filter, the default sort
    // and all categories.
    RetailFilterChoice out;
    out.inStockOnly = answer.value(QStringLiteral("inStockOnly")).toBool();
    out.sort = answer.value(QStringLiteral("sort")).toString();
    out.category = answer.value(QStringLiteral("category")).toString();
    return out;
}

void RetailFilterDialogState::setInStockOnly(bool on)
{
    if (m_choice.inStockOnly == on)
        return;
    m_choice.inStockOnly = on;
    emit choiceChanged();
}

int RetailFilterDialogState::sortIndex() const
{
    // A key this version does not know shows as the default.
    return std::max(0, int(RetailScreenState::sortKeys().indexOf(m_choice.sort)));
}

void RetailFilterDialogState::setSortIndex(int index)
{
    const QStringList &keys = RetailScreenState::sortKeys();
    // Ignores positions outside the list, such as the -1 of a drop-down with no selection.
    if (index < 0 || index >= keys.size() || m_choice.sort == keys[index])
        return;
    m_choice.sort = keys[index];
    emit choiceChanged();
}

QStringList RetailFilterDialogState::categoryLabels() const
{
    QStringList out{t(QStringLiteral("Tất cả nhóm"))};
    out += m_categories;
    return out;
}

int RetailFilterDialogState::categoryIndex() const
{
    // Position 0 is "all", so categories are shifted by one: in [A, B], B is 1 + 1 = 2. An unknown
    // category gives -1 + 1 = 0 and shows as "all".
    return m_choice.category.isEmpty() ? 0 : int(m_categories.indexOf(m_choice.category)) + 1;
}

void RetailFilterDialogState::setCategoryIndex(int index)
{
    const QString category = index <= 0 || index > m_categories.size() ? QString() : m_categories[index - 1];
    if (m_choice.category == category)
        return;
    m_choice.category = category;
    emit choiceChanged();
}

QStringList RetailFilterDialogState::sortLabels() const { return RetailScreenState::sortLabels(); }

void RetailFilterDialogState::confirm()
{
    // These keys must match the ones choiceOf() reads.
    QVariantMap out;
    out.insert(QStringLiteral("inStockOnly"), m_choice.inStockOnly);
    out.insert(QStringLiteral("sort"), m_choice.sort);
    out.insert(QStringLiteral("category"), m_choice.category);
    finish(out);
}
