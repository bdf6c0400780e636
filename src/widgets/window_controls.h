#pragma once
// The application's side of the host's window channel. Every operation sends one method and ignores the
// reply; a missing channel, a missing handler or an error reply changes nothing and raises nothing.
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class WindowControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static WindowControls &instance();
    static WindowControls *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static void minimize();
    Q_INVOKABLE static void maximizeOrRestore();
    // Marks the clean exit in the black box first, then asks the host to close the window.
    Q_INVOKABLE static void close();
    Q_INVOKABLE static void startDrag();
    Q_INVOKABLE static void startResize(const QString &edge);

private:
    WindowControls() = default;
    static void send(const QString &method, const QVariant &argument = {});
};
