#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "retail_filter_dialog_state.h"
#include "retail_screen_state.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "ui/launch.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

namespace {

// Screenshots: the cashier of Sala with the shift open. Default: the grid with three lines in the
// cart; "search": "cà phê" typed; "empty": a search that finds nothing (the server says why).
// Narrow: scripts/shot retail OUT.png 900x900.
QCoro::Task<> prepareRetailShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The cashier's own language would replace the one the shot asks for.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    try {
        Json counts = Json::object();
        auto opened = shot.screen().api().pos().openShiftCounts(false, counts, 1000000, QStringLiteral("morning"));
        co_await opened;
    } catch (const ApiException &e) {
        qWarning("the retail shot has no open shift: %s", qPrintable(e.message));
    }
    if (shot.variant == QLatin1String("search"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("cà phê"));
    else if (shot.variant == QLatin1String("empty"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("bánh quy bơ"));
    else
        shot.args.insert(QStringLiteral("cart"), QStringList{QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300017"),
                                                             QStringLiteral("8936012300048")});
}

const ScreenRegistration retailRegistration({
    .key = QStringLiteral("retail"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/RetailScreen.qml")),
    .blackBoxTag = QStringLiteral("retail"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new RetailScreenState(context.api(), context.session(), context.pos(), context.store(),
                                            context.shell(), SocketService::instance(), {}, topBar);
        // Screenshots: a search typed, or codes scanned, once the products are there.
        const QString query = args.value(QStringLiteral("query")).toString();
        const QStringList scans = args.value(QStringLiteral("cart")).toStringList();
        if (!query.isEmpty() || !scans.isEmpty()) {
            QObject::connect(state, &RetailScreenState::loaded, state, [state, query, scans] {
                if (!query.isEmpty())
                    state->setQuery(query);
                for (const QString &code : scans)
                    state->submitSearch(code);
            });
        }
        return state;
    },
    .shotVariants = {QStringLiteral("search"), QStringLiteral("empty")},
    .prepareShot = prepareRetailShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration retailFilterRegistration({
    .key = RetailFilterDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Retail/RetailFilterDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        RetailFilterChoice choice;
        choice.inStockOnly = true;
        choice.sort = QStringLiteral("price_asc");
        choice.category = QStringLiteral("Trà đóng gói");
        return new RetailFilterDialogState(choice, {QStringLiteral("Bánh kẹo"), QStringLiteral("Cà phê đóng gói"),
                                                    QStringLiteral("Dụng cụ pha chế"), QStringLiteral("Trà đóng gói")});
    },
    .shotSize = QSize(1366, 768),
});

} // namespace
