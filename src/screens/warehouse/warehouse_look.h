#pragma once
// The warehouse screen's colours that carry a meaning: the accent of the chosen warehouse and tab,
// the idle pill, and the expiry and movement signs (red past, amber soon, green fine or in).
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class WarehouseLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor pillIdle READ pillIdle CONSTANT)
    Q_PROPERTY(QColor expired READ expired CONSTANT)
    Q_PROPERTY(QColor warn READ warn CONSTANT)
    Q_PROPERTY(QColor warnSoft READ warnSoft CONSTANT)
    Q_PROPERTY(QColor fine READ fine CONSTANT)
    Q_PROPERTY(QColor fineSoft READ fineSoft CONSTANT)
    // A stock row's stock: below its minimum, and none left.
    Q_PROPERTY(QColor stockLow READ stockLow CONSTANT)
    Q_PROPERTY(QColor stockOut READ stockOut CONSTANT)
public:
    using QObject::QObject;
    static QColor accent() { return QColor(0x08, 0x91, 0xB2); }
    static QColor pillIdle() { return QColor(0xF3, 0xF5, 0xF7); }
    static QColor expired() { return QColor(0xDC, 0x26, 0x26); }
    static QColor warn() { return QColor(0xB4, 0x53, 0x09); }
    static QColor warnSoft() { return QColor(0xFE, 0xF3, 0xC7); }
    static QColor fine() { return QColor(0x15, 0x80, 0x3D); }
    static QColor fineSoft() { return QColor(0xDC, 0xFC, 0xE7); }
    static QColor stockLow() { return QColor(0xFF, 0x6B, 0x6B); }
    static QColor stockOut() { return QColor(0x9A, 0xA3, 0xB2); }
};
