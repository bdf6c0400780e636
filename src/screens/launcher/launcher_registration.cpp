#include "app_flavor.h"
#include "l10n.h"
#include "launcher_screen_state.h"
#include "native_module_placeholder_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/ring_controller.h"
#include "services/api_service.h"
#include "services/receipt_print_tracker.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Screenshots: a signed-in cashier (the kitchen's cook for "kitchen", the owner with every module for
// "owner"); "update" with a newer build on
// offer, "error" with the catalogue refused, "print-waiting" / "print-done" with the receipt banner of
// a payment, "ringing" with two guests' orders waiting.
QCoro::Task<> prepareLauncherShot(ShotContext &shot)
{
    // The desktop build's flavour, as the application runs it (its build decides what is offered).
    if (AppFlavor::current().buildNumber == 0)
        AppFlavor::setCurrent(AppFlavor::desktop());
    // The shot's language wins over the one the session restores and the account brings with it.
    const QString language = L10n::locale();
    const QString variant = shot.variant;
    const bool kitchen = variant == QLatin1String("kitchen");
    if (variant == QLatin1String("update")) {
        auto scripted = shot.scriptReply(
            QStringLiteral("GET"), QStringLiteral("/api/app/version"), 200,
            QByteArrayLiteral(R"({"buildNumber":99999,"available":true,"mandatory":false,"version":"2026.10.01",)"
                              R"("notes":"Sửa lỗi in hóa đơn và tăng tốc màn hình bếp","url":"/downloads/tillora-update-99999.exe"})"));
        co_await scripted;
    }
    AuthProvider &session = shot.screen().session();
    co_await session.loaded();
    const bool owner = variant == QLatin1String("owner");
    const QString user = kitchen ? QStringLiteral("bep.tuan") : owner ? QStringLiteral("admin") : QStringLiteral("thungan.lan");
    const QString pin = kitchen ? QStringLiteral("3690") : owner ? QStringLiteral("1234") : QStringLiteral("1357");
    auto signIn = session.login(user, pin, QStringLiteral("sala"));
    co_await signIn;
    L10n::setLocale(language);
    // After the sign-in, which reads the catalogue too.
    if (variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/modules"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }

    if (variant == QLatin1String("print-waiting") || variant == QLatin1String("print-done")) {
        Json result = Json::object();
        result["payment_id"] = "pay-shot";
        result["print_status"] = variant == QLatin1String("print-done") ? "printed" : "queued";
        result["print_job_ids"] = Json::array({"pj-shot"});
        const ScreenContext &screen = shot.screen();
        trackReceiptPrintBanner(screen.api(), screen.notifier(), screen.printTracker(), QStringLiteral("HD-000128"),
                                result);
    }
    if (variant == QLatin1String("ringing")) {
        RingController::instance().ring(QStringLiteral("order-a3"));
        RingController::instance().ring(QStringLiteral("order-s2"));
    }
}

const ScreenRegistration launcherRegistration({
    .key = QStringLiteral("launcher"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Launcher/LauncherScreen.qml")),
    .blackBoxTag = QStringLiteral("launcher"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new LauncherScreenState(context.api(), context.session(), context.updater(), context.notifier(),
                                       context.shell());
    },
    .shotVariants = {QStringLiteral("kitchen"), QStringLiteral("owner"), QStringLiteral("update"), QStringLiteral("error"),
                     QStringLiteral("print-waiting"), QStringLiteral("print-done"), QStringLiteral("ringing")},
    .prepareShot = prepareLauncherShot,
});

const ScreenRegistration placeholderRegistration({
    .key = QString(LauncherScreenState::kPlaceholderKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Launcher/NativeModulePlaceholderScreen.qml")),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new NativeModulePlaceholderScreenState(args.value(QStringLiteral("label"), t(QStringLiteral("Tồn kho"))).toString(),
                                                      args.value(QStringLiteral("icon"), QStringLiteral("🏷️")).toString(),
                                                      context.shell());
    },
});

} // namespace
