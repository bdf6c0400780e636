#pragma once
// The home screen of a signed-in session. For now it greets the user at the branch; the module tiles
// come with the launcher.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AuthProvider;

class LauncherScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // "Xin chào, <name>" ("Xin chào" alone without a name), in the current language.
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)
    // "Cơ sở: <branch>".
    Q_PROPERTY(QString branchText READ branchText NOTIFY branchTextChanged)
public:
    explicit LauncherScreenState(AuthProvider &session, QObject *parent = nullptr);
    QString greeting() const;
    QString branchText() const;

signals:
    void greetingChanged();
    void branchTextChanged();

private:
    AuthProvider &m_session;
};
