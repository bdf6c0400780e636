/*
 * Turns searches, chip taps and scrolling into page loads, and picks into saved cart lines. Each
 * load goes through loadPage, which reads m_query, m_categoryId and m_page, converts the reply
 * with MenuPickerRules and fills m_tiles; the ticket from m_loadSlot tells a load whether it is
 * still the current one. Picks, barcodes and combos go another way: into the cart through
 * PosProvider, then submitOrder. Coroutines can outlive the picker, so after a co_await they test
 * a ticket or a QPointer before they touch members. Once close() has run, the entry points do
 * nothing.
 */
#include "menu_picker_state.h"

#include "api_client.h"
#include "combo_picker_dialog_state.h"
#include "l10n.h"
#include "menu_option_dialog_state.h"
#include "providers/auth_provider.h"
#include "providers/combo_rules.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "utils/off_thread.h"
#include "utils/search.h"

#include <QPointer>
#include <QThread>
#include <QVariantMap>

#include <memory>

namespace {

// Carries the match count beside the capped tiles: 55 matches give 40 tiles and a total of 55, so
// after an empty first page loadPage still sees that more exist.
struct MenuPickerLocalResult
{
    QList<MenuItem> tiles; // the first page of matches
    qint64 total = 0;
};

// The whole menu searched here, on a worker thread: it may hold thousands of rows.
QCoro::Task<MenuPickerLocalResult> menuPickerLocalSearch(ApiService &api, QString query,
                                                         std::optional<QString> categoryId)
{
    auto loading = api.pos().getMenuFull();
    auto full = std::make_shared<Json>(co_await loading);
    // Shared with the worker, which fills it; it is read only after `searching` has been awaited,
    // so no lock is needed.
    auto result = std::make_shared<MenuPickerLocalResult>();
    // The menu is handed over and dies on the worker: freeing it here would hold up the screen.
    auto searching = runOffThread([full = std::move(full), query, categoryId, result]() mutable {
        {
            // The inner block ends the life of the kept rows on the worker too, before the menu
            // itself is released.
            const QList<Json> kept = MenuPickerRules::localSearch(*full, query, categoryId);
            result->total = kept.size();
            // Every match is counted, but only the first kPageSize rows become MenuItems, so a
            // broad search does not build thousands of them.
            for (qsizetype i = 0; i < kept.size() && i < MenuPickerRules::kPageSize; ++i)
                result->tiles.append(MenuItem::fromJson(kept[i]));
        }
        // Captures live as long as the closure, which may be destroyed after the run and
        // elsewhere; the explicit reset, which needs `mutable`, fixes the moment and the thread.
        full.reset();
    });
    co_await searching;
    MenuPickerLocalResult out = *result;
    co_return out;
}

// Cuts out the first "Exception: ", whose length is the 11 below: "Exception: timeout" becomes
// "timeout". Text without it comes back unchanged.
QString menuPickerCleanError(const QString &text)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

// Rethrows the stored error to find its type. ApiException is tried first so that its own message
// is used instead of what(); an unknown type gives an empty text. The pointer must not be null,
// which both callers check beforehand.
QString menuPickerErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace

MenuPickerState::MenuPickerState(PosProvider &pos, AuthProvider &session, ApiService &api, AppShell &shell,
                                 bool retail, QString title, MenuPickerTiming timing, QObject *parent)
    : QObject(parent),
      m_pos(pos),
      m_session(session),
      m_api(api),
      m_shell(shell),
      m_retail(retail),
      m_title(std::move(title)),
      m_debouncer(std::chrono::milliseconds(300), std::chrono::milliseconds(2000), std::move(timing.clock),
                  std::move(timing.timers))
{
    m_tiles.setServerUrl(session.serverUrl());
    // showEmpty depends on the tile count and on loading, so both signals are watched. Comparing
    // with m_wasEmpty lets showEmptyChanged out only when the value really flips.
    connect(&m_tiles, &MenuTileListModel::countChanged, this, [this] {
        if (showEmpty() != m_wasEmpty) {
            m_wasEmpty = showEmpty();
            emit showEmptyChanged();
        }
    });
    connect(this, &MenuPickerState::loadingChanged, this, [this] {
        if (showEmpty() != m_wasEmpty) {
            m_wasEmpty = showEmpty();
            emit showEmptyChanged();
        }
    });
    m_wasEmpty = showEmpty();
    // Each form listens to the source of its own chips: vouchers for retail, the menu's categories
    // otherwise.
    if (m_retail)
        connect(&pos, &PosProvider::vouchersChanged, this, &MenuPickerState::chipsChanged);
    else {
        connect(&pos, &PosProvider::menuChanged, this, &MenuPickerState::chipsChanged);
        // The till read its menu again ("menu:updated"): the tiles shown follow it in place, so a dish
        // switched off elsewhere cannot be picked; the search, category and scroll stay.
        connect(&pos, &PosProvider::menuChanged, this, [this] {
            // refreshFrom removes each tile whose id is not found, so running it against an empty
            // menu would wipe the grid.
            if (!m_closed && !m_pos.menuItems().isEmpty())
                m_tiles.refreshFrom([this](const QString &id) { return m_pos.menuItem(id); });
        });
    }
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit chipsChanged();
    });
}

