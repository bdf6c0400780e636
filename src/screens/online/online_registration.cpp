// The online sales module in the registry (key "online", opened by the launcher with the section
// "overview"). Pictures sign the administrator in at Sala against the sandbox's online orders;
// "waiting" is a day whose Haravan shop has not been given its rights yet (the summary scripted),
// "error" cannot read the summary, and "orders", "products", "reconciliation", "channels" and "chat"
// open that section, "chat-thread" the inbox with a customer's conversation open, "links" the products
// section on its listing links. Narrow (the drawer): scripts/shot online OUT.png 800x700.
#include "l10n.h"
#include "online_chat_note_dialog_state.h"
#include "online_chat_section_state.h"
#include "online_connect_section_state.h"
#include "online_links_section_state.h"
#include "online_orders_section_state.h"
#include "online_shell_state.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

QCoro::Task<> prepareOnlineShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto admin = session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    co_await admin;
    L10n::setLocale(language);
    const QString summary = QStringLiteral("/api/online/operations/summary");
    if (shot.variant == QLatin1String("error")) {
        auto refused = shot.scriptReply(QStringLiteral("GET"), summary, 503,
                                        QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await refused;
    } else if (shot.variant == QLatin1String("waiting")) {
        auto waiting = shot.scriptReply(
            QStringLiteral("GET"), summary, 200,
            QByteArrayLiteral(R"({"buckets":{"pending":"12","processed":4,"preparing":2,"shipping":7.9,"delivered":12345},)"
                              R"("total":12370,"capabilities":{"haravan":{"active":false,"inbound":"true"}}})"));
        co_await waiting;
    } else if (shot.variant == QLatin1String("chat-thread")) {
        shot.args.insert(QStringLiteral("section"), QStringLiteral("chat"));
        shot.args.insert(QStringLiteral("chatConversation"), QStringLiteral("omni-0001"));
    } else if (shot.variant == QLatin1String("links")) {
        shot.args.insert(QStringLiteral("section"), QStringLiteral("products"));
        shot.args.insert(QStringLiteral("productsTab"), 1);
    } else if (OnlineShellState::kSections.contains(shot.variant)) {
        shot.args.insert(QStringLiteral("section"), shot.variant);
    }
}

const ScreenRegistration onlineRegistration({
    .key = QStringLiteral("online"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineShell.qml")),
    .blackBoxTag = QStringLiteral("online"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        const QString section = args.value(QStringLiteral("section"), QStringLiteral("overview")).toString();
        auto *orders = new OnlineOrdersSectionState(context.api().online(), &context.api().auth(), &context.session(),
                                                    &SocketService::instance(), &context.shell());
        auto *shell = new OnlineShellState(context.api().online(), section, topBar, nullptr, orders);
        shell->setChat(new OnlineChatSectionState(context.api().omni(), context.session(), &SocketService::instance(),
                                                  context.shell()));
        shell->adoptChannels(new OnlineConnectSectionState(context.api(), context.session(), context.shell()));
        // Pictures of the inbox with a conversation open.
        if (args.contains(QStringLiteral("chatConversation")))
            shell->chat()->openConversation(args.value(QStringLiteral("chatConversation")).toString());
        AuthProvider &session = context.session();
        shell->adoptProducts(new OnlineLinksSectionState(context.api().online(), context.api().retail(), context.shell(),
                                                         [&session] { return session.serverUrl(); }));
        if (args.value(QStringLiteral("productsTab")).toInt() == 1)
            shell->products()->selectTab(1);
        return shell;
    },
    .shotVariants = {QStringLiteral("waiting"), QStringLiteral("error"), QStringLiteral("orders"),
                     QStringLiteral("products"), QStringLiteral("reconciliation"), QStringLiteral("channels"),
                     QStringLiteral("chat"), QStringLiteral("chat-thread"), QStringLiteral("links")},
    .prepareShot = prepareOnlineShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
