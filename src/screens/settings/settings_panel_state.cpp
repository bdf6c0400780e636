/*
 * Gives a settings panel its open and closed life, its loading and error flags, and the question
 * before unsaved work is dropped. The guard object stands for being open: tickets watch it, and
 * reload() does nothing once it is gone.
 */
#include "settings_panel_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "widgets/confirm_dialog_state.h"

SettingsPanelState::SettingsPanelState(QObject *parent) : QObject(parent), m_openGuard(new QObject(this)) {}

void SettingsPanelState::reload()
{
    if (isOpen())
        launch(load());
}

void SettingsPanelState::close()
{
    if (!isOpen())
        return;
    // Deleted before closed() runs, so the hook already sees a closed panel and a repeated close()
    // returns early.
    delete m_openGuard.data();
    closed();
}

QCoro::Task<> SettingsPanelState::load() { co_return; }

void SettingsPanelState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void SettingsPanelState::setError(const QString &text)
{
    // m_failed is compared too, because an error with empty text must still be signalled.
    if (m_failed && m_errorText == text)
        return;
    m_failed = true;
    m_errorText = text;
    emit errorChanged();
}

void SettingsPanelState::clearError()
{
    if (!m_failed && m_errorText.isEmpty())
        return;
    m_failed = false;
    m_errorText.clear();
    emit errorChanged();
}

QCoro::Task<bool> SettingsPanelState::askToDropUnsavedWork(AppShell &shell)
{
    auto asked = shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Bỏ thay đổi chưa lưu?")),
        t(QStringLiteral("Các thay đổi chưa lưu ở mục này sẽ mất.")), t(QStringLiteral("Bỏ thay đổi")),
        t(QStringLiteral("Ở lại")), true));
    const std::optional<bool> sure = co_await asked;
    // A question dismissed without an answer counts as staying.
    co_return sure && *sure;
}
