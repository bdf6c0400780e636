/*
 * Counts wrong PINs and keeps the moment until which prompts must wait. Local failures and server
 * replies both move that moment through a maximum, so it only goes later until a right PIN clears
 * it. The waiting time is computed from the clock on request, so no timer is needed.
 */
#include "services/pin_gate.h"

#include "l10n.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>

namespace {

qint64 pinGateNowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

PinGate::PinGate(Clock clock) : m_clock(clock ? std::move(clock) : Clock(pinGateNowMs)) {}

void PinGate::setClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(pinGateNowMs); }

PinGate &PinGate::shared()
{
    static PinGate lock;
    return lock;
}

qint64 PinGate::waitAfter(int failures)
{
    // Only multiples of five start a wait: 5 failures give 30 s, 7 give 0, 10 give 60 s and 15
    // give 120 s.
    if (failures < kFreeTries || failures % kFreeTries != 0)
        return 0;
    // Capped, so that the shift never overflows however long someone keeps guessing.
    const int doublings = std::min(failures / kFreeTries - 1, 16);
    return kFirstWaitMs << doublings;
}

qint64 PinGate::waitMs() const { return std::max<qint64>(0, m_until - m_clock()); }

// Rounded up, so 1 ms left still reads as 1 second and not as 0 while the gate is locked.
int PinGate::waitSeconds() const { return int((waitMs() + 999) / 1000); }

void PinGate::wrongPin()
{
    ++m_failures;
    if (const qint64 wait = waitAfter(m_failures); wait > 0)
        m_until = std::max(m_until, m_clock() + wait);
}

void PinGate::rightPin()
{
    m_failures = 0;
    m_until = 0;
}

void PinGate::serverWait(qint64 ms)
{
    if (ms > 0)
        m_until = std::max(m_until, m_clock() + ms);
}

void PinGate::heard(const QString &check, std::optional<int> waitSeconds)
{
    // The right PIN is handled first, so a wait in the same reply survives the clearing.
    if (check == u"right")
        rightPin();
    if (waitSeconds && *waitSeconds > 0)
        serverWait(qint64(*waitSeconds) * 1000);
}

QString PinGate::waitInWords(int seconds)
{
    seconds = std::max(0, seconds);
    const int h = seconds / 3600;
    const int m = seconds % 3600 / 60;
    const int s = seconds % 60;
    QStringList parts;
    if (h)
        parts << t(QStringLiteral("%1 giờ")).arg(h);
    if (m)
        parts << t(QStringLiteral("%1 phút")).arg(m);
    // Zero parts are left out, but 0 seconds still yields one part.
    if (s || parts.isEmpty())
        parts << t(QStringLiteral("%1 giây")).arg(s);
    return parts.join(QLatin1Char(' '));
}

QString PinGate::lockedText() const
{
    return t(QStringLiteral("Nhập sai quá nhiều lần, vui lòng thử lại sau %1")).arg(waitInWords(waitSeconds()));
}
