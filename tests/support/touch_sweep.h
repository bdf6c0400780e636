#pragma once
// What a finger cannot press: every visible, enabled press target under `root` (buttons, mouse areas
// that take a button, items with a tap handler) standing in the window and inside every clipping area
// around it, that does not take a press anywhere in the 44 px touch target centred on it. Left as they
// are for now: the theme's buttons and drop-downs at its button height (42), and the resizable pane's
// handle (a thin strip and its small toggle, for a pointer).
#include "theme/tillora_theme.h"

#include <QQuickItem>
#include <QRectF>
#include <QStringList>

#include <algorithm>

namespace touch {

inline QRectF sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// `leftAlone`: names of targets (or of the items holding them) a caller knowingly leaves small.
inline QStringList smallTargets(QQuickItem *root, const QSizeF &windowSize, const QStringList &leftAlone = {})
{
    QList<QQuickItem *> all{root};
    for (qsizetype i = 0; i < all.size(); ++i)
        all += all[i]->childItems();
    const QRectF window(QPointF(0, 0), windowSize);
    QStringList small;
    for (QQuickItem *item : std::as_const(all)) {
        // A tap handler's margin reaches beyond the item it sits on.
        bool tapped = false;
        double margin = 0;
        for (const QObject *o : item->children()) {
            if (o->inherits("QQuickTapHandler")) {
                tapped = true;
                margin = std::max(margin, o->property("margin").toDouble());
            }
        }
        const bool presses = item->inherits("QQuickAbstractButton")
            || (item->inherits("QQuickMouseArea") && item->property("acceptedButtons").toInt() != 0) || tapped;
        if (!presses || !item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
            continue;
        const QByteArray type(item->metaObject()->className());
        const bool themeSized = (type.startsWith("AppButton_QMLTYPE") || item->inherits("QQuickComboBox"))
            && item->height() >= ThemeConst::buttonMinHeight;
        const QQuickItem *holder = item->parentItem();
        if (themeSized || item->objectName() == QLatin1String("paneStrip")
            || item->objectName() == QLatin1String("paneToggle") || leftAlone.contains(item->objectName())
            || (holder && leftAlone.contains(holder->objectName())))
            continue;
        const QRectF at = sceneRectOf(item);
        if (!window.contains(at.center()))
            continue;
        // Hidden under a clipping (scrolled) area: not pressable where it stands.
        bool clipped = false;
        for (QQuickItem *up = item->parentItem(); up && !clipped; up = up->parentItem())
            clipped = up->clip() && !sceneRectOf(up).contains(at.center());
        if (clipped)
            continue;
        const double reach = ThemeConst::touchTarget / 2.0 - 1;
        const QPointF c(item->width() / 2, item->height() / 2);
        const QRectF reached = QRectF(0, 0, item->width(), item->height()).adjusted(-margin, -margin, margin, margin);
        const auto takes = [&](QPointF p) { return item->contains(p) || (margin > 0 && reached.contains(p)); };
        const bool finger = takes(c + QPointF(0, -reach)) && takes(c + QPointF(0, reach))
            && takes(c + QPointF(-reach, 0)) && takes(c + QPointF(reach, 0));
        if (!finger)
            small << QStringLiteral("%1 (%2) %3x%4").arg(item->objectName(), QString::fromLatin1(type))
                         .arg(item->width()).arg(item->height());
    }
    return small;
}

} // namespace touch
