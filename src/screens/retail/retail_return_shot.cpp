/*
 * Makes a sale and an earlier partial return on the server, then opens that bill in a return tab
 * with choices made. The preparation runs first and leaves the bill id and its receipt lines in
 * the shot's args; the opening step reads them back once there is a screen state and launches a
 * coroutine that works the tab. When an API call fails with ApiException the args name no bill,
 * and the opening step does nothing.
 */
#include "retail_return_shot.h"

#include "api_client.h"
#include "retail_screen_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

#include <QPointer>
#include <QUuid>

namespace {

const QString kReturnShotBill = QStringLiteral("returnBill");
const QString kReturnShotLines = QStringLiteral("returnLines");

// The tab opened, then 2 coffee bags back into stock, the tea box damaged, refunded in cash.
QCoro::Task<> returnShotOpen(QPointer<RetailScreenState> state, QString billId, QString linesText)
{
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // array, so the line list stays empty.
    const Json parsed = Json::parse(linesText.toStdString(), nullptr, false);
    QList<Json> lines;
    if (parsed.is_array()) {
        for (const Json &line : parsed)
            lines.append(line);
    }
    auto opening = state->openReturnTabFor(billId, lines);
    co_await opening;
    // The screen may be destroyed while the opening is awaited, so the pointer is checked again
    // before the tab is touched.
    if (!state || !state->isReturnTab())
        co_return;
    // The sale has 3 coffee bags and 1 is already back, so these two steps choose all that is
    // left.
    state->stepReturnQty(0, 1);
    state->stepReturnQty(0, 1);
    state->stepReturnQty(1, 1);
    state->setReturnDisposition(1, QStringLiteral("damaged"));
    state->chooseRefundMethod(1);
}

} // namespace

QCoro::Task<> prepareRetailReturnShot(ShotContext &shot)
{
    ApiService &api = shot.screen().api();
    try {
        Json sale = Json::parse(R"({"items":[{"sku_id":"sku-cf-hat-250","qty":3,"voucher_id":"v-cf-hat"},
            {"sku_id":"sku-tra-sen-hop","qty":1},{"sku_id":"sku-coca","qty":4}],
            "payments":[{"method":"cash","amount":700000}]})");
        sale["client_request_id"] = sstr(QUuid::createUuid().toString(QUuid::WithoutBraces));
        auto selling = api.retail().retailCheckout(sale);
        const Json paid = co_await selling;
        const QString billId = qstr(paid.value("order_id", std::string()));
        auto reading = api.getJson(QStringLiteral("/api/orders/") + billId + QStringLiteral("/receipt"),
                                   QStringLiteral("receipt"));
        const Json receipt = co_await reading;
        const Json lines = receipt.value("items", Json::array());
        // One coffee bag came back earlier.
        if (!lines.empty()) {
            Json item = Json::object();
            // The server assigns this id, so the receipt has to be read before the return can name
            // the line.
            item["order_item_id"] = lines[0].value("order_item_id", Json());
            item["qty"] = 1;
            item["disposition"] = "restock";
            Json body = Json::object();
            body["items"] = Json::array();
            body["items"].push_back(item);
            body["reason"] = "";
            body["refund_method"] = "cash";
            auto returning = api.retail().retailReturn(billId, body);
            co_await returning;
        }
        // Read again after the return, so the lines handed on come from the bill as it stands now.
        auto again = api.getJson(QStringLiteral("/api/orders/") + billId + QStringLiteral("/receipt"),
                                 QStringLiteral("receipt"));
        const Json now = co_await again;
        // Both args are set only after the calls above succeeded, so a bill id always comes with
        // its lines.
        shot.args.insert(kReturnShotBill, billId);
        shot.args.insert(kReturnShotLines, qstr(now.value("items", Json::array()).dump()));
    } catch (const ApiException &e) {
        qWarning("the retail return shot has no bill: %s", qPrintable(e.message));
    }
}

void openRetailReturnShot(RetailScreenState &state, const QVariantMap &args)
{
    const QString billId = args.value(kReturnShotBill).toString();
    // The coroutine can outlive this call, so it gets its own strings and a guarded pointer
    // instead of references to the arguments.
    if (!billId.isEmpty())
        launch(returnShotOpen(QPointer<RetailScreenState>(&state), billId, args.value(kReturnShotLines).toString()));
}
