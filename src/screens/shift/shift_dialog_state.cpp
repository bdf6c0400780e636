/*
 * Runs the dialog that opens or closes a shift and lists its drawer entries. The provider owns the
 * shift data: its changed signal leads to rebuild, which recomputes what is shown and signals only
 * the parts that differ. Opening and closing share one submit slot, and the busy and confirming
 * flags keep a second command out. Coroutines check stillOpen after an await before using members,
 * because the dialog can end while they wait. A successful close ends the dialog first and signs
 * the user out after.
 */
#include "shift_dialog_state.h"

#include "api_client.h"
#include "dialog_ticket.h"
#include "cash_expense_dialog_state.h"
#include "cash_reimbursement_dialog_state.h"
#include "compliance_pin_dialog_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/pos_completer.h"
#include "providers/pos_provider.h"
#include "shift_rules.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <cmath>

namespace {

// The dialog opened through show(), while it is open.
std::optional<Completer> &openDialog()
{
    // One slot for the whole program, returned by reference so that show can both fill and clear
    // it.
    static std::optional<Completer> open;
    return open;
}

QVariantMap row(const QString &label, const QString &value, const QString &tone = {})
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

QString amountOf(const Json &report, const char *key) { return ShiftRules::money(ShiftRules::num(at(report, key))); }

// A bill count: whole, without grouping.
QString countOfBills(const Json &report)
{
    const double n = ShiftRules::num(at(report, "bill_count"));
    // llround has no meaningful result for NaN or infinity, so those count as 0; 12.0 becomes
    // "12".
    return QString::number(std::isfinite(n) ? qint64(std::llround(n)) : 0);
}

// What an open or close failed with, as the provider and the server word it.
template<typename Body>
QCoro::Task<std::optional<QString>> failureOf(Body body)
{
    // The body is called inside the try, so an exception thrown by the call itself is caught like
    // one from the await. Other exception types pass through to the caller.
    try {
        co_await body();
    } catch (const ApiException &e) {
        co_return e.message;
    } catch (const PosBusyError &e) {
        co_return QString::fromUtf8(e.what());
    } catch (const PosStateError &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

} // namespace

ShiftDialogState::ShiftDialogState(PosProvider &pos, AuthProvider &session, AppShell &shell, QObject *parent)
    : DialogState(parent),
      m_pos(pos),
      m_session(session),
      m_shell(shell),
      m_counts(new CashCountListModel(this)),
      m_entries(new DrawerEntryListModel(this))
{
    // The provider outlives single dialogs, so this connection uses the state as its context and
    // ends with it.
    connect(&m_pos, &PosProvider::changed, this, &ShiftDialogState::rebuild);
    onLanguageChanged(this, [this] { rebuild(); });
    // Remembers that cash was counted by hand. One entry is enough to switch the total from the
    // suggestion to the counted sum and to mark the opening as manual.
    connect(m_counts, &CashCountListModel::countEdited, this, [this](qint64 denomination) {
        m_manualDenominations.insert(denomination);
    });
    connect(m_counts, &CashCountListModel::totalsChanged, this, &ShiftDialogState::updateTotal);
    // Shows what the provider already holds; start then loads the shift if there is none yet and
    // rebuilds.
    rebuild();
    launch(start());
}

DialogRequest<bool> ShiftDialogState::request(PosProvider &pos, AuthProvider &session, AppShell &shell)
{
    DialogRequest<bool> out;
    out.key = kKey;
    out.makeState = [&pos, &session, &shell]() -> DialogState * { return new ShiftDialogState(pos, session, shell); };
    return out;
}

QCoro::Task<> ShiftDialogState::show(AppShell &shell, PosProvider &pos, AuthProvider &session)
{
    // A second call opens nothing: it waits for the dialog already up and returns when that one
    // ends.
    if (openDialog() && !openDialog()->isCompleted()) {
        // Copied, because the call that opened the dialog clears the shared slot while this one is
        // still waiting.
        const Completer pending = *openDialog();
        co_await pending.wait();
        co_return;
    }
    const Completer mine;
    openDialog() = mine;
    auto asked = shell.dialogs().ask(request(pos, session, shell));
    // Kept rather than left to fly, so the slot is cleared and the waiters are released before the
    // error goes on.
    std::exception_ptr failure;
    try {
        co_await asked;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared only if it still holds this call's completer, and before completing it, so a waiter
    // that resumes does not find an old dialog there.
    if (openDialog() && *openDialog() == mine)
        openDialog().reset();
    Completer done = mine;
    // Waiters get the same failure as the opener, or a null pointer when the dialog ended
    // normally.
    done.complete(failure);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- What the dialog shows

void ShiftDialogState::rebuild()
{
    // Only while no key is set, so a label the user chose survives later changes from the
    // provider.
    if (m_shiftKey.isEmpty())
        syncShiftKey();

    const std::optional<Json> shift = m_pos.rawShift();
    const bool open = shift.has_value();
    // Settled before updateTotal runs below, which reads m_shiftOpen to decide which total to
    // show.
    if (open != m_shiftOpen) {
        m_shiftOpen = open;
        emit shiftOpenChanged();
    }

    QString subtitle;
    if (shift) {
        // The name and the shift's label as the server words them, in a translated sentence.
        subtitle = t(QStringLiteral("Nhân viên %1 mở %2 lúc %3"))
                       .arg(ShiftRules::text(at(*shift, "user_name")), ShiftRules::text(at(*shift, "shift_label")),
                            ShiftRules::dateTime(at(*shift, "opened_at")));
    } else {
        subtitle = t(QStringLiteral("Không nhập kiểm đếm thì hệ thống dùng %1 từ ca trước / tiền két gốc."))
                       .arg(ShiftRules::money(double(m_pos.openingSuggestion())));
    }
    if (subtitle != m_subtitle) {
        m_subtitle = subtitle;
        emit subtitleChanged();
    }

    QVariantList labels;
    // Becomes the first row whose key equals m_shiftKey: with keys a, b, c and the key b it is 1.
    // It stays -1 only when no labels are offered.
    int selected = -1;
    const Json offered = m_pos.shiftLabels();
    for (const Json &label : offered) {
        const QString key = ShiftRules::text(at(label, "key"));
        if (selected < 0 && key == m_shiftKey)
            selected = int(labels.size());
        labels.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), ShiftRules::text(at(label, "label"))}});
    }
    if (selected < 0 && !labels.isEmpty())
        selected = 0;
    // Announced before the selected row, so the view has its new labels by the time the index
    // changes.
    if (labels != m_labels) {
        m_labels = labels;
        emit shiftLabelsChanged();
    }
    if (selected != m_selectedLabel) {
        m_selectedLabel = selected;
        emit selectedLabelChanged();
    }

