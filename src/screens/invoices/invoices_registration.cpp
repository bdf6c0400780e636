// The e-invoice module (key "invoices", opened by the launcher's "invoice" tile) and its two viewers.
// Shots sign Sala's manager in: the seeded day's bills (one issued invoice, one refunded bill);
// "detail" the issued invoice unfolded; "error" the list refused. The VAT viewer shows that invoice's
// PDF ("lookup" an invoice with only its lookup address); the bill viewer its receipt.
// Narrow: scripts/shot invoices OUT.png 800x700.
#include "bill_viewer_dialog_state.h"
#include "invoices_rules.h"
#include "invoices_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/invoice_api.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json_read.h"
#include "vat_viewer_dialog_state.h"

namespace {

// Signs in for the shots. The language is noted before the sign-in and put back after it, so a
// shot keeps the language it was started with whatever the session sets. The saved session has to
// finish loading before the login is sent.
QCoro::Task<> invoicesShotSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// The first issued invoice of the list, with its detail ({} when there is none).
QCoro::Task<Json> invoicesShotIssued(const ScreenContext &context)
{
    // Only the first page of issued invoices is asked for, as one row is enough. The row gives the
    // order id, and the detail is a second request.
    auto reading = context.api().invoice().getInvoicePage(1, QString(), QStringLiteral("issued"));
    const Json page = co_await reading;
    const QList<Json> rows = InvoicesRules::objects(at(page, "items"));
    if (rows.isEmpty())
        co_return Json::object();
    auto detailing = context.api().invoice().getInvoiceDetail(InvoicesRules::s(at(rows.front(), "order_id")));
    Json detail = co_await detailing;
    co_return detail;
}

// The list screen. `makeState` understands two optional arguments, "query" and "expand"; the
// "detail" shot fills both in `prepareShot`, so the picture shows a filtered list with one row
// unfolded. With neither argument the screen opens plain.
const ScreenRegistration invoicesRegistration({
    .key = QStringLiteral("invoices"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Invoices/InvoicesScreen.qml")),
    .blackBoxTag = QStringLiteral("invoices"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new InvoicesScreenState(context.api(), context.shell(), &SocketService::instance(), topBar);
        // The query is set before the hook on `loadFinished` is made, and an absent or empty
        // argument leaves the state's own query untouched.
        if (const QString query = args.value(QStringLiteral("query")).toString(); !query.isEmpty())
            state->setQuery(query);
        if (const QString expand = args.value(QStringLiteral("expand")).toString(); !expand.isEmpty()) {
            // A row can be unfolded only once the list is there, so the tap waits for the first
            // load. The connection fires once, which keeps later reloads from unfolding the row
            // again, and a row already open by then is left as it is.
            QObject::connect(state, &InvoicesScreenState::loadFinished, state, [state, expand] {
                if (state->expandedId().isEmpty())
                    state->tapRow(expand);
            }, Qt::SingleShotConnection);
        }
        return state;
    },
    .shotVariants = {QStringLiteral("detail"), QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await invoicesShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("detail")) {
            auto finding = invoicesShotIssued(shot.screen());
            const Json detail = co_await finding;
            // The detail supplies the bill code, and searching the list by that code supplies the
            // order id to unfold. Both come from the same bill, so the row named by "expand" is on
            // the page that "query" brings up. If the search finds nothing, no argument is set and
            // the shot shows the plain list.
            const QString code = InvoicesRules::s(at(InvoicesRules::obj(at(detail, "bill")), "bill_code"));
            auto reading = shot.screen().api().invoice().getInvoicePage(1, code);
            const Json page = co_await reading;
            const QList<Json> rows = InvoicesRules::objects(at(page, "items"));
            if (!rows.isEmpty()) {
                shot.args.insert(QStringLiteral("expand"), InvoicesRules::s(at(rows.front(), "order_id")));
                shot.args.insert(QStringLiteral("query"), code);
            }
        }
        if (shot.variant == QLatin1String("error")) {
            // Scripted after the sign-in, so only the list's own GET gets the 503 and the screen
            // is shown signed in with its error.
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/invoices"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
    .shotSize = QSize(1366, 768),
});

// The VAT viewer takes everything it shows from its arguments and gets only the messenger from the
// shell.
const ScreenRegistration vatViewerRegistration({
    .key = VatViewerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Invoices/VatViewerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // The default title applies only when "title" is absent; an empty title that was passed
        // stays empty.
        return new VatViewerDialogState(context.shell().messenger(),
                                        args.value(QStringLiteral("title"), QStringLiteral("Hóa đơn VAT")).toString(),
                                        args.value(QStringLiteral("pdf")).toString(), args.value(QStringLiteral("lookup")).toString(),
                                        args.value(QStringLiteral("number")).toString());
    },
    .shotVariants = {QStringLiteral("lookup")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await invoicesShotSignIn(shot.screen());
        auto finding = invoicesShotIssued(shot.screen());
        const Json detail = co_await finding;
        // `bill` refers into `detail`, or to a shared empty object when there is no bill, so
        // `detail` has to stay alive as long as `bill` is used.
        const Json &bill = InvoicesRules::obj(at(detail, "bill"));
        shot.args.insert(QStringLiteral("title"), InvoicesRules::vatTitle(bill));
        shot.args.insert(QStringLiteral("lookup"), InvoicesRules::s(at(bill, "lookup_url")));
        shot.args.insert(QStringLiteral("number"), InvoicesRules::s(at(bill, "invoice_no")));
        // The "lookup" variant leaves "pdf" out, so the state gets an empty PDF address and has
        // only the lookup address to offer.
        if (shot.variant != QLatin1String("lookup"))
            shot.args.insert(QStringLiteral("pdf"), InvoicesRules::s(at(bill, "pdf_url")));
    },
    .shotSize = QSize(1366, 768),
});

// The bill viewer. "return" carries the raw return status, which is turned into badge text here;
// the shot does not set it, and an empty status gives no badge.
const ScreenRegistration billViewerRegistration({
    .key = BillViewerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Invoices/BillViewerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        return new BillViewerDialogState(context.api().pos(), context.shell().messenger(), args.value(QStringLiteral("order")).toString(),
                                         args.value(QStringLiteral("title"), QStringLiteral("Bill")).toString(),
                                         InvoicesRules::returnBadge(args.value(QStringLiteral("return")).toString()),
                                         args.value(QStringLiteral("text")).toString());
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await invoicesShotSignIn(shot.screen());
        auto finding = invoicesShotIssued(shot.screen());
        const Json detail = co_await finding;
        const Json &bill = InvoicesRules::obj(at(detail, "bill"));
        // `bill` is still valid after this wait because `detail` is a local of the coroutine and
        // lives in its frame until the end.
        auto reading = shot.screen().api().invoice().getInvoicePage(1, InvoicesRules::s(at(bill, "bill_code")));
        const Json page = co_await reading;
        const QList<Json> rows = InvoicesRules::objects(at(page, "items"));
        // Without a row the arguments stay unset: the dialog opens with the title "Bill", no text
        // and an empty order id, for which `reprint` does nothing.
        if (rows.isEmpty())
            co_return;
        const QString orderId = InvoicesRules::s(at(rows.front(), "order_id"));
        auto texting = shot.screen().api().pos().getOrderReceiptText(orderId);
        const QString text = co_await texting;
        // The receipt text is passed on as the server sent it, since the state's constructor
        // strips the control tokens.
        shot.args.insert(QStringLiteral("order"), orderId);
        shot.args.insert(QStringLiteral("title"), QStringLiteral("Bill ") + InvoicesRules::s(at(bill, "bill_code")));
        shot.args.insert(QStringLiteral("text"), text);
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
