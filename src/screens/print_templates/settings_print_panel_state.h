#pragma once
// The "print" section of the settings ("Bill & Tem nhãn"): reads `print_config` from the app
// settings and hosts the print template designer, which saves it itself. Each completed load makes
// the designer afresh; a reload or leaving the section first sends the designer's waiting edit, and
// the settings are read only once the saves on their way have landed, so a reload shows them.
#include "print_template_designer_state.h"
#include "screens/settings/settings_panel_state.h"

#include <QPointer>

class ApiService;

class PrintSettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // The designer, none while loading or after a failed load.
    Q_PROPERTY(PrintTemplateDesignerState *designer READ designer NOTIFY designerChanged)
public:
    // Tests pass the designer's debouncer clock and timers.
    explicit PrintSettingsPanelState(ApiService &api, QObject *parent = nullptr, Debouncer::Clock clock = {},
                                     Debouncer::TimerFactory timers = {});
    ~PrintSettingsPanelState() override;
    // Where the designer's dialogs (the token list) are shown; none in tests without views.
    void setShell(AppShell *shell) { m_shell = shell; }

    PrintTemplateDesignerState *designer() const { return m_designer; }
    // The configuration last read or last reported saved.
    const Json &printConfig() const { return m_printConfig; }

signals:
    void designerChanged();

protected:
    QCoro::Task<> load() override;
    // Leaving the section: the designer's waiting edit is sent.
    void closed() override { dropDesigner(); }

private:
    void dropDesigner();
    void onSaved(const Json &config);

    ApiService &m_api;
    std::shared_ptr<PrintTemplateSaver> m_saver;
    Debouncer::Clock m_clock;
    Debouncer::TimerFactory m_timers;
    Json m_printConfig = Json::object();
    QPointer<PrintTemplateDesignerState> m_designer;
    RequestSlot m_loadSlot;
    AppShell *m_shell = nullptr;
};
