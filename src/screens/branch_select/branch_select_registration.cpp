#include "branch_select_screen_state.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {
const ScreenRegistration branchSelectRegistration({
    .key = QStringLiteral("branch-select"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/BranchSelect/BranchSelectScreen.qml")),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new BranchSelectScreenState(context.api().auth(), context.session());
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("error")) {
            // Built before the co_await: g++ 12 mishandles temporaries in its operand.
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/branches"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
});
} // namespace
