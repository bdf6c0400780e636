#include "retail_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "retail_rules.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/socket_service.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// A read whose failure gives a default instead.
template <typename T>
QCoro::Task<T> retailOrDefault(QCoro::Task<T> reading, T fallback)
{
    try {
        T value = co_await reading;
        co_return value;
    } catch (const std::exception &) {
        T out = fallback;
        co_return out;
    }
}

QCoro::Task<bool> retailSettle(QCoro::Task<> running)
{
    try {
        co_await running;
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

QString retailErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return RetailRules::cleanError(e.message);
    } catch (const std::exception &e) {
        return RetailRules::cleanError(QString::fromUtf8(e.what()));
    } catch (...) {
        return {};
    }
}

// Events that reload the catalogue data; the payload is not read.
const QSet<QString> &retailReloadEvents()
{
    static const QSet<QString> events{
        QStringLiteral("inventory:updated"), QStringLiteral("vouchers:updated"), QStringLiteral("payment:done"),
        QStringLiteral("shift:updated"),     QStringLiteral("settings:updated"), SocketService::kReconnected,
    };
    return events;
}

RetailSkuPageQuery retailPageQuery(const QString &q, bool inStockOnly, const QString &sort, const QString &category)
{
    RetailSkuPageQuery query;
    query.q = q;
    query.channel = QStringLiteral("retail");
    query.inStockOnly = inStockOnly;
    query.sort = sort;
    query.category = category;
    return query;
}

} // namespace

RetailScreenState::RetailScreenState(ApiService &api, AuthProvider &session, PosProvider &pos, LocalStore &store,
                                     AppShell &shell, SocketService &socket, RetailScreenTiming timing,
                                     TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_session(session),
      m_pos(pos),
      m_store(store),
      m_shell(shell),
      m_socket(socket),
      m_topBar(topBar),
      m_searchDebouncer(std::chrono::milliseconds(300), std::chrono::milliseconds(2000), timing.clock, timing.timers),
      m_reloadDebouncer(std::chrono::milliseconds(350), std::chrono::milliseconds(2000), timing.clock, timing.timers),
      m_realtime(*this, api, session, store, timing.clock, timing.timers)
{
    if (m_topBar)
        m_topBar->setParent(this);
    m_tabs.append(RetailSaleTab(1));
    m_canonical = new RetailCanonicalOrders(*this);
    // The guests' screen follows the server-held order as it follows a tab.
    connect(m_canonical, &RetailCanonicalOrders::changed, this, [this] {
        if (!m_closed)
            m_realtime.mirrorOnDisplay();
    });
    m_tiles.setServerUrl(session.serverUrl());
    m_returnRows.setServerUrl(session.serverUrl());
    labelTiles();
    m_shownView = productView();
    m_shownCount = countText();
    m_shownLocked = salesLocked();
    onLanguageChanged(this, [this] {
        emit textsChanged();
        m_tiles.refreshTexts();
        m_returnRows.refreshTexts();
        m_shownCount = countText();
        emit countTextChanged();
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this, last = app->applicationState()](Qt::ApplicationState now) mutable {
                    const auto away = [](Qt::ApplicationState s) {
                        return s == Qt::ApplicationHidden || s == Qt::ApplicationSuspended;
                    };
                    const bool resumed = now == Qt::ApplicationActive && last != Qt::ApplicationActive;
                    const bool paused = away(now) && !away(last);
                    last = now;
                    if (resumed)
                        onAppResumed();
                    else if (paused)
                        m_realtime.onAppPaused();
                });
    }
    launch(load());
}

RetailScreenState::~RetailScreenState() { close(); }

void RetailScreenState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    m_socket.connect(m_session.serverUrl(), m_session.branchId(), m_session.token().value_or(QString()));
    m_listener = m_socket.addListener([this](const QString &event, const Json &payload) {
        onSocketEvent(event, payload);
    });
    m_realtime.start();
}

void RetailScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_searchDebouncer.dispose();
    m_reloadDebouncer.dispose();
    // The mirror ends, pending saves and previews are dropped, presence is left.
    m_realtime.close();
    // After the presence is left, before the listener goes: every lease is given back.
    m_canonical->releaseAll();
    // The connection stays open: the application shares it.
    if (m_listener)
        m_socket.removeListener(*m_listener);
    m_listener.reset();
    // Replies still on their way find every token stale.
    m_skuGuard.next();
}

