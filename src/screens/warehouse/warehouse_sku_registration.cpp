// The warehouse's item dialogs in the registry, each with a sample state for screenshots and the
// all-screens test (real requests bring their own): `warehouse/sku-dialog` (a grocery SKU with two
// units; ":new" an empty one, ":kitchen" an inventory item), `warehouse/move-dialog` (a receipt of
// coffee; ":issue" an issue), `warehouse/new-item-dialog`, `warehouse/label-dialog`.
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "warehouse_item_dialog_states.h"
#include "warehouse_sku_dialog_state.h"

namespace {

// The JSON text is parsed with exceptions off, so a slip in it gives a discarded value instead of
// a throw while a dialog opens. The numbers fit together: 35000 with 10% VAT inside is 31818
// before VAT. The units cover two states of the VAT flag: "lốc" has none, which counts as on, and
// "thùng" has it off.
Json sampleSku()
{
    return Json::parse(R"({"id": "sku-th-002", "code": "TH002", "barcode": "8936099900002", "name": "Nước mắm Nam Ngư 002",
        "brand": "Nam Ngư", "category": "Gia vị", "unit": "chai", "cost": 24000, "price": 35000, "price_pre_tax": 31818,
        "vat": 10, "price_includes_vat": true, "min_stock": 10, "track_lot": true, "expiry_required": true,
        "description": "Chai 500ml", "updated_at": "2026-01-02T00:00:00.000Z",
        "units": [{"name": "lốc", "factor": 6, "barcode": "8936099910002", "cost": 140000, "price": 200000, "vat": 10},
                  {"name": "thùng", "factor": 24, "barcode": "18936099900002", "cost": 550000, "price": 780000, "price_includes_vat": false, "vat": 10}]})",
                       nullptr, false);
}

// This row has both type keys, so whMoveBody sends "inventory" from its "stock_type" and leaves
// "ingredient" aside.
Json sampleKitchenItem()
{
    return Json::parse(R"({"id": "ing-ca-phe", "name": "Cà phê Robusta rang", "unit": "g", "item_type": "ingredient",
        "code": "NL-CF", "stock": 4200, "min_stock": 2000, "category": "Đồ uống", "stock_type": "inventory"})",
                       nullptr, false);
}

// Nothing here refers to the object again: constructing it at program start is its whole use, so
// it has to stay at namespace scope and be linked in.
const ScreenRegistration skuDialogRegistration({
    .key = QString(WarehouseSkuDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseSkuDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Without a "variant" argument this is an empty text that matches neither name, and the
        // dialog gets the grocery SKU.
        const QString variant = args.value(QStringLiteral("variant")).toString();
        WhSkuDialogInput input;
        const bool kitchen = variant == QLatin1String("kitchen");
        if (variant != QLatin1String("new"))
            input.row = kitchen ? sampleKitchenItem() : sampleSku();
        // Row, warehouse and retail flag have to change together. An edit with retail off is an
        // inventory item's update in whSkuEndpoint, which would not suit the grocery sample. The
        // "new" variant stays in the grocery warehouse.
        input.warehouseId = kitchen ? QStringLiteral("wh-sala-bep") : QStringLiteral("wh-sala-tap-hoa");
        input.retail = !kitchen;
        input.categories = {QStringLiteral("Gia vị"), QStringLiteral("Mì ăn liền"), QStringLiteral("Sữa")};
        input.brands = {QStringLiteral("Chin-su"), QStringLiteral("Nam Ngư"), QStringLiteral("Phú Quốc")};
        input.showDelete = true;
        input.mayDelete = true;
        // No parent is passed, so whoever called makeState has to take the object over.
        return new WarehouseSkuDialogState(context.api().warehouse(), context.shell(), input);
    },
    .shotVariants = {QStringLiteral("new"), QStringLiteral("kitchen")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // The variant goes under the same key that makeState reads. There is nothing to wait for;
        // the co_return is what makes this lambda the coroutine its return type asks for.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
});

const ScreenRegistration moveDialogRegistration({
    .key = QString(WarehouseMoveDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseMoveDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // The dialog's last argument is true for a receipt, hence the negation below: any variant
        // other than "issue" opens a receipt.
        const bool issue = args.value(QStringLiteral("variant")).toString() == QLatin1String("issue");
        return new WarehouseMoveDialogState(context.api().warehouse(), context.shell(), sampleKitchenItem(),
                                            QStringLiteral("wh-sala-bep"), !issue);
    },
    .shotVariants = {QStringLiteral("issue")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
});

const ScreenRegistration newItemDialogRegistration({
    .key = QString(WarehouseNewItemDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseNewItemDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The item type is fixed to "ingredient", one of the two kitchen entries of the create
        // menu, and the arguments are ignored.
        return new WarehouseNewItemDialogState(context.api().warehouse(), context.shell(), QStringLiteral("wh-sala-bep"),
                                               QStringLiteral("ingredient"));
    },
});

const ScreenRegistration labelDialogRegistration({
    .key = QString(WarehouseLabelDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehouseLabelDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The grocery sample is used here because it has a barcode on the base unit and on both
        // larger units.
        return new WarehouseLabelDialogState(context.api().warehouse(), context.shell(), sampleSku());
    },
});

} // namespace
