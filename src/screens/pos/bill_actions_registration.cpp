// The dialogs of the bill's actions and of the table operations, with sample states for the
// all-screens test and the screenshots.
#include "bill_actions_customer_dialog.h"
#include "bill_actions_new_customer.h"
#include "bill_actions_voucher_picker.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "table_operations_refund_dialog.h"
#include "table_operations_split_picker.h"
#include "table_operations_table_picker.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

#include <memory>

namespace {

// The literals are Vietnamese UTF-8, so each is decoded explicitly with fromUtf8.
RetailVoucher billActionsSampleVoucher(const char *id, const char *name, const char *schedule)
{
    RetailVoucher v;
    v.id = QString::fromUtf8(id);
    v.name = QString::fromUtf8(name);
    v.scheduleLabel = QString::fromUtf8(schedule);
    v.active = true;
    return v;
}

// The total decides between a table in use and a free one; with std::nullopt the order fields and
// the status keep TableModel's defaults. ("A10", "Trong nhà", 420000) gets the id "t-a10", the
// zone id "z-a" and the order id "o-A10", while ("02", "", std::nullopt) gets "t-02", an empty
// zone id and no order.
TableModel billActionsSampleTable(const char *code, const char *zone, std::optional<double> total)
{
    TableModel table;
    table.id = QStringLiteral("t-") + QString::fromUtf8(code).toLower();
    table.code = QString::fromUtf8(code);
    table.zone = QString::fromUtf8(zone);
    // The zone id comes from the first letter of the code, not from the zone's name. A9, A10 and
    // A11 therefore share "z-a"; a new sample of the same zone has to start with the same letter
    // to fall in with them.
    table.zoneId = table.zone.isEmpty() ? QString() : QStringLiteral("z-") + table.code.left(1).toLower();
    // Tests that a total is present, not its amount: a total of 0 would still give a table in use.
    if (total) {
        table.orderId = QStringLiteral("o-") + table.code;
        table.orderTotal = total;
        table.status = QStringLiteral("occupied");
    }
    return table;
}

// Handed out as a shared pointer because the split dialog takes its lines as CartItemPtr.
CartItemPtr billActionsSampleLine(const char *id, const char *name, double price, int qty)
{
    auto line = std::make_shared<CartItem>();
    line->id = QString::fromUtf8(id);
    line->status = QStringLiteral("served");
    line->menuItem.name = QString::fromUtf8(name);
    line->menuItem.price = price;
    line->qty = qty;
    return line;
}

// Blank values are stored as "" and not left out, so each sample customer has all five keys.
Json billActionsSampleCustomer(const char *id, const char *name, const char *phone, const char *taxCode,
                               const char *company)
{
    Json c = Json::object();
    c["id"] = id;
    c["name"] = name;
    c["phone"] = phone;
    c["tax_code"] = taxCode;
    c["company"] = company;
    return c;
}

// Objects at namespace scope are normally initialised before main() runs, so whatever needs the
// running application, such as t() or the context's services, belongs inside the lambdas and not
// in the initialiser itself.
const ScreenRegistration voucherPickerRegistration({
    .key = PosVoucherPickerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/VoucherPickerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        QList<RetailVoucher> options;
        // A missing "empty" argument gives an invalid QVariant, which reads as false, so the full
        // list is the default.
        if (!args.value(QStringLiteral("empty")).toBool()) {
            options << billActionsSampleVoucher("v-happy", "Happy hour giảm 20%", "14:00–17:00 · Thứ 2 – Thứ 6")
                    << billActionsSampleVoucher("v-member", "Thành viên giảm 10%", "Cả ngày")
                    << billActionsSampleVoucher("v-combo", "Mua 2 tặng 1 trà trái cây",
                                                "Đến hết 31/12 · Áp dụng cho trà đào, trà vải, trà chanh leo");
        }
        // "v-member" stays the current id in the "empty" variant too; there noneCurrent is false
        // although no row exists to be marked.
        return new PosVoucherPickerDialogState(t(QStringLiteral("Chọn CTKM cho cả bill")), options,
                                               QStringLiteral("v-member"));
    },
    // "empty": no promotion runs.
    .shotVariants = {QStringLiteral("empty")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // makeState sees the arguments but not the variant's name, so the name is turned into an
        // argument here, which has to happen before the state is made.
        if (shot.variant == QLatin1String("empty"))
            shot.args.insert(QStringLiteral("empty"), true);
        // Makes the lambda a coroutine although it awaits nothing; without it no Task would be
        // returned.
        co_return;
    },
});

