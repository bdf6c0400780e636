// The channel set-up's parts in the registry: the shop connection panel on its own ("online/connect",
// Shopee for the manager of Sala, who may not manage integrations; ":lazada" and ":tiktokshop" for the
// administrator), and its two dialogs. scripts/shot online/connect OUT.png
#include "l10n.h"
#include "online_connect_dialogs_state.h"
#include "marketplace_connect_panel_state.h"
#include "providers/auth_provider.h"
#include "screens/settings_integrations/integrations_panel_state.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The integrations panel shows a marketplace's shop connections with this module's panel, embedded,
// and refreshes its "connected" marks after each change made there.
[[maybe_unused]] const bool connectPanelsProvided = [] {
    IntegrationsPanelState::marketplacePanelFactory() = [](ApiService &api, AppShell &shell, const QString &provider,
                                                           std::function<void()> onChanged) -> QObject * {
        auto *panel = new MarketplaceConnectPanelState(api.online(), shell, provider, true, std::move(onChanged));
        panel->reload();
        return panel;
    };
    return true;
}();

QCoro::Task<> prepareConnectShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    const bool manager = shot.variant.isEmpty();
    auto signedIn = manager ? session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"))
                            : session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    shot.args.insert(QStringLiteral("provider"), manager ? QStringLiteral("shopee") : shot.variant);
}

const ScreenRegistration connectPanelRegistration({
    .key = QStringLiteral("online/connect"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/MarketplaceConnectPanel.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new MarketplaceConnectPanelState(context.api().online(), context.shell(),
                                                  args.value(QStringLiteral("provider"), QStringLiteral("shopee")).toString(),
                                                  false);
        state->reload();
        return state;
    },
    .shotVariants = {QStringLiteral("lazada"), QStringLiteral("tiktokshop")},
    .prepareShot = prepareConnectShot,
    .shotSize = QSize(900, 700),
});

const ScreenRegistration connectWaitRegistration({
    .key = OnlineConnectWaitDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineConnectWaitDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // A sample that never polls on its own: an attempt the server does not know, and no browser.
        return new OnlineConnectWaitDialogState(context.api().online(), context.shell(), QStringLiteral("shopee"),
                                                QStringLiteral("Shopee"), QStringLiteral("att-sample"),
                                                QStringLiteral("https://seller.example.vn/authorize?attempt=att-sample"),
                                                args.value(QStringLiteral("opened"), false).toBool(),
                                                std::chrono::hours(1));
    },
});

const ScreenRegistration connectMapRegistration({
    .key = OnlineConnectMapDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineConnectMapDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        const auto choice = [](const char *key, const char *label) {
            return QVariantMap{{QStringLiteral("key"), QLatin1String(key)}, {QStringLiteral("label"), QString::fromUtf8(label)}};
        };
        return new OnlineConnectMapDialogState({choice("880112233", "Tillora Official Store")},
                                               {choice("sala", "Sala"), choice("q1", "Quận 1")},
                                               {choice("wh-sala", "Kho Sala"), choice("wh-q1", "Kho Quận 1")});
    },
});

} // namespace
