#pragma once
// The "Thiết lập kênh" section. Who may manage integrations ("settings.integrations") sets the channels
// up in the whole integrations panel; everyone else sees only the Shopee shop connection, as a card of
// its own, which calls nobody back after its changes. The choice follows the signed-in user: when the
// session changes so that the right is gained or lost, the other view takes the section's place.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ApiService;
class AppShell;
class AuthProvider;
class MarketplaceConnectPanelState;
class IntegrationsPanelState;
Q_MOC_INCLUDE("marketplace_connect_panel_state.h")

class OnlineConnectSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's shell")
    // "integrations", "shop", or "" while the section is not shown.
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    // The integrations panel's state (a settings panel: its view is loaded by address).
    Q_PROPERTY(QObject *integrations READ integrations NOTIFY modeChanged)
    Q_PROPERTY(MarketplaceConnectPanelState *shop READ shop NOTIFY modeChanged)
public:
    static constexpr const char *kPermission = "settings.integrations";

    OnlineConnectSectionState(ApiService &api, AuthProvider &session, AppShell &shell, QObject *parent = nullptr);
    ~OnlineConnectSectionState() override;

    QString mode() const { return m_mode; }
    QObject *integrations() const;
    IntegrationsPanelState *integrationsPanel() const;
    MarketplaceConnectPanelState *shop() const;

    // The shell shows the section: the view for the user, loading afresh.
    void open();
    // Another section is shown: the view's state goes, with what it was loading.
    void close();

signals:
    void modeChanged();

private:
    void build();
    void drop();
    static void dropLater(IntegrationsPanelState *integrations, MarketplaceConnectPanelState *shop);

    ApiService &m_api;
    AuthProvider &m_session;
    AppShell &m_shell;
    bool m_open = false;
    QString m_mode;
    QPointer<IntegrationsPanelState> m_integrations;
    QPointer<MarketplaceConnectPanelState> m_shop;
};