    m_counts->setDenominations(m_pos.shiftDenominations());
    // Called directly as well as through totalsChanged, because the suggestion or the open state
    // can change while the counted sum stays the same.
    updateTotal();

    // These stay empty when no shift is open, which clears rows left from an earlier one.
    QVariantList report;
    QVariantList methods;
    QVariantList day;
    if (open) {
        const Json r = m_pos.shiftReport();
        report << row(t(QStringLiteral("Số bill")), countOfBills(r))
               << row(t(QStringLiteral("Tiền mặt bán hàng")), amountOf(r, "cash_sales"))
               << row(t(QStringLiteral("Chi từ két")), amountOf(r, "drawer_expenses"), QStringLiteral("expense"))
               << row(t(QStringLiteral("Hoàn chi")), amountOf(r, "drawer_reimbursements"), QStringLiteral("reimbursement"))
               << row(t(QStringLiteral("Chuyển khoản / ví")), amountOf(r, "transfer_sales"))
               << row(t(QStringLiteral("Máy POS / thẻ")), amountOf(r, "pos_sales"))
               << row(t(QStringLiteral("Tiền mặt dự kiến")), amountOf(r, "expected_cash"), QStringLiteral("emphasis"));
        // Refers into r, so r must stay a local that lives through the loop.
        const Json &totals = at(r, "method_totals");
        if (totals.is_object()) {
            for (auto it = totals.begin(); it != totals.end(); ++it)
                methods << row(ShiftRules::methodLabel(qstr(it.key())), ShiftRules::money(ShiftRules::num(it.value())));
        }
        const Json d = m_pos.dayReport();
        day << row(t(QStringLiteral("Tổng ngày vận hành")), amountOf(d, "total_revenue"), QStringLiteral("emphasis"))
            << row(t(QStringLiteral("Số bill trong ngày")), countOfBills(d))
            << row(t(QStringLiteral("Tiền mặt trong ngày")), amountOf(d, "cash_sales"))
            << row(t(QStringLiteral("Chuyển khoản / ví trong ngày")), amountOf(d, "transfer_sales"))
            << row(t(QStringLiteral("Máy POS / thẻ trong ngày")), amountOf(d, "pos_sales"));
    }
    if (report != m_reportRows) {
        m_reportRows = report;
        emit reportRowsChanged();
    }
    if (methods != m_methodRows) {
        m_methodRows = methods;
        emit methodRowsChanged();
    }
    if (day != m_dayRows) {
        m_dayRows = day;
        emit dayRowsChanged();
    }
}

