#pragma once
// The online sales module ("Bán hàng online"): the top bar, a sidebar of six sections (beside the
// section from 900 wide, in a drawer from the left edge below) and the section in front. The shell
// keeps only which section is in front; each section loads its own data when it is shown, and a
// section left is closed (its requests dropped), so coming back shows it fresh.
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ApiServiceOnlineApi;
class OnlineOverviewSectionState;
Q_MOC_INCLUDE("online_overview_section_state.h")
class OnlineChatSectionState;
Q_MOC_INCLUDE("online_chat_section_state.h")
class OnlineReconSectionState;
Q_MOC_INCLUDE("online_recon_section_state.h")
class OnlineConnectSectionState;
Q_MOC_INCLUDE("online_connect_section_state.h")
class OnlineOrdersSectionState;
Q_MOC_INCLUDE("online_orders_section_state.h")
class OnlineLinksSectionState;
Q_MOC_INCLUDE("online_links_section_state.h")

class OnlineShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // "BÁN ONLINE", above the entries.
    Q_PROPERTY(QString sidebarTitle READ sidebarTitle NOTIFY textsChanged)
    // The entries in sidebar order: {key, label, icon, heading ("" or the group heading in capitals
    // written above the entry), current}.
    Q_PROPERTY(QVariantList navItems READ navItems NOTIFY navItemsChanged)
    // The key of the section in front.
    Q_PROPERTY(QString section READ section NOTIFY sectionChanged)
    // The overview's state: open (loading, then showing the counts) while the overview is in front,
    // closed (its reply dropped) while another section is.
    Q_PROPERTY(OnlineOverviewSectionState *overview READ overview CONSTANT)
    // The conversation inbox's state (set by the registry entry before the view is made): listening
    // and loading while the inbox is in front, silent otherwise.
    Q_PROPERTY(OnlineChatSectionState *chat READ chat CONSTANT)
    // The reconciliation's state, open while that section is in front.
    Q_PROPERTY(OnlineReconSectionState *reconciliation READ reconciliation CONSTANT)
    // The channel set-up's state (null until the registry hands it over), open while it is in front.
    Q_PROPERTY(OnlineConnectSectionState *channels READ channels CONSTANT)
    // The order list's state (null without one): open while the orders are in front.
    Q_PROPERTY(OnlineOrdersSectionState *orders READ orders CONSTANT)
    // The products section's state (null until the registry hands it over), open while it is in front.
    Q_PROPERTY(OnlineLinksSectionState *products READ products CONSTANT)
    // The label of the section in front (the placeholders' title).
    Q_PROPERTY(QString sectionLabel READ sectionLabel NOTIFY navItemsChanged)
    Q_PROPERTY(QString sectionIcon READ sectionIcon NOTIFY sectionChanged)
public:
    static const QStringList kSections;
    // Width from which the sidebar stands beside the section (narrower: the drawer).
    static constexpr int kWideFrom = 900;

    OnlineShellState(ApiServiceOnlineApi &api, QString initialSection, TilloraModuleTopBarState *topBar = nullptr,
                     QObject *parent = nullptr, OnlineOrdersSectionState *orders = nullptr);
    ~OnlineShellState() override;

    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    QString title() const;
    QString sidebarTitle() const;
    QVariantList navItems() const;
    QString section() const { return m_section; }
    OnlineOverviewSectionState *overview() const { return m_overview; }
    OnlineChatSectionState *chat() const { return m_chat; }
    // Takes the inbox's state and shows or leaves it with the section from now on.
    void setChat(OnlineChatSectionState *chat);
    OnlineReconSectionState *reconciliation() const { return m_reconciliation; }
    OnlineConnectSectionState *channels() const { return m_channels; }
    // Takes the channel set-up's state (it needs the session and the shell); opens it when that
    // section is in front.
    void adoptChannels(OnlineConnectSectionState *channels);
    OnlineOrdersSectionState *orders() const { return m_orders; }
    OnlineLinksSectionState *products() const { return m_products; }
    // Takes the products section's state (it needs more than the online endpoints); opens it when
    // that section is in front.
    void adoptProducts(OnlineLinksSectionState *products);
    QString sectionLabel() const;
    QString sectionIcon() const;

    // Brings the section of that key in front; nothing when it is already there. A key that is not a
    // section shows the overview.
    Q_INVOKABLE void go(const QString &section);

signals:
    void textsChanged();
    void navItemsChanged();
    void sectionChanged();

private:
    TilloraModuleTopBarState *m_topBar;
    QString m_section;
    OnlineOverviewSectionState *m_overview;
    OnlineChatSectionState *m_chat = nullptr;
    OnlineReconSectionState *m_reconciliation;
    OnlineConnectSectionState *m_channels = nullptr;
    OnlineOrdersSectionState *m_orders = nullptr;
    OnlineLinksSectionState *m_products = nullptr;
};
