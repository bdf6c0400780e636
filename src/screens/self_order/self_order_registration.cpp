/*
 * Sets up the six views of the self-order kiosk, four guest pages, the staff's table selection and
 * two dialogs among them, each as a namespace-scope registration holding its key, its QML view and
 * the function that makes its state. For pages it also says how to stage a screenshot: a prepare
 * function signs in, puts sample data on the server or scripts its replies, and writes page
 * arguments into shot.args. The maker then reads those arguments back under the same string keys,
 * so a key renamed on one side must be renamed on the other. The payment page goes further and is
 * walked through its own steps until the wanted one shows.
 */
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "self_order_kiosk.h"
#include "self_order_menu_screen_state.h"
#include "self_order_payment_screen_state.h"
#include "self_order_phone_screen_state.h"
#include "self_order_staff_exit.h"
#include "self_order_table_screen_state.h"
#include "self_order_welcome_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

namespace {

using namespace SelfOrderRoutes;

// The kiosk as the launcher opens it: the waiter of Sala signed in, the shot's language kept.
QCoro::Task<> signInForKioskShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // Read once the session has loaded and before the login, then set again afterwards, so a
    // language change made by the login does not reach the shot.
    const QString language = L10n::locale();
    auto login = session.login(QStringLiteral("phucvu.minh"), QStringLiteral("2468"), QStringLiteral("sala"));
    co_await login;
    L10n::setLocale(language);
    // The token is optional; without one the kiosk gets an empty string and value_or keeps this
    // line from throwing.
    const SelfOrderKiosk kiosk{session.serverUrl(), session.branchId(), session.token().value_or(QString())};
    // Adds the kiosk's keys to the arguments; each page's makeState gets the kiosk back from them
    // through SelfOrderKiosk::fromArgs.
    shot.args.insert(kiosk.args());
}

// The sample table the guest pages are opened for. Its id is written again as "t-a2" in the orders
// of prepareMenuShot and preparePayShot, so the three must change together or the order lands on
// another table than the page shows.
SoTableModel shotTable()
{
    SoTableModel table;
    table.id = QStringLiteral("t-a2");
    table.name = QStringLiteral("Bàn A2");
    table.zone = QStringLiteral("z-trong");
    table.posX = 2;
    table.posY = 0;
    return table;
}

// Tables: guests at A1 and S1, A3 paying part of its bill, S3 calling for staff. "error": the
// first load refused.
QCoro::Task<> prepareTableShot(ShotContext &shot)
{
    // Comes before any request below, since the orders and the staff call go out through the
    // signed-in session.
    co_await signInForKioskShot(shot);
    ApiService &api = shot.screen().api();
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/tables"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
        // Ends here, so the refused variant creates no orders and calls no staff.
        co_return;
    }
    // S3 gets an order like the other two, and only after that the staff call further down.
    static const char *const guestTables[] = {"t-a1", "t-s1", "t-s3"};
    for (const char *tableId : guestTables) {
        Json item = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
        // Json::array keeps a single item a list, which is the shape the menu and payment shots
        // send too. The source here is the cashier, while the guest orders of those shots come
        // from "customer_tablet".
        Json body = {{"table_id", tableId}, {"source", "cashier"}, {"items", Json::array({item})}};
        auto saving = api.pos().createOrUpdateOrder(body);
        co_await saving;
    }
    auto calling = api.pos().callStaff(QStringLiteral("t-s3"), QStringLiteral("Gọi nhân viên"));
    co_await calling;
}

QCoro::Task<> prepareWelcomeShot(ShotContext &shot)
{
    co_await signInForKioskShot(shot);
    shot.args.insert(QStringLiteral("table"), tableArgs(shotTable()));
    // The default shot gets no "lang" key at all, and the welcome page then stays on the language
    // it starts with.
    if (!shot.variant.isEmpty())
        shot.args.insert(QStringLiteral("lang"), shot.variant);
}

QCoro::Task<> preparePhoneShot(ShotContext &shot)
{
    co_await signInForKioskShot(shot);
    shot.args.insert(QStringLiteral("table"), tableArgs(shotTable()));
    // Unlike the welcome page, this one is always told its language: the maker passes the argument
    // straight on, and a missing key would become an empty code.
    shot.args.insert(QStringLiteral("lang"), shot.variant.isEmpty() ? QStringLiteral("vi") : shot.variant);
}