// The open shift's label when it is still offered, else the first one.
void ShiftDialogState::syncShiftKey()
{
    const Json labels = m_pos.shiftLabels();
    // With no labels the key stays empty, and the next rebuild tries again. With labels "morning"
    // and "evening", an open "evening" shift gives "evening", while an open shift whose key is not
    // offered gives "morning".
    QString key = labels.empty() ? QString() : ShiftRules::text(at(labels.front(), "key"));
    if (const std::optional<Json> shift = m_pos.rawShift()) {
        const Json &openKey = at(*shift, "shift_key");
        if (openKey.is_string()) {
            for (const Json &label : labels) {
                if (ShiftRules::text(at(label, "key")) == qstr(openKey.get<std::string>()))
                    key = qstr(openKey.get<std::string>());
            }
        }
    }
    m_shiftKey = key;
}

void ShiftDialogState::updateTotal()
{
    QString text;
    // The suggestion shows only before opening and with nothing typed. Once a shift is open the
    // counted sum is shown, even when it is zero.
    if (!m_shiftOpen && m_manualDenominations.isEmpty())
        text = t(QStringLiteral("Tự dùng %1")).arg(ShiftRules::money(double(m_pos.openingSuggestion())));
    else
        text = ShiftRules::money(double(m_counts->cashCount().total));
    if (text != m_totalText) {
        m_totalText = text;
        emit totalTextChanged();
    }
}

void ShiftDialogState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ShiftDialogState::setConfirming(bool confirming)
{
    if (m_confirming == confirming)
        return;
    m_confirming = confirming;
    emit confirmingChanged();
}

// ---- Commands

void ShiftDialogState::chooseLabel(int row)
{
    if (row < 0 || row >= m_labels.size())
        return;
    // Taken even if the row is already marked, since rebuild can mark row 0 as a fallback without
    // changing m_shiftKey.
    m_shiftKey = m_labels.at(row).toMap().value(QStringLiteral("key")).toString();
    if (m_selectedLabel != row) {
        m_selectedLabel = row;
        emit selectedLabelChanged();
    }
}

void ShiftDialogState::editCount(int row, const QString &text) { m_counts->setCount(row, text); }

void ShiftDialogState::tapCount(int row) { m_counts->clearZero(row); }

