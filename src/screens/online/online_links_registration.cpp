// The SKU picker in the registry, so the screenshot tool and the all-screens test can show it on its
// own: scripts/shot online/sku-picker OUT.png (the sandbox's retail SKUs); the variant "error" cannot
// read them.
#include "l10n.h"
#include "online_sku_picker_dialog_state.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Signed in as at the online module's own pictures; "error": the SKUs cannot be read.
QCoro::Task<> prepareOnlineSkuPickerShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto admin = session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    co_await admin;
    L10n::setLocale(language);
    if (shot.variant == QLatin1String("error")) {
        auto refused = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/skus"), 503,
                                        QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await refused;
    }
}

const ScreenRegistration onlineSkuPickerRegistration({
    .key = OnlineSkuPickerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineSkuPickerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        AuthProvider &session = context.session();
        return new OnlineSkuPickerDialogState(context.api().retail(), [&session] { return session.serverUrl(); });
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = prepareOnlineSkuPickerShot,
});

} // namespace
