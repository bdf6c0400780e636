/*
 * Keeps the last rules reply in m_list and derives the visible rows from it, so row n on screen is
 * entry n of m_list and the row-based calls index straight into it. Each action checks a flag,
 * then launches a coroutine that takes a slot ticket, waits for its dialog or request, and goes on
 * only if the ticket still holds. The flag is set before the wait and cleared after it. Saves,
 * deletes and the reclassification hold on to request keys or pending saves, so a repeat after a
 * lost answer can be recognised as the same request.
 */
#include "cash_rules_tab_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "rule_dialog_state.h"
#include "services/api/money_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

CashRulesTabState::CashRulesTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent)
    : CashFlowTabState(shell, parent), m_api(api), m_rules({"title", "meta"}, this)
{
    connect(L10n::instance(), &L10n::localeChanged, this, &CashRulesTabState::rebuild);
}

QCoro::Task<std::function<void()>> CashRulesTabState::fetch()
{
    ApiServiceMoneyApi &api = m_api;
    auto reading = api.getMoneyRules();
    Json reply = co_await reading;
    // Nothing in the tab changes until the returned function runs; the reply is moved into it, so
    // it outlives this coroutine.
    co_return [this, reply = std::move(reply)] {
        m_list = list(reply);
        rebuild();
    };
}

// Works from m_list alone, which lets a language change relabel the rows without a request. It
// must keep one row per entry, in order, because editRule and deleteRule use the row as an index
// into m_list.
void CashRulesTabState::rebuild()
{
    QList<QVariantMap> rows;
    for (const Json &r : m_list) {
        const QString category = s(at(r, "category"));
        // A rule with pattern grab and no category reads "grab" → (không đổi danh mục).
        const QString title = u'"' + s(at(r, "pattern")) + QStringLiteral("\" → ")
                              + (category.isEmpty() ? t(QStringLiteral("(không đổi danh mục)")) : category);
        QStringList meta{directionLabel(s(at(r, "direction")))};
        if (const QString cc = s(at(r, "cost_center")); !cc.isEmpty())
            meta.append(QStringLiteral("CC: ") + cc);
        if (s(at(r, "branch_id")).isEmpty())
            meta.append(t(QStringLiteral("Mọi chi nhánh")));
        rows.append({{QStringLiteral("title"), title}, {QStringLiteral("meta"), meta.join(QStringLiteral("  ·  "))}});
    }
    m_rules.replaceAll(std::move(rows));
}

void CashRulesTabState::addRule() { launch(openDialog(std::nullopt)); }

void CashRulesTabState::editRule(int row)
{
    if (row < 0 || row >= int(m_list.size()))
        return;
    launch(openDialog(m_list.at(size_t(row))));
}

QCoro::Task<> CashRulesTabState::openDialog(std::optional<Json> rule)
{
    // A second press while the dialog is open ends here without a message.
    if (m_dialogOpen)
        co_return;
    const auto ticket = m_dialogSlot.begin(this);
    m_dialogOpen = true;
    auto asked = m_shell.dialogs().ask(RuleDialogState::request(m_api, m_shell, std::move(rule), m_pendingSaves));
    const std::optional<bool> saved = co_await asked;
    // This check comes before the first use of a member after the wait; keep it there.
    if (!ticket)
        co_return;
    m_dialogOpen = false;
    emit dialogClosed();
    // After a save whose outcome is not known the list shows what the server holds.
    if ((saved && *saved) || !m_pendingSaves->isEmpty())
        reload();
}

void CashRulesTabState::deleteRule(int row)
{
    if (m_deleting || row < 0 || row >= int(m_list.size()))
        return;
    // remove takes the rule by value, so a reload that replaces m_list during the wait does not
    // touch the one being deleted.
    launch(remove(m_list.at(size_t(row))));
}

QCoro::Task<> CashRulesTabState::remove(Json rule)
{
    const auto ticket = m_deleteSlot.begin(this);
    const QString id = s(at(rule, "id"));
    m_deleting = true;
    emit busyChanged();
    // One key per rule id. An entry left from an earlier attempt in doubt is used again, so the
    // repeat goes out under the same key.
    std::shared_ptr<RequestKey> &held = m_deleteKeys[id];
    if (!held)
        held = std::make_shared<RequestKey>(QStringLiteral("mrd_"));
    // Own copy of the pointer: held refers into the hash and may dangle once the hash changes
    // during the wait.
    const std::shared_ptr<RequestKey> key = held;
    auto removing = CashFlowSaves::remove(
        key, id, at(rule, "version"),
        [api = &m_api](QString rid, Json version, QString k) { return api->deleteMoneyRule(std::move(rid), std::move(version), std::move(k)); },
        t(QStringLiteral("Chưa rõ quy tắc đã được xóa chưa; danh sách đã tải lại theo máy chủ.")),
        t(QStringLiteral("Quy tắc vừa được người khác sửa; danh sách đã tải lại, xem lại rồi xóa.")));
    const CashFlowSaves::Removal removal = co_await removing;
    if (!ticket)
        co_return;
    // A settled delete drops its key, so a later one for this id starts with a new key; one in
    // doubt keeps it for the next press.
    if (!key->inDoubt())
        m_deleteKeys.remove(id);
    m_deleting = false;
    emit busyChanged();
    if (!removal.failure.isEmpty())
        toast(removal.failure, true);
    if (removal.readBack)
        reload();
}

void CashRulesTabState::reclassify()
{
    if (m_reclassifying)
        return;
    launch(runReclassify());
}

QCoro::Task<> CashRulesTabState::runReclassify()
{
    const auto ticket = m_reclassifySlot.begin(this);
    ApiServiceMoneyApi &api = m_api;
    m_reclassifying = true;
    emit busyChanged();
    std::optional<QString> failure;
    Json reply;
    // The body never changes: a press after a lost reply repeats it under the same key.
    const std::shared_ptr<RequestKey> key = m_reclassifyKey;
    // The catch only records the failure, so the flag is cleared and busyChanged sent in one place
    // below for both outcomes.
    try {
        auto running = api.reclassifyMoney(key->forSend(Json::object()));
        reply = co_await running;
        key->answered();
    } catch (const ApiException &e) {
        key->settle(e);
        failure = outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ đã phân loại lại chưa. Bấm Phân loại lại lần nữa: yêu cầu được gửi lại đúng như trước."))
                                    : failureText(e.message);
    }
    if (!ticket)
        co_return;
    m_reclassifying = false;
    emit busyChanged();
    // A failed run stops here, so reclassified is emitted only after an answered request.
    if (failure) {
        toast(*failure, true);
        co_return;
    }
    toast(t(QStringLiteral("Đã phân loại lại")) + u' ' + QString::number(whole(at(reply, "reclassified"))) + u' '
          + t(QStringLiteral("giao dịch")));
    emit reclassified();
}
