#include "api_client.h"
#include "kds_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

struct ShotLine
{
    const char *table;
    const char *menuItemId;
    int qty;
    const char *note;
    QStringList mods;
    const char *status;  // where the kitchen has it ("cancelled": cancelled after it was sent)
    double minutesAgo;   // sent that long ago
};

QString shotText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : QString(); }

// Screenshots: the cook of Sala at a busy moment: a late noodle soup, drinks and a starter on their
// way (amber bars), a dessert ready, a cancelled dish waiting for the cook's dismissal. "empty": no
// ticket; "error": the first load refused. Narrow: scripts/shot kds OUT.png 800x900.
QCoro::Task<> prepareKdsShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    ApiService &api = shot.screen().api();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    if (shot.variant.isEmpty()) {
        // The manager takes the orders and cancels one; the cook then signs in on this screen.
        auto manager = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
        co_await manager;
        const QList<ShotLine> lines{
            {"t-a1", "m-pho-bo", 2, "ít bánh", {QStringLiteral("Không hành")}, "accepted", 15.5},
            {"t-a1", "m-cf-sua", 1, "", {QStringLiteral("Size L")}, "new", 4.2},
            {"t-a2", "m-bun-bo", 1, "", {}, "new", 2},
            {"t-a2", "m-goi-cuon", 1, "Không rau mùi", {}, "preparing", 6.1},
            {"t-a3", "m-com-tam", 1, "", {}, "cancelled", 3},
            {"t-s1", "m-tiramisu", 2, "", {}, "ready", 2.5},
            {"t-s1", "m-tra-sua", 1, "", {QStringLiteral("Size L"), QStringLiteral("Trân châu đen")}, "preparing", 7},
        };
        for (const ShotLine &line : lines) {
            Json mods = Json::array();
            for (const QString &m : line.mods)
                mods.push_back({{"name", sstr(m)}, {"price", 0}});
            Json item = {{"menu_item_id", line.menuItemId}, {"qty", line.qty}, {"note", line.note}, {"mods", mods}};
            Json body = {{"table_id", line.table}, {"source", "cashier"}, {"items", Json::array({item})}};
            auto saving = api.pos().createOrUpdateOrder(body);
            const Json order = co_await saving;
            const QString itemId = shotText(order["items"][0]["id"]);
            auto sending = api.pos().confirmOrderItems(shotText(order["id"]), {itemId});
            co_await sending;
            const QString status = QString::fromLatin1(line.status);
            if (status == u"cancelled") {
                auto cancelling = api.pos().cancelItem(itemId, QStringLiteral("Hết sườn"), std::nullopt);
                co_await cancelling;
            } else if (status != u"new") {
                auto moving = api.pos().setItemStatus(itemId, status);
                co_await moving;
            }
            Json age = {{"item_id", sstr(itemId)}, {"minutes", line.minutesAgo}};
            auto aging = api.postJson(QStringLiteral("/__sandbox/kitchen/age"), age, QStringLiteral("kitchen age"));
            co_await aging;
        }
    }
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/kds/all"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
    auto cook = session.login(QStringLiteral("bep.tuan"), QStringLiteral("3690"), QStringLiteral("sala"));
    co_await cook;
    // The cook's own language would replace the one the shot asks for.
    L10n::setLocale(language);
}

const ScreenRegistration kdsRegistration({
    .key = QStringLiteral("kds"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Kds/KdsScreen.qml")),
    .blackBoxTag = QStringLiteral("kds"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        return new KdsScreenState(context.api(), context.session(), context.shell(), SocketService::instance(), {},
                                  topBar);
    },
    .shotVariants = {QStringLiteral("empty"), QStringLiteral("error")},
    .prepareShot = prepareKdsShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
