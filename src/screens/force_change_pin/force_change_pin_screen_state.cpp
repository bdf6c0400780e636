#include "force_change_pin_screen_state.h"

#include "providers/auth_provider.h"

ForceChangePinScreenState::ForceChangePinScreenState(AuthProvider &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    connect(&session, &AuthProvider::changed, this, &ForceChangePinScreenState::accountNameChanged);
}

QString ForceChangePinScreenState::accountName() const
{
    const QVariantMap user = m_session.user();
    const QString name = user.value(QStringLiteral("name")).toString().trimmed();
    return name.isEmpty() ? user.value(QStringLiteral("username")).toString().trimmed() : name;
}
