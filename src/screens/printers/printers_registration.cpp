/*
 * Registers the printers screen and stages the data for its screenshots. Opening the screen goes
 * through makeState, which joins the state to the API, the shell, the top bar and the session's
 * permissions. The shot preparation signs in and then drives the sandbox step by step, from a
 * first order and its print jobs to the printers' states. Each call is awaited before the next,
 * because later steps use the ids and the queue left by earlier ones.
 */
#include "api_client.h"
#include "l10n.h"
#include "printers_screen_state.h"
#include "providers/auth_provider.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Gives an empty string for anything but a JSON string, where get() would throw.
QString printersShotText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : QString(); }

// Screenshots: the manager of Sala after a busy hour: the bar printer low on paper, the kitchen's
// offline, a kitchen ticket that failed and one still waiting, a pre-bill and a test print printed.
// "error": the printers cannot be read.
// Narrow: scripts/shot printers OUT.png 800x900.
QCoro::Task<> preparePrintersShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    ApiService &api = shot.screen().api();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto manager = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await manager;
    L10n::setLocale(language);

    // Sent before any order exists, so that the outcomes of the jobs are the ones set by the
    // advance calls below.
    const Json paused = {{"auto", false}};
    auto pausing = api.postJson(QStringLiteral("/__sandbox/print/config"), paused, QStringLiteral("print config"));
    co_await pausing;
    Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
    Json drink = {{"menu_item_id", "m-cf-sua"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
    Json body = {{"table_id", "t-a1"}, {"source", "cashier"}, {"items", Json::array({item, drink})}};
    auto saving = api.pos().createOrUpdateOrder(body);
    const Json order = co_await saving;
    const QString orderId = printersShotText(order["id"]);
    auto sending = api.pos().confirmOrderItems(orderId, {});
    co_await sending;
    // The first kitchen ticket failed; the bar's printed.
    auto jobs = api.printing().getPrintJobs();
    const Json queued = co_await jobs;
    // Jobs of pr-sala-bep fail and those of any other printer succeed. The error text goes along
    // with both outcomes.
    for (const Json &job : queued) {
        const bool kitchen = printersShotText(job["printer_id"]) == u"pr-sala-bep";
        Json advance = {{"job_id", job["id"]}, {"outcome", kitchen ? "failed" : "printed"}, {"error", "Hết giấy"}};
        auto advancing = api.postJson(QStringLiteral("/__sandbox/print/advance"), advance, QStringLiteral("print advance"));
        co_await advancing;
    }
    // The pre-bill and the test print are asked for after the loop, so the list it walked does not
    // hold them. The advance that follows names no job.
    auto prebill = api.pos().printOrderReceipt(orderId);
    co_await prebill;
    auto testing = api.printing().testPrinter(QStringLiteral("pr-sala-quay"), RequestKey::make(QStringLiteral("tp_")));
    co_await testing;
    auto tested = api.postJson(QStringLiteral("/__sandbox/print/advance"), Json{{"outcome", "printed"}},
                               QStringLiteral("print advance"));
    co_await tested;
    // Made after the last advance, so its kitchen ticket is the one left waiting.
    auto again = api.pos().createOrUpdateOrder(Json{{"table_id", "t-a2"}, {"source", "cashier"},
                                                    {"items", Json::array({item})}});
    const Json second = co_await again;
    auto sendingAgain = api.pos().confirmOrderItems(printersShotText(second["id"]), {});
    co_await sendingAgain;

    // The printers' states change last: the jobs above are made and advanced while both printers
    // still have their earlier state.
    const Json low = {{"printer_id", "pr-sala-bar"}, {"status", "paper_low"}};
    auto lowering = api.postJson(QStringLiteral("/__sandbox/print/printer-state"), low, QStringLiteral("printer state"));
    co_await lowering;
    const Json offline = {{"printer_id", "pr-sala-bep"}, {"status", "offline"}};
    auto dropping = api.postJson(QStringLiteral("/__sandbox/print/printer-state"), offline, QStringLiteral("printer state"));
    co_await dropping;

    // Scripted at the end, so the steps above got their ordinary replies.
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/print/printers"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
}

const ScreenRegistration printersRegistration({
    .key = QStringLiteral("printers"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Printers/PrintersScreen.qml")),
    .blackBoxTag = QStringLiteral("printers"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new PrintersScreenState(context.api(), context.shell(), topBar);
        // The check captures the session's address, not the context, which need not outlive this
        // call; the session has to outlive the state. Permissions are looked up at each check, so
        // a later change of rights counts.
        AuthProvider *session = &context.session();
        state->setPermissionCheck([session](const QString &key) { return session->hasPermission(key); });
        return state;
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = preparePrintersShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
