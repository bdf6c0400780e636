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

QCoro::Task<Json> sendRule(ApiServiceMoneyApi *api, Json body, QString key)
{
    auto saving = api->saveMoneyRule(std::move(body), std::move(key));
    Json reply = co_await saving;
    co_return reply;
}

// The fields in the person's words, for what two people both changed.
QHash<QString, QString> ruleLabels()
{
    return {{QStringLiteral("pattern"), t(QStringLiteral("Từ khoá trong nội dung"))},
            {QStringLiteral("category"), t(QStringLiteral("Gán danh mục"))},
            {QStringLiteral("cost_center"), t(QStringLiteral("Cost center (tuỳ chọn)"))},
            {QStringLiteral("direction"), t(QStringLiteral("Áp dụng cho"))}};
}

QString ruleUnknownText()
{
    return t(QStringLiteral("Chưa rõ quy tắc đã được lưu chưa. Bấm Lưu lần nữa: yêu cầu trước được gửi lại trước, không lưu trùng."));
}
} // namespace

RuleDialogState::RuleDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                 std::shared_ptr<CashFlowSaves::PendingSaves> pending, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_rule(std::move(rule)),
      m_pending(pending ? std::move(pending) : std::make_shared<CashFlowSaves::PendingSaves>())
{
    if (m_rule)
        fill(*m_rule);
    m_base = form();
    m_slot = m_rule ? s(at(*m_rule, "id")) : QString();
    const auto held = m_pending->constFind(m_slot);
    if (held != m_pending->cend() && held->key && held->key->inDoubt()) {
        // A save of this rule whose reply was lost: the dialog shows what it sent, and the next press
        // repeats that request before anything else.
        m_key = held->key;
        m_rule = held->record;
        m_base = held->base;
        setForm(held->form);
        m_shell.messenger().toast(ruleUnknownText(), true);
    } else {
        m_key = std::make_shared<RequestKey>(QStringLiteral("mr_"));
    }
}

void RuleDialogState::fill(const Json &r)
{
    m_pattern = s(at(r, "pattern"));
    m_category = s(at(r, "category"));
    m_costCenter = s(at(r, "cost_center"));
    m_direction = s(at(r, "direction"));
}

void RuleDialogState::setForm(const Json &form)
{
    fill(form);
    emit patternChanged();
    emit categoryChanged();
    emit costCenterChanged();
    emit directionChanged();
}

Json RuleDialogState::form() const
{
    return Json{{"pattern", sstr(m_pattern)}, {"category", sstr(m_category)}, {"cost_center", sstr(m_costCenter)},
                {"direction", sstr(m_direction)}};
}

// Another person saved the rule since it was read: their copy becomes the base, with what this
// person changed laid on it, and the next save carries their version. What both changed keeps this
// person's value and is named.
void RuleDialogState::takeCurrent(const Json &current)
{
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, form());
    const Json before = m_base;
    fill(current);
    m_base = form();
    const QStringList clash = SaveMerge::conflicts(before, m_base, mine);
    setForm(SaveMerge::apply(m_base, mine));
    m_rule = current;
    QString note = t(QStringLiteral("Quy tắc vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu."));
    if (!clash.isEmpty())
        note += u' ' + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(SaveMerge::inWords(clash, ruleLabels()).join(QStringLiteral(", ")));
    m_shell.messenger().toast(note, true);
}

DialogRequest<bool> RuleDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                             std::shared_ptr<CashFlowSaves::PendingSaves> pending)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiServiceMoneyApi *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, rule = std::move(rule), pending]() -> DialogState * {
        return new RuleDialogState(*apiRef, *shellRef, rule, pending);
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

std::optional<Json> RuleDialogState::fields() const
{
    const QString pattern = m_pattern.trimmed();
    if (pattern.isEmpty())
        return std::nullopt;
    Json fields = Json::object();
    fields["pattern"] = sstr(pattern);
    fields["category"] = sstr(m_category.trimmed());
    fields["cost_center"] = sstr(m_costCenter.trimmed());
    fields["direction"] = sstr(m_direction);
    return fields;
}

std::optional<Json> RuleDialogState::body() const
{
    const std::optional<Json> f = fields();
    if (!f)
        return std::nullopt;
    return CashFlowSaves::bodyOf(m_rule, *f);
}

void RuleDialogState::confirm()
{
    if (m_saving || done())
        return;
    std::optional<Json> f = fields();
    if (!f) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập từ khoá")), true);
        return;
    }
    launch(save(std::move(*f)));
}

QCoro::Task<> RuleDialogState::save(Json fields)
{
    const auto ticket = m_saveSlot.begin(this);
    ApiServiceMoneyApi *api = &m_api;
    const std::shared_ptr<CashFlowSaves::PendingSaves> pending = m_pending;
    const std::shared_ptr<RequestKey> key = m_key;
    const QString slot = m_slot;
    m_saving = true;
    emit savingChanged();
    // Kept for the dialog opened again on this rule, should the reply be lost and this one close.
    pending->insert(slot, {key, form(), m_rule, m_base});
    auto saving = CashFlowSaves::save(key, [api](Json b, QString k) { return sendRule(api, std::move(b), std::move(k)); }, m_rule,
                                      std::move(fields), "rule");
    const CashFlowSaves::Outcome out = co_await saving;
    if (!key->inDoubt())
        pending->remove(slot);
    else if (out.landed)
        (*pending)[slot].record = out.landed;
    if (!ticket)
        co_return;
    m_saving = false;
    emit savingChanged();
    if (out.landed) {
        // An earlier press's save landed: from now on this dialog edits what it made.
        const Json typed = form();
        m_rule = out.landed;
        fill(*out.landed);
        m_base = form();
        fill(typed);
    }
    if (out.failure) {
        const ApiException &e = *out.failure;
        if (outcomeUnknown(e))
            m_shell.messenger().toast(ruleUnknownText(), true);
        else if (isStaleSave(e) && e.current.is_object())
            takeCurrent(e.current);
        else
            m_shell.messenger().toast(failureText(e.message), true);
        co_return;
    }
    finish(true);
}
