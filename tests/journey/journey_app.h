#pragma once
// The whole application started as the host program starts it (the real root, its session, services
// and pages) in an offscreen window against this test's sandbox, driven only through what is on
// screen: items found by objectName, synthesised clicks and keys, waits for what appears. Each step
// can leave a picture in build/journey/NN-step.png, and the server's side of the day is read from
// the sandbox's control API.
#include "bootstrap.h"
#include "platform/app_host.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QWheelEvent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

#include <memory>

namespace journey {

// Writes a journey's picture as PNG, the same pixels: an opaque picture as 24-bit RGB, at zlib's fastest
// level. The default 32-bit write at the default level took about twice the time, a tenth of a
// journey's CPU over its steps.
inline bool savePicture(const QImage &image, const QString &file)
{
    if (image.isNull())
        return false;
    const QImage out = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
    return out.save(file, "PNG", 80); // quality 80 is compression level 1
}

class JourneyHost : public QQuickView, public AppHost
{
public:
    JourneyHost()
    {
        QQuickView::engine()->addImportPath(QStringLiteral("qrc:/"));
        setResizeMode(QQuickView::SizeRootObjectToView);
    }
    QQmlEngine *engine() override { return QQuickView::engine(); }
    void showView(const QUrl &source, const QVariantMap &properties = {}) override
    {
        setInitialProperties(properties);
        setSource(source);
    }
    QQuickWindow *window() override { return this; }
};

class JourneyApp
{
public:
    // `prefix` names the journey's pictures: build/journey/<prefix>NN-<step>.png.
    explicit JourneyApp(QString prefix = QString(), QSize size = QSize(1280, 800))
        : m_prefix(std::move(prefix))
    {
        // The start-up points the service at its default server, which development builds take from here.
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_host = std::make_unique<JourneyHost>();
        m_host->resize(size);
        QObject::connect(m_host->engine(), &QQmlEngine::warnings, m_host.get(), [this](const QList<QQmlError> &list) {
            for (const auto &w : list)
                m_warnings.append(w.toString());
        });
        AppHost::setCurrent(m_host.get());
        for (QObject *held : QCoreApplication::instance()->children())
            m_before.insert(held);
        m_start = std::make_unique<QCoro::Task<>>(tillora::main({QStringLiteral("tillora_desktop")}));
        m_dir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../journey"));
        m_dir.mkpath(QStringLiteral("."));
        // Pictures of an earlier run of this journey would mix with this run's.
        for (const QString &old : m_dir.entryList({m_prefix + QStringLiteral("*.png")}, QDir::Files))
            m_dir.remove(old);
    }
    ~JourneyApp()
    {
        AppHost::setCurrent(nullptr);
        m_host.reset();
        // What the start made hangs under the application object (the service with its session,
        // shell and pages). Left to the application's end, a page still open (a journey that failed
        // midway) met a font database already torn down and the process aborted: it goes now.
        const QObjectList made = QCoreApplication::instance()->children();
        for (QObject *object : made) {
            if (object->inherits("ApiService") && !m_before.contains(object))
                delete object;
        }
    }

    // The root is on screen and exposed.
    bool started()
    {
        if (!QTest::qWaitFor([this] { return m_host->rootObject() != nullptr; }, 15000))
            return false;
        m_host->show();
        return QTest::qWaitForWindowExposed(m_host.get());
    }

