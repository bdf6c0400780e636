#include "line_edit_sheet_state.h"
#include "pos_screen_state.h"
#include "pos_shift_source.h"
#include "providers/session_services.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "text_prompt_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The application-wide slot of the guests' pending-order opener, until the notifier holds it.
class OpenerSlot final : public PendingConfirmOpeners
{
public:
    quint64 setPendingConfirmOpener(Opener opener) override
    {
        m_opener = std::move(opener);
        return ++m_handle;
    }
    void releasePendingConfirmOpener(quint64 handle) override
    {
        if (handle == m_handle)
            m_opener = nullptr;
    }

private:
    Opener m_opener;
    quint64 m_handle = 0;
};

PendingConfirmOpeners &openers()
{
    static OpenerSlot slot;
    return slot;
}

const ScreenRegistration posRegistration({
    .key = QStringLiteral("pos"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/PosScreen.qml")),
    .blackBoxTag = QStringLiteral("pos"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        auto *shift = new ServerShiftSource(context.api().pos());
        auto *state = new PosScreenState(context.pos(), context.session(), context.api(), context.shell(),
                                         SocketService::instance(), openers(), *shift);
        shift->setParent(state);
        return state;
    },
});

const ScreenRegistration textPromptRegistration({
    .key = TextPromptDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/TextPromptDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new TextPromptDialogState(QStringLiteral("Ghi chú \"Trà đào cam sả\""),
                                         QStringLiteral("Ví dụ: ít cay, không hành…"), QStringLiteral("Ít đá"));
    },
});

const ScreenRegistration lineEditRegistration({
    .key = LineEditSheetState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/LineEditSheet.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        CartItem line;
        line.menuItem.name = QStringLiteral("Trà sữa trân châu đường đen");
        line.menuItem.price = 42000;
        line.qty = 2;
        line.note = QStringLiteral("Ít đá");
        if (args.value(QStringLiteral("saved")).toBool()) {
            line.id = QStringLiteral("L1");
            line.status = QStringLiteral("preparing");
        } else {
            line.price = 38000;
        }
        return new LineEditSheetState(line);
    },
    .shotVariants = {QStringLiteral("saved")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("saved"))
            shot.args.insert(QStringLiteral("saved"), true);
        co_return;
    },
});

} // namespace
