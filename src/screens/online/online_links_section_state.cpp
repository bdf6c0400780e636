#include "online_links_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_links_rules.h"
#include "online_shared.h"
#include "online_sku_picker_dialog_state.h"
#include "services/api/online_api.h"
#include "services/api/retail_api.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/launch.h"
#include "utils/debouncer.h"
#include "utils/fmt.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>

namespace {

// The marketplace filter's entries after "Tất cả sàn", and the sync menu's.
const char *const kOnlineLinksFilterProviders[] = {"haravan", "shopee", "lazada", "tiktokshop", "tiki"};
const char *const kOnlineLinksSyncProviders[] = {"shopee", "lazada", "tiktokshop"};

constexpr QRgb kOnlineLinksStockRed = 0xFF6B6B;
constexpr QRgb kOnlineLinksStockGreen = 0x3FE08F;

QString onlineLinksStatusKey(int filter)
{
    return filter == 1 ? QStringLiteral("linked") : filter == 2 ? QStringLiteral("unlinked") : QString();
}

// "Tồn 3", whole units; below 1 is red.
QString onlineLinksStockText(const Json &stock)
{
    return t(QStringLiteral("Tồn")) + QLatin1Char(' ') + QString::number(oInt(stock));
}
QColor onlineLinksStockColor(const Json &stock) { return QColor(oNum(stock).toDouble() < 1 ? kOnlineLinksStockRed : kOnlineLinksStockGreen); }

QString onlineLinksFailure(const std::exception &e)
{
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
    m_acting = false;
    setBusy(false);
    fillRows();
    emit tabChanged();
    emit typedTextChanged();
    emit filtersChanged();
    emit stockChanged();
    launch(load());
}

void OnlineLinksSectionState::close()
{
    m_open = false;
    m_debouncer->cancelAll();
    m_loadSlot.cancel();
    m_actionSlot.cancel();
}

void OnlineLinksSectionState::setSearchDebouncer(std::unique_ptr<Debouncer> debouncer)
{
    m_debouncer->dispose();
    m_debouncer = std::move(debouncer);
}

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
    if (text != m_typed) {
        m_typed = text;
        emit typedTextChanged();
    }
    const QString trimmed = text.trimmed();
    const QPointer<OnlineLinksSectionState> self(this);
    m_debouncer->call([self, trimmed] {
        if (self)
            self->applySearch(trimmed);
    }, QStringLiteral("online-links-search"));
}

void OnlineLinksSectionState::applySearch(const QString &text)
{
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
    if (m_tab != 1 || row < 0 || row >= int(m_listingRows.size()))
        return nullptr;
    return &m_listingRows[std::size_t(row)];
}

