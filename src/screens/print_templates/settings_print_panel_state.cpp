#include "settings_print_panel_state.h"

#include "api_client.h"
#include "utils/json_read.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"

PrintSettingsPanelState::PrintSettingsPanelState(ApiService &api, QObject *parent, Debouncer::Clock clock,
                                                 Debouncer::TimerFactory timers)
    : SettingsPanelState(parent), m_api(api), m_clock(std::move(clock)), m_timers(std::move(timers))
{
}

PrintSettingsPanelState::~PrintSettingsPanelState() { dropDesigner(); }

void PrintSettingsPanelState::dropDesigner()
{
    if (!m_designer)
        return;
    PrintTemplateDesignerState *old = m_designer;
    old->close();
    m_designer.clear();
    emit designerChanged();
    old->deleteLater();
}

QCoro::Task<> PrintSettingsPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    // The spinner replaces the designer; what it had not sent yet goes now.
    dropDesigner();
    setLoading(true);
    clearError();
    // Taken now, not when the panel was made: a save flushed by the panel left (or by this one) is
    // still on its way in it, and the settings are read once it landed.
    m_saver = PrintTemplateSaver::forApi(m_api);
    const std::shared_ptr<PrintTemplateSaver> saver = m_saver;
    co_await saver->whenIdle();
    if (!ticket)
        co_return;
    Json document;
    try {
        document = co_await m_api.settings().getAppSettings();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        QString text = e.message;
        if (const qsizetype prefix = text.indexOf(QLatin1String("Exception: ")); prefix >= 0)
            text.remove(prefix, 11);
        setError(text);
        setLoading(false);
        co_return;
    }
    if (!ticket)
        co_return;
    const Json &config = at(document, "print_config");
    m_printConfig = config.is_object() ? config : Json::object();
    setLoading(false);
    m_designer = new PrintTemplateDesignerState(
        m_saver, m_printConfig, [this](const Json &saved) { onSaved(saved); }, this, m_clock, m_timers);
    m_designer->setShell(m_shell);
    emit designerChanged();
}

void PrintSettingsPanelState::onSaved(const Json &config)
{
    m_printConfig = config;
    if (m_designer)
        m_designer->setPrintConfig(m_printConfig);
}
