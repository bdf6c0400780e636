/*
 * Works out the width of a draggable side pane from the bounds QML sets and a remembered choice,
 * and keeps that choice in the local store under a key per pane. Width setters, drags and a
 * finished load end in changed(), which makes QML read the computed widths again. Loading starts
 * once the component is complete, because the key needs the pane id. A loaded width is kept raw
 * and clamped at each reading, so it may arrive before the layout is known.
 */
#include "resizable_pane_state.h"

#include "services/launch.h"
#include "services/local_store.h"
#include "ui/language.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {
Q_LOGGING_CATEGORY(lcPane, "tillora.pane")
} // namespace

ResizablePaneState::ResizablePaneState(QObject *parent) : ResizablePaneState(LocalStore::instance(), parent) {}

ResizablePaneState::ResizablePaneState(LocalStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    onLanguageChanged(this, [this] { emit toggleToolTipChanged(); });
}

void ResizablePaneState::setPaneId(const QString &paneId)
{
    if (paneId == m_paneId)
        return;
    m_paneId = paneId;
    emit paneIdChanged();
}

void ResizablePaneState::setMinimumWidth(double width)
{
    if (width == m_minimum)
        return;
    m_minimum = width;
    changed();
}

void ResizablePaneState::setMaximumWidth(double width)
{
    if (width == m_maximum)
        return;
    m_maximum = width;
    changed();
}

void ResizablePaneState::setInitialWidth(double width)
{
    if (width == m_initial)
        return;
    m_initial = width;
    changed();
}

void ResizablePaneState::setAvailableWidth(double width)
{
    if (width == m_available)
        return;
    m_available = width;
    changed();
}

// With the bounds 360 and 720, an available width of 1000 gives 640, and one of 600 gives 360.
double ResizablePaneState::ceiling() const
{
    // The neighbouring content keeps at least 360; the pane never goes below its minimum.
    return std::min(m_maximum, std::max(m_minimum, m_available - kNeighbourMin));
}

double ResizablePaneState::effectiveWidth() const
{
    const double wanted = m_stored.value_or(m_initial);
    // std::clamp needs its bounds in order; the max keeps them so even when the maximum is set
    // below the minimum.
    return std::clamp(wanted, m_minimum, std::max(m_minimum, ceiling()));
}

QString ResizablePaneState::toggleToolTip() const
{
    return atCeiling() ? t(QStringLiteral("Thu nhỏ giỏ hàng")) : t(QStringLiteral("Mở rộng giỏ hàng"));
}

void ResizablePaneState::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    emit activeChanged();
}

void ResizablePaneState::componentComplete() { restore(); }

void ResizablePaneState::restore()
{
    if (m_paneId.isEmpty())
        return;
    launch(load(keyFor(m_paneId)));
}

// The key is taken by value so that it lives in the coroutine through the wait.
QCoro::Task<> ResizablePaneState::load(QString key)
{
    const auto ticket = m_loadSlot.begin(this);
    std::optional<QString> text;
    try {
        text = co_await m_store.getString(key);
    } catch (const std::exception &e) {
        qCInfo(lcPane) << "the stored width of" << key << "could not be read:" << e.what();
        co_return;
    }
    if (!ticket || !text)
        co_return;
    bool ok = false;
    const double width = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(width))
        co_return; // not a width: the initial one applies
    // Kept as stored; the effective width clamps it to this layout.
    m_stored = width;
    changed();
}

void ResizablePaneState::setWidth(double width, bool persist)
{
    const double clamped = std::clamp(width, m_minimum, std::max(m_minimum, ceiling()));
    m_stored = clamped;
    changed();
    // Saved without decimals: 412.6 is stored as "413", while this run goes on with 412.6.
    if (persist && !m_paneId.isEmpty())
        launch(save(keyFor(m_paneId), QString::number(clamped, 'f', 0)));
}

QCoro::Task<> ResizablePaneState::save(QString key, QString value)
{
    // Read before the wait; nothing after it touches a member of this object.
    LocalStore &store = m_store;
    try {
        co_await store.setString(key, value);
    } catch (const LocalStoreError &e) {
        // The width stays in use for this run; the next drag or toggle tries again.
        qCWarning(lcPane) << "the width of" << key << "could not be saved:" << e.what();
    }
}

void ResizablePaneState::toggle()
{
    setWidth(atCeiling() ? m_initial : ceiling(), true);
}

void ResizablePaneState::beginDrag()
{
    if (m_dragging)
        return;
    m_dragging = true;
    emit activeChanged();
}

// Starts from the clamped width, so no hidden offset builds up past a bound. At 400, a dx of -20
// asks for 420.
void ResizablePaneState::dragBy(double dx) { setWidth(effectiveWidth() - dx); }

void ResizablePaneState::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    emit activeChanged();
    setWidth(effectiveWidth(), true);
}

void ResizablePaneState::changed()
{
    emit widthChanged();
    // The tooltip has two wordings, so it is announced only when the pane crosses the threshold:
    // 636 for a ceiling of 640.
    const bool atTop = atCeiling();
    if (atTop != m_wasAtCeiling) {
        m_wasAtCeiling = atTop;
        emit toggleToolTipChanged();
    }
}
