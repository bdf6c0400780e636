// ctest-label: integration
// What every selling-side operation puts on the wire: verb, path with its encoded segments, query and
// body keys in order, read back from the sandbox's request log. One row per operation; the shaping of
// replies has its own cases.
#include "services/api/catalogue_api.h"
#include "services/api/expenses_api.h"
#include "services/api/invoice_api.h"
#include "services/api/money_api.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api/retail_api.h"
#include "services/api/self_order_api.h"
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/wire_case.h"

#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace {

using wire::kCallerKeys;
using wire::kCallerMap;
using wire::kNoBody;
using WireCase = wire::Case;

// Brace lists inside a coroutine lambda trip g++ 12 ("array used as initializer"): the rows build
// their lists with QStringList() << ... instead.

const Json kCustomer = Json::parse(R"({"name":"Lan","phone":"0901"})");
// The order lines for the two createOrder rows. Those rows name "items" as a body key but not the
// id and qty inside it, because a row lists only the top-level keys. A change to the contents here
// therefore needs no change in the table, while exact values inside bodies are pinned by
// fixedBodies in the shaping test. The customer sample above works the same way: name and phone
// appear in no row's key list, only "customer" does.
const Json kItems = Json::parse(R"([{"id":"m1","qty":2}])");
// Shared by the openShiftCounts and closeShiftCounts rows. The same map goes out with an opening
// amount of 500000 and with a closing amount of 800000, because counts and cash are separate
// arguments and separate body keys, and the rows name keys, not amounts. Both closing rows use it
// too, so they differ only in the override PIN: given, it adds manager_override_pin as a fourth
// key; with std::nullopt the body ends at closing_cash.
const Json kCounts = Json::parse(R"({"500000":1})");
// Must not be empty. orderDiscountPreview sends line_vouchers only when there is something in the
// map: the row with all arguments uses this value and expects five keys, while the row with
// nothing optional passes Json::object() and expects only manual_discount and selected_combos.
// Emptying this constant would make the first row ask for a key that is not sent.
const Json kLineVouchers = Json::parse(R"({"line-1":"V1"})");