const ScreenRegistration customerDialogRegistration({
    .key = PosCustomerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/CustomerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        QList<Json> customers;
        // The rows cover the different title and subtitle cases: two customers with a name and
        // phone, one with a company but no name, and one with everything filled. By the rules of
        // PosCustomerListModel the third is titled by its company, which its subtitle then leaves
        // out, while the fourth shows name and company separately.
        customers << billActionsSampleCustomer("c-ngoc-anh", "Trần Ngọc Anh", "0903123456", "", "")
                  << billActionsSampleCustomer("c-minh-quan", "Lê Minh Quân", "0918765432", "", "")
                  << billActionsSampleCustomer("c-sao-mai", "", "02838223344", "0312345678",
                                               "Công ty TNHH Sao Mai")
                  << billActionsSampleCustomer("c-hoa", "Phạm Thu Hòa", "0977001122", "8012345678",
                                               "Văn phòng luật Hòa Bình");
        // Index 1, the second customer, is the bill's current one. The state keeps references to
        // the API and the shell, so both must outlive it.
        return new PosCustomerDialogState(context.api().retail(), context.shell(), customers,
                                          customers.value(1));
    },
});

const ScreenRegistration newCustomerRegistration({
    .key = PosNewCustomerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/NewCustomerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // Two fields are filled and two left blank, which is a valid input: save() returns early
        // only when all four are blank.
        auto *state = new PosNewCustomerDialogState(context.api().retail());
        state->setName(QStringLiteral("Nguyễn Văn Bình"));
        state->setPhone(QStringLiteral("0909888777"));
        return state;
    },
});

const ScreenRegistration tablePickerRegistration({
    .key = TablePickerDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/TablePickerDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        // Three outcomes: "merge" returns early with its own list, "empty" leaves the list empty,
        // and a missing or different name gives the free tables.
        const QString variant = args.value(QStringLiteral("variant")).toString();
        QList<TableModel> tables;
        if (variant == QLatin1String("merge")) {
            // Each table here has a total and so counts as in use, in contrast to the free tables
            // below, which pass std::nullopt.
            tables << billActionsSampleTable("A9", "Trong nhà", 185000) << billActionsSampleTable("A10", "Trong nhà", 420000)
                   << billActionsSampleTable("S2", "Sân vườn", 96000) << billActionsSampleTable("B1", "Ban công", 1250000);
            // The code is put in after the translation, so a translated text has to keep its %1.
            return new TablePickerDialogState(t(QStringLiteral("Gộp bàn %1 vào")).arg(QStringLiteral("A4")), tables, true);
        }
        if (variant != QLatin1String("empty")) {
            // The last table has no zone, the case in which the zone id stays empty.
            tables << billActionsSampleTable("A9", "Trong nhà", std::nullopt)
                   << billActionsSampleTable("A10", "Trong nhà", std::nullopt)
                   << billActionsSampleTable("A11", "Trong nhà", std::nullopt)
                   << billActionsSampleTable("S5", "Sân vườn", std::nullopt)
                   << billActionsSampleTable("L3", "Lầu 1", std::nullopt)
                   << billActionsSampleTable("02", "", std::nullopt);
        }
        return new TablePickerDialogState(t(QStringLiteral("Chuyển bàn %1 sang")).arg(QStringLiteral("A4")), tables, false);
    },
    // "merge": tables in use with their totals; "empty": no table fits.
    .shotVariants = {QStringLiteral("merge"), QStringLiteral("empty")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // Passed on without a test, as makeState treats an unknown name like the default.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
});

const ScreenRegistration splitItemsRegistration({
    .key = SplitItemsDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/SplitItemsDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        QList<CartItemPtr> lines;
        // The quantities 2, 1, 1 and 3 and one long name show single and multiple portions and a
        // text that may not fit its row.
        lines << billActionsSampleLine("l1", "Cà phê sữa đá", 29000, 2)
              << billActionsSampleLine("l2", "Trà đào cam sả", 45000, 1)
              << billActionsSampleLine("l3", "Bánh mì ốp la thêm pa-tê và xúc xích nướng", 35000, 1)
              << billActionsSampleLine("l4", "Bạc xỉu", 32000, 3);
        auto *state = new SplitItemsDialogState(QStringLiteral("A4"), lines);
        // The constructor takes just the table's code and the lines, so the ticks are set
        // afterwards, before the state is handed over.
        if (args.value(QStringLiteral("ticked")).toBool()) {
            state->toggle(1);
            state->toggle(3);
        }
        return state;
    },
    // "ticked": two of four lines ticked.
    .shotVariants = {QStringLiteral("ticked")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        if (shot.variant == QLatin1String("ticked"))
            shot.args.insert(QStringLiteral("ticked"), true);
        co_return;
    },
});

const ScreenRegistration refundResetRegistration({
    .key = RefundResetDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Pos/RefundResetDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // The message is passed ready-made and names the table itself: another sample table means
        // changing both strings.
        return new RefundResetDialogState(
            QStringLiteral("S2"),
            QStringLiteral("Bàn S2 đã ghi nhận thanh toán 40.000đ. Cần hoàn tiền trước khi dọn bàn."));
    },
});

} // namespace
