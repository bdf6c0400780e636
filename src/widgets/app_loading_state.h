#pragma once
// The loading view turns its message red when loading has taken 10 seconds; it stays red.
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppLoadingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool slow READ slow NOTIFY slowChanged)
public:
    static constexpr int kSlowAfterMs = 10000;
    // Tests shorten the wait.
    static inline int slowAfterMs = kSlowAfterMs;

    explicit AppLoadingState(QObject *parent = nullptr);
    bool slow() const { return m_slow; }

signals:
    void slowChanged();

private:
    bool m_slow = false;
    QTimer m_timer;
};