    QQuickWindow *window() const { return m_host.get(); }
    // The item with this objectName, the shown one first: lists keep hidden delegates of the same
    // name for reuse.
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *first = nullptr;
        QList<QQuickItem *> todo{m_host->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == name) {
                if (visibleChain(item))
                    return item;
                if (!first)
                    first = item;
            }
            todo.append(item->childItems());
        }
        return first;
    }
    static bool visibleChain(const QQuickItem *item)
    {
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() <= 0)
                return false;
        }
        return true;
    }

    // On screen and settled: visible all the way up, entrances over.
    bool shown(const QString &name) const { return settled(find(name)); }
    static bool settled(const QQuickItem *item)
    {
        if (!item)
            return false;
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() < 1)
                return false;
        }
        return true;
    }
    // Scrolls the lists around the item with the mouse wheel until its centre is in their view (the
    // bill's footer scrolls when it does not fit). False when a list cannot bring it into view.
    bool reveal(QQuickItem *item)
    {
        for (QQuickItem *list = item->parentItem(); list; list = list->parentItem()) {
            if (!list->inherits("QQuickFlickable"))
                continue;
            for (int step = 0; step < 40; ++step) {
                const QPointF c = item->mapToItem(list, QPointF(item->width() / 2, item->height() / 2));
                if (within(c, list->size()))
                    break;
                const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
                const int towards = c.y() > list->height() || c.x() > list->width() ? -120 : 120;
                QWheelEvent wheel(at, m_host->mapToGlobal(at), QPoint(), QPoint(0, towards), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(m_host.get(), &wheel);
                QTest::qWait(20); // the list settles after each notch (a wheel step may animate)
                // A long pane the wheel cannot carry far enough (or whose middle takes the wheel
                // itself) is scrolled as its scroll bar would scroll it.
                if (step == 39 && !ensureVisible(item, list))
                    return false;
            }
        }
        return true;
    }
    // No list around the item is moving.
    static bool still(const QQuickItem *item)
    {
        for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (at->inherits("QQuickFlickable") && at->property("moving").toBool())
                return false;
        }
        return true;
    }
    // Strictly inside a view of this size: a point on its last row of pixels is outside the window.
    static bool within(QPointF point, QSizeF size)
    {
        return point.x() > 0 && point.x() < size.width() && point.y() > 0 && point.y() < size.height();
    }
    // Sets the flickable's content position so that the item's centre is in its view, within the
    // content's bounds; false when the item cannot be brought there.
    static bool ensureVisible(QQuickItem *item, QQuickItem *list)
    {
        // A flick the wheel started would carry the content on past the place set here.
        QMetaObject::invokeMethod(list, "cancelFlick");
        const QPointF c = item->mapToItem(list, QPointF(item->width() / 2, item->height() / 2));
        const auto place = [&](const char *position, const char *origin, const char *extent, qreal centre, qreal view) {
            if (centre > 0 && centre < view)
                return;
            const qreal lowest = list->property(origin).toReal();
            const qreal highest = qMax(lowest, lowest + list->property(extent).toReal() - view);
            const qreal at = list->property(position).toReal() + centre - view / 2;
            list->setProperty(position, qBound(lowest, at, highest));
        };
        place("contentY", "originY", "contentHeight", c.y(), list->height());
        place("contentX", "originX", "contentWidth", c.x(), list->width());
        const QPointF now = item->mapToItem(list, QPointF(item->width() / 2, item->height() / 2));
        return within(now, list->size());
    }

    // Waits until the item is shown and enabled, scrolls it into view, then taps its centre. False,
    // with a warning saying what kept the item from a tap, when it does not come to that.
    bool tap(const QString &name, int timeoutMs = 20000)
    {
        return tapFound([&] { return find(name); }, timeoutMs, name);
    }
    // The same for the item `locate` gives (one found inside another, e.g. a row's own button);
    // `what` names it in the warning.
    template <typename Locate>
    bool tapFound(Locate locate, int timeoutMs = 20000, const QString &what = QStringLiteral("the located item"))
    {
        QQuickItem *item = nullptr;
        QString notYet; // what kept it from a tap at the last look
        const bool ready = QTest::qWaitFor([&] {
            item = locate();
            if (item && visibleChain(item))
                reveal(item);
            notYet = notTappable(item);
            return notYet.isEmpty();
        }, timeoutMs);
        if (!ready) {
            qWarning("no tap on %s: %s", qPrintable(what), qPrintable(notYet));
            return false;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    // The shown item named `name` inside the shown item named `parent` (a row's own field or button).
    QQuickItem *findIn(const QString &parent, const QString &name) const
    {
        QQuickItem *outer = find(parent);
        return outer ? ViewHarness::findIn(outer, name) : nullptr;
    }
    // Why the item is not shown and settled now; empty when it is.
    static QString notShown(const QQuickItem *item)
    {
        if (!item)
            return QStringLiteral("there is none");
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible())
                return QStringLiteral("hidden (%1 is not visible)").arg(nameOf(at));
            if (at->opacity() < 1)
                return QStringLiteral("fading (%1 at opacity %2)").arg(nameOf(at)).arg(at->opacity());
        }
        return {};
    }
    static QString nameOf(const QQuickItem *item)
    {
        return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    }
    // The item's name and the names of the items it lies in, innermost first.
    static QString pathOf(const QQuickItem *item)
    {
        QStringList names;
        int unnamed = 0; // the nearest few are named by their type
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->objectName().isEmpty() || unnamed++ < 3)
                names << nameOf(at);
        }
        return names.join(QStringLiteral(" in "));
    }
    // Waits for the named item to be shown; false, with a warning saying what it was instead.
    bool waitShown(const QString &name, int timeoutMs = 10000) const
    {
        if (QTest::qWaitFor([&] { return shown(name); }, timeoutMs))
            return true;
        qWarning("%s is not shown: %s", qPrintable(name), qPrintable(notShown(find(name))));
        return false;
    }
    // The item that a press at this point of the window reaches before `target`: the topmost one that
    // takes presses, looked for as the window hands a press down (children before their parent, the
    // one drawn last first). Null when the press reaches the target (or an item inside it) first.
    static const QQuickItem *coverAt(const QQuickItem *item, QPointF scene, const QQuickItem *target)
    {
        if (item == target || !item->isVisible() || !item->isEnabled())
            return nullptr;
        const QPointF local = item->mapFromScene(scene);
        if (item->clip() && !item->contains(local))
            return nullptr;
        // In the list that holds the target only the target's own delegate counts: a list keeps spare
        // delegates where it made them (culled, not hidden), and those take no presses.
        const QQuickItem *list = item->parentItem();
        const bool delegates = list && list->inherits("QQuickFlickable")
            && list->property("contentItem").value<QQuickItem *>() == item && isAncestorOf(item, target);
        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (*it == target)
                return nullptr;
            if (delegates && !isAncestorOf(*it, target))
                continue;
            if (const QQuickItem *over = coverAt(*it, scene, target))
                return over;
            if (isAncestorOf(*it, target))
                return nullptr; // the target's branch held nothing over it
        }
        // The controls' overlay takes presses only while it holds a popup (its children, looked at above).
        if (item->inherits("QQuickOverlay"))
            return std::any_of(children.cbegin(), children.cend(), [](const QQuickItem *c) { return c->isVisible(); }) ? item : nullptr;
        return (item->acceptedMouseButtons() & Qt::LeftButton) && item->contains(local) ? item : nullptr;
    }
    static bool isAncestorOf(const QQuickItem *ancestor, const QQuickItem *item)
    {
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (at == ancestor)
                return true;
        }
        return false;
    }
    // Why the item cannot take a tap now; empty when it can.
    QString notTappable(const QQuickItem *item) const
    {
        if (const QString hidden = notShown(item); !hidden.isEmpty())
            return hidden;
        if (item->width() <= 0 || item->height() <= 0)
            return QStringLiteral("of no size");
        // In the window: a tile scrolled out of sight waits for its list to settle.
        const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (!within(c, m_host->size()))
            return QStringLiteral("its centre (%1, %2) is outside the window").arg(c.x()).arg(c.y());
        for (const QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isEnabled())
                return QStringLiteral("disabled (%1)").arg(nameOf(at));
        }
        // Something over it (a notice passing by, a sheet sliding in) would take the press.
        if (const QQuickItem *over = coverAt(m_host->contentItem(), c, item))
            return QStringLiteral("covered by %1").arg(pathOf(over));
        // A list still moving (the wheel's flick, a reload's reposition) takes a press to stop
        // itself: the item under it never gets it.
        if (!still(item))
            return QStringLiteral("its list is moving");
        // Rows and columns place items that just appeared at the next polish: tap what is laid out.
        if (QQuickTest::qIsPolishScheduled(m_host.get()))
            return QStringLiteral("the window waits for a polish");
        return {};
    }
    // Presses the named item's centre, moves the pointer by `by` in steps as a hand drags, releases.
    bool drag(const QString &name, QPointF by)
    {
        QQuickItem *item = find(name);
        if (!item || !shown(name))
            return false;
        const QPointF from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mousePress(m_host.get(), Qt::LeftButton, {}, from.toPoint());
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_host.get(), (from + by * step / 8).toPoint());
        QTest::mouseRelease(m_host.get(), Qt::LeftButton, {}, (from + by).toPoint());
        return true;
    }
    // Focuses the field (or the first text input inside it), selects what it holds and types.
    bool type(const QString &name, const QString &text) { return typeInto(find(name), text); }
    bool typeInto(QQuickItem *target, const QString &text)
    {
        if (!target)
            return false;
        const auto takesText = [](const QObject *o) {
            return o->inherits("QQuickTextInput") || o->inherits("QQuickTextEdit");
        };
        QQuickItem *input = target;
        if (!takesText(input)) {
            const auto children = target->findChildren<QQuickItem *>();
            const auto it = std::find_if(children.begin(), children.end(), takesText);
            input = it == children.end() ? target : *it;
        }
        input->forceActiveFocus();
        if (!input->hasActiveFocus())
            return false;
        QTest::keyClick(m_host.get(), Qt::Key_A, Qt::ControlModifier);
        keys(text);
        return true;
    }
    // Key presses on the window, wherever the focus is.
    void keys(const QString &text)
    {
        for (const QChar c : text) {
            const Qt::Key key = c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, m_host.get(), key, QString(c), Qt::NoModifier);
        }
    }
    // A property of the named item; invalid while there is none (a list being rebuilt).
    QVariant prop(const QString &name, const char *property) const
    {
        QQuickItem *item = find(name);
        return item ? item->property(property) : QVariant();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    // The first shown item whose objectName starts with `prefix` and whose property `property`
    // holds `value` (tiles and rows found by what they show).
    QString findShownBy(const QString &prefix, const char *property, const QVariant &value) const
    {
        // Pages belong to the navigator, not to the window's item as objects: walk the item tree.
        QList<QQuickItem *> todo{m_host->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName().startsWith(prefix) && item->property(property) == value && shown(item->objectName()))
                return item->objectName();
            todo.append(item->childItems());
        }
        return {};
    }

    // Waits for a shown item as findShownBy finds it; empty after the timeout.
    QString waitShownBy(const QString &prefix, const char *property, const QVariant &value, int timeoutMs = 10000) const
    {
        QString name;
        (void)QTest::qWaitFor([&] { return !(name = findShownBy(prefix, property, value)).isEmpty(); }, timeoutMs);
        return name;
    }
    // Some shown item's text holds this text.
    bool textShown(const QString &text) const
    {
        QList<QQuickItem *> todo{m_host->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->property("text").toString().contains(text) && visibleChain(item))
                return true;
            todo.append(item->childItems());
        }
        return false;
    }
    // The texts of the shown items with this objectName.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        QList<QQuickItem *> todo{m_host->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == name && visibleChain(item))
                out << item->property("text").toString();
            todo.append(item->childItems());
        }
        return out;
    }
    // A notice with this title is on screen.
    bool toastShown(const QString &title) const { return !findShownBy(QStringLiteral("toastTitle"), "text", title).isEmpty(); }
    // Waits for a notice with this title; false, with a warning naming the notices seen meanwhile.
    bool waitToast(const QString &title, int timeoutMs = 10000) const
    {
        QStringList seen;
        const bool ok = QTest::qWaitFor([&] {
            for (const QString &each : texts(QStringLiteral("toastTitle"))) {
                if (!seen.contains(each))
                    seen << each;
            }
            return toastShown(title);
        }, timeoutMs);
        if (!ok)
            qWarning("no notice \"%s\"; seen meanwhile: [%s]", qPrintable(title), qPrintable(seen.join(QStringLiteral("] ["))));
        return ok;
    }

    // Saves the window as the step's picture; false when it cannot be grabbed or written.
    bool shot(const QString &step)
    {
        const QImage image = m_host->grabWindow();
        const QString file = m_dir.filePath(QStringLiteral("%1%2-%3.png").arg(m_prefix).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step));
        return savePicture(image, file);
    }

    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

