#pragma once
// The Haravan channel's actions: a sync now (one at a time; a press whose answer was lost is sent
// again under the same request key, so the server queues the records once) and the history of sync
// sessions with each session's records. Part of the integrations panel: it closes with it.
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"

#include <QVariantList>

class ApiService;
class AppShell;

class HaravanActionsState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the integrations panel")
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    // "Phiên đồng bộ Haravan": [{id, title, subtitle, icon, failedText}], newest first.
    Q_PROPERTY(bool sessionsShown READ sessionsShown NOTIFY sessionsChanged)
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY sessionsChanged)
    // "Chi tiết phiên Haravan": [{title, subtitle}].
    Q_PROPERTY(bool detailsShown READ detailsShown NOTIFY detailsChanged)
    Q_PROPERTY(QVariantList details READ details NOTIFY detailsChanged)
public:
    HaravanActionsState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    bool syncing() const { return m_syncing; }
    bool sessionsShown() const { return m_sessionsShown; }
    QVariantList sessions() const { return m_sessions; }
    bool detailsShown() const { return m_detailsShown; }
    QVariantList details() const { return m_details; }

    // "Đồng bộ ngay"; nothing while a sync runs.
    Q_INVOKABLE void syncNow();
    // "Xem các phiên đồng bộ": reads the sessions, then shows them.
    Q_INVOKABLE void showSessions();
    // A session of the list: reads its records, then shows them above the list.
    Q_INVOKABLE void openSession(int index);
    Q_INVOKABLE void closeSessions();
    Q_INVOKABLE void closeDetails();

signals:
    void syncingChanged();
    void sessionsChanged();
    void detailsChanged();

private:
    QCoro::Task<> doSync();
    QCoro::Task<> doSessions();
    QCoro::Task<> doDetails(QString id);

    ApiService &m_api;
    AppShell &m_shell;
    bool m_syncing = false;
    bool m_sessionsShown = false;
    QVariantList m_sessions;
    bool m_detailsShown = false;
    QVariantList m_details;
    RequestKey m_syncKey{QStringLiteral("hsync_")};
    RequestSlot m_syncSlot, m_sessionsSlot, m_detailsSlot;
};
