#pragma once
// The one PIN gate of the application, behind every PIN prompt: wrong PINs are not tried without
// limit. After 5 wrong PINs the prompts wait 30 s, and the wait doubles after each further five; a
// right PIN starts the count again. The server counts as well (per account and device) and is the
// judge: every reply to a request that carried a PIN says whether it was right and, when a wait began
// or runs, how long it is (`heard`); a longer server wait is kept, a shorter one never cuts the local
// wait. One gate for every page of a device (no one starts over by moving to another page):
// `shared()`, or a gate of a test's own with its clock.
#include <QString>

#include <functional>
#include <optional>

class PinGate
{
public:
    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstWaitMs = 30000;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit PinGate(Clock clock = {});

    static PinGate &shared();
    // Tests move the shared gate's time on with a clock of their own.
    void setClock(Clock clock);

    // Milliseconds left before a PIN may be tried again; 0 when it may.
    qint64 waitMs() const;
    // Whole seconds of that wait, rounded up (for the message).
    int waitSeconds() const;
    bool locked() const { return waitMs() > 0; }
    // The wait after `failures` wrong PINs: none below 5, 30 s at 5, doubling each further five.
    static qint64 waitAfter(int failures);

    void wrongPin();
    void rightPin();
    // The server asked for this wait (its own count); a shorter one never cuts the local wait.
    void serverWait(qint64 ms);
    // What a server reply said of a PIN: "right" or "wrong" (`check`, "" when the reply said nothing),
    // and the wait it asked for in seconds. A right PIN clears the gate; a wait is kept.
    void heard(const QString &check, std::optional<int> waitSeconds);
    int failures() const { return m_failures; }

    // "30 giây", "1 phút", "1 phút 30 giây", "1 giờ 4 phút", translated.
    static QString waitInWords(int seconds);
    // "Nhập sai quá nhiều lần, vui lòng thử lại sau <wait in words>", translated.
    QString lockedText() const;

private:
    Clock m_clock;
    int m_failures = 0;
    qint64 m_until = 0;
};
