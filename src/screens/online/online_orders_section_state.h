#pragma once
// The order list of the online module: seven buckets by workflow status (badges summed from the
// summary), a channel filter and a search, order cards with the next step of each order, a selection
// with bulk steps and a bulk label print on the first four buckets, and the order detail. It follows
// the shared real-time connection: order, online-order and payment events reload the counts and the
// list once a burst is over (1.5 s quiet, 5 s at most). Only the newest list reply is applied, so a
// late reply of another bucket never lands under the current tab. Every step carries the versions of
// the orders it was read at and goes through the list's writes (OnlineOrderWrites), shared with the
// detail and label dialogs: after a lost reply the list is read back and shows what the server has,
// and the next press first settles the lost one, so nothing moves twice and a stale read is told what
// another device changed.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "utils/json.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiServiceAuthApi;
class ApiServiceOnlineApi;
class OnlineOrderWrites;
class AppShell;
class AuthProvider;
class SocketService;

class OnlineOrdersSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's shell")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "Không tải được đơn (reason)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    // "loading", "error", "empty" or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    // {key, label, count (0: no badge), selected} per tab.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int tab READ tab NOTIFY tabsChanged)
    // {value, label}: "Tất cả kênh" and the six channels.
    Q_PROPERTY(QVariantList providers READ providers NOTIFY textsChanged)
    Q_PROPERTY(QString provider READ provider NOTIFY filterChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
    Q_PROPERTY(QString refreshTip READ refreshTip NOTIFY textsChanged)
    Q_PROPERTY(MapRowsModel *orders READ orders CONSTANT)
    // The tab allows a selection and bulk steps (its cards show a checkbox).
    Q_PROPERTY(bool hasBulk READ hasBulk NOTIFY tabsChanged)
    Q_PROPERTY(bool bulkBarShown READ bulkBarShown NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    // "Đã chọn 3 đơn" or "Chọn tất cả".
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(QString clearLabel READ clearLabel NOTIFY textsChanged)
    // {key ("print", "confirm", "ready_to_ship"), label, filled, icon} of the tab.
    Q_PROPERTY(QVariantList bulkActions READ bulkActions NOTIFY tabsChanged)
    // A bulk step or a bulk print runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    struct Hooks
    {
        std::function<void(const QString &)> copyText; // the clipboard
        std::unique_ptr<Debouncer> socketDebounce;      // tests drive time
        std::unique_ptr<Debouncer> searchDebounce;
        // The detail dialog; default: through the shell's dialogs. Completes when it closes.
        std::function<QCoro::Task<>(QString orderId)> openDetail;
        // A label; default: printOrderLabel.
        std::function<QCoro::Task<>(Json order)> printLabel;
    };

    // `session`, `socket`, `shell` may be null (a shell without its window): no live updates,
    // messages or dialogs then.
    OnlineOrdersSectionState(ApiServiceOnlineApi &api, ApiServiceAuthApi *users, AuthProvider *session,
                             SocketService *socket, AppShell *shell, QObject *parent = nullptr);
    ~OnlineOrdersSectionState() override;
    void setHooks(Hooks hooks);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString errorMessage() const;
    QString bodyView() const;
    QString emptyText() const;
    QVariantList tabs() const;
    int tab() const { return m_tab; }
    QVariantList providers() const;
    QString provider() const { return m_provider; }
    QString searchHint() const;
    QString refreshTip() const;
    MapRowsModel *orders() { return &m_orders; }
    bool hasBulk() const { return m_tab <= 3; }
    bool bulkBarShown() const { return hasBulk() && !m_rows.empty(); }
    int selectedCount() const { return int(m_selected.size()); }
    bool allSelected() const;
    QString selectionText() const;
    QString clearLabel() const;
    QVariantList bulkActions() const;
    bool busy() const { return m_busy; }
    QString query() const { return m_q; }
    QStringList selectedIds() const { return m_selected; }
    std::shared_ptr<OnlineOrderWrites> writes() const { return m_writes; }
    // The bucket counted for a tab key (summed over its statuses).
    int bucketCount(int tab) const;

    // The shell shows the section: it starts anew on the first tab, connects and loads.
    void open();
    // The shell shows another section: replies are dropped, reloads and listeners released.
    void close();
    bool isOpen() const { return m_open; }

    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void chooseProvider(const QString &provider);
    Q_INVOKABLE void typeSearch(const QString &text);
    // The refresh button: counts and list.
    Q_INVOKABLE void refresh();
    // Retry and pull-to-refresh: the list only.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void setSelected(const QString &orderId, bool selected);
    Q_INVOKABLE void setAllSelected(bool selected);
    Q_INVOKABLE void clearSelection();
    // The card's step button; a second press while the first runs does nothing.
    Q_INVOKABLE void runQuick(const QString &orderId);
    Q_INVOKABLE void printLabel(const QString &orderId);
    Q_INVOKABLE void runBulk(const QString &key);
    Q_INVOKABLE void openDetail(const QString &orderId);
    Q_INVOKABLE void copy(const QString &value, const QString &description);
    // An event of the shared connection (also called by tests).
    void onSocketEvent(const QString &event);

signals:
    void statusChanged();
    void textsChanged();
    void tabsChanged();
    void filterChanged();
    void selectionChanged();
    void busyChanged();

private:
    QCoro::Task<> load(bool silent);
    QCoro::Task<> loadSummary();
    QCoro::Task<> act(QString orderId, QString action, QString success);
    QCoro::Task<> bulk(QString action, QString verb);
    QCoro::Task<> bulkPrint();
    QCoro::Task<> detail(QString orderId);
    void rebuildRows();
    void setBusy(bool busy);
    void toast(const QString &text, bool isError);
    Json rowById(const QString &orderId) const;
    QString reloadKey() const;
    void detachSocket();

    ApiServiceOnlineApi &m_api;
    ApiServiceAuthApi *m_users;
    QPointer<AuthProvider> m_session;
    QPointer<SocketService> m_socket;
    QPointer<AppShell> m_shell;
    Hooks m_hooks;
    std::optional<quint64> m_listener;

    bool m_open = false;
    int m_tab = 0;
    QString m_provider;
    QString m_q;
    Json m_summary = Json::object();
    Json m_rows = Json::array();
    QStringList m_selected; // insertion order
    QSet<QString> m_acting; // orders whose step is on its way
    // The keys of the list's writes, and of its dialogs': they outlive every dialog and visit.
    std::shared_ptr<OnlineOrderWrites> m_writes;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_error;
    LoadStatus::Value m_status = LoadStatus::Idle;
    MapRowsModel m_orders;
    RequestSlot m_loadSlot, m_summarySlot;
    // Counts the openings and closings: an action, print or detail started in one visit shows
    // nothing once the section has been left.
    quint64 m_visit = 0;
    struct Visit;
    Visit visit();
};