MenuPickerState::~MenuPickerState() { close(); }

// Takes effect once; the destructor's call after an earlier close returns at the first test. The
// flag is set before the debouncer and the slot are stopped, so nothing can start a new load in
// between.
void MenuPickerState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_debouncer.dispose();
    m_loadSlot.cancel();
}

// ---- Texts

QString MenuPickerState::searchHint() const
{
    return m_retail ? t(QStringLiteral("Quét mã vạch hoặc tìm tên hàng…")) : t(QStringLiteral("Tìm món, mã món..."));
}

QString MenuPickerState::backToolTip() const { return t(QStringLiteral("Về sơ đồ bàn")); }

QString MenuPickerState::emptyText() const { return t(QStringLiteral("Không tìm thấy món")); }

// tapChip depends on this order. In the menu form index 0 is the chip without a category and
// category i sits at i + 1; in the retail form index i is combo voucher i. Combo chips open a
// dialog and hold no state, so they are never selected.
QVariantList MenuPickerState::chips() const
{
    QVariantList out;
    if (m_retail) {
        for (const RetailVoucher &v : m_pos.comboVouchers()) {
            QVariantMap chip;
            chip.insert(QStringLiteral("label"), v.displayName() + QStringLiteral(" · ") + t(QStringLiteral("chọn")) + u' '
                                                     + QString::number(v.comboQty));
            chip.insert(QStringLiteral("selected"), false);
            chip.insert(QStringLiteral("combo"), true);
            out.append(chip);
        }
        return out;
    }
    QVariantMap all;
    all.insert(QStringLiteral("label"), t(QStringLiteral("Tất cả")));
    all.insert(QStringLiteral("selected"), !m_categoryId.has_value());
    all.insert(QStringLiteral("combo"), false);
    out.append(all);
    for (const Category &c : m_pos.categories()) {
        QVariantMap chip;
        chip.insert(QStringLiteral("label"), c.name);
        chip.insert(QStringLiteral("selected"), m_categoryId && *m_categoryId == c.id);
        chip.insert(QStringLiteral("combo"), false);
        out.append(chip);
    }
    return out;
}

// ---- Loading

void MenuPickerState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void MenuPickerState::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    emit hasMoreChanged();
}

// The text changes at once but the search waits for the debouncer. The delayed call carries no
// text: loadPage reads m_query when it runs, so it searches for whatever stands there by then.
void MenuPickerState::setQuery(const QString &query)
{
    if (m_query == query || m_closed)
        return;
    m_query = query;
    emit queryChanged();
    m_debouncer.call([this] { refresh(); });
}

