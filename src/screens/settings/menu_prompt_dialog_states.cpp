/*
 * Backs two small prompts that keep a draft while the user types and hand it over on confirm().
 * The edit methods signal only real changes, so a view writing back the value it was just given
 * causes no loop. Nothing is checked or saved here: the result goes to whoever asked.
 */
#include "menu_prompt_dialog_states.h"

MenuTextPromptDialogState::MenuTextPromptDialogState(QString title, QString text, QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_text(std::move(text))
{
}

DialogRequest<QString> MenuTextPromptDialogState::request(QString title, QString text)
{
    // The texts are captured by value, so the request can create its dialog after the caller's
    // strings are gone.
    return {QString(kKey), [title, text] { return new MenuTextPromptDialogState(title, text); }};
}

void MenuTextPromptDialogState::editText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

// A blank field still ends with "", which differs from ending with nothing.
void MenuTextPromptDialogState::confirm() { finish(m_text.trimmed()); }

MenuCategoryEditDialogState::MenuCategoryEditDialogState(QString id, QString icon, QString name, bool hidden,
                                                         QObject *parent)
    : DialogState(parent), m_id(std::move(id)), m_icon(std::move(icon)), m_name(std::move(name)), m_hidden(hidden)
{
}

DialogRequest<QVariantMap> MenuCategoryEditDialogState::request(QString id, QString icon, QString name, bool hidden)
{
    return {QString(kKey), [id, icon, name, hidden] { return new MenuCategoryEditDialogState(id, icon, name, hidden); }};
}

void MenuCategoryEditDialogState::editIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit iconChanged();
}

void MenuCategoryEditDialogState::editName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void MenuCategoryEditDialogState::setShownOnTablet(bool shown)
{
    // The switch shows the opposite of what is stored: with m_hidden true, shown true passes this
    // check and sets m_hidden to false.
    if (shown == !m_hidden)
        return;
    m_hidden = !shown;
    emit shownOnTabletChanged();
}

void MenuCategoryEditDialogState::confirm()
{
    // The id returns as it came in, and "hidden" keeps the stored sense, not the switch's.
    // MenuCategoriesDialogState::doEdit() reads the other three by these key names, so both must
    // change together.
    finish(QVariantMap{{QStringLiteral("id"), m_id},
                       {QStringLiteral("name"), m_name.trimmed()},
                       {QStringLiteral("icon"), m_icon.trimmed()},
                       {QStringLiteral("hidden"), m_hidden}});
}
