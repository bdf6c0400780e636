/*
 * Keeps the table of panels by section, where the first entry added for a section wins.
 */
#include "settings_panels.h"

#include "utils/log_categories.h"

namespace {
SettingsPanelTable &table()
{
    // Built on first use, so registrations from other files' static initialisers can run in any
    // order.
    static SettingsPanelTable panels;
    return panels;
}
} // namespace

namespace SettingsPanels {

void add(SettingsPanelEntry entry)
{
    if (table().contains(entry.section)) {
        qCCritical(lcUi) << "settings: a second panel for the section" << entry.section << "was refused";
        return;
    }
    // Copied first because the entry is moved in the insert.
    const QString key = entry.section;
    table().insert(key, std::move(entry));
}

const SettingsPanelTable &registered() { return table(); }

QUrl placeholderView() { return QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/SettingsPlaceholderPanel.qml")); }

} // namespace SettingsPanels
