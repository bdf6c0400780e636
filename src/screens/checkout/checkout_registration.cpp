// The checkout dialog and the two amount dialogs in the registry, with sample bills for their pictures.
#include "checkout_dialog_state.h"
#include "checkout_pending_keys.h"
#include "line_price_dialog_state.h"
#include "l10n.h"
#include "manual_discount_dialog_state.h"
#include "providers/auth_provider.h"
#include "services/socket_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The notice "the guest paid" leaves out what this till pays itself.
const bool checkoutOwnPaymentsKnown = [] {
    // The lambda runs while this file's globals are initialized, so the check is installed without
    // any other code calling for it. The bool only gives the call a place to run.
    SocketService::setOwnPaymentCheck(&CheckoutPendingKeys::ownsOrder);
    return true;
}();

// A table-service bill: five items, a product promotion, VAT included.
CheckoutArgs checkoutSampleTableBill()
{
    // The figures must agree by hand: 420000 less the 20000 promotion is 400000, and 29630 is the
    // VAT contained in that at 8% (400000 * 8 / 108, rounded). The bill has an order id and no
    // cart lines.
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

// The name is read as UTF-8 because the samples carry Vietnamese letters, which Latin-1 would
// split into several wrong characters each. The id is plain ASCII.
CartLine checkoutSampleLine(const char *skuId, const char *name, double price, qint64 qty)
{
    CartLine line;
    line.sku.id = QString::fromLatin1(skuId);
    line.sku.name = QString::fromUtf8(name);
    line.sku.price = price;
    line.qty = qty;
    return line;
}

// Sale tab 3 of the retail counter, with the sandbox's products.
CheckoutArgs checkoutSampleRetailCart()
{
    CheckoutArgs args;
    args.title = QStringLiteral("Checkout");
    args.billLabel = QStringLiteral("RT03");
    // 189000 + 2 * 79000 + 3 * 15000 gives the 392000 of the subtotal. Nothing here computes it,
    // so a changed price or quantity needs the figures below changed too.
    args.lines = {checkoutSampleLine("sku-ly-giu-nhiet", "Ly giữ nhiệt", 189000, 1),
                  checkoutSampleLine("sku-tui-vai", "Túi vải", 79000, 2), checkoutSampleLine("sku-coca", "Coca", 15000, 3)};
    args.subtotal = 392000;
    // 19600 is 5% of the subtotal and leaves the total of 372400; the VAT below is the 8%
    // contained in that total.
    args.voucherDiscount = 19600;
    args.total = 372400;
    args.vatAmount = 27585;
    args.cartSlot = 3;
    return args;
}

// A company customer who always takes a VAT invoice.
RetailCustomer checkoutSampleCompany()
{
    return RetailCustomer::fromJson(Json::parse(
        R"({"id":"c-cong-ty-an-phat","code":"KH0004","name":"Nguyễn Văn Phát","phone":"0283822333",)"
        R"("email":"ketoan@anphat.example.com","tax_code":"0312345678","company":"Công ty TNHH Thương mại An Phát",)"
        R"("address":"120 Nguyễn Thị Minh Khai, Phường Võ Thị Sáu, TP. Hồ Chí Minh","address_detail":"120 Nguyễn Thị Minh Khai",)"
        R"("address_ward":"Phường Võ Thị Sáu","address_province":"TP. Hồ Chí Minh","ward_code":"27139",)"
        R"("province_code":"79","perk_type":"pct","perk_value":5,"auto_invoice":true})"));
}

Json checkoutSampleConfig()
{
    // The shape is the one CheckoutRules::methods() reads: "payment", then "methods". The keys
    // "bank" and "visa" must stay, since checkoutSampleState() selects them by name.
    return Json::parse(R"({"payment":{"methods":[{"key":"cash","label":"Tiền mặt","kind":"cash"},)"
                       R"({"key":"bank","label":"Chuyển khoản","kind":"qr"},{"key":"momo","label":"MoMo","kind":"wallet"},)"
                       R"({"key":"visa","label":"Thẻ Visa/Master","kind":"pos"},)"
                       R"({"key":"voucher","label":"Phiếu quà tặng","kind":"voucher"}],)"
                       R"("bankName":"Vietcombank","bankAccount":"0071001234567"}})");
}

QObject *checkoutSampleState(const ScreenContext &context, const QVariantMap &args)
{
    // A missing variant reads as empty text and gives the table bill; every other value gives the
    // retail cart.
    const QString variant = args.value(QStringLiteral("variant")).toString();
    CheckoutArgs bill = variant.isEmpty() ? checkoutSampleTableBill() : checkoutSampleRetailCart();
    bill.operationsConfig = checkoutSampleConfig();
    // A real open order to pay (view tests): {"orderId", "total"}, and "paidBefore" once part is paid.
    if (args.contains(QStringLiteral("orderId"))) {
        bill.orderId = args.value(QStringLiteral("orderId")).toString();
        bill.total = args.value(QStringLiteral("total")).toDouble();
        bill.paidBefore = args.value(QStringLiteral("paidBefore")).toDouble();
        // The sample's promotion and VAT belong to the sample's total, so they are cleared and the
        // subtotal follows the real order's total. A missing "paidBefore" reads as 0.
        bill.subtotal = bill.total;
        bill.productPromos = 0;
        bill.vatAmount = 0;
    }
    if (variant == u"split")
        bill.customer = checkoutSampleCompany();
    // Only the "qr" picture takes its services from the shell; the others keep the
    // default-constructed set.
    CheckoutServices services;
    if (variant == u"qr")
        services = CheckoutServices::of(context.shell());
    auto *state = new CheckoutDialogState(context.api(), context.shell(), bill, services);
    if (variant == u"split") {
        // Cash for part, the card for the rest.
        state->setAmountText(QStringLiteral("200000"));
        // The order matters: the amount is typed before the line is added, and the card is
        // selected before the rest is filled in. Of the 372400 due, 200000 in cash leaves 172400
        // for the card.
        state->addLine();
        state->selectMethod(QStringLiteral("visa"));
        state->fillRemaining();
        state->setNoteText(QStringLiteral("Xuất hóa đơn gửi email kế toán"));
    } else if (variant == u"qr") {
        state->selectMethod(QStringLiteral("bank"));
    }
    return state;
}

// The locale is read first and set again at the end, so a change made by the login does not reach
// the picture. The session is awaited until loaded before the login starts.
QCoro::Task<> checkoutSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

const ScreenRegistration checkoutDialogRegistration({
    .key = CheckoutDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Checkout/CheckoutDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = &checkoutSampleState,
    // "split": a company invoice paid half in cash, half by card; "qr": a retail cart's transfer QR.
    .shotVariants = {QStringLiteral("split"), QStringLiteral("qr")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // makeState receives only the arguments, so the variant has to travel in them for
        // checkoutSampleState() to find it. The sign-in is awaited before the shot goes on, and
        // only for the variant that uses the shell's services.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        if (shot.variant == u"qr")
            co_await checkoutSignIn(shot.screen());
    },
});

const ScreenRegistration manualDiscountRegistration({
    .key = ManualDiscountDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Checkout/ManualDiscountDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // Context and arguments are ignored: each state made through the registry starts from the
        // same two sample figures.
        return new ManualDiscountDialogState(200000, 20000);
    },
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
        // The price passed beside the item differs from the item's own, 30000 against 32000, so
        // the sample shows a line whose price was changed.
        return new LinePriceDialogState(sku, 30000.0);
    },
});

} // namespace
