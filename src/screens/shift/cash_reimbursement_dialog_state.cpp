/*
 * Drives the form for cash put back into the drawer. The drawer is fetched once in the background;
 * until then the dialog works with no payouts and a zero balance. A changed count, a toggled
 * payout and the loaded drawer all lead to updateFigures, which derives the money texts, and
 * submit works the same figures out again before posting. Each coroutine runs under its own slot
 * and asks stillOpen after an await before touching a member, since the dialog may have ended
 * meanwhile.
 */
#include "cash_reimbursement_dialog_state.h"

#include "api_client.h"
#include "dialog_ticket.h"
#include "l10n.h"
#include "providers/pos_provider.h"
#include "shift_rules.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "widgets/dialogs/tillora_date_time_dialog_state.h"
#include "utils/json_read.h"

CashReimbursementDialogState::CashReimbursementDialogState(PosProvider &pos, AppShell &shell, bool dismissible,
                                                           Clock now, QObject *parent)
    : DialogState(parent),
      m_pos(pos),
      m_shell(shell),
      m_dismissible(dismissible),
      m_idempotencyKey(ShiftRules::idempotencyKey(QStringLiteral("cr_"))),
      m_counts(new CashCountListModel(this)),
      m_payouts(new ReimbursableListModel(this)),
      m_occurredAt(now ? now() : QDateTime::currentDateTime())
{
    // Connected before load starts, so the denominations it sets already reach updateFigures.
    connect(m_counts, &CashCountListModel::totalsChanged, this, &CashReimbursementDialogState::updateFigures);
    // Chinese writes the date its own way.
    onLanguageChanged(this, [this] { emit occurredTextChanged(); });
    // Gives the cards their first texts, so they don't stay blank while the drawer is fetched.
    updateFigures();
    launch(load());
}

DialogRequest<bool> CashReimbursementDialogState::request(PosProvider &pos, AppShell &shell, bool dismissible)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The provider and shell are captured by reference, so both must outlive the request.
    out.makeState = [&pos, &shell, dismissible]() -> DialogState * {
        return new CashReimbursementDialogState(pos, shell, dismissible);
    };
    return out;
}

QCoro::Task<> CashReimbursementDialogState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    // Set before the await, so banknotes can be counted while the drawer is still loading.
    m_counts->setDenominations(m_pos.shiftDenominations());
    try {
        const Json drawer = co_await m_pos.getCashDrawer();
        if (!stillOpen(ticket, *this))
            co_return;
        QList<Json> payouts;
        const Json &list = at(drawer, "reimbursable_expenses");
        if (list.is_array()) {
            for (const Json &payout : list) {
                if (payout.is_object())
                    payouts.append(payout);
            }
        }
        m_payouts->replaceAll(payouts);
        const Json &summary = at(drawer, "summary");
        // A reply without a summary object leaves the balance at 0.
        m_drawerBefore = summary.is_object() ? ShiftRules::num(at(summary, "expected_cash")) : 0;
    } catch (const ApiException &) {
        // Still usable: no payouts to choose, nothing in the drawer before.
    }
    // Needed for the path through the catch: a throw skips the check above, and the dialog may
    // have ended by then.
    if (!stillOpen(ticket, *this))
        co_return;
    updateFigures();
    setLoading(false);
}

void CashReimbursementDialogState::updateFigures()
{
    const auto figures = ShiftRules::reimbursementFigures(m_counts->cashCount().total, m_payouts->payouts(), m_chosen,
                                                          m_drawerBefore);
    // Compares formatted texts, not numbers, so a card signals only when what it shows changes.
    const auto set = [this](QString &member, const QString &text, void (CashReimbursementDialogState::*signal)()) {
        if (member == text)
            return;
        member = text;
        emit(this->*signal)();
    };
    set(m_beforeText, ShiftRules::money(m_drawerBefore), &CashReimbursementDialogState::beforeTextChanged);
    set(m_dueText, ShiftRules::money(figures.due), &CashReimbursementDialogState::dueTextChanged);
    set(m_countedText, ShiftRules::money(double(figures.counted)), &CashReimbursementDialogState::countedTextChanged);
    set(m_afterText, ShiftRules::money(figures.after), &CashReimbursementDialogState::afterTextChanged);
}

