#pragma once
// Keys as a barcode scanner types them into a window: the code then Enter, each key press `gapMs`
// after the one before, stamped as a device stamps them (a busy test machine cannot change the pace
// the screen reads). A person types some 200 ms apart, a scanner a few ms.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

namespace scanner {

inline void type(QWindow *window, const QString &code, ulong gapMs = 4)
{
    static ulong stamp = 1000000;
    stamp += 1000;
    const QString keys = code + QLatin1Char('\r');
    for (const QChar c : keys) {
        const bool enter = c == u'\r';
        const int key = enter ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(c));
            event.setTimestamp(stamp += type == QEvent::KeyPress ? gapMs : 1);
            QGuiApplication::sendEvent(window, &event);
        }
    }
}

} // namespace scanner
