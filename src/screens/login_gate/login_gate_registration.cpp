#include "login_gate_screen_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {
const ScreenRegistration loginGateRegistration({
    .key = QStringLiteral("login-gate"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/LoginGate/LoginGateScreen.qml")),
    .blackBoxTag = QStringLiteral("login"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new LoginGateScreenState(context.session());
    },
});
} // namespace
