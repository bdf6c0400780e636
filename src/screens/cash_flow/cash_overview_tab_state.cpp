/*
 * Shows the cash summary for a chosen period as tiles, account rows and category bars.
 * choosePeriod() stores the period and reloads; fetch() asks for the summary from that period's
 * start and returns a function that stores it in m_summary and calls rebuild(). All figures are
 * derived from m_summary, while the titles take their wording from m_period, so a period or locale
 * change can be redrawn without waiting for a reply.
 */
#include "cash_overview_tab_state.h"

#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

namespace {

QVariantMap tileOf(const char *key, QString label, QString value, const char *tone, const char *icon)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), std::move(label)},
            {QStringLiteral("value"), std::move(value)}, {QStringLiteral("tone"), QString::fromLatin1(tone)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

} // namespace

CashOverviewTabState::CashOverviewTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent)
    : CashFlowTabState(shell, parent), m_api(api), m_accounts({"label", "amount", "incoming"}, this),
      m_categories({"label", "value", "maximum", "valueText"}, this)
{
    // The first call gives the view its tiles before any load. Later locale changes repeat it, and
    // the figuresChanged it emits also makes the view read periodLabels and the titles again.
    rebuild();
    connect(L10n::instance(), &L10n::localeChanged, this, &CashOverviewTabState::rebuild);
}

QStringList CashOverviewTabState::periodLabels() const
{
    // The order must follow Period (0, 1, 2), so that a position in this list is the value
    // choosePeriod() accepts.
    return {t(QStringLiteral("Hôm nay")), t(QStringLiteral("7 ngày")), t(QStringLiteral("30 ngày"))};
}

QString CashOverviewTabState::withPeriod(const QString &label) const
{
    // Translates the label itself, so callers pass the untranslated literal. For Week, "Tiền vào"
    // becomes "Tiền vào (7 ngày)" before translation.
    return t(label) + QStringLiteral(" (") + periodWord(m_period) + u')';
}

QString CashOverviewTabState::accountsTitle() const { return withPeriod(QStringLiteral("Tiền theo tài khoản")); }

QString CashOverviewTabState::categoriesTitle() const { return withPeriod(QStringLiteral("Chi theo danh mục")); }

bool CashOverviewTabState::bankNote() const
{
    const Json &v = at(m_summary, "bank_balance_needs_opening");
    // The type is tested first because get<bool>() throws on other types; anything but a true
    // boolean hides the note.
    return v.is_boolean() && v.get<bool>();
}

void CashOverviewTabState::choosePeriod(int period)
{
    // Rejects values outside the enum, for which periodStart() and periodWord() would quietly fall
    // back to today.
    if (period < Today || period > Month)
        return;
    if (period != m_period) {
        m_period = period;
        emit periodChanged();
        // Puts the new period into the titles at once; the amounts follow when the reload's reply
        // is stored.
        rebuild();
    }
    reload();
}

QCoro::Task<std::function<void()>> CashOverviewTabState::fetch()
{
    ApiServiceMoneyApi &api = m_api;
    // The start is taken at each load: a reload after midnight moves the window.
    const QString from = periodStart(m_period, m_clock ? m_clock() : QDateTime::currentDateTime());
    // Kept by value, since m_period can change during the await. If Week (1) is requested and
    // Month (2) chosen before the reply, 1 differs from 2 and m_summary stays as it is.
    const int period = m_period;
    auto reading = api.getCashFlow(from);
    Json summary = co_await reading;
    co_return [this, period, summary = std::move(summary)] {
        // A reply for another period than the one now chosen is not shown.
        if (period != m_period)
            return;
        m_summary = summary;
        rebuild();
    };
}

void CashOverviewTabState::rebuild()
{
    const Json &d = m_summary;
    const double net = n(at(d, "net_period"));
    const qint64 pending = whole(at(d, "exceptions_pending"));
    // The sign picks the tone of the net tile, with exactly 0 counted as "in". The pending tile is
    // "in" only below 1, so a single open item turns it to "out".
    m_tiles = {
        tileOf("cash", t(QStringLiteral("Tiền mặt hiện có")), Fmt::money(n(at(d, "cash_on_hand"))), "teal", "card"),
        tileOf("net", withPeriod(QStringLiteral("Net")), Fmt::money(net), net >= 0 ? "in" : "out", "bar-chart"),
        tileOf("in", withPeriod(QStringLiteral("Tiền vào")), Fmt::money(n(at(d, "inflow_period"))), "in", "arrow-in"),
        tileOf("out", withPeriod(QStringLiteral("Tiền ra")), Fmt::money(n(at(d, "outflow_period"))), "out", "arrow-out"),
        tileOf("payable", t(QStringLiteral("Nợ nhà cung cấp")), Fmt::money(n(at(d, "accounts_payable"))), "amber", "receipt"),
        tileOf("pending", t(QStringLiteral("Cần đối soát")),
               QString::number(pending) + u' ' + t(QStringLiteral("giao dịch")), pending < 1 ? "in" : "out", "alert"),
    };

    QList<QVariantMap> accounts;
    for (const Json &line : list(at(d, "by_account"))) {
        // Any direction other than "in", a missing one included, is shown as outgoing.
        const bool incoming = s(at(line, "direction")) == QLatin1String("in");
        accounts.append({{QStringLiteral("label"), accountLabel(s(at(line, "account")))},
                         {QStringLiteral("amount"), Fmt::money(n(at(line, "total")))},
                         {QStringLiteral("incoming"), incoming}});
    }
    m_accounts.replaceAll(std::move(accounts));

    const Json lines = at(d, "by_category_out");
    // One scale for all rows keeps the bars comparable: totals of 300 and 120 both get maximum
    // 300, filling 100% and 40%. It is computed from the same lines as the rows, so no value
    // exceeds it.
    const double scale = categoryScale(lines);
    QList<QVariantMap> categories;
    for (const Json &line : list(lines)) {
        const double total = n(at(line, "total"));
        categories.append({{QStringLiteral("label"), s(at(line, "category"))},
                           {QStringLiteral("value"), total},
                           {QStringLiteral("maximum"), scale},
                           {QStringLiteral("valueText"), Fmt::money(total)}});
    }
    m_categories.replaceAll(std::move(categories));
    // Emitted last, once the tiles and both models agree with m_summary.
    emit figuresChanged();
}
