/*
 * Computes hold progress from elapsed clock time instead of adding up frames, so late or dropped
 * timer ticks do not change the pace. press() and release() each set an anchor (value, time,
 * direction), and tick() evaluates the line from it until an end is reached.
 */
#include "table_hold.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
qint64 steadyMs()
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}
} // namespace

TableHold::TableHold(Clock clock, QObject *parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock(steadyMs))
{
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, &TableHold::tick);
}

double TableHold::valueAt(qint64 now) const
{
    // Released at 0.5, the progress 600 ms later is 0.5 - 600/3000 = 0.3.
    const double moved = double(now - m_anchorMs) / kDurationMs;
    return std::clamp(m_anchorValue + m_direction * moved, 0.0, 1.0);
}

void TableHold::press(const QString &tableId)
{
    const qint64 now = m_clock();
    if (tableId != m_tableId) {
        m_tableId = tableId;
        m_anchorValue = 0;
        setValue(0);
        emit tableIdChanged();
    } else {
        // Pressed again while playing back: go on from where the progress stands.
        m_anchorValue = running() ? valueAt(now) : m_value;
    }
    m_anchorMs = now;
    m_direction = 1;
    m_frames.start();
}

void TableHold::release()
{
    if (m_direction != 1)
        return;
    const qint64 now = m_clock();
    m_anchorValue = valueAt(now);
    m_anchorMs = now;
    m_direction = -1;
    setValue(m_anchorValue);
    if (m_value <= 0)
        stop();
}

void TableHold::tick()
{
    if (!running())
        return;
    const double v = valueAt(m_clock());
    if (m_direction > 0 && v >= 1) {
        // The id is copied and the state reset before emitting, so a handler may call press() at
        // once without its new hold being undone here.
        const QString id = m_tableId;
        stop();
        setValue(0);
        emit completed(id);
        return;
    }
    setValue(v);
    if (m_direction < 0 && v <= 0)
        stop();
}

void TableHold::setValue(double value)
{
    // qFuzzyCompare is unreliable around zero, hence the shift by 1.
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    emit progressChanged();
}

void TableHold::stop()
{
    m_direction = 0;
    m_frames.stop();
}
