/*
 * Loads a QML file and creates its root item with the state already set; a failure ends in a
 * logged reason and null, and the state is left to the caller.
 */
#include "ui/view_factory.h"

#include "utils/log_categories.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

QQuickItem *createViewItem(QQmlEngine &engine, const QUrl &view, QObject *state, QString *error)
{
    QQmlComponent component(&engine, view, QQmlComponent::PreferSynchronous);
    QObject *object = nullptr;
    if (component.isReady()) {
        // Set during creation, because a required property that has no value by then makes
        // creation fail.
        object = state ? component.createWithInitialProperties({{QStringLiteral("state"), QVariant::fromValue(state)}})
                       : component.create();
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Reached with null, or with a root that is not a QQuickItem, such as a window.
        delete object;
        QString text = component.isLoading() ? QStringLiteral("%1 is still loading").arg(view.toString())
                                             : component.errorString().trimmed();
        if (text.isEmpty())
            text = QStringLiteral("%1 did not make an item").arg(view.toString());
        qCCritical(lcUi).noquote() << "cannot make the view" << view.toString() << ":" << text;
        if (error)
            *error = text;
        return nullptr;
    }
    // Keeps the QML engine's garbage collector from deleting the item.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}