private:
    QString m_prefix;
    std::unique_ptr<JourneyHost> m_host;
    std::unique_ptr<QCoro::Task<>> m_start;
    QSet<QObject *> m_before; // the application object's children before the start
    QDir m_dir;
    int m_shots = 0;
    QStringList m_warnings;
};

// Waits for a helper program (the screen grabber, a reader of pictures or files) to end while this
// process goes on serving the application under test: a blocking wait stalls its timers and
// connections for as long as the helper runs (the customer display's pushes time out behind it). True
// when the helper ended by itself with exit code 0.
inline bool helperFinished(QProcess &helper, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    return helper.error() != QProcess::FailedToStart && helper.exitStatus() == QProcess::NormalExit
        && helper.exitCode() == 0;
}

// The server's side of the day at a branch since the sandbox was reset: its orders (with lines and
// payments), payment records, shifts with their reports, print jobs.
struct ServerDay {
    Json json;

    // The print jobs of this type, oldest first.
    QList<Json> jobsOf(const char *type) const
    {
        QList<Json> out;
        for (const Json &j : printJobs()) {
            if (j.value("type", std::string()) == type)
                out << j;
        }
        return out;
    }
    qint64 paidTotal() const
    {
        qint64 sum = 0;
        for (const Json &p : payments())
            sum += p.value("amount", qint64(0)) - p.value("change", qint64(0));
        return sum;
    }