// ---- Texts and layout

QString RetailScreenState::title() const { return t(QStringLiteral("Bán lẻ (Retail)")); }

const QStringList &RetailScreenState::sortKeys()
{
    static const QStringList keys{QString(), QStringLiteral("price_desc"), QStringLiteral("price_asc"),
                                  QStringLiteral("stock_desc"), QStringLiteral("stock_asc")};
    return keys;
}

QStringList RetailScreenState::sortLabels()
{
    return {t(QStringLiteral("Mặc định (theo tên)")), t(QStringLiteral("Giá: cao → thấp")),
            t(QStringLiteral("Giá: thấp → cao")), t(QStringLiteral("Số lượng: nhiều → ít")),
            t(QStringLiteral("Số lượng: ít → nhiều"))};
}

QString RetailScreenState::productView() const
{
    if (m_skus.isEmpty() && (m_loading || m_loadingMore) && !m_loadError)
        return QStringLiteral("loading");
    if (m_loadError && m_skus.isEmpty())
        return QStringLiteral("error");
    if (m_tiles.rowCount() == 0)
        return QStringLiteral("empty");
    return QStringLiteral("grid");
}

QString RetailScreenState::countText() const
{
    return QString::number(m_tiles.rowCount()) + u' ' + t(QStringLiteral("SP")) + QStringLiteral(" (")
           + t(QStringLiteral("hiện")) + u' ' + QString::number(m_skus.size()) + u')';
}

bool RetailScreenState::shiftRequired() const { return RetailRules::shiftRequired(m_opsConfig); }

bool RetailScreenState::salesLocked() const { return shiftRequired() && !m_shift.has_value(); }

void RetailScreenState::setWidth(double width)
{
    m_width = width;
    const bool narrow = width < RetailRules::kRowFrom;
    const bool compact = width < kCompactBelow;
    if (narrow == m_narrow && compact == m_compact)
        return;
    m_narrow = narrow;
    m_compact = compact;
    emit layoutChanged();
}

void RetailScreenState::goBack() { m_shell.navigator().back(); }

RetailSaleTab &RetailScreenState::tab()
{
    for (RetailSaleTab &t : m_tabs) {
        if (t.slot == m_activeSlot)
            return t;
    }
    return m_tabs.first();
}

const RetailSaleTab &RetailScreenState::tab() const { return const_cast<RetailScreenState *>(this)->tab(); }

// ---- Shown state

void RetailScreenState::showSkus()
{
    m_tiles.showLoaded(m_skus, m_skuSearch.filter(m_gridQuery), m_loadedVersion);
    showProductState();
}

void RetailScreenState::setLoaded(const QList<Sku> &skus)
{
    m_skus = skus;
    m_skuSearch.setRows(m_skus);
    ++m_loadedVersion;
    repriceTabs(skus);
}

void RetailScreenState::appendLoaded(const QList<Sku> &page)
{
    m_skus.append(page);
    m_skuSearch.appendRows(page);
    repriceTabs(page);
}

void RetailScreenState::repriceTabs(const QList<Sku> &skus)
{
    QHash<QString, double> prices;
    for (const Sku &sku : skus)
        prices.insert(sku.id, sku.price.toDouble());
    applyPrices(prices, false);
}

void RetailScreenState::applyPrices(const QHash<QString, double> &prices, bool payingToo)
{
    if (prices.isEmpty())
        return;
    QStringList moved;
    bool currentMoved = false;
    for (int i = 0; i < m_tabs.size(); ++i) {
        // A return gives back what was paid, not today's price; the tab being paid keeps the figures
        // the customer was asked, unless they are the server's own.
        if (m_tabs[i].returnOfOrderId || (!payingToo && m_checkoutSlot && *m_checkoutSlot == m_tabs[i].slot))
            continue;
        const QStringList names = RetailRules::repriceLines(m_tabs[i].lines, prices);
        for (const QString &name : names) {
            if (!moved.contains(name))
                moved.append(name);
        }
        if (!names.isEmpty() && m_tabs[i].slot == m_activeSlot)
            currentMoved = true;
    }
    if (moved.isEmpty())
        return;
    toast(t(QStringLiteral("Giá đã đổi theo bảng giá hiện hành: %1")).arg(moved.join(QStringLiteral(", "))));
    if (currentMoved)
        m_realtime.pushCustomerDisplay();
}

