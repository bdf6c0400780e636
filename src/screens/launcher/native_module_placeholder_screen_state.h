#pragma once
// The page of a module that has no screen in this program yet: its label in the title bar and, in a
// card, its icon, its label and a short note. Closing it returns to the launcher.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppShell;

class NativeModulePlaceholderScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
public:
    NativeModulePlaceholderScreenState(QString label, QString icon, AppShell &shell, QObject *parent = nullptr);

    QString label() const { return m_label; }
    QString icon() const { return m_icon; }

    Q_INVOKABLE void close();

private:
    QString m_label;
    QString m_icon;
    AppShell &m_shell;
};
