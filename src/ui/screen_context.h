#pragma once
// What a state factory may take a state's dependencies from. A factory passes on only what its state
// needs (an endpoint group, a provider, the shell), never the context itself.
class ApiService;
class AppNotifier;
class AppShell;
class AppUpdater;
class AuthProvider;
class CustomerDisplayController;
class LocalStore;
class PosProvider;
class ReceiptPrintTracker;
class RootScope;

class ScreenContext
{
public:
    ScreenContext(RootScope *scope, AppShell &shell) : m_scope(scope), m_shell(shell) {}

    // The shared objects of the main window; a context without them (the display role) must not be
    // asked for them.
    bool hasSession() const { return m_scope != nullptr; }
    ApiService &api() const;
    AuthProvider &session() const;
    PosProvider &pos() const;
    CustomerDisplayController &customerDisplay() const;
    LocalStore &store() const;
    // The app services of the run: notices, the updater, receipt print tracking.
    AppNotifier &notifier() const;
    AppUpdater &updater() const;
    ReceiptPrintTracker &printTracker() const;
    AppShell &shell() const { return m_shell; }

private:
    RootScope *m_scope;
    AppShell &m_shell;
};
