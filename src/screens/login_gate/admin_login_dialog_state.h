#pragma once
// The administrator sign-in: a user name typed on the keyboard and a PIN entered on the pad. The
// fourth digit submits 90 ms later when a user name is there; "ĐĂNG NHẬP" submits at any time. It
// closes with {"username", "pin"}, refusing a blank user name or an empty PIN with a banner; a PIN of
// one to three digits is passed on as typed.
#include "pin_entry.h"
#include "ui/dialog_host.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppMessenger;

class AdminLoginDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    // Dots only, never the digits.
    Q_PROPERTY(int digitCount READ digitCount NOTIFY digitCountChanged)
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)
public:
    static constexpr QLatin1String kKey{"login-gate/admin-login-dialog"};

    explicit AdminLoginDialogState(AppMessenger &messenger, PinTimerFactory timers = qtPinTimers(),
                                   QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(AppMessenger &messenger, PinTimerFactory timers);

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    int digitCount() const { return m_entry.count(); }
    static int pinLength() { return PinEntry::kLength; }

    // A key of the pad: "0" to "9" or "back".
    Q_INVOKABLE void press(const QString &key);
    // "ĐĂNG NHẬP".
    void confirm() override;

signals:
    void usernameChanged();
    void digitCountChanged();

private:
    AppMessenger &m_messenger;
    PinTimerFactory m_timers;
    QString m_username;
    PinEntry m_entry;
    PinTimerHandle m_submit;
};
