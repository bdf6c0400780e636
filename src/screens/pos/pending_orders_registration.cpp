/*
 * Registers the pending orders dialog with its view and the factory of its state. For screenshots
 * it also signs in a cashier and places two guest orders through the ordinary POS calls, so the
 * dialog finds them when it loads by itself.
 */
#include "api_client.h"
#include "l10n.h"
#include "pending_orders_dialog_state.h"
#include "providers/auth_provider.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Guests at A3 ordered two dishes with options and a note; a guest without a table ordered a drink.
QCoro::Task<> pendingOrdersShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // Kept because signing in can switch to the user's own language; it is put back right after.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    ApiServicePosApi &api = shot.screen().api().pos();
    try {
        Json mods = Json::array();
        // Group and price are both filled in, so lineMeta has a prefix and a surcharge to show;
        // the second item has neither options nor a note and shows the short form.
        mods.push_back(Json{{"name", "Size L"}, {"price", 5000}, {"group", "Size"}});
        Json items = Json::array();
        items.push_back(Json{{"menu_item_id", "m-cf-den"}, {"qty", 2}, {"note", "Ít đường"}, {"mods", mods}});
        items.push_back(Json{{"menu_item_id", "m-banh-mi"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        Json body = Json::object();
        body["table_id"] = "t-a3";
        // Neither order is confirmed afterwards, which leaves their items waiting for staff.
        body["source"] = "customer_tablet";
        body["items"] = items;
        auto saving = api.createOrUpdateOrder(body);
        co_await saving;
        Json more = Json::array();
        more.push_back(Json{{"menu_item_id", "m-tra-dao"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}});
        Json second = Json::object();
        second["table_id"] = "t-l2";
        second["source"] = "customer_tablet";
        second["items"] = more;
        auto savingSecond = api.createOrUpdateOrder(second);
        co_await savingSecond;
    } catch (const ApiException &e) {
        // A failed call is only logged. Both orders share the try block, so if the first fails the
        // second is not sent.
        qWarning("the pending orders shot is incomplete: %s", qPrintable(e.message));
    }
}

const ScreenRegistration pendingOrdersRegistration({
    .key = PendingOrdersDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/PendingOrdersDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new PendingOrdersDialogState(context.api().printing(), context.shell());
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        auto seeded = pendingOrdersShot(shot);
        co_await seeded;
    },
});

} // namespace
