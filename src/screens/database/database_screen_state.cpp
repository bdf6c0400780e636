/*
 * Keeps one tab state alive at a time and swaps it when another tab is chosen. The constructor and
 * chooseTab() both end in buildTab(), which closes the tab being left, creates the new one and
 * announces the change before the old object goes. Request keys for the reset and for document
 * deletes are held here and handed to each new tab, so a write still in doubt can be repeated
 * after a tab switch.
 */
#include "database_screen_state.h"

#include "documents_body_state.h"
#include "l10n.h"
#include "services/api/database_api.h"
#include "services/api/documents_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "ui/language.h"

namespace {

struct DatabaseNavEntry
{
    const char16_t *label;
    const char *icon;
    const char16_t *description;
};

// The order is the tab index that navItems(), chooseTab() and buildTab() rely on, so a new entry
// means changing the bounds and branches there too. The texts are source strings, translated when
// read, which lets a language change take effect.
const DatabaseNavEntry kDatabaseTabs[] = {
    {u"Cơ sở dữ liệu", "storage", u"Theo dõi máy chủ dữ liệu đang chọn, sao lưu cấu hình và thống kê hệ thống."},
    {u"Nhật ký hoạt động", "history", u"Lịch sử thao tác hệ thống, lỗi phát sinh và truy vết theo thời gian."},
    {u"Tài liệu", "folder", u"Kho tài liệu nội bộ dùng cho vận hành và đào tạo."},
};

} // namespace

DatabaseScreenState::DatabaseScreenState(ApiService &api, AppShell &shell, SocketService *socket,
                                         DatabaseAppFacts facts, TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_socket(socket), m_facts(std::move(facts)), m_topBar(topBar)
{
    // The bar becomes a child and is destroyed together with this screen.
    if (m_topBar)
        m_topBar->setParent(this);
    buildTab();
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit tabChanged();
    });
}

DatabaseScreenState::~DatabaseScreenState() = default;

QString DatabaseScreenState::title() const { return t(QStringLiteral("Cơ sở dữ liệu & Tài liệu")); }

QVariantList DatabaseScreenState::navItems() const
{
    QVariantList out;
    for (int i = 0; i < 3; ++i)
        out.append(QVariantMap{{QStringLiteral("index"), i},
                               {QStringLiteral("label"), t(QString::fromUtf16(kDatabaseTabs[i].label))},
                               {QStringLiteral("icon"), QString::fromLatin1(kDatabaseTabs[i].icon)},
                               {QStringLiteral("selected"), i == m_index}});
    return out;
}

QString DatabaseScreenState::tabTitle() const { return t(QString::fromUtf16(kDatabaseTabs[m_index].label)); }

QString DatabaseScreenState::tabDescription() const
{
    return t(QString::fromUtf16(kDatabaseTabs[m_index].description));
}

void DatabaseScreenState::chooseTab(int index)
{
    // Choosing the current tab again does nothing, so its loaded data and running work are kept.
    if (index < 0 || index > 2 || index == m_index)
        return;
    m_index = index;
    buildTab();
}

void DatabaseScreenState::buildTab()
{
    // The tab that is left stops now (timer, listeners, replies on their way) and goes only after
    // its view has switched, so the view never reads a tab state that is gone.
    QList<QObject *> leaving;
    if (m_database) {
        m_database->close();
        leaving << m_database.data();
    }
    if (m_documents) {
        m_documents->close();
        leaving << m_documents.data();
    }
    if (m_activity)
        leaving << m_activity.data();
    // Made on the first call and then reused: a fresh key per tab would forget a request whose
    // outcome is still unknown.
    if (!m_resetKey) {
        m_resetKey = std::make_shared<RequestKey>(QStringLiteral("db_reset_"));
        m_documentDeleteKeys = std::make_shared<DocumentsBodyState::DeleteKeys>();
    }
    if (m_index == 0) {
        m_database = new DatabaseTabState(m_api.database(), m_shell, m_facts, this);
        m_database->setResetKey(m_resetKey);
    } else if (m_index == 1 && m_activityFactory) {
        // Without a factory no state is made for index 1. The constructor's own call comes before
        // a factory can be set, which is fine because it builds index 0.
        m_activity = m_activityFactory(this);
    } else if (m_index == 2) {
        m_documents = new DocumentsBodyState(m_api.documents(), m_shell, m_socket, this);
        m_documents->setDeleteKeys(m_documentDeleteKeys);
    }
    emit tabChanged();
    for (QObject *old : leaving) {
        // Detached first, so the event loop deletes the old tab rather than this screen's child
        // cleanup.
        old->setParent(nullptr);
        old->deleteLater();
    }
}
