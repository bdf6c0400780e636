// The warehouse module (key "warehouse", opened by the launcher) and the warehouse document kit in
// the component gallery (scripts/shot warehouse/kit): a list page's
// filter column, toolbar, header and status chips beside a document form whose item search runs over
// Kho Sala's items. The picture's form holds a carton of Coca-Cola entered by its carton barcode and
// a bag of coffee by its code. "search": the box lists "cà phê" over them; "empty": no lines yet.
#include "kv_kit_gallery_state.h"
#include "warehouse_doc_page_state.h"
#include "warehouse_pages.h"
#include "warehouse_screen_state.h"
#include "warehouse_sku_panel.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

QCoro::Task<> prepareKitShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    if (shot.variant != QLatin1String("empty"))
        shot.args.insert(QStringLiteral("enter"), QStringList{QStringLiteral("18936012300113"), QStringLiteral("CF-RB250")});
    if (shot.variant == QLatin1String("search"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("cà phê"));
}

// Screenshots of the warehouse module for the storekeeper of Sala: the grocery store's stock with the
// sidebar; "kitchen" the kitchen store's stock; "lots" the kitchen store's lots (expired, soon and
// fine); "hist" the grocery store's movements; "error" the warehouse lists refused; "stocktake" the
// stocktake list.
// Narrow: scripts/shot warehouse OUT.png 800x700.
QCoro::Task<> prepareWarehouseShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    const QString variant = shot.variant;
    const bool kitchen = variant == QLatin1String("kitchen") || variant == QLatin1String("lots");
    shot.args.insert(QStringLiteral("warehouse"), kitchen ? QStringLiteral("wh-sala-bep") : QStringLiteral("wh-sala-tap-hoa"));
    if (variant == QLatin1String("lots") || variant == QLatin1String("hist") || variant == QLatin1String("stocktake"))
        shot.args.insert(QStringLiteral("feature"), variant);
    // An unfolded row: a SKU of the grocery store, an ingredient of the kitchen.
    if (variant == QLatin1String("sku"))
        shot.args.insert(QStringLiteral("expand"), QStringLiteral("sku-th-001"));
    if (variant == QLatin1String("kitchen-item")) {
        shot.args.insert(QStringLiteral("warehouse"), QStringLiteral("wh-sala-bep"));
        shot.args.insert(QStringLiteral("expand"), QStringLiteral("ing-ca-phe"));
    }
    if (variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/warehouse/lots"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
}

const ScreenRegistration warehouseRegistration({
    .key = QStringLiteral("warehouse"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseScreen.qml")),
    .blackBoxTag = QStringLiteral("warehouse"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new WarehouseScreenState(context.api().warehouse(), context.shell(),
                                               context.session().serverUrl(), topBar);
        state->setSession(&context.session());
        // Only screenshots choose where the screen starts; a person always starts at the first warehouse.
        state->preset(args.value(QStringLiteral("warehouse")).toString(), args.value(QStringLiteral("feature")).toString());
        installWarehouseDocPages(*state, context);
        // The pages of the features that have one (warehouse_pages.h).
        state->setPageMaker([context](const QString &key, WarehouseScreenState &screen) {
            return WarehousePages::make(key, context, screen);
        });
        if (const QString expand = args.value(QStringLiteral("expand")).toString(); !expand.isEmpty())
            state->skuPanel()->toggleRow(expand);
        return state;
    },
    .shotVariants = {QStringLiteral("kitchen"), QStringLiteral("lots"), QStringLiteral("hist"), QStringLiteral("error"),
                     QStringLiteral("stocktake"), QStringLiteral("sku"), QStringLiteral("kitchen-item")},
    .prepareShot = prepareWarehouseShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration kitRegistration({
    .key = QStringLiteral("warehouse/kit"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/KvKitGallery.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new KvKitGalleryState(context.api().warehouse(), context.shell().messenger(),
                                            QStringLiteral("wh-sala"));
        state->start(args.value(QStringLiteral("enter")).toStringList(), args.value(QStringLiteral("query")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("search"), QStringLiteral("empty")},
    .prepareShot = prepareKitShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
