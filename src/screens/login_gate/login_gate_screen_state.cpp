#include "login_gate_screen_state.h"

#include "providers/auth_provider.h"
#include "ui/language.h"

LoginGateScreenState::LoginGateScreenState(AuthProvider &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    connect(&session, &AuthProvider::changed, this, &LoginGateScreenState::branchTextChanged);
    onLanguageChanged(this, [this] { emit branchTextChanged(); });
}

QString LoginGateScreenState::branchText() const
{
    return t(QStringLiteral("Cơ sở")) + QStringLiteral(": ") + m_session.branchId();
}
