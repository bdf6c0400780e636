// The purchasing module (key "purchase", opened by the launcher) and its supplier payment dialog.
// Screenshots as Sala's storekeeper: the receipts with the suppliers' debt; "detail" a received
// receipt unfolded (lines, totals, its buttons); "returns" the returns tab; "error" the warehouses
// refused. Narrow: scripts/shot purchase OUT.png 800x700.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "purchase_doc_form_state.h"
#include "purchase_payment_dialog_state.h"
#include "purchase_screen_state.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"
#include "warehouse_pages.h"
#include "warehouse_screen_state.h"

namespace {

QVariantList purchaseWarehousesOf(const WarehouseScreenState &screen)
{
    QVariantList out;
    for (const Json &w : screen.warehouseRecords())
        out.append(toVariant(w));
    return out;
}

// The warehouse screen's "Nhập hàng" and "Trả hàng nhập": this module's list with the screen's
// warehouses and its current one, which follows the screen's warehouse bar.
void setWarehousePurchasePage(const QString &key, PurchaseDocMode mode)
{
    WarehousePages::set(key, [mode](const ScreenContext &context, WarehouseScreenState &screen) -> QObject * {
        AppShell &shell = context.shell();
        auto *list = new PurchaseDocListState(context.api().purchase(), shell, mode, purchaseWarehousesOf(screen),
                                              screen.currentWarehouseId());
        list->setFormOpener([&shell](QVariantMap request) { return openPurchaseForm(shell, std::move(request)); });
        QObject::connect(&screen, &WarehouseScreenState::warehousesChanged, list, [list, &screen] {
            list->setWarehouses(purchaseWarehousesOf(screen), screen.currentWarehouseId());
        });
        return list;
    });
}

[[maybe_unused]] const bool purchasePagesSet = [] {
    setWarehousePurchasePage(QStringLiteral("purchase_in"), PurchaseDocMode::purchaseIn);
    setWarehousePurchasePage(QStringLiteral("purchase_return"), PurchaseDocMode::purchaseReturn);
    return true;
}();

QCoro::Task<> preparePurchaseShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    const QString language = L10n::locale();
    auto keeper = session.login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala"));
    co_await keeper;
    L10n::setLocale(language);
    if (shot.variant == QLatin1String("detail"))
        shot.args.insert(QStringLiteral("expand"), QStringLiteral("po-3"));
    if (shot.variant == QLatin1String("returns"))
        shot.args.insert(QStringLiteral("tab"), QStringLiteral("return"));
    if (shot.variant == QLatin1String("error")) {
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/warehouses"), 503,
                                         QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await scripted;
    }
}

