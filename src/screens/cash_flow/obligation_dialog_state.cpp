/*
 * Holds the editable text and day of one recurring obligation and converts between three shapes:
 * the stored record (fill), the raw form (form and setForm) and the checked values to send
 * (fields). Loading, saving and conflict handling sit in the base class, which is given the API
 * method, key prefix and record name here.
 */
#include "obligation_dialog_state.h"

#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "utils/json_read.h"

#include <cmath>

using namespace CashFlowValues;

ObligationDialogState::ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                             std::shared_ptr<CashFlowSaves::PendingSaves> pending, QObject *parent)
    : CashRecordDialogState(api, shell, std::move(obligation), std::move(pending),
                            {&ApiServiceMoneyApi::saveObligation, QStringLiteral("ob_"), "obligation"}, parent)
{
    // Called here because virtual calls made while the base is being constructed would not reach
    // this class's overrides, and the members below the base are not initialised until then.
    load();
}

DialogRequest<bool> ObligationDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                                   std::shared_ptr<CashFlowSaves::PendingSaves> pending)
{
    return requestOf<ObligationDialogState>(api, shell, std::move(obligation), std::move(pending));
}

QString ObligationDialogState::title() const
{
    return record() ? t(QStringLiteral("Sửa nghĩa vụ")) : t(QStringLiteral("Thêm nghĩa vụ định kỳ"));
}

// The keys in the last list are the same ones form and fields write; rename them together.
CashRecordDialogState::Words ObligationDialogState::words() const
{
    return {t(QStringLiteral("Chưa rõ nghĩa vụ đã được lưu chưa. Bấm Lưu lần nữa: yêu cầu trước được gửi lại trước, không lưu trùng.")),
            t(QStringLiteral("Nghĩa vụ vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu.")),
            t(QStringLiteral("Nhập tên và số tiền")),
            {{QStringLiteral("name"), t(QStringLiteral("Tên (lương, thuê mặt bằng…)"))},
             {QStringLiteral("amount"), t(QStringLiteral("Số tiền / tháng"))},
             {QStringLiteral("category"), t(QStringLiteral("Danh mục"))},
             {QStringLiteral("day_of_month"), t(QStringLiteral("Ngày trong tháng"))}}};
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

// The amount stays as typed, not parsed, so an unfinished entry survives the trip through setForm.
Json ObligationDialogState::form() const
{
    return Json{{"name", sstr(m_name)}, {"amount", sstr(m_amount)}, {"category", sstr(m_category)}, {"day_of_month", m_day}};
}

// All four members are set before the first signal, so a handler that reads another field sees the
// new form, not a mix.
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
    // Clamped before the comparison: 0 becomes 1 and 45 becomes 31, and 45 entered while the day
    // is already 31 emits nothing.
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
    // A blank name, an amount that does not parse, or one of 0 or less gives no fields. The
    // category may be empty and is still sent.
    if (name.isEmpty() || !amount || *amount <= 0)
        return std::nullopt;
    Json fields = Json::object();
    fields["name"] = sstr(name);
    fields["amount"] = *amount;
    fields["category"] = sstr(m_category.trimmed());
    fields["day_of_month"] = m_day;
    return fields;
}
