// The cash-flow panel's dialogs. The panel itself is the management screen's second tab (its shots:
// scripts/shot management:money, management:forecast).
#include "cash_flow_shot.h"
#include "cash_flow_values.h"
#include "cash_overview_tab_state.h"
#include "money_panel_state.h"
#include "obligation_dialog_state.h"
#include "rule_dialog_state.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

namespace {

// Reads one record out of the opening arguments. Anything that does not convert to a JSON object
// gives nullopt, so the dialog's constructor gets either a whole record or none.
std::optional<Json> sampleOf(const QVariantMap &args, const char *key)
{
    const Json v = fromVariant(args.value(QString::fromLatin1(key)));
    return v.is_object() ? std::optional<Json>(v) : std::nullopt;
}

const ScreenRegistration obligationDialogRegistration({
    .key = ObligationDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CashFlow/ObligationDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new ObligationDialogState(context.api().money(), context.shell(), sampleOf(args, "obligation"));
    },
});

const ScreenRegistration ruleDialogRegistration({
    .key = RuleDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CashFlow/RuleDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new RuleDialogState(context.api().money(), context.shell(), sampleOf(args, "rule"));
    },
});

// The figures agree with each other, and an edit must keep them so. The "in" entries 168200000 +
// 176900000 + 41700000 + 25500000 make inflow_period 412300000; the "out" entries 21450000 +
// 266500000 make outflow_period 287950000, which the six categories also add up to. net_period is
// the difference, 124350000.
QByteArray busyMonth()
{
    return QByteArrayLiteral(R"({
      "cash_on_hand": 8650000, "inflow_period": 412300000, "outflow_period": 287950000, "net_period": 124350000,
      "accounts_payable": 18400000, "exceptions_pending": 3,
      "by_account": [{"account":"cash","direction":"in","total":168200000},
                     {"account":"cash","direction":"out","total":21450000},
                     {"account":"bank","direction":"in","total":176900000},
                     {"account":"bank","direction":"out","total":266500000},
                     {"account":"card","direction":"in","total":41700000},
                     {"account":"online","direction":"in","total":25500000}],
      "by_category_out": [{"category":"Nguyên liệu","total":142800000},{"category":"Lương","total":96000000},
                          {"category":"Thuê nhà","total":25000000},{"category":"Điện nước","total":12650000},
                          {"category":"Vận chuyển","total":6300000},{"category":"Chi tại két","total":5200000}],
      "bank_balance_needs_opening": true
    })");
}

} // namespace

// Sets up a shot in two steps: this part scripts replies and leaves the tab number in the
// arguments, and openCashFlowShot() reads it once the panel exists. Tab 0 is the overview, tab 1
// the forecast.
QCoro::Task<bool> prepareCashFlowShot(ShotContext &shot)
{
    if (shot.variant == QLatin1String("money")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/money/cashflow"), 200, busyMonth());
        co_await scripted;
        // The number is stored even though it is 0, because the presence of the key marks the shot
        // as the panel's.
        shot.args.insert(QStringLiteral("cashFlowTab"), 0);
        co_return true;
    }
    if (shot.variant == QLatin1String("forecast")) {
        shot.args.insert(QStringLiteral("cashFlowTab"), 1);
        co_return true;
    }
    // Another variant leaves the arguments untouched, so openCashFlowShot() returns false for it
    // as well.
    co_return false;
}

bool openCashFlowShot(MoneyPanelState &panel, const QVariantMap &args)
{
    // Checked before the conversion: a missing value would also read as 0 and open the overview.
    if (!args.contains(QStringLiteral("cashFlowTab")))
        return false;
    const int tab = args.value(QStringLiteral("cashFlowTab")).toInt();
    // The overview over 30 days: its one load takes the scripted figures.
    if (tab == 0)
        panel.overview()->choosePeriod(CashFlowValues::Month);
    else
        panel.chooseTab(tab);
    return true;
}
