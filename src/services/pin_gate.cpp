#include "services/guest_pin_lock.h"

#include "l10n.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

qint64 guestPinLockNowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

GuestPinLock::GuestPinLock(Clock clock) : m_clock(clock ? std::move(clock) : Clock(guestPinLockNowMs)) {}

GuestPinLock &GuestPinLock::shared()
{
    static GuestPinLock lock;
    return lock;
}

qint64 GuestPinLock::waitAfter(int failures)
{
    if (failures < kFreeTries || failures % kFreeTries != 0)
        return 0;
    // Capped, so that the shift never overflows however long someone keeps guessing.
    const int doublings = std::min(failures / kFreeTries - 1, 16);
    return kFirstWaitMs << doublings;
}

qint64 GuestPinLock::waitMs() const { return std::max<qint64>(0, m_until - m_clock()); }

int GuestPinLock::waitSeconds() const { return int((waitMs() + 999) / 1000); }

void GuestPinLock::wrongPin()
{
    ++m_failures;
    if (const qint64 wait = waitAfter(m_failures); wait > 0)
        m_until = std::max(m_until, m_clock() + wait);
}

void GuestPinLock::rightPin()
{
    m_failures = 0;
    m_until = 0;
}

void GuestPinLock::serverWait(qint64 ms)
{
    if (ms > 0)
        m_until = std::max(m_until, m_clock() + ms);
}

QString GuestPinLock::lockedText() const
{
    return t(QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau %1 giây")).arg(waitSeconds());
}
