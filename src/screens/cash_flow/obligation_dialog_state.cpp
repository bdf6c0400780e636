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

ObligationDialogState::ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                             QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_obligation(std::move(obligation))
{
    if (m_obligation)
        fill(*m_obligation);
    m_base = form();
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

// Another person saved the obligation since it was read: their copy becomes the base, with what
// this person changed laid on it, and the next save carries their version.
void ObligationDialogState::takeCurrent(const Json &current)
{
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, form());
    fill(current);
    m_base = form();
    const Json merged = SaveMerge::apply(m_base, mine);
    m_name = s(at(merged, "name"));
    m_amount = s(at(merged, "amount"));
    m_category = s(at(merged, "category"));
    m_day = dayOfMonth(at(merged, "day_of_month"));
    m_obligation = current;
    emit nameChanged();
    emit amountChanged();
    emit categoryChanged();
    emit dayChanged();
}

DialogRequest<bool> ObligationDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiServiceMoneyApi *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, obligation = std::move(obligation)]() -> DialogState * {
        return new ObligationDialogState(*apiRef, *shellRef, obligation);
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

std::optional<Json> ObligationDialogState::body() const
{
    const QString name = m_name.trimmed();
    const std::optional<qint64> amount = wholeAmount(m_amount);
    if (name.isEmpty() || !amount || *amount <= 0)
        return std::nullopt;
    Json body = Json::object();
    if (m_obligation) {
        body["id"] = sstr(s(at(*m_obligation, "id")));
        if (present(*m_obligation, "version"))
            body["version"] = at(*m_obligation, "version");
    }
    body["name"] = sstr(name);
    body["amount"] = *amount;
    body["category"] = sstr(m_category.trimmed());
    body["day_of_month"] = m_day;
    return body;
}

void ObligationDialogState::confirm()
{
    if (m_saving || done())
        return;
    std::optional<Json> b = body();
    if (!b) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập tên và số tiền")), true);
        return;
    }
    launch(save(std::move(*b)));
}

QCoro::Task<> ObligationDialogState::save(Json body)
{
    const auto ticket = m_saveSlot.begin(this);
    ApiServiceMoneyApi &api = m_api;
    AppShell &shell = m_shell;
    m_saving = true;
    emit savingChanged();
    // Only a create needs a key: an update of the same id twice leaves one record.
    const QString key = m_obligation ? QString() : m_key.forSend(body);
    try {
        auto saving = api.saveObligation(body, key);
        co_await saving;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_key.settle(e);
        m_saving = false;
        emit savingChanged();
        if (isStaleSave(e) && e.current.is_object()) {
            takeCurrent(e.current);
            shell.messenger().toast(t(QStringLiteral("Nghĩa vụ vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu.")), true);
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
