#pragma once
// The page stack of the main window. Only states navigate: open(key, args) builds the page's state
// and view through the registry and puts it on top, replaceAll(key) makes it the only page, back()
// closes the top page. The shell's view mirrors the stack in its StackView (pushed/popped/replaced);
// the navigator owns the pages and deletes a closed one once the view has let go of it. The page on
// top writes its black-box tag.
//
// Without an engine (state tests) the navigator only records the keys and arguments.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class ScreenContext;

class AppNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY currentKeyChanged)
    // The top page is one of the guests' (a kiosk page): nothing of the window's own is offered.
    Q_PROPERTY(bool guestPage READ guestPage NOTIFY currentKeyChanged)
public:
    AppNavigator(const ScreenContext &context, QQmlEngine *engine, QObject *parent = nullptr);
    ~AppNavigator() override;

    // False when the key is not a registered page or its view could not be made (logged and reported);
    // the stack is then unchanged.
    bool open(const QString &key, const QVariantMap &args = {});
    bool replaceAll(const QString &key, const QVariantMap &args = {});
    // False when only one page (or none) is open.
    bool back();
    // Closes pages from the top until the top page's route name satisfies `stop`, or only the first
    // page is left; the view drops them in one step. False when none was closed.
    bool popUntil(const std::function<bool(const QString &routeName)> &stop);

    int depth() const { return int(m_pages.size()); }
    QString currentKey() const { return m_pages.isEmpty() ? QString() : m_pages.last().key; }
    QString currentRouteName() const;
    bool guestPage() const;
    // The route names of the stack, bottom first ("" for unnamed pages).
    QStringList routeNames() const;
    QVariantMap currentArgs() const { return m_pages.isEmpty() ? QVariantMap() : m_pages.last().args; }
    QStringList keys() const;
    // The top page's state and item (null without an engine).
    QObject *currentState() const;
    QQuickItem *currentItem() const;

    // For the view: the items of the stack, bottom first. The view calls it when it is (re)built.
    Q_INVOKABLE QList<QQuickItem *> items() const;

signals:
    void depthChanged();
    void currentKeyChanged();
    // For the view's StackView; `fadeMs` is the moving page's fade (0: the house's transition).
    void pushed(QQuickItem *item, int fadeMs);
    void popped(int fadeMs);
    // Several pages closed at once; `item` is the new top.
    void poppedTo(QQuickItem *item, int fadeMs);
    void replaced(QQuickItem *item);

private:
    struct Page {
        QString key;
        QVariantMap args;
        QPointer<QObject> state;
        QPointer<QQuickItem> item;
    };
    std::optional<Page> makePage(const QString &key, const QVariantMap &args);
    void retire(Page page);
    static QString routeOf(const QString &key);
    static int fadeOf(const QString &key);
    void topChanged(const QString &oldKey, int oldDepth);

    const ScreenContext &m_context;
    QPointer<QQmlEngine> m_engine;
    QList<Page> m_pages;
};
