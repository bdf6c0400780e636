#pragma once
// What the ring overlay shows: for now the close confirmation of the window buttons.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class RingOverlayState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool closeConfirm READ closeConfirm NOTIFY closeConfirmChanged)
public:
    explicit RingOverlayState(QObject *parent = nullptr);
    bool closeConfirm() const;

signals:
    void closeConfirmChanged();
};
