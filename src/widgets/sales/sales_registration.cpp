// The sales dialogs as the screenshot tool and the all-screens test show them, with sample data.
#include "manual_confirm_dialog_state.h"
#include "return_dialog_state.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

#include <QDateTime>

namespace {

// Equal to the amount of the sample transfer btx-2042, so one row fits the sum due exactly.
constexpr qint64 kSampleAmountDue = 150000;

// The body of a successful bank transactions reply: one object whose "transactions" array holds
// three rows chosen to differ in amount type, age and length of text.
QByteArray sampleTransfers()
{
    // Taken once, so the rows' ages of 7, 12 and 95 minutes are measured from the same moment and
    // look alike whenever the sample is built.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto at = [&now](int minutesAgo) {
        return sstr(now.addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs));
    };
    Json rows = Json::array();
    Json first = Json::object();
    first["id"] = "btx-2041";
    first["amount"] = 95000;
    first["provider"] = "payos";
    first["created_at"] = at(7);
    first["content"] = "CT DEN:530312 NGUYEN VAN AN chuyen tien ca phe";
    rows.push_back(first);
    Json second = Json::object();
    second["id"] = "btx-2042";
    // Text here and a number in the other rows, so the sample holds both forms of an amount.
    second["amount"] = "150000";
    second["provider"] = "vietqr";
    second["created_at"] = at(12);
    // Long on purpose of layout: the row shows how the view copes with a text far longer than its
    // neighbours'.
    second["content"] = "TLRBILL000123 thanh toan hoa don ban 5 - MB Bank - tham chieu FT26110938475621 noi dung dai";
    rows.push_back(second);
    Json third = Json::object();
    third["id"] = "btx-2039";
    third["amount"] = 120000;
    third["provider"] = "payos";
    third["created_at"] = at(95);
    // An empty text, the opposite extreme to the row before.
    third["content"] = "";
    rows.push_back(third);
    Json reply = Json::object();
    reply["transactions"] = rows;
    return QByteArray::fromStdString(reply.dump());
}

const ScreenRegistration manualConfirmRegistration({
    .key = ManualConfirmDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Sales/ManualConfirmDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return new ManualConfirmDialogState(kSampleAmountDue, context.api().printing(), context.shell());
    },
    .shotVariants = {QStringLiteral("empty"), QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // All three branches answer this same GET; only status and body differ. A variant other
        // than "empty" or "error" gets the sample transfers.
        const QString path = QStringLiteral("/api/payments/bank-transactions");
        if (shot.variant == QLatin1String("empty")) {
            auto scripted = shot.scriptReply(QStringLiteral("GET"), path, 200, QByteArrayLiteral(R"({"transactions":[]})"));
            co_await scripted;
        } else if (shot.variant == QLatin1String("error")) {
            auto scripted = shot.scriptReply(QStringLiteral("GET"), path, 503,
                                             QByteArrayLiteral(R"({"error":"Máy chủ ngân hàng không phản hồi"})"));
            co_await scripted;
        } else {
            auto scripted = shot.scriptReply(QStringLiteral("GET"), path, 200, sampleTransfers());
            co_await scripted;
        }
    },
});

// A paid retail bill: two stock items, one already partly returned, and a gift wrapping service.
Json sampleBillLines()
{
    // Quantities 3, 2 and 1 are repeated in the "all-returned" reply below, and the ids in both
    // replies must match these. The service line has a null sku_id, the field from which
    // returnableLines sets hasStockItem.
    return Json::parse(R"([
        {"order_item_id":"li-501","qty":3,"name":"Cà phê hạt Robusta 250g","unit_price":120000,"sku_id":"sku-cf-hat-250"},
        {"order_item_id":"li-502","qty":2,"name":"Trà sen Tây Hồ (hộp 100g) – hộp quà Tết có thiệp viết tay","unit_price":150000,"sku_id":"sku-tra-sen-hop"},
        {"order_item_id":"li-503","qty":1,"name":"Gói quà","unit_price":15000,"sku_id":null}
    ])");
}

// Used both to make the state and to build the scripted path, so that the reply belongs to the
// order the dialog is about.
const QString kSampleOrder = QStringLiteral("ord-sample");

const ScreenRegistration returnRegistration({
    .key = ReturnDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Sales/ReturnDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *state = new ReturnDialogState(context.api().retail(), context.shell(), kSampleOrder, sampleBillLines());
        // The picture shows a return being prepared.
        if (args.value(QStringLiteral("chosen")).toBool()) {
            // The lines can be changed only once they are loaded, so the handler waits for Ready.
            // The row count is checked because rows 0 and 1 are used below. With state as the
            // context too, the connection ends with it.
            QObject::connect(state, &ReturnDialogState::statusChanged, state, [state] {
                if (state->status() != LoadStatus::Ready || state->lines()->count() < 2)
                    return;
                // One call for row 0 and two for row 1 match what is left: li-501 has 3 - 2 = 1
                // unit after the scripted earlier return, li-502 has its full 2.
                state->increase(0);
                state->increase(1);
                state->increase(1);
                // Differs from the default "restock", so the picture holds both dispositions.
                state->setDisposition(1, QStringLiteral("damaged"));
            });
        }
        return state;
    },
    .shotVariants = {QStringLiteral("all-returned"), QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        const QString path = QStringLiteral("/api/retail/") + kSampleOrder + QStringLiteral("/returns");
        QByteArray body;
        int status = 200;
        if (shot.variant == QLatin1String("all-returned")) {
            // Takes back exactly the sold 3, 2 and 1, which leaves returnableLines with an empty
            // list.
            body = QByteArrayLiteral(R"([{"items":[{"order_item_id":"li-501","qty":3},{"order_item_id":"li-502","qty":2},)"
                                     R"({"order_item_id":"li-503","qty":1}]}])");
        } else if (shot.variant == QLatin1String("error")) {
            status = 503;
            body = QByteArrayLiteral(R"({"error":"Không tải được lịch sử trả hàng"})");
        } else {
            // Two of the three li-501 units are back already, so that line stays in the list with
            // one unit while the other two are untouched.
            body = QByteArrayLiteral(R"([{"items":[{"order_item_id":"li-501","qty":2}]}])");
            shot.args.insert(QStringLiteral("chosen"), true);
        }
        // One reply serves every variant; status stays 200 unless the error branch changed it.
        auto scripted = shot.scriptReply(QStringLiteral("GET"), path, status, body);
        co_await scripted;
    },
});

} // namespace
