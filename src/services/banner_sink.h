#pragma once
// Where the notifier's banners go: the main window's message area (ui/app_messenger.h) is one, wired to
// the notifier by the root scope, so the notifier never knows the ui.
#include <QString>

#include <functional>
#include <optional>

class QObject;

struct AppBanner {
    QString title;                 // display-ready
    QString body;                  // smaller line under the title; "" for none
    bool isError = false;          // the error colour instead of the dark one
    std::optional<int> durationMs; // none: 5 s for an error, 6 s with an action, 3 s otherwise
    QString actionLabel;           // a button on the banner; "" for none
    std::function<void()> action;  // run when the button is pressed
    // A banner with an action stays after its duration until it is pressed, closed or replaced.
    bool hasAction() const { return !actionLabel.isEmpty() && action; }
};

class BannerSink
{
public:
    using ToastRoute = std::function<void(const QString &text, bool isError)>;

    virtual ~BannerSink() = default;
    virtual void show(AppBanner banner) = 0;
    // Set by the notifier that shows on this sink; an empty route shows toasts here directly.
    virtual void setToastRoute(ToastRoute route) = 0;
    // The object the sink dies with: a notifier lets go of a sink that is gone.
    virtual QObject *sinkObject() = 0;
};
