/*
 * Counts taps on the logo, asks for the PIN and, when the server accepts it, sends the kiosk back
 * to the table selection. A run goes from tap() to askAndUnlock(), which waits first for the
 * dialog and then for the server, and checks its ticket after each wait. The lock is consulted
 * before the prompt opens and again before the PIN is sent.
 */
#include "self_order_staff_exit.h"

#include "api_client.h"
#include "l10n.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"

#include <QElapsedTimer>

namespace {

qint64 monotonicMs()
{
    // Started by the first call, so only differences between two readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString withoutExceptionPrefix(QString text)
{
    const QString prefix = QStringLiteral("Exception: ");
    // Only the first occurrence is removed, wherever it stands in the text.
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

} // namespace

SelfOrderStaffLogoState::SelfOrderStaffLogoState(ApiService &api, AppShell &shell, SelfOrderMessageBar &bar, Clock clock,
                                                 GuestPinLock *lock, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_bar(bar),
      m_clock(clock ? std::move(clock) : Clock(monotonicMs)),
      m_lock(lock ? *lock : GuestPinLock::shared())
{
}

void SelfOrderStaffLogoState::tap()
{
    // Taps made while the prompt is open are not counted.
    if (m_prompting)
        return;
    // Taps at 0, 1000 and 2999 ms open the prompt; with the last at 3000 ms it counts as the first
    // of a new window.
    const qint64 now = m_clock();
    // The window runs 3 s from its first tap; a tap after it starts a new count.
    if (m_taps > 0 && now - m_windowStart >= kTapWindowMs)
        m_taps = 0;
    if (m_taps == 0)
        m_windowStart = now;
    if (++m_taps < kTapsToOpen)
        return;
    m_taps = 0;
    // Locked out after too many wrong PINs: no prompt until the wait is over.
    if (m_lock.locked()) {
        m_bar.show(m_lock.lockedText(), SelfOrderMessageBar::kError);
        emit exitFinished();
        return;
    }
    launch(askAndUnlock());
}

QCoro::Task<> SelfOrderStaffLogoState::askAndUnlock()
{
    const auto ticket = m_slot.begin(this);
    m_prompting = true;
    emit promptOpened();
    auto asking = m_shell.dialogs().ask(SelfOrderStaffPinDialogState::request());
    const std::optional<QString> pin = co_await asking;
    // A spent ticket ends the run before any member is touched.
    if (!ticket)
        co_return;
    m_prompting = false;
    if (!pin) {
        emit exitFinished();
        co_return;
    }
    // Another page of the device may have locked the prompt out while this one was open.
    if (m_lock.locked()) {
        m_bar.show(m_lock.lockedText(), SelfOrderMessageBar::kError);
        emit exitFinished();
        co_return;
    }
    m_unlocking = true;
    emit unlockingChanged();
    bool unlocked = false;
    try {
        auto checking = m_api.pos().ipadUnlock(pin->trimmed());
        const Json reply = co_await checking;
        if (!ticket)
            co_return;
        // Only a JSON boolean true unlocks; a missing field, 1 or "true" counts as a wrong PIN.
        const auto ok = reply.find("ok");
        unlocked = ok != reply.end() && ok->is_boolean() && ok->get<bool>();
        if (unlocked) {
            m_lock.rightPin();
        } else {
            m_lock.wrongPin();
            m_bar.show(m_lock.locked() ? m_lock.lockedText() : t(QStringLiteral("Mật khẩu không đúng")),
                       SelfOrderMessageBar::kError);
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // Other errors, such as a failed connection, do not count as a wrong PIN.
        if (e.statusCode == 429) {
            // The server's own count locked the device out: wait at least as long here.
            m_lock.serverWait(GuestPinLock::kFirstWaitMs);
        } else if (e.statusCode == 403) {
            m_lock.wrongPin();
        }
        m_bar.show(m_lock.locked() ? m_lock.lockedText() : withoutExceptionPrefix(e.message), SelfOrderMessageBar::kError);
    }
    m_unlocking = false;
    emit unlockingChanged();
    emit exitFinished();
    if (unlocked)
        SelfOrderRoutes::backToTables(m_shell.navigator()); // this page goes with it
}

DialogRequest<QString> SelfOrderStaffPinDialogState::request()
{
    DialogRequest<QString> out;
    out.key = SelfOrderRoutes::kStaffPinKey;
    out.makeState = []() -> DialogState * { return new SelfOrderStaffPinDialogState(); };
    return out;
}

// Longer text is cut to its first eight characters.
void SelfOrderStaffPinDialogState::editPin(const QString &text) { m_pin = text.left(kMaxLength); }

void SelfOrderStaffPinDialogState::confirm() { finish(m_pin); }
