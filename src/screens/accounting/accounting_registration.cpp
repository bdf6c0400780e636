// The accounting module in the registry. Pictures sign the administrator in at Sala. Variants:
// "step2" to "step6" walk the tax wizard, "dashboard" stores a profile first, "payments" and
// "einvoice" open those sub-tabs, "error" cannot read the settings; "step6-stale" and
// "payments-stale" save from another device before this one saves, so the panel says what both changed.
// Narrow: scripts/shot accounting:payments OUT.png 900x768.
#include "accounting_screen_state.h"
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

#include <QPointer>

namespace {

// Signs in for a picture and then puts back the language that was in force before, so whatever the
// sign-in does to the locale does not show. The stored session is awaited first, so that its
// reading cannot finish on top of the new login.
QCoro::Task<> accountingShotSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// Another device saves between this panel's read and its save, which then meets it.
QCoro::Task<> accountingShotStale(ApiService *api, QPointer<OperationsPanelState> panel, bool payments)
{
    // Saves through the API directly, past the panel, so the panel goes on holding what it loaded
    // earlier. Only then does the panel save, from that older reading.
    Json body = Json::object();
    if (payments) {
        auto reading = api->settings().getAppSettings();
        // The whole section is read and sent back with one field changed, so the other payment and
        // shift settings keep their values.
        Json ops = (co_await reading)["operations_config"];
        ops["payment"]["bankName"] = "Techcombank";
        body["operations_config"] = ops;
    } else {
        body = Json::parse(R"json({"tax_filing_profile": {"hasProfile": true, "taxCode": "", "businessName": "Hộ Sala (máy khác)",
            "transitionDate": "2026-01-01", "locations": [], "revenueGroup": 1, "productScope": "all", "scopeValue": [],
            "confirmNoTax": false, "taxRates": [], "version": 0}})json");
    }
    auto saving = api->settings().saveAppSettings(std::move(body));
    co_await saving;
    // The panel may be destroyed during the waits above; the QPointer is then null and nothing is
    // left to save.
    if (!panel)
        co_return;
    if (payments) {
        // This is the field the other save has just changed, with a different value, so both
        // changes meet on it.
        panel->setPaymentField(QStringLiteral("bankName"), QStringLiteral("Vietcombank Sala"));
        panel->savePayments();
    } else {
        panel->finishWizard();
    }
}

// Walks the panel to what a picture shows once its load has applied.
void accountingShotWalk(ApiService *api, OperationsPanelState *panel, const QVariantMap &args)
{
    // A missing argument reads as an empty text, 0 or false, which leaves its part of the walk
    // out.
    const QString subtab = args.value(QStringLiteral("subtab")).toString();
    const int step = args.value(QStringLiteral("step")).toInt();
    const bool stale = args.value(QStringLiteral("stale")).toBool();
    // Single-shot, because a later load would otherwise walk the panel again over what the picture
    // shows. The values are captured by copy, as args is gone by the time the signal comes.
    QObject::connect(panel, &OperationsPanelState::loaded, panel, [api, panel, subtab, step, stale] {
        if (!subtab.isEmpty())
            panel->chooseSubtab(subtab);
        if (step >= 2) {
            panel->startWizard();
            panel->setTaxField(QStringLiteral("taxCode"), QStringLiteral("0312345678"));
            panel->setTaxField(QStringLiteral("businessName"), QStringLiteral("Hộ kinh doanh Tillora Sala"));
        }
        // Fills in each step and moves on, counting from 2 as the step that startWizard opens. For
        // step 4 the body runs with s at 2 and 3: next, then an address and next. For step 2 it
        // does not run, and the fill-in for s at 5 is reached only on the way to step 6.
        for (int s = 2; s < step; ++s) {
            if (s == 3)
                panel->setLocationAddress(0, QStringLiteral("0312345678-001"));
            if (s == 4)
                panel->chooseRevenueGroup(2);
            if (s == 5) {
                panel->chooseScope(QStringLiteral("groups"));
                panel->toggleCategory(QStringLiteral("cat-ca-phe"));
                panel->setRate(0, QStringLiteral("vat"), QStringLiteral("1,5"));
            }
            panel->nextStep();
        }
        // The loop stops before filling in the step being shown, so step 5 gets its own input
        // here: the scope by groups with no category picked, and the no-tax confirmation.
        if (step == 5) {
            panel->chooseScope(QStringLiteral("groups"));
            panel->setConfirmNoTax(true);
        }
        if (step == 6)
            panel->setConfirmFinal(true);
        // Last, so that the panel is fully walked before the competing save starts. "step6-stale"
        // has step 6 and finishes the wizard; "payments-stale" has step 0 and takes the payments
        // path.
        if (stale)
            launch(accountingShotStale(api, panel, step != 6));
    }, Qt::SingleShotConnection);
}

