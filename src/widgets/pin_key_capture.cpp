/*
 * Turns key presses into pad tokens and emits them as a signal. tokenFor() does the mapping for
 * both ways in: the item receives keys in keyPressEvent() by holding the focus, while the attached
 * object filters the events of another object and leaves the focus alone. The item claims the
 * focus when it is complete and again when it enters another window.
 */
#include "pin_key_capture.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>

PinKeyCapture::PinKeyCapture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
    setActiveFocusOnTab(false);
}

QString PinKeyCapture::tokenFor(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress)
        return {};
    // By the character, so keypad digits count and a shifted layout (AZERTY) gives what it types.
    const QString text = event.text();
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9')
        return text;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return QStringLiteral("back");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("enter");
    default:
        return {};
    }
}

PinKeyCaptureAttached *PinKeyCapture::qmlAttachedProperties(QObject *object)
{
    return new PinKeyCaptureAttached(object);
}

void PinKeyCapture::keyPressEvent(QKeyEvent *event)
{
    const QString token = tokenFor(*event);
    if (token.isEmpty()) {
        // An ignored key goes on to the parent item; an accepted one stops here.
        event->ignore();
        return;
    }
    event->accept();
    emit key(token);
}

void PinKeyCapture::componentComplete()
{
    QQuickItem::componentComplete();
    setFocus(true);
    takeFocusAfterFirstFrame();
}

void PinKeyCapture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Before completion, componentComplete() makes the claim itself. A null window means the item
    // left its scene, so there is nothing to claim.
    if (change == ItemSceneChange && value.window && isComponentComplete()) {
        m_refocusArmed = false;
        takeFocusAfterFirstFrame();
    }
}

void PinKeyCapture::takeFocusAfterFirstFrame()
{
    QQuickWindow *shownIn = window();
    // The flag stays set after the frame, so each entry into a window connects once.
    if (!shownIn || m_refocusArmed)
        return;
    m_refocusArmed = true;
    forceActiveFocus();
    // Items made in the same pass may take the focus after this one; ask again once the frame is out.
    QPointer<PinKeyCapture> self(this);
    connect(
        shownIn, &QQuickWindow::frameSwapped, this,
        [self] {
            // By the time the frame is out the item may be hidden or out of its window; it then
            // leaves the focus where it is.
            if (self && self->window() && self->isVisible())
                self->forceActiveFocus();
        },
        Qt::SingleShotConnection);
}

PinKeyCaptureAttached::PinKeyCaptureAttached(QObject *attachee) : QObject(attachee)
{
    if (attachee)
        attachee->installEventFilter(this);
}

void PinKeyCaptureAttached::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

bool PinKeyCaptureAttached::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const QString token = PinKeyCapture::tokenFor(*static_cast<QKeyEvent *>(event));
    // Returning false lets the watched object handle the key; returning true below keeps it from
    // seeing the token's key a second time.
    if (token.isEmpty())
        return false;
    event->accept();
    emit key(token);
    return true;
}
