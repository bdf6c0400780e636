#include "rule_dialog_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

namespace {
const char *const kDirections[] = {"", "out", "in"};
}

RuleDialogState::RuleDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_rule(std::move(rule))
{
    if (m_rule)
        fill(*m_rule);
    m_base = form();
}

void RuleDialogState::fill(const Json &r)
{
    m_pattern = s(at(r, "pattern"));
    m_category = s(at(r, "category"));
    m_costCenter = s(at(r, "cost_center"));
    m_direction = s(at(r, "direction"));
}

Json RuleDialogState::form() const
{
    return Json{{"pattern", sstr(m_pattern)}, {"category", sstr(m_category)}, {"cost_center", sstr(m_costCenter)},
                {"direction", sstr(m_direction)}};
}

// Another person saved the rule since it was read: their copy becomes the base, with what this
// person changed laid on it, and the next save carries their version.
void RuleDialogState::takeCurrent(const Json &current)
{
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, form());
    fill(current);
    m_base = form();
    fill(SaveMerge::apply(m_base, mine));
    m_rule = current;
    emit patternChanged();
    emit categoryChanged();
    emit costCenterChanged();
    emit directionChanged();
}

DialogRequest<bool> RuleDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiServiceMoneyApi *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, rule = std::move(rule)]() -> DialogState * {
        return new RuleDialogState(*apiRef, *shellRef, rule);
    };
    return out;
}

QString RuleDialogState::title() const
{
    return m_rule ? t(QStringLiteral("Sửa quy tắc")) : t(QStringLiteral("Thêm quy tắc"));
}

void RuleDialogState::setPattern(const QString &v)
{
    if (v == m_pattern)
        return;
    m_pattern = v;
    emit patternChanged();
}

void RuleDialogState::setCategory(const QString &v)
{
    if (v == m_category)
        return;
    m_category = v;
    emit categoryChanged();
}

void RuleDialogState::setCostCenter(const QString &v)
{
    if (v == m_costCenter)
        return;
    m_costCenter = v;
    emit costCenterChanged();
}

QVariantList RuleDialogState::directionChoices() const
{
    QVariantList out;
    for (const char *key : kDirections) {
        const QString k = QString::fromLatin1(key);
        out.append(QVariantMap{{QStringLiteral("key"), k}, {QStringLiteral("label"), directionLabel(k)}});
    }
    return out;
}

int RuleDialogState::directionIndex() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_direction == QLatin1String(kDirections[i]))
            return i;
    }
    return -1;
}

void RuleDialogState::chooseDirection(int row)
{
    const QString next = row >= 0 && row < 3 ? QString::fromLatin1(kDirections[row]) : QString();
    if (next == m_direction)
        return;
    m_direction = next;
    emit directionChanged();
}

std::optional<Json> RuleDialogState::body() const
{
    const QString pattern = m_pattern.trimmed();
    if (pattern.isEmpty())
        return std::nullopt;
    Json body = Json::object();
    if (m_rule) {
        body["id"] = sstr(s(at(*m_rule, "id")));
        if (present(*m_rule, "version"))
            body["version"] = at(*m_rule, "version");
    }
    body["pattern"] = sstr(pattern);
    body["category"] = sstr(m_category.trimmed());
    body["cost_center"] = sstr(m_costCenter.trimmed());
    body["direction"] = sstr(m_direction);
    return body;
}

void RuleDialogState::confirm()
{
    if (m_saving || done())
        return;
    std::optional<Json> b = body();
    if (!b) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập từ khoá")), true);
        return;
    }
    launch(save(std::move(*b)));
}

QCoro::Task<> RuleDialogState::save(Json body)
{
    const auto ticket = m_saveSlot.begin(this);
    ApiServiceMoneyApi &api = m_api;
    AppShell &shell = m_shell;
    m_saving = true;
    emit savingChanged();
    const QString key = m_rule ? QString() : m_key.forSend(body);
    try {
        auto saving = api.saveMoneyRule(body, key);
        co_await saving;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_key.settle(e);
        m_saving = false;
        emit savingChanged();
        if (isStaleSave(e) && e.current.is_object()) {
            takeCurrent(e.current);
            shell.messenger().toast(t(QStringLiteral("Quy tắc vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu.")), true);
            co_return;
        }
        shell.messenger().toast(failureText(e.message), true);
        co_return;
    }
    if (!ticket)
        co_return;
    m_key.answered();
    finish(true);
}
