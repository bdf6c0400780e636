/*
 * Loads the dashboard and the trends as a pair, keeps the parsed replies and derives from them
 * every text and row that QML shows. reload() and refreshTick() both lead to load(), which applies
 * the pair and then calls rebuild(), itself ending in rebuildTrend(). Because the parsed data is
 * kept, a change of language or trend range only derives the display values again, without a
 * request. A failed load leaves the earlier figures in place. The in-flight and ticked flags tie
 * refresh ticks to the running load.
 */
#include "dashboard_tab_state.h"

#include "api_client.h"
#include "dashboard_rules.h"
#include "l10n.h"
#include "models/management_models.h"
#include "services/api/management_api.h"
#include "services/launch.h"
#include "utils/fmt.h"

#include <QPointer>

namespace {

struct TrendRange
{
    const char *key;
    const char *label;
    const char *subtitle;
};

// The position in this table is the trend index used by trendLabels(), chooseTrend() and
// m_trendIndex; key picks the range out of the trends reply, while the two texts are sources for
// t().
const TrendRange kTrendRanges[] = {
    {"byDay", "Ngày", "7 ngày gần nhất"},
    {"byWeek", "Tuần", "8 tuần gần nhất"},
    {"byMonth", "Tháng", "12 tháng gần nhất"},
    {"byQuarter", "Quý", "8 quý gần nhất"},
    {"byYear", "Năm", "5 năm gần nhất"},
};
constexpr int kTrendCount = int(std::size(kTrendRanges));

// One load's two replies; the first failure in time is the one shown.
struct DashboardReplyPair
{
    Json dashboard, trends;
    std::optional<QString> failure;
};

// Holds the pair by shared pointer because into points inside it, so the target outlives the wait
// even if load() is gone. An ApiException ends here as a recorded failure, which lets load() await
// both replies without a try block of its own.
QCoro::Task<> readDashboardReply(QCoro::Task<Json> request, Json *into, std::shared_ptr<DashboardReplyPair> pair)
{
    try {
        Json value = co_await std::move(request);
        *into = std::move(value);
    } catch (const ApiException &e) {
        if (!pair->failure)
            pair->failure = e.message;
    }
}

QString dashboardFailure(QString message)
{
    // Cuts the first occurrence, 11 characters long, wherever it stands: "Exception: timeout"
    // becomes "timeout".
    const qsizetype at = message.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        message.remove(at, 11);
    return message;
}

QVariantMap barOf(double value, QString label, QString tooltip)
{
    // A value of 0 or less gets no text on its bar but keeps its tooltip.
    return {{QStringLiteral("value"), value},
            {QStringLiteral("valueLabel"), value > 0 ? Fmt::moneyShort(value) : QString()},
            {QStringLiteral("label"), std::move(label)},
            {QStringLiteral("tooltip"), std::move(tooltip)}};
}

QVariantList rowsOf(const QList<DashboardRules::BarRow> &rows)
{
    QVariantList out;
    for (const auto &r : rows) {
        out.append(QVariantMap{{QStringLiteral("label"), r.label},
                               {QStringLiteral("fraction"), r.fraction},
                               {QStringLiteral("color"), r.color},
                               {QStringLiteral("valueText"), r.valueText},
                               {QStringLiteral("muted"), r.muted}});
    }
    return out;
}

QVariantMap kpiOf(const QString &caption, QString value, const QString &tone = {})
{
    return {{QStringLiteral("caption"), t(caption)},
            {QStringLiteral("value"), std::move(value)},
            {QStringLiteral("tone"), tone}};
}

} // namespace

DashboardTabState::DashboardTabState(ApiServiceManagementApi &api, QObject *parent)
    : QObject(parent), m_api(api), m_topItems({"rank", "title", "qty", "revenue"}, this),
      m_lowStock({"name", "stockText", "critical"}, this)
{
    // viewChanged is needed as well because errorMessage() translates its lead when read, and
    // rebuild() does not announce it.
    connect(L10n::instance(), &L10n::localeChanged, this, [this] {
        rebuild();
        emit viewChanged();
    });
}

DashboardTabState::~DashboardTabState() = default;

bool DashboardTabState::hasData() const { return m_data != nullptr; }