void MenuPickerState::refresh()
{
    if (!m_closed)
        launch(loadPage(true));
}

// Scrolling calls this again and again; the m_loading test keeps one page from being fetched and
// appended twice.
void MenuPickerState::loadNextPage()
{
    if (!m_closed && !m_loading && m_hasMore)
        launch(loadPage(false));
}

void MenuPickerState::scrolled(double position, double maxExtent)
{
    // With maxExtent 1000 loading starts at position 800. A grid that scrolls less than 200
    // qualifies at any position.
    if (position >= maxExtent - kLoadAhead)
        loadNextPage();
}

// Loads page m_page, or page 1 on a refresh, and ends with pageLoaded unless it is turned away or
// superseded. A superseded load leaves without resetting m_loading, because that flag now belongs
// to the newer load.
QCoro::Task<> MenuPickerState::loadPage(bool isRefresh)
{
    if (m_closed || (!isRefresh && (m_loading || !m_hasMore)))
        co_return;
    // A refresh supersedes the load still running: only the newest search and category are shown.
    const auto ticket = m_loadSlot.begin(this);
    if (isRefresh) {
        m_page = 1;
        m_tiles.clear();
        setHasMore(true);
    }
    setLoading(true);
    // Copies for the whole load: the members may change while a reply is awaited, and the local
    // search must use the same text and category as the server request.
    const int page = m_page;
    const QString query = m_query;
    const std::optional<QString> categoryId = m_categoryId;
    const bool searching = !query.trimmed().isEmpty();

    QList<MenuItem> tiles;
    qint64 total = 0;
    bool failed = false;
    bool fallback = false;
    try {
        if (m_retail) {
            RetailSkuPageQuery q;
            q.q = query;
            q.channel = QStringLiteral("fnb_retail");
            auto loading = m_api.retail().getSkusPaginated(MenuPickerRules::kPageSize, page, q);
            const Json reply = co_await loading;
            if (!ticket)
                co_return;
            tiles = MenuPickerRules::skuPage(reply, total);
        } else {
            // No chosen category goes to the server as an empty text.
            auto loading = m_api.pos().getMenuPaginated(categoryId.value_or(QString()), page, query);
            const Json reply = co_await loading;
            if (!ticket)
                co_return;
            tiles = MenuPickerRules::menuPage(reply, total);
            // Only an empty first page of a real search calls for the local search; an empty later
            // page simply adds nothing. A category that is set but has an empty id is left out.
            fallback = page == 1 && tiles.isEmpty() && searching && (!categoryId || !categoryId->isEmpty());
        }
    } catch (const std::exception &) {
        // This also takes in MenuPickerPageError from skuPage, so one SKU with an unreadable price
        // fails its whole page.
        failed = true;
    }
    // A request that threw has skipped the ticket tests inside the try block.
    if (!ticket)
        co_return;

    if (fallback || (failed && !m_retail && searching)) {
        bool localFailed = false;
        MenuPickerLocalResult local;
        try {
            auto searchingLocally = menuPickerLocalSearch(m_api, query, categoryId);
            local = co_await searchingLocally;
        } catch (const std::exception &) {
            localFailed = true;
        }
        if (!ticket)
            co_return;
        if (localFailed) {
            failed = true;
        } else if (failed) {
            // The server's search failed: the first local matches, and no further pages.
            m_tiles.replace(local.tiles);
            // m_page still points at the page that failed. Scrolling on would ask for it again and
            // mix server rows into the local matches.
            setHasMore(false);
            setLoading(false);
            emit pageLoaded();
            co_return;
        } else {
            // The server answered but found nothing: the local matches stand in for page 1 and
            // take the normal way below.
            tiles = local.tiles;
            total = local.total;
        }
    }
    // Tiles, m_page and hasMore stay as they are, so the next scroll asks for the same page again.
    if (failed) {
        setLoading(false);
        emit pageLoaded();
        co_return;
    }
    m_tiles.append(tiles);
    // With a total of 95 and pages of 40, hasMore is true at 40 and 80 tiles and false at 95. A
    // total of 0 ends the paging.
    setHasMore(m_tiles.rowCount() < total);
    if (!tiles.isEmpty())
        ++m_page;
    // Loading ends after the tiles are in; the other way round, showEmpty would turn true for a
    // moment on a first page.
    setLoading(false);
    emit pageLoaded();
}

