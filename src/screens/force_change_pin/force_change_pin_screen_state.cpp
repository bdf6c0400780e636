/*
 * Takes the current PIN and a new one typed twice, checks them locally and asks the session to
 * change the PIN. The setters filter what is typed, submit() stops at the first failed check, and
 * change() sends the request and reports a refusal. The busy flag ties them together: while it is
 * set, neither a second submit nor a logout starts.
 */
#include "force_change_pin_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/launch.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Built at the first call and shared afterwards. Entries are compared as whole strings, so lengths
// matter: "1212" and "121212" are separate entries.
const QSet<QString> &weakPins()
{
    static const QSet<QString> pins = {
        // one digit four times
        QStringLiteral("0000"), QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
        QStringLiteral("4444"), QStringLiteral("5555"), QStringLiteral("6666"), QStringLiteral("7777"),
        QStringLiteral("8888"), QStringLiteral("9999"),
        // runs
        QStringLiteral("0123"), QStringLiteral("1234"), QStringLiteral("2345"), QStringLiteral("3456"),
        QStringLiteral("4567"), QStringLiteral("5678"), QStringLiteral("4321"),
        // patterns: alternating, the keypad's middle column
        QStringLiteral("1212"), QStringLiteral("2580"),
        // six digits
        QStringLiteral("000000"), QStringLiteral("111111"), QStringLiteral("123456"), QStringLiteral("654321"),
        QStringLiteral("121212"),
    };
    return pins;
}

// A leading "Exception: " is the wording of the failure's type, not of its reason.
QString withoutExceptionPrefix(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

} // namespace

ForceChangePinScreenState::ForceChangePinScreenState(AuthProvider &session, QObject *parent)
    : QObject(parent), m_session(session)
{
}

bool ForceChangePinScreenState::isWeakPin(const QString &pin) { return weakPins().contains(pin); }

// Keeps the digits 0 to 9 up to maxLength() and drops the rest, so "12a3" becomes "123". The
// explicit range also drops digits of other scripts, which QChar::isDigit would accept.
QString ForceChangePinScreenState::pinFieldText(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < maxLength())
            digits.append(c);
    }
    return digits;
}

void ForceChangePinScreenState::setCurrentPin(const QString &pin)
{
    const QString kept = pinFieldText(pin);
    if (kept == m_currentPin)
        return;
    m_currentPin = kept;
    emit currentPinChanged();
}

void ForceChangePinScreenState::setNewPin(const QString &pin)
{
    const QString kept = pinFieldText(pin);
    if (kept == m_newPin)
        return;
    m_newPin = kept;
    emit newPinChanged();
}

void ForceChangePinScreenState::setRepeatPin(const QString &pin)
{
    const QString kept = pinFieldText(pin);
    if (kept == m_repeatPin)
        return;
    m_repeatPin = kept;
    emit repeatPinChanged();
}

// The order decides which message shows when several checks fail: the length comes before the weak
// list, and the repeat is compared last. A refusal returns before busy is set, so the form stays
// usable.
void ForceChangePinScreenState::submit()
{
    if (m_busy)
        return;
    const QString current = m_currentPin.trimmed();
    const QString next = m_newPin.trimmed();
    const QString repeat = m_repeatPin.trimmed();
    static const QRegularExpression fourToSix(QStringLiteral("^[0-9]{4,6}$"));
    if (current.isEmpty()) {
        setErrorText(t(QStringLiteral("Nhập mã PIN hiện tại.")));
        return;
    }
    if (!fourToSix.match(next).hasMatch()) {
        setErrorText(t(QStringLiteral("PIN mới phải gồm 4–6 chữ số.")));
        return;
    }
    if (isWeakPin(next)) {
        setErrorText(t(QStringLiteral("PIN mới quá dễ đoán. Hãy chọn dãy số khác.")));
        return;
    }
    if (repeat != next) {
        setErrorText(t(QStringLiteral("Hai lần nhập PIN mới không khớp.")));
        return;
    }
    // Set before the launch, so a second press is already stopped by the check at the top.
    setBusy(true);
    setErrorText({});
    launch(change(current, next));
}

// The PINs are taken by value because the coroutine can outlive the locals of submit().
QCoro::Task<> ForceChangePinScreenState::change(QString currentPin, QString newPin)
{
    const auto ticket = m_changeSlot.begin(this);
    try {
        // On success the session clears its flag and the root shows the launcher instead of this page,
        // so busy stays on.
        co_await m_session.changeOwnPin(currentPin, newPin);
    } catch (const ApiException &e) {
        // Without a valid ticket the members must not be touched.
        if (!ticket)
            co_return;
        setBusy(false);
        setErrorText(t(withoutExceptionPrefix(e.message)));
    } catch (...) {
        // Unlocks the form for failures of other types too, then passes them on to whoever runs
        // the coroutine.
        if (ticket)
            setBusy(false);
        throw;
    }
}

void ForceChangePinScreenState::logout()
{
    // A logout waits until the running change has ended, so the session is not closed from here in
    // the middle of it.
    if (m_busy)
        return;
    launch(m_session.logout(false));
}

void ForceChangePinScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ForceChangePinScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