    static ServerDay read(const QString &branch = QStringLiteral("sala"))
    {
        return {sandbox::request("GET", QStringLiteral("/__sandbox/day?branch=%1").arg(branch)).json};
    }
    const Json &orders() const { return json["orders"]; }
    const Json &payments() const { return json["payments"]; }
    const Json &shifts() const { return json["shifts"]; }
    const Json &printJobs() const { return json["print_jobs"]; }
    // The newest shift of the day, null when none was opened.
    Json shift() const { return shifts().empty() ? Json() : shifts().back(); }
    qint64 expectedCash() const
    {
        const Json s = shift();
        return s.is_null() ? -1 : s["report"].value("expected_cash", qint64(-1));
    }
    // "menu_item_id xQTY status" of the order's live lines, in the order's order.
    static QStringList linesOf(const Json &order)
    {
        QStringList out;
        for (const Json &l : order["items"]) {
            if (l.value("status", std::string()) == "cancelled")
                continue;
            out << QStringLiteral("%1 x%2 %3")
                       .arg(qstr(l.value("menu_item_id", std::string())))
                       .arg(l.value("qty", 0))
                       .arg(qstr(l.value("status", std::string())));
        }
        return out;
    }
};

// The way in to the launcher: Sala, the staff member's tile, the PIN on the pad. `shots` adds the
// steps' pictures. False, with a warning naming the step, when one does not come.
inline bool signIn(JourneyApp &app, const QString &staffName, const QString &pin, bool shots = false)
{
    const auto step = [](bool ok, const char *what) {
        if (!ok)
            qWarning("the way in stopped at: %s", what);
        return ok;
    };
    // A start after an earlier session on this machine goes straight to the staff of the branch it kept.
    QString sala;
    QString tile;
    (void)QTest::qWaitFor([&] {
        sala = app.findShownBy(QStringLiteral("branchTile_"), "name", QStringLiteral("Tillora Sala Thủ Đức"));
        tile = app.findShownBy(QStringLiteral("staffTile_"), "name", staffName);
        return !sala.isEmpty() || !tile.isEmpty();
    }, 15000);
    if (tile.isEmpty()) {
        if (!step(!sala.isEmpty(), "the branch tile") || (shots && !app.shot(QStringLiteral("branch"))) || !app.tap(sala))
            return false;
        tile = app.waitShownBy(QStringLiteral("staffTile_"), "name", staffName);
    }
    if (!step(!tile.isEmpty(), "the staff tile") || (shots && !app.shot(QStringLiteral("staff"))) || !app.tap(tile))
        return false;
    for (int i = 0; i < pin.size(); ++i) {
        if (shots && i == pin.size() - 1 && !app.shot(QStringLiteral("pin")))
            return false;
        if (!step(app.tap(QStringLiteral("pinKey_") + pin.at(i)), "the PIN pad"))
            return false;
    }
    return step(QTest::qWaitFor([&] { return app.shown(QStringLiteral("launcherScreen")); }, 10000), "the launcher")
        && (!shots || app.shot(QStringLiteral("launcher")));
}

