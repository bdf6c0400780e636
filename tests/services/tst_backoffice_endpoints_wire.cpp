// ctest-label: integration
// What every back-office operation puts on the wire: verb, path with its encoded segments, query and
// body keys in order, read back from the sandbox's request log. One row per operation, plus a row per
// optional part that changes the request; the shaping of replies has its own test.
#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api/database_api.h"
#include "services/api/documents_api.h"
#include "services/api/management_api.h"
#include "services/api/omni_api.h"
#include "services/api/online_api.h"
#include "services/api/purchase_api.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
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
// For rows whose request carries a JSON object with no keys, as opposed to kNoBody, where no body
// is sent. The difference is part of what is checked: erpRetry sends {} and cancelPurchase sends
// nothing, though both are plain POSTs. completePurchase without a warehouse expects this list,
// while passing an empty warehouse text already puts the warehouse_id key into the body. Choose
// between the two by what the operation sends, not by how the row looks.
const QStringList kEmptyObject{};
// The body keys, in order, of the avatar, SKU image, menu image and partner avatar uploads. The
// calls take data, type and name in the opposite order to the body. Two uploads do not share the
// list: the customer display image starts with data and ends with original_name, and
// importUploadDocument puts data first, then the name and type, and adds source_screen. Those rows
// spell out their keys, because folding them into this one would change the expected order.
const QStringList kUpload{"original_name", "mime_type", "data"};
// What identifies a marketplace listing in the link, auto-link and unlink requests. The calls pass
// product, variant, provider and shop, while the body starts with provider and shop_domain. Only
// linking also names a SKU, so its row appends sku_id to this list; the key has to come last
// there.
const QStringList kListing{"provider", "shop_domain", "external_product_id", "external_variant_id"};
// Stands in for file content in the upload rows. The upload calls take it as text that is ready to
// send, not as raw bytes, and one short value will do because these rows name body keys and not
// values. That such a text arrives unchanged, with its slash, plus and equals signs, is checked in
// the shaping test.
const QString kPng = QStringLiteral("iVBORw0KGgo=");
// Lists and documents built outside the calls: g++ 12 rejects braced lists inside coroutine lambdas.
const QStringList kPerms{QStringLiteral("pos.view"), QStringLiteral("pos.void")};
// Shared by the two bulk transition rows, one without versions and one with them. The ids go into
// the body under ids, ahead of action; the path has no order id, unlike the single-order
// transition, which puts O1 into it.
const QStringList kOrderIds{QStringLiteral("O1"), QStringLiteral("O2")};
// Maps each order id to the version it was read at, here 3 for O1 and 1 for O2, and covers exactly
// the ids in kOrderIds. Given to the bulk transition it adds a versions key after action. The
// single-order calls take one number instead and add a version key. Without it neither key is
// present, so a caller that knows no version sends the shorter body. The k1 argument that goes
// with it appears in no expected path, query or body key.
const Json kOrderVersions = Json::parse(R"({"O1":3,"O2":1})");
// An array, so it cannot be the body itself as kCallerMap is: saveTablePositions places it under
// positions and adds security_pin next to it. One table is enough, since the row names the outer
// keys only.
const Json kPositions = Json::parse(R"([{"id":"T1","x":10,"y":20}])");
// Becomes the whole body of updateOmniConversation, so its single key is also the single expected
// key. That row is the one PATCH in the table; the other changes go out as POST or DELETE.
const Json kMarkRead = Json::parse(R"({"mark_read":true})");
// An explicit empty object, because a default-made Json is null and would not be written as {}.
// Passed to actOnDocument it has to arrive as {}, which is why that row expects kEmptyObject.
// deletePurchaseReturn posts to the same path for R1 with no body, so the two rows differ in
// nothing but this.
const Json kNoFields = Json::object();


