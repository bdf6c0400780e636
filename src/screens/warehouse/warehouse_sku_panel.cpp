/*
 * Keeps track of which stock row is unfolded, describes it for display, and runs the actions that
 * start from it or from the create menu. Only the row's id is stored; the record is looked up in
 * the screen state each time, so a reload shows through without copying. Actions with a dialog
 * follow one path: begin() claims the panel, the dialog is awaited, the stock is reloaded if
 * something changed, and end() frees the panel. A ticket from m_slot is checked after each wait
 * before members are used again. Rights come from the session, and without one they are all
 * refused.
 */
#include "warehouse_sku_panel.h"

#include "l10n.h"
#include "models/sku_price.h"
#include "providers/auth_provider.h"
#include "services/launch.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/screen_registry.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "warehouse_item_dialog_states.h"
#include "warehouse_screen_methods.h"
#include "warehouse_screen_state.h"
#include "warehouse_sku_dialog_state.h"
#include "warehouse_sku_rules.h"
#include "warehouse_stock_table.h"

namespace {

// The purchase form's registry key; until it is registered the tab's placeholder stands in for it.
const QString kPurchaseFormKey = QStringLiteral("purchase/form");

// The label is translated here, so callers pass the source text; the value is shown as given, with
// a dash for an empty one.
QVariantMap whDetailField(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), t(label)}, {QStringLiteral("value"), value.isEmpty() ? QStringLiteral("—") : value}};
}

} // namespace

WarehouseSkuPanel::WarehouseSkuPanel(ApiServiceWarehouseApi &api, AppShell &shell, WarehouseScreenState &screen,
                                     QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_screen(screen)
{
    // A reload or another warehouse: the panel shows the row as now loaded, or folds when it is gone.
    const auto follow = [this] {
        // The row is folded only once the list is ready and no load is running; a row missing in
        // the middle of a reload would otherwise fold the panel too early. The signal goes out
        // either way, because the row's values may have changed while its id stayed.
        if (!m_expandedId.isEmpty() && m_screen.status() == LoadStatus::Ready && !m_screen.loading() && !expandedRow())
            m_expandedId.clear();
        emit expandedChanged();
    };
    connect(&m_screen, &WarehouseScreenState::filtersChanged, this, follow);
    connect(&m_screen, &WarehouseScreenState::loadFinished, this, follow);
    connect(&m_screen, &WarehouseScreenState::warehousesChanged, this, &WarehouseSkuPanel::rightsChanged);
    // detail() and createMenu() translate their texts when called, so a change of language has to
    // make their readers ask again.
    onLanguageChanged(this, [this] {
        emit expandedChanged();
        emit rightsChanged();
    });
}

void WarehouseSkuPanel::setSession(AuthProvider *session)
{
    m_session = session;
    emit rightsChanged();
}

bool WarehouseSkuPanel::has(const char *permission) const
{
    // The session is a plain pointer that the panel does not own. Null means nobody is signed in
    // as far as the panel knows, and every permission is then denied.
    return m_session && m_session->hasPermission(QLatin1String(permission));
}

bool WarehouseSkuPanel::canCreate() const { return has("warehouse.item"); }

// Wider than canCreate(): someone with only inventory.adjust may change a row but not add one.
bool WarehouseSkuPanel::canEdit() const { return has("warehouse.item") || has("inventory.adjust"); }

QVariantList WarehouseSkuPanel::createMenu() const
{
    auto entry = [](const char *key, const char *label) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)}, {QStringLiteral("label"), t(QString::fromUtf8(label))}};
    };
    // The keys are the ones create() understands; an entry added here needs a branch there, or
    // pressing it does nothing.
    if (m_screen.retail())
        return {entry("sku", "Hàng hóa")};
    return {entry("ingredient", "Nguyên liệu"), entry("supply", "Vật dụng")};
}

std::optional<Json> WarehouseSkuPanel::expandedRow() const
{
    if (m_expandedId.isEmpty())
        return std::nullopt;
    // Returns a copy, not the screen's pointer: the actions hold on to the row while a dialog is
    // open, and a reload may replace the list in that time.
    if (const Json *row = m_screen.stockRecord(m_expandedId))
        return *row;
    return std::nullopt;
}