QString DashboardTabState::view() const
{
    // m_loading starts out true, so a new state shows "loading" even before the first reload(). A
    // retry after a failed first load comes back here too.
    if (m_loading && !m_data)
        return QStringLiteral("loading");
    // Once figures exist, a later failure never replaces them with the error view; it shows only
    // through errorText and errorMessage.
    if (m_data || !m_error)
        return QStringLiteral("dashboard");
    return QStringLiteral("error");
}

QString DashboardTabState::errorMessage() const
{
    // The reason is the server's own text: only the lead is translated.
    return m_error ? t(QStringLiteral("Không tải được số liệu")) + QStringLiteral(" (") + *m_error + u')' : QString();
}

QStringList DashboardTabState::trendLabels() const
{
    QStringList labels;
    for (const auto &r : kTrendRanges)
        labels.append(t(QString::fromUtf8(r.label)));
    return labels;
}

QString DashboardTabState::trendSubtitle() const
{
    return t(QString::fromUtf8(kTrendRanges[m_trendIndex].subtitle));
}

void DashboardTabState::reload()
{
    // Does not wait for a running load: it starts a newer one, and the older reply is then dropped
    // by its ticket.
    launch(load(false));
}

void DashboardTabState::refreshTick()
{
    if (m_inFlight) {
        m_tickedMeanwhile = true;
        return;
    }
    launch(load(true));
}

void DashboardTabState::chooseTrend(int index)
{
    // Out-of-range values are refused because m_trendIndex indexes kTrendRanges unchecked
    // elsewhere.
    if (index < 0 || index >= kTrendCount || index == m_trendIndex)
        return;
    m_trendIndex = index;
    rebuildTrend();
}

int DashboardTabState::kpiColumns(double fullWidth) { return DashboardRules::kpiColumns(fullWidth); }

double DashboardTabState::kpiCardWidth(double fullWidth) { return DashboardRules::kpiCardWidth(fullWidth); }

bool DashboardTabState::twoColumns(double fullWidth) { return DashboardRules::twoColumns(fullWidth); }

void DashboardTabState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit viewChanged();
}

QCoro::Task<> DashboardTabState::load(bool silent)
{
    const auto ticket = m_loadSlot.begin(this);
    // The state can be destroyed while the replies are awaited, so no member may be touched after
    // a co_await until self has been checked.
    QPointer<DashboardTabState> self(this);
    m_inFlight = true;
    // Ticks noted before this point are covered by the requests about to be sent; only later ones
    // call for another load.
    m_tickedMeanwhile = false;
    ++m_loadsStarted;
    if (!silent)
        setLoading(true);

    // Both requests run at once.
    auto pair = std::make_shared<DashboardReplyPair>();
    // QCoro tasks start when called, not when awaited, so the second request is already under way
    // before the first co_await.
    auto dashboard = readDashboardReply(m_api.getDashboard(), &pair->dashboard, pair);
    auto trends = readDashboardReply(m_api.getDashboardTrends(), &pair->trends, pair);
    co_await std::move(dashboard);
    co_await std::move(trends);
    if (!self)
        co_return;
    if (!ticket) {
        // A newer load owns the figures; it clears the flag itself.
        emit loadFinished();
        co_return;
    }
    // Cleared before the end of the load, where refreshTick() would otherwise find it set and only
    // note the tick again. Three ticks during one load thus lead to a single further load.
    m_inFlight = false;
    // Remembered so that a silent reload with the same outcome does not emit viewChanged.
    const QString viewBefore = view();
    const QString errorBefore = errorText();
    const bool loadingBefore = m_loading;
    // One failed request discards the other's reply too, so figures and trends always come from
    // the same load.
    if (pair->failure) {
        m_error = dashboardFailure(*pair->failure);
    } else {
        m_data = std::make_unique<DashboardData>(DashboardData::fromJson(pair->dashboard));
        m_trends = std::make_unique<TrendsData>(TrendsData::fromJson(pair->trends));
        m_error.reset();
        rebuild();
    }
    m_loading = false;
    // Emitted after rebuild(), so the figures are ready when QML leaves the loading view.
    if (loadingBefore || view() != viewBefore || errorText() != errorBefore)
        emit viewChanged();
    emit loadFinished();
    // Events that came in meanwhile may concern figures this reply did not hold yet.
    if (m_tickedMeanwhile)
        refreshTick();
}

