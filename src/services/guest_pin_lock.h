#pragma once
// The guest devices' PIN lock-out: the kiosks stand unattended, so wrong guest-device PINs are not
// tried without limit. After 5 wrong PINs the prompt waits 30 s, and the wait doubles after each
// further five; a right PIN starts the count again. The server counts as well and may ask for a
// longer wait, which is kept. One lock for every page of a device (a guest cannot start over by
// moving to another page): `shared()`, or a lock of a test's own with its clock.
#include <QString>

#include <functional>

class GuestPinLock
{
public:
    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstWaitMs = 30000;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit GuestPinLock(Clock clock = {});

    static GuestPinLock &shared();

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
    int failures() const { return m_failures; }

    // "Nhập sai quá nhiều lần, vui lòng thử lại sau N giây", translated.
    QString lockedText() const;

private:
    Clock m_clock;
    int m_failures = 0;
    qint64 m_until = 0;
};
