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
                     QObject *parent = nullptr);
    ~OnlineShellState() override;

    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    QString title() const;
    QString sidebarTitle() const;
    QVariantList navItems() const;
    QString section() const { return m_section; }
    OnlineOverviewSectionState *overview() const { return m_overview; }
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
    OnlineLinksSectionState *m_products = nullptr;
};
