// The shared views that the screenshot tool and the all-screens test can show on their own.
#include "confirm_dialog_state.h"
#include "ui/screen_registry.h"

#include <QObject>

namespace {

// Has no makeState, unlike the dialog below: the gallery is registered with just its view and a
// fixed picture size.
const ScreenRegistration widgetGalleryRegistration({
    .key = QStringLiteral("widgets/gallery"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/WidgetGallery.qml")),
    .kind = ViewKind::Component,
    .shotSize = QSize(1600, 1000),
});

const ScreenRegistration confirmDialogRegistration({
    .key = ConfirmDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/ConfirmDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // Each argument has a fallback, so the dialog can be shown with no arguments at all. It
        // then has the sample title and message and counts as dangerous, since "danger" defaults
        // to true; a caller must pass false to see the ordinary look.
        return new ConfirmDialogState(args.value(QStringLiteral("title"), QStringLiteral("Xoá món khỏi đơn?")).toString(),
                                      args.value(QStringLiteral("message"),
                                                 QStringLiteral("Món đã gửi bếp sẽ được báo huỷ cho bếp."))
                                          .toString(),
                                      {}, {}, args.value(QStringLiteral("danger"), true).toBool());
    },
});

} // namespace
