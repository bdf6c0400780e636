/*
 * Keeps the text typed into two prompts and ends each with it. Edits store the raw text and signal
 * on a real change; trimming waits until confirm, so blanks can be typed between words.
 */
#include "book_menu_dialog_states.h"

BookImportDialogState::BookImportDialogState(QString title, QObject *parent)
    : DialogState(parent), m_title(std::move(title))
{
}

DialogRequest<QVariantMap> BookImportDialogState::request(QString title)
{
    // The lambda keeps its own copy of the title, so it does not depend on this call's argument
    // when it runs.
    return {QString(kKey), [title] { return new BookImportDialogState(title); }};
}

void BookImportDialogState::editUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void BookImportDialogState::editTitle(const QString &title)
{
    // The early return stops a bound field and this property from signalling each other in
    // circles.
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void BookImportDialogState::confirm()
{
    finish(QVariantMap{{QStringLiteral("url"), m_url.trimmed()}, {QStringLiteral("title"), m_title.trimmed()}});
}

CatalogueDeviceNameDialogState::CatalogueDeviceNameDialogState(QString name, QObject *parent)
    : DialogState(parent), m_name(std::move(name))
{
}

DialogRequest<QString> CatalogueDeviceNameDialogState::request(QString name)
{
    return {QString(kKey), [name] { return new CatalogueDeviceNameDialogState(name); }};
}

void CatalogueDeviceNameDialogState::editName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void CatalogueDeviceNameDialogState::confirm() { finish(m_name.trimmed()); }