QVariantMap WarehouseSkuPanel::detail() const
{
    const std::optional<Json> found = expandedRow();
    if (!found)
        return {};
    const Json &row = *found;
    const bool retail = m_screen.retail();
    // The full group path is preferred, with the plain category as the fallback; if both are empty
    // the group line shows a dash.
    QString group = whS(at(row, "group_path"));
    if (group.isEmpty())
        group = whS(at(row, "category"));
    QVariantList fields;
    fields << whDetailField(QStringLiteral("Mã hàng"), whS(at(row, "code")));
    if (retail)
        fields << whDetailField(QStringLiteral("Mã vạch"), whS(at(row, "barcode")));
    // As the row shows it: a quantity received by the half stays a half.
    fields << whDetailField(QStringLiteral("Tồn kho"), whStockRow(row).value(QStringLiteral("stockText")).toString());
    fields << whDetailField(QStringLiteral("Định mức tồn"), Fmt::int0(whN(at(row, "min_stock"))));
    if (retail) {
        // Unlike the row's money cells, the panel shows a price of 0 as money.
        fields << whDetailField(QStringLiteral("Giá bán trước thuế"), Fmt::money(double(SkuPrice::preTaxOf(row))));
        fields << whDetailField(QStringLiteral("VAT hàng bán"), whVatLabel(at(row, "vat")));
        fields << whDetailField(QStringLiteral("Giá bán sau thuế"), Fmt::money(double(SkuPrice::saleOf(row))));
        // Brand and creation date are left out when empty, while fields such as code and barcode
        // stay and show a dash.
        if (const QString brand = whS(at(row, "brand")); !brand.isEmpty())
            fields << whDetailField(QStringLiteral("Thương hiệu"), brand);
    }
    if (const QString created = whS(at(row, "created_at")); !created.isEmpty())
        fields << whDetailField(QStringLiteral("Ngày tạo"), BusinessDateTime::date(QVariant(created), created));
    return {{QStringLiteral("name"), whS(at(row, "name"))},
            {QStringLiteral("groupLine"), t(QStringLiteral("Nhóm hàng")) + QStringLiteral(": ") + (group.isEmpty() ? QStringLiteral("—") : group)},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("emoji"), whS(at(row, "emoji"))},
            {QStringLiteral("retail"), retail}};
}

// ---- Commands

void WarehouseSkuPanel::toggleRow(const QString &id)
{
    // Pressing the open row folds it, pressing another moves the panel there: with "7" open, "9"
    // opens "9", and "9" again leaves nothing open.
    m_expandedId = id == m_expandedId ? QString() : id;
    emit expandedChanged();
}

// Lets one action in at a time across the whole panel. Each true must be matched by end(), or
// later actions are turned away; a false changes nothing and emits nothing.
bool WarehouseSkuPanel::begin()
{
    if (m_acting)
        return false;
    m_acting = true;
    emit actingChanged();
    return true;
}

void WarehouseSkuPanel::end()
{
    // The flag is cleared before the signals, so a listener to actionFinished can start the next
    // action at once.
    m_acting = false;
    emit actingChanged();
    emit actionFinished();
}

void WarehouseSkuPanel::create(const QString &key)
{
    if (key == u"sku")
        launch(createSku());
    else if (key == u"ingredient" || key == u"supply")
        launch(addItem(key));
}

void WarehouseSkuPanel::edit()
{
    // The row is copied into the coroutine, so the dialog works on the record as it was at the
    // press, even if the panel folds or moves on.
    if (auto row = expandedRow(); row && canEdit())
        launch(editRow(*row));
}

void WarehouseSkuPanel::receiveOrIssue(bool receive)
{
    if (auto row = expandedRow())
        launch(move(*row, receive));
}

void WarehouseSkuPanel::printLabel()
{
    if (auto row = expandedRow())
        launch(label(*row));
}

std::optional<Json> WarehouseSkuPanel::purchaseDocument() const
{
    const std::optional<Json> row = expandedRow();
    if (!row)
        return std::nullopt;
    return whPurchasePrefill(*row, m_screen.currentWarehouseId());
}

void WarehouseSkuPanel::purchase()
{
    const std::optional<Json> document = purchaseDocument();
    if (!document)
        return;
    AppNavigator &navigator = m_shell.navigator();
    // Looked up at each press, so the real form is used as soon as it is registered. This only
    // opens a tab and waits for no result, so it does without begin() and end().
    if (ScreenRegistry::find(kPurchaseFormKey)) {
        navigator.open(kPurchaseFormKey, {{QStringLiteral("mode"), QStringLiteral("purchaseIn")},
                                          {QStringLiteral("warehouseId"), m_screen.currentWarehouseId()},
                                          {QStringLiteral("document"), toVariant(*document)}});
    } else {
        navigator.open(QStringLiteral("module-placeholder"),
                       {{QStringLiteral("label"), t(QStringLiteral("Nhập hàng"))}, {QStringLiteral("icon"), QStringLiteral("🛒")}});
    }
}

// ---- Actions with their dialogs

