/*
 * Shows one banner at a time and takes it down by timer, by hand or when its button is pressed.
 * toast() passes its text to the route if one is set, else wraps it in a plain banner for show().
 * show() swaps the banner in through setBanner(), which signals just what changed; the timeout and
 * the button both end in dismiss().
 */
#include "ui/app_messenger.h"

#include "services/launch.h"

AppMessenger::AppMessenger(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppMessenger::dismiss);
}

void AppMessenger::show(AppBanner banner)
{
    const int duration = banner.durationMs.value_or(banner.isError ? kErrorMs
                                                    : banner.hasAction() ? kActionMs
                                                                         : kPlainMs);
    const bool persistent = banner.hasAction();
    if (!persistent)
        banner.actionLabel.clear();
    setBanner(std::move(banner), true);
    // Goes up even for a repeat of the same banner, where setBanner() has nothing to signal.
    ++m_serial;
    emit serialChanged();
    // A banner with an action starts no timer, so one still running for the previous banner would
    // close it.
    m_timer.stop();
    if (!persistent)
        m_timer.start(std::max(0, duration));
}

void AppMessenger::toast(const QString &text, bool isError)
{
    if (m_toastRoute) {
        // A copy: the route may replace itself (a notifier detaching) while it runs.
        const ToastRoute route = m_toastRoute;
        route(text, isError);
        return;
    }
    AppBanner banner;
    banner.title = text;
    banner.isError = isError;
    show(std::move(banner));
}

void AppMessenger::dismiss()
{
    m_timer.stop();
    // The texts stay for the banner's way out; the action goes at once.
    m_banner.action = nullptr;
    if (m_shown) {
        m_shown = false;
        emit shownChanged();
    }
}

void AppMessenger::triggerAction()
{
    if (!m_shown || !m_banner.action)
        return;
    // The banner closes first: the action may show the next one.
    const auto action = m_banner.action;
    // This clears m_banner.action: the copy has to be taken before, and a second press finds
    // nothing to run.
    dismiss();
    try {
        action();
    } catch (...) {
        Launch::report(std::current_exception());
    }
}

void AppMessenger::setBanner(AppBanner banner, bool shown)
{
    // Swapped in before the first signal, so a slot reading another text already gets the new one.
    const AppBanner old = std::exchange(m_banner, std::move(banner));
    if (old.title != m_banner.title)
        emit titleChanged();
    if (old.body != m_banner.body)
        emit bodyChanged();
    if (old.isError != m_banner.isError)
        emit isErrorChanged();
    if (old.actionLabel != m_banner.actionLabel)
        emit actionLabelChanged();
    if (m_shown != shown) {
        m_shown = shown;
        emit shownChanged();
    }
}