const ScreenRegistration purchaseRegistration({
    .key = QStringLiteral("purchase"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseScreen.qml")),
    .blackBoxTag = QStringLiteral("purchase"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        auto *state = new PurchaseScreenState(context.api().warehouse(), context.api().purchase(), context.shell(), topBar);
        // Only screenshots choose the tab and an unfolded document; a person starts on the receipts.
        const QString expand = args.value(QStringLiteral("expand")).toString();
        state->chooseTab(args.value(QStringLiteral("tab")).toString());
        if (!expand.isEmpty()) {
            state->setListSetup([expand](PurchaseDocListState &list) {
                QObject::connect(&list, &PurchaseDocListState::loadFinished, &list, [&list, expand] {
                    if (list.expandedId().isEmpty())
                        list.toggleRow(expand);
                }, Qt::SingleShotConnection);
            });
        }
        return state;
    },
    .shotVariants = {QStringLiteral("detail"), QStringLiteral("returns"), QStringLiteral("error")},
    .prepareShot = preparePurchaseShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration paymentRegistration({
    .key = PurchasePaymentDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchasePaymentDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        return new PurchasePaymentDialogState(args.value(QStringLiteral("amount"), QStringLiteral("1500000")).toString());
    },
});

// The purchase form (also opened by the warehouse's item panel with a prefilled document). Shots:
// a new receipt on Sala's store; "draft" the draft po-1 reopened; "unmatched" a draft line without
// an item, shown red. Narrow: scripts/shot purchase/form OUT.png 800x700.
QVariantMap purchaseFormShotArgs(const QString &variant)
{
    QVariantMap args;
    const QVariantList warehouses{QVariantMap{{"id", "wh-sala"}, {"name", "Kho Sala"}, {"type", "retail"}},
                                  QVariantMap{{"id", "wh-sala-bep"}, {"name", "Kho bếp Sala"}, {"type", "kitchen"}}};
    args.insert(QStringLiteral("warehouses"), warehouses);
    args.insert(QStringLiteral("mode"), QStringLiteral("purchaseIn"));
    if (variant != QLatin1String("draft") && variant != QLatin1String("unmatched"))
        return args;
    QVariantList lines{QVariantMap{{"item_type", "sku"}, {"item_id", "sku-cf-hat-250"}, {"name", "Cà phê hạt Robusta 250g"},
                                   {"unit", "gói"}, {"qty", 20}, {"unit_cost", 72000}, {"lot_no", "RB-2612"},
                                   {"expiry_date", "2027-06-30"}}};
    if (variant == QLatin1String("unmatched"))
        lines.append(QVariantMap{{"item_type", "sku"}, {"item_id", ""}, {"name", "Bột cacao nguyên chất 500g"},
                                 {"unit", "gói"}, {"qty", 6}, {"unit_cost", 95000}});
    args.insert(QStringLiteral("existing"),
                QVariantMap{{"id", "po-1"}, {"code", "PN000001"}, {"warehouse_id", "wh-sala"},
                            {"supplier_id", "sup-ea-tu"}, {"note", "Giao buổi sáng"}, {"invoice_no", "HD-0012"},
                            {"vat_amount", 115200}, {"version", 1}, {"lines", lines}});
    return args;
}

// The purchase form (also opened by the warehouse's item panel with a prefilled document). Shots:
// a new receipt on Sala's store; "draft" the draft po-1 reopened; "unmatched" a draft line without
// an item, shown red. Narrow: scripts/shot purchase/form OUT.png 800x700.
QCoro::Task<> preparePurchaseFormShot(ShotContext &shot)
{
    auto signedIn = preparePurchaseShot(shot);
    co_await signedIn;
    const QVariantMap args = purchaseFormShotArgs(shot.variant);
    for (auto it = args.begin(); it != args.end(); ++it)
        shot.args.insert(it.key(), it.value());
}

const ScreenRegistration purchaseFormRegistration({
    .key = QString(PurchaseDocFormState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseDocFormPage.qml")),
    .blackBoxTag = QStringLiteral("purchase"),
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *form = new PurchaseDocFormState(context.api().purchase(), context.api().warehouse(),
                                              context.api().contacts(), context.api().documents(), context.shell(), args);
        form->setUserName(context.session().user().value(QStringLiteral("name")).toString());
        return form;
    },
    .shotVariants = {QStringLiteral("draft"), QStringLiteral("unmatched")},
    .prepareShot = preparePurchaseFormShot,
    .shotSize = QSize(1366, 768),
});

const ScreenRegistration leaveRegistration({
    .key = QString(PurchaseLeaveDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseLeaveDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new PurchaseLeaveDialogState(); },
});

const ScreenRegistration matchRegistration({
    .key = QString(PurchaseMatchDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseMatchDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        return new PurchaseMatchDialogState(
            QStringLiteral("XX-999 — Robusta 250g cà phê hạt"),
            {QVariantMap{{"value", "sku-cf-hat-250"}, {"label", "CF-RB250 — Cà phê hạt Robusta 250g"}},
             QVariantMap{{"value", "__new__"}, {"label", L10n::translate(QStringLiteral("Tạo mặt hàng mới từ dòng Excel"))}},
             QVariantMap{{"value", "__skip__"}, {"label", L10n::translate(QStringLiteral("Bỏ qua dòng này"))}}});
    },
});

const ScreenRegistration supplierRegistration({
    .key = QString(PurchaseSupplierDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Purchasing/PurchaseSupplierDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new PurchaseSupplierDialogState(); },
});

} // namespace
