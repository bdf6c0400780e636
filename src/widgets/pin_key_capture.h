#pragma once
// The physical keyboard feeding an on-screen PIN pad: a digit key gives its digit ("0".."9"),
// Backspace and Delete give "back", Enter (main or keypad) gives "enter" — the tokens of the pad's
// own keys. Presses and auto-repeats are taken; releases and every other key are left to others.
//
// Wrapping the pad (a focus scope that takes the focus when shown, and once more after its first
// frame, so the pad hears the keyboard without a click):
//
//     PinKeyCapture {
//         onKey: (token) => root.state.keyToken(token)
//         PinPad { ... }
//     }
//
// Or attached to a pad that manages its own focus:
//
//     PinPad { focus: true; PinKeyCapture.onKey: (token) => root.state.keyToken(token) }
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class PinKeyCaptureAttached;

class PinKeyCapture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(PinKeyCaptureAttached)
public:
    explicit PinKeyCapture(QQuickItem *parent = nullptr);

    // The token a key event stands for; "" when it is none (a release, a letter, Escape...).
    static QString tokenFor(const QKeyEvent &event);

    static PinKeyCaptureAttached *qmlAttachedProperties(QObject *object);

signals:
    void key(const QString &token);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void takeFocusAfterFirstFrame();
    bool m_refocusArmed = false;
};

// `PinKeyCapture.onKey` on any item: the keys that reach that item (it or something inside it has
// the focus) are turned into tokens first.
class PinKeyCaptureAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit PinKeyCaptureAttached(QObject *attachee);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void key(const QString &token);
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enabled = true;
};
