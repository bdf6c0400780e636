/*
 * Holds the text fields and direction of one classification rule and supplies the base dialog with
 * its record, form and outgoing fields. The direction is stored as its string, not as a row
 * number; the rows exist only for the view and are translated through one table. That is how a
 * stored value outside the table can stay in place while other fields are edited.
 */
#include "rule_dialog_state.h"

#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

namespace {
// The order is the row order seen by the view. directionIndex and chooseDirection use a literal 3,
// so a new entry needs those changed too.
const char *const kDirections[] = {"", "out", "in"};
} // namespace

RuleDialogState::RuleDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                 std::shared_ptr<CashFlowSaves::PendingSaves> pending, QObject *parent)
    : CashRecordDialogState(api, shell, std::move(rule), std::move(pending),
                            {&ApiServiceMoneyApi::saveMoneyRule, QStringLiteral("mr_"), "rule"}, parent)
{
    // Must run from this constructor: only now are the string members built and the overrides of
    // this class reachable by virtual calls.
    load();
}

DialogRequest<bool> RuleDialogState::request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                             std::shared_ptr<CashFlowSaves::PendingSaves> pending)
{
    return requestOf<RuleDialogState>(api, shell, std::move(rule), std::move(pending));
}

QString RuleDialogState::title() const
{
    return record() ? t(QStringLiteral("Sửa quy tắc")) : t(QStringLiteral("Thêm quy tắc"));
}

// The keys in the last list match those of form and fields.
CashRecordDialogState::Words RuleDialogState::words() const
{
    return {t(QStringLiteral("Chưa rõ quy tắc đã được lưu chưa. Bấm Lưu lần nữa: yêu cầu trước được gửi lại trước, không lưu trùng.")),
            t(QStringLiteral("Quy tắc vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu.")),
            t(QStringLiteral("Nhập từ khoá")),
            {{QStringLiteral("pattern"), t(QStringLiteral("Từ khoá trong nội dung"))},
             {QStringLiteral("category"), t(QStringLiteral("Gán danh mục"))},
             {QStringLiteral("cost_center"), t(QStringLiteral("Cost center (tuỳ chọn)"))},
             {QStringLiteral("direction"), t(QStringLiteral("Áp dụng cho"))}}};
}

void RuleDialogState::fill(const Json &r)
{
    m_pattern = s(at(r, "pattern"));
    m_category = s(at(r, "category"));
    m_costCenter = s(at(r, "cost_center"));
    m_direction = s(at(r, "direction"));
}

// Can reuse fill because form writes the same keys as a stored rule. The signals follow once all
// four members are set, and go out even for values that did not change.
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

// Compares exact strings: out gives 1, an empty direction gives 0, and a value such as both gives
// -1, so no row is marked.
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
    // Row 2 gives in; -1 or 3 gives the empty string, the same value as row 0.
    const QString next = row >= 0 && row < 3 ? QString::fromLatin1(kDirections[row]) : QString();
    if (next == m_direction)
        return;
    m_direction = next;
    emit directionChanged();
}

// Only the pattern is required. An emptied category or cost centre is sent as an empty string
// rather than left out, and the direction goes as held, without trimming.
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
