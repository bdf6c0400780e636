/*
 * Loads the cash forecast and the recurring obligations, turns them into display-ready cards and
 * rows, and runs the add, edit and delete actions on the obligations. fetch() returns a function
 * that stores both replies and calls rebuild(), which derives the shown figures from the stored
 * JSON. Row numbers from the view index m_list, so the model's rows must stay in its order. Dialog
 * and delete each have their own slot and busy flag, and both end in reload() when the stored list
 * may be out of date.
 */
#include "cash_forecast_tab_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "obligation_dialog_state.h"
#include "services/api/money_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

namespace {

QVariantMap lineOf(QString label, double value, const char *tone, bool indent = false)
{
    return {{QStringLiteral("label"), std::move(label)}, {QStringLiteral("value"), Fmt::money(value)},
            {QStringLiteral("tone"), QString::fromLatin1(tone)}, {QStringLiteral("indent"), indent}};
}

} // namespace

CashForecastTabState::CashForecastTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent)
    : CashFlowTabState(shell, parent), m_api(api), m_obligations({"name", "subtitle", "amount"}, this)
{
    // Fills the texts before the first load, from the empty defaults. Labels are translated while
    // building, so a locale change has to run rebuild() again; the kept JSON makes that possible
    // without a request.
    rebuild();
    connect(L10n::instance(), &L10n::localeChanged, this, &CashForecastTabState::rebuild);
}

QCoro::Task<std::function<void()>> CashForecastTabState::fetch()
{
    // Taken before the first await, so the later steps read no member through this while replies
    // are pending.
    ApiServiceMoneyApi &api = m_api;
    auto forecastRead = api.getCashForecast();
    Json forecast = co_await forecastRead;
    auto obligationsRead = api.getObligations();
    Json obligations = co_await obligationsRead;
    // Members change only when the returned function runs. Both replies are stored together, so
    // the cards and the obligations come from the same load, and an exception in either read
    // leaves the earlier ones in place.
    co_return [this, forecast = std::move(forecast), obligations = std::move(obligations)] {
        m_forecast = forecast;
        // Non-objects are dropped here rather than in rebuild(), so that row i of the model is
        // element i of m_list for edit and delete.
        m_list = list(obligations);
        rebuild();
    };
}

void CashForecastTabState::rebuild()
{
    const Json horizons = at(m_forecast, "forecast");
    m_warning = shortfallMessage(horizons);
    m_averageIn = Fmt::money(n(at(m_forecast, "avg_daily_inflow")));
    m_averageOut = Fmt::money(n(at(m_forecast, "avg_daily_outflow")));
    m_horizons.clear();
    for (const Json &h : list(horizons)) {
        // Same test as in shortfallMessage(), so the warning speaks of the first card flagged
        // here.
        const bool shortfall = n(at(h, "shortfall")) > 0;
        QVariantList lines{
            lineOf(t(QStringLiteral("Tiền hiện có")), n(at(h, "opening_cash")), ""),
            lineOf(QStringLiteral("+ ") + t(QStringLiteral("Dự kiến thu")), n(at(h, "expected_inflow")), "in"),
            lineOf(QStringLiteral("\u2212 ") + t(QStringLiteral("Dự kiến chi")), n(at(h, "expected_outflow")), "out"),
        };
        // The two indented lines are worded as parts of the expected outflow above them, not as
        // further amounts, and are left out when zero or negative.
        if (const double recurring = n(at(h, "recurring_due")); recurring > 0)
            lines.append(lineOf(t(QStringLiteral("trong đó nghĩa vụ định kỳ")), recurring, "muted", true));
        if (const double payable = n(at(h, "accounts_payable")); payable > 0)
            lines.append(lineOf(t(QStringLiteral("trong đó nợ NCC")), payable, "muted", true));
        m_horizons.append(QVariantMap{
            {QStringLiteral("title"), t(QStringLiteral("Sau")) + u' ' + QString::number(whole(at(h, "horizon_days"))) + u' '
                                          + t(QStringLiteral("ngày"))},
            {QStringLiteral("projected"),
             t(QStringLiteral("Tồn dự kiến")) + QStringLiteral(": ") + Fmt::money(n(at(h, "projected_cash")))},
            {QStringLiteral("short"), shortfall},
            {QStringLiteral("lines"), lines},
        });
    }
    // One row per element, none skipped: editObligation() and deleteObligation() rely on matching
    // positions.
    QList<QVariantMap> rows;
    for (const Json &o : m_list) {
        QString subtitle = t(QStringLiteral("Ngày")) + u' ' + QString::number(whole(at(o, "day_of_month"))) + u' '
                           + t(QStringLiteral("hàng tháng"));
        if (const QString category = s(at(o, "category")); !category.isEmpty())
            subtitle += QStringLiteral(" · ") + category;
        rows.append({{QStringLiteral("name"), s(at(o, "name"))},
                     {QStringLiteral("subtitle"), subtitle},
                     {QStringLiteral("amount"), Fmt::money(n(at(o, "amount")))}});
    }
    m_obligations.replaceAll(std::move(rows));
    emit figuresChanged();
}

