#pragma once
// The splash, shown while the session reads its preferences: nothing to do but say so.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class SplashScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    explicit SplashScreenState(QObject *parent = nullptr);
    QString message() const;

signals:
    void messageChanged();
};