// The way in as the cashier takes it: Sala, her tile, PIN 1357 on the pad, POS FnB from the launcher,
// until the floor shows. `shots` adds the steps' pictures. False, with a warning naming the step,
// when one does not come.
inline bool openPosAsCashier(JourneyApp &app, bool shots = false)
{
    if (!signIn(app, QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("1357"), shots))
        return false;
    if (!app.tap(QStringLiteral("tile_pos"))) {
        qWarning("the way in stopped at: the POS tile");
        return false;
    }
    if (!QTest::qWaitFor([&] { return app.textOf(QStringLiteral("tableStatus_A1")) == QStringLiteral("Trống"); }, 10000)) {
        qWarning("the way in stopped at: the floor");
        return false;
    }
    return !shots || app.shot(QStringLiteral("floor"));
}

// The guest taps the kiosk page's message bar away once it is read (a tap on the bar only sends it
// away), as it lies over the foot of the page until it goes; true once no message shows.
inline bool kioskMessageTappedAway(JourneyApp &app)
{
    const QString bar = QStringLiteral("menuMessage");
    if (app.shown(bar))
        (void)app.tap(bar, 2000); // it may go by itself meanwhile
    return QTest::qWaitFor([&] { return app.textOf(bar).isEmpty(); }, 15000);
}