QCoro::Task<> WarehouseSkuPanel::createSku()
{
    // The right is tested first because begin() has a side effect: in the other order, a refused
    // person would leave the panel marked as acting.
    if (!canCreate() || !begin())
        co_return;
    const auto ticket = m_slot.begin(this);
    WhSkuDialogInput input;
    input.warehouseId = m_screen.currentWarehouseId();
    input.retail = m_screen.retail();
    // The suggestions come from the stock rows now loaded, so a category or brand that no loaded
    // row uses is not offered.
    input.categories = whDistinctValues(m_screen.stockRecords(), "category");
    input.brands = whDistinctValues(m_screen.stockRecords(), "brand");
    auto asked = m_shell.dialogs().ask(WarehouseSkuDialogState::request(m_api, m_shell, input));
    const std::optional<bool> saved = co_await std::move(asked);
    if (!ticket)
        co_return;
    // No value means the dialog was dismissed, and the reload is skipped. After a save the reload
    // is awaited, so actionFinished comes when the new rows have been asked for and the wait is
    // over.
    if (saved && *saved) {
        auto reloaded = m_screen.reloadStockNow();
        co_await std::move(reloaded);
    }
    if (!ticket)
        co_return;
    end();
}

QCoro::Task<> WarehouseSkuPanel::addItem(QString itemType)
{
    if (!canCreate() || !begin())
        co_return;
    const auto ticket = m_slot.begin(this);
    auto asked = m_shell.dialogs().ask(
        WarehouseNewItemDialogState::request(m_api, m_shell, m_screen.currentWarehouseId(), itemType));
    const std::optional<bool> made = co_await std::move(asked);
    if (!ticket)
        co_return;
    if (made && *made) {
        m_shell.messenger().toast(t(QStringLiteral("Đã tạo mặt hàng")));
        // Unlike createSku(), this does not wait for the reload: end() follows at once.
        m_screen.reloadWarehouse();
    }
    end();
}

QCoro::Task<> WarehouseSkuPanel::editRow(Json row)
{
    if (!begin())
        co_return;
    const auto ticket = m_slot.begin(this);
    WhSkuDialogInput input;
    // Having a row is what makes the dialog an edit; createSku() leaves it empty.
    input.row = row;
    input.warehouseId = m_screen.currentWarehouseId();
    input.retail = m_screen.retail();
    input.categories = whDistinctValues(m_screen.stockRecords(), "category");
    input.brands = whDistinctValues(m_screen.stockRecords(), "brand");
    // Two separate questions: whether the delete button is shown and whether the delete is let
    // through. With inventory.adjust alone the second is true and the first false.
    input.showDelete = has("warehouse.delete");
    input.mayDelete = has("warehouse.delete") || has("inventory.adjust");
    auto asked = m_shell.dialogs().ask(WarehouseSkuDialogState::request(m_api, m_shell, input));
    const std::optional<bool> saved = co_await std::move(asked);
    if (!ticket)
        co_return;
    if (saved && *saved) {
        // The dialog answers true for a delete as well as a save, so the row may be gone. Folding
        // before the reload keeps the panel from showing the old record while the new list is on
        // its way.
        m_expandedId.clear();
        emit expandedChanged();
        auto reloaded = m_screen.reloadStockNow();
        co_await std::move(reloaded);
        if (!ticket)
            co_return;
    }
    end();
}

QCoro::Task<> WarehouseSkuPanel::move(Json row, bool receive)
{
    if (!begin())
        co_return;
    const auto ticket = m_slot.begin(this);
    auto asked = m_shell.dialogs().ask(
        WarehouseMoveDialogState::request(m_api, m_shell, row, m_screen.currentWarehouseId(), receive));
    const std::optional<QVariantMap> moved = co_await std::move(asked);
    if (!ticket)
        co_return;
    // Any result reloads the stock, also one marked as an error; only a dialog closed without a
    // result leaves the list as it is.
    if (moved) {
        m_shell.messenger().toast(moved->value(QStringLiteral("text")).toString(), moved->value(QStringLiteral("isError")).toBool());
        m_screen.reloadWarehouse();
    }
    end();
}

QCoro::Task<> WarehouseSkuPanel::label(Json row)
{
    if (!begin())
        co_return;
    const auto ticket = m_slot.begin(this);
    auto asked = m_shell.dialogs().ask(WarehouseLabelDialogState::request(m_api, m_shell, row));
    const std::optional<QVariantMap> printed = co_await std::move(asked);
    if (!ticket)
        co_return;
    // The outcome is shown the same way as in move(), but printing starts no reload.
    if (printed)
        m_shell.messenger().toast(printed->value(QStringLiteral("text")).toString(), printed->value(QStringLiteral("isError")).toBool());
    end();
}
