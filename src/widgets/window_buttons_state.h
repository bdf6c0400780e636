#pragma once
// The close button needs a second press within 3 seconds: the first press arms the confirmation and
// shows the ring overlay's toast, the second one closes the window.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class WindowButtonsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
public:
    static constexpr int kConfirmMs = 3000;

    explicit WindowButtonsState(QObject *parent = nullptr);
    ~WindowButtonsState() override;

    bool confirming() const { return m_confirming; }

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximizeOrRestore();
    Q_INVOKABLE void pressClose();

    // Injected by tests: the clock, and what a confirmed close does (WindowControls::close).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<void()> closeWindow;

signals:
    void confirmingChanged();

private:
    void clearConfirmation();

    bool m_confirming = false;
    QDateTime m_armedAt;
    QTimer m_timer;
};
