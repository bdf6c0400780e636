// The management module (key "management", opened by the launcher's "admin" tile).
// Screenshots, signed in as Sala's manager: a busy day from the morning shift (the server's figures
// scripted, so every panel shows); "live" the sandbox's own day as it stands; "error" the figures
// refused on the first load; "money" the cash-flow tab's overview (its figures scripted), "forecast"
// its forecast as the sandbox computes it. Narrow: scripts/shot management OUT.png 800x700.
#include "l10n.h"
#include "management_screen_state.h"
#include "providers/auth_provider.h"
#include "screens/cash_flow/cash_flow_shot.h"
#include "screens/cash_flow/money_panel_state.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

namespace {

// Body of the scripted dashboard reply. The channel amounts and the method amounts each add up to
// the revenue of 18450000, so an edit to one has to be carried into the others. "momo" and "grill"
// exercise unknown keys: the first is listed under its raw key, the second gets no station row.
QByteArray busyDay()
{
    const QDate today = QDate::currentDate();
    Json day = Json::parse(R"({
      "revenue": 18450000, "bills": 142, "avg": 129929, "openOrders": 9,
      "byHour": [0,0,0,0,0,0,350000,1250000,2150000,1900000,2600000,3350000,2800000,1100000,950000,0,0,0,0,0,0,0,0,0],
      "byChannel": {"dine_in": 12650000, "retail": 3900000, "online": 1900000},
      "methods": [{"method":"cash","amt":8200000},{"method":"bank_transfer","amt":5400000},
                  {"method":"card","amt":2650000},{"method":"qr","amt":1500000},{"method":"momo","amt":700000}],
      "topItems": [{"name":"Phở bò tái","emoji":"🍜","qty":64,"revenue":4480000},
                   {"name":"Cà phê sữa đá","emoji":"☕","qty":118,"revenue":3422000},
                   {"name":"Cơm tấm sườn","emoji":"🍛","qty":41,"revenue":2665000},
                   {"name":"Trà đào cam sả","emoji":"🍑","qty":52,"revenue":2080000},
                   {"name":"Bánh mì đặc biệt","emoji":"","qty":37,"revenue":1295000}],
      "lowStock": [{"name":"Sữa đặc Ông Thọ","stock":0,"min_stock":12,"unit":"lon"},
                   {"name":"Bánh phở tươi","stock":3,"min_stock":10,"unit":"kg"},
                   {"name":"Cà phê hạt Robusta 250g","stock":4,"min_stock":10,"unit":"gói"}],
      "stations": [{"station":"kitchen","n":6},{"station":"bar","n":3},{"station":"grill","n":9}],
      "window": {"source":"shift","closed":false,"end":null}
    })");
    // Set at run time so that the shift always began today at 6:30. With end null the hour chart
    // runs up to the real current hour, so its bars depend on when the shot is taken: at 14:00 it
    // covers 7 to 14.
    day["window"]["start"] = sstr(QDateTime(today, QTime(6, 30)).toString(Qt::ISODate));
    return QByteArray::fromStdString(day.dump());
}

QCoro::Task<> prepareManagementShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    // The stored session has to finish loading before the login replaces it.
    auto loaded = session.loaded();
    co_await loaded;
    // Saved and put back after the login, so the shot keeps the language chosen for it whatever
    // the login does to the locale.
    const QString language = L10n::locale();
    auto manager = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await manager;
    L10n::setLocale(language);
    // True means the cash-flow tab has prepared this variant itself, and the dashboard replies
    // below are not scripted.
    if (co_await prepareCashFlowShot(shot))
        co_return;
    if (shot.variant == QLatin1String("error")) {
        // Refusing this one request is enough for the error view: load() fails as a pair, even if
        // the trends request succeeds.
        auto refused = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/dashboard"), 503,
                                        QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await refused;
    } else if (shot.variant.isEmpty()) {
        // Only the default shot, with no variant name, gets the scripted day; "live" matches
        // neither branch and keeps the sandbox's reply.
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/dashboard"), 200, busyDay());
        co_await scripted;
    }
}

const ScreenRegistration managementRegistration({
    .key = QStringLiteral("management"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/ManagementDashboard/ManagementScreen.qml")),
    .blackBoxTag = QStringLiteral("management"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        // The lambda below can run after makeState has returned, so it captures this pointer by
        // value rather than the context; the session must outlive the state.
        AuthProvider *session = &context.session();
        // Read once, when the private connection opens.
        auto where = [session] {
            return ManagementConnection{session->serverUrl(), session->branchId(), session->token().value_or(QString())};
        };
        auto *state = new ManagementScreenState(context.api().management(), context.shell(), where, topBar);
        // Must come before openCashFlowShot(), which is handed the panel by dereferencing
        // state->money().
        state->setMoneyPanel(new MoneyPanelState(context.api().money(), context.shell()));
        // When the arguments ask for a cash-flow shot, its tab is opened straight away instead of
        // the dashboard.
        if (openCashFlowShot(*state->money(), args))
            state->chooseTab(1);
        return state;
    },
    .shotVariants = {QStringLiteral("live"), QStringLiteral("error"), QStringLiteral("money"), QStringLiteral("forecast")},
    .prepareShot = prepareManagementShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
