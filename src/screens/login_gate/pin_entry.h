#pragma once
// What the two PIN pads of the sign-in share: the digits typed so far (at most four, never exposed
// but as a count), and the one-shot timer that submits them a moment after the fourth.
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Starts a one-shot timer that calls `fire` after `wait`; destroying the handle cancels it. Tests
// inject their own and fire it when they like.
using PinTimerHandle = std::unique_ptr<QObject>;
using PinTimerFactory = std::function<PinTimerHandle(std::chrono::milliseconds wait, std::function<void()> fire)>;
PinTimerFactory qtPinTimers();

class PinEntry
{
public:
    static constexpr int kLength = 4;
    // Between the fourth digit and the submit: the fourth dot shows before the dialog goes.
    static constexpr std::chrono::milliseconds kSubmitDelay{90};

    QString digits() const { return m_digits; }
    int count() const { return int(m_digits.size()); }
    bool full() const { return m_digits.size() >= kLength; }

    // A pad key: "back" removes the last digit; a digit is appended while fewer than four are typed.
    // True when the digits changed.
    bool press(const QString &key);
    void clear() { m_digits.clear(); }

private:
    QString m_digits;
};

