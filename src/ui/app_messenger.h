#pragma once
// The message area of the main window: one banner at a time floating above the bottom edge; a new
// one replaces the one shown at once. States show their success and error messages through it
// (`shell.messenger().toast(text, true)`); the application's notifier builds on show() and, once
// attached, takes every toast (desktop notice for errors, muted while the guests' page is open).
#include "services/banner_sink.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppMessenger : public QObject, public BannerSink
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY isErrorChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY actionLabelChanged)
    // Counts banners shown; the view restarts its entrance when it changes.
    Q_PROPERTY(int serial READ serial NOTIFY serialChanged)
public:
    static constexpr int kErrorMs = 5000;
    static constexpr int kActionMs = 6000;
    static constexpr int kPlainMs = 3000;

    explicit AppMessenger(QObject *parent = nullptr);

    void show(AppBanner banner) override;
    // The short form for a state's own message: the text as title, nothing else. Goes through the
    // toast route when one is set.
    void toast(const QString &text, bool isError = false);
    // Set by the notifier that shows on this area; an empty route shows toasts here directly.
    void setToastRoute(ToastRoute route) override { m_toastRoute = std::move(route); }
    QObject *sinkObject() override { return this; }
    bool hasToastRoute() const { return bool(m_toastRoute); }

    bool shown() const { return m_shown; }
    QString title() const { return m_banner.title; }
    QString body() const { return m_banner.body; }
    bool isError() const { return m_banner.isError; }
    QString actionLabel() const { return m_banner.actionLabel; }
    int serial() const { return m_serial; }
    // How long the banner on screen stays (0: until pressed, closed or replaced).
    int durationMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }

    // The banner's close gesture.
    Q_INVOKABLE void dismiss();
    // The banner's button: runs the action, then closes the banner.
    Q_INVOKABLE void triggerAction();

signals:
    void shownChanged();
    void titleChanged();
    void bodyChanged();
    void isErrorChanged();
    void actionLabelChanged();
    void serialChanged();

private:
    void setBanner(AppBanner banner, bool shown);

    AppBanner m_banner;
    bool m_shown = false;
    int m_serial = 0;
    QTimer m_timer;
    ToastRoute m_toastRoute;
};