void DashboardTabState::rebuild()
{
    if (!m_data) {
        rebuildTrend();
        return;
    }
    const DashboardData &d = *m_data;
    // The full count goes into the card and the panel title, although the rows below stop at
    // kLowStockRowsShown.
    const qsizetype lowCount = d.lowStock.size();
    m_kpis = {
        kpiOf(QStringLiteral("Doanh thu ca hôm nay"), Fmt::money(d.revenue.toDouble())),
        kpiOf(QStringLiteral("Số bill"), Fmt::int0(double(d.bills))),
        kpiOf(QStringLiteral("Bill trung bình"), Fmt::money(d.avg.toDouble())),
        kpiOf(QStringLiteral("Đơn đang mở"), Fmt::int0(double(d.openOrders))),
        kpiOf(QStringLiteral("Cảnh báo kho"), Fmt::int0(double(lowCount)),
              lowCount > 0 ? QStringLiteral("bad") : QStringLiteral("good")),
    };
    m_windowNote = DashboardRules::windowNote(d.window);

    QList<QVariantMap> items;
    int rank = 0;
    for (const TopItem &item : d.topItems) {
        items.append({{QStringLiteral("rank"), ++rank},
                      {QStringLiteral("title"), item.emoji.isEmpty() ? item.name : item.emoji + u' ' + item.name},
                      {QStringLiteral("qty"), Fmt::int0(double(item.qty))},
                      {QStringLiteral("revenue"), Fmt::money(item.revenue.toDouble())}});
    }
    // Rows as they were are left alone: a reset would make every row anew.
    if (items != m_topItems.rows())
        m_topItems.replaceAll(std::move(items));

    m_hourBars.clear();
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    for (const int h : DashboardRules::hoursShown(d.window, now)) {
        const double v = d.byHour.value(h).toDouble();
        // The axis label is unpadded and the tooltip padded: hour 7 gives "7h" and "07:00 — ".
        const QString hh = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        m_hourBars.append(barOf(v, QString::number(h) + u'h', hh + QStringLiteral(":00 — ") + Fmt::money(v)));
    }

    m_paymentTitle = t(QStringLiteral("Phương thức thanh toán")) + QStringLiteral("  ")
                     + t(d.window.isShift() ? QStringLiteral("(Ca hôm nay)") : QStringLiteral("(Trong ngày)"));
    m_methodRows = rowsOf(DashboardRules::methodRows(d.methods));
    m_channelRows = rowsOf(DashboardRules::channelRows(d.byChannel));
    m_stationRows = rowsOf(DashboardRules::stationRows(d.stations));

    m_lowStockTitle = QStringLiteral("⚠️ ") + t(QStringLiteral("Cảnh báo tồn kho"))
                      + QStringLiteral(" (%1)").arg(lowCount);
    QList<QVariantMap> low;
    // QList::first(n) requires n to be within the size, hence the min for shorter lists.
    for (const LowStockItem &item : d.lowStock.first(std::min<qsizetype>(lowCount, DashboardRules::kLowStockRowsShown))) {
        low.append({{QStringLiteral("name"), item.name},
                    {QStringLiteral("stockText"), Fmt::int0(item.stock.toDouble()) + QStringLiteral(" / ")
                                                      + Fmt::int0(item.minStock.toDouble()) + u' ' + item.unit},
                    {QStringLiteral("critical"), item.stock.toDouble() <= 0}});
    }
    if (low != m_lowStock.rows())
        m_lowStock.replaceAll(std::move(low));
    emit figuresChanged();
    rebuildTrend();
}

void DashboardTabState::rebuildTrend()
{
    // Before the first successful load the list is empty, which yields zero figures and no bars.
    const QList<TrendPoint> points =
        m_trends ? m_trends->range(QString::fromLatin1(kTrendRanges[m_trendIndex].key)) : QList<TrendPoint>();
    const auto figures = DashboardRules::trendFigures(points);
    m_trendTotal = Fmt::money(figures.total);
    m_trendAverage = Fmt::moneyShort(figures.average);
    // A highest of 1 is the floor set by trendFigures(), so it is shown as 0.
    m_trendHighest = Fmt::moneyShort(figures.highest > 1 ? figures.highest : 0);
    m_trendBars.clear();
    for (const TrendPoint &p : points) {
        const double v = p.value.toDouble();
        m_trendBars.append(barOf(v, p.label, p.label + QStringLiteral(" — ") + Fmt::money(v)));
    }
    emit trendChanged();
}
