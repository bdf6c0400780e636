// The expenses module (key "expenses", the launcher's "expenses" tile), its form, its detail and the
// new-category dialog in the registry. Pictures sign the owner in at Sala: the list of this month;
// "error" cannot read the list. The detail shows an expense with a receipt picture ("pdf": a PDF
// receipt); the form "edit" opens that expense.
// Narrow: scripts/shot expenses OUT.png 800x700.
#include "expense_category_dialog_state.h"
#include "expense_detail_dialog_state.h"
#include "expense_form_dialog_state.h"
#include "expenses_screen_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// Puts the session in the state the pictures need. The stored session is awaited before the
// sign-in so that its loading cannot overlap the login. Each caller awaits this before it scripts
// replies or sets arguments.
QCoro::Task<> expensesShotSignIn(const ScreenContext &context)
{
    // The language is read before the sign-in and set again after it, so the picture keeps the
    // language chosen for it even when the session brings its own.
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

// A small receipt picture for the pictures of the detail.
QString expensesSampleReceipt()
{
    // Drawn in memory and returned as a data URL, the form in which the expense form holds a
    // receipt. The printed lines agree with the sample record: 3.166.667 plus 253.333 VAT gives
    // its amount of 3.420.000.
    QImage image(360, 480, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xF7, 0xEF));
    QPainter painter(&image);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 24, 360, 40), Qt::AlignCenter, QStringLiteral("HÓA ĐƠN GTGT"));
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    const QStringList lines = {QStringLiteral("Điện lực Sài Gòn"), QStringLiteral("Kỳ: 02/2026"),
                               QStringLiteral("Điện năng: 1.420 kWh"), QStringLiteral("Tiền điện: 3.166.667"),
                               QStringLiteral("VAT 8%: 253.333"), QStringLiteral("Tổng: 3.420.000")};
    // y is the text baseline, not the top of the line. Six lines at steps of 40 put the last
    // baseline at 296, well within the height of 480.
    int y = 96;
    for (const QString &line : lines) {
        painter.drawText(32, y, line);
        y += 40;
    }
    // Painting ends before the image is encoded, so the PNG holds everything drawn.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// One expense serves both the detail and the form's "edit" variant. Its category_id must stay
// among the form's sample categories, or the edit form shows no category chosen.
Json expensesSampleRecord()
{
    // The date is a UTC instant late in the day: on a clock seven hours ahead it reads 00:30 on
    // 15/03/2026, so the pictures also show the move to the store's day.
    Json e = Json::parse(R"({"id": "exp-sala-3", "code": "PC000003", "source": "direct", "method": "transfer",
      "category_id": "ec-dien-nuoc-sala", "category_name": "Điện nước", "amount": 3420000,
      "expense_date": "2026-03-14T17:30:00.000Z", "payee_name": "Điện lực Sài Gòn", "note": "Tiền điện kỳ 02/2026",
      "actor_name": "Nguyễn Thị Hằng", "from_drawer": false, "version": 1})");
    e["invoice_image"] = sstr(expensesSampleReceipt());
    return e;
}

const ScreenRegistration expensesRegistration({
    .key = QStringLiteral("expenses"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Expenses/ExpensesScreen.qml")),
    .blackBoxTag = QStringLiteral("expenses"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        return new ExpensesScreenState(context.api(), context.shell(), &context.pos(), topBar);
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await expensesShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("error")) {
            // Scripted only after the sign-in has finished, so the 503 meets the list's request
            // and not the login.
            auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/expenses"), 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
            co_await scripted;
        }
    },
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration expenseFormRegistration({
    .key = ExpenseFormDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Expenses/ExpenseFormDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // A fresh list for each form, since the form appends the categories it creates to the list
        // it is given. No pending writes are passed, so the form keeps its own.
        auto categories = std::make_shared<Json>(Json::parse(
            R"([{"id": "ec-dien-nuoc-sala", "name": "Điện nước"}, {"id": "ec-nguyen-lieu-sala", "name": "Nguyên liệu"},
                {"id": "ec-van-chuyen-sala", "name": "Vận chuyển"}])"));
        // Left empty, the form opens for a new expense; with a record it opens as an edit. A
        // missing "edit" argument reads as false.
        std::optional<Json> expense;
        if (args.value(QStringLiteral("edit")).toBool())
            expense = expensesSampleRecord();
        return new ExpenseFormDialogState(context.api(), context.shell(), expense, categories);
    },
    .shotVariants = {QStringLiteral("edit")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        co_await expensesShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("edit"))
            shot.args.insert(QStringLiteral("edit"), true);
    },
});

// Takes no arguments: the detail opens on the sample record each time.
const ScreenRegistration expenseDetailRegistration({
    .key = ExpenseDetailDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Expenses/ExpenseDetailDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new ExpenseDetailDialogState(context.api(), context.shell(), expensesSampleRecord());
    },
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> { co_await expensesShotSignIn(shot.screen()); },
});

// The state is built without the API or the shell, so this picture needs no sign-in.
const ScreenRegistration expenseCategoryRegistration({
    .key = ExpenseCategoryDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Expenses/ExpenseCategoryDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new ExpenseCategoryDialogState(); },
});

} // namespace
