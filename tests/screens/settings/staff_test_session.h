#pragma once
// The staff section's state tests: a manager signed in at Sala against the sandbox, dialogs answered
// by a scripted host, every toast kept (text, isError), and readers of what the server received.
#include "services/api/settings_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QList>
#include <QStringList>

class StaffTestSession : public SandboxSignIn
{
protected:
    QList<std::pair<QString, bool>> m_staffToasts;

    void openStaffSession(const QString &user = QStringLiteral("quanly.hoa"), const QString &pin = QStringLiteral("8642"))
    {
        signInAtSandbox(user, pin);
        m_staffToasts.clear();
        AppMessenger &messenger = m_shell->messenger();
        QObject::connect(&messenger, &AppMessenger::serialChanged, m_shell.get(),
                         [this, &messenger] { m_staffToasts.append({messenger.title(), messenger.isError()}); });
        sandbox::clearRequests();
    }

    QStringList askedDialogs() const
    {
        QStringList keys;
        for (const auto &a : m_dialogs->asked)
            keys << a.key;
        return keys;
    }
    QString askedMessage(int i) const { return m_dialogs->asked.value(i).state.value(QStringLiteral("message")).toString(); }
    // "METHOD path" of the settings requests, oldest first.
    static QStringList staffRequests()
    {
        QStringList out;
        for (const QString &line : sandbox::requestLines()) {
            if (line.contains(QLatin1String("/api/settings/")))
                out << line;
        }
        return out;
    }
    // The account as the server holds it now (null when there is none).
    Json staffAccount(const QString &username)
    {
        const Json users = runTask(m_api->settings().getSettingsUsers());
        for (const Json &u : users) {
            if (u.value("username", std::string()) == username.toStdString())
                return u;
        }
        return Json();
    }
};
