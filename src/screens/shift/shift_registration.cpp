// The shift dialog and the cash drawer dialogs in the registry. Their screenshots sign a cashier in at
// the sandbox's first branch; the open-shift pictures open a shift and record a day's first sales and
// drawer entries through the real routes.
#include "cash_expense_dialog_state.h"
#include "cash_reimbursement_dialog_state.h"
#include "compliance_pin_dialog_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "shift_dialog_state.h"
#include "shift_rules.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json_read.h"

namespace {

// 2 x 500.000, 3 x 100.000 and 5 x 10.000: 1.350.000đ.
Json openingCounts()
{
    Json counts = Json::object();
    // Each denomination gets a key, zero when none was counted, and the keys are the notes' values
    // as decimal strings, the shape countCash builds too.
    for (const char *denomination : {"500000", "200000", "100000", "50000", "20000", "10000", "5000", "2000", "1000"})
        counts[denomination] = 0;
    counts["500000"] = 2;
    counts["100000"] = 3;
    counts["10000"] = 5;
    return counts;
}

// Digs the id out of a recorded drawer entry's reply, so that a later reimbursement can name the
// payout it pays back.
QString entryId(const Json &reply) { return ShiftRules::text(at(at(reply, "entry"), "id")); }

// One item, quantity 1, paid by one method. The amount stands only in the payment: the item line
// carries no price of its own.
Json sale(const char *requestId, const char *sku, int amount, const char *method)
{
    Json body = Json::object();
    body["client_request_id"] = requestId;
    body["items"] = Json::array({Json{{"sku_id", sku}, {"qty", 1}}});
    body["payments"] = Json::array({Json{{"method", method}, {"amount", amount}}});
    return body;
}

// Carries the same fields as ShiftRules::payoutBody. The optional ones go out as empty strings
// rather than being left out, and the time is UTC with milliseconds.
Json payout(const char *key, int amount, const char *payee, const char *reason)
{
    Json body = Json::object();
    body["amount"] = amount;
    body["occurred_at"] = sstr(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    body["counterparty"] = payee;
    body["reason"] = reason;
    body["product"] = "";
    body["invoice_image"] = "";
    body["note"] = "";
    body["idempotency_key"] = key;
    return body;
}

// Names a single payout in a list, since one reimbursement may cover several. The amount is
// independent of that payout's, so it can pay back just a part.
Json reimbursement(const char *key, int amount, const QString &payoutId)
{
    Json body = Json::object();
    body["amount"] = amount;
    body["occurred_at"] = sstr(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    body["counterparty"] = "Kế toán Hương";
    body["note"] = "";
    body["reimburses_entry_ids"] = Json::array({sstr(payoutId)});
    body["idempotency_key"] = key;
    return body;
}

// The cashier's own language comes with the sign-in; the picture keeps the one it was asked in.
QCoro::Task<> signIn(const ScreenContext &context)
{
    // Has to be read before login: afterwards the locale may already be the cashier's, and the
    // restore below would keep the wrong one.
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// An open shift with two sales, two payouts and a reimbursement of the first.
QCoro::Task<> openBusyShift(const ScreenContext &context)
{
    // Needs a signed-in session, so both callers await signIn first. The shift opens before
    // anything is sold or paid out, and the steps run one after another because the reimbursement
    // needs the first payout's id. In cash the steps come to 1.350.000 + 120.000 - 80.000 - 45.000
    // + 50.000 = 1.395.000; the momo sale adds nothing to that.
    PosProvider &pos = context.pos();
    const Json counts = openingCounts();
    // The total is written out by hand, not summed from the counts, so a change in openingCounts
    // has to be repeated here.
    co_await pos.openShiftCounts(counts, 1350000, QStringLiteral("morning"), true);
    const Json cash = sale("shot-sale-1", "sku-cf-hat-250", 120000, "cash");
    co_await context.api().retail().retailCheckout(cash);
    const Json wallet = sale("shot-sale-2", "sku-cf-hat-500", 285000, "momo");
    co_await context.api().retail().retailCheckout(wallet);
    const Json ice = payout("shot-ce-1", 80000, "Đại lý đá Hùng", "Mua đá viên");
    const Json recorded = co_await pos.createCashExpense(ice);
    const Json gas = payout("shot-ce-2", 45000, "Grab", "Giao hàng cho khách");
    co_await pos.createCashExpense(gas);
    // Pays back 50.000 of the 80.000 payout, so the picture has a payout that is only partly
    // reimbursed.
    const Json back = reimbursement("shot-cr-1", 50000, entryId(recorded));
    co_await pos.createCashReimbursement(back);
    // The sales went straight to the retail API, past the provider, so the shift is loaded again
    // at the end to bring them into its figures.
    co_await pos.loadShift();
}

// Constructed during static initialisation and not referred to again below. The key is constexpr,
// so it is ready whatever order the program's static objects are built in.
const ScreenRegistration shiftDialogRegistration({
    .key = ShiftDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Shift/ShiftDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The state is made without a parent, so ownership passes to whoever called makeState. The
        // argument map is ignored because the dialog takes all it shows from the provider.
        return new ShiftDialogState(context.pos(), context.session(), context.shell());
    },
    .shotVariants = {QStringLiteral("open")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // Both pictures need the sign-in. Without a variant no shift is opened here, which leaves
        // the opening count to show; "open" goes on to the report, drawer entries and closing
        // count.
        co_await signIn(shot.screen());
        if (shot.variant == QLatin1String("open"))
            co_await openBusyShift(shot.screen());
    },
});

const ScreenRegistration cashExpenseRegistration({
    .key = CashExpenseDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Shift/CashExpenseDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new CashExpenseDialogState(context.pos(), context.shell());
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> { co_await signIn(shot.screen()); },
});

const ScreenRegistration cashReimbursementRegistration({
    .key = CashReimbursementDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Shift/CashReimbursementDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new CashReimbursementDialogState(context.pos(), context.shell());
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // The order matters, as the shift is opened in the signed-in cashier's name. It leaves the
        // dialog payouts to work with: the 45.000 one untouched and the 80.000 one with 50.000
        // given back.
        co_await signIn(shot.screen());
        co_await openBusyShift(shot.screen());
    },
});

const ScreenRegistration compliancePinRegistration({
    .key = CompliancePinDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Shift/CompliancePinDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // The fallback applies only when the map has no "refusal" key; an empty value that was
        // passed stays empty. The sample text holds both markers that isComplianceRefusal looks
        // for. No provider is involved, hence no sign-in for the picture.
        return new CompliancePinDialogState(
            args.value(QStringLiteral("refusal"), QStringLiteral("Còn 2 hóa đơn chưa gửi được lên MISA. Cần PIN quản lý để kết ca."))
                .toString());
    },
});


} // namespace
