// The transfer and internal-use pages of the warehouse screen, and their screenshots
// (scripts/shot warehouse/docs): as Sala's storekeeper after one transfer of two cartons of
// Coca-Cola and a bag of coffee to the grocery store and one internal use of coffee from the kitchen
// store. "internal": the internal-use list; "form": a new transfer with a carton scanned by its pack
// barcode (24 cans) and a bag of coffee by its code.
#include "providers/auth_provider.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "warehouse_doc_form_page_state.h"
#include "warehouse_doc_page_state.h"
#include "warehouse_screen_state.h"

void installWarehouseDocPages(WarehouseScreenState &state, const ScreenContext &context)
{
    ApiService &api = context.api();
    AppShell &shell = context.shell();
    AuthProvider &session = context.session();
    state.setDocPageMaker([&api, &shell, &session](WhDocType kind, const QList<Json> &warehouses, const QString &currentId) {
        const QString user = session.currentUser() ? session.currentUser()->name : QString();
        return new WarehouseDocPageState(api.warehouse(), api.documents(), shell, user, kind, warehouses, currentId);
    });
}

namespace {

QCoro::Task<> prepareWarehouseDocsShot(ShotContext &shot)
{
    // Signed in as the warehouse screen's own pictures are.
    auto keeper = ScreenRegistry::find(QStringLiteral("warehouse"))->prepareShot(shot);
    co_await keeper;
    shot.args.remove(QStringLiteral("warehouse"));
    ApiServiceWarehouseApi &warehouse = shot.screen().api().warehouse();
    const Json transfer = Json::parse(R"({"from_warehouse_id":"wh-sala","to_warehouse_id":"wh-sala-tap-hoa",
        "note":"Bổ sung quầy tạp hóa","lines":[{"stock_type":"sku","item_id":"sku-coca","qty":48},
        {"stock_type":"sku","item_id":"sku-cf-hat-250","qty":35}]})");
    auto moved = warehouse.transferStock(transfer, RequestKey::make(QStringLiteral("shot_")));
    co_await moved;
    const Json use = Json::parse(R"({"warehouse_id":"wh-sala-bep","note":"Pha chế thử món mới","reason":"Pha chế thử món mới",
        "lines":[{"stock_type":"inventory","item_id":"ing-ca-phe","qty":250},{"stock_type":"inventory","item_id":"ing-sua-dac","qty":120}]})");
    auto used = warehouse.issueInternalUse(use, RequestKey::make(QStringLiteral("shot_")));
    co_await used;
    const bool internal = shot.variant == QLatin1String("internal");
    shot.args.insert(QStringLiteral("feature"), internal ? QStringLiteral("internal") : QStringLiteral("transfer"));
    if (shot.variant == QLatin1String("form"))
        shot.args.insert(QStringLiteral("enter"), QStringList{QStringLiteral("18936012300113"), QStringLiteral("CF-RB250")});
}

const ScreenRegistration warehouseDocsRegistration({
    .key = QStringLiteral("warehouse/docs"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseScreen.qml")),
    .blackBoxTag = QStringLiteral("warehouse"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // The warehouse screen itself, on the transfers unless told otherwise.
        QVariantMap screenArgs = args;
        if (!screenArgs.contains(QStringLiteral("feature")))
            screenArgs.insert(QStringLiteral("feature"), QStringLiteral("transfer"));
        auto *state = static_cast<WarehouseScreenState *>(ScreenRegistry::find(QStringLiteral("warehouse"))->makeState(context, screenArgs));
        const QStringList codes = args.value(QStringLiteral("enter")).toStringList();
        if (!codes.isEmpty() && state->docPage())
            state->docPage()->presetForm(codes);
        return state;
    },
    .shotVariants = {QStringLiteral("internal"), QStringLiteral("form")},
    .prepareShot = prepareWarehouseDocsShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
