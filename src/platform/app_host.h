#pragma once
// What the application needs of the native host: the UI engine and the window it shows views in.
// The host program implements it; tests and the screenshot tool bring their own.
#include <QUrl>
#include <QVariantMap>

class QQmlEngine;
class QQuickWindow;

class AppHost
{
public:
    virtual ~AppHost() = default;
    virtual QQmlEngine *engine() = 0;
    // Makes the view at `source` (an Item) the window's content, with its required properties set from
    // `properties` (the root view's `state`).
    virtual void showView(const QUrl &source, const QVariantMap &properties = {}) = 0;
    virtual QQuickWindow *window() = 0;

    static AppHost *current();
    static void setCurrent(AppHost *host);
};