// Gives the table by reference, so operation_data and operation read the same list and an index
// taken in one means the same row in the other. Each row holds, in this order, the name shown by
// QtTest, the call, the verb, the encoded path, the encoded query without its question mark, and
// the body keys in order. Where an optional argument changes the request, the operation has a row
// for each form, such as cancelItem with and without a PIN.
const std::vector<WireCase> &sellingCases()
{
    // Built once, on the first call, and kept until the program ends. Expected paths and queries
    // are raw wire text, so the style of encoding counts: getOrderHistory trims " bàn 5 " and
    // writes the space as "+", while getMenuPaginated writes it as %20. Blank searches differ as
    // well: getOrderHistory drops q, getMenuPaginated sends "q=". kNoBody and an empty QStringList
    // are separate expectations, the first for a request without a body and the second for a body
    // with no keys. kCallerKeys goes with calls that pass the caller's map on as the body.
    static const std::vector<WireCase> all = {
        // ---- table service: floor and tables
        {"getTables", CALL(pos().getTables()), "GET", "/api/tables", "", kNoBody},
        {"getTable", CALL(pos().getTable(S("T:1"))), "GET", "/api/tables/T%3A1", "", kNoBody},
        // An id never reaches another endpoint: "/" and a space stay inside its one segment.
        {"getTable odd id", CALL(pos().getTable(S("T 1/../reset"))), "GET", "/api/tables/T%201%2F..%2Freset", "",
         kNoBody},
        {"resetTable", CALL(pos().resetTable(S("T1"))), "POST", "/api/tables/T1/reset", "", QStringList{"reason"}},
        {"refundAndResetTable", CALL(pos().refundAndResetTable(S("T1"), S("9999"), S("khách hủy"))), "POST",
         "/api/tables/T1/reset", "", QStringList{"reason", "refund_paid", "security_pin"}},
        {"moveTable", CALL(pos().moveTable(S("T1"), S("T2"))), "POST", "/api/tables/T1/move", "",
         QStringList{"to_table_id"}},
        {"mergeTable", CALL(pos().mergeTable(S("T1"), S("T2"))), "POST", "/api/tables/T1/merge", "",
         QStringList{"target_table_id"}},
        // ---- orders and items
        {"getOrder", CALL(pos().getOrder(S("O:1"))), "GET", "/api/orders/O%3A1", "", kNoBody},
        {"createOrUpdateOrder", CALL(pos().createOrUpdateOrder(kCallerMap)), "POST", "/api/orders", "", kCallerKeys},
        {"orderDiscountPreview all given",
         CALL(pos().orderDiscountPreview(S("O1"), kCustomer, kLineVouchers, QStringList(S("c1")), S("V9"), 5000)), "POST",
         "/api/orders/O1/discount-preview", "",
         QStringList{"voucher_id", "line_vouchers", "manual_discount", "customer", "selected_combos"}},
        {"orderDiscountPreview nothing optional",
         CALL(pos().orderDiscountPreview(S("O1"), std::nullopt, Json::object(), {}, std::nullopt, 0)), "POST",
         "/api/orders/O1/discount-preview", "", QStringList{"manual_discount", "selected_combos"}},
        {"confirmOrderItems", CALL(pos().confirmOrderItems(S("O1"))), "POST", "/api/orders/O1/confirm", "",
         QStringList{"item_ids"}},
        {"splitOrder", CALL(pos().splitOrder(S("O1"), QStringList() << S("i1") << S("i2"))), "POST", "/api/orders/O1/split", "",
         QStringList{"item_ids"}},
        {"cancelItem with PIN", CALL(pos().cancelItem(S("I:1"), S("hết món"), S("1234"))), "POST",
         "/api/orders/items/I%3A1/cancel", "", QStringList{"reason", "pin"}},
        {"cancelItem without PIN", CALL(pos().cancelItem(S("I1"), S("hết món"), std::nullopt)), "POST",
         "/api/orders/items/I1/cancel", "", QStringList{"reason"}},
        {"cancelItemsBatch with PIN", CALL(pos().cancelItemsBatch(S("O1"), QStringList(S("i1")), S("sai món"), S("1234"))),
         "POST", "/api/orders/O1/items/cancel-batch", "", QStringList{"item_ids", "reason", "pin"}},
        {"cancelItemsBatch without PIN", CALL(pos().cancelItemsBatch(S("O1"), QStringList(S("i1")), S("sai món"), std::nullopt)),
         "POST", "/api/orders/O1/items/cancel-batch", "", QStringList{"item_ids", "reason"}},
        {"updateItemNote", CALL(pos().updateItemNote(S("I1"), S("ít đá"))), "POST", "/api/orders/items/I1/note", "",
         QStringList{"note"}},
        {"payOrder", CALL(pos().payOrder(S("O1"), kCallerMap)), "POST", "/api/orders/O1/pay", "", kCallerKeys},
        {"deletePaidBill", CALL(pos().deletePaidBill(S("O1"), S(""), S("nhầm bill"))), "POST", "/api/orders/O1/refund",
         "", QStringList{"reason", "pin"}},
        // ---- kitchen tickets
        {"getKdsTickets", CALL(pos().getKdsTickets()), "GET", "/api/kds/all", "", kNoBody},
        {"setItemStatus", CALL(pos().setItemStatus(S("I1"), S("ready"))), "POST", "/api/orders/items/I1/status", "",
         QStringList{"status"}},
        {"kdsDismiss", CALL(pos().kdsDismiss(S("I1"))), "POST", "/api/orders/items/I1/kds-dismiss", "", kNoBody},
        // ---- menu
        {"getMenu", CALL(pos().getMenu()), "GET", "/api/menu", "", kNoBody},
        {"getMenuFull", CALL(pos().getMenuFull()), "GET", "/api/menu", "", kNoBody},
        {"getMenuItems", CALL(pos().getMenuItems()), "GET", "/api/menu", "", kNoBody},
        {"getMenuPaginated", CALL(pos().getMenuPaginated(S("c 1"), 3, S("cà phê"))), "GET", "/api/menu",
         "page=3&limit=40&q=c%C3%A0%20ph%C3%AA&category_id=c%201", kNoBody},
        {"getMenuPaginated no search", CALL(pos().getMenuPaginated(S(""), 1, S(""))), "GET", "/api/menu",
         "page=1&limit=40&q=&category_id=", kNoBody},
        {"getCategories", CALL(pos().getCategories()), "GET", "/api/categories", "", kNoBody},
        {"getOperationsConfig", CALL(pos().getOperationsConfig()), "GET", "/api/operations/config", "", kNoBody},
        // ---- shifts and cash drawer
        {"getShiftState", CALL(pos().getShiftState()), "GET", "/api/shifts/current", "", kNoBody},
        {"getCurrentShift", CALL(pos().getCurrentShift()), "GET", "/api/shifts/current", "", kNoBody},
        {"openShiftCounts", CALL(pos().openShiftCounts(true, kCounts, 500000, S("k1"))), "POST", "/api/shifts/open", "",
         QStringList{"shift_key", "counts", "opening_cash", "cash_manual"}},
        {"closeShiftCounts with override", CALL(pos().closeShiftCounts(800000, kCounts, S("4321"), S("k1"))), "POST",
         "/api/shifts/close", "", QStringList{"shift_key", "counts", "closing_cash", "manager_override_pin"}},
        {"closeShiftCounts", CALL(pos().closeShiftCounts(800000, kCounts, std::nullopt, S("k1"))), "POST",
         "/api/shifts/close", "", QStringList{"shift_key", "counts", "closing_cash"}},
        {"getCashDrawer", CALL(pos().getCashDrawer()), "GET", "/api/cash-drawer/current", "", kNoBody},
        {"createCashExpense", CALL(pos().createCashExpense(kCallerMap)), "POST", "/api/cash-drawer/expense", "",
         kCallerKeys},
        {"createCashReimbursement", CALL(pos().createCashReimbursement(kCallerMap)), "POST",
         "/api/cash-drawer/reimbursement", "", kCallerKeys},
        {"openCashDrawer", CALL(pos().openCashDrawer()), "POST", "/api/print/cash-drawer/open", "",
         QStringList{"printer"}},
        // ---- sales history and receipts
        {"getOrderHistory", CALL(pos().getOrderHistory(S("dine_in"), 2, S(" bàn 5 "))), "GET", "/api/orders/history",
         "limit=200&page=2&q=b%C3%A0n+5&channel=dine_in", kNoBody},
        {"getOrderHistory blank search", CALL(pos().getOrderHistory(S(""), 1, S("   "))), "GET", "/api/orders/history",
         "limit=200&page=1", kNoBody},
        {"getOrderReceipt", CALL(pos().getOrderReceipt(S("O1"))), "GET", "/api/orders/O1/receipt", "", kNoBody},
        {"getOrderReceiptText", CALL(pos().getOrderReceiptText(S("O1"))), "GET", "/api/orders/O1/receipt/text",
         "reprint=1", kNoBody},
        {"printOrderReceipt", CALL(pos().printOrderReceipt(S("O1"))), "POST", "/api/orders/O1/receipt/print", "",
         kNoBody},
        // ---- staff calls and the kiosk
        {"callStaff", CALL(pos().callStaff(S("T1"), S("payment"))), "POST", "/api/calls", "",
         QStringList{"table_id", "reason"}},
        {"resolveStaffCall", CALL(pos().resolveStaffCall(S("C1"))), "POST", "/api/calls/C1/resolve", "", kNoBody},
        {"ipadUnlock", CALL(pos().ipadUnlock(S("0000"))), "POST", "/api/device/ipad/unlock", "", QStringList{"pin"}},

        // ---- self-order kiosk
        {"fetchSoTables", CALL(selfOrder().fetchSoTables()), "GET", "/api/tables", "", kNoBody},
        {"fetchSoZones", CALL(selfOrder().fetchSoZones()), "GET", "/api/tables", "", kNoBody},
        {"fetchMenuRaw vi", CALL(selfOrder().fetchMenuRaw(S("vi"))), "GET", "/api/menu", "self_order=1", kNoBody},
        {"fetchMenuRaw en", CALL(selfOrder().fetchMenuRaw(S("en"))), "GET", "/api/menu", "self_order=1&lang=en",
         kNoBody},
        {"selfOrderCheckin", CALL(selfOrder().selfOrderCheckin(S("0901234567"))), "POST", "/api/self-order/checkin",
         "", QStringList{"phone"}},
        {"createOrder with customer", CALL(selfOrder().createOrder(kCustomer, kItems, S("T1"))), "POST",
         "/api/orders", "", QStringList{"table_id", "channel", "source", "items", "customer"}},
        {"createOrder", CALL(selfOrder().createOrder(std::nullopt, kItems, S("T1"))), "POST", "/api/orders", "",
         QStringList{"table_id", "channel", "source", "items"}},
        {"customerInvoice with customer", CALL(selfOrder().customerInvoice(S("O1"), true, kCustomer)), "POST",
         "/api/orders/O1/customer-invoice", "", QStringList{"decision", "customer"}},
        {"customerInvoice declined", CALL(selfOrder().customerInvoice(S("O1"), false)), "POST",
         "/api/orders/O1/customer-invoice", "", QStringList{"decision"}},
        {"paymentQr", CALL(selfOrder().paymentQr(S("O1"))), "POST", "/api/orders/O1/payment-qr", "", QStringList{}},
        {"taxLookup", CALL(selfOrder().taxLookup(S("0312345678"))), "GET", "/api/public/tax-lookup/0312345678", "",
         kNoBody},

        // ---- retail: products, lots and barcodes
        {"getSkus", CALL(retail().getSkus()), "GET", "/api/skus", "channel=retail", kNoBody},
        {"getSkusPaginated defaults", CALL(retail().getSkusPaginated(40, 1)), "GET", "/api/skus",
         "page=1&limit=40&q=&channel=retail", kNoBody},
        {"getSkusPaginated all named",
         CALL(retail().getSkusPaginated(200, 2, {.q = S("sữa tươi"), .channel = S("fnb_retail"), .inStockOnly = true,
                                                 .sort = S("name asc"), .category = S("Đồ uống")})),
         "GET", "/api/skus",
         "page=2&limit=200&q=s%E1%BB%AFa%20t%C6%B0%C6%A1i&channel=fnb_retail&in_stock=1&sort=name%20asc"
         "&category=%C4%90%E1%BB%93%20u%E1%BB%91ng",
         kNoBody},
        {"getSkuByBarcode", CALL(retail().getSkuByBarcode(S("89/3 6"))), "GET", "/api/skus/barcode/89%2F3%206",
         "channel=retail", kNoBody},
        {"getSkuByBarcode other channel", CALL(retail().getSkuByBarcode(S("893"), S("fnb_retail"))), "GET",
         "/api/skus/barcode/893", "channel=fnb_retail", kNoBody},
        {"getRetailLots", CALL(retail().getRetailLots()), "GET", "/api/warehouse/lots", "item_type=sku", kNoBody},
        // ---- shared sale tabs
        {"getRetailCarts", CALL(retail().getRetailCarts()), "GET", "/api/retail/carts", "", kNoBody},
        {"saveRetailCart", CALL(retail().saveRetailCart(3, kCallerMap, S("dev-1"), 7)), "POST", "/api/retail/cart/3",
         "", QStringList{"snapshot", "device", "expected_version"}},
        {"clearRetailCart", CALL(retail().clearRetailCart(3, S("dev-1"))), "DELETE", "/api/retail/cart/3", "",
         QStringList{"device"}},
        {"touchRetailCartPresence", CALL(retail().touchRetailCartPresence(3, S("dev-1"))), "POST",
         "/api/retail/cart/3/presence", "", QStringList{"device"}},
        {"leaveRetailCartPresence", CALL(retail().leaveRetailCartPresence(3, S("dev-1"))), "DELETE",
         "/api/retail/cart/3/presence", "", QStringList{"device"}},
        // ---- leased retail orders
        {"createRetailOrder", CALL(retail().createRetailOrder(S("dev-1"), S("reg-1"), S("ses-1"))), "POST",
         "/api/retail/orders", "", QStringList{"device", "register_id", "session_id"}},
        {"getRetailOrder", CALL(retail().getRetailOrder(S("R:1"))), "GET", "/api/retail/orders/R%3A1", "", kNoBody},
        {"retailOrderCommand",
         CALL(retail().retailOrderCommand(S("R1"), S("add_line"), S("cmd-1"), S("dev-1"), 4, S("lease-1"),
                                          kCallerMap)),
         "POST", "/api/retail/orders/R1/command", "",
         QStringList{"command_id", "expected_revision", "lease_token", "device", "command", "payload"}},
        {"heartbeatOrderLease", CALL(retail().heartbeatOrderLease(S("R1"), S("dev-1"), S("lease-1"))), "POST",
         "/api/retail/orders/R1/lease/heartbeat", "", QStringList{"device", "lease_token"}},
        {"takeoverOrderLease", CALL(retail().takeoverOrderLease(S("R1"), S("dev-1"))), "POST",
         "/api/retail/orders/R1/lease/takeover", "", QStringList{"device", "approval_token"}},
        {"releaseOrderLease", CALL(retail().releaseOrderLease(S("R1"), S("dev-1"), S("lease-1"))), "POST",
         "/api/retail/orders/R1/lease/release", "", QStringList{"device", "lease_token"}},
        // ---- discounts, checkout and bank-transfer payment
        {"retailDiscountPreview", CALL(retail().retailDiscountPreview(kCallerMap)), "POST",
         "/api/retail/discount-preview", "", kCallerKeys},
        {"printRetailPreview", CALL(retail().printRetailPreview(kCallerMap)), "POST",
         "/api/retail/receipt/preview/print", "", kCallerKeys},
        {"createRetailDraft", CALL(retail().createRetailDraft(kCallerMap)), "POST", "/api/retail/draft", "",
         kCallerKeys},
        {"retailCheckout", CALL(retail().retailCheckout(kCallerMap)), "POST", "/api/retail/checkout", "", kCallerKeys},
        {"orderPaymentQr", CALL(retail().orderPaymentQr(S("HD 1/2"), S("vietqr"))), "POST",
         "/api/orders/HD%201%2F2/payment-qr", "", QStringList{"method"}},
        {"orderPaymentIntent", CALL(retail().orderPaymentIntent(S("HD 1/2"))), "GET",
         "/api/orders/HD%201%2F2/payment-intent", "", kNoBody},
        {"cancelOrderPaymentIntent", CALL(retail().cancelOrderPaymentIntent(S("HD 1/2"))), "POST",
         "/api/orders/HD%201%2F2/payment-intent/cancel", "", kNoBody},
        {"getPayosPaymentStatus", CALL(retail().getPayosPaymentStatus(S("P:1 2"))), "GET",
         "/api/payos/payment-status/P%3A1%202", "", kNoBody},
        // ---- returns
        {"retailReturns", CALL(retail().retailReturns(S("R1"))), "GET", "/api/retail/R1/returns", "", kNoBody},
        {"grantApproval", CALL(retail().grantApproval(S("1234"), S("R1"))), "POST", "/api/approvals/grant", "",
         QStringList{"action", "target_id", "required_perm", "pin"}},
        {"retailReturn", CALL(retail().retailReturn(S("R1"), kCallerMap)), "POST", "/api/retail/R1/return", "",
         kCallerKeys},
        {"printReturnVoucher", CALL(retail().printReturnVoucher(S("RT1"))), "POST", "/api/print/return-voucher", "",
         QStringList{"return_id"}},
        // ---- vouchers
        {"getVouchers", CALL(retail().getVouchers()), "GET", "/api/vouchers", "", kNoBody},
        {"getActiveVouchers", CALL(retail().getActiveVouchers()), "GET", "/api/vouchers/active", "", kNoBody},
        {"createVoucher", CALL(retail().createVoucher(kCallerMap)), "POST", "/api/vouchers", "", kCallerKeys},
        {"updateVoucher", CALL(retail().updateVoucher(S("V1"), kCallerMap)), "POST", "/api/vouchers/V1/update", "",
         kCallerKeys},
        {"toggleVoucher", CALL(retail().toggleVoucher(S("V1"), false, S("9999"))), "POST", "/api/vouchers/V1/toggle",
         "", QStringList{"active", "security_pin"}},
        {"deleteVoucher", CALL(retail().deleteVoucher(S("V1"), S("9999"))), "POST", "/api/vouchers/V1/delete", "",
         QStringList{"security_pin"}},
        // ---- customers
        {"getCustomers", CALL(retail().getCustomers()), "GET", "/api/customers", "", kNoBody},
        {"getCustomers search", CALL(retail().getCustomers(S(" Ngọc Anh "))), "GET", "/api/customers",
         "q=Ng%E1%BB%8Dc%20Anh", kNoBody},
        {"getCustomers blank search", CALL(retail().getCustomers(S("   "))), "GET", "/api/customers", "", kNoBody},
        {"upsertCustomer", CALL(retail().upsertCustomer(kCallerMap)), "POST", "/api/customers", "", kCallerKeys},

        // ---- catalogue kiosk
        {"catalogueConfig", CALL(catalogue().catalogueConfig()), "GET", "/api/catalogue/config", "", kNoBody},
        {"catalogueBook", CALL(catalogue().catalogueBook()), "GET", "/api/catalogue/book", "", kNoBody},
        {"catalogueRegister", CALL(catalogue().catalogueRegister()), "POST", "/api/catalogue/register", "",
         QStringList{}},
        {"catalogueSaveCart", CALL(catalogue().catalogueSaveCart(kCallerMap)), "POST", "/api/catalogue/cart", "",
         QStringList{"snapshot"}},
        {"catalogueRequestPayment", CALL(catalogue().catalogueRequestPayment(S("cash"))), "POST",
         "/api/catalogue/request-payment", "", QStringList{"method"}},
        {"catalogueCheckout", CALL(catalogue().catalogueCheckout(S("req-1"))), "POST", "/api/catalogue/checkout", "",
         QStringList{"method", "client_request_id"}},
        {"catalogueOrderStatus", CALL(catalogue().catalogueOrderStatus(S("O1"))), "GET",
         "/api/catalogue/order-status/O1", "", kNoBody},
        {"catalogueExit", CALL(catalogue().catalogueExit(S("0000"))), "POST", "/api/catalogue/exit", "",
         QStringList{"pin"}},
        // ---- catalogue settings, pages and the QR image
        {"getCatalogueSettings", CALL(catalogue().getCatalogueSettings()), "GET", "/api/settings/catalogue", "",
         kNoBody},
        {"saveCatalogueSettings", CALL(catalogue().saveCatalogueSettings(kCallerMap)), "POST",
         "/api/settings/catalogue", "", kCallerKeys},
        {"getCatalogueDevices", CALL(catalogue().getCatalogueDevices()), "GET", "/api/settings/catalogue/devices", "",
         kNoBody},
        {"renameCatalogueDevice", CALL(catalogue().renameCatalogueDevice(S("dev-1"), S("Quầy 2"))), "POST",
         "/api/settings/catalogue/devices/rename", "", QStringList{"device", "name"}},
        {"addCataloguePage with book",
         CALL(catalogue().addCataloguePage(S("aGk="), S("B1"), S("page"), S("image/png"), S("p1.png"))), "POST",
         "/api/settings/book-menu/page", "", QStringList{"original_name", "mime_type", "data", "kind", "book_id"}},
        {"addCataloguePage without book",
         CALL(catalogue().addCataloguePage(S("aGk="), S(""), S("cover"), S("image/png"), S("p1.png"))), "POST",
         "/api/settings/book-menu/page", "", QStringList{"original_name", "mime_type", "data", "kind"}},
        {"removeCataloguePage", CALL(catalogue().removeCataloguePage(S("B1"), S("P1"))), "POST",
         "/api/settings/book-menu/page/remove", "", QStringList{"book_id", "page_id"}},
        {"uploadCatalogueQr", CALL(catalogue().uploadCatalogueQr(S("aGk="), S("image/png"), S("qr.png"))), "POST",
         "/api/settings/catalogue/qr-upload", "", QStringList{"original_name", "mime_type", "data"}},

        // ---- printing
        {"getPrintJobs", CALL(printing().getPrintJobs()), "GET", "/api/print/jobs", "limit=50", kNoBody},
        {"reprintJob", CALL(printing().reprintJob(S("J1"))), "POST", "/api/print/jobs/J1/reprint", "", kNoBody},
        {"printJobNow", CALL(printing().printJobNow(S("J1"))), "POST", "/api/print/jobs/J1/print", "", kNoBody},
        {"getPrinters", CALL(printing().getPrinters()), "GET", "/api/print/printers", "live=1&lang=vi", kNoBody},
        {"getPrinters not live", CALL(printing().getPrinters(false)), "GET", "/api/print/printers", "lang=vi",
         kNoBody},
        {"testPrinter", CALL(printing().testPrinter(S("PR1"))), "POST", "/api/print/printers/PR1/test", "", kNoBody},
        {"receiptPrintStatus", CALL(printing().receiptPrintStatus(S("PAY1"))), "GET",
         "/api/payments/PAY1/print-status", "", kNoBody},
        {"getPendingConfirmations", CALL(printing().getPendingConfirmations()), "GET",
         "/api/orders/pending-confirmation", "", kNoBody},
        {"confirmPendingOrder", CALL(printing().confirmPendingOrder(S("O1"), QStringList(S("i1")))), "POST",
         "/api/orders/O1/confirm", "", QStringList{"item_ids"}},
        {"rejectPendingOrder", CALL(printing().rejectPendingOrder(S("O1"), QStringList(S("i1")), S("hết món"))), "POST",
         "/api/orders/O1/reject", "", QStringList{"item_ids", "reason"}},
        {"getBankTransactions", CALL(printing().getBankTransactions()), "GET", "/api/payments/bank-transactions",
         "status=unmatched%2Cunderpaid&minutes=240", kNoBody},

        // ---- money
        {"getCashFlow", CALL(money().getCashFlow(S("2026-12-01"))), "GET", "/api/money/cashflow", "from=2026-12-01",
         kNoBody},
        {"getCashFlow no date", CALL(money().getCashFlow(S(""))), "GET", "/api/money/cashflow", "", kNoBody},
        {"getMoneyExceptions", CALL(money().getMoneyExceptions()), "GET", "/api/money/exceptions", "", kNoBody},
        {"resolveMoneyException", CALL(money().resolveMoneyException(S("X1"))), "POST",
         "/api/money/exceptions/X1/resolve", "", QStringList{"action"}},
        {"getMoneyRules", CALL(money().getMoneyRules()), "GET", "/api/money/rules", "", kNoBody},
        {"saveMoneyRule", CALL(money().saveMoneyRule(kCallerMap)), "POST", "/api/money/rules", "", kCallerKeys},
        {"deleteMoneyRule", CALL(money().deleteMoneyRule(S("MR1"))), "POST", "/api/money/rules/MR1/delete", "",
         QStringList{}},
        {"reclassifyMoney", CALL(money().reclassifyMoney()), "POST", "/api/money/reclassify", "", QStringList{}},
        {"getObligations", CALL(money().getObligations()), "GET", "/api/money/obligations", "", kNoBody},
        {"saveObligation", CALL(money().saveObligation(kCallerMap)), "POST", "/api/money/obligations", "",
         kCallerKeys},
        {"deleteObligation", CALL(money().deleteObligation(S("OB1"))), "POST", "/api/money/obligations/OB1/delete",
         "", QStringList{}},
        {"getCashForecast", CALL(money().getCashForecast()), "GET", "/api/money/forecast", "", kNoBody},

        // ---- expenses
        {"getExpenses no filter", CALL(expenses().getExpenses()), "GET", "/api/expenses", "", kNoBody},
        {"getExpenses source only", CALL(expenses().getExpenses({.source = S("cash_drawer")})), "GET", "/api/expenses",
         "source=cash_drawer", kNoBody},
        {"getExpenses from and category",
         CALL(expenses().getExpenses({.from = S("2026-12-01"), .categoryId = S("EC1")})), "GET", "/api/expenses",
         "from=2026-12-01&category_id=EC1", kNoBody},
        {"getExpenses all",
         CALL(expenses().getExpenses({S("2026-12-01"), S("2026-12-31"), S("bank"), S("EC1")})), "GET",
         "/api/expenses", "from=2026-12-01&to=2026-12-31&source=bank&category_id=EC1", kNoBody},
        {"getExpenseCategories", CALL(expenses().getExpenseCategories()), "GET", "/api/expenses/categories", "",
         kNoBody},
        {"createExpense", CALL(expenses().createExpense(kCallerMap)), "POST", "/api/expenses", "", kCallerKeys},
        {"updateExpense", CALL(expenses().updateExpense(S("E:1"), kCallerMap)), "POST", "/api/expenses/E%3A1", "",
         kCallerKeys},
        {"deleteExpense", CALL(expenses().deleteExpense(S("E:1"))), "POST", "/api/expenses/E%3A1/delete", "", kNoBody},
        {"upsertExpenseCategory", CALL(expenses().upsertExpenseCategory(kCallerMap)), "POST",
         "/api/expenses/categories", "", kCallerKeys},
        {"printExpenseVoucher", CALL(expenses().printExpenseVoucher(S("E:1 2"))), "POST",
         "/api/expenses/E%3A1%202/print", "", QStringList{}},

        // ---- e-invoices
        {"getInvoicePage", CALL(invoice().getInvoicePage(1, S(" Công ty A "), S("issued"))), "GET", "/api/invoices",
         "page=1&limit=100&q=C%C3%B4ng+ty+A&status=issued", kNoBody},
        {"getInvoicePage blank search", CALL(invoice().getInvoicePage(2, S("   "))), "GET", "/api/invoices",
         "page=2&limit=100", kNoBody},
        {"getInvoicePage after a row",
         CALL(invoice().getInvoicePage(2, S(""), S(""), S("2026-01-01T00:00:00.000Z"), S("o-9"))), "GET",
         "/api/invoices", "page=2&limit=100&before=2026-01-01T00%3A00%3A00.000Z&before_id=o-9", kNoBody},
        {"getInvoiceDetail", CALL(invoice().getInvoiceDetail(S("INV1"))), "GET", "/api/invoices/INV1/detail", "",
         kNoBody},
        {"issueInvoice", CALL(invoice().issueInvoice(kCallerMap)), "POST", "/api/invoices/issue", "", kCallerKeys},
    };
    // A reference to a static local stays valid for the whole run, so callers may keep references
    // to rows. The table is const and no code adds to it later, so its size and order do not
    // change between the listing of the rows and their runs. The two macros are undefined right
    // after this function because only the rows use them; new rows belong inside the table above,
    // where CALL and S still exist.
    return all;
}

