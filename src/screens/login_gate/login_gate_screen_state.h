#pragma once
// The staff sign-in at a confirmed branch. For now it names the branch; the staff grid and the PIN pad
// come with the sign-in flow.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AuthProvider;

class LoginGateScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // "Cơ sở: <branch>", in the current language.
    Q_PROPERTY(QString branchText READ branchText NOTIFY branchTextChanged)
public:
    explicit LoginGateScreenState(AuthProvider &session, QObject *parent = nullptr);
    QString branchText() const;

signals:
    void branchTextChanged();

private:
    AuthProvider &m_session;
};