QString CashReimbursementDialogState::occurredText() const { return ShiftRules::localDayTime(m_occurredAt); }

void CashReimbursementDialogState::setCounterparty(const QString &text)
{
    if (m_counterparty == text)
        return;
    m_counterparty = text;
    emit counterpartyChanged();
}

void CashReimbursementDialogState::setNote(const QString &text)
{
    if (m_note == text)
        return;
    m_note = text;
    emit noteChanged();
}

void CashReimbursementDialogState::togglePayout(int row)
{
    // For a row out of range idAt returns an empty text, so it may run before the range check.
    const QString id = m_payouts->idAt(row);
    if (row < 0 || row >= m_payouts->rowCount())
        return;
    // Appending keeps the order of choice: toggling A, B and then A again leaves only B.
    if (m_chosen.contains(id))
        m_chosen.removeAll(id);
    else
        m_chosen.append(id);
    // The model holds its own copy of the chosen ids for its chosen role, so it must be told on
    // each toggle; the amount due depends on them too.
    m_payouts->setChosen(m_chosen);
    updateFigures();
}

void CashReimbursementDialogState::editCount(int row, const QString &text) { m_counts->setCount(row, text); }

void CashReimbursementDialogState::tapCount(int row) { m_counts->clearZero(row); }

void CashReimbursementDialogState::pickOccurredAt() { launch(chooseTime()); }

QCoro::Task<> CashReimbursementDialogState::chooseTime()
{
    const auto ticket = m_timeSlot.begin(this);
    auto asked = m_shell.dialogs().ask(TilloraDateTimeDialogState::request(m_occurredAt));
    const std::optional<QDateTime> chosen = co_await asked;
    // A dismissed picker gives no value and leaves the time as it was.
    if (!stillOpen(ticket, *this) || !chosen)
        co_return;
    m_occurredAt = *chosen;
    emit occurredTextChanged();
}

void CashReimbursementDialogState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CashReimbursementDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void CashReimbursementDialogState::decline()
{
    // Ignored while saving: ending now would make submit drop its reply without telling the user
    // how it went.
    if (!m_saving)
        finish(false);
}

void CashReimbursementDialogState::confirm()
{
    // submit reaches setSaving(true) without suspending, so a second press finds the flag set and
    // sends nothing.
    if (!m_saving && !done())
        launch(submit());
}

QCoro::Task<> CashReimbursementDialogState::submit()
{
    const qint64 counted = m_counts->cashCount().total;
    const auto figures = ShiftRules::reimbursementFigures(counted, m_payouts->payouts(), m_chosen, m_drawerBefore);
    // An unacceptable entry stops here, before the slot or the saving flag is touched, so nothing
    // needs undoing.
    if (const auto error = ShiftRules::reimbursementError(figures, !m_chosen.isEmpty())) {
        m_shell.messenger().toast(*error, true);
        co_return;
    }
    const auto ticket = m_saveSlot.begin(this);
    setSaving(true);
    const Json body = ShiftRules::reimbursementBody(counted, m_occurredAt, m_counterparty, m_note, m_chosen,
                                                    m_idempotencyKey);
    // The message is carried out of the catch so that one stillOpen check covers both success and
    // failure.
    std::optional<QString> failure;
    try {
        co_await m_pos.createCashReimbursement(body);
    } catch (const ApiException &e) {
        failure = e.message;
    }
    if (!stillOpen(ticket, *this))
        co_return;
    if (failure) {
        // The form keeps its counts and choices, so the user can press confirm again.
        setSaving(false);
        m_shell.messenger().toast(ShiftRules::failureText(*failure), true);
        co_return;
    }
    // Fetched before finish, since m_shell must not be read once the dialog may be gone.
    AppMessenger &messenger = m_shell.messenger();
    finish(true);
    messenger.toast(t(QStringLiteral("Đã ghi nhận hoàn chi")));
}
