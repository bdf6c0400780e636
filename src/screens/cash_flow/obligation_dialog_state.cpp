#include "obligation_dialog_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
#include "utils/json_read.h"

#include <cmath>

using namespace CashFlowValues;

namespace {

QCoro::Task<Json> sendObligation(ApiServiceMoneyApi *api, Json body, QString key)
{
    auto saving = api->saveObligation(std::move(body), std::move(key));
    Json reply = co_await saving;
    co_return reply;
}

// The fields in the person's words, for what two people both changed.
QHash<QString, QString> obligationLabels()
{
    return {{QStringLiteral("name"), t(QStringLiteral("Tên (lương, thuê mặt bằng…)"))},
            {QStringLiteral("amount"), t(QStringLiteral("Số tiền / tháng"))},
            {QStringLiteral("category"), t(QStringLiteral("Danh mục"))},
            {QStringLiteral("day_of_month"), t(QStringLiteral("Ngày trong tháng"))}};
}

QString obligationUnknownText()
{
    return t(QStringLiteral("Chưa rõ nghĩa vụ đã được lưu chưa. Bấm Lưu lần nữa: yêu cầu trước được gửi lại trước, không lưu trùng."));
}

} // namespace

ObligationDialogState::ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                             std::shared_ptr<CashFlowSaves::PendingSaves> pending, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_obligation(std::move(obligation)),
      m_pending(pending ? std::move(pending) : std::make_shared<CashFlowSaves::PendingSaves>())
{
    if (m_obligation)
        fill(*m_obligation);
    m_base = form();
    m_slot = m_obligation ? s(at(*m_obligation, "id")) : QString();
    const auto held = m_pending->constFind(m_slot);
    if (held != m_pending->cend() && held->key && held->key->inDoubt()) {
        // A save of this obligation whose reply was lost: the dialog shows what it sent, and the next
        // press repeats that request before anything else.
        m_key = held->key;
        m_obligation = held->record;
        m_base = held->base;
        setForm(held->form);
        m_shell.messenger().toast(obligationUnknownText(), true);
    } else {
        m_key = std::make_shared<RequestKey>(QStringLiteral("ob_"));
    }
}

void ObligationDialogState::fill(const Json &o)
{
    m_name = s(at(o, "name"));
    m_category = s(at(o, "category"));
    const double amount = n(at(o, "amount"));
    // Whole đồng, plain digits; 0 or less leaves the field empty.
    m_amount = amount > 0 ? QString::number(qint64(std::round(amount))) : QString();
    m_day = dayOfMonth(at(o, "day_of_month"));
}

Json ObligationDialogState::form() const
{
    return Json{{"name", sstr(m_name)}, {"amount", sstr(m_amount)}, {"category", sstr(m_category)}, {"day_of_month", m_day}};
}

void ObligationDialogState::setForm(const Json &form)
{
    m_name = s(at(form, "name"));
    m_amount = s(at(form, "amount"));
    m_category = s(at(form, "category"));
    m_day = dayOfMonth(at(form, "day_of_month"));
    emit nameChanged();
    emit amountChanged();
    emit categoryChanged();
    emit dayChanged();
}

// Another person saved the obligation since it was read: their copy becomes the base, with what
// this person changed laid on it, and the next save carries their version. What both changed keeps
// this person's value and is named.
void ObligationDialogState::takeCurrent(const Json &current)
{
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, form());
    const Json before = m_base;
    fill(current);
    m_base = form();
    const QStringList clash = SaveMerge::conflicts(before, m_base, mine);
    setForm(SaveMerge::apply(m_base, mine));
    m_obligation = current;
    QString note = t(QStringLiteral("Nghĩa vụ vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu."));
    if (!clash.isEmpty())
        note += u' ' + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(SaveMerge::inWords(clash, obligationLabels()).join(QStringLiteral(", ")));
    m_shell.messenger().toast(note, true);
}

DialogRequest<bool> ObligationDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                                   std::shared_ptr<CashFlowSaves::PendingSaves> pending)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiServiceMoneyApi *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, obligation = std::move(obligation), pending]() -> DialogState * {
        return new ObligationDialogState(*apiRef, *shellRef, obligation, pending);
    };
    return out;
}

QString ObligationDialogState::title() const
{
    return m_obligation ? t(QStringLiteral("Sửa nghĩa vụ")) : t(QStringLiteral("Thêm nghĩa vụ định kỳ"));
}

void ObligationDialogState::setName(const QString &v)
{
    if (v == m_name)
        return;
    m_name = v;
    emit nameChanged();
}

void ObligationDialogState::setAmount(const QString &v)
{
    if (v == m_amount)
        return;
    m_amount = v;
    emit amountChanged();
}

void ObligationDialogState::setCategory(const QString &v)
{
    if (v == m_category)
        return;
    m_category = v;
    emit categoryChanged();
}

void ObligationDialogState::setDay(int day)
{
    day = day < 1 ? 1 : std::min(day, 31);
    if (day == m_day)
        return;
    m_day = day;
    emit dayChanged();
}

std::optional<Json> ObligationDialogState::fields() const
{
    const QString name = m_name.trimmed();
    const std::optional<qint64> amount = wholeAmount(m_amount);
    if (name.isEmpty() || !amount || *amount <= 0)
        return std::nullopt;
    Json fields = Json::object();
    fields["name"] = sstr(name);
    fields["amount"] = *amount;
    fields["category"] = sstr(m_category.trimmed());
    fields["day_of_month"] = m_day;
    return fields;
}

std::optional<Json> ObligationDialogState::body() const
{
    const std::optional<Json> f = fields();
    if (!f)
        return std::nullopt;
    return CashFlowSaves::bodyOf(m_obligation, *f);
}

void ObligationDialogState::confirm()
{
    if (m_saving || done())
        return;
    std::optional<Json> f = fields();
    if (!f) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập tên và số tiền")), true);
        return;
    }
    launch(save(std::move(*f)));
}

QCoro::Task<> ObligationDialogState::save(Json fields)
{
    const auto ticket = m_saveSlot.begin(this);
    ApiServiceMoneyApi *api = &m_api;
    const std::shared_ptr<CashFlowSaves::PendingSaves> pending = m_pending;
    const std::shared_ptr<RequestKey> key = m_key;
    const QString slot = m_slot;
    m_saving = true;
    emit savingChanged();
    // Kept for the dialog opened again on this obligation, should the reply be lost and this one close.
    pending->insert(slot, {key, form(), m_obligation, m_base});
    auto saving = CashFlowSaves::save(key, [api](Json b, QString k) { return sendObligation(api, std::move(b), std::move(k)); },
                                      m_obligation, std::move(fields), "obligation");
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
        m_obligation = out.landed;
        fill(*out.landed);
        m_base = form();
        setForm(typed);
    }
    if (out.failure) {
        const ApiException &e = *out.failure;
        if (outcomeUnknown(e))
            m_shell.messenger().toast(obligationUnknownText(), true);
        else if (isStaleSave(e) && e.current.is_object())
            takeCurrent(e.current);
        else
            m_shell.messenger().toast(failureText(e.message), true);
        co_return;
    }
    finish(true);
}
