/*
 * Ties the key "splash" to its QML page and a state factory, through a static object built at
 * startup.
 */
#include "splash_screen_state.h"
#include "ui/screen_registry.h"

namespace {
const ScreenRegistration splashRegistration({
    .key = QStringLiteral("splash"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Splash/SplashScreen.qml")),
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new SplashScreenState; },
});
} // namespace
