#pragma once
// The online module's conversation inbox: the customers' conversations over the connected channels
// (at most 60, in the server's order), a search and an unread filter, one conversation's newest 80
// messages, its status and staff note. Opening a conversation with unread messages marks it read.
// Changes announced as "omni:*" refresh the list (and the open conversation) silently, collapsed by a
// 1.5 s / 5 s debouncer. Only the newest list reply and the newest opening are applied, so a slow
// reply of another filter or another conversation never shows under the current one. This client
// sends no message out: the composer shows why, never a button that does nothing. A status or note
// change carries the conversation's version under the section's key: after a lost reply the thread is
// read back and the next change first repeats that one; another device's change of the same field is
// asked about (a note) or told (a status), any other change of the conversation is gone over.
#include "services/save_guard.h"
#include "services/socket_service.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceOmniApi;
class AppShell;
class AuthProvider;
class Debouncer;
class MapRowsModel;
Q_MOC_INCLUDE("ui/map_rows_model.h")

class OnlineChatSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's registry entry")
    // "loading", "error", "notConfigured", "empty" or "hasData".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // The last list failure ("" when none); the rows are kept but not shown while it stands.
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    // {conversationId, name, bold, lastMessage, timeText, unreadCount, provider, providerColor, providerIcon}.
    Q_PROPERTY(MapRowsModel *conversations READ conversations CONSTANT)
    Q_PROPERTY(bool unreadOnly READ unreadOnly NOTIFY unreadOnlyChanged)
    // The search text in force (trimmed).
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY threadChanged)
    // "none" (nothing selected), "loading" or "shown".
    Q_PROPERTY(QString threadView READ threadView NOTIFY threadChanged)
    Q_PROPERTY(QString provider READ provider NOTIFY threadChanged)
    Q_PROPERTY(QString name READ name NOTIFY threadChanged)
    // A source text (the pill translates it) and its colour.
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY threadChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY threadChanged)
    // {outbound, body, timeText}, oldest first.
    Q_PROPERTY(MapRowsModel *messages READ messages CONSTANT)
    // Why the open conversation cannot be answered from here, translated.
    Q_PROPERTY(QString composerText READ composerText NOTIFY composerChanged)
    // A status or note change is on its way (the menu waits for it).
    Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged)
public:
    static constexpr int kNarrowBelow = 820;

    OnlineChatSectionState(ApiServiceOmniApi &api, AuthProvider &session, SocketService *socket, AppShell &shell,
                           QObject *parent = nullptr);
    ~OnlineChatSectionState() override;

    // The capabilities' name for a channel's connector.
    static QString connectorKey(const QString &provider);
    // {label, color} of a conversation status word (any other word: itself in grey).
    static QString statusLabelOf(const QString &status);
    static QColor statusColorOf(const QString &status);

    QString listState() const;
    QString errorText() const { return m_error; }
    MapRowsModel *conversations() const { return m_rows; }
    bool unreadOnly() const { return m_unreadOnly; }
    QString query() const { return m_query; }
    QString selectedId() const { return m_selected; }
    QString threadView() const;
    QString provider() const;
    QString name() const;
    QString statusLabel() const;
    QColor statusColor() const;
    MapRowsModel *messages() const { return m_messages; }
    QString composerText() const;
    bool updating() const { return m_updating; }

    // The shell shows or leaves the section: shown, it starts afresh (listens, loads); left, its
    // pending refreshes and replies are dropped and it stops listening.
    void setShown(bool shown);
    bool isShown() const { return m_open; }

    // Tests: debouncers on a clock of their own (events first, then typing).
    void setDebouncers(std::unique_ptr<Debouncer> events, std::unique_ptr<Debouncer> search);

    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void toggleUnread();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openConversation(const QString &id);
    // The narrow layout's back arrow: nothing selected, the list again.
    Q_INVOKABLE void back();
    // The header's menu: "open", "resolved", "closed" or "note".
    Q_INVOKABLE void chooseMenu(const QString &choice);

signals:
    void listChanged();
    void unreadOnlyChanged();
    void queryChanged();
    void threadChanged();
    void composerChanged();
    void updatingChanged();

private:
    void open();
    void close();
    void onSocket(const QString &event);
    void setRows(Json rows);
    void setThread(const Json &conversation, const Json &messages);
    void clearThread();
    void toast(const QString &text, bool error);
    QCoro::Task<> loadCaps();
    QCoro::Task<> load(bool silent);
    QCoro::Task<> openThread(QString id, bool silent);
    QCoro::Task<> applyMenu(QString choice);

    ApiServiceOmniApi &m_api;
    AuthProvider &m_session;
    QPointer<SocketService> m_socket;
    AppShell &m_shell;
    std::optional<SocketService::ListenerHandle> m_listener;
    std::unique_ptr<Debouncer> m_eventDebouncer;
    std::unique_ptr<Debouncer> m_searchDebouncer;
    MapRowsModel *m_rows;
    MapRowsModel *m_messages;

    bool m_open = false;
    int m_visit = 0; // counts openings: a reply of an earlier one is dropped
    Json m_caps = Json::object();
    bool m_capsLoaded = false;
    Json m_rowsJson = Json::array();
    QString m_selected;
    Json m_conversation = Json::object();
    bool m_unreadOnly = false;
    QString m_query;
    bool m_loading = true;
    bool m_threadLoading = false;
    bool m_updating = false;
    QString m_error;
    RequestSlot m_listSlot, m_capsSlot, m_threadSlot;
    // Outlives the section's changes still on their way.
    std::shared_ptr<RequestKey> m_triageKey = std::make_shared<RequestKey>(QStringLiteral("omni_"));
};