void OnlineLinksSectionState::autoLink(int row)
{
    const Json *listing = listingAt(row);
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

void OnlineLinksSectionState::fillRows()
{
    QList<QVariantMap> skuRows;
    for (const Json &sku : m_skuRows) {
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
    const int tab = m_tab;
    m_loading = true;
    m_status = LoadStatus::Loading;
    emit statusChanged();
    emit bodyViewChanged();
    Json reply;
    QString failure;
    bool failed = false;
    try {
        if (tab == 0) {
            RetailSkuPageQuery query;
            query.q = m_search;
            auto reading = m_retail.getSkusPaginated(OnlineLinksRules::kListLimit, 1, query);
            reply = co_await reading;
        } else {
            auto reading = m_online.getOnlineProductMappings(m_provider, m_search, onlineLinksStatusKey(m_statusFilter));
            reply = co_await reading;
        }
    } catch (const std::exception &e) {
        failed = true;
        failure = onlineLinksFailure(e);
    }
    if (!ticket || !m_open)
        co_return;
    m_loading = false;
    if (failed) {
        // The rows of the last successful load stay; the body shows the error in their place.
        m_error = failure;
        m_status = LoadStatus::Failed;
    } else {
        m_error.clear();
        m_status = LoadStatus::Ready;
        if (tab == 0) {
            m_skuRows = OnlineLinksRules::skuRowsOf(reply);
            m_stockTotal = oInt(at(reply, "total"));
            emit stockChanged();
        } else {
            m_listingRows = oList(at(reply, "rows"));
            const Json counts = oMap(at(reply, "counts"));
            m_counts[0] = oInt(at(counts, "all"));
            m_counts[1] = oInt(at(counts, "linked"));
            m_counts[2] = oInt(at(counts, "unlinked"));
            emit filtersChanged();
        }
    }
    fillRows();
    emit statusChanged();
}

namespace {

// The four texts that name a listing to the server.
struct OnlineListingKey
{
    QString provider, shop, productId, variantId;
    explicit OnlineListingKey(const Json &row)
        : provider(oStr(at(row, "provider"))), shop(oStr(at(row, "shop_domain"))),
          productId(oStr(at(row, "external_product_id"))), variantId(oStr(at(row, "external_variant_id")))
    {
    }
};

} // namespace

QCoro::Task<> OnlineLinksSectionState::runAutoLink(Json listing)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    setBusy(true);
    const OnlineListingKey key(listing);
    std::optional<QString> failure;
    bool matched = false;
    QString reason;
    try {
        auto linking = m_online.autoLinkOnlineProduct(key.productId, key.variantId, key.provider, key.shop);
        const Json reply = co_await linking;
        const auto it = reply.find("matched");
        matched = it != reply.end() && it->is_boolean() && it->get<bool>();
        reason = oStr(at(reply, "reason"));
    } catch (const std::exception &e) {
        failure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_shell.messenger().toast(*failure, true);
    } else if (matched) {
        m_shell.messenger().toast(t(QStringLiteral("Đã tự động liên kết theo SKU/ID")));
        launch(load());
    } else {
        m_shell.messenger().toast(reason.isEmpty() ? t(QStringLiteral("Không tìm thấy SKU khớp")) : reason, true);
        // Still busy while the picker is open and the link is sent.
        auto picking = pickAndLink(listing, ticket);
        co_await picking;
        if (!ticket)
            co_return;
    }
    m_acting = false;
    setBusy(false);
}

QCoro::Task<> OnlineLinksSectionState::runManualLink(Json listing)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    auto picking = pickAndLink(std::move(listing), ticket);
    co_await picking;
    if (ticket)
        m_acting = false;
}

QCoro::Task<bool> OnlineLinksSectionState::pickAndLink(Json listing, RequestSlot::Ticket ticket)
{
    auto asking = m_shell.dialogs().ask(OnlineSkuPickerDialogState::request(m_retail, m_serverUrl));
    const std::optional<QVariantMap> sku = co_await asking;
    if (!ticket || !sku)
        co_return false;
    const QString skuId = oStr(at(fromVariant(*sku), "id"));
    const OnlineListingKey key(listing);
    std::optional<QString> failure;
    try {
        auto linking = m_online.linkOnlineProduct(key.productId, key.variantId, key.provider, key.shop, skuId);
        co_await linking;
    } catch (const std::exception &e) {
        failure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return true;
    if (failure) {
        m_shell.messenger().toast(*failure, true);
    } else {
        m_shell.messenger().toast(t(QStringLiteral("Đã liên kết hàng hóa")));
        launch(load());
    }
    co_return true;
}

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
    if (!sure || !*sure) {
        m_acting = false;
        co_return;
    }
    const OnlineListingKey key(listing);
    std::optional<QString> failure;
    try {
        auto unlinking = m_online.unlinkOnlineProduct(key.productId, key.variantId, key.provider, key.shop);
        co_await unlinking;
    } catch (const std::exception &e) {
        failure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return;
    m_acting = false;
    if (failure) {
        m_shell.messenger().toast(*failure, true);
        co_return;
    }
    m_shell.messenger().toast(t(QStringLiteral("Đã hủy liên kết")));
    launch(load());
}

QCoro::Task<> OnlineLinksSectionState::runSync(QString provider)
{
    const auto ticket = m_actionSlot.begin(this);
    m_acting = true;
    setBusy(true);
    std::optional<QString> failure;
    Json reply;
    try {
        auto syncing = m_online.syncOnlineProducts(provider);
        reply = co_await syncing;
    } catch (const std::exception &e) {
        failure = onlineLinksFailure(e);
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_shell.messenger().toast(*failure, true);
    } else {
        m_shell.messenger().toast(t(QStringLiteral("Đã đồng bộ")) + QLatin1Char(' ') + QString::number(oInt(at(reply, "synced")))
                                  + QLatin1Char(' ') + t(QStringLiteral("sản phẩm từ")) + QLatin1Char(' ')
                                  + providerMeta(provider).name);
        launch(load());
    }
    m_acting = false;
    setBusy(false);
}