// ---- Chips

void MenuPickerState::tapChip(int index)
{
    if (m_closed)
        return;
    if (m_retail) {
        const QList<RetailVoucher> combos = m_pos.comboVouchers();
        if (index >= 0 && index < combos.size())
            launch(openComboPicker(combos[index]));
        return;
    }
    if (index == 0) {
        m_categoryId.reset();
    } else {
        // Chip i stands for category i - 1, so index 3 reads categories[2]. An index the present
        // menu no longer has is ignored before the chosen category is touched.
        const QList<Category> &categories = m_pos.categories();
        if (index - 1 >= categories.size() || index < 0)
            return;
        m_categoryId = categories[index - 1].id;
    }
    emit chipsChanged();
    // A tap loads directly, without the debouncer's delay.
    refresh();
}

// Reads the stock in one request of up to 2000 rows, keeps the SKUs the voucher accepts, lets the
// cashier choose, then applies the combo and saves the order. A failed read counts as having no
// stock and ends in the same toast.
QCoro::Task<> MenuPickerState::openComboPicker(RetailVoucher voucher)
{
    const QPointer<MenuPickerState> self(this);
    QList<Sku> skus;
    try {
        RetailSkuPageQuery q;
        q.channel = QStringLiteral("fnb_retail");
        auto loading = m_api.retail().getSkusPaginated(2000, 1, q);
        const Json reply = co_await loading;
        const Json &items = at(reply, "items");
        if (items.is_array()) {
            for (const Json &row : items) {
                if (row.is_object())
                    skus.append(Sku::fromJson(row));
            }
        }
    } catch (const std::exception &) {
        skus.clear();
    }
    if (!self || m_closed)
        co_return;
    const QList<Sku> eligible = comboEligibleSkus(voucher, skus);
    if (eligible.isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Combo chưa có sản phẩm phù hợp trong kho")), true);
        co_return;
    }
    auto asking = m_shell.dialogs().ask(
        ComboPickerDialogState::request(voucher, eligible, std::nullopt, 1, m_session.serverUrl()));
    const std::optional<QVariantMap> result = co_await asking;
    // The dialog can stay open while the picker goes away, so both are tested again; no result
    // means it was dismissed.
    if (!self || m_closed || !result)
        co_return;
    const auto picks = ComboPickerDialogState::picksOf(*result, eligible);
    m_pos.applyCombo(voucher, picks, result->value(QStringLiteral("count")).toInt());
    std::exception_ptr error;
    try {
        auto saving = m_pos.submitOrder();
        co_await saving;
    } catch (const std::exception &) {
        error = std::current_exception();
    }
    // Only `self` is tested, not m_closed: a failed save is still reported after the picker has
    // closed. Nothing here takes the combo out of the cart again.
    if (error && self)
        m_shell.messenger().toast(
            t(QStringLiteral("Không lưu được đơn: %1")).arg(menuPickerCleanError(menuPickerErrorText(error))), true);
}

// ---- Adding

void MenuPickerState::pick(int row)
{
    const MenuItem *item = m_tiles.at(row);
    if (!item || !item->available || m_closed)
        return;
    // addMenuItem takes the item by value, so a refresh that replaces the tile while the option
    // dialog is open does not affect it.
    launch(addMenuItem(*item));
}

