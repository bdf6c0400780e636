#pragma once
// The database module: three tabs (the database, the activity log, the documents library) beside a
// navigation column, or under a strip on narrow windows. Only the chosen tab's state exists: leaving a
// tab ends its timers and listeners, and coming back starts it afresh.
#include "database_tab_state.h"
#include "documents_body_state.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ApiService;
class AppShell;
class RequestKey;
class SocketService;

class DatabaseScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabChanged)
    // {index, label, icon, selected}.
    Q_PROPERTY(QVariantList navItems READ navItems NOTIFY tabChanged)
    Q_PROPERTY(QString tabTitle READ tabTitle NOTIFY tabChanged)
    Q_PROPERTY(QString tabDescription READ tabDescription NOTIFY tabChanged)
    // The chosen tab's state; the others are none.
    Q_PROPERTY(DatabaseTabState *databaseTab READ databaseTab NOTIFY tabChanged)
    Q_PROPERTY(QObject *activityTab READ activityTab NOTIFY tabChanged)
    Q_PROPERTY(DocumentsBodyState *documents READ documents NOTIFY tabChanged)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    // Makes the activity log tab's state (owned by `parent`); none leaves the tab's placeholder.
    using ActivityFactory = std::function<QObject *(QObject *parent)>;

    DatabaseScreenState(ApiService &api, AppShell &shell, SocketService *socket, DatabaseAppFacts facts,
                        TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~DatabaseScreenState() override;

    QString title() const;
    int tabIndex() const { return m_index; }
    QVariantList navItems() const;
    QString tabTitle() const;
    QString tabDescription() const;
    DatabaseTabState *databaseTab() const { return m_database; }
    QObject *activityTab() const { return m_activity; }
    DocumentsBodyState *documents() const { return m_documents; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    void setActivityFactory(ActivityFactory factory) { m_activityFactory = std::move(factory); }

    Q_INVOKABLE void chooseTab(int index);

signals:
    void textsChanged();
    void tabChanged();

private:
    void buildTab();

    ApiService &m_api;
    AppShell &m_shell;
    SocketService *m_socket;
    DatabaseAppFacts m_facts;
    TilloraModuleTopBarState *m_topBar;
    ActivityFactory m_activityFactory;
    int m_index = 0;
    QPointer<DatabaseTabState> m_database;
    QPointer<QObject> m_activity;
    QPointer<DocumentsBodyState> m_documents;
    // Writes whose outcome is not known yet outlive the tab that sent them.
    std::shared_ptr<RequestKey> m_resetKey;
    std::shared_ptr<QHash<QString, std::shared_ptr<RequestKey>>> m_documentDeleteKeys;
};
