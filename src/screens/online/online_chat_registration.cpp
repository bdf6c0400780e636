// The inbox's note dialog in the registry (shown by the inbox's menu; pictured with a sample note).
#include "online_chat_note_dialog_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

const ScreenRegistration onlineChatNoteRegistration({
    .key = OnlineChatNoteDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Online/OnlineChatNoteDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        return new OnlineChatNoteDialogState(
            args.value(QStringLiteral("note"), QStringLiteral("Khách quen, hay đặt buổi sáng")).toString());
    },
});

} // namespace
