#pragma once
// The state of the main window's root: the home page that the session state asks for (opened through
// the navigator by registry key), the queued opening of the saved customer display, the "tap" lines
// of the black box and the clean exit.
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "ui/request_slot.h"

#include <chrono>
#include <functional>
#include <optional>

class AppShell;
Q_MOC_INCLUDE("ui/app_shell.h")
class AuthProvider;
class CustomerDisplayController;
class RootScope;

class TilloraPosAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up")
    Q_PROPERTY(AppShell *shell READ shellObject CONSTANT)
    Q_PROPERTY(QString homeKey READ homeKey NOTIFY homeKeyChanged)
public:
    // The registry keys of the entry pages.
    static constexpr QLatin1String kSplash{"splash"};
    static constexpr QLatin1String kBranchSelect{"branch-select"};
    static constexpr QLatin1String kLoginGate{"login-gate"};
    static constexpr QLatin1String kForceChangePin{"force-change-pin"};
    static constexpr QLatin1String kLauncher{"launcher"};

    TilloraPosAppState(RootScope &scope, AppShell &shell, QObject *parent = nullptr);
    ~TilloraPosAppState() override;

    // How long the first page waits for the session before the splash is shown instead, counted from
    // the window's first frame when it is already shown (from now without a window, or with one not
    // shown yet): a session read in time goes straight to its page and the splash is never built.
    // Negative: the splash at once.
    static inline std::chrono::milliseconds splashDelay{100};

    // The window whose presses are written to the black box (and whose frames the display check waits for).
    void setWindow(QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }

    QString homeKey() const { return m_homeKey; }
    static QString homeKeyFor(const AuthProvider &auth);

    bool displayCheckPending() const { return m_displayPending; }
    std::optional<QString> lastHandledBranch() const { return m_lastHandledBranch; }

    // Replaceable for tests: the black box's verdict on the previous run, the monitor count, and the
    // opening and closing of the display window.
    std::function<bool()> previousRunUnclean;
    std::function<bool()> secondMonitor;
    std::function<QCoro::Task<>(CustomerDisplayController *)> openDisplay;
    std::function<void()> closeDisplay;

signals:
    void homeKeyChanged();
    // One customer-display check has finished (tests).
    void displayCheckDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppShell *shellObject() const { return &m_shell; }
    void onSessionChanged();
    void startSplashTimer();
    void queueDisplayCheck(const QString &branchId);
    QCoro::Task<> runDisplayCheck(QString branchId);
    void markExit();

    RootScope &m_scope;
    AppShell &m_shell;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_quitConnection;
    QString m_homeKey;
    RequestSlot m_displaySlot;
    QTimer m_splashTimer;
    bool m_displayPending = false;
    std::optional<QString> m_lastHandledBranch;
};
