// The product area of the retail screen: typing and Enter in the search field (which is also where
// the scanner types), the filter sheet and its preferences, and adding a SKU to the current tab.
#include "retail_screen_state.h"

#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "retail_filter_dialog_state.h"
#include "retail_rules.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "ui/app_shell.h"

#include <QPointer>

// ---- Search

void RetailScreenState::setQuery(const QString &query)
{
    if (m_query == query || m_closed)
        return;
    m_query = query;
    emit queryChanged();
    // The loaded list is filtered at once and the server asked after a pause in typing. Digits alone
    // are what a scanner types before its Enter: the grid waits for the pause too, so a scan never
    // narrows the grid only to widen it again a moment later.
    if (RetailRules::isBarcodeText(query.trimmed())) {
        m_searchDebouncer.call([this] {
            filterGrid();
            refreshProducts();
        });
        return;
    }
    filterGrid();
    m_searchDebouncer.call([this] { refreshProducts(); });
}

void RetailScreenState::filterGrid()
{
    if (m_gridQuery == m_query)
        return;
    m_gridQuery = m_query;
    showSkus();
}

void RetailScreenState::submitSearch(const QString &text)
{
    if (!m_closed)
        launch(submitSearchText(text));
}

void RetailScreenState::clearSearch()
{
    if (m_closed)
        return;
    m_searchDebouncer.cancelAll();
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    filterGrid();
    // The pages loaded are the whole list already (a scan asks the server for no search): nothing
    // to ask again, and the grid keeps its tiles.
    if (m_listSearch != QString())
        refreshProducts();
    emit focusSearchRequested();
}

QCoro::Task<> RetailScreenState::submitSearchText(QString text)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || m_closed)
        co_return;
    const QPointer<RetailScreenState> self(this);

    // A barcode of the loaded list: no request.
    for (const Sku &sku : m_skus) {
        if (sku.barcode == code) {
            const Sku found = sku;
            auto adding = addToCart(found);
            co_await adding;
            if (self && !m_closed)
                clearSearch();
            co_return;
        }
    }

    // Digits only go to the server's barcode lookup; a miss or a failure is silent. Enter pressed
    // again while a code is being looked up adds nothing more: one lookup per code at a time.
    if (RetailRules::isBarcodeText(code)) {
        // A scan, not a search: the typing pause passing during a slow lookup must not narrow the
        // grid to the code nor ask the server for it. A miss searches below as a pause would have.
        m_searchDebouncer.cancelAll();
        if (m_barcodeLookups.contains(code))
            co_return;
        m_barcodeLookups.insert(code);
        std::optional<Sku> found;
        try {
            auto looking = m_api.retail().getSkuByBarcode(code, QStringLiteral("retail"));
            const std::optional<Json> reply = co_await looking;
            if (reply && reply->is_object())
                found = Sku::fromJson(*reply);
        } catch (const std::exception &) {
            found.reset();
        }
        if (!self || m_closed)
            co_return;
        m_barcodeLookups.remove(code);
        if (found) {
            auto adding = addToCart(*found);
            co_await adding;
            if (self && !m_closed)
                clearSearch();
            co_return;
        }
        // Not a product's code: the text left in the field is searched as typed text is.
        if (m_query.trimmed() == code)
            m_searchDebouncer.call([this] {
                filterGrid();
                refreshProducts();
            });
    }

    const QList<Sku> matches = RetailRules::submitMatches(m_skus, code);
    if (matches.size() == 1) {
        auto adding = addToCart(matches.first());
        co_await adding;
        if (self && !m_closed)
            clearSearch();
        co_return;
    }
    if (matches.size() > 1)
        toast(t(QStringLiteral("Có %1 sản phẩm trùng khớp, hãy chạm sản phẩm cần bán")).arg(matches.size()));
    else
        toast(t(QStringLiteral("Không tìm thấy sản phẩm %1")).arg(code), true);
    emit focusSearchRequested();
}

// ---- Adding

void RetailScreenState::pick(int row)
{
    const Sku *sku = m_tiles.at(row);
    if (!sku || m_closed || RetailRules::outOfStock(*sku))
        return;
    launch(addToCart(*sku));
}

