#include "branch_select_screen_state.h"
#include "providers/auth_provider.h"
#include "server_config_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The session's start-up load takes the first scripted reply of the branches, the screen's own load
// the second.
QCoro::Task<> prepareBranchSelectShot(ShotContext &shot)
{
    const QString get = QStringLiteral("GET");
    const QString path = QStringLiteral("/api/branches");
    if (shot.variant == QLatin1String("error")) {
        for (int i = 0; i < 2; ++i) {
            // Built before the co_await: g++ 12 mishandles temporaries in its operand.
            auto scripted = shot.scriptReply(get, path, 503, QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    } else if (shot.variant == QLatin1String("loading")) {
        auto failed = shot.scriptReply(get, path, 503, QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await failed;
        // Slower than the shot waits for, its retry included.
        for (int i = 0; i < 2; ++i) {
            auto slow = shot.scriptReply(get, path, 0, {}, 20000);
            co_await slow;
        }
    }
}

const ScreenRegistration branchSelectRegistration({
    .key = QStringLiteral("branch-select"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BranchSelect/BranchSelectScreen.qml")),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new BranchSelectScreenState(context.session(), context.shell());
    },
    .shotVariants = {QStringLiteral("loading"), QStringLiteral("error")},
    .prepareShot = prepareBranchSelectShot,
});

const ScreenRegistration serverConfigDialogRegistration({
    .key = ServerConfigDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BranchSelect/ServerConfigDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new ServerConfigDialogState(context.session(), context.shell().messenger());
    },
});

} // namespace
