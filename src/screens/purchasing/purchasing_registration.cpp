// The purchasing module (key "purchase", opened by the launcher) and its supplier payment dialog.
// Screenshots as Sala's storekeeper: the receipts with the suppliers' debt; "detail" a received
// receipt unfolded (lines, totals, its buttons); "returns" the returns tab; "error" the warehouses
// refused. Narrow: scripts/shot purchase OUT.png 800x700.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "purchase_payment_dialog_state.h"
#include "purchase_screen_state.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

QCoro::Task<> preparePurchaseShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    if (shot.variant == QLatin1String("detail"))
        shot.args.insert(QStringLiteral("expand"), QStringLiteral("po-3"));
    if (shot.variant == QLatin1String("returns"))
        shot.args.insert(QStringLiteral("tab"), QStringLiteral("return"));
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/warehouses"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
}

const ScreenRegistration purchaseRegistration({
    .key = QStringLiteral("purchase"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseScreen.qml")),
    .blackBoxTag = QStringLiteral("purchase"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new PurchaseScreenState(context.api().warehouse(), context.api().purchase(), context.shell(), topBar);
        // Only screenshots choose the tab and an unfolded document; a person starts on the receipts.
        const QString expand = args.value(QStringLiteral("expand")).toString();
        state->chooseTab(args.value(QStringLiteral("tab")).toString());
        if (!expand.isEmpty()) {
            state->setListSetup([expand](PurchaseDocListState &list) {
                QObject::connect(&list, &PurchaseDocListState::loadFinished, &list, [&list, expand] {
                    if (list.expandedId().isEmpty())
                        list.toggleRow(expand);
                }, Qt::SingleShotConnection);
            });
        }
        return state;
    },
    .shotVariants = {QStringLiteral("detail"), QStringLiteral("returns"), QStringLiteral("error")},
    .prepareShot = preparePurchaseShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration paymentRegistration({
    .key = PurchasePaymentDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchasePaymentDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        return new PurchasePaymentDialogState(args.value(QStringLiteral("amount"), QStringLiteral("1500000")).toString());
    },
});

} // namespace