QCoro::Task<> RetailScreenState::addToCart(Sku sku)
{
    if (m_closed)
        co_return;
    // A tab backed by a server order: the server adds the line.
    if (m_canonical->active()) {
        auto adding = m_canonical->add(sku);
        co_await adding;
        co_return;
    }
    auto locking = lockedForSale();
    if (co_await locking)
        co_return;
    if (RetailRules::outOfStock(sku))
        toast(t(QStringLiteral("%1: tồn hiển thị 0 — kiểm tra lại nếu cần")).arg(sku.name));
    const std::optional<StockLot> lot = RetailRules::defaultLot(m_lots, sku);
    const std::optional<QString> lotId = lot ? std::optional<QString>(lot->id) : std::nullopt;
    QList<CartLine> &lines = tab().lines;
    const qsizetype before = lines.size();
    const int row = RetailRules::addOne(lines, sku, lotId);
    if (lines.size() == before && double(lines[row].qty) > RetailRules::availableFor(m_lots, lines[row]))
        toast(t(QStringLiteral("%1: vượt tồn hiển thị (server sẽ kiểm tra lại)")).arg(sku.name));
    m_realtime.pushCustomerDisplay();
}

// ---- Filters

QCoro::Task<> RetailScreenState::loadFilterPrefs()
{
    const QPointer<RetailScreenState> self(this);
    std::optional<QString> inStock;
    std::optional<QString> sort;
    std::optional<QString> category;
    try {
        auto readingInStock = m_store.getString(kPrefInStock);
        inStock = co_await readingInStock;
        auto readingSort = m_store.getString(kPrefSort);
        sort = co_await readingSort;
        auto readingCategory = m_store.getString(kPrefCategory);
        category = co_await readingCategory;
    } catch (const std::exception &) {
        // Unreadable preferences leave the defaults of what was not read.
    }
    if (!self || m_closed)
        co_return;
    setFilters(inStock.value_or(QString()) == QLatin1String("1"), sort.value_or(QString()),
               category.value_or(QString()));
}

QCoro::Task<> RetailScreenState::saveFilterPrefs()
{
    // Copies first: the screen may close while the writes run.
    LocalStore &store = m_store;
    const QString inStock = m_inStockOnly ? QStringLiteral("1") : QStringLiteral("0");
    const QString sort = m_sort;
    const QString category = m_category;
    try {
        auto writingInStock = store.setString(kPrefInStock, inStock);
        co_await writingInStock;
        auto writingSort = store.setString(kPrefSort, sort);
        co_await writingSort;
        auto writingCategory = store.setString(kPrefCategory, category);
        co_await writingCategory;
    } catch (const std::exception &) {
        // Not reported: the filters still apply to this opening.
    }
}

void RetailScreenState::setFilters(bool inStockOnly, const QString &sort, const QString &category)
{
    if (m_inStockOnly == inStockOnly && m_sort == sort && m_category == category)
        return;
    m_inStockOnly = inStockOnly;
    m_sort = sort;
    m_category = category;
    emit filtersChanged();
}

void RetailScreenState::openFilterSheet()
{
    if (!m_closed && !m_sheetOpen)
        launch(filterSheet());
}

QCoro::Task<> RetailScreenState::filterSheet()
{
    const QPointer<RetailScreenState> self(this);
    m_sheetOpen = true;
    RetailFilterChoice working;
    working.inStockOnly = m_inStockOnly;
    working.sort = m_sort;
    working.category = m_category;
    const QStringList categories = RetailRules::sheetCategories(m_categories, m_category);
    auto asking = m_shell.dialogs().ask(RetailFilterDialogState::request(working, categories));
    const std::optional<QVariantMap> answer = co_await asking;
    if (!self || m_closed)
        co_return;
    m_sheetOpen = false;
    if (!answer)
        co_return;
    const RetailFilterChoice chosen = RetailFilterDialogState::choiceOf(*answer);
    setFilters(chosen.inStockOnly, chosen.sort, chosen.category);
    launch(saveFilterPrefs());
    refreshProducts();
}
