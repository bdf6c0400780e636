/*
 * Runs the product links section: a stock tab and a listings tab, each filled by load(), and the
 * actions that link, unlink or sync. Tab, filter and search changes store their value and launch
 * load(), whose reply goes into kept JSON rows that fillRows() turns into the two models. Actions
 * run one at a time behind m_acting, send through request keys that survive a lost reply, and
 * mostly end in a toast and a new load. Every coroutine holds a slot ticket and checks it after
 * waiting, because close() or a newer run may have overtaken it.
 */
#include "online_links_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_links_rules.h"
#include "online_shared.h"
#include "online_sku_picker_dialog_state.h"
#include "services/api/online_api.h"
#include "services/save_guard.h"
#include "services/api/retail_api.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/debouncer.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>

namespace {

// The marketplace filter's entries after "Tất cả sàn", and the sync menu's.
const char *const kOnlineLinksFilterProviders[] = {"haravan", "shopee", "lazada", "tiktokshop", "tiki"};
// A shorter list than the filter's: haravan and tiki listings can be filtered, but the menu offers
// no sync for them.
const char *const kOnlineLinksSyncProviders[] = {"shopee", "lazada", "tiktokshop"};

constexpr QRgb kOnlineLinksStockRed = 0xFF6B6B;
constexpr QRgb kOnlineLinksStockGreen = 0x3FE08F;

QString onlineLinksStatusKey(int filter)
{
    // The filter numbers follow the chips and m_counts: 0 is everything and gives an empty text, 1
    // linked, 2 unlinked.
    return filter == 1 ? QStringLiteral("linked") : filter == 2 ? QStringLiteral("unlinked") : QString();
}

// "Tồn 3", whole units; below 1 is red.
QString onlineLinksStockText(const Json &stock)
{
    return t(QStringLiteral("Tồn")) + QLatin1Char(' ') + QString::number(oInt(stock));
}
// Judged on the number itself and not on the whole units shown: 0.5 is red, 1 is green.
QColor onlineLinksStockColor(const Json &stock) { return QColor(oNum(stock).toDouble() < 1 ? kOnlineLinksStockRed : kOnlineLinksStockGreen); }

QString onlineLinksFailure(const std::exception &e)
{
    // One handler for both kinds of failure: a server refusal shows the message it carried,
    // anything else the exception's own text.
    if (const auto *api = dynamic_cast<const ApiException *>(&e))
        return onlineFailureText(api->message);
    return onlineFailureText(QString::fromUtf8(e.what()));
}

} // namespace

OnlineLinksSectionState::OnlineLinksSectionState(ApiServiceOnlineApi &online, ApiServiceRetailApi &retail,
                                                 AppShell &shell, ServerUrl serverUrl, QObject *parent)
    : QObject(parent), m_online(online), m_retail(retail), m_shell(shell), m_serverUrl(std::move(serverUrl)),
      m_debouncer(std::make_unique<Debouncer>()),
      m_skus(new MapRowsModel({"name", "idLine", "priceText", "stockText", "stockColor"}, this)),
      m_listings(new MapRowsModel({"provider", "shopDomain", "linked", "title", "idLine", "image", "posImage",
                                   "posName", "posIdLine", "posPriceText", "posStockText", "posStockColor"},
                                  this))
{
    // The models hold finished texts, so after a language change they are made again from the kept
    // JSON, without a request; the signals refresh the properties that translate when read.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit tabChanged();
        emit filtersChanged();
        emit stockChanged();
        fillRows();
    });
}

OnlineLinksSectionState::~OnlineLinksSectionState()
{
    m_debouncer->dispose();
}

// The order of the checks decides what wins: loading hides an earlier error, and an error hides
// rows that are still kept. Only then does the tab choose between its rows and its empty view.
QString OnlineLinksSectionState::bodyView() const
{
    if (m_loading)
        return QStringLiteral("loading");
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    if (m_tab == 0)
        return m_skuRows.empty() ? QStringLiteral("stockEmpty") : QStringLiteral("stock");
    return m_listingRows.empty() ? QStringLiteral("linksEmpty") : QStringLiteral("links");
}

QStringList OnlineLinksSectionState::tabLabels() const
{
    return {t(QStringLiteral("Hàng trong kho")), t(QStringLiteral("Liên kết sàn"))};
}

