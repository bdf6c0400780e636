#pragma once
// Holding a table card for 3 seconds clears the table. The progress runs from 0 to 1 while the
// finger stays down; lifting it earlier plays the progress back to 0 at the same pace. One card is
// held at a time: touching another card starts over on that one.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TableHold : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the floor map")
    // 0..1; the card of `tableId` draws its red overlay at this opacity.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString tableId READ tableId NOTIFY tableIdChanged)
public:
    static constexpr qint64 kDurationMs = 3000;
    static constexpr int kFrameMs = 16;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit TableHold(Clock clock = {}, QObject *parent = nullptr);

    double progress() const { return m_value; }
    QString tableId() const { return m_tableId; }
    bool running() const { return m_direction != 0; }

    Q_INVOKABLE void press(const QString &tableId);
    // The finger lifted or the touch was cancelled.
    Q_INVOKABLE void release();
    // Moves the progress to the clock's time (the frame timer calls it; tests call it).
    void tick();

signals:
    void progressChanged();
    void tableIdChanged();
    // Held for the whole 3 seconds; the progress is back at 0 when this is emitted.
    void completed(const QString &tableId);

private:
    double valueAt(qint64 now) const;
    void setValue(double value);
    void stop();

    Clock m_clock;
    QTimer m_frames;
    QString m_tableId;
    double m_value = 0;
    double m_anchorValue = 0;
    qint64 m_anchorMs = 0;
    int m_direction = 0; // +1 filling, -1 playing back, 0 still
};
