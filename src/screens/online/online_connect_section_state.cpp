/*
 * Keeps one of two child panels alive while the section is shown. open(), and a permission change
 * while it is open, lead to build(), which picks the panel by the user's right, starts its load
 * and announces it; close() clears both pointers and the mode. Each path detaches the old panels
 * first, emits modeChanged, and only then hands them to dropLater(), so that bindings let go
 * before deletion.
 */
#include "online_connect_section_state.h"

#include "marketplace_connect_panel_state.h"
#include "providers/auth_provider.h"
#include "screens/settings_integrations/integrations_panel_state.h"
#include "services/api/online_api.h"
#include "services/api_service.h"

OnlineConnectSectionState::OnlineConnectSectionState(ApiService &api, AuthProvider &session, AppShell &shell,
                                                     QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_shell(shell)
{
    // While closed nothing is built, since open() reads the right afresh. A session change that
    // leaves the mode the same keeps the panel and what it has loaded.
    connect(&m_session, &AuthProvider::changed, this, [this] {
        if (!m_open)
            return;
        const QString wanted = m_session.hasPermission(QLatin1String(kPermission)) ? QStringLiteral("integrations")
                                                                                  : QStringLiteral("shop");
        if (wanted != m_mode)
            build();
    });
}

OnlineConnectSectionState::~OnlineConnectSectionState() { drop(); }

QObject *OnlineConnectSectionState::integrations() const { return m_integrations.data(); }

IntegrationsPanelState *OnlineConnectSectionState::integrationsPanel() const { return m_integrations.data(); }

MarketplaceConnectPanelState *OnlineConnectSectionState::shop() const { return m_shop.data(); }

void OnlineConnectSectionState::open()
{
    m_open = true;
    build();
}

void OnlineConnectSectionState::close()
{
    m_open = false;
    // The local pointers carry the old panels past the clearing of the members, and turn null if a
    // modeChanged handler deletes one.
    QPointer<IntegrationsPanelState> integrations = m_integrations;
    QPointer<MarketplaceConnectPanelState> shop = m_shop;
    m_integrations = nullptr;
    m_shop = nullptr;
    m_mode.clear();
    // The view lets go of the old states before they go.
    emit modeChanged();
    dropLater(integrations, shop);
}

void OnlineConnectSectionState::drop() { dropLater(m_integrations, m_shop); }

void OnlineConnectSectionState::dropLater(IntegrationsPanelState *integrations, MarketplaceConnectPanelState *shop)
{
    // Either argument may be null. The integrations panel is closed before its deletion is queued;
    // the shop panel needs no such step here.
    if (integrations) {
        integrations->close();
        integrations->deleteLater();
    }
    if (shop)
        shop->deleteLater();
}

void OnlineConnectSectionState::build()
{
    QPointer<IntegrationsPanelState> oldIntegrations = m_integrations;
    QPointer<MarketplaceConnectPanelState> oldShop = m_shop;
    m_integrations = nullptr;
    m_shop = nullptr;
    if (m_session.hasPermission(QLatin1String(kPermission))) {
        m_mode = QStringLiteral("integrations");
        m_integrations = new IntegrationsPanelState(m_api, m_shell, this);
        m_integrations->reload();
    } else {
        m_mode = QStringLiteral("shop");
        m_shop = new MarketplaceConnectPanelState(m_api.online(), m_shell, QStringLiteral("shopee"), false, {}, this);
        m_shop->reload();
    }
    emit modeChanged();
    dropLater(oldIntegrations, oldShop);
}
