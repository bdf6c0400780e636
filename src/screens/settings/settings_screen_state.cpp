/*
 * Takes ownership of the navigator and the top bar through QObject parenting, and turns the first
 * drawn frame into a single idle request and signal.
 */
#include "settings_screen_state.h"

#include "widgets/frame/tillora_module_top_bar_state.h"

SettingsScreenState::SettingsScreenState(SettingsTabState *tab, TilloraModuleTopBarState *topBar,
                                         std::function<void()> idleDisplay, QObject *parent)
    : QObject(parent), m_tab(tab), m_topBar(topBar), m_idleDisplay(std::move(idleDisplay))
{
    m_tab->setParent(this);
    if (m_topBar)
        m_topBar->setParent(this);
}

void SettingsScreenState::firstFrameShown()
{
    if (m_idled)
        return;
    // Set before the callback, so a call re-entering from it returns at once.
    m_idled = true;
    if (m_idleDisplay)
        m_idleDisplay();
    emit customerDisplayIdled();
}
