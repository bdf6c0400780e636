#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/customer_display_controller.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "services/socket_service.h"
#include "settings_screen_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QPointer>

namespace {

// The display's idle view, where the controller offers one.
template<class Display>
void showIdleOf(Display &display)
{
    if constexpr (requires { display.showIdle(); })
        display.showIdle();
}

// Screenshots: the manager of Sala; a variant ("menu", "print", "branches" ...) opens that section. Narrow:
// scripts/shot settings OUT.png 700x800.
QCoro::Task<> prepareSettingsShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The manager's own language would replace the one the shot asks for.
    const QString language = L10n::locale();
    // "printers": the owner, who sees every printer row, on the connections section with a registry.
    const bool printers = shot.variant == QStringLiteral("printers");
    auto signedIn = printers ? session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"))
                             : session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    if (printers) {
        Json body = Json::object();
        body["print_config"] = Json::parse(R"J({"printers": [
            {"id": "bep", "connection": "lan", "ip": "192.168.1.52", "port": 9100, "label": "Bếp", "output": "kitchen_ticket", "stations": ["kitchen"]},
            {"id": "quay", "connection": "system", "systemName": "XP-80C (USB002)", "label": "Quầy", "output": "receipt", "renderMode": "driver"}]})J");
        body["security_pin"] = "1234";
        auto saving = shot.screen().api().settings().saveAppSettings(std::move(body), RequestKey::make(QStringLiteral("shot_")));
        co_await saving;
        shot.args.insert(QStringLiteral("shotSection"), QStringLiteral("connections"));
    } else if (!shot.variant.isEmpty()) {
        shot.args.insert(QStringLiteral("shotSection"), shot.variant);
    }
}

const ScreenRegistration settingsRegistration({
    .key = QStringLiteral("settings"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/SettingsScreen.qml")),
    .blackBoxTag = QStringLiteral("settings"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *tab = new SettingsTabState({.api = context.api(),
                                          .shell = context.shell(),
                                          .customerDisplay = &context.customerDisplay(),
                                          .store = &context.store(),
                                          .socket = &SocketService::instance()});
        // Screenshots only: the module itself always opens on the first section.
        if (const QString section = args.value(QStringLiteral("shotSection")).toString(); !section.isEmpty())
            tab->select(section);
        CustomerDisplayController *display = &context.customerDisplay();
        QPointer<CustomerDisplayController> guard(display);
        // The module top bar opens the shared real-time connection that its badge and the
        // connections section follow.
        return new SettingsScreenState(tab, TilloraModuleTopBarState::forScreen(context), [guard] {
            if (guard)
                showIdleOf(*guard);
        });
    },
    .shotVariants = {QStringLiteral("menu"), QStringLiteral("print"), QStringLiteral("branches"),
                     QStringLiteral("devices"), QStringLiteral("customer_display"), QStringLiteral("tables"),
                     QStringLiteral("notifications"), QStringLiteral("connections"),
                     QStringLiteral("loyalty"), QStringLiteral("integrations"), QStringLiteral("warehouse"),
                     QStringLiteral("printers")},
    .prepareShot = prepareSettingsShot,
});

} // namespace