QCoro::Task<bool> MenuPickerState::saveDraftOrder()
{
    const QPointer<MenuPickerState> self(this);
    std::exception_ptr error;
    try {
        auto saving = m_pos.submitOrder();
        co_await saving;
    } catch (const std::exception &) {
        error = std::current_exception();
    }
    if (!error)
        co_return true;
    if (self) {
        m_shell.messenger().toast(
            t(QStringLiteral("Không lưu được đơn: %1")).arg(menuPickerCleanError(menuPickerErrorText(error))), true);
    }
    co_return false;
}

// Without modifiers the item goes into the cart here and the order is saved. With modifiers this
// method adds nothing itself: the dialog receives m_pos and the save callback, and a dismissed
// dialog gives false.
QCoro::Task<bool> MenuPickerState::addMenuItem(MenuItem item)
{
    if (item.modifiers.isEmpty()) {
        m_pos.addToCart(item, {}, QString());
        auto saving = saveDraftOrder();
        const bool saved = co_await saving;
        co_return saved;
    }
    const QPointer<MenuPickerState> self(this);
    // The dialog keeps this callback, so it holds a QPointer instead of `this`. A coroutine
    // lambda's captures live in the closure, not in the coroutine frame, so `self` is not used
    // after the co_await.
    MenuOptionDialogState::Save save = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto saving = self->saveDraftOrder();
        const bool saved = co_await saving;
        co_return saved;
    };
    auto asking = m_shell.dialogs().ask(MenuOptionDialogState::request(m_pos, item, save));
    const std::optional<bool> result = co_await asking;
    co_return result.value_or(false);
}

void MenuPickerState::submitSearch()
{
    if (m_retail && !m_closed)
        launch(submitRetailSearch());
}

// Enter looks first among the loaded tiles, by code and name, and asks for a barcode only when
// none fits. It does not wait for the debouncer, so the tiles may still belong to an earlier text.
QCoro::Task<> MenuPickerState::submitRetailSearch()
{
    const QString text = m_query;
    const QString folded = foldSearch(text);
    if (folded.isEmpty())
        co_return;
    const auto candidate = searchSubmitCandidate(m_tiles.items(), folded, [](const MenuItem &m) {
        return QStringList{m.code, m.name};
    });
    if (!candidate) {
        auto looking = tryBarcodeAdd(text);
        co_await looking;
        co_return;
    }
    const QPointer<MenuPickerState> self(this);
    auto adding = addMenuItem(*candidate);
    co_await adding;
    // The result of addMenuItem is not looked at: the field is also cleared after a failed save or
    // a dismissed dialog.
    if (self && !m_closed)
        afterEnterAdd();
}

// Looks the text up as a barcode, trimmed but not folded. Only an object with a non-empty id
// counts as found; a failed request or a price that skuTile rejects ends like an unknown code.
QCoro::Task<> MenuPickerState::tryBarcodeAdd(QString text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        co_return;
    const QPointer<MenuPickerState> self(this);
    std::optional<MenuItem> tile;
    try {
        auto looking = m_api.retail().getSkuByBarcode(code, QStringLiteral("fnb_retail"));
        const std::optional<Json> reply = co_await looking;
        if (reply && reply->is_object() && !retailS(at(*reply, "id")).isEmpty())
            tile = MenuPickerRules::skuTile(*reply);
    } catch (const std::exception &) {
        tile.reset();
    }
    if (!self || m_closed)
        co_return;
    if (!tile) {
        // Nothing found: no message; the text stays for the cashier to correct.
        emit focusSearchRequested();
        co_return;
    }
    auto adding = addMenuItem(*tile);
    co_await adding;
    if (self && !m_closed)
        afterEnterAdd();
}

// Prepares for the next scan. A pending search is cancelled first, as it would reload the page a
// second time, and m_query is cleared directly because setQuery would start the debouncer again.
void MenuPickerState::afterEnterAdd()
{
    m_debouncer.cancelAll();
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    refresh();
    emit focusSearchRequested();
}

void MenuPickerState::back()
{
    if (!m_closed)
        emit closeRequested();
}
