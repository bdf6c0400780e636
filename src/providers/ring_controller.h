#pragma once
// The one ringer of the process. The window chrome uses its close-confirmation flag: while it is set
// the ring overlay shows the "press again to quit" toast.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class RingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool closeConfirm READ closeConfirm WRITE setCloseConfirm NOTIFY closeConfirmChanged)
public:
    static RingController &instance();
    static RingController *create(QQmlEngine *, QJSEngine *);

    bool closeConfirm() const { return m_closeConfirm; }
    void setCloseConfirm(bool on);

signals:
    void closeConfirmChanged();

private:
    RingController() = default;
    bool m_closeConfirm = false;
};