void ShiftDialogState::openShift()
{
    // submitOpen sets busy before it first suspends, so a quick second tap is turned away here.
    if (m_busy || m_confirming || done())
        return;
    launch(submitOpen());
}

void ShiftDialogState::closeShift()
{
    if (m_busy || m_confirming || done())
        return;
    launch(submitClose());
}

void ShiftDialogState::leave()
{
    // An open or close on its way keeps the dialog: its sign-out and compliance prompt must follow.
    if (m_busy)
        return;
    // Leaving while the close confirmation is up does go through; submitClose then finds the
    // dialog ended and stops.
    cancel();
}

void ShiftDialogState::recordPayout() { launch(recordDrawerEntry(true)); }

void ShiftDialogState::recordReimbursement() { launch(recordDrawerEntry(false)); }

// ---- Work

QCoro::Task<> ShiftDialogState::start()
{
    const auto ticket = m_startSlot.begin(this);
    if (!m_pos.shiftState()) {
        co_await m_pos.loadShift();
        if (!stillOpen(ticket, *this))
            co_return;
    }
    // Repeated although a key may be set: the constructor may have settled on the first label
    // before the shift was loaded. It must come before rebuild, which marks the row from this key.
    syncShiftKey();
    rebuild();
    co_await reloadEntries();
}

QCoro::Task<> ShiftDialogState::reloadEntries()
{
    // Started before the check for an open shift, so a reply still on its way cannot refill a list
    // that is emptied here.
    const auto ticket = m_entriesSlot.begin(this);
    if (!m_pos.currentShift()) {
        m_entries->replaceAll({});
        co_return;
    }
    try {
        const Json drawer = co_await m_pos.getCashDrawer();
        if (!stillOpen(ticket, *this))
            co_return;
        QList<Json> rows;
        const Json &entries = at(drawer, "entries");
        if (entries.is_array()) {
            for (const Json &entry : entries) {
                // Elements that are not objects are skipped, so the model holds only objects.
                if (entry.is_object())
                    rows.append(entry);
            }
        }
        m_entries->replaceAll(rows);
    } catch (const ApiException &) {
        // The list keeps what it showed.
    }
}

QCoro::Task<> ShiftDialogState::submitOpen()
{
    // Shared with submitClose, so the later of the two makes the earlier one's ticket stale.
    const auto ticket = m_submitSlot.begin(this);
    setBusy(true);
    // Count, key and manual flag are copied before the request. The closure refers to these
    // locals, which live in this coroutine until the await is over.
    const ShiftRules::CashCount count = m_counts->cashCount();
    const QString key = m_shiftKey;
    const bool manual = !m_manualDenominations.isEmpty();
    PosProvider &pos = m_pos;
    // Each closure in its own statement: g++ 12 mishandles temporaries handed to a coroutine.
    const auto open = [&] { return pos.openShiftCounts(count.counts, count.total, key, manual); };
    auto opening = failureOf(open);
    const std::optional<QString> failure = co_await opening;
    if (!stillOpen(ticket, *this))
        co_return;
    if (failure) {
        // Frees the buttons again, so the same count can be sent once more.
        setBusy(false);
        m_shell.messenger().toast(ShiftRules::failureText(*failure), true);
        co_return;
    }
    // Taken while the state surely exists, because finish may lead to its removal.
    AppMessenger &messenger = m_shell.messenger();
    finish(true);
    messenger.toast(t(QStringLiteral("Đã mở ca")));
}

