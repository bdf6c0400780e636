/*
 * Shows one coloured message at a time and restarts a single-shot timer on each show, so a
 * replacing text gets its full time before hide clears it.
 */
#include "self_order_message_bar.h"

SelfOrderMessageBar::SelfOrderMessageBar(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SelfOrderMessageBar::hide);
}

void SelfOrderMessageBar::show(const QString &text, const QColor &color, int durationMs)
{
    m_text = text;
    m_color = color;
    m_timer.start(durationMs);
    emit changed();
}

void SelfOrderMessageBar::hide()
{
    m_timer.stop();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed();
}
