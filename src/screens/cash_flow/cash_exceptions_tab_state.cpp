/*
 * Lists the money exceptions and lets one be ignored at a time. fetch() reads rows and legend, and
 * the function it returns stores them and calls rebuild(), which turns them into display rows.
 * ignore() maps a row to its transaction id, and resolve() sends the request under a key held per
 * id. A success or an unknown outcome reloads the list.
 */
#include "cash_exceptions_tab_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

CashExceptionsTabState::CashExceptionsTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent)
    : CashFlowTabState(shell, parent), m_api(api),
      m_rows({"chip", "tone", "amount", "contentText", "contentMissing", "meta"}, this)
{
    // The raw reply is kept, so a new language needs only a rebuild and no server read.
    connect(L10n::instance(), &L10n::localeChanged, this, &CashExceptionsTabState::rebuild);
}

QCoro::Task<std::function<void()>> CashExceptionsTabState::fetch()
{
    ApiServiceMoneyApi &api = m_api;
    auto reading = api.getMoneyExceptions();
    Json reply = co_await reading;
    // Nothing is stored before this function is run, so a superseded load leaves the rows alone.
    co_return [this, reply = std::move(reply)] {
        m_list = list(at(reply, "rows"));
        m_legend = map(at(reply, "legend"));
        rebuild();
    };
}

void CashExceptionsTabState::rebuild()
{
    QList<QVariantMap> rows;
    for (const Json &e : m_list) {
        const QString status = s(at(e, "status"));
        const QString label = s(at(m_legend, sstr(status).c_str()));
        const QString content = s(at(e, "content"));
        // Provider "abc", account "123" and external id "x9" give "ABC · 123 · x9"; without an
        // external id the last part and its dot are left out.
        QString meta = s(at(e, "provider")).toUpper() + QStringLiteral(" · ") + s(at(e, "account_number"));
        if (const QString external = s(at(e, "external_id")); !external.isEmpty())
            meta += QStringLiteral(" · ") + external;
        rows.append({{QStringLiteral("chip"), label.isEmpty() ? status : label},
                     {QStringLiteral("tone"), statusTone(status)},
                     {QStringLiteral("amount"), Fmt::money(n(at(e, "amount")))},
                     {QStringLiteral("contentText"), content.isEmpty() ? t(QStringLiteral("(Không có nội dung)")) : content},
                     {QStringLiteral("contentMissing"), content.isEmpty()},
                     {QStringLiteral("meta"), meta}});
    }
    m_rows.replaceAll(std::move(rows));
}

void CashExceptionsTabState::ignore(int row)
{
    // The rows are built one for one from m_list, so a row number indexes both.
    if (m_ignoring || row < 0 || row >= int(m_list.size()))
        return;
    launch(resolve(s(at(m_list.at(size_t(row)), "id"))));
}

QCoro::Task<> CashExceptionsTabState::resolve(QString id)
{
    const auto ticket = m_ignoreSlot.begin(this);
    ApiServiceMoneyApi &api = m_api;
    m_ignoring = true;
    emit ignoringChanged();
    std::optional<QString> failure;
    bool unknown = false;
    // One key per transaction until the outcome is known: a press after a lost reply gets the first
    // answer, not "already handled".
    std::shared_ptr<RequestKey> &held = m_ignoreKeys[id];
    if (!held)
        held = std::make_shared<RequestKey>(QStringLiteral("mxi_"));
    // A copy of the pointer, since the reference into the hash may not stay valid while the
    // request is awaited.
    const std::shared_ptr<RequestKey> key = held;
    try {
        auto resolving = api.resolveMoneyException(id, key->forSend(Json{{"action", "ignore"}}));
        co_await resolving;
        key->answered();
    } catch (const ApiException &e) {
        key->settle(e);
        unknown = outcomeUnknown(e);
        failure = unknown ? t(QStringLiteral("Chưa rõ giao dịch đã được bỏ qua chưa; danh sách đã tải lại theo máy chủ."))
                          : failureText(e.message);
    }
    if (!ticket)
        co_return;
    // A key in doubt stays in the hash, so the next press on this transaction repeats under it; a
    // settled one is dropped.
    if (!key->inDoubt())
        m_ignoreKeys.remove(id);
    m_ignoring = false;
    emit ignoringChanged();
    if (failure) {
        toast(*failure, true);
        if (unknown)
            reload();
        // After a plain refusal the list stays as it is.
        co_return;
    }
    toast(t(QStringLiteral("Đã bỏ qua giao dịch")));
    reload();
}