QString OnlineLinksSectionState::searchHint() const
{
    return m_tab == 0 ? t(QStringLiteral("Tìm tên/SKU/mã vạch")) : t(QStringLiteral("Tìm tên/SKU/ID sàn"));
}

QVariantList OnlineLinksSectionState::statusChips() const
{
    const QString labels[] = {t(QStringLiteral("Tất cả")), t(QStringLiteral("Đã liên kết")),
                              t(QStringLiteral("Chưa liên kết"))};
    QVariantList out;
    for (int i = 0; i < 3; ++i) {
        // The loop index is at once the filter value chooseStatus() takes and the place in
        // m_counts, so the three labels must keep this order.
        out.append(QVariantMap{
            {QStringLiteral("label"), labels[i] + QStringLiteral(" (") + QString::number(m_counts[i]) + QLatin1Char(')')},
            {QStringLiteral("selected"), i == m_statusFilter}});
    }
    return out;
}

QVariantList OnlineLinksSectionState::providerOptions() const
{
    QVariantList out{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("label"), t(QStringLiteral("Tất cả sàn"))}}};
    for (const char *key : kOnlineLinksFilterProviders) {
        out.append(QVariantMap{{QStringLiteral("value"), QLatin1String(key)},
                               {QStringLiteral("label"), providerMeta(QLatin1String(key)).name}});
    }
    return out;
}

int OnlineLinksSectionState::providerIndex() const
{
    for (int i = 0; i < int(std::size(kOnlineLinksFilterProviders)); ++i) {
        // One is added because providerOptions() puts "Tất cả sàn" first: shopee, at 1 in the
        // array, is entry 2. An empty or unknown provider falls back to entry 0.
        if (m_provider == QLatin1String(kOnlineLinksFilterProviders[i]))
            return i + 1;
    }
    return 0;
}

QString OnlineLinksSectionState::stockHeader() const
{
    return t(QStringLiteral("Hàng trong kho bán online")) + QStringLiteral(": ") + QString::number(m_stockTotal)
        + QStringLiteral(" — ") + t(QStringLiteral("đơn online trừ trực tiếp tồn kho này"));
}

QVariantList OnlineLinksSectionState::syncOptions() const
{
    QVariantList out;
    for (const char *key : kOnlineLinksSyncProviders) {
        const ProviderMeta meta = providerMeta(QLatin1String(key));
        out.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                               {QStringLiteral("label"), t(QStringLiteral("Đồng bộ")) + QLatin1Char(' ') + meta.name},
                               {QStringLiteral("icon"), meta.icon},
                               {QStringLiteral("color"), QColor(meta.color)}});
    }
    return out;
}

// Starts the section from nothing each time it is shown: first tab, no search, no filters, no
// rows. The models are emptied before the load starts, so rows of the last visit do not come back.
void OnlineLinksSectionState::open()
{
    m_open = true;
    m_debouncer->cancelAll();
    m_tab = 0;
    m_typed.clear();
    m_search.clear();
    m_statusFilter = 0;
    m_provider.clear();
    m_skuRows = Json::array();
    m_stockTotal = 0;
    m_listingRows = Json::array();
    m_counts[0] = m_counts[1] = m_counts[2] = 0;
    m_error.clear();
    // An action overtaken by close() returns without clearing these flags, as its ticket is dead.
    // Without the reset here the buttons would stay blocked on the next visit.
    m_acting = false;
    setBusy(false);
    fillRows();
    emit tabChanged();
    emit typedTextChanged();
    emit filtersChanged();
    emit stockChanged();
    launch(load());
}

// Cancelling the slots makes the tickets of waiting coroutines false, so a late reply changes no
// rows and shows no toast. The rows themselves stay until open() clears them.
void OnlineLinksSectionState::close()
{
    m_open = false;
    m_debouncer->cancelAll();
    m_loadSlot.cancel();
    m_actionSlot.cancel();
}

void OnlineLinksSectionState::setSearchDebouncer(std::unique_ptr<Debouncer> debouncer)
{
    // The old debouncer is disposed of first, so a search still waiting in it is dropped rather
    // than applied after the exchange.
    m_debouncer->dispose();
    m_debouncer = std::move(debouncer);
}

