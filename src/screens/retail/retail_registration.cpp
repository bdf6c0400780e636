#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "retail_cart_codec.h"
#include "retail_filter_dialog_state.h"
#include "retail_return_shot.h"
#include "retail_screen_state.h"
#include "retail_voucher_dialogs.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/retail_order_session.h"
#include "services/socket_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QPointer>

#include <memory>

namespace {

// The "cart" shot's first tab, made from the loaded products (the other two come from the server).
void fillRetailSampleCart(RetailScreenState &state)
{
    const auto skuOf = [&state](const char *id) {
        for (const Sku &s : state.skus()) {
            if (s.id == QLatin1String(id))
                return s;
        }
        return Sku();
    };
    const auto lineOf = [&skuOf](const char *id, qint64 qty) {
        CartLine l;
        l.sku = skuOf(id);
        l.qty = qty;
        return l;
    };
    const auto comboOf = [&lineOf](const char *id, qint64 qty) {
        CartLine l = lineOf(id, qty);
        l.comboId = QStringLiteral("v-combo-nuoc#1");
        l.comboPer = 1;
        return l;
    };
    RetailSaleTab &first = state.tab();
    CartLine coffee = lineOf("sku-cf-hat-250", 2);
    coffee.lotId = QStringLiteral("lot-1");
    CartLine cola = lineOf("sku-coca", 3);
    cola.priceOverride = 12000;
    cola.note = QStringLiteral("Ướp lạnh");
    first.lines = {cola, comboOf("sku-nuoc-suoi", 2), coffee, comboOf("sku-tra-xanh", 2),
                   lineOf("sku-tra-sen-hop", 1), lineOf("sku-banh-pia", 2)};
    first.customer = state.customers().value(0);
    first.orderVoucherId = QStringLiteral("v-giam10");
    first.manualDiscount = 10000;
    first.note = QStringLiteral("Giao trước 17h");
    state.cartEdited();
}

// The shot's other carts, put on the server as the other till and the catalogue kiosk would: tab 2
// held by the till "rt-quay-2" (it has the tab open, so the tab shows its dot), tab 3 sent by the
// kiosk with a request to pay.
QCoro::Task<> shareRetailSampleCarts(ApiService &api)
{
    auto readingPia = api.retail().getSkuByBarcode(QStringLiteral("8936012300062"));
    const std::optional<Json> pia = co_await readingPia;
    auto readingBag = api.retail().getSkuByBarcode(QStringLiteral("8936012300154"));
    const std::optional<Json> bag = co_await readingBag;
    auto readingCustomers = api.retail().getCustomers();
    const Json customers = co_await readingCustomers;
    if (!pia || !bag)
        co_return;
    CartLine piaLine;
    piaLine.sku = Sku::fromJson(*pia);
    piaLine.qty = 2;
    RetailSaleTab other(2);
    other.lines = {piaLine};
    if (customers.is_array() && customers.size() > 1)
        other.customer = RetailCustomer::fromJson(customers[1]);
    const Json otherSnapshot = RetailCartCodec::snapshot(other);
    auto savingOther = api.retail().saveRetailCart(2, otherSnapshot, QStringLiteral("rt-quay-2"), 0);
    co_await savingOther;
    auto touching = api.retail().touchRetailCartPresence(2, QStringLiteral("rt-quay-2"));
    co_await touching;

    CartLine bagLine;
    bagLine.sku = Sku::fromJson(*bag);
    bagLine.qty = 1;
    RetailSaleTab kiosk(3);
    kiosk.lines = {bagLine};
    kiosk.origin = QStringLiteral("catalogue");
    kiosk.deviceName = QStringLiteral("Kiosk sảnh");
    Json kioskSnapshot = RetailCartCodec::snapshot(kiosk);
    kioskSnapshot["pay_requested"] = true;
    auto savingKiosk = api.retail().saveRetailCart(3, kioskSnapshot, QStringLiteral("catalogue-kiosk-1"), 0);
    co_await savingKiosk;
}

// The "canonical" shots: the store's canonical orders switched on, as a manager saves it.
QCoro::Task<> enableRetailShotCanonical(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto signedIn = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    auto reading = shot.screen().api().pos().getOperationsConfig();
    Json ops = co_await reading;
    Json retail = Json::object();
    retail["canonicalOrders"] = true;
    ops["retail"] = retail;
    Json partial = Json::object();
    partial["operations_config"] = ops;
    auto saving = shot.screen().api().settings().saveAppSettings(partial);
    co_await saving;
}

// "canonical-locked": another till takes the lease of the shown order, and this one hears it.
QCoro::Task<> takeRetailShotLease(QPointer<RetailScreenState> state, QPointer<ApiService> api)
{
    if (!state || !api || !state->canonical()->activeSession())
        co_return;
    const QString orderId = state->canonical()->activeSession()->orderId();
    auto taking = api->retail().takeoverOrderLease(orderId, QStringLiteral("rt-quay-2"));
    co_await taking;
    if (!state)
        co_return;
    Json event = Json::object();
    event["order_id"] = sstr(orderId);
    event["revoked_device"] = sstr(state->deviceId());
    state->onSocketEvent(QStringLiteral("order.lease.revoked"), event);
}

// Screenshots: the cashier of Sala with the shift open. Default: the grid with three lines in the
// cart; "search": "cà phê" typed; "empty": a search that finds nothing (the server says why);
// "cart": three tabs, the first with lots, a manager's price, a combo card, a customer, the bill
// voucher, a manual discount and a note; "locked": no shift open. Narrow: scripts/shot retail OUT.png 900x900.
// "return": a paid bill's return tab.
QCoro::Task<> prepareRetailShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The cashier's own language would replace the one the shot asks for.
    const QString language = L10n::locale();
    const bool canonical = shot.variant.startsWith(QLatin1String("canonical"));
    if (canonical) {
        auto enabling = enableRetailShotCanonical(shot);
        co_await enabling;
    }
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    if (shot.variant != QLatin1String("locked")) {
        try {
            Json counts = Json::object();
            auto opened = shot.screen().api().pos().openShiftCounts(false, counts, 1000000, QStringLiteral("morning"));
            co_await opened;
        } catch (const ApiException &e) {
            qWarning("the retail shot has no open shift: %s", qPrintable(e.message));
        }
    }
    if (canonical) {
        shot.args.insert(QStringLiteral("canonicalCart"), QStringList{QStringLiteral("8936012300017"),
                                                                      QStringLiteral("8936012300017"),
                                                                      QStringLiteral("8936012300048")});
        shot.args.insert(QStringLiteral("canonicalLocked"), shot.variant == QLatin1String("canonical-locked"));
    } else if (shot.variant == QLatin1String("cart") || shot.variant == QLatin1String("locked")) {
        try {
            auto sharing = shareRetailSampleCarts(shot.screen().api());
            co_await sharing;
        } catch (const ApiException &e) {
            qWarning("the retail shot has no shared carts: %s", qPrintable(e.message));
        }
        shot.args.insert(QStringLiteral("sampleCart"), true);
    }
    else if (shot.variant == QLatin1String("return")) {
        auto preparing = prepareRetailReturnShot(shot);
        co_await preparing;
    } else if (shot.variant == QLatin1String("search"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("cà phê"));
    else if (shot.variant == QLatin1String("empty"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("bánh quy bơ"));
    else if (shot.variant == QLatin1String("promo")) {
        // Two bags of coffee with their 15.000đ off each, a box of tea, a can: the 10 % bill voucher.
        shot.args.insert(QStringLiteral("cart"), QStringList{QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300048"),
                                                             QStringLiteral("8936012300109")});
        shot.args.insert(QStringLiteral("lineVoucher"), QStringLiteral("v-cf-hat"));
        shot.args.insert(QStringLiteral("orderVoucher"), QStringLiteral("v-giam10"));
    } else
        shot.args.insert(QStringLiteral("cart"), QStringList{QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300048")});
}

const ScreenRegistration retailRegistration({
    .key = QStringLiteral("retail"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/RetailScreen.qml")),
    .blackBoxTag = QStringLiteral("retail"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new RetailScreenState(context.api(), context.session(), context.pos(), context.store(),
                                            context.shell(), SocketService::instance(), {}, topBar);
        state->realtime().setCustomerDisplay(&context.customerDisplay());
        // Screenshots: a search typed, or codes scanned, once the products are there.
        const QString query = args.value(QStringLiteral("query")).toString();
        const QStringList scans = args.value(QStringLiteral("cart")).toStringList();
        if (!query.isEmpty() || !scans.isEmpty()) {
            QObject::connect(state, &RetailScreenState::loaded, state, [state, query, scans] {
                if (!query.isEmpty())
                    state->setQuery(query);
                for (const QString &code : scans)
                    state->submitSearch(code);
            });
        }
        // The "canonical" shots: the scans once the tab has its server order, one at a time; then,
        // for "canonical-locked", the lease taken by another till.
        const QStringList canonicalScans = args.value(QStringLiteral("canonicalCart")).toStringList();
        if (!canonicalScans.isEmpty()) {
            const bool locked = args.value(QStringLiteral("canonicalLocked")).toBool();
            QPointer<ApiService> api(&context.api());
            auto next = std::make_shared<int>(0);
            QObject::connect(state->canonical(), &RetailCanonicalOrders::changed, state, [state, canonicalScans, locked, api, next] {
                RetailCanonicalOrders *orders = state->canonical();
                if (!orders->active() || orders->busy() || *next > canonicalScans.size())
                    return;
                if (*next < canonicalScans.size()) {
                    state->submitSearch(canonicalScans.at((*next)++));
                } else if (locked) {
                    ++*next;
                    launch(takeRetailShotLease(QPointer<RetailScreenState>(state), api));
                }
            });
        }
        if (args.contains(QStringLiteral("returnBill")))
            QObject::connect(state, &RetailScreenState::loaded, state, [state, args] { openRetailReturnShot(*state, args); });
        if (args.value(QStringLiteral("sampleCart")).toBool()) {
            QObject::connect(state, &RetailScreenState::loaded, state, [state] { fillRetailSampleCart(*state); });
        }
        // The "promo" shot: once the scans are in, a line promotion on the first line and an order voucher.
        const QString lineVoucher = args.value(QStringLiteral("lineVoucher")).toString();
        const QString orderVoucher = args.value(QStringLiteral("orderVoucher")).toString();
        if (!lineVoucher.isEmpty() || !orderVoucher.isEmpty()) {
            QObject::connect(state, &RetailScreenState::cartChanged, state, [state, lineVoucher, orderVoucher] {
                RetailSaleTab &tab = state->tab();
                if (tab.lines.size() < 3 || tab.orderVoucherId)
                    return;
                tab.lines.first().voucherId = lineVoucher;
                tab.orderVoucherId = orderVoucher;
                state->cartEdited();
            });
        }
        return state;
    },
    .shotVariants = {QStringLiteral("search"), QStringLiteral("empty"), QStringLiteral("promo"), QStringLiteral("cart"),
                     QStringLiteral("locked"), QStringLiteral("canonical"), QStringLiteral("canonical-locked"),
                     QStringLiteral("return")},
    .prepareShot = prepareRetailShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration retailFilterRegistration({
    .key = RetailFilterDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/RetailFilterDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        RetailFilterChoice choice;
        choice.inStockOnly = true;
        choice.sort = QStringLiteral("price_asc");
        choice.category = QStringLiteral("Trà đóng gói");
        return new RetailFilterDialogState(choice, {QStringLiteral("Bánh kẹo"), QStringLiteral("Cà phê đóng gói"),
                                                    QStringLiteral("Dụng cụ pha chế"), QStringLiteral("Trà đóng gói")});
    },
    .shotSize = QSize(1366, 768),
});

// The order vouchers of the sandbox's shop, as the server lists them.
QList<RetailVoucher> retailSampleOrderVouchers()
{
    const Json list = Json::parse(R"([
        {"id":"v-giam10","code":"GIAM10","name":"Giảm 10% toàn bill","type":"pct","value":10,"scope":"order","min_total":200000,"active":true},
        {"id":"v-giam30k","code":"CHAO30","name":"Giảm 30.000đ","type":"amount","value":30000,"scope":"order","min_total":150000,"active":true},
        {"id":"v-sinh-nhat","code":"SINHNHAT","name":"Mừng sinh nhật giảm 20% cho khách hàng thân thiết trong tháng sinh nhật","type":"pct","value":20,"scope":"order","active":true},
        {"id":"v-doi-tac","code":"URBOX50","name":"UrBox 50.000đ","type":"amount","value":50000,"scope":"order","min_total":300000,"active":true}
    ])");
    QList<RetailVoucher> out;
    for (const Json &v : list)
        out << RetailVoucher::fromJson(v);
    return out;
}

// "Voucher ngoài" on a bill of 180.000đ with CHAO30 chosen. Variants: "match" (a code typed in
// lower case), "error" (a code that matches nothing, applied), "empty" (no voucher runs).
const ScreenRegistration externalVoucherRegistration({
    .key = ExternalVoucherDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/ExternalVoucherDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        const QString variant = args.value(QStringLiteral("variant")).toString();
        const QList<RetailVoucher> offered =
            variant == QLatin1String("empty") ? QList<RetailVoucher>{} : retailSampleOrderVouchers();
        std::optional<RetailVoucher> selected;
        if (variant.isEmpty())
            selected = offered.at(1);
        auto *state = new ExternalVoucherDialogState(offered, selected, 180000);
        if (variant == QLatin1String("match")) {
            state->setCode(QStringLiteral(" sinhnhat "));
        } else if (variant == QLatin1String("error")) {
            state->setCode(QStringLiteral("TET2025"));
            state->apply();
        }
        return state;
    },
    .shotVariants = {QStringLiteral("match"), QStringLiteral("error"), QStringLiteral("empty")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
    .shotSize = QSize(1366, 768),
});

// The product promotions of a line of 7 bottles of water.
const ScreenRegistration lineVoucherRegistration({
    .key = LineVoucherDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/LineVoucherDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new LineVoucherDialogState({
            {QStringLiteral("v-b2g1"), QStringLiteral("Nước suối mua 2 tặng 1 (NUOC3)"), QStringLiteral("Mua 2 tặng 1")},
            {QStringLiteral("v-qua-tang"), QStringLiteral("Quà lưu niệm giảm 5% cho mọi sản phẩm bán lẻ trong tuần lễ khai trương chi nhánh mới (QUA5)"),
             QStringLiteral("-3.500đ")},
            {QStringLiteral("v-min"), QStringLiteral("Giảm 10.000đ cho dòng từ 100.000đ"), QStringLiteral("-0đ")},
        });
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
