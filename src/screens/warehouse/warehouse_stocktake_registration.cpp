// The stocktakes of the warehouse screen (feature "stocktake": `scripts/shot warehouse:stocktake`),
// the count form over the window (`scripts/shot warehouse/stocktake-form` continues Sala's grocery
// draft KK000003; ":new" a new count of Kho Sala, ":kitchen" of the kitchen store) and its two
// questions: the pasted table and leaving unsaved counts.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "warehouse_pages.h"
#include "warehouse_screen_state.h"
#include "warehouse_stocktake_dialog_states.h"
#include "stocktake_form_page_state.h"
#include "stocktake_page_state.h"

namespace {

QString stocktakeUserName(const ScreenContext &context)
{
    // The name is empty without a session, and also with a session that has no current user.
    if (!context.hasSession())
        return {};
    const auto &user = context.session().currentUser();
    return user ? user->name : QString();
}

// The constant exists for its initialiser, which registers the page while static objects are set
// up; its value is not read.
[[maybe_unused]] const bool stocktakePageSet = [] {
    WarehousePages::set(QStringLiteral("stocktake"), [](const ScreenContext &context, WarehouseScreenState &screen) -> QObject * {
        auto *page = new StocktakePageState(context.api().warehouse(), context.api().documents(), context.shell());
        // Filled once by hand, because the signal connected below only reports later changes.
        page->setWarehouses(screen.warehouseRecords(), screen.currentWarehouseId());
        page->setUserName(stocktakeUserName(context));
        // With the page as context the connection ends when the page is destroyed. The screen
        // captured by reference is the sender itself, so it exists whenever the lambda runs.
        QObject::connect(&screen, &WarehouseScreenState::warehousesChanged, page, [page, &screen] {
            page->setWarehouses(screen.warehouseRecords(), screen.currentWarehouseId());
        });
        return page;
    });
    return true;
}();

// Sala's warehouses as the sandbox lists them.
QList<Json> stocktakeSampleWarehouses()
{
    // The ids matter: the form's variants and the sample draft below refer to these warehouses by
    // id, so a changed id has to be changed there too.
    return {Json::parse(R"({"id":"wh-sala","name":"Kho Sala","type":"retail"})"),
            Json::parse(R"({"id":"wh-sala-bep","name":"Kho bếp Sala","type":"kitchen"})"),
            Json::parse(R"({"id":"wh-sala-tap-hoa","name":"Kho tạp hóa Sala","type":"retail"})")};
}

// The sandbox's grocery draft, as the list hands it to the form.
Json stocktakeSampleDraft()
{
    // The lines cover different cases: a count of 0, a line with lot and expiry date, and lines
    // where both are empty. The warehouse id is the third of the sample warehouses.
    return Json::parse(R"({"id":"st-seed-3","code":"KK000003","warehouse_id":"wh-sala-tap-hoa","note":"Kệ mì gói và nước mắm",
        "status":"draft","version":1,"lines":[
        {"item_id":"sku-th-001","item_type":"sku","item_code":"TH001","item_name":"Mì gói Hảo Hạo 001","unit":"gói","counted_qty":12,"lot_no":"","expiry_date":""},
        {"item_id":"sku-th-002","item_type":"sku","item_code":"TH002","item_name":"Nước mắm Nam Ngư 002","unit":"chai","counted_qty":0,"lot_no":"","expiry_date":""},
        {"item_id":"sku-th-004","item_type":"sku","item_code":"TH004","item_name":"Sữa tươi Vinamilk 004","unit":"hộp","counted_qty":6,"lot_no":"TH004-L2","expiry_date":"2027-03-01"},
        {"item_id":"sku-gone","item_type":"sku","item_code":"TH999","item_name":"Bánh cũ đã ngừng bán","unit":"gói","counted_qty":3,"lot_no":"","expiry_date":""}]})");
}

QCoro::Task<> prepareStocktakeShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    // The session has to finish loading before the login starts. Each task is kept in a local
    // variable while it is awaited.
    auto loaded = session.loaded();
    co_await loaded;
    // Remembered before the login and set again after it, so the picture is taken in the language
    // chosen beforehand, whatever the login does to it.
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    // Passes the variant on to makeState, which reads it from its arguments under the same name.
    shot.args.insert(QStringLiteral("variant"), shot.variant);
}

const ScreenRegistration stocktakeFormRegistration({
    .key = QString(StocktakeFormPageState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/StocktakeFormPage.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Without a variant this is empty and the form continues the sample draft. "new" starts an
        // empty count in wh-sala, and "kitchen" an empty one in wh-sala-bep.
        const QString variant = args.value(QStringLiteral("variant")).toString();
        StocktakeFormPageState::Args form;
        form.warehouses = stocktakeSampleWarehouses();
        form.currentId = variant == u"kitchen" ? QStringLiteral("wh-sala-bep") : QStringLiteral("wh-sala");
        if (variant.isEmpty())
            form.existing = stocktakeSampleDraft();
        form.userName = stocktakeUserName(context);
        return new StocktakeFormPageState(context.api().warehouse(), context.api().documents(), context.shell(),
                                               std::move(form));
    },
    .shotVariants = {QStringLiteral("new"), QStringLiteral("kitchen")},
    .prepareShot = prepareStocktakeShot,
});

// Registered under the same key that request() puts into its request; the two have to stay equal
// for the dialog to be matched with this view. The state needs neither context nor arguments.
const ScreenRegistration stocktakePasteRegistration({
    .key = QString(WarehouseStocktakePasteDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseStocktakePasteDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new WarehouseStocktakePasteDialogState; },
});

// As with the paste dialog, the key is the one its request() uses, and a plain state is enough
// because the answers are fixed words.
const ScreenRegistration stocktakeLeaveRegistration({
    .key = QString(WarehouseStocktakeLeaveDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseStocktakeLeaveDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new WarehouseStocktakeLeaveDialogState; },
});

} // namespace
