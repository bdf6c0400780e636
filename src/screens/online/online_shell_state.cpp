/*
 * Keeps one section of the online module in front and opens or closes the section states as that
 * changes. One table supplies the sidebar entries, the valid keys and the label and icon of the
 * current section. Every change of section passes through go, which the constructor calls too. The
 * inbox, channel and product states arrive after that first call, so the methods that take them
 * catch up with the section already in front.
 */
#include "online_shell_state.h"

#include "l10n.h"
#include "online_chat_section_state.h"
#include "online_connect_section_state.h"
#include "online_orders_section_state.h"
#include "online_links_section_state.h"
#include "online_overview_section_state.h"
#include "online_recon_section_state.h"
#include "ui/language.h"

namespace {

struct OnlineNavItem
{
    const char *key;
    const char16_t *label;
    const char *icon;
    const char16_t *group; // null: no heading of its own
};

// In sidebar order, which is also the order of kSections. A group is named on its first entry
// only. The keys are repeated as literals in go, setChat and the adopt methods, so rename them
// together.
constexpr OnlineNavItem kOnlineNav[] = {
    {"overview", u"Tổng quan", "dashboard", u"Thương mại điện tử"},
    {"orders", u"Đơn hàng", "receipt", nullptr},
    {"products", u"Hàng hóa", "inventory", nullptr},
    {"reconciliation", u"Đối soát", "bank", nullptr},
    {"channels", u"Thiết lập kênh", "settings", nullptr},
    {"chat", u"Chat đa kênh", "forum", u"Mạng xã hội"},
};

// Falls back to the overview entry, so the label and icon have a value for any key.
const OnlineNavItem &onlineNavOf(const QString &key)
{
    for (const OnlineNavItem &item : kOnlineNav) {
        if (key == QLatin1String(item.key))
            return item;
    }
    return kOnlineNav[0];
}

} // namespace

const QStringList OnlineShellState::kSections = [] {
    QStringList keys;
    for (const OnlineNavItem &item : kOnlineNav)
        keys << QLatin1String(item.key);
    return keys;
}();

OnlineShellState::OnlineShellState(ApiServiceOnlineApi &api, QString initialSection, TilloraModuleTopBarState *topBar,
                                   QObject *parent, OnlineOrdersSectionState *orders)
    : QObject(parent), m_topBar(topBar),
      m_overview(new OnlineOverviewSectionState(api, [this](const QString &to) { go(to); }, this)),
      m_reconciliation(new OnlineReconSectionState(api, this)), m_orders(orders)
{
    // The shell becomes the parent and so deletes the orders state with itself; the same goes for
    // the top bar.
    if (m_orders)
        m_orders->setParent(this);
    if (m_topBar)
        m_topBar->setParent(this);
    // Labels are translated each time they are read, so the views only need telling to read again.
    // sectionLabel is covered by navItemsChanged.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit navItemsChanged();
    });
    // m_section is still empty here, so even "overview" counts as a change and gets opened.
    go(initialSection);
}

OnlineShellState::~OnlineShellState() = default;

void OnlineShellState::setChat(OnlineChatSectionState *chat)
{
    m_chat = chat;
    m_chat->setParent(this);
    // The inbox follows the signal instead of having a branch in go. With m_chat as context, the
    // connection ends when the inbox is deleted.
    connect(this, &OnlineShellState::sectionChanged, m_chat, [this] { m_chat->setShown(m_section == u"chat"); });
    // The constructor has already emitted its sectionChanged, so the present section is applied by
    // hand.
    m_chat->setShown(m_section == u"chat");
}

QString OnlineShellState::title() const { return t(QStringLiteral("Bán hàng online")); }

QString OnlineShellState::sidebarTitle() const { return t(QStringLiteral("BÁN ONLINE")); }

QVariantList OnlineShellState::navItems() const
{
    QVariantList out;
    QString lastGroup;
    for (const OnlineNavItem &item : kOnlineNav) {
        QString heading;
        // Groups are compared by source text, so two groups whose translations happen to match
        // would still get separate headings. "orders" has no group and gets an empty heading,
        // while "chat" starts a second one.
        if (item.group && QString::fromUtf16(item.group) != lastGroup) {
            lastGroup = QString::fromUtf16(item.group);
            heading = t(lastGroup).toUpper();
        }
        const QString key = QLatin1String(item.key);
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), t(QString::fromUtf16(item.label))},
                               {QStringLiteral("icon"), QLatin1String(item.icon)},
                               {QStringLiteral("heading"), heading},
                               {QStringLiteral("current"), key == m_section}});
    }
    return out;
}

QString OnlineShellState::sectionLabel() const { return t(QString::fromUtf16(onlineNavOf(m_section).label)); }

QString OnlineShellState::sectionIcon() const { return QLatin1String(onlineNavOf(m_section).icon); }

void OnlineShellState::adoptProducts(OnlineLinksSectionState *products)
{
    m_products = products;
    m_products->setParent(this);
    // When the shell started on "products", go found no state to open, so it is opened here. The
    // pointer passed must not be null.
    if (m_section == u"products")
        m_products->open();
}

void OnlineShellState::go(const QString &section)
{
    const QString key = kSections.contains(section) ? section : QStringLiteral("overview");
    // Choosing the section already in front neither reloads it nor emits anything.
    if (key == m_section)
        return;
    // The section left drops what it was loading; the section shown loads anew.
    if (m_section == u"overview")
        m_overview->close();
    if (m_section == u"orders" && m_orders)
        m_orders->close();
    if (m_section == u"products" && m_products)
        m_products->close();
    if (m_section == u"reconciliation")
        m_reconciliation->close();
    if (m_section == u"channels" && m_channels)
        m_channels->close();
    // Set after the old section is closed and before the new one opens, so whatever open()
    // triggers already sees the new key.
    m_section = key;
    if (key == u"overview")
        m_overview->open();
    if (key == u"orders" && m_orders)
        m_orders->open();
    if (key == u"reconciliation")
        m_reconciliation->open();
    if (key == u"channels" && m_channels)
        m_channels->open();
    if (key == u"products" && m_products)
        m_products->open();
    emit sectionChanged();
    // The "current" flag of the entries depends on the section, so the sidebar list must be read
    // again as well.
    emit navItemsChanged();
}

void OnlineShellState::adoptChannels(OnlineConnectSectionState *channels)
{
    m_channels = channels;
    m_channels->setParent(this);
    // Catches up in the same way as adoptProducts when the shell started on "channels".
    if (m_section == u"channels")
        m_channels->open();
}
