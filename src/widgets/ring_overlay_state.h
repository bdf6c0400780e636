#pragma once
// What the ring overlay shows of the process's ringer: the number of guests' orders and calls waiting
// (the bell and its text), the kitchen display's flash counter and the close button's hint.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class RingOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool closeConfirm READ closeConfirm NOTIFY closeConfirmChanged)
    Q_PROPERTY(int ringCount READ ringCount NOTIFY ringCountChanged)
    // Raised by one per flash; every change above 0 restarts the flash.
    Q_PROPERTY(int kdsFlash READ kdsFlash NOTIFY kdsFlashChanged)
    Q_PROPERTY(QString bellText READ bellText NOTIFY bellTextChanged)
public:
    explicit RingOverlayState(QObject *parent = nullptr);
    bool closeConfirm() const;
    int ringCount() const;
    int kdsFlash() const;
    QString bellText() const;

    // The bell: every ring stops, then the guests' pending orders open (when a screen offers them).
    Q_INVOKABLE void tapBell();

signals:
    void closeConfirmChanged();
    void ringCountChanged();
    void kdsFlashChanged();
    void bellTextChanged();
};