// The table both test functions work from. A row holds its name, the call, the verb, the path, the
// query and the expected body keys. The calls are only stored here: no client is in reach, and
// they run when operation() passes one in. The name becomes the data row's name in the test
// report, so a variant of an operation adds what is special about it, such as "forced" or "every
// filter". CALL and S are undefined after this function, so new rows have to go inside it.
const std::vector<WireCase> &cases()
{
    // Paths and queries are written as they go over the wire. In "ca trưởng/2" the space becomes
    // %20, ư becomes %C6%B0, ở becomes %E1%BB%9F and the slash %2F, so the role key stays one
    // segment. Queries follow the endpoint, not one common rule: the online order, listing and
    // chat searches write a space as a plus sign, the others as %20; a comma stays bare in the
    // stocktake status but is %2C in the report branches. Do not even these out.
    static const std::vector<WireCase> all = {
        // ---- settings: staff, roles and permissions
        {"getSettingsUsers", CALL(settings().getSettingsUsers()), "GET", "/api/settings/users", "", kNoBody},
        {"getPermissions", CALL(settings().getPermissions()), "GET", "/api/settings/permissions", "", kNoBody},
        {"createSettingsUser", CALL(settings().createSettingsUser(kCallerMap)), "POST", "/api/settings/users", "",
         kCallerKeys},
        {"updateSettingsUser", CALL(settings().updateSettingsUser(S("U 1"), kCallerMap)), "POST",
         "/api/settings/users/U%201/update", "", kCallerKeys},
        {"deleteSettingsUser", CALL(settings().deleteSettingsUser(S("U1"), S("1234"))), "POST",
         "/api/settings/users/U1/delete", "", QStringList{"security_pin"}},
        {"uploadUserAvatar", CALL(settings().uploadUserAvatar(kPng, S("image/png"), S("a.png"))), "POST",
         "/api/settings/users/avatar-upload", "", kUpload},
        {"createRole", CALL(settings().createRole(S("cashier"), S("Thu ngân"), S(""), S("1234"))), "POST",
         "/api/settings/roles", "", QStringList{"key", "label", "note", "security_pin"}},
        {"deleteRole", CALL(settings().deleteRole(S("ca trưởng/2"), S("1234"))), "DELETE",
         "/api/settings/roles/ca%20tr%C6%B0%E1%BB%9Fng%2F2", "", QStringList{"security_pin"}},
        {"setRolePermissionsWithPin",
         CALL(settings().setRolePermissionsWithPin(S("ca trưởng/2"), kPerms, S("1234"))),
         "POST", "/api/settings/roles/ca%20tr%C6%B0%E1%BB%9Fng%2F2/permissions", "",
         QStringList{"perms", "security_pin"}},
        // ---- settings: branches
        {"getSettingsBranches", CALL(settings().getSettingsBranches()), "GET", "/api/settings/branches", "", kNoBody},
        {"createBranch", CALL(settings().createBranch(kCallerMap)), "POST", "/api/settings/branches", "", kCallerKeys},
        {"updateBranch", CALL(settings().updateBranch(S("B1"), kCallerMap)), "POST", "/api/settings/branches/B1/update",
         "", kCallerKeys},
        // ---- settings: zones, tables and the floor plan
        {"getFloorPlan", CALL(settings().getFloorPlan()), "GET", "/api/settings/floor-plan", "", kNoBody},
        {"createZone", CALL(settings().createZone(S("Sân vườn"), S("1234"))), "POST", "/api/settings/zones", "",
         QStringList{"name", "security_pin"}},
        {"deleteZone", CALL(settings().deleteZone(S("Z1"), S("1234"))), "POST", "/api/settings/zones/Z1/delete", "",
         QStringList{"security_pin"}},
        {"createTable", CALL(settings().createTable(kCallerMap)), "POST", "/api/settings/tables", "", kCallerKeys},
        {"updateTable", CALL(settings().updateTable(S("T1"), kCallerMap)), "POST", "/api/settings/tables/T1/update",
         "", kCallerKeys},
        {"deleteTable", CALL(settings().deleteTable(S("T1"), S("1234"))), "POST", "/api/settings/tables/T1/delete", "",
         QStringList{"security_pin"}},
        {"saveTablePositions",
         CALL(settings().saveTablePositions(kPositions, S("1234"))), "POST",
         "/api/settings/tables/positions", "", QStringList{"positions", "security_pin"}},
        // ---- settings: app settings, customer display, print templates
        {"getAppSettings", CALL(settings().getAppSettings()), "GET", "/api/settings/app", "", kNoBody},
        {"saveAppSettings", CALL(settings().saveAppSettings(kCallerMap)), "POST", "/api/settings/app", "", kCallerKeys},
        {"getCustomerDisplaySettings", CALL(settings().getCustomerDisplaySettings()), "GET",
         "/api/settings/customer-display", "", kNoBody},
        {"uploadCustomerDisplayImage", CALL(settings().uploadCustomerDisplayImage(kPng, S("image/png"), S("a.png"))),
         "POST", "/api/settings/customer-display/image-upload", "", QStringList{"data", "mime_type", "original_name"}},
        {"autoSavePrintTemplate", CALL(settings().autoSavePrintTemplate(kCallerMap)), "POST", "/api/templates/auto-save",
         "", kCallerKeys},
        // ---- settings: integrations
        {"getIntegrations", CALL(settings().getIntegrations()), "GET", "/api/settings/integrations", "", kNoBody},
        {"saveIntegrations", CALL(settings().saveIntegrations(kCallerMap)), "POST", "/api/settings/integrations", "",
         kCallerKeys},
        {"testIntegration", CALL(settings().testIntegration(S("haravan"), kCallerMap)), "POST",
         "/api/settings/integrations/haravan/test", "", QStringList{"config"}},
        {"getHaravanSyncSessions", CALL(settings().getHaravanSyncSessions()), "GET",
         "/api/v1/integrations/haravan/sync-sessions", "limit=50", kNoBody},
        {"getHaravanSyncSessionDetails", CALL(settings().getHaravanSyncSessionDetails(S("S 1/2"))), "GET",
         "/api/v1/integrations/haravan/sync-sessions/S%201%2F2", "", kNoBody},
        {"syncHaravanNow", CALL(settings().syncHaravanNow()), "POST", "/api/v1/integrations/haravan/sync-all", "",
         QStringList{"delta"}},
        // ---- settings: ERP connector
        {"getErpConfig", CALL(settings().getErpConfig()), "GET", "/api/erp/config", "", kNoBody},
        {"saveErpConfig", CALL(settings().saveErpConfig(kCallerMap)), "POST", "/api/erp/config", "", kCallerKeys},
        {"testErpConnection", CALL(settings().testErpConnection()), "POST", "/api/erp/test-connection", "",
         kEmptyObject},
        {"erpStatus", CALL(settings().erpStatus()), "GET", "/api/erp/status", "", kNoBody},
        {"erpQueue", CALL(settings().erpQueue()), "GET", "/api/erp/queue", "", kNoBody},
        {"erpRetry", CALL(settings().erpRetry(S("E1"))), "POST", "/api/erp/retry/E1", "", kEmptyObject},
        {"erpProcessNow", CALL(settings().erpProcessNow()), "POST", "/api/erp/process-now", "", kEmptyObject},
        // ---- settings: agent devices, printers, connections
        {"getAgentDevices", CALL(settings().getAgentDevices()), "GET", "/api/agent/devices", "", kNoBody},
        {"getSystemPrinters", CALL(settings().getSystemPrinters(false)), "GET", "/api/settings/system/printers", "",
         kNoBody},
        {"getSystemPrinters forced", CALL(settings().getSystemPrinters(true)), "GET", "/api/settings/system/printers",
         "force=1", kNoBody},
        {"getConnectionsStatus", CALL(settings().getConnectionsStatus(false)), "GET",
         "/api/settings/connections/status", "lang=vi", kNoBody},
        {"getConnectionsStatus forced", CALL(settings().getConnectionsStatus(true)), "GET",
         "/api/settings/connections/status", "force=1&lang=vi", kNoBody},

        // ---- warehouse: warehouses and stock lists
        {"getWarehouses", CALL(warehouse().getWarehouses()), "GET", "/api/warehouses", "", kNoBody},
        {"createWarehouse", CALL(warehouse().createWarehouse(kCallerMap)), "POST", "/api/warehouses", "", kCallerKeys},
        {"updateWarehouse", CALL(warehouse().updateWarehouse(S("W1"), kCallerMap)), "POST", "/api/warehouses/W1/update",
         "", kCallerKeys},
        {"getInventory no warehouse", CALL(warehouse().getInventory(std::nullopt)), "GET", "/api/inventory", "",
         kNoBody},
        {"getInventory empty warehouse", CALL(warehouse().getInventory(S(""))), "GET", "/api/inventory", "", kNoBody},
        {"getInventory", CALL(warehouse().getInventory(S("Kho 1"))), "GET", "/api/inventory", "warehouse_id=Kho%201",
         kNoBody},
        {"getWarehouseSkus empty warehouse", CALL(warehouse().getWarehouseSkus(S(""))), "GET", "/api/skus",
         "warehouse_id=", kNoBody},
        {"getWarehouseSkus", CALL(warehouse().getWarehouseSkus(S("W1"))), "GET", "/api/skus", "warehouse_id=W1",
         kNoBody},
        {"getLots empty warehouse", CALL(warehouse().getLots(S(""))), "GET", "/api/warehouse/lots", "", kNoBody},
        {"getLots", CALL(warehouse().getLots(S("W1"))), "GET", "/api/warehouse/lots", "warehouse_id=W1", kNoBody},
        {"getMovements", CALL(warehouse().getMovements()), "GET", "/api/movements", "limit=80", kNoBody},
        {"getMovements by warehouse", CALL(warehouse().getMovements(S("W1"))), "GET", "/api/movements",
         "limit=80&warehouse_id=W1", kNoBody},
        {"getMovements every filter", CALL(warehouse().getMovements(S("W1"), S("I 1"), S("ingredient"), 20)), "GET",
         "/api/movements", "limit=20&warehouse_id=W1&item_id=I%201&item_type=ingredient", kNoBody},
        // ---- warehouse: items, SKUs, images, labels
        {"createInventoryItem", CALL(warehouse().createInventoryItem(kCallerMap)), "POST", "/api/inventory", "",
         kCallerKeys},
        {"updateInventoryItem", CALL(warehouse().updateInventoryItem(S("I1"), kCallerMap)), "POST",
         "/api/inventory/I1/update", "", kCallerKeys},
        {"deleteInventoryItem", CALL(warehouse().deleteInventoryItem(S("I1"))), "POST", "/api/inventory/I1/delete", "",
         kEmptyObject},
        {"createSku", CALL(warehouse().createSku(kCallerMap)), "POST", "/api/skus", "", kCallerKeys},
        {"updateSku", CALL(warehouse().updateSku(S("S1"), kCallerMap)), "POST", "/api/skus/S1/update", "", kCallerKeys},
        {"deleteSku", CALL(warehouse().deleteSku(S("S1"))), "POST", "/api/skus/S1/delete", "", kNoBody},
        {"uploadSkuImage", CALL(warehouse().uploadSkuImage(kPng, S("image/png"), S("a.png"))), "POST",
         "/api/skus/image-upload", "", kUpload},
        {"printProductLabel", CALL(warehouse().printProductLabel(S("S1"), 3)), "POST", "/api/print/product-label", "",
         QStringList{"sku_id", "copies"}},
        // ---- warehouse: stock documents
        {"receiveStock", CALL(warehouse().receiveStock(kCallerMap)), "POST", "/api/warehouse/receive", "", kCallerKeys},
        {"issueStock", CALL(warehouse().issueStock(kCallerMap)), "POST", "/api/warehouse/issue", "", kCallerKeys},
        {"transferStock", CALL(warehouse().transferStock(kCallerMap)), "POST", "/api/warehouse/transfer", "",
         kCallerKeys},
        {"issueInternalUse", CALL(warehouse().issueInternalUse(kCallerMap)), "POST", "/api/warehouse/internal-use", "",
         kCallerKeys},
        {"getWarehouseDocuments", CALL(warehouse().getWarehouseDocuments()), "GET", "/api/warehouse/documents", "",
         kNoBody},
        {"getWarehouseDocuments both", CALL(warehouse().getWarehouseDocuments(S("transfer"), S("W1"))), "GET",
         "/api/warehouse/documents", "warehouse_id=W1&type=transfer", kNoBody},
        {"getWarehouseDocuments by type", CALL(warehouse().getWarehouseDocuments(S("internal_use"))), "GET",
         "/api/warehouse/documents", "type=internal_use", kNoBody},
        {"getWarehouseDocument", CALL(warehouse().getWarehouseDocument(S("D1"))), "GET", "/api/warehouse/documents/D1",
         "", kNoBody},
        // ---- warehouse: stocktakes
        {"getStocktakes", CALL(warehouse().getStocktakes(S(""))), "GET", "/api/warehouse/stocktakes", "", kNoBody},
        {"getStocktakes every filter", CALL(warehouse().getStocktakes(S("cà phê"), S("draft,done"), S("W1"))), "GET",
         "/api/warehouse/stocktakes", "status=draft,done&q=c%C3%A0%20ph%C3%AA&warehouse_id=W1", kNoBody},
        {"getStocktake", CALL(warehouse().getStocktake(S("K1"))), "GET", "/api/warehouse/stocktakes/K1", "", kNoBody},
        {"saveStocktake", CALL(warehouse().saveStocktake(kCallerMap)), "POST", "/api/warehouse/stocktakes", "",
         kCallerKeys},
        {"approveStocktake", CALL(warehouse().approveStocktake(S("K1"))), "POST",
         "/api/warehouse/stocktakes/K1/approve", "", kNoBody},
        {"cancelStocktake", CALL(warehouse().cancelStocktake(S("K1"))), "POST", "/api/warehouse/stocktakes/K1/cancel",
         "", kNoBody},
        // ---- warehouse: price books
        {"getPriceBooks", CALL(warehouse().getPriceBooks()), "GET", "/api/warehouse/price-books", "", kNoBody},
        {"savePriceBook", CALL(warehouse().savePriceBook(kCallerMap)), "POST", "/api/warehouse/price-books", "",
         kCallerKeys},
        {"deletePriceBook", CALL(warehouse().deletePriceBook(S("P1"))), "POST", "/api/warehouse/price-books/P1/delete",
         "", kNoBody},
        {"getPriceBook default", CALL(warehouse().getPriceBook(S("default"))), "GET", "/api/warehouse/price-book", "",
         kNoBody},
        {"getPriceBook empty", CALL(warehouse().getPriceBook(S(""))), "GET", "/api/warehouse/price-book", "", kNoBody},
        {"getPriceBook Default is a book", CALL(warehouse().getPriceBook(S("Default"))), "GET",
         "/api/warehouse/price-book", "book_id=Default", kNoBody},
        {"getPriceBook", CALL(warehouse().getPriceBook(S("B 1"))), "GET", "/api/warehouse/price-book", "book_id=B%201",
         kNoBody},
        {"setPriceBookEntry", CALL(warehouse().setPriceBookEntry(S("P1"), 25000, S("S1"))), "POST",
         "/api/warehouse/price-book/entry", "", QStringList{"book_id", "sku_id", "price"}},

        // ---- purchase
        {"getPurchaseOrders", CALL(purchase().getPurchaseOrders(S(""))), "GET", "/api/purchase", "status=&q=", kNoBody},
        {"getPurchaseOrders search", CALL(purchase().getPurchaseOrders(S("Trà xanh"))), "GET", "/api/purchase",
         "status=&q=Tr%C3%A0%20xanh", kNoBody},
        {"savePurchaseOrder", CALL(purchase().savePurchaseOrder(kCallerMap)), "POST", "/api/purchase", "", kCallerKeys},
        {"completePurchase", CALL(purchase().completePurchase(S("P1"))), "POST", "/api/purchase/P1/complete", "",
         kEmptyObject},
        {"completePurchase empty warehouse", CALL(purchase().completePurchase(S("P1"), S(""))), "POST",
         "/api/purchase/P1/complete", "", QStringList{"warehouse_id"}},
        {"payPurchase", CALL(purchase().payPurchase(S("P 1"), kCallerMap, S("k1"))), "POST", "/api/purchase/P%201/pay",
         "", kCallerKeys},
        {"actOnDocument complete", CALL(purchase().actOnDocument(false, S("P/1"), S("complete"), kCallerMap, S("k2"))),
         "POST", "/api/purchase/P%2F1/complete", "", kCallerKeys},
        {"actOnDocument return delete", CALL(purchase().actOnDocument(true, S("R1"), S("delete"), kNoFields, S("k3"))),
         "POST", "/api/purchase-returns/R1/delete", "", kEmptyObject},
        {"cancelPurchase", CALL(purchase().cancelPurchase(S("P1"))), "POST", "/api/purchase/P1/cancel", "", kNoBody},
        {"deletePurchase", CALL(purchase().deletePurchase(S("P1"))), "POST", "/api/purchase/P1/delete", "", kNoBody},
        {"getPurchaseReturns", CALL(purchase().getPurchaseReturns(S("a b"))), "GET", "/api/purchase-returns",
         "status=&q=a%20b", kNoBody},
        {"savePurchaseReturn", CALL(purchase().savePurchaseReturn(kCallerMap)), "POST", "/api/purchase-returns", "",
         kCallerKeys},
        {"completePurchaseReturn", CALL(purchase().completePurchaseReturn(S("R1"))), "POST",
         "/api/purchase-returns/R1/complete", "", kEmptyObject},
        {"completePurchaseReturn to warehouse", CALL(purchase().completePurchaseReturn(S("R1"), S("W1"))), "POST",
         "/api/purchase-returns/R1/complete", "", QStringList{"warehouse_id"}},
        {"deletePurchaseReturn", CALL(purchase().deletePurchaseReturn(S("R1"))), "POST",
         "/api/purchase-returns/R1/delete", "", kNoBody},

        // ---- online orders
        {"getOnlineOperationsSummary", CALL(online().getOnlineOperationsSummary()), "GET",
         "/api/online/operations/summary", "", kNoBody},
        {"getOnlineOperations", CALL(online().getOnlineOperations(S(""), S(""), S(""))), "GET",
         "/api/online/operations/orders", "limit=100&offset=0", kNoBody},
        {"getOnlineOperations by status", CALL(online().getOnlineOperations(S(""), S(""), S("pending"))), "GET",
         "/api/online/operations/orders", "status=pending&limit=100&offset=0", kNoBody},
        {"getOnlineOperations every filter", CALL(online().getOnlineOperations(S("shopee"), S("áo thun, đỏ"), S("new"))),
         "GET", "/api/online/operations/orders",
         "status=new&provider=shopee&q=%C3%A1o+thun%2C+%C4%91%E1%BB%8F&limit=100&offset=0", kNoBody},
        {"getOnlineOperation", CALL(online().getOnlineOperation(S("O 1"))), "GET", "/api/online/operations/orders/O%201",
         "", kNoBody},
        {"assignOnlineOperation", CALL(online().assignOnlineOperation(S("O1"), S("u7"))), "POST",
         "/api/online/operations/orders/O1/assign", "", QStringList{"user_id"}},
        {"assignOnlineOperation read at a version", CALL(online().assignOnlineOperation(S("O1"), S("u7"), 3, S("k1"))),
         "POST", "/api/online/operations/orders/O1/assign", "", QStringList{"user_id", "version"}},
        {"transitionOnlineOperation", CALL(online().transitionOnlineOperation(S("O1"), S("confirm"))), "POST",
         "/api/online/operations/orders/O1/transition", "", QStringList{"action"}},
        {"transitionOnlineOperation read at a version",
         CALL(online().transitionOnlineOperation(S("O1"), S("confirm"), 3, S("k1"))), "POST",
         "/api/online/operations/orders/O1/transition", "", QStringList{"action", "version"}},
        {"bulkTransitionOnlineOperations",
         CALL(online().bulkTransitionOnlineOperations(kOrderIds, S("ready_to_ship"))), "POST",
         "/api/online/operations/orders/bulk-transition", "", QStringList{"ids", "action"}},
        {"bulkTransitionOnlineOperations read at versions",
         CALL(online().bulkTransitionOnlineOperations(kOrderIds, S("confirm"), kOrderVersions, S("k1"))), "POST",
         "/api/online/operations/orders/bulk-transition", "", QStringList{"ids", "action", "versions"}},
        {"cancelOnlineOperation", CALL(online().cancelOnlineOperation(S("O1"), kCallerMap)), "POST",
         "/api/online/operations/orders/O1/cancel", "", kCallerKeys},
        {"refundOnlineOperation", CALL(online().refundOnlineOperation(S("O1"), kCallerMap)), "POST",
         "/api/online/operations/orders/O1/refund", "", kCallerKeys},
        {"printShippingLabel", CALL(online().printShippingLabel(S("O1"), 2, S("A6"))), "POST",
         "/api/print/shipping-label", "", QStringList{"order_id", "size", "copies"}},
        {"getConnectorWaybill shopee", CALL(online().getConnectorWaybill(S("shopee"), S("SP 1"))), "GET",
         "/api/online/connectors/shopee/waybill/SP%201", "", kNoBody},
        {"getConnectorWaybill tiktokshop", CALL(online().getConnectorWaybill(S("tiktokshop"), S("T1"))), "GET",
         "/api/online/connectors/tiktok/waybill/T1", "", kNoBody},
        {"getConnectorWaybill lazada", CALL(online().getConnectorWaybill(S("lazada"), S("A/1"))), "GET",
         "/api/online/connectors/lazada/waybill", "order_id=A%2F1", kNoBody},
        // ---- online: reconciliation
        {"getOnlineReconciliationSummary", CALL(online().getOnlineReconciliationSummary(S("lazada"))), "GET",
         "/api/online/operations/reconciliation/summary", "provider=lazada", kNoBody},
        {"getOnlineReconciliationSummary all", CALL(online().getOnlineReconciliationSummary(S(""))), "GET",
         "/api/online/operations/reconciliation/summary", "", kNoBody},
        {"getOnlineReconciliationOrders", CALL(online().getOnlineReconciliationOrders(S("shopee"), S(""))), "GET",
         "/api/online/operations/reconciliation/orders", "provider=shopee&limit=100&offset=0", kNoBody},
        {"getOnlineReconciliationOrders settled", CALL(online().getOnlineReconciliationOrders(S("shopee"), S("true"))),
         "GET", "/api/online/operations/reconciliation/orders", "provider=shopee&settled=true&limit=100&offset=0",
         kNoBody},
        // ---- online: listing links and product sync
        {"getOnlineProductMappings", CALL(online().getOnlineProductMappings(S("tiktokshop"), S("mã 1"), S("unlinked"))),
         "GET", "/api/online/operations/product-mappings",
         "status=unlinked&provider=tiktokshop&q=m%C3%A3+1&limit=200&offset=0", kNoBody},
        {"linkOnlineProduct", CALL(online().linkOnlineProduct(S("p1"), S("v1"), S("shopee"), S("shop.vn"), S("S1"))),
         "POST", "/api/online/operations/product-mappings/link", "", kListing + QStringList{"sku_id"}},
        {"autoLinkOnlineProduct", CALL(online().autoLinkOnlineProduct(S("p1"), S("v1"), S("shopee"), S("shop.vn"))),
         "POST", "/api/online/operations/product-mappings/auto-link", "", kListing},
        {"unlinkOnlineProduct", CALL(online().unlinkOnlineProduct(S("p1"), S("v1"), S("shopee"), S("shop.vn"))), "POST",
         "/api/online/operations/product-mappings/unlink", "", kListing},
        {"syncOnlineProducts shopee", CALL(online().syncOnlineProducts(S("shopee"))), "POST",
         "/api/online/connectors/shopee/sync-products", "", kEmptyObject},
        {"syncOnlineProducts lazada", CALL(online().syncOnlineProducts(S("lazada"))), "POST",
         "/api/online/connectors/lazada/sync-products", "", kEmptyObject},
        {"syncOnlineProducts tiktokshop", CALL(online().syncOnlineProducts(S("tiktokshop"))), "POST",
         "/api/online/connectors/tiktok/sync-products", "", kEmptyObject},
        // ---- online: marketplace connections
        {"getMarketplaceConnections", CALL(online().getMarketplaceConnections(S(""))), "GET",
         "/api/marketplace/connections", "", kNoBody},
        {"getMarketplaceConnections by provider", CALL(online().getMarketplaceConnections(S("shopee"))), "GET",
         "/api/marketplace/connections", "provider=shopee", kNoBody},
        {"startMarketplaceConnect", CALL(online().startMarketplaceConnect(S("lazada"))), "POST",
         "/api/marketplace/lazada/connect", "", kEmptyObject},
        {"getMarketplaceAttempt", CALL(online().getMarketplaceAttempt(S("A1"))), "GET",
         "/api/marketplace/connect-attempts/A1", "", kNoBody},
        {"getMarketplaceMappingOptions", CALL(online().getMarketplaceMappingOptions()), "GET",
         "/api/marketplace/mapping-options", "", kNoBody},
        {"mapMarketplaceShop", CALL(online().mapMarketplaceShop(S("C1"), S("S1"), S("B1"), S("W1"))), "POST",
         "/api/marketplace/connections/C1/map-shop", "", QStringList{"shop_id", "branch_id", "warehouse_id"}},
        {"reconcileMarketplace", CALL(online().reconcileMarketplace(S("C1"))), "POST",
         "/api/marketplace/connections/C1/reconcile", "", kEmptyObject},
        {"initialSyncMarketplace", CALL(online().initialSyncMarketplace(S("C1"))), "POST",
         "/api/marketplace/connections/C1/initial-sync", "", kEmptyObject},
        {"disconnectMarketplace", CALL(online().disconnectMarketplace(S("C1"))), "DELETE",
         "/api/marketplace/connections/C1", "", kNoBody},
        {"disconnectMarketplace read at a version", CALL(online().disconnectMarketplace(S("C1"), 4, S("k1"))), "DELETE",
         "/api/marketplace/connections/C1", "", QStringList{"version"}},

        // ---- chat inbox
        {"getOmniCapabilities", CALL(omni().getOmniCapabilities()), "GET", "/api/omni/capabilities", "", kNoBody},
        {"getOmniConversations", CALL(omni().getOmniConversations(S(""), false)), "GET", "/api/omni/conversations",
         "limit=60&offset=0", kNoBody},
        {"getOmniConversations unread search", CALL(omni().getOmniConversations(S("chị Lan"), true)), "GET",
         "/api/omni/conversations", "unread=true&q=ch%E1%BB%8B+Lan&limit=60&offset=0", kNoBody},
        {"getOmniConversation", CALL(omni().getOmniConversation(S("C1"))), "GET", "/api/omni/conversations/C1", "",
         kNoBody},
        {"getOmniMessages", CALL(omni().getOmniMessages(S("C1"))), "GET", "/api/omni/conversations/C1/messages",
         "limit=80", kNoBody},
        {"updateOmniConversation", CALL(omni().updateOmniConversation(S("C1"), kMarkRead)),
         "PATCH", "/api/omni/conversations/C1", "", QStringList{"mark_read"}},

        // ---- management: dashboard and reports
        {"getDashboard", CALL(management().getDashboard()), "GET", "/api/dashboard", "", kNoBody},
        {"getDashboardTrends", CALL(management().getDashboardTrends()), "GET", "/api/dashboard/trends", "", kNoBody},
        {"getReportsCatalog", CALL(management().getReportsCatalog()), "GET", "/api/reports/catalog", "lang=vi",
         kNoBody},
        {"getReportPreview no period or dates", CALL(management().getReportPreview(S("sales"), S(""))), "GET",
         "/api/reports/preview", "type=sales&lang=vi", kNoBody},
        {"getReportPreview every filter",
         CALL(management().getReportPreview(S("sales"), S("month"), S("2026-01-01"), S("2026-01-31"), S("b1,b2"))),
         "GET", "/api/reports/preview",
         "type=sales&lang=vi&period=month&from=2026-01-01&to=2026-01-31&branch_ids=b1%2Cb2", kNoBody},
        {"exportReport", CALL(management().exportReport(S("sales"), S("xlsx"), S("week"))), "GET",
         "/api/reports/export", "type=sales&format=xlsx&lang=vi&period=week", kNoBody},
        // ---- management: menu items
        {"getMenuManage", CALL(management().getMenuManage()), "GET", "/api/menu/manage", "", kNoBody},
        {"createMenuItem", CALL(management().createMenuItem(kCallerMap)), "POST", "/api/menu", "", kCallerKeys},
        {"updateMenuItem", CALL(management().updateMenuItem(S("M1"), kCallerMap)), "POST", "/api/menu/M1/update", "",
         kCallerKeys},
        {"deleteMenuItem", CALL(management().deleteMenuItem(S("M1"), S("1234"))), "POST", "/api/menu/M1/delete", "",
         QStringList{"security_pin"}},
        {"setMenuAvailability", CALL(management().setMenuAvailability(S("M1"), false)), "POST",
         "/api/menu/M1/availability", "", QStringList{"available"}},
        {"setMenuHidden", CALL(management().setMenuHidden(S("M1"), true)), "POST", "/api/menu/M1/hide", "",
         QStringList{"hidden"}},
        {"setMenuChannels dine-in", CALL(management().setMenuChannels(S("M1"), true)), "POST", "/api/menu/M1/channels",
         "", QStringList{"available_dine_in"}},
        {"setMenuChannels take-away", CALL(management().setMenuChannels(S("M1"), std::nullopt, false)), "POST",
         "/api/menu/M1/channels", "", QStringList{"available_takeaway"}},
        {"setMenuChannels both", CALL(management().setMenuChannels(S("M1"), false, true)), "POST",
         "/api/menu/M1/channels", "", QStringList{"available_dine_in", "available_takeaway"}},
        {"setMenuChannels neither", CALL(management().setMenuChannels(S("M1"))), "POST", "/api/menu/M1/channels", "",
         kEmptyObject},
        {"uploadMenuImage", CALL(management().uploadMenuImage(kPng, S("image/png"), S("a.png"))), "POST",
         "/api/menu/image-upload", "", kUpload},
        {"translateMenuItem", CALL(management().translateMenuItem(kCallerMap)), "POST", "/api/menu/translate", "",
         kCallerKeys},
        {"getIngredients", CALL(management().getIngredients()), "GET", "/api/inventory", "item_type=ingredient",
         kNoBody},
        // ---- management: categories and stations
        {"createCategory", CALL(management().createCategory(S("Trà"), S("🍵"), S("1234"))), "POST", "/api/categories",
         "", QStringList{"name", "icon", "security_pin"}},
        {"updateCategory", CALL(management().updateCategory(S("C1"), kCallerMap)), "POST", "/api/categories/C1/update",
         "", kCallerKeys},
        {"deleteCategory", CALL(management().deleteCategory(S("C1"), S("1234"))), "POST", "/api/categories/C1/delete",
         "", QStringList{"security_pin"}},
        {"getProductionStations", CALL(management().getProductionStations()), "GET", "/api/menu/stations", "", kNoBody},
        {"createProductionStation", CALL(management().createProductionStation(kCallerMap)), "POST",
         "/api/menu/stations", "", kCallerKeys},
        {"updateProductionStation", CALL(management().updateProductionStation(S("S1"), kCallerMap)), "POST",
         "/api/menu/stations/S1/update", "", kCallerKeys},
        // ---- management: picture-book menu
        {"getBookMenuConfig", CALL(management().getBookMenuConfig()), "GET", "/api/settings/book-menu", "", kNoBody},
        {"saveBookMenuConfig", CALL(management().saveBookMenuConfig(kCallerMap)), "POST", "/api/settings/book-menu", "",
         kCallerKeys},
        {"importBookMenuPubhtml5",
         CALL(management().importBookMenuPubhtml5(S("https://online.pubhtml5.com/x/y/"), S("Thực đơn"), S("food"))),
         "POST", "/api/settings/book-menu/import-pubhtml5", "", QStringList{"url", "title", "kind"}},
        {"getPublicBookMenuConfig", CALL(management().getPublicBookMenuConfig()), "GET", "/api/book-menu", "",
         kNoBody},

        // ---- database and logs
        {"getDatabaseStatus", CALL(database().getDatabaseStatus()), "GET", "/api/database/status", "", kNoBody},
        {"databaseIntegrityCheck", CALL(database().databaseIntegrityCheck()), "POST", "/api/database/integrity-check",
         "", kNoBody},
        {"databaseResetTransactions", CALL(database().databaseResetTransactions(S("9999"))), "POST",
         "/api/database/reset-transactions", "", QStringList{"pin"}},
        {"getSystemLogs", CALL(database().getSystemLogs(S(""), S(""), S(""), S(""), S(""), S(""), S(""))), "GET",
         "/api/system-logs", "limit=50", kNoBody},
        {"getSystemLogs level and search",
         CALL(database().getSystemLogs(S(""), S(""), S(""), S("warn"), S("lỗi in"), S(""), S(""))), "GET",
         "/api/system-logs", "limit=50&levels=warn&q=l%E1%BB%97i%20in", kNoBody},
        {"getSystemLogs every filter",
         CALL(database().getSystemLogs(S("c1"), S("login"), S("2026-01-01T00:00:00Z"), S("error"), S("máy"), S("pos"),
                                       S("2026-01-02T00:00:00Z"))),
         "GET", "/api/system-logs",
         "limit=50&before=c1&levels=error&sources=pos&event_types=login&q=m%C3%A1y&from=2026-01-01T00%3A00%3A00Z&to=2026-"
         "01-02T00%3A00%3A00Z",
         kNoBody},
        {"getSystemLogs with the cursor's id",
         CALL(database().getSystemLogs(S("2026-01-01T00:00:00.000Z"), S(""), S(""), S(""), S(""), S(""), S(""),
                                       S("sl-7"))),
         "GET", "/api/system-logs", "limit=50&before=2026-01-01T00%3A00%3A00.000Z&before_id=sl-7", kNoBody},
        {"resolveSystemLog", CALL(database().resolveSystemLog(S("L1"))), "POST", "/api/system-logs/L1/resolve", "",
         kNoBody},
        {"getAuditLogs search", CALL(database().getAuditLogs(S(""), S(""), S("Lan Anh"), S(""))), "GET", "/api/audit",
         "limit=50&search=Lan%20Anh", kNoBody},
        {"getAuditLogs every filter", CALL(database().getAuditLogs(S("c9"), S("2026-01-01"), S("x"), S("2026-01-02"))),
         "GET", "/api/audit", "limit=50&before=c9&search=x&from=2026-01-01&to=2026-01-02", kNoBody},
        {"getAuditLogs with the cursor's id",
         CALL(database().getAuditLogs(S("c9"), S(""), S("x"), S(""), S("41"))), "GET", "/api/audit",
         "limit=50&before=c9&before_id=41&search=x", kNoBody},
        {"decryptAuditLog", CALL(database().decryptAuditLog(S("A1"))), "POST", "/api/database/decrypt-audit", "",
         QStringList{"id"}},
        {"postClientLog", CALL(database().postClientLog(kCallerMap)), "POST", "/api/client-log", "", kCallerKeys},

        // ---- documents
        {"getDocuments", CALL(documents().getDocuments(S(""))), "GET", "/api/documents/files", "", kNoBody},
        {"getDocuments search", CALL(documents().getDocuments(S("hợp đồng"))), "GET", "/api/documents/files",
         "q=h%E1%BB%A3p%20%C4%91%E1%BB%93ng", kNoBody},
        {"downloadDocument", CALL(documents().downloadDocument(S("D 1"))), "GET", "/api/documents/files/D%201/download",
         "", kNoBody},
        {"deleteDocument", CALL(documents().deleteDocument(S("D1"), S("9999"))), "DELETE", "/api/documents/files/D1", "",
         QStringList{"pin"}},
        {"importUploadDocument",
         CALL(documents().importUploadDocument(kPng, S("text/csv"), S("hang.csv"), S("warehouse"))), "POST",
         "/api/documents/import-upload", "", QStringList{"data", "original_name", "mime_type", "source_screen"}},

        // ---- contacts
        {"getPartners", CALL(contacts().getPartners(S("supplier"))), "GET", "/api/partners", "type=supplier&q=",
         kNoBody},
        {"getPartners search with inactive", CALL(contacts().getPartners(S("customer"), S("Nguyễn"), true)), "GET",
         "/api/partners", "type=customer&q=Nguy%E1%BB%85n&include_inactive=1", kNoBody},
        {"upsertPartner", CALL(contacts().upsertPartner(kCallerMap)), "POST", "/api/partners", "", kCallerKeys},
        {"deletePartner", CALL(contacts().deletePartner(S("P1"))), "POST", "/api/partners/P1/delete", "", kNoBody},
        {"uploadPartnerAvatar", CALL(contacts().uploadPartnerAvatar(kPng, S("image/png"), S("a.png"))), "POST",
         "/api/partners/avatar-upload", "", kUpload},
        {"lookupTaxCode branch suffix", CALL(contacts().lookupTaxCode(S("0101234567-001"))), "GET",
         "/api/customers/lookup/tax/0101234567-001", "", kNoBody},
        {"lookupTaxCode with a space", CALL(contacts().lookupTaxCode(S("0101 234"))), "GET",
         "/api/customers/lookup/tax/0101%20234", "", kNoBody},
    };
    // Empty filters are not treated alike in the rows above, so copy the nearest one with care.
    // getInventory and getLots drop an empty warehouse, but getWarehouseSkus still sends
    // "warehouse_id="; the purchase lists keep "status=&q=" and getPartners keeps "q=".
    // getPriceBook leaves book_id out for an empty text and for "default", yet sends it for
    // "Default", because the comparison minds case. Parameter order also differs from argument
    // order: getWarehouseDocuments takes the type first and sends the warehouse first.
    return all;
}