void RetailScreenState::keepRoomFor(qint64 total)
{
    // The grid keeps its rows for the products still to come, so that their pages change no row
    // count; a total far beyond any shop's is not worth rows. The room only grows: a search's answer
    // with fewer products, and the whole list again after it, change no row either (the table lays
    // out every tile it shows again for that). Rows past the tiles are empty and out of reach.
    constexpr qint64 kMostRoom = 200000;
    m_room = std::max(m_room, int(std::clamp<qint64>(total, 0, kMostRoom)));
    m_tileGrid.setRoom(m_room);
}

void RetailScreenState::showProductState()
{
    const QString view = productView();
    if (view != m_shownView) {
        m_shownView = view;
        emit productViewChanged();
    }
    const QString count = countText();
    if (count != m_shownCount) {
        m_shownCount = count;
        emit countTextChanged();
    }
}

void RetailScreenState::labelTiles()
{
    // One set of rules for every tile's label, made again only when the vouchers or the tab's
    // customer change: never a set per label the grid reads.
    const auto rules = std::make_shared<const RetailPricing>(pricing());
    m_tileLabelsFor = tab().customer ? tab().customer->id : QString();
    m_tiles.setPromoLabel([rules](const Sku &sku) { return rules->promoLabelForSku(sku); });
}

void RetailScreenState::showCart()
{
    if ((tab().customer ? tab().customer->id : QString()) != m_tileLabelsFor)
        labelTiles();
    m_cartLines.replaceAll(tab().lines, m_lots, pricing());
    showReturn();
    emit cartChanged();
    // The chips show each tab's count and customer.
    emit tabsChanged();
    // The running combos follow the vouchers and the tab's customer.
    emit comboChipsChanged();
}

void RetailScreenState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
    showProductState();
}

void RetailScreenState::setLoadingMore(bool loadingMore)
{
    if (m_loadingMore == loadingMore)
        return;
    m_loadingMore = loadingMore;
    emit loadingMoreChanged();
    showProductState();
}

void RetailScreenState::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    emit hasMoreChanged();
}

void RetailScreenState::setLoadError(std::optional<QString> error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    emit errorTextChanged();
    showProductState();
}

void RetailScreenState::setEmptyReason(const QString &reason)
{
    if (m_emptyReason == reason)
        return;
    m_emptyReason = reason;
    emit emptyReasonChanged();
}

void RetailScreenState::setShift(std::optional<Json> shift)
{
    const bool wasOpen = m_shift.has_value();
    m_shift = std::move(shift);
    if (salesLocked() != m_shownLocked || wasOpen != m_shift.has_value()) {
        m_shownLocked = salesLocked();
        emit salesLockedChanged();
    }
}

void RetailScreenState::pruneVouchers()
{
    RetailRules::pruneVouchers(m_tabs, m_vouchers);
}

void RetailScreenState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

// ---- Full load