// Choosing the current tab does nothing. The search text is kept across the change, so the other
// tab loads with the same words.
void OnlineLinksSectionState::selectTab(int tab)
{
    if (!m_open || (tab != 0 && tab != 1) || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    launch(load());
}

void OnlineLinksSectionState::editSearch(const QString &text)
{
    if (!m_open)
        return;
    // The typed text is kept as it is, blanks included, for the field; only the trimmed text goes
    // to the search.
    if (text != m_typed) {
        m_typed = text;
        emit typedTextChanged();
    }
    const QString trimmed = text.trimmed();
    // The call comes after a delay, by which time the section may be gone, hence the guarded
    // pointer instead of a plain this.
    const QPointer<OnlineLinksSectionState> self(this);
    m_debouncer->call([self, trimmed] {
        if (self)
            self->applySearch(trimmed);
    }, QStringLiteral("online-links-search"));
}

void OnlineLinksSectionState::applySearch(const QString &text)
{
    // Compared with the last applied search, so typing a letter and deleting it within the delay,
    // or adding a blank at the end, costs no load.
    if (!m_open || text == m_search)
        return;
    m_search = text;
    launch(load());
}

void OnlineLinksSectionState::chooseStatus(int filter)
{
    if (!m_open || filter < 0 || filter > 2)
        return;
    // The selected chip tapped again loads again.
    m_statusFilter = filter;
    emit filtersChanged();
    launch(load());
}

void OnlineLinksSectionState::chooseProvider(const QString &provider)
{
    if (!m_open)
        return;
    m_provider = provider;
    emit filtersChanged();
    launch(load());
}

void OnlineLinksSectionState::reload()
{
    if (m_open)
        launch(load());
}

void OnlineLinksSectionState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

const Json *OnlineLinksSectionState::listingAt(int row) const
{
    // Rows count only on the listings tab; on the stock tab or out of range the answer is null.
    // The pointer is good only until m_listingRows is replaced, which is why the actions hand
    // their coroutine a copy of the listing.
    if (m_tab != 1 || row < 0 || row >= int(m_listingRows.size()))
        return nullptr;
    return &m_listingRows[std::size_t(row)];
}

void OnlineLinksSectionState::autoLink(int row)
{
    const Json *listing = listingAt(row);
    // Both flags are needed: m_busy is also what the view is told, while m_acting alone covers a
    // manual link or an unlink, where a dialog may be open and busy stays false.
    if (!m_open || m_busy || m_acting || !listing)
        return;
    launch(runAutoLink(*listing));
}

void OnlineLinksSectionState::manualLink(int row)
{
    const Json *listing = listingAt(row);
    if (!m_open || m_busy || m_acting || !listing)
        return;
    launch(runManualLink(*listing));
}

void OnlineLinksSectionState::unlink(int row)
{
    const Json *listing = listingAt(row);
    if (!m_open || m_busy || m_acting || !listing)
        return;
    launch(runUnlink(*listing));
}

void OnlineLinksSectionState::syncProducts(const QString &provider)
{
    if (!m_open || m_busy || m_acting)
        return;
    launch(runSync(provider));
}

// Rebuilds both models from the kept JSON, whichever tab is shown, then announces the body view.
// It must therefore run after the rows, the error and the loading flag have their new values.
void OnlineLinksSectionState::fillRows()
{
    QList<QVariantMap> skuRows;
    for (const Json &sku : m_skuRows) {
        // A SKU without a barcode gets no separator: "SKU 12" alone, or "SKU 12 · 893" with one.
        const QString barcode = oStr(at(sku, "barcode"));
        skuRows.append(QVariantMap{
            {QStringLiteral("name"), oStr(at(sku, "name"))},
            {QStringLiteral("idLine"), QStringLiteral("SKU ") + oStr(at(sku, "id"))
                                           + (barcode.isEmpty() ? QString() : QStringLiteral(" · ") + barcode)},
            {QStringLiteral("priceText"), Fmt::money(oNum(at(sku, "price")).toDouble())},
            {QStringLiteral("stockText"), onlineLinksStockText(at(sku, "stock"))},
            {QStringLiteral("stockColor"), onlineLinksStockColor(at(sku, "stock"))},
        });
    }
    m_skus->replaceAll(std::move(skuRows));

    // Read at each fill, so pictures follow the server address of the moment. With no address
    // function the prefix is empty, and relative picture values stay without a host.
    const QString server = m_serverUrl ? m_serverUrl() : QString();
    QList<QVariantMap> listingRows;
    for (const Json &row : m_listingRows) {
        const Json pos = oMap(at(row, "pos"));
        const QString name = oStr(at(row, "external_name"));
        const QString sku = oStr(at(row, "external_sku"));
        const QString code = oStr(at(pos, "code"));
        listingRows.append(QVariantMap{
            {QStringLiteral("provider"), oStr(at(row, "provider"))},
            {QStringLiteral("shopDomain"), oStr(at(row, "shop_domain"))},
            {QStringLiteral("linked"), OnlineLinksRules::isLinked(row)},
            {QStringLiteral("title"), name.isEmpty() ? t(QStringLiteral("(Không có tên listing)")) : name},
            {QStringLiteral("idLine"), QStringLiteral("ID: ") + oStr(at(row, "external_product_id"))
                                           + (sku.isEmpty() ? QString() : QStringLiteral("  ·  SKU: ") + sku)},
            {QStringLiteral("image"), OnlineLinksRules::imageUrl(server, oStr(at(row, "external_image")))},
            {QStringLiteral("posImage"), OnlineLinksRules::imageUrl(server, oStr(at(pos, "image")))},
            {QStringLiteral("posName"), oStr(at(pos, "name"))},
            {QStringLiteral("posIdLine"), QStringLiteral("SKU ") + oStr(at(pos, "sku_id"))
                                              + (code.isEmpty() ? QString() : QStringLiteral(" · ") + code)},
            {QStringLiteral("posPriceText"), Fmt::money(oNum(at(pos, "price")).toDouble())},
            {QStringLiteral("posStockText"), onlineLinksStockText(at(pos, "stock"))},
            {QStringLiteral("posStockColor"), onlineLinksStockColor(at(pos, "stock"))},
        });
    }
    m_listings->replaceAll(std::move(listingRows));
    emit bodyViewChanged();
}

QCoro::Task<> OnlineLinksSectionState::load()
{
    // A newer load (tab, filter, search) makes this one's reply stale: it is dropped.
    const auto ticket = m_loadSlot.begin(this);
    // Fixed before the wait, so that the request sent and the place its rows are stored are
    // decided by the same tab.
    const int tab = m_tab;
    m_loading = true;
    m_status = LoadStatus::Loading;
    emit statusChanged();
    emit bodyViewChanged();
    // The rows are taken out of the reply where it was decoded.
    struct Taken {
        Json rows = Json::array();
        qint64 total = 0;
        Json counts = Json::object();
    };
    // Shared with the callback below, which fills it while this coroutine waits; whichever of the
    // two lets go last frees it.
    auto taken = std::make_shared<Taken>();
    QString failure;
    bool failed = false;
    try {
        if (tab == 0) {
            RetailSkuPageQuery query;
            query.q = m_search;
            MapTake take = [taken](Json &&reply) {
                // The total is read first, because the next step moves the rows out of the reply.
                taken->total = oInt(at(reply, "total"));
                taken->rows = OnlineLinksRules::skuRowsOf(std::move(reply));
            };
            auto reading = m_retail.readSkusPaginated(OnlineLinksRules::kListLimit, 1, query, std::move(take));
            co_await reading;
        } else {
            MapTake take = [taken](Json &&reply) {
                taken->rows = oListUnder(reply, "rows");
                taken->counts = oMap(at(reply, "counts"));
            };
            // Provider, search and status go to the server together; the status is sent as its
            // key, so filter 2 becomes "unlinked".
            auto reading = m_online.readOnlineProductMappings(m_provider, m_search, onlineLinksStatusKey(m_statusFilter),
                                                              std::move(take));
            co_await reading;
        }
    } catch (const std::exception &e) {
        // Only noted here: the failure of a stale load must be dropped just like its reply, and
        // that is decided below, once for both.
        failed = true;
        failure = onlineLinksFailure(e);
    }
    // An overtaken load leaves m_loading alone, since the flag now belongs to the newer load;
    // clearing it would show the old rows as if they were the answer. The rows it took are
    // discarded away from this thread.
    if (!ticket || !m_open) {
        freeOffThread(std::move(taken->rows));
        co_return;
    }
    m_loading = false;
    if (failed) {
        // The rows of the last successful load stay; the body shows the error in their place.
        m_error = failure;
        m_status = LoadStatus::Failed;
    } else {
        m_error.clear();
        m_status = LoadStatus::Ready;
        // Only the loaded tab's rows are exchanged; the other tab keeps its own until it is
        // selected and loaded again. The replaced rows are handed over to be freed elsewhere.
        if (tab == 0) {
            freeOffThread(std::exchange(m_skuRows, std::move(taken->rows)));
            m_stockTotal = taken->total;
            emit stockChanged();
        } else {
            freeOffThread(std::exchange(m_listingRows, std::move(taken->rows)));
            const Json &counts = taken->counts;
            // The chip numbers are the server's and not a count of the rows received, so they can
            // be larger than the list below them.
            m_counts[0] = oInt(at(counts, "all"));
            m_counts[1] = oInt(at(counts, "linked"));
            m_counts[2] = oInt(at(counts, "unlinked"));
            emit filtersChanged();
        }
    }
    // Last, because it emits bodyViewChanged, and bodyView() reads the loading flag, the error and
    // the rows set above.
    fillRows();
    emit statusChanged();
}

namespace {

// The four texts that name a listing to the server.
struct OnlineListingKey
{
    // A listing is the same only if all four match: one product id may occur in two shops, or with
    // several variants.
    QString provider, shop, productId, variantId;
    explicit OnlineListingKey(const Json &row)
        : provider(oStr(at(row, "provider"))), shop(oStr(at(row, "shop_domain"))),
          productId(oStr(at(row, "external_product_id"))), variantId(oStr(at(row, "external_variant_id")))
    {
    }
    bool operator==(const OnlineListingKey &other) const
    {
        return provider == other.provider && shop == other.shop && productId == other.productId
            && variantId == other.variantId;
    }
    // One text for the whole key, such as "shopee|shop1|77|5", used to tell the targets of writes
    // apart.
    QString place() const { return provider + QLatin1Char('|') + shop + QLatin1Char('|') + productId + QLatin1Char('|') + variantId; }
};

bool onlineListingLinked(const Json &row) { return oStr(at(row, "mapping_status")) == u"catalog_linked"; }

// What a link, an automatic link or an unlink came to.
struct OnlineLinkWrite
{
    Json reply;
    bool alreadyDone = false; // an earlier press whose reply was lost had made it: nothing more was sent
};

// One write of a listing's link ("link" with a SKU, "auto", "unlink"), carrying the version the listing
// was read at, under the section's key: after a lost reply the next press first repeats that one and
// then goes on from the listing as it left it.
QCoro::Task<OnlineLinkWrite> onlineSendLink(std::shared_ptr<RequestKey> key, ApiServiceOnlineApi *api, Json listing,
                                            QString kind, QString skuId)
{
    // Taken from the listing as it was when pressed; a list reloaded during the wait does not
    // change what is sent.
    const OnlineListingKey id(listing);
    KeyedWrite now;
    now.body = Json::object();
    now.body["provider"] = sstr(id.provider);
    now.body["shop_domain"] = sstr(id.shop);
    now.body["external_product_id"] = sstr(id.productId);
    now.body["external_variant_id"] = sstr(id.variantId);
    // Only "link" carries a SKU; "auto" leaves the choice to the server and "unlink" needs none.
    if (kind == u"link")
        now.body["sku_id"] = sstr(skuId);
    now.body["version"] = at(listing, "version");
    // The SKU and the version are read from the body passed in, not from the captured values, so a
    // repeated or rebased write sends what its own body says.
    now.send = [api, id, kind](Json body, QString requestKey) {
        if (kind == u"link")
            return api->linkOnlineProduct(id.productId, id.variantId, id.provider, id.shop, jsonText(at(body, "sku_id")),
                                          at(body, "version"), requestKey);
        if (kind == u"auto")
            return api->autoLinkOnlineProduct(id.productId, id.variantId, id.provider, id.shop, at(body, "version"),
                                              requestKey);
        return api->unlinkOnlineProduct(id.productId, id.variantId, id.provider, id.shop, at(body, "version"), requestKey);
    };
    // The target names the action and the listing, such as "link|shopee|shop1|77|5", but not the
    // SKU: choosing another SKU for the same listing changes the body and not the target.
    now.to = kind + QLatin1Char('|') + id.place();
    OnlineLinkWrite out;
    // Copied before the write takes the original by move, because the rebase below may need it
    // afterwards.
    const KeyedWrite asPressed = now;
    // Decides what is left to send once an earlier write's reply is known. It sets out through a
    // reference, which holds because out lives in this coroutine while it waits for the write.
    const RequestKey::Rebase rebase = [asPressed, id, kind, skuId, &out](const Json &,
                                                                         const Json &earlierReply) -> std::optional<KeyedWrite> {
        const Json row = oMap(at(earlierReply, "row"));
        // The earlier write concerned another listing, or its reply holds no row: it says nothing
        // about this one, so the press goes out unchanged with the version it was read at.
        if (row.empty() || !(OnlineListingKey(row) == id))
            return asPressed;
        // Whether the listing already stands as this press wants it. For "link" the SKU must be
        // the same too: if the earlier press linked SKU 12 and this one chose 15, the work is not
        // done.
        const bool made = kind == u"link"     ? oStr(at(oMap(at(row, "pos")), "sku_id")) == skuId
                        : kind == u"auto" ? onlineListingLinked(row)
                                              : !onlineListingLinked(row);
        if (made) {
            out.alreadyDone = true;
            return std::nullopt;
        }
        KeyedWrite next = asPressed;
        // Goes on from the version the earlier write left. If the listing was read at 4 and that
        // write made it 5, sending 4 again would look like a change from another device.
        next.body["version"] = at(row, "version");
        return next;
    };
    auto writing = key->write(std::move(now), rebase);
    WriteOutcome written = co_await writing;
    out.reply = std::move(written.reply);
    co_return out;
}

// Another device changed the listing since it was read: how it stands now, in words.
QString onlineListingChangedText(const Json &current)
{
    QString text = t(QStringLiteral("Listing vừa được thay đổi ở máy khác"));
    // The linked SKU is named, as in “Áo thun (SKU 12)”, or by its id alone when it has no name.
    // When the server sent no current listing, neither state is claimed and only the reload is
    // told.
    if (onlineListingLinked(current)) {
        const Json pos = oMap(at(current, "pos"));
        const QString name = oStr(at(pos, "name"));
        const QString sku = oStr(at(pos, "sku_id"));
        text += QStringLiteral(": ") + t(QStringLiteral("đang liên kết với “%1”")).arg(name.isEmpty() ? sku : name + QStringLiteral(" (SKU ") + sku + QLatin1Char(')'));
    } else if (!current.empty()) {
        text += QStringLiteral(": ") + t(QStringLiteral("chưa liên kết"));
    }
    return text + QStringLiteral(". ") + t(QStringLiteral("Đã tải lại danh sách."));
}

} // namespace

// Tells three failures apart. After an unknown outcome or a stale version the list on screen may
// be wrong, so it is loaded again; any other failure shows its text and leaves the list as it is.
void OnlineLinksSectionState::linkFailed(const std::exception &e)
{
    const auto *api = dynamic_cast<const ApiException *>(&e);
    if (api && outcomeUnknown(*api)) {
        // The reply was lost: the list as the server has it; the next press repeats that one first.
        m_shell.messenger().toast(t(QStringLiteral("Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại danh sách. Bấm lại: yêu cầu đã gửi sẽ không lặp lại.")),
                                  true);
        launch(load());
    } else if (api && isStaleSave(*api)) {
        m_shell.messenger().toast(onlineListingChangedText(oMap(api->current)), true);
        launch(load());
    } else {
        m_shell.messenger().toast(onlineLinksFailure(e), true);
    }
}

// Asks the server to find the SKU itself, and falls back to the picker when it finds none. Busy
// stays on through both steps, so no other action can start between the failed match and the
// manual choice.
QCoro::Task<> OnlineLinksSectionState::runAutoLink(Json listing)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    setBusy(true);
    // Outcomes are carried out of the handlers and judged after the ticket check, so a section
    // closed meanwhile shows nothing. ApiException is caught first because it is also a
    // std::exception; in the other order linkFailed() would not see a lost reply or a stale
    // version.
    std::optional<OnlineLinkWrite> written;
    std::optional<ApiException> apiFailure;
    std::optional<QString> otherFailure;
    try {
        auto linking = onlineSendLink(m_linkKey, &m_online, listing, QStringLiteral("auto"), QString());
        written = co_await linking;
    } catch (const ApiException &e) {
        apiFailure = e;
    } catch (const std::exception &e) {
        otherFailure = onlineLinksFailure(e);
    }
    // Overtaken: the flags are left to whoever came after, and open() resets them in any case.
    if (!ticket)
        co_return;
    const Json reply = written ? written->reply : Json::object();
    const auto it = reply.find("matched");
    // Only a real boolean true counts as a match; a missing field or any other type leads to the
    // picker.
    const bool matched = it != reply.end() && it->is_boolean() && it->get<bool>();
    if (apiFailure) {
        linkFailed(*apiFailure);
    } else if (otherFailure) {
        // Once both failures are ruled out, written is sure to hold a value, so the branches after
        // this one may read it.
        m_shell.messenger().toast(*otherFailure, true);
    } else if (written->alreadyDone) {
        m_shell.messenger().toast(t(QStringLiteral("Listing đã được liên kết từ lần bấm trước")));
        launch(load());
    } else if (matched) {
        m_shell.messenger().toast(t(QStringLiteral("Đã tự động liên kết theo SKU/ID")));
        launch(load());
    } else {
        const QString reason = oStr(at(reply, "reason"));
        m_shell.messenger().toast(reason.isEmpty() ? t(QStringLiteral("Không tìm thấy SKU khớp")) : reason, true);
        // Still busy while the picker is open and the link is sent.
        auto picking = pickAndLink(listing, ticket);
        co_await picking;
        // The picker may have stayed open a long time; if the section was closed meanwhile, the
        // flags are no longer this run's to clear.
        if (!ticket)
            co_return;
    }
    m_acting = false;
    setBusy(false);
}

