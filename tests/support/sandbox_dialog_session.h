#pragma once
// A base for dialog state tests against the sandbox: a cashier signed in at Sala, an app shell on
// that session whose dialogs are answered by a scripted host, and every toast shown (text, isError).
//
//     class TestX : public QObject, protected SandboxDialogSession { ...
//         void init() { sandbox::reset(); QVERIFY(openDialogSession()); }
//         void cleanup() { closeDialogSession(); } };
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

class SandboxDialogSession
{
protected:
    QTemporaryDir m_home;
    std::unique_ptr<LocalStore> m_store;
    ApiService *m_api = nullptr; // owns m_scope
    RootScope *m_scope = nullptr;
    std::unique_ptr<AppShell> m_shell;
    ScriptedDialogHost *m_dialogs = nullptr;
    QList<std::pair<QString, bool>> m_toasts;

    // Whether the cashier is signed in.
    [[nodiscard]] bool openDialogSession()
    {
        qputenv("TILLORA_DEFAULT_SERVER", sandbox::baseUrl().toUtf8());
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = new ApiService(sandbox::baseUrl(), std::nullopt, std::nullopt);
        m_scope = new RootScope(m_api, m_store.get(), m_api);
        m_shell = std::make_unique<AppShell>(nullptr, m_scope);
        auto dialogs = std::make_unique<ScriptedDialogHost>();
        m_dialogs = dialogs.get();
        m_shell->setDialogHost(std::move(dialogs));
        m_toasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        QObject::connect(&messenger, &AppMessenger::serialChanged, m_shell.get(),
                         [this, &messenger] { m_toasts.append({messenger.title(), messenger.isError()}); });
        runTask(m_scope->auth()->loaded());
        runTask(m_scope->auth()->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        return m_scope->auth()->hasToken();
    }

    void closeDialogSession()
    {
        m_shell.reset();
        m_dialogs = nullptr;
        delete m_api;
        m_api = nullptr;
        m_scope = nullptr;
        m_store.reset();
    }
};
