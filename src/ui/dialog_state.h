#pragma once
// The base of every dialog's state. The dialog's view calls `state.confirm()` and `state.cancel()`;
// the state ends the dialog once with finish(result), and the dialog host hands the result to the
// code that awaits it. An invalid result means "nothing" (cancelled or dismissed).
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class DialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the dialog's request")
    Q_PROPERTY(bool done READ done NOTIFY finished)
public:
    using QObject::QObject;

    bool done() const { return m_done; }

    // A plain confirmation ends with true; states with inputs check them and end with their value.
    Q_INVOKABLE virtual void confirm();
    // Ends with nothing.
    Q_INVOKABLE void cancel();
    // Ends the dialog with `result` (invalid: nothing); later calls do nothing.
    void finish(const QVariant &result);

signals:
    void finished(const QVariant &result);

private:
    bool m_done = false;
};
