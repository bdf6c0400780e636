#include "cash_record_dialog_state.h"

#include "api_client.h"
#include "cash_flow_values.h"
#include "l10n.h"
#include "services/api/money_api.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

using namespace CashFlowValues;

namespace {

QCoro::Task<Json> sendRecord(ApiServiceMoneyApi *api, CashRecordDialogState::Kind kind, Json body, QString key)
{
    auto saving = (api->*kind.save)(std::move(body), std::move(key));
    Json reply = co_await saving;
    co_return reply;
}

} // namespace

CashRecordDialogState::CashRecordDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> record,
                                             std::shared_ptr<CashFlowSaves::PendingSaves> pending, Kind kind, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_kind(std::move(kind)), m_record(std::move(record)),
      m_pending(pending ? std::move(pending) : std::make_shared<CashFlowSaves::PendingSaves>())
{
}

void CashRecordDialogState::load()
{
    if (m_record)
        fill(*m_record);
    m_base = form();
    m_slot = m_record ? s(at(*m_record, "id")) : QString();
    const auto held = m_pending->constFind(m_slot);
    if (held != m_pending->cend() && held->key && held->key->inDoubt()) {
        // A save of this record whose reply was lost: the dialog shows what it sent, and the next
        // press repeats that request before anything else.
        m_key = held->key;
        m_record = held->record;
        m_base = held->base;
        setForm(held->form);
        m_shell.messenger().toast(words().unknown, true);
    } else {
        m_key = std::make_shared<RequestKey>(m_kind.keyPrefix);
    }
}

// Another person saved the record since it was read: their copy becomes the base, with what this
// person changed laid on it, and the next save carries their version. What both changed keeps this
// person's value and is named.
void CashRecordDialogState::takeCurrent(const Json &current)
{
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, form());
    const Json before = m_base;
    fill(current);
    m_base = form();
    const QStringList clash = SaveMerge::conflicts(before, m_base, mine);
    setForm(SaveMerge::apply(m_base, mine));
    m_record = current;
    const Words said = words();
    QString note = said.changed;
    if (!clash.isEmpty())
        note += u' ' + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(SaveMerge::inWords(clash, said.labels).join(QStringLiteral(", ")));
    m_shell.messenger().toast(note, true);
}

std::optional<Json> CashRecordDialogState::body() const
{
    const std::optional<Json> f = fields();
    if (!f)
        return std::nullopt;
    return CashFlowSaves::bodyOf(m_record, *f);
}

void CashRecordDialogState::confirm()
{
    if (m_saving || done())
        return;
    std::optional<Json> f = fields();
    if (!f) {
        m_shell.messenger().toast(words().missing, true);
        return;
    }
    launch(save(std::move(*f)));
}

QCoro::Task<> CashRecordDialogState::save(Json fields)
{
    const auto ticket = m_saveSlot.begin(this);
    ApiServiceMoneyApi *api = &m_api;
    const Kind kind = m_kind;
    const std::shared_ptr<CashFlowSaves::PendingSaves> pending = m_pending;
    const std::shared_ptr<RequestKey> key = m_key;
    const QString slot = m_slot;
    m_saving = true;
    emit savingChanged();
    // Kept for the dialog opened again on this record, should the reply be lost and this one close.
    pending->insert(slot, {key, form(), m_record, m_base});
    auto saving = CashFlowSaves::save(key, [api, kind](Json b, QString k) { return sendRecord(api, kind, std::move(b), std::move(k)); },
                                      m_record, std::move(fields), kind.replyKey);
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
        m_record = out.landed;
        fill(*out.landed);
        m_base = form();
        setForm(typed);
    }
    if (out.failure) {
        const ApiException &e = *out.failure;
        if (outcomeUnknown(e))
            m_shell.messenger().toast(words().unknown, true);
        else if (isStaleSave(e) && e.current.is_object())
            takeCurrent(e.current);
        else
            m_shell.messenger().toast(failureText(e.message), true);
        co_return;
    }
    finish(true);
}
