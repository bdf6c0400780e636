// The "integrations" section's panel. Screenshot: `scripts/shot settings:integrations OUT.png`; one
// channel's pane: `scripts/shot settings/integrations[:erp|:misa|:haravan] OUT.png` (the static QR
// channel by default).
#include "integrations_panel_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "screens/settings/settings_panels.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Registers the section by being constructed, so nothing else in the code needs to name this
// object. The state is handed over without a parent and without a load having been started here,
// unlike the pane below.
const SettingsPanelRegistration integrationsPanel({
    .section = QStringLiteral("integrations"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsIntegrations/IntegrationsPanel.qml")),
    .makeState = [](const SettingsPanelContext &context) -> SettingsPanelState * {
        return new IntegrationsPanelState(context.api, context.shell);
    },
});

// The manager of Sala, in the language the shot asks for.
QCoro::Task<> prepareIntegrationsShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // Read before the sign-in and put back after it, so the shot keeps its language whatever
    // locale the sign-in leaves behind.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    // This is the argument makeState below reads: the variant "misa" opens the misa pane, and no
    // variant opens static_qr.
    shot.args.insert(QStringLiteral("channel"), shot.variant.isEmpty() ? QStringLiteral("static_qr") : shot.variant);
}

// The same view as a component of its own, so a single channel's pane can be opened without the
// settings around it.
const ScreenRegistration integrationsPaneRegistration({
    .key = QStringLiteral("settings/integrations"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsIntegrations/IntegrationsPanel.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new IntegrationsPanelState(context.api(), context.shell());
        state->reload();
        // The load just started is not awaited, so the selection must not depend on loaded data.
        state->select(args.value(QStringLiteral("channel"), QStringLiteral("static_qr")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("erp"), QStringLiteral("misa"), QStringLiteral("haravan")},
    .prepareShot = prepareIntegrationsShot,
});

} // namespace