QCoro::Task<> ShiftDialogState::submitClose()
{
    const auto ticket = m_submitSlot.begin(this);
    // Separate from busy: it blocks another open or close but still lets the user leave.
    setConfirming(true);
    auto confirm = ConfirmDialogState::request(QString(), t(QStringLiteral("Kết ca hiện tại? Hệ thống sẽ chốt báo cáo ca.")),
                                               t(QStringLiteral("Đồng ý")), t(QStringLiteral("Hủy")));
    auto asked = m_shell.dialogs().ask(std::move(confirm));
    const std::optional<bool> sure = co_await asked;
    if (!stillOpen(ticket, *this))
        co_return;
    setConfirming(false);
    // A dismissed prompt gives no value and "Hủy" gives false; both leave the shift open.
    if (!sure || !*sure)
        co_return;

    setBusy(true);
    // Read after the confirmation, so the count sent is the one that stands when the user agrees.
    ShiftRules::CashCount count = m_counts->cashCount();
    const QString key = m_shiftKey;
    PosProvider &pos = m_pos;
    const auto close = [&] { return pos.closeShiftCounts(count.counts, count.total, key); };
    auto closing = failureOf(close);
    std::optional<QString> failure = co_await closing;
    if (!stillOpen(ticket, *this))
        co_return;
    if (!failure) {
        // Nothing after this may touch a member, since the dialog has been finished by then.
        co_await endAfterClose(t(QStringLiteral("Đã kết ca")));
        co_return;
    }
    // Dropped before the PIN prompt, so the user can still leave while it waits for a manager.
    setBusy(false);
    const QString refusal = ShiftRules::failureText(*failure);
    // Only a compliance refusal goes on to the PIN; any other failure is shown and ends the
    // attempt.
    if (!ShiftRules::isComplianceRefusal(refusal)) {
        m_shell.messenger().toast(refusal, true);
        co_return;
    }

    // Failed or unsent e-invoices: a manager may queue them for later and close anyway.
    if (pinGateRefuses(m_shell))
        co_return;
    auto askPin = m_shell.dialogs().ask(CompliancePinDialogState::request(refusal));
    const std::optional<QString> pin = co_await askPin;
    // A blank PIN counts as no override and stops without a message.
    if (!stillOpen(ticket, *this) || !pin || pin->trimmed().isEmpty())
        co_return;
    setBusy(true);
    // Counted again, because the dialog was not busy during the prompt and the numbers may have
    // been edited.
    count = m_counts->cashCount();
    const QString overridePin = pin->trimmed();
    const auto overrideClose = [&] { return pos.closeShiftCounts(count.counts, count.total, key, overridePin); };
    auto overriding = failureOf(overrideClose);
    failure = co_await overriding;
    if (!stillOpen(ticket, *this))
        co_return;
    if (!failure) {
        co_await endAfterClose(t(QStringLiteral("Đã kết ca (ghi nhận quản lý bỏ qua)")));
        co_return;
    }
    // A refusal at this point is only shown, not followed by another PIN prompt; the user has to
    // start the close again.
    setBusy(false);
    m_shell.messenger().toast(ShiftRules::failureText(*failure), true);
}

QCoro::Task<> ShiftDialogState::endAfterClose(QString message)
{
    // The dialog (and this state with it) goes once finished: keep what is needed after.
    AppMessenger &messenger = m_shell.messenger();
    AuthProvider &session = m_session;
    // The dialog ends before the sign-out is awaited, so from here on only locals and the message,
    // held by value, are used.
    finish(true);
    messenger.toast(message);
    co_await session.logout(true);
}

QCoro::Task<> ShiftDialogState::recordDrawerEntry(bool payout)
{
    // If another entry dialog is requested later, this ticket goes stale and only the newer call
    // reloads the list.
    const auto ticket = m_drawerSlot.begin(this);
    std::optional<bool> recorded;
    if (payout) {
        auto asked = m_shell.dialogs().ask(CashExpenseDialogState::request(m_pos, m_shell));
        recorded = co_await asked;
    } else {
        auto asked = m_shell.dialogs().ask(CashReimbursementDialogState::request(m_pos, m_shell));
        recorded = co_await asked;
    }
    // Whatever the answer: a payout whose reply was lost may be on the server all the same.
    if (!stillOpen(ticket, *this))
        co_return;
    co_await reloadEntries();
}
