// The sales history and its two forms in the registry. The history's screenshots sign a cashier in
// at Sala, whose yesterday's shift is closed with its bills (one refunded, one with its e-invoice).
#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "refund_reason_dialog_state.h"
#include "sales_history_dialog_state.h"
#include "sales_history_rules.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json_read.h"
#include "vat_invoice_dialog_state.h"

namespace {

// The cashier's own language comes with the sign-in; the picture keeps the one it was asked in.
QCoro::Task<> salesHistoryShotSignIn(const ScreenContext &context)
{
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    auto loaded = session.loaded();
    co_await loaded;
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
}

// The first bill of yesterday that carries its e-invoice.
QCoro::Task<QString> salesHistoryShotInvoicedBill(ApiServicePosApi &pos)
{
    auto asking = pos.getOrderHistory(QString(), 1, QString());
    const Json rows = co_await asking;
    QString found;
    for (const Json &row : SalesHistoryRules::list(rows)) {
        if (!SalesHistoryRules::s(at(row, "invoice_no")).isEmpty()) {
            found = SalesHistoryRules::s(at(row, "id"));
            break;
        }
    }
    co_return found;
}

QVariantMap salesHistorySampleBuyer()
{
    return {{QStringLiteral("name"), QStringLiteral("Công ty TNHH Thương mại An Phát")},
            {QStringLiteral("tax_code"), QStringLiteral("0312345678")},
            {QStringLiteral("address"), QStringLiteral("120 Nguyễn Thị Minh Khai, Phường Võ Thị Sáu, Quận 3, TP. Hồ Chí Minh")},
            {QStringLiteral("address_detail"), QStringLiteral("120 Nguyễn Thị Minh Khai")},
            {QStringLiteral("address_ward"), QStringLiteral("Phường Võ Thị Sáu")},
            {QStringLiteral("address_province"), QStringLiteral("TP. Hồ Chí Minh")},
            {QStringLiteral("ward_code"), QStringLiteral("27139")},
            {QStringLiteral("province_code"), QStringLiteral("79")},
            {QStringLiteral("email"), QStringLiteral("ketoan@anphat.example.com")}};
}

const ScreenRegistration salesHistoryRegistration({
    .key = SalesHistoryDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SalesHistory/SalesHistoryDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new SalesHistoryDialogState(context.api(), context.session(), context.shell());
        state->start(args.value(QStringLiteral("selectId")).toString());
        return state;
    },
    // Default: the newest bill, drawn from the server's receipt text; "card": the bill with its
    // e-invoice, drawn as the receipt card (the server gives no text for it).
    .shotVariants = {QStringLiteral("card")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        auto signedIn = salesHistoryShotSignIn(shot.screen());
        co_await signedIn;
        if (shot.variant != QLatin1String("card"))
            co_return;
        auto finding = salesHistoryShotInvoicedBill(shot.screen().api().pos());
        const QString id = co_await finding;
        shot.args.insert(QStringLiteral("selectId"), id);
        const QByteArray noText = R"({"text":""})";
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/orders/") + id + QStringLiteral("/receipt/text"),
                                         200, noText);
        co_await scripted;
    },
});

const ScreenRegistration salesHistoryVatInvoiceRegistration({
    .key = VatInvoiceDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SalesHistory/VatInvoiceDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new VatInvoiceDialogState(context.api(), salesHistorySampleBuyer());
    },
});

const ScreenRegistration salesHistoryRefundReasonRegistration({
    .key = RefundReasonDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SalesHistory/RefundReasonDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new RefundReasonDialogState(t(QStringLiteral("Trả hàng / hoàn hàng")), 185000);
    },
});

} // namespace