QCoro::Task<> prepareMenuShot(ShotContext &shot)
{
    co_await signInForKioskShot(shot);
    shot.args.insert(QStringLiteral("table"), tableArgs(shotTable()));
    // Tells language variants from "sent" by length: "ja" has two characters and is used as the
    // language, "sent" has four and falls back to Vietnamese, as the default shot does.
    const bool langVariant = shot.variant.size() == 2;
    shot.args.insert(QStringLiteral("lang"), langVariant ? shot.variant : QStringLiteral("vi"));
    const Json customer = {{"id", "c-ngoc-anh"}, {"name", "Trần Ngọc Anh"}, {"phone", "0903123456"}, {"loyalty_points", 295}};
    shot.args.insert(QStringLiteral("customer"), jsonArg(customer));
    Json favorites = Json::array();
    favorites.push_back(Json{{"id", "m-pho-bo"}});
    favorites.push_back(Json{{"id", "m-tra-dao"}});
    favorites.push_back(Json{{"id", "m-cha-gio"}});
    shot.args.insert(QStringLiteral("favorites"), jsonArg(favorites));
    // "sent": the guests already ordered, the kitchen is on it.
    if (shot.variant == QLatin1String("sent")) {
        ApiService &api = shot.screen().api();
        Json pho = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
        Json rolls = {{"menu_item_id", "m-goi-cuon"}, {"qty", 1}, {"note", ""}, {"mods", Json::array()}};
        Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({pho, rolls})}};
        auto saving = api.pos().createOrUpdateOrder(body);
        // The server's own reply is passed on as the order, so the page gets the id and amounts
        // the server gave it.
        const Json order = co_await saving;
        shot.args.insert(QStringLiteral("order"), jsonArg(order));
    }
}

// The payment page over a guest order of A2 (two bowls of phở), in the shot's language. "qr": the
// guest chose the transfer; "invoice": the transfer is paid and the guest fills the invoice form,
// the company found by its tax code.
QCoro::Task<> preparePayShot(ShotContext &shot)
{
    co_await signInForKioskShot(shot);
    ApiService &api = shot.screen().api();
    Json pho = {{"menu_item_id", "m-pho-bo"}, {"qty", 2}, {"note", ""}, {"mods", Json::array()}};
    Json body = {{"table_id", "t-a2"}, {"channel", "dine_in"}, {"source", "customer_tablet"}, {"items", Json::array({pho})}};
    // The order has to exist first: its id goes into the page arguments and into the path of the
    // scripted replies below.
    auto saving = api.pos().createOrUpdateOrder(body);
    const Json order = co_await saving;
    const QString orderId = soText(order.value("id", Json()));
    const QString language = L10n::locale();
    shot.args.insert(QStringLiteral("table"), tableArgs(shotTable()));
    // An unknown code makes selfOrderLangByCode return the Vietnamese entry, so comparing codes
    // shows whether the language is offered. With "fr" the entry's code is "vi", the two differ,
    // and "vi" is used.
    shot.args.insert(QStringLiteral("lang"), selfOrderLangByCode(language).code == language ? language : QStringLiteral("vi"));
    shot.args.insert(QStringLiteral("orderId"), orderId);
    shot.args.insert(QStringLiteral("phone"), QStringLiteral("0903123456"));
    // Empty for the default shot, in which case the maker leaves the page on its opening step.
    shot.args.insert(QStringLiteral("shotFlow"), shot.variant);
    if (shot.variant == QLatin1String("invoice")) {
        // The opening reads the order as the sandbox has it; the first poll finds it paid.
        const QString path = QStringLiteral("/api/orders/") + orderId;
        // The two replies for this path are scripted in the order they are used. Swapped, the
        // opening would already find the order paid and the walk would not pass through the QR
        // step.
        auto real = shot.scriptReply(QStringLiteral("GET"), path, 0, {});
        co_await real;
        // Carries the real order's total, or 0 when the order has none, so that the paid reply
        // agrees with the amount read at the opening.
        const Json paid = {{"id", sstr(orderId)}, {"total", order.value("total", Json(0))}, {"status", "paid"}};
        auto scripted = shot.scriptReply(QStringLiteral("GET"), path, 200, QByteArray::fromStdString(paid.dump()));
        co_await scripted;
    }
}

// Takes the page along the guest's own steps to the one the shot shows.
void walkPayShot(SelfOrderPaymentScreenState *state, const QString &flow)
{
    using Step = SelfOrderPaymentScreenState::Step;
    // Each step is answered with the action that leads to the next: Qr polls, InvoiceAsk accepts,
    // InvoiceForm fills the fields and looks up the company. The state is also the context object,
    // so the connection ends with it and the captured pointer is not used after its death.
    QObject::connect(state, &SelfOrderPaymentScreenState::stepChanged, state, [state, flow] {
        // The "qr" flow needs no more than the payTransfer() call below, so its step changes are
        // ignored.
        if (flow != QLatin1String("invoice"))
            return;
        if (state->step() == Step::Qr) {
            // One poll is enough, because the second scripted reply already says "paid".
            state->pollTick();
        } else if (state->step() == Step::InvoiceAsk) {
            state->wantInvoice();
        } else if (state->step() == Step::InvoiceForm) {
            // Filled in before the lookup is started, which works on the tax code.
            state->taxCode()->setText(QStringLiteral("0312345678"));
            state->email()->setText(QStringLiteral("ketoan@anphat.vn"));
            state->lookupTaxCode();
        }
    }, Qt::QueuedConnection); // after the step's own work (the poll starts after the QR shows)
    // Called after the connection is made, so no step change is missed.
    state->start();
    state->payTransfer();
}

