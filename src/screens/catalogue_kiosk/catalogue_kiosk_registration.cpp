#include "api_client.h"
#include "catalogue_kiosk_dialogs.h"
#include "catalogue_kiosk_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/app_notifier.h"
#include "services/socket_service.h"
#include "services/system_log.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

#include <QPointer>

namespace {

using namespace CatalogueKioskKeys;

// The kiosk of Sala's nut shelf, the cashier signed in, the shot's language kept. Variants: "cart"
// with the cart sheet open; "error" with the retail catalogue switched off. Every variant but
// "error" has a product in the side panel and three items in the cart.
QCoro::Task<> prepareCatalogueShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto login = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await login;
    L10n::setLocale(language);
    // The server knows the kiosk by the device headers that the start-up adds to every request.
    SystemLog::deviceId = QStringLiteral("cat-sala-ke-hat");
    if (!ApiHooks::extraHeaders)
        ApiHooks::extraHeaders = [] { return SystemLog::requestHeaders(); };
    shot.args.insert(QStringLiteral("shot"), shot.variant.isEmpty() ? QStringLiteral("browse") : shot.variant);
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/catalogue/book"), 200,
                                         QByteArrayLiteral(R"({"book":null,"categories":[],"enabled":false})"));
        co_await scripted;
    }
}

// After the first load, what the shot shows: a product chosen and added (twice, and another once).
void stageCatalogueShot(CatalogueKioskScreenState *state, const QString &shot)
{
    if (shot.isEmpty() || shot == u"error")
        return;
    QPointer<CatalogueKioskScreenState> guard(state);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(state, &CatalogueKioskScreenState::statusChanged, state, [guard, shot, connection] {
        if (!guard || !guard->bookShown())
            return;
        QObject::disconnect(*connection);
        const QString first = guard->skuOfPage(0);
        guard->chooseSku(first);
        guard->addSku(first);
        guard->addSku(first);
        guard->addSku(QStringLiteral("sku-tra-sen-hop"));
        if (shot == u"cart")
            guard->openCart();
    });
}

const ScreenRegistration catalogueRegistration({
    .key = kScreen,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CatalogueKiosk/CatalogueKioskScreen.qml")),
    .blackBoxTag = QStringLiteral("retail_catalogue"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new CatalogueKioskScreenState(context.api(), context.session().serverUrl(), context.shell(),
                                                    &SocketService::instance());
        // Shoppers' hands: the staff's notices stay silent while the kiosk is up, as on the guests'
        // self-order pages.
        AppNotifier &notifier = context.notifier();
        notifier.setSelfOrderScreenOpen(true);
        QObject::connect(state, &QObject::destroyed, &notifier, [&notifier] { notifier.setSelfOrderScreenOpen(false); });
        stageCatalogueShot(state, args.value(QStringLiteral("shot")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("cart"), QStringLiteral("error")},
    .prepareShot = prepareCatalogueShot,
    .guestPage = true,
});

const ScreenRegistration exitRegistration({
    .key = kExitDialog,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CatalogueKiosk/CatalogueExitDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new CatalogueExitDialogState(); },
});

const ScreenRegistration methodRegistration({
    .key = kMethodDialog,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CatalogueKiosk/CatalogueMethodDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new CatalogueMethodDialogState({QStringLiteral("qr"), QStringLiteral("cash"), QStringLiteral("card")});
    },
});

const ScreenRegistration noticeRegistration({
    .key = kNoticeDialog,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CatalogueKiosk/CatalogueNoticeDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new CatalogueNoticeDialogState(t(QStringLiteral("Cảm ơn quý khách!")),
                                              t(QStringLiteral("Thanh toán thành công. Hẹn gặp lại quý khách.")),
                                              t(QStringLiteral("Đóng")), true);
    },
});

const ScreenRegistration customerRegistration({
    .key = kCustomerDialog,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CatalogueKiosk/CatalogueCustomerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new CatalogueCustomerDialogState(QStringLiteral("0987000111"), true,
                                                t(QStringLiteral("Chưa có khách hàng với số này, nhập tên để tạo mới")));
    },
});

} // namespace
