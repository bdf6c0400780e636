// The checkout dialog and the two amount dialogs in the registry, with sample bills for their pictures.
#include "checkout_dialog_state.h"
#include "line_price_dialog_state.h"
#include "manual_discount_dialog_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

CheckoutArgs checkoutSampleArgs()
{
    CheckoutArgs args;
    args.title = QStringLiteral("Checkout");
    args.billLabel = QStringLiteral("HD000123");
    args.subtotal = 420000;
    args.productPromos = 20000;
    args.total = 400000;
    args.vatAmount = 29630;
    args.itemCount = 5;
    args.orderId = QStringLiteral("sample-order");
    return args;
}

const ScreenRegistration checkoutDialogRegistration({
    .key = CheckoutDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Checkout/CheckoutDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        CheckoutServices services;
        return new CheckoutDialogState(context.api(), context.shell(), checkoutSampleArgs(), services);
    },
    .shotSize = QSize(1280, 900),
});

const ScreenRegistration manualDiscountRegistration({
    .key = ManualDiscountDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Checkout/ManualDiscountDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new ManualDiscountDialogState(200000, 20000);
    },
    .shotSize = QSize(900, 640),
});

const ScreenRegistration linePriceRegistration({
    .key = LinePriceDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Checkout/LinePriceDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        Sku sku;
        sku.id = QStringLiteral("sample-sku");
        sku.name = QStringLiteral("Sữa tươi tiệt trùng ít đường hộp 1 lít");
        sku.price = 32000;
        return new LinePriceDialogState(sku, 30000.0);
    },
    .shotSize = QSize(900, 640),
});

} // namespace
