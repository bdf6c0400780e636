#include "settings_panel_state.h"

#include "ui/launch.h"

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