#undef CALL
#undef S

} // namespace

// Runs the table through a single test function. operation_data turns each entry into a QtTest
// row, and for each row QtTest calls init, then operation, which looks the entry up again and
// hands it to wire::check with the shared client. A new operation therefore needs a table entry
// and no new slot. A failing row is reported under its own name and the remaining rows still run.
class TestSellingEndpointsWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the rows. The client has to exist by the time operation dereferences m_api,
    // and it is built here, not in the constructor, so QtTest's own application object is already
    // in place. All rows use this one client with the same settings, so a row must not count on
    // being the first to use it, nor on what an earlier row did.
    void initTestCase() { m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), std::nullopt); }
    // Called before each row. Many rows share a path, for example getMenu, getMenuFull and
    // getMenuItems, which all read /api/menu, or createOrUpdateOrder and createOrder, which both
    // post to /api/orders. Without a fresh log, a request left by one row could be taken for that
    // of the next, and an operation that sent nothing might seem to pass.
    void init() { sandbox::reset(); }

    // QtTest pairs this slot with operation by its name, so the two must be renamed together. It
    // only lists the rows and sends nothing; the calls stored in the table are not run until
    // operation gets its turn.
    void operation_data()
    {
        // The row carries a position in the table and not the entry itself. An int is a type
        // QtTest can already store and fetch, while an entry holds a callable and would have to be
        // copied into the test data. The column name must stay equal to the variable name in
        // QFETCH, which looks the value up by that name.
        QTest::addColumn<int>("index");
        // The size is cast to int to match the column type, and the index goes back to size_t for
        // the vector. The entry's name becomes the row's tag, which can also be used to run one
        // row alone, as in operation:getTables. Names should therefore be unique, which is why
        // variants carry a suffix, such as "getCustomers blank search" beside "getCustomers". The
        // entries are numbered from 0, and inserting one in the middle does no harm, because the
        // numbers are worked out anew in each run.
        for (int i = 0; i < int(sellingCases().size()); ++i)
            QTest::newRow(sellingCases()[size_t(i)].name) << i;
    }
    // The body for one row. It holds no knowledge of any operation: what to call and what to
    // expect both come from the entry, so a change to an endpoint is made in the table and not
    // here.
    void operation()
    {
        // Reads the value that operation_data stored for the current row. It is always within the
        // table, since the loop there stops at the size of the same static list.
        QFETCH(int, index);
        // The client is passed by reference and stays owned by this class. Keep this as the last
        // statement, or check for a failure before adding more: a QCOMPARE or QVERIFY that fails
        // inside a helper returns only from the helper, so code after the call would run on.
        wire::check(*m_api, sellingCases()[size_t(index)]);
    }

private:
    // Set in initTestCase and kept for all the rows. As the class owns it, the client lives until
    // the test object is destroyed, after the last row has finished.
    std::unique_ptr<ApiService> m_api;
};

QTEST_GUILESS_MAIN(TestSellingEndpointsWire)
#include "tst_selling_endpoints_wire.moc"
