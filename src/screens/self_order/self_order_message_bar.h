#pragma once
// The kiosk pages' own message bar at the bottom of the page. The application's banners stay silent
// while the kiosk is open, so the guests' messages (and the staff exit's) are shown here.
#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class SelfOrderMessageBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a kiosk page's state")
    // "" when nothing is shown.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
public:
    static inline const QColor kError = QColor(0xFF, 0x7A, 0x7A);
    static inline const QColor kOffline = QColor(0xFF, 0x6B, 0x6B);
    static inline const QColor kAccent = QColor(0x08, 0x91, 0xB2);
    static constexpr int kDefaultMs = 4000;

    explicit SelfOrderMessageBar(QObject *parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    // Replaces what is shown; it goes after `durationMs`.
    void show(const QString &text, const QColor &color, int durationMs = kDefaultMs);
    Q_INVOKABLE void hide();

signals:
    void changed();

private:
    QString m_text;
    QColor m_color;
    QTimer m_timer;
};
