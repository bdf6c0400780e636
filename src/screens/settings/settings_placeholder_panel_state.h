#pragma once
// The panel of a section whose own panel is not built yet: it names the section, as the launcher's
// placeholder names a module, and loads nothing.
#include "settings_panel_state.h"
#include "settings_sections.h"

class SettingsPlaceholderPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // Vietnamese source texts (the view translates them) and the icon name.
    Q_PROPERTY(QString sectionKey READ sectionKey CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
public:
    explicit SettingsPlaceholderPanelState(SettingsSection section, QObject *parent = nullptr)
        : SettingsPanelState(parent), m_section(std::move(section))
    {
    }

    QString sectionKey() const { return m_section.key; }
    QString label() const { return m_section.label; }
    QString description() const { return m_section.description; }
    QString icon() const { return m_section.icon; }

private:
    SettingsSection m_section;
};
