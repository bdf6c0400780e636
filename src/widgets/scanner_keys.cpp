#include "scanner_keys.h"

#include <QKeyEvent>
#include <QQuickWindow>

ScannerKeys::ScannerKeys(QQuickItem *parent) : QQuickItem(parent) {}

ScannerKeys::~ScannerKeys() { watch(nullptr); }

void ScannerKeys::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemSceneChange)
        watch(data.window);
    QQuickItem::itemChange(change, data);
}

void ScannerKeys::setScope(QQuickItem *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void ScannerKeys::watch(QQuickWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_code.clear();
    if (m_window)
        m_window->installEventFilter(this);
}

bool ScannerKeys::listening() const
{
    if (!m_window || !isVisible())
        return false;
    QQuickItem *focus = m_window->activeFocusItem();
    if (!focus || focus == m_window->contentItem())
        return true;
    if (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"))
        return false;
    // Inside the scope; a dialog's buttons are elsewhere in the window and keep their keys.
    const QQuickItem *screen = m_scope ? m_scope.data() : parentItem();
    for (const QQuickItem *item = focus; item; item = item->parentItem()) {
        if (item == screen)
            return true;
    }
    return false;
}

bool ScannerKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QQuickItem::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!listening()) {
        m_code.clear();
        return false;
    }
    // The pace is read from the keys' own time stamps where the system gives them: a window busy for a
    // moment mid-scan delivers the rest of the code late but in a burst, and must not split it.
    bool fast = false;
    if (const ulong stamp = key->timestamp(); stamp != 0) {
        fast = m_lastStamp != 0 && stamp - m_lastStamp <= ulong(kScannerGapMs);
        m_lastStamp = stamp;
    } else {
        fast = m_sinceKey.isValid() && m_sinceKey.elapsed() <= kScannerGapMs;
        m_lastStamp = 0;
    }
    m_sinceKey.restart();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString code = m_code;
        m_code.clear();
        if (fast && code.size() >= kMinCode) {
            emit scanned(code);
            return true;
        }
        return false;
    }
    const QString text = key->text();
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace())
        m_code = (fast ? m_code : QString()) + text;
    else
        m_code.clear();
    return false;
}
