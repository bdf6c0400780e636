#include "launcher_screen_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {
const ScreenRegistration launcherRegistration({
    .key = QStringLiteral("launcher"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Launcher/LauncherScreen.qml")),
    .blackBoxTag = QStringLiteral("launcher"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new LauncherScreenState(context.session());
    },
});
} // namespace
