// The dialog kit's views as the screenshot tool and the all-screens test show them, with sample data.
#include "manager_pin_dialog_state.h"
#include "order_note_dialog_state.h"
#include "search_pick_dialog_state.h"
#include "search_pick_field_state.h"
#include "tillora_date_dialog_state.h"
#include "tillora_date_range_dialog_state.h"
#include "tillora_date_time_dialog_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// Shared by the pick dialog and the pick field below. The ids matter: both registrations preselect
// an entry by its id, so renaming one here means changing it there too.
QList<SearchPickOption> sampleMenu()
{
    QList<SearchPickOption> options;
    // The entry with an empty id is the choice of no menu item, where the name is typed by hand.
    options.append({QString(), QStringLiteral("— Mua chợ / nhập tên tay —")});
    options.append({QStringLiteral("banh-mi-thit"), QStringLiteral("Bánh mì thịt")});
    options.append({QStringLiteral("banh-mi-trung"), QStringLiteral("Bánh mì trứng ốp la")});
    options.append({QStringLiteral("ca-phe-sua-da"), QStringLiteral("Cà phê sữa đá")});
    options.append({QStringLiteral("tra-dao"), QStringLiteral("Trà đào cam sả")});
    // A deliberately long name among short ones; the field registration selects it.
    options.append({QStringLiteral("pho-bo"), QStringLiteral("Phở bò tái nạm gầu gân sách, thêm hành, thêm rau thơm")});
    return options;
}

const ScreenRegistration managerPinRegistration({
    .key = ManagerPinDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/ManagerPinDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // The sample message stands in only when the argument is missing; an empty one that is
        // passed stays empty. A missing label arrives empty, and the state then falls back to its
        // own default label.
        return new ManagerPinDialogState(
            args.value(QStringLiteral("message"),
                       QStringLiteral("Xóa toàn bộ dữ liệu giao dịch như đơn, thanh toán, ca và phiếu. Giữ lại cấu "
                                      "hình. Cần PIN Admin."))
                .toString(),
            args.value(QStringLiteral("label")).toString());
    },
});

const ScreenRegistration orderNoteRegistration({
    .key = OrderNoteDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/OrderNoteDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        return new OrderNoteDialogState(
            args.value(QStringLiteral("note"), QStringLiteral("Ít đá, không đường. Giao trước 12 giờ.")).toString());
    },
    .shotVariants = {QStringLiteral("empty")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // The key has to be present with an empty string. Leaving it out would bring back the
        // sample note, since makeState uses that for a missing argument.
        if (shot.variant == QLatin1String("empty"))
            shot.args.insert(QStringLiteral("note"), QString());
        // Nothing is awaited here, so this statement is what makes the lambda a coroutine that
        // returns a task.
        co_return;
    },
});

const ScreenRegistration searchPickRegistration({
    .key = SearchPickDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/SearchPickDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // The preselected id must be one of those in sampleMenu().
        auto *state = new SearchPickDialogState(QStringLiteral("Chọn món"), QStringLiteral("Tìm theo tên món"),
                                                QStringLiteral("banh-mi-thit"), sampleMenu());
        // Without the argument the query is empty, which is the plain picture of the dialog.
        state->setQuery(args.value(QStringLiteral("query")).toString());
        return state;
    },
    .shotVariants = {QStringLiteral("no-match")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // No name in sampleMenu() contains this word, so the variant shows the list with nothing
        // found. A dish added to the sample must keep it that way.
        if (shot.variant == QLatin1String("no-match"))
            shot.args.insert(QStringLiteral("query"), QStringLiteral("lẩu"));
        co_return;
    },
});

const ScreenRegistration searchPickFieldRegistration({
    .key = QStringLiteral("dialogs/search-pick-field"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/SearchPickField.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The one state here that takes something from the context: it needs the shell, while the
        // dialogs are built from sample values alone.
        auto *state = new SearchPickFieldState(context.shell(), QStringLiteral("Chọn món"),
                                               QStringLiteral("Tìm theo tên món"));
        state->setOptions(sampleMenu());
        // Selects the longest sample name, so the shot shows how the field copes with it in a
        // width of 360.
        state->setValue(QStringLiteral("pho-bo"));
        return state;
    },
    .shotSize = QSize(360, 42),
});

const ScreenRegistration dateTimeRegistration({
    .key = TilloraDateTimeDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/TilloraDateTimeDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // A fixed moment instead of the current time keeps the pictures equal from run to run.
        // Day, month, hour and minute have one digit each, which shows whether they are padded.
        return new TilloraDateTimeDialogState(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 45)));
    },
});

// The purchase list's custom time filter: from the first of January 2024 up to tomorrow.
const ScreenRegistration dateRangeRegistration({
    .key = TilloraDateRangeDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/TilloraDateRangeDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // The limits come first, then the selected range. 21 March 2024 plays the part of
        // tomorrow, so the picture does not depend on the day it is taken; the selection of 4 to
        // 12 March lies inside the limits.
        return new TilloraDateRangeDialogState(QDate(2024, 1, 1), QDate(2024, 3, 21),
                                               TilloraDateRangeDialogState::Range{QDate(2024, 3, 4), QDate(2024, 3, 12)});
    },
});

// The report centre's date buttons: one day between the first of January 2020 and that of 2100.
const ScreenRegistration dateRegistration({
    .key = TilloraDateDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Dialogs/TilloraDateDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // Here the selected day comes first and the limits follow, the reverse of the range dialog
        // above.
        return new TilloraDateDialogState(QDate(2024, 3, 12), QDate(2020, 1, 1), QDate(2100, 1, 1));
    },
});

} // namespace
