#include "settings_tab_state.h"

#include "services/launch.h"
#include "settings_placeholder_panel_state.h"
#include "settings_sections.h"

SettingsTabState::SettingsTabState(SettingsPanelContext context, SettingsPanelTable panels, QObject *parent)
    : QObject(parent), m_context(context), m_panels(std::move(panels)), m_currentKey(SettingsSections::kFirst)
{
    openPanel();
}

SettingsTabState::~SettingsTabState() { delete m_panel.data(); }

QVariantList SettingsTabState::sections() const
{
    QVariantList out;
    for (const SettingsSection &section : SettingsSections::all()) {
        out.append(QVariantMap{{QStringLiteral("key"), section.key},
                               {QStringLiteral("label"), section.label},
                               {QStringLiteral("description"), section.description},
                               {QStringLiteral("icon"), section.icon}});
    }
    return out;
}

void SettingsTabState::select(const QString &key)
{
    if (key == m_currentKey || !SettingsSections::find(key) || m_asking)
        return;
    if (m_panel && m_panel->hasUnsavedWork()) {
        launch(selectAfterAsking(key));
        return;
    }
    switchTo(key);
}

QCoro::Task<> SettingsTabState::selectAfterAsking(QString key)
{
    const auto ticket = m_askSlot.begin(this);
    const QPointer<SettingsPanelState> asked = m_panel;
    m_asking = true;
    auto asking = SettingsPanelState::askToDropUnsavedWork(m_context.shell);
    const bool drop = co_await asking;
    if (!ticket)
        co_return;
    m_asking = false;
    // Still the panel the question was about: nothing else moved the navigator meanwhile.
    if (drop && m_panel == asked && key != m_currentKey)
        switchTo(key);
}

void SettingsTabState::switchTo(const QString &key)
{
    m_currentKey = key;
    emit currentKeyChanged();
    openPanel();
}

void SettingsTabState::setWidth(double width)
{
    // A view not laid out yet reports 0: that is no width.
    if (width <= 0)
        return;
    const bool rail = SettingsLayout::railShown(width);
    if (rail == m_rail)
        return;
    m_rail = rail;
    emit railChanged();
    // The panel only moves to another place in the view: it stays as it is, unsaved work included.
}

void SettingsTabState::openPanel()
{
    const SettingsSection *section = SettingsSections::find(m_currentKey);
    SettingsPanelState *made = nullptr;
    QUrl view;
    if (const auto it = m_panels.constFind(m_currentKey); it != m_panels.constEnd() && it->makeState) {
        made = it->makeState(m_context);
        view = it->view;
    }
    if (!made) {
        made = new SettingsPlaceholderPanelState(*section);
        view = SettingsPanels::placeholderView();
    }
    made->setParent(this);
    SettingsPanelState *old = m_panel;
    if (old)
        old->close();
    m_panel = made;
    m_panelView = view;
    // The view lets go of the old panel's item here; the old state follows it out.
    emit panelChanged();
    if (old)
        old->deleteLater();
    made->reload();
}
