#include "ui/screen_registry.h"

namespace {
// The root of the display process; the display role shows it, screenshots render it on its own.
const ScreenRegistration customerDisplayRegistration({
    .key = QStringLiteral("customer-display"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CustomerDisplay/CustomerDisplayWindowApp.qml")),
    .kind = ViewKind::Component,
    .shotSize = QSize(1280, 800),
});
} // namespace