#undef CALL
#undef S

// Runs a call to its end; a failure comes back as its text instead of leaving the wait hanging.
} // namespace

// Runs each row of cases() as its own data row, so one wrong request is reported by name and does
// not hide the rows after it. The rows share a client and a locale, both set once, while the
// sandbox is reset in between; a row must therefore not depend on a request made by an earlier
// one. To cover a new operation, add a row to the table; nothing in this class needs to change.
class TestBackofficeEndpointsWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first data function and the first row. That is enough here because no
    // row switches the language or alters the client, whereas the shaping test sets its locale
    // again before every row.
    void initTestCase()
    {
        // Several expected queries contain lang=vi: the connection status, the report catalogue,
        // the preview and the export. They take the language in force when the call runs, so
        // another locale at this point would fail those rows and leave the others untouched. In
        // the forced connection status the language comes after force=1.
        L10n::setLocale(QStringLiteral("vi"));
        // Made here and not in the member's initialiser because the address comes from the
        // sandbox. One client for the whole table is also closer to how requests follow each other
        // in use, one after another on the same object.
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), QStringLiteral("sala"), QStringLiteral("tok"));
    }
    // Runs before each row and empties the sandbox's record. Many rows go to the same path, for
    // example the four getPriceBook rows or the two auto-save and settings saves that share
    // kCallerMap, so a request left over from one row could otherwise be taken for the next one's.
    void init() { sandbox::reset(); }

    // Called by QtTest ahead of operation() to produce its rows. It also triggers the building of
    // the table, which happens on the first use of cases() and not again.
    void operation_data()
    {
        // The column holds a position and not the case itself. An int is a type QtTest can already
        // store, so the Case type needs no meta type declaration, and the stored calls are not
        // copied into the test data.
        QTest::addColumn<int>("index");
        // The names come straight from the table and the index counts from 0. The casts are there
        // because the size of a vector is unsigned while the loop and the column use int. An empty
        // table would add no rows.
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[size_t(i)].name) << i;
    }
    // Runs once per table row. A single row can be run by giving its name on the command line
    // after the function, as in operation:getLots; a name with spaces has to be quoted.
    void operation()
    {
        // Has to ask for the same type and column name that operation_data() declared, otherwise
        // QtTest stops the test at this point.
        QFETCH(int, index);
        // The index was produced from the same table, which is built once and is const, so it is
        // in range and still points to the row whose name is being reported. The client is passed
        // by reference and stays owned by this class; the call stored in the row is applied to it
        // here.
        wire::check(*m_api, cases()[size_t(index)]);
    }

private:
    // Empty until initTestCase() has run; QtTest guarantees that this happens before operation(),
    // so the dereference there needs no check of its own.
    std::unique_ptr<ApiService> m_api;
};

// Provides main() with a QCoreApplication and no GUI, which is all that network calls and their
// event loop need. It also handles the usual QtTest arguments, such as the choice of a single row.
QTEST_GUILESS_MAIN(TestBackofficeEndpointsWire)
#include "tst_backoffice_endpoints_wire.moc"
