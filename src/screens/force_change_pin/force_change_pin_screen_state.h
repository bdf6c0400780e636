#pragma once
// Stands between a sign-in and the launcher while the account still uses the default administrator
// PIN: the current PIN, a new one of 4 to 6 digits that is not on the list of easy ones, and the new
// one again. A change that the server accepts lets the root move on; signing out is the only other
// way out.
#include "ui/request_slot.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AuthProvider;

class ForceChangePinScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // The three fields: digits only (others are dropped), at most six.
    Q_PROPERTY(QString currentPin READ currentPin WRITE setCurrentPin NOTIFY currentPinChanged)
    Q_PROPERTY(QString newPin READ newPin WRITE setNewPin NOTIFY newPinChanged)
    Q_PROPERTY(QString repeatPin READ repeatPin WRITE setRepeatPin NOTIFY repeatPinChanged)
    // The change is with the server; both buttons are off.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The refused input or the server's reason; "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    ForceChangePinScreenState(AuthProvider &session, QObject *parent = nullptr);

    QString currentPin() const { return m_currentPin; }
    QString newPin() const { return m_newPin; }
    QString repeatPin() const { return m_repeatPin; }
    void setCurrentPin(const QString &pin);
    void setNewPin(const QString &pin);
    void setRepeatPin(const QString &pin);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    static int maxLength() { return 6; }

    // PINs refused as too easy to guess.
    static bool isWeakPin(const QString &pin);
    // What a field keeps of a text: its digits, at most six.
    static QString pinFieldText(const QString &text);

    // "Đổi PIN & tiếp tục" and Enter in a field; nothing while a change runs.
    Q_INVOKABLE void submit();
    // "Đăng xuất": back to branch selection.
    Q_INVOKABLE void logout();

signals:
    void currentPinChanged();
    void newPinChanged();
    void repeatPinChanged();
    void busyChanged();
    void errorTextChanged();

private:
    QCoro::Task<> change(QString currentPin, QString newPin);
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    AuthProvider &m_session;
    QString m_currentPin;
    QString m_newPin;
    QString m_repeatPin;
    bool m_busy = false;
    QString m_errorText;
    RequestSlot m_changeSlot;
};
