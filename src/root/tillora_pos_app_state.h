#pragma once
// The state of the main window's root: which entry screen the session state asks for, the queued
// opening of the saved customer display, the "tap" lines of the black box and the clean exit.
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "providers/root_scope.h"

class AuthProvider;
class CustomerDisplayController;

class TilloraPosAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RootScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(HomeScreen home READ home NOTIFY homeChanged)
    Q_PROPERTY(QUrl homeSource READ homeSource NOTIFY homeChanged)
public:
    enum class HomeScreen { Splash, BranchSelect, LoginGate, ForceChangePin, Launcher };
    Q_ENUM(HomeScreen)

    explicit TilloraPosAppState(QObject *parent = nullptr);
    ~TilloraPosAppState() override;

    RootScope *scope() const { return m_scope; }
    void setScope(RootScope *scope);
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    HomeScreen home() const { return m_home; }
    QUrl homeSource() const;

    static HomeScreen homeFor(const AuthProvider &auth);
    static QUrl sourceOf(HomeScreen screen);

    bool displayCheckPending() const { return m_displayPending; }
    std::optional<QString> lastHandledBranch() const { return m_lastHandledBranch; }

    // Replaceable for tests: the black box's verdict on the previous run, the monitor count, and the
    // opening and closing of the display window.
    std::function<bool()> previousRunUnclean;
    std::function<bool()> secondMonitor;
    std::function<QCoro::Task<>(CustomerDisplayController *)> openDisplay;
    std::function<void()> closeDisplay;

signals:
    void scopeChanged();
    void windowChanged();
    void homeChanged();
    // One customer-display check has finished (tests).
    void displayCheckDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSessionChanged();
    void queueDisplayCheck(const QString &branchId);
    QCoro::Task<> runDisplayCheck(QString branchId);
    void markExit();

    QPointer<RootScope> m_scope;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_authConnection;
    QMetaObject::Connection m_quitConnection;
    HomeScreen m_home = HomeScreen::Splash;
    bool m_displayPending = false;
    std::optional<QString> m_lastHandledBranch;
};
