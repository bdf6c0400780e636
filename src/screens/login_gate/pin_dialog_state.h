#pragma once
// The PIN of the person tapped on the staff grid: four digits from the pad or the keyboard; 90 ms
// after the fourth the dialog closes with {"pin": the digits}. Enter does nothing, a fifth digit is
// ignored, "Chọn lại" closes it with nothing.
#include "models/pos_models.h"
#include "pin_entry.h"
#include "ui/dialog_host.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PinDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "Đăng nhập <name>".
    Q_PROPERTY(QString signInLine READ signInLine NOTIFY textsChanged)
    // The role's label in upper case; "" when the person has no role.
    Q_PROPERTY(QString roleBadge READ roleBadge NOTIFY textsChanged)
    // Dots only, never the digits.
    Q_PROPERTY(int digitCount READ digitCount NOTIFY digitCountChanged)
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)
public:
    static constexpr QLatin1String kKey{"login-gate/pin-dialog"};

    explicit PinDialogState(User user, PinTimerFactory timers = qtPinTimers(), QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(User user, PinTimerFactory timers);

    QString signInLine() const;
    QString roleBadge() const;
    int digitCount() const { return m_entry.count(); }
    static int pinLength() { return PinEntry::kLength; }
    const User &user() const { return m_user; }

    // A key of the pad or the keyboard: "0" to "9" or "back"; "enter" is ignored.
    Q_INVOKABLE void press(const QString &key);
    // A pad has no confirm key: the fourth digit submits.
    void confirm() override {}

signals:
    void textsChanged();
    void digitCountChanged();

private:
    User m_user;
    PinTimerFactory m_timers;
    PinEntry m_entry;
    PinTimerHandle m_submit;
};
