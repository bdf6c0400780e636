#pragma once
// Stands between a sign-in and the launcher while the account still uses the default administrator
// PIN. For now it names the account; the PIN form comes with the sign-in flow.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AuthProvider;

class ForceChangePinScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // The signed-in account's name (its user name when the name is empty).
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountNameChanged)
public:
    explicit ForceChangePinScreenState(AuthProvider &session, QObject *parent = nullptr);
    QString accountName() const;

signals:
    void accountNameChanged();

private:
    AuthProvider &m_session;
};
