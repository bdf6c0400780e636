// The warehouse document kit in the component gallery (scripts/shot warehouse/kit): a list page's
// filter column, toolbar, header and status chips beside a document form whose item search runs over
// Kho Sala's items. The picture's form holds a carton of Coca-Cola entered by its carton barcode and
// a bag of coffee by its code. "search": the box lists "cà phê" over them; "empty": no lines yet.
#include "kv_kit_gallery_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

QCoro::Task<> prepareKitShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    if (shot.variant != QLatin1String("empty"))
        shot.args.insert(QStringLiteral("enter"), QStringList{QStringLiteral("18936012300113"), QStringLiteral("CF-RB250")});
    if (shot.variant == QLatin1String("search"))
        shot.args.insert(QStringLiteral("query"), QStringLiteral("cà phê"));
}

const ScreenRegistration kitRegistration({
    .key = QStringLiteral("warehouse/kit"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Warehouse/KvKitGallery.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new KvKitGalleryState(context.api().warehouse(), context.shell().messenger(),
                                            QStringLiteral("wh-sala"));
        state->start(args.value(QStringLiteral("enter")).toStringList(), args.value(QStringLiteral("query")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("search"), QStringLiteral("empty")},
    .prepareShot = prepareKitShot,
    .shotSize = QSize(1366, 768),
});

} // namespace
