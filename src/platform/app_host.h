#pragma once
// What the application needs of the native host: the UI engine and the window it shows views in.
// The host program implements it; tests and the screenshot tool bring their own.
#include <QUrl>

class QQmlEngine;
class QQuickWindow;

class AppHost
{
public:
    virtual ~AppHost() = default;
    virtual QQmlEngine *engine() = 0;
    // Makes the view at `source` (an Item) the window's content.
    virtual void showView(const QUrl &source) = 0;
    virtual QQuickWindow *window() = 0;

    static AppHost *current();
    static void setCurrent(AppHost *host);
};