void CashForecastTabState::addObligation() { launch(openDialog(std::nullopt)); }

void CashForecastTabState::editObligation(int row)
{
    if (row < 0 || row >= int(m_list.size()))
        return;
    // The dialog gets its own copy of the element, so a reload that replaces m_list does not
    // change what is being edited.
    launch(openDialog(m_list.at(size_t(row))));
}

QCoro::Task<> CashForecastTabState::openDialog(std::optional<Json> obligation)
{
    // One dialog at a time: a double tap opens one.
    if (m_dialogOpen)
        co_return;
    // Begun after the open check, so a refused second tap does not touch the slot of the dialog
    // already showing.
    const auto ticket = m_dialogSlot.begin(this);
    m_dialogOpen = true;
    auto asked = m_shell.dialogs().ask(ObligationDialogState::request(m_api, m_shell, std::move(obligation), m_pendingSaves));
    const std::optional<bool> saved = co_await asked;
    // Without a valid ticket the coroutine must end here, before it touches a member.
    if (!ticket)
        co_return;
    // Cleared before the signal, so a listener to dialogClosed() can open the next dialog.
    m_dialogOpen = false;
    emit dialogClosed();
    // After a save whose outcome is not known the list shows what the server holds.
    if ((saved && *saved) || !m_pendingSaves->isEmpty())
        reload();
}

void CashForecastTabState::deleteObligation(int row)
{
    // One delete at a time: remove() sets m_deleting before its first await, so a second tap stops
    // here.
    if (m_deleting || row < 0 || row >= int(m_list.size()))
        return;
    launch(remove(m_list.at(size_t(row))));
}

QCoro::Task<> CashForecastTabState::remove(Json obligation)
{
    const auto ticket = m_deleteSlot.begin(this);
    const QString id = s(at(obligation, "id"));
    m_deleting = true;
    emit deletingChanged();
    // operator[] inserts an empty pointer for an id not seen before. A key still there belongs to
    // an earlier delete with an unknown outcome and is used again, so the repeat goes out under
    // the same key.
    std::shared_ptr<RequestKey> &held = m_deleteKeys[id];
    if (!held)
        held = std::make_shared<RequestKey>(QStringLiteral("obd_"));
    // A copy, because held refers into the hash and may dangle once the hash changes during the
    // await.
    const std::shared_ptr<RequestKey> key = held;
    auto removing = CashFlowSaves::remove(
        key, id, at(obligation, "version"),
        [api = &m_api](QString oid, Json version, QString k) { return api->deleteObligation(std::move(oid), std::move(version), std::move(k)); },
        t(QStringLiteral("Chưa rõ nghĩa vụ đã được xóa chưa; danh sách đã tải lại theo máy chủ.")),
        t(QStringLiteral("Nghĩa vụ vừa được người khác sửa; danh sách đã tải lại, xem lại rồi xóa.")));
    const CashFlowSaves::Removal removal = co_await removing;
    if (!ticket)
        co_return;
    // A settled key is dropped, so a later delete of this id starts with a new one; a key in doubt
    // stays for the next press.
    if (!key->inDoubt())
        m_deleteKeys.remove(id);
    m_deleting = false;
    emit deletingChanged();
    // The message and the read-back are independent: either can occur without the other.
    if (!removal.failure.isEmpty())
        toast(removal.failure, true);
    if (removal.readBack)
        reload();
}