// Goes straight to the picker. Only m_acting is set, which blocks the other actions without
// showing the section as busy while staff choose.
QCoro::Task<> OnlineLinksSectionState::runManualLink(Json listing)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    auto picking = pickAndLink(std::move(listing), ticket);
    co_await picking;
    if (ticket)
        m_acting = false;
}

// Shared by the manual link and by the fallback of the automatic one. It takes the caller's ticket
// instead of beginning its own, since a new one in the same slot would make the caller's stale. It
// returns false if nothing was sent, and true once a write was tried, even if that write failed.
QCoro::Task<bool> OnlineLinksSectionState::pickAndLink(Json listing, RequestSlot::Ticket ticket)
{
    auto asking = m_shell.dialogs().ask(OnlineSkuPickerDialogState::request(m_retail, m_serverUrl));
    const std::optional<QVariantMap> sku = co_await asking;
    // A picker closed without a choice ends here, with the listing untouched and no toast.
    if (!ticket || !sku)
        co_return false;
    const QString skuId = oStr(at(fromVariant(*sku), "id"));
    std::optional<OnlineLinkWrite> written;
    std::optional<ApiException> apiFailure;
    std::optional<QString> otherFailure;
    try {
        // Uses the same key as the automatic link and the unlink, so a lost reply of any of the
        // three is settled before this link goes out.
        auto linking = onlineSendLink(m_linkKey, &m_online, listing, QStringLiteral("link"), skuId);
        written = co_await linking;
    } catch (const ApiException &e) {
        apiFailure = e;
    } catch (const std::exception &e) {
        otherFailure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return true;
    if (apiFailure) {
        linkFailed(*apiFailure);
    } else if (otherFailure) {
        m_shell.messenger().toast(*otherFailure, true);
    } else {
        m_shell.messenger().toast(written->alreadyDone ? t(QStringLiteral("Listing đã được liên kết từ lần bấm trước"))
                                                       : t(QStringLiteral("Đã liên kết hàng hóa")));
        launch(load());
    }
    co_return true;
}

// Asks first, then sends the unlink. The version sent is the one read before the question, so a
// change made elsewhere while the dialog was open comes back as a stale save and not as a silent
// overwrite.
QCoro::Task<> OnlineLinksSectionState::runUnlink(Json listing)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Hủy liên kết")),
        t(QStringLiteral("Bỏ liên kết listing này với SKU kho? Đơn của listing sẽ cần liên kết lại để trừ kho.")),
        t(QStringLiteral("Hủy liên kết")), t(QStringLiteral("Không")), true));
    const std::optional<bool> sure = co_await asking;
    if (!ticket)
        co_return;
    // A dismissed dialog and a plain "no" count alike. The flag must be cleared on this way out
    // too, or every later action would be refused until the section is opened again.
    if (!sure || !*sure) {
        m_acting = false;
        co_return;
    }
    std::optional<OnlineLinkWrite> written;
    std::optional<ApiException> apiFailure;
    std::optional<QString> otherFailure;
    try {
        auto unlinking = onlineSendLink(m_linkKey, &m_online, listing, QStringLiteral("unlink"), QString());
        written = co_await unlinking;
    } catch (const ApiException &e) {
        apiFailure = e;
    } catch (const std::exception &e) {
        otherFailure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return;
    // Cleared once, ahead of the branches, because the failure paths below return early.
    m_acting = false;
    if (apiFailure) {
        linkFailed(*apiFailure);
        co_return;
    }
    if (otherFailure) {
        m_shell.messenger().toast(*otherFailure, true);
        co_return;
    }
    m_shell.messenger().toast(written->alreadyDone ? t(QStringLiteral("Listing đã được hủy liên kết từ lần bấm trước"))
                                                   : t(QStringLiteral("Đã hủy liên kết")));
    launch(load());
}

