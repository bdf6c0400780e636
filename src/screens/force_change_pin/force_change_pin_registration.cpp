/*
 * Registers the page at static initialisation under the key "force-change-pin", with a factory
 * that builds its state on the session of the screen context.
 */
#include "force_change_pin_screen_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {
const ScreenRegistration forceChangePinRegistration({
    .key = QStringLiteral("force-change-pin"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/ForceChangePin/ForceChangePinScreen.qml")),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new ForceChangePinScreenState(context.session());
    },
});
} // namespace
