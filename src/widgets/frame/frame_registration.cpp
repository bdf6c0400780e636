// The screen frame kit in the component gallery: scripts/shot renders each with sample data
// (frame/top-bar at 1800x160 and 1050x160, frame/side-sheet, frame/charts, frame/cards).
#include "app_defaults.h"
#include "providers/auth_provider.h"
#include "services/socket_service.h"
#include "side_sheet_sample_state.h"
#include "tillora_module_top_bar_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

#include <QObject>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The gallery's updater: always offers the same build; an installation stays in progress.
class GalleryUpdates : public TopBarUpdateSource
{
public:
    // Has no suspension point, so a caller that awaits it goes on with the offer without returning
    // to the event loop first.
    QCoro::Task<std::optional<TopBarUpdate>> check() override
    {
        TopBarUpdate update;
        update.version = QStringLiteral("2.4.0");
        update.buildNumber = 240;
        co_return update;
    }
    QCoro::Task<std::optional<QString>> install(TopBarUpdate) override
    {
        // The day-long wait keeps the bar in its installing state while the picture is taken; the
        // empty answer after it would mean no failure.
        co_await QCoro::sleepFor(24h);
        co_return std::nullopt;
    }
    QMetaObject::Connection onContextChanged(QObject *, std::function<void()>) override { return {}; }
};

GalleryUpdates &galleryUpdates()
{
    // forScreen takes no ownership of a source it is given, so this one must outlive the bars made
    // with it; a function static does.
    static GalleryUpdates updates;
    return updates;
}

const ScreenRegistration topBarRegistration({
    .key = QStringLiteral("frame/top-bar"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Frame/TopBarSample.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // Without the gallery's offer, the application's updater asks the server.
        const QString offer = args.value(QStringLiteral("update")).toString();
        auto *state = TilloraModuleTopBarState::forScreen(context, offer.isEmpty() ? nullptr : &galleryUpdates());
        if (offer == QLatin1String("installing")) {
            state->checkForUpdate(); // the gallery's check answers at once
            // installUpdate returns without effect while there is no offer, so the check has to
            // come first and be finished by now.
            state->installUpdate();
        }
        return state;
    },
    .shotVariants = {QStringLiteral("offline"), QStringLiteral("update"), QStringLiteral("installing")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // The variant travels through the arguments: "installing" becomes the value of "update",
        // which makeState reads as its offer; "offline" adds no argument, so forScreen gets a null
        // source.
        if (shot.variant == QLatin1String("update") || shot.variant == QLatin1String("installing"))
            shot.args.insert(QStringLiteral("update"), shot.variant);
        // The branch's name, and the live badge on a real connection (not for "offline").
        auto loading = shot.screen().session().loadBranches(true);
        co_await loading;
        if (shot.variant == QLatin1String("offline"))
            co_return;
        SocketService &socket = SocketService::instance();
        socket.connect(TilloraDefaults::baseUrl(), shot.screen().session().branchId(), QStringLiteral("gallery"));
        // Polls every 50 ms for at most 5000 ms, which is 100 waits, then goes on even if the
        // socket never connected: an unreachable server delays the shot but does not block it.
        for (int waited = 0; !socket.connected() && waited < 5000; waited += 50)
            co_await QCoro::sleepFor(50ms);
    },
    .shotSize = QSize(1800, 160),
});

const ScreenRegistration sideSheetRegistration({
    .key = QString(SideSheetSampleState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Frame/SideSheetSample.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // Missing arguments fall back to a sheet with actions, 480 wide, the same defaults as the
        // constructor's.
        return new SideSheetSampleState(args.value(QStringLiteral("actions"), true).toBool(),
                                        args.value(QStringLiteral("width"), 480.0).toDouble());
    },
    .shotVariants = {QStringLiteral("bare")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("bare"))
            shot.args.insert(QStringLiteral("actions"), false);
        // Makes the lambda a coroutine: without a co_ keyword it would be a plain function that
        // returns no Task.
        co_return;
    },
    .shotSize = QSize(1280, 800),
});

// No makeState: the sample view gets no state object from its registration and must bring its own
// data.
const ScreenRegistration chartsRegistration({
    .key = QStringLiteral("frame/charts"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Frame/ChartsSample.qml")),
    .kind = ViewKind::Component,
    .shotSize = QSize(1280, 720),
});

const ScreenRegistration cardsRegistration({
    .key = QStringLiteral("frame/cards"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Frame/CardsSample.qml")),
    .kind = ViewKind::Component,
    .shotSize = QSize(1280, 480),
});

} // namespace