QCoro::Task<> OnlineLinksSectionState::runSync(QString provider)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    setBusy(true);
    // One key per marketplace: a sync whose reply was lost is sent again under its key, pulling nothing twice.
    std::shared_ptr<RequestKey> &slot = m_syncKeys[provider];
    // The key is made at the first sync of a marketplace and kept, which is what lets a later
    // press repeat an unanswered one.
    if (!slot)
        slot = std::make_shared<RequestKey>(QStringLiteral("sync_"));
    // A copy crosses the wait, not the reference into the map: the map may gain an entry or be
    // destroyed before the reply comes.
    const std::shared_ptr<RequestKey> key = slot;
    std::optional<QString> failure;
    bool unknown = false;
    Json reply;
    try {
        ApiServiceOnlineApi *api = &m_online;
        KeyedWrite now;
        now.body = Json::object();
        // The marketplace is all a sync needs, so the body stays empty and is ignored; the request
        // key is what marks a repeat.
        now.send = [api, provider](Json, QString requestKey) { return api->syncOnlineProducts(provider, requestKey); };
        now.to = provider;
        // No rebase is given: unlike a link, a sync carries no version that an earlier reply could
        // move on.
        auto syncing = key->write(std::move(now), nullptr);
        WriteOutcome written = co_await syncing;
        reply = std::move(written.reply);
    } catch (const ApiException &e) {
        // Worked out inside the handler, while the exception still exists; only the flag and the
        // text are needed later.
        unknown = outcomeUnknown(e);
        failure = onlineLinksFailure(e);
    } catch (const std::exception &e) {
        failure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return;
    // Tested before the failure, because a lost reply sets both: its general error text would hide
    // that the sync may have run.
    if (unknown) {
        m_shell.messenger().toast(t(QStringLiteral("Chưa rõ đồng bộ đã chạy chưa: đã tải lại danh sách. Bấm lại sẽ gửi lại đúng yêu cầu này.")),
                                  true);
        launch(load());
    } else if (failure) {
        m_shell.messenger().toast(*failure, true);
    } else {
        // For a reply with "synced" at 12 this reads "Đã đồng bộ 12 sản phẩm từ", followed by the
        // marketplace's name.
        m_shell.messenger().toast(t(QStringLiteral("Đã đồng bộ")) + QLatin1Char(' ') + QString::number(oInt(at(reply, "synced")))
                                  + QLatin1Char(' ') + t(QStringLiteral("sản phẩm từ")) + QLatin1Char(' ')
                                  + providerMeta(provider).name);
        launch(load());
    }
    // Reached after success and failure alike, so a failed sync can be pressed again at once; the
    // reload launched above does not hold the buttons back.
    m_acting = false;
    setBusy(false);
}
