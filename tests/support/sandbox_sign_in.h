#pragma once
// A base for state tests that drive flows against the sandbox: a user signed in at Sala in a fresh
// home, and an app shell whose dialogs are answered by a scripted host.
//
//     class TestX : public QObject, protected SandboxSignIn { ... init() { signInAtSandbox(); } };
//
// Members the test adds on top (screens, sockets) are destroyed before these, as they use them.
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QTemporaryDir>

#include <memory>

class SandboxSignIn
{
protected:
    QTemporaryDir m_dir;
    int m_homes = 0;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    std::unique_ptr<AppShell> m_shell;
    ScriptedDialogHost *m_dialogs = nullptr;

    // Black-box files under the test's own folder, and the sandbox as the default server.
    void useSandboxHome()
    {
        BlackBox::dirOverride = m_dir.filePath(QStringLiteral("bb"));
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
    }

    void releaseSignIn()
    {
        m_dialogs = nullptr;
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
    }

    void signInAtSandbox(const QString &user = QStringLiteral("thungan.lan"),
                         const QString &pin = QStringLiteral("1357"))
    {
        releaseSignIn();
        const QString home = m_dir.filePath(QStringLiteral("home%1").arg(++m_homes));
        m_store = std::make_unique<LocalStore>(home + QStringLiteral("/preferences.json"));
        m_api = std::make_unique<ApiService>(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        runTask(m_scope->auth()->loaded());
        runTask(m_scope->auth()->login(user, pin, QStringLiteral("sala")));
        m_shell = std::make_unique<AppShell>();
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
    }
};
