/*
 * Keeps the digits of a PIN as it is typed and supplies the single-shot Qt timers that submit it.
 */
#include "pin_entry.h"

#include <QTimer>

PinTimerFactory qtPinTimers()
{
    return [](std::chrono::milliseconds wait, std::function<void()> fire) -> PinTimerHandle {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(wait);
        // The timer is also the connection's context, so destroying the handle drops the callback
        // with it.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(fire));
        timer->start();
        return timer;
    };
}

bool PinEntry::press(const QString &key)
{
    if (key == QLatin1String("back")) {
        if (m_digits.isEmpty())
            return false;
        m_digits.chop(1);
        return true;
    }
    // The length test comes first, so an empty key never reaches at(0) and "enter" is refused.
    // With "12" typed, "3" gives "123" and "back" then gives "12".
    if (key.size() != 1 || key.at(0) < QLatin1Char('0') || key.at(0) > QLatin1Char('9') || full())
        return false;
    m_digits.append(key);
    return true;
}

