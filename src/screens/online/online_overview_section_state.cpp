/*
 * Turns one operations summary reply into the figures of a small dashboard. open() empties the
 * state and starts load(), which keeps the reply as raw JSON; the getters work out the tiles, the
 * connector state and the total from it on each read, in the language set at that moment. The
 * signals therefore only tell the page to read again. close() cancels the load slot, and load()
 * checks its ticket after the wait, before it stores anything.
 */
#include "online_overview_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_shared.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "ui/language.h"
#include "utils/fmt.h"

namespace {

struct OnlineTile
{
    const char *key; // the bucket counted
    const char16_t *label;
    QRgb color;
    const char *icon;
};

// The order here is the order on the page. The keys must equal the names in the reply's "buckets",
// since a key not found there shows as 0.
constexpr OnlineTile kOnlineTiles[] = {
    {"pending", u"Chờ xử lý", OnlineColors::amber, "pendingActions"},
    {"processed", u"Đã xử lý", OnlineColors::teal, "checkCircle"},
    {"shipping", u"Đang giao", OnlineColors::blue, "truck"},
    {"delivered", u"Đã giao", OnlineColors::green, "doneAll"},
    {"product_attention", u"Cần xử lý hàng hóa", OnlineColors::red, "linkOff"},
};

constexpr QRgb kConnectedGreen = 0x3FE08F;
constexpr QRgb kWaitingAmber = 0xFFC24D;

} // namespace

OnlineOverviewSectionState::OnlineOverviewSectionState(ApiServiceOnlineApi &api, Navigate onNavigate, QObject *parent)
    : QObject(parent), m_api(api), m_navigate(std::move(onNavigate))
{
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit summaryChanged();
    });
}

QString OnlineOverviewSectionState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được tổng quan (%1)")).arg(m_error);
}

QString OnlineOverviewSectionState::bodyView() const
{
    // Checked before the error because m_error keeps the last failure while a retry runs; the
    // other way round, the retry would show the old error instead of the spinner.
    if (m_loading)
        return QStringLiteral("loading");
    return m_error.isEmpty() ? QStringLiteral("content") : QStringLiteral("error");
}

QVariantList OnlineOverviewSectionState::tiles() const
{
    const Json buckets = oMap(at(m_summary, "buckets"));
    QVariantList out;
    for (const OnlineTile &tile : kOnlineTiles) {
        const auto it = buckets.find(tile.key);
        // A bucket the reply lacks counts as 0, so the board keeps its five tiles: {"pending": 12}
        // gives 12 and four zeros.
        const qint64 count = it == buckets.end() ? 0 : oInt(*it);
        out.append(QVariantMap{{QStringLiteral("key"), QLatin1String(tile.key)},
                               {QStringLiteral("label"), t(QString::fromUtf16(tile.label))},
                               {QStringLiteral("count"), Fmt::int0(double(count))},
                               {QStringLiteral("color"), QColor(tile.color)},
                               {QStringLiteral("icon"), QLatin1String(tile.icon)}});
    }
    return out;
}

bool OnlineOverviewSectionState::connected() const
{
    const Json haravan = oMap(at(oMap(at(m_summary, "capabilities")), "haravan"));
    const auto isTrue = [&haravan](const char *key) {
        const auto it = haravan.find(key);
        // The type is tested first because get<bool>() throws on a value that is not a boolean; a
        // missing key, 1 or "true" all count as not connected.
        return it != haravan.end() && it->is_boolean() && it->get<bool>();
    };
    return isTrue("active") || isTrue("inbound");
}

QString OnlineOverviewSectionState::connectorLabel() const
{
    return connected() ? QStringLiteral("Đã kết nối") : QStringLiteral("Chờ cấp quyền");
}

QColor OnlineOverviewSectionState::connectorColor() const
{
    return QColor(connected() ? kConnectedGreen : kWaitingAmber);
}

QString OnlineOverviewSectionState::totalText() const
{
    return t(QStringLiteral("Tổng đơn online")) + QStringLiteral(": ")
         + Fmt::int0(oNum(at(m_summary, "total")).toDouble());
}

void OnlineOverviewSectionState::open()
{
    m_open = true;
    m_summary = Json::object();
    m_error.clear();
    emit summaryChanged();
    emit textsChanged();
    launch(load());
}

void OnlineOverviewSectionState::close()
{
    // From here reload() does nothing until the next open(). A load cut off leaves m_loading true,
    // which the next load sets anyway.
    m_open = false;
    m_loadSlot.cancel();
}

void OnlineOverviewSectionState::reload()
{
    if (m_open)
        launch(load());
}

void OnlineOverviewSectionState::openOrders()
{
    if (m_navigate)
        m_navigate(QStringLiteral("orders"));
}

void OnlineOverviewSectionState::openChannels()
{
    if (m_navigate)
        m_navigate(QStringLiteral("channels"));
}

void OnlineOverviewSectionState::setLoading()
{
    m_loading = true;
    m_status = LoadStatus::Loading;
    emit statusChanged();
}

QCoro::Task<> OnlineOverviewSectionState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setLoading();
    Json reply;
    QString failure;
    bool failed = false;
    try {
        auto reading = m_api.getOnlineOperationsSummary();
        reply = co_await reading;
    } catch (const ApiException &e) {
        // Kept in locals until the ticket is checked, so a dropped load shows neither its data nor
        // its error.
        failed = true;
        failure = onlineFailureText(e.message);
    }
    if (!ticket)
        co_return;
    m_loading = false;
    if (failed) {
        // The last summary stays for the next try; the page shows the error in its place.
        m_error = failure;
        m_status = LoadStatus::Failed;
    } else {
        m_summary = oMap(reply);
        m_error.clear();
        m_status = LoadStatus::Ready;
        emit summaryChanged();
    }
    emit statusChanged();
    emit textsChanged();
}
