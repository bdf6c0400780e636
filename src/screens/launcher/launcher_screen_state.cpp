#include "launcher_screen_state.h"

#include "providers/auth_provider.h"
#include "ui/language.h"

LauncherScreenState::LauncherScreenState(AuthProvider &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    auto retranslate = [this] {
        emit greetingChanged();
        emit branchTextChanged();
    };
    connect(&session, &AuthProvider::changed, this, retranslate);
    onLanguageChanged(this, retranslate);
}

QString LauncherScreenState::greeting() const
{
    const QVariantMap user = m_session.user();
    QString name = user.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty())
        name = user.value(QStringLiteral("username")).toString().trimmed();
    const QString hello = t(QStringLiteral("Xin chào"));
    return name.isEmpty() ? hello : hello + QStringLiteral(", ") + name;
}

QString LauncherScreenState::branchText() const
{
    return t(QStringLiteral("Cơ sở")) + QStringLiteral(": ") + m_session.branchId();
}