// Defined above the registrations that copy it: objects in one source file are initialised from
// top to bottom, and a registration placed higher would read a list not yet built.
const QStringList kLangVariants{QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko")};

// The table selection is the staff's page, the one page here without guestPage; the guest pages
// open above it.
const ScreenRegistration tableRegistration({
    .key = kTableKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderTableScreen.qml")),
    .blackBoxTag = QStringLiteral("self_order"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // The kiosk opens the connection itself, with the credentials it was started with.
        auto *topBar = TilloraModuleTopBarState::forScreen(context, nullptr, nullptr,
                                                           TilloraModuleTopBarState::Connection::ScreensOwn);
        // The menu page is given the same SocketService instance, so both work over one connection
        // object.
        return new SelfOrderTableScreenState(SelfOrderKiosk::fromArgs(args), context.store(), context.shell(),
                                             SocketService::instance(), topBar);
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = prepareTableShot,
    .routeName = kTableRoute,
    .fadeMs = kFadeMs,
});

const ScreenRegistration welcomeRegistration({
    .key = kWelcomeKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderWelcomeScreen.qml")),
    .blackBoxTag = QStringLiteral("self_order"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new SelfOrderWelcomeScreenState(SelfOrderKiosk::fromArgs(args),
                                                      tableFromArgs(args.value(QStringLiteral("table"))),
                                                      context.shell());
        // Shots of the page in another language than the first.
        if (args.contains(QStringLiteral("lang")))
            state->selectLanguage(selfOrderLangIndex(args.value(QStringLiteral("lang")).toString()));
        // A code that is not offered has already become index 0, Vietnamese, in
        // selfOrderLangIndex.
        return state;
    },
    .shotVariants = kLangVariants,
    .prepareShot = prepareWelcomeShot,
    .routeName = kWelcomeRoute,
    .fadeMs = kFadeMs,
    .guestPage = true,
});

const ScreenRegistration phoneRegistration({
    .key = kPhoneKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderPhoneScreen.qml")),
    .blackBoxTag = QStringLiteral("self_order"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new SelfOrderPhoneScreenState(SelfOrderKiosk::fromArgs(args),
                                             tableFromArgs(args.value(QStringLiteral("table"))),
                                             args.value(QStringLiteral("lang")).toString(), context.shell());
    },
    .shotVariants = kLangVariants,
    .prepareShot = preparePhoneShot,
    .routeName = kPhoneRoute,
    .fadeMs = kFadeMs,
    .guestPage = true,
});

// The state receives the whole argument map, not single values, because this page has many
// optional ones: customer, favourites and an order already sent.
const ScreenRegistration menuRegistration({
    .key = kMenuKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderMenuScreen.qml")),
    .blackBoxTag = QStringLiteral("self_order"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new SelfOrderMenuScreenState(SelfOrderKiosk::fromArgs(args), args, context.store(), context.shell(),
                                            SocketService::instance());
    },
    .shotVariants = kLangVariants + QStringList{QStringLiteral("sent")},
    .prepareShot = prepareMenuShot,
    .routeName = kMenuRoute,
    .fadeMs = kFadeMs,
    .guestPage = true,
});

const ScreenRegistration payRegistration({
    .key = kPayKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderPaymentScreen.qml")),
    .blackBoxTag = QStringLiteral("self_order"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new SelfOrderPaymentScreenState(SelfOrderKiosk::fromArgs(args), args, context.shell());
        const QString flow = args.value(QStringLiteral("shotFlow")).toString();
        // Only preparePayShot sets "shotFlow" here; when it is absent the value is an empty string
        // and the page waits for the guest's own taps.
        if (!flow.isEmpty())
            walkPayShot(state, flow);
        return state;
    },
    .shotVariants = {QStringLiteral("qr"), QStringLiteral("invoice")},
    .prepareShot = preparePayShot,
    .routeName = kPayRoute,
    .fadeMs = kFadeMs,
    .guestPage = true,
});

// The prompt a guest page opens uses the same key, but brings its own maker in
// SelfOrderStaffPinDialogState::request().
const ScreenRegistration staffPinRegistration({
    .key = kStaffPinKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderStaffPinDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new SelfOrderStaffPinDialogState(); },
});

const ScreenRegistration noteRegistration({
    .key = kNoteKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SelfOrder/SelfOrderNoteDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // The title and the note are fixed samples; the context and arguments are ignored.
        return new SelfOrderNoteDialogState(QStringLiteral("Ghi chú: Phở bò tái"), QStringLiteral("Ít hành"));
    },
});

} // namespace
