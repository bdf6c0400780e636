/*
 * Keeps the stack of pages and tells the view of each change by signal. open() and replaceAll()
 * first have makePage() build the state and the view, so a failure leaves m_pages alone. Each move
 * then notes the old key and depth, changes m_pages, emits the view's signal if there is an item,
 * passes any closed pages to retire() and ends in topChanged(). Slots therefore see the new stack.
 */
#include "ui/app_navigator.h"

#include "services/black_box.h"
#include "services/client_log.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "ui/view_factory.h"
#include "utils/log_categories.h"

#include <QQmlEngine>

AppNavigator::AppNavigator(const ScreenContext &context, QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_context(context), m_engine(engine)
{
}

AppNavigator::~AppNavigator()
{
    for (auto &page : m_pages) {
        // The state is a child of its item and goes with it; its QPointer is then null and the
        // second delete does nothing.
        delete page.item.data();
        delete page.state.data();
    }
}

std::optional<AppNavigator::Page> AppNavigator::makePage(const QString &key, const QVariantMap &args)
{
    const ScreenEntry *entry = ScreenRegistry::find(key);
    if (!entry || entry->kind != ViewKind::Page) {
        qCCritical(lcUi) << "navigator: no page registered as" << key;
        ClientLog::report(QStringLiteral("no page registered as %1").arg(key), QStringLiteral("NavigationError"),
                          std::nullopt, QStringLiteral("navigator"));
        return std::nullopt;
    }
    Page page{key, args, nullptr, nullptr};
    // Still a success: the page counts in the stack, with a null state and item.
    if (!m_engine)
        return page;
    QObject *state = entry->makeState ? entry->makeState(m_context, args) : nullptr;
    QString error;
    QQuickItem *item = createViewItem(*m_engine, entry->view, state, &error);
    if (!item) {
        // The state has no parent yet, so nothing else would delete it here.
        delete state;
        ClientLog::report(error, QStringLiteral("QQmlError"), std::nullopt, QStringLiteral("navigator"));
        return std::nullopt;
    }
    // This is ownership only. The visual parent, parentItem(), is separate, and retire() goes by
    // that one.
    item->setParent(this);
    if (state)
        state->setParent(item);
    page.state = state;
    page.item = item;
    return page;
}

void AppNavigator::retire(Page page)
{
    QQuickItem *item = page.item;
    if (!item)
        return;
    // The view keeps a closed page for its way out and lets go of it afterwards.
    if (!item->parentItem()) {
        item->deleteLater();
        return;
    }
    // Deletion waits until the visual parent becomes null; a move to another parent does not
    // count. deleteLater() is needed because the item is still emitting its own signal.
    connect(item, &QQuickItem::parentChanged, item, [item](QQuickItem *parent) {
        if (!parent)
            item->deleteLater();
    });
}

bool AppNavigator::open(const QString &key, const QVariantMap &args)
{
    auto page = makePage(key, args);
    if (!page)
        return false;
    const QString oldKey = currentKey();
    const int oldDepth = depth();
    m_pages.append(*page);
    if (page->item)
        emit pushed(page->item, fadeOf(key));
    topChanged(oldKey, oldDepth);
    return true;
}

bool AppNavigator::replaceAll(const QString &key, const QVariantMap &args)
{
    auto page = makePage(key, args);
    if (!page)
        return false;
    const QString oldKey = currentKey();
    const int oldDepth = depth();
    const QList<Page> old = std::exchange(m_pages, {*page});
    if (page->item)
        emit replaced(page->item);
    for (const auto &closed : old)
        retire(closed);
    topChanged(oldKey, oldDepth);
    return true;
}

bool AppNavigator::back()
{
    // The bottom page is not closed this way; replaceAll() is what exchanges it.
    if (m_pages.size() <= 1)
        return false;
    const QString oldKey = currentKey();
    const int oldDepth = depth();
    Page closed = m_pages.takeLast();
    if (closed.item)
        emit popped(fadeOf(closed.key));
    retire(closed);
    topChanged(oldKey, oldDepth);
    return true;
}

bool AppNavigator::popUntil(const std::function<bool(const QString &routeName)> &stop)
{
    const QString oldKey = currentKey();
    const int oldDepth = depth();
    QList<Page> closed;
    // The top page is asked first, so nothing closes if it already matches. With routes a, b, c, d
    // (bottom first) and a stop at b, d and c are taken and b stays. The bottom page stays without
    // being asked.
    while (m_pages.size() > 1 && !stop(routeOf(m_pages.last().key)))
        closed.append(m_pages.takeLast());
    if (closed.isEmpty())
        return false;
    const Page &top = m_pages.last();
    // closed.first() is the page that was on top, d in that example, so its fade is used for the
    // whole step.
    if (top.item)
        emit poppedTo(top.item, fadeOf(closed.first().key));
    for (const auto &page : closed)
        retire(page);
    topChanged(oldKey, oldDepth);
    return true;
}

QString AppNavigator::routeOf(const QString &key)
{
    const ScreenEntry *entry = ScreenRegistry::find(key);
    // An unregistered key and a page without a route name look the same to the caller: both give
    // an empty string.
    return entry ? entry->routeName : QString();
}

int AppNavigator::fadeOf(const QString &key)
{
    const ScreenEntry *entry = ScreenRegistry::find(key);
    return entry ? entry->fadeMs : 0;
}

QString AppNavigator::currentRouteName() const { return m_pages.isEmpty() ? QString() : routeOf(m_pages.last().key); }

bool AppNavigator::guestPage() const
{
    const ScreenEntry *entry = m_pages.isEmpty() ? nullptr : ScreenRegistry::find(m_pages.last().key);
    return entry && entry->guestPage;
}

QStringList AppNavigator::routeNames() const
{
    QStringList out;
    for (const auto &page : m_pages)
        out.append(routeOf(page.key));
    return out;
}

QStringList AppNavigator::keys() const
{
    QStringList out;
    for (const auto &page : m_pages)
        out.append(page.key);
    return out;
}

QObject *AppNavigator::currentState() const { return m_pages.isEmpty() ? nullptr : m_pages.last().state.data(); }

QQuickItem *AppNavigator::currentItem() const { return m_pages.isEmpty() ? nullptr : m_pages.last().item.data(); }

QList<QQuickItem *> AppNavigator::items() const
{
    QList<QQuickItem *> out;
    for (const auto &page : m_pages) {
        // Pages without a live item are skipped, so the list can be shorter than depth().
        if (page.item)
            out.append(page.item);
    }
    return out;
}

// Takes the key and depth from before the move and compares them with the stack as it is now.
// Opening a second page with the same key signals the depth alone; replacing a single page by one
// with the same key signals neither.
void AppNavigator::topChanged(const QString &oldKey, int oldDepth)
{
    // A page without a tag leaves the previous page's tag in place.
    if (const ScreenEntry *entry = ScreenRegistry::find(currentKey()); entry && !entry->blackBoxTag.isEmpty())
        BlackBox::currentScreen = entry->blackBoxTag;
    if (oldDepth != depth())
        emit depthChanged();
    if (oldKey != currentKey())
        emit currentKeyChanged();
}
