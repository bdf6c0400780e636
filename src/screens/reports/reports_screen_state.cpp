/*
 * Ties the module top bar and the report tab into one screen. The constructor takes ownership of
 * the bar when there is one and points its brand at close, which steps the navigator back. Loading
 * waits for start, which works once, so repeated calls do not fetch the catalogue again.
 */
#include "reports_screen_state.h"

#include "l10n.h"
#include "reports_tab_state.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/language.h"

ReportsScreenState::ReportsScreenState(ApiServiceManagementApi &api, AppShell &shell, TilloraModuleTopBarState *topBar,
                                       QObject *parent)
    : QObject(parent), m_shell(shell), m_topBar(topBar), m_tab(new ReportsTabState(api, shell, this))
{
    if (m_topBar) {
        m_topBar->setParent(this);
        // The brand goes back to the management screen, not to the launcher.
        m_topBar->setOnBrand([this] { close(); });
    }
    onLanguageChanged(this, [this] { emit languageChanged(); });
}

QString ReportsScreenState::title() const { return t(QStringLiteral("Trung tâm báo cáo")); }

void ReportsScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_tab->loadCatalog();
}

void ReportsScreenState::close() { m_shell.navigator().back(); }
