// The resizable pane in the component gallery: its handle idle, and active (pane/sample:active).
#include "pane_sample_state.h"
#include "ui/screen_registry.h"

namespace {

const ScreenRegistration paneSampleRegistration({
    .key = QStringLiteral("pane/sample"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Pane/PaneSample.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // A missing "active" key gives an invalid QVariant, whose toBool() is false, so the plain
        // sample shows an idle handle.
        return new PaneSampleState(args.value(QStringLiteral("active")).toBool());
    },
    .shotVariants = {QStringLiteral("active")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("active"))
            shot.args.insert(QStringLiteral("active"), true);
        // Nothing here is awaited, so this co_return is what makes the lambda a coroutine that
        // yields a Task.
        co_return;
    },
    .shotSize = QSize(1280, 640),
});

} // namespace