QCoro::Task<> RetailScreenState::load()
{
    const QPointer<RetailScreenState> self(this);
    auto prefs = loadFilterPrefs();
    co_await prefs;
    if (!self || m_closed)
        co_return;
    auto restoring = m_realtime.restoreLocalCarts();
    co_await restoring;
    if (!self || m_closed)
        co_return;
    setLoading(true);
    setLoadError(std::nullopt);

    // A search or filter started while these run makes this page stale: the newer one fills the list.
    const int token = m_skuGuard.current();
    const QString search = m_query;
    const RetailSkuPageQuery query = retailPageQuery(m_query, m_inStockOnly, m_sort, m_category);
    // All reads at once; each but the SKU page has its default on failure.
    auto page = m_api.retail().getSkusPaginated(RetailRules::kPageSize, 1, query);
    auto config = retailOrDefault(m_api.pos().getOperationsConfig(), Json::object());
    auto lots = retailOrDefault(m_api.retail().getRetailLots(), Json::array());
    auto vouchers = retailOrDefault(m_api.retail().getActiveVouchers(), Json::array());
    auto customers = retailOrDefault(m_api.retail().getCustomers(), Json::array());
    auto shift = retailOrDefault<std::optional<Json>>(m_api.pos().getCurrentShift(), std::nullopt);
    auto posShift = retailSettle(m_pos.loadShift());
    auto carts = retailOrDefault(m_api.retail().getRetailCarts(), Json::array());

    std::optional<Json> pageReply;
    std::exception_ptr failure;
    try {
        Json reply = co_await page;
        pageReply = std::move(reply);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    const Json configReply = co_await config;
    const Json lotsReply = co_await lots;
    const Json vouchersReply = co_await vouchers;
    const Json customersReply = co_await customers;
    const std::optional<Json> shiftReply = co_await shift;
    co_await posShift;
    const Json cartsReply = co_await carts;
    // Closed meanwhile: nothing here may touch the state.
    if (!self || m_closed)
        co_return;

    if (failure) {
        qCWarning(lcUi) << "retail: the first product page failed:" << retailErrorText(failure);
        setLoadError(retailErrorText(failure));
        setLoading(false);
        emit loaded();
        co_return;
    }
    const RetailRules::SkuPage skuPage = RetailRules::readSkuPage(*pageReply);
    m_opsConfig = configReply.is_object() ? configReply : Json::object();
    if (m_skuGuard.isCurrent(token)) {
        setLoaded(skuPage.items);
        m_listSearch = search;
        setEmptyReason(skuPage.emptyReason);
        m_nextPage = 2;
        setHasMore(m_skus.size() < skuPage.total);
        keepRoomFor(skuPage.total);
        if (!skuPage.categories.isEmpty())
            m_categories = skuPage.categories;
    }
    m_lots = RetailRules::readLots(lotsReply);
    m_vouchers = RetailRules::readVouchers(vouchersReply);
    m_customers = RetailRules::readCustomers(customersReply);
    setShift(shiftReply);
    pruneVouchers();
    setLoading(false);
    // The promotion badges follow the vouchers just read.
    labelTiles();
    showSkus();
    // The server's carts replace the offline copies of the slots it knows; the first push saves nothing.
    m_realtime.applyLoadedCarts(cartsReply);
    m_canonical->ensureSession();
    emit loaded();
}

// ---- Light reload

QCoro::Task<> RetailScreenState::reloadLight()
{
    const QPointer<RetailScreenState> self(this);
    // Page 1 again: a page still loading would append to the wrong list, so it becomes stale.
    const int token = m_skuGuard.next();
    const QString search = m_query;
    const RetailSkuPageQuery query = retailPageQuery(m_query, m_inStockOnly, m_sort, m_category);
    auto page = m_api.retail().getSkusPaginated(RetailRules::kPageSize, 1, query);
    auto lots = retailOrDefault(m_api.retail().getRetailLots(), Json::array());
    auto vouchers = retailOrDefault(m_api.retail().getActiveVouchers(), Json::array());
    auto customers = retailOrDefault(m_api.retail().getCustomers(), Json::array());
    auto shift = retailOrDefault<std::optional<Json>>(m_api.pos().getCurrentShift(), std::nullopt);

    Json pageReply;
    try {
        Json reply = co_await page;
        pageReply = std::move(reply);
    } catch (const std::exception &) {
        // Nothing changes; the page that was made stale is not coming back.
        if (self && !m_closed && m_skuGuard.isCurrent(token))
            setLoadingMore(false);
        throw;
    }
    const Json lotsReply = co_await lots;
    const Json vouchersReply = co_await vouchers;
    const Json customersReply = co_await customers;
    const std::optional<Json> shiftReply = co_await shift;
    if (!self || m_closed)
        co_return;

    m_lots = RetailRules::readLots(lotsReply);
    m_vouchers = RetailRules::readVouchers(vouchersReply);
    labelTiles();
    if (m_skuGuard.isCurrent(token)) {
        const RetailRules::SkuPage skuPage = RetailRules::readSkuPage(pageReply);
        setLoaded(skuPage.items);
        m_listSearch = search;
        setEmptyReason(skuPage.emptyReason);
        m_nextPage = 2;
        setHasMore(m_skus.size() < skuPage.total);
        keepRoomFor(skuPage.total);
        setLoadingMore(false);
        showSkus();
    }
    m_customers = RetailRules::readCustomers(customersReply);
    setShift(shiftReply);
    pruneVouchers();
    // Prices and stock changed, not the cart: the mirror and the preview follow without a save, so
    // that every till's reload after one event does not race the others' edits with stale copies.
    m_realtime.pushWithoutSave();
}

// ---- Paging

void RetailScreenState::scrolled(double position, double maxExtent)
{
    if (position >= maxExtent - RetailRules::kLoadAhead)
        loadNextPage();
}

void RetailScreenState::loadNextPage()
{
    if (!m_closed && !m_loadingMore && m_hasMore && !m_loading)
        launch(loadSkusNextPage(false));
}

void RetailScreenState::retry()
{
    if (!m_closed)
        launch(loadSkusNextPage(true));
}

void RetailScreenState::refreshProducts()
{
    if (!m_closed)
        launch(loadSkusNextPage(true));
}

QCoro::Task<> RetailScreenState::loadSkusNextPage(bool isRefresh)
{
    if (m_closed || (!isRefresh && (m_loadingMore || !m_hasMore)))
        co_return;
    const QPointer<RetailScreenState> self(this);
    const int token = isRefresh ? m_skuGuard.next() : m_skuGuard.current();
    const int page = isRefresh ? 1 : m_nextPage;
    const QString search = m_query;
    const RetailSkuPageQuery query = retailPageQuery(m_query, m_inStockOnly, m_sort, m_category);
    // A refresh keeps the grid as it stands until its first page comes, and that page then moves
    // only the tiles that differ: the grid is never emptied and rebuilt for it.
    if (isRefresh) {
        m_nextPage = 1;
        m_listSearch.reset();
        setHasMore(true);
    }
    m_loadingMore = true;
    emit loadingMoreChanged();
    // The rows stay as they are until the page comes: only what the area shows follows.
    showProductState();

    RetailRules::SkuPage skuPage;
    try {
        auto loading = m_api.retail().getSkusPaginated(RetailRules::kPageSize, page, query);
        const Json reply = co_await loading;
        skuPage = RetailRules::readSkuPage(reply);
    } catch (const std::exception &) {
        qCDebug(lcUi) << "Error loading paginated SKUs:" << retailErrorText(std::current_exception());
        if (self && !m_closed && m_skuGuard.isCurrent(token)) {
            // The rows shown were asked with other words or filters: a failed refresh leaves none.
            if (isRefresh) {
                setLoaded({});
                keepRoomFor(0);
            }
            setLoadingMore(false);
            if (isRefresh)
                showSkus();
            emit pageSettled();
        }
        co_return;
    }
    if (!self || m_closed || !m_skuGuard.isCurrent(token)) {
        if (self)
            emit pageSettled();
        co_return;
    }
    const qsizetype loadedBefore = isRefresh ? 0 : m_skus.size();
    if (isRefresh) {
        setLoaded(skuPage.items);
        m_listSearch = search;
    } else {
        appendLoaded(skuPage.items);
    }
    if (page == 1)
        setEmptyReason(skuPage.emptyReason);
    setHasMore(m_skus.size() < skuPage.total);
    keepRoomFor(skuPage.total);
    if (!skuPage.items.isEmpty())
        ++m_nextPage;
    if (!skuPage.categories.isEmpty())
        m_categories = skuPage.categories;
    m_loadingMore = false;
    emit loadingMoreChanged();
    if (isRefresh) {
        showSkus();
    } else {
        // The tiles are the loaded rows the search keeps: a next page adds only its own, without
        // walking the rows shown again.
        m_tiles.appendLoaded(m_skus, m_skuSearch.filter(m_gridQuery, loadedBefore), m_loadedVersion);
        showProductState();
    }
    emit pageSettled();
}

// ---- Real time and app lifecycle

void RetailScreenState::onSocketEvent(const QString &event, const Json &payload)
{
    if (m_closed)
        return;
    m_canonical->onSocketEvent(event, payload);
    if (event == QLatin1String("retail:cart")) {
        m_realtime.applyRemoteCart(payload);
        return;
    }
    if (event == QLatin1String("retail:presence")) {
        m_realtime.applyPresence(payload);
        return;
    }
    if (!retailReloadEvents().contains(event))
        return;
    m_reloadDebouncer.call([this] {
        if (m_closed)
            return;
        emit lightReloadStarted();
        launch(reloadLight());
    });
}

void RetailScreenState::onAppResumed()
{
    if (m_closed)
        return;
    m_reloadDebouncer.call([this] {
        if (m_closed)
            return;
        emit lightReloadStarted();
        launch(reloadLight());
    });
    m_realtime.onAppResumed();
}