// The day's only order; null (and a warning) when there is not exactly one.
inline Json onlyOrder(const ServerDay &day)
{
    if (day.orders().size() != 1) {
        qWarning("the server holds %d orders", int(day.orders().size()));
        return Json();
    }
    return day.orders()[0];
}

// A control call that must succeed; its reply.
inline Json control(const QString &path, const Json &body = Json::object())
{
    const sandbox::Reply reply = sandbox::request("POST", QStringLiteral("/__sandbox/") + path, body);
    if (reply.status != 200)
        qWarning("control %s answered %d: %s", qPrintable(path), reply.status, reply.body.constData());
    return reply.json;
}

// Searches the POS menu picker and taps the dish once the search has narrowed the tiles to it (tiles
// are named by their place, which the search changes). False when it does not narrow to the dish.
inline bool searchAndPickDish(JourneyApp &app, const QString &search, const QString &name)
{
    if (!app.type(QStringLiteral("menuPickerSearch"), search)) {
        qWarning("no search typed: %s", qPrintable(JourneyApp::notShown(app.find(QStringLiteral("menuPickerSearch")))));
        return false;
    }
    const bool narrowed = QTest::qWaitFor([&] {
        QQuickItem *first = app.find(QStringLiteral("menuTile_0"));
        return first && first->property("name").toString() == name && app.shown(QStringLiteral("menuTile_0"))
            && !app.shown(QStringLiteral("menuTile_1"));
    }, 10000);
    if (!narrowed) {
        qWarning("the search \"%s\" did not narrow to \"%s\": the first tile shows \"%s\" (%s), a second is %s",
                 qPrintable(search), qPrintable(name), qPrintable(app.prop(QStringLiteral("menuTile_0"), "name").toString()),
                 qPrintable(JourneyApp::notShown(app.find(QStringLiteral("menuTile_0")))),
                 app.shown(QStringLiteral("menuTile_1")) ? "shown" : "not shown");
        return false;
    }
    return app.tap(QStringLiteral("menuTile_0"));
}

} // namespace journey
