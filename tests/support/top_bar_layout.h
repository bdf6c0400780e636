#pragma once
// What of a module top bar a user sees: its parts in sight (the window buttons' corner included) with
// their places in the scene, and the checks that none overlaps another, leaves the bar or is cut off,
// and that the title is shown whole or cut between words.
#include "support/view_harness.h"
#include "theme/tillora_theme.h"

#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

struct TopBarPart
{
    QString name;
    QRectF rect;
};

namespace topbar {

// Shown and not faded out, up to the window.
inline bool inSight(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

// The bar's own parts and the screen's actions named in `actions` (in that order) that are in sight.
inline QList<TopBarPart> partsInSight(ViewHarness &view, const QStringList &actions)
{
    QList<TopBarPart> parts;
    const auto add = [&parts](const QString &name, const QQuickItem *item) {
        if (item && inSight(item))
            parts.append({name, item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))});
    };
    for (const char *name : {"topBarBrand", "topBarModuleIcon", "topBarTitle", "languageMenu", "updateChip",
                             "topBarClock"})
        add(QString::fromLatin1(name), view.find(QString::fromLatin1(name)));
    for (const QString &name : actions)
        add(name, view.find(name));
    if (const QQuickItem *bar = view.find(QStringLiteral("moduleTopBar"))) {
        const QRectF whole = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const double corner = TilloraTheme::light().property("windowButtonsWidth").toDouble();
        parts.append({QStringLiteral("window buttons"), QRectF(whole.right() - corner, whole.top(), corner, whole.height())});
    }
    return parts;
}

// Whether a clipping item above it cuts `item` (partly) away.
inline bool clippedAway(const QQuickItem *item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *it = item->parentItem(); it; it = it->parentItem()) {
        if (it->clip()
            && !it->mapRectToScene(QRectF(0, 0, it->width(), it->height())).adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            return true;
    }
    return false;
}

// Empty when every part lies inside the bar and clear of every other; else what is wrong.
inline QString overlaps(ViewHarness &view, const QStringList &actions)
{
    const QQuickItem *bar = view.find(QStringLiteral("moduleTopBar"));
    if (!bar)
        return QStringLiteral("no top bar");
    const QRectF whole = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QList<TopBarPart> parts = partsInSight(view, actions);
    for (const QString &name : actions) {
        const QQuickItem *action = view.find(name);
        if (action && inSight(action) && clippedAway(action))
            return name + QStringLiteral(" is cut off");
    }
    constexpr double slack = 0.5; // a part may end on the pixel where the next begins
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!whole.adjusted(-slack, -slack, slack, slack).contains(parts[i].rect))
            return parts[i].name + QStringLiteral(" leaves the bar");
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            if (parts[i].rect.adjusted(slack, slack, -slack, -slack).intersects(parts[j].rect))
                return parts[i].name + QStringLiteral(" overlaps ") + parts[j].name;
        }
    }
    return {};
}

// Empty when the title is out of sight, whole, or its leading whole words followed by "…".
inline QString titleCutMidWord(ViewHarness &view, const QString &fullTitle)
{
    const QQuickItem *title = view.find(QStringLiteral("topBarTitle"));
    if (!title || !inSight(title))
        return {};
    const QString shown = title->property("text").toString();
    if (title->property("truncated").toBool() || clippedAway(title))
        return QStringLiteral("title \"%1\" is cut where it is drawn").arg(shown);
    if (shown == fullTitle)
        return {};
    const QString head = shown.chopped(shown.endsWith(u'\u2026') ? 1 : 0);
    if (shown.endsWith(u'\u2026') && fullTitle.startsWith(head + u' '))
        return {};
    return QStringLiteral("title shown as \"%1\"").arg(shown);
}

} // namespace topbar