// No code here refers to this object by name; it exists for what its construction does.
// prepareShot writes the "step", "subtab" and "stale" arguments that accountingShotWalk reads, so
// the key names have to stay the same in both.
const ScreenRegistration accountingRegistration({
    .key = QStringLiteral("accounting"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Accounting/AccountingScreen.qml")),
    .blackBoxTag = QStringLiteral("accounting"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new AccountingScreenState(context.api(), context.shell(), TilloraModuleTopBarState::forScreen(context));
        // Without arguments no walk is attached, so the screen shows what it loads. That covers
        // "dashboard" and "error" too, which prepare the server's answer instead.
        if (!args.isEmpty())
            accountingShotWalk(&context.api(), state->panel(), args);
        return state;
    },
    .shotVariants = {QStringLiteral("step2"), QStringLiteral("step3"), QStringLiteral("step4"), QStringLiteral("step5"),
                     QStringLiteral("step6"), QStringLiteral("dashboard"), QStringLiteral("payments"),
                     QStringLiteral("einvoice"), QStringLiteral("error"), QStringLiteral("step6-stale"),
                     QStringLiteral("payments-stale")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await accountingShotSignIn(shot.screen());
        const QString v = shot.variant;
        // The digit after "step" is taken alone, so "step6-stale" gives 6 and the suffix is
        // handled separately below.
        if (v.startsWith(QLatin1String("step")))
            shot.args.insert(QStringLiteral("step"), v.mid(4, 1).toInt());
        // The prefix test lets "payments-stale" open the same sub-tab as "payments".
        if (v.startsWith(QLatin1String("payments")) || v == QLatin1String("einvoice"))
            shot.args.insert(QStringLiteral("subtab"), v != QLatin1String("einvoice") ? QStringLiteral("payments") : QStringLiteral("einvoice_cfg"));
        if (v.endsWith(QLatin1String("-stale")))
            shot.args.insert(QStringLiteral("stale"), true);
        if (v == QLatin1String("dashboard")) {
            Json body = Json::parse(R"({"tax_filing_profile": {"hasProfile": true, "taxCode": "0312345678",
                "businessName": "Hộ kinh doanh Tillora Sala", "transitionDate": "2026-01-01",
                "locations": [{"id": "sala", "name": "Tillora Sala Thủ Đức", "address": "0312345678-001", "branchId": "sala", "isHeadquarters": true},
                              {"id": "q1", "name": "Tillora Quận 1", "address": "", "branchId": "q1", "isHeadquarters": false}],
                "revenueGroup": 2, "productScope": "all", "scopeValue": [], "confirmNoTax": false,
                "taxRates": [{"category": "distribution", "name": "Bán buôn/Bán lẻ", "vat": 1.0, "pit": 0.5},
                             {"category": "catering", "name": "Ăn uống/Giải trí", "vat": 2.0, "pit": 1.5}], "version": 0}})");
            auto saving = shot.screen().api().settings().saveAppSettings(std::move(body));
            co_await saving;
        }
        // Scripted after the sign-in, so the sign-in is over before the settings request is made
        // to fail.
        if (v == QLatin1String("error")) {
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/settings/app"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
