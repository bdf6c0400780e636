// The price book page on its own (the warehouse feature "pricebook" shows the same page) and its price
// dialog. Screenshots for the storekeeper of Sala: `scripts/shot warehouse/price-book OUT.png` (the
// general price) and `warehouse/price-book:named` (the wholesale book, where some SKUs have a price of
// their own and the rest sell at the general price in grey).
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/fmt.h"
#include "price_book_page_state.h"
#include "warehouse_price_book_price_dialog_state.h"

namespace {

QCoro::Task<> preparePriceBookShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    if (shot.variant == QLatin1String("named"))
        shot.args.insert(QStringLiteral("book"), QStringLiteral("pb-si"));
}

const ScreenRegistration priceBookRegistration({
    .key = QStringLiteral("warehouse/price-book"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/PriceBookPage.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new PriceBookPageState(context.api().warehouse(), context.shell());
        state->preset(args.value(QStringLiteral("book")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("named")},
    .prepareShot = preparePriceBookShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration priceDialogRegistration({
    .key = WarehousePriceBookPriceDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/WarehousePriceBookPriceDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        WarehousePriceBookPriceDialogState::Seed seed;
        seed.title = QStringLiteral("Cà phê hạt Robusta 250g");
        seed.costText = QStringLiteral("72.000đ");
        seed.lastInText = QStringLiteral("72.000đ");
        seed.priceLabel = t(QStringLiteral("Đơn giá cấu hình"));
        seed.priceText = QStringLiteral("120000");
        seed.vatText = QStringLiteral("8");
        // "theirs": opened again after another device changed the price meanwhile.
        if (args.value(QStringLiteral("variant")).toString() == QLatin1String("theirs"))
            seed.note = t(QStringLiteral("Người khác vừa đổi giá này thành %1. Giá bạn nhập vẫn còn: bấm Lưu giá để ghi đè, hoặc Hủy để giữ giá của họ."))
                            .arg(Fmt::money(125000));
        return new WarehousePriceBookPriceDialogState(seed);
    },
    .shotVariants = {QStringLiteral("theirs")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
});

} // namespace
