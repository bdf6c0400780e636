// The database module (key "database", the launcher's "database" tile). Shots sign the owner in at
// Sala: the database tab with the server's live figures; "documents" the library with an imported
// spreadsheet beside the server's own files; "error" the status refused.
// Narrow: scripts/shot database OUT.png 800x700.
#include "database_screen_state.h"
#include "documents_body_state.h"
#include "app_flavor.h"
#include "audit_log_tab_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/documents_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Signs in for a shot without changing its language: the locale is read before the login and set
// again afterwards, whatever the login does to it. The session's loaded() is awaited first, so the
// login starts only once that has finished.
QCoro::Task<> databaseShotSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// Collects what the screen needs to know about the running app. The address in use and the
// production address are both passed on, so the state can tell them apart without asking the
// client.
DatabaseAppFacts databaseFactsOf(const ScreenContext &context)
{
    const AppFlavor &flavor = AppFlavor::current();
    return {.version = flavor.applicationVersion,
            .buildNumber = flavor.buildNumber,
            .serverUrl = context.api().baseUrl(),
            .productionUrl = TilloraApiClient::productionBaseUrl(),
            .deviceId = SystemLog::deviceId};
}

const ScreenRegistration databaseRegistration({
    .key = QStringLiteral("database"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Database/DatabaseScreen.qml")),
    .blackBoxTag = QStringLiteral("database"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Made before the state because the state's constructor takes it.
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new DatabaseScreenState(context.api(), context.shell(), &SocketService::instance(),
                                              databaseFactsOf(context), topBar);
        ApiService &api = context.api();
        AppShell &shell = context.shell();
        // The factory can run after makeState has returned, so it captures the two services
        // instead of the context parameter. Both must outlive the state.
        state->setActivityFactory([&api, &shell](QObject *parent) -> QObject * {
            return makeAuditLogTab(api.database(), shell, &SocketService::instance(), parent);
        });
        // Without the argument the state keeps the tab it starts with.
        if (args.contains(QStringLiteral("tab")))
            state->chooseTab(args.value(QStringLiteral("tab")).toInt());
        return state;
    },
    .shotVariants = {QStringLiteral("documents"), QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // Comes first for each variant, so the import below is sent with the owner signed in.
        co_await databaseShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("documents")) {
            // A purchase import filed the way the purchasing form files it.
            const QByteArray csv = QStringLiteral("Mã hàng,Tên hàng,Số lượng,Đơn giá\nCF01,Cà phê hạt Robusta,20,185000\n").toUtf8();
            // Base64 is plain ASCII, so the Latin-1 conversion loses nothing of the UTF-8 file.
            auto filing = shot.screen().api().documents().importUploadDocument(
                QString::fromLatin1(csv.toBase64()), QStringLiteral("text/csv"),
                QStringLiteral("Nhập hàng NCC Tân Bình.csv"), QStringLiteral("Nhập hàng — Import Excel"));
            co_await filing;
            // Read by makeState, which passes it to chooseTab.
            shot.args.insert(QStringLiteral("tab"), 2);
        }
        if (shot.variant == QLatin1String("error")) {
            // Scripted after the sign-in and for this one path, so the login above still gets its
            // real answer and only the status request is refused with 503.
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/database/status"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
