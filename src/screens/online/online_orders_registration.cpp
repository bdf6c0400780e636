// The order list's dialogs in the registry: the order detail (a seeded Sala order; pictures sign the
// administrator in first; "shipping" opens its shipping tab), the shipping-label dialog and the
// reason of a cancel or refund ("refund").
#include "l10n.h"
#include "online_orders_detail_dialog_state.h"
#include "online_order_writes.h"
#include "online_orders_labels.h"
#include "providers/auth_provider.h"
#include "services/api/online_api.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Waits for the stored session to finish loading before logging in, so the two do not overlap.
QCoro::Task<> signInForOrders(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The language is noted before the login and put back afterwards, so the picture keeps the
    // language it was asked for even if logging in switches it.
    const QString language = L10n::locale();
    auto admin = session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    co_await admin;
    L10n::setLocale(language);
}

// The variant reaches the dialog through the arguments: prepareShot stores "tab", and makeState
// reads it. With no "orderId" argument a seed order is shown, so the dialog can be made with no
// arguments at all.
const ScreenRegistration onlineOrderDetailRegistration({
    .key = OnlineOrdersDetailDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineOrdersDetailDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // A Lazada order of the seed with an unlinked line, two items and a discount.
        auto *state = new OnlineOrdersDetailDialogState(
            context.api().online(), &context.api().auth(), &context.shell(), &context.session(),
            args.value(QStringLiteral("orderId"), QStringLiteral("onl-0007")).toString());
        // A missing "tab" converts to 0, which leaves the dialog on its initial tab.
        if (args.value(QStringLiteral("tab")).toInt() == 1)
            state->selectTab(1);
        return state;
    },
    .shotVariants = {QStringLiteral("shipping")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // The sign-in comes first for both the plain picture and the variant.
        auto signingIn = signInForOrders(shot);
        co_await signingIn;
        if (shot.variant == QLatin1String("shipping"))
            shot.args.insert(QStringLiteral("tab"), 1);
    },
    .shotSize = QSize(1366, 768),
});

// Has no variants and no preparation, so no sign-in is requested here.
const ScreenRegistration onlineOrderLabelRegistration({
    .key = OnlineOrdersLabelDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineOrdersLabelDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Makes its own OnlineOrderWrites, so a dialog opened this way does not share the label
        // keys of an open order list. The list passes its own writes through request() instead.
        return new OnlineOrdersLabelDialogState(std::make_shared<OnlineOrderWrites>(context.api().online()),
                                                &context.shell().messenger(),
                                                args.value(QStringLiteral("orderId"), QStringLiteral("onl-0005")).toString());
    },
});

// One dialog serves two purposes, told apart by the "refund" argument.
const ScreenRegistration onlineOrderReasonRegistration({
    .key = OnlineOrdersReasonDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineOrdersReasonDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // A missing "refund" converts to false and gives the cancel form.
        return new OnlineOrdersReasonDialogState(args.value(QStringLiteral("refund")).toBool());
    },
    .shotVariants = {QStringLiteral("refund")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("refund"))
            shot.args.insert(QStringLiteral("refund"), true);
        // Nothing is awaited here, but the co_return is what makes this lambda a coroutine and so
        // gives it a task to return.
        co_return;
    },
});

} // namespace
