#pragma once
// The activity log: the user audit trail and the system log in one list, newest first. The category
// chips, the period and the search narrow it; each source is paged by 50 with its own cursor and "Xem
// thêm" asks the sources whose last page was full. With all history and an empty search the list keeps
// itself fresh (every 5 s, on "activity:new" after 400 ms, on reconnection) by merging the newest page
// of each source into what is shown, so pages loaded with "Xem thêm" stay. A source's cursor is the
// time and id of its last row, so rows of one time page without a gap or a repeat. A failed source is
// never read as an empty one: when every source of a load failed the load failed; when one failed it
// keeps the rows it showed for the same filters and the tab names it. A fresh tab is made on every
// visit (makeAuditLogTab).
#include "activity_log_rules.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class ApiServiceDatabaseApi;
class AppShell;
class SocketService;

// What a row keeps while its entry is shown, across reorders and refreshes (by kind and id).
class ActivityRowState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool asking = false; // the PIN prompt is open
    bool decrypting = false;
    std::optional<QString> decrypted;
    bool resolved = false; // set once a resolve succeeded; never unset
    RequestSlot decryptSlot;
signals:
    void changed();
};

class AuditLogTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the database screen")
    // {key, label, selected}, the twelve chips.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY filtersChanged)
    // Labels of the "Thời gian" choices; periodIndex is the chosen one (0: all history).
    Q_PROPERTY(QStringList periodOptions READ periodOptions NOTIFY filtersChanged)
    Q_PROPERTY(int periodIndex READ periodIndex NOTIFY filtersChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY filtersChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // "loading" (nothing shown yet), "error" (no load succeeded and the last failed) or "list".
    Q_PROPERTY(QString view READ view NOTIFY loadChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY loadChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadChanged)
    // The message of errorText for the view: the first load's, or the one above the entries.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadChanged)
    // The source that failed while the other answered ("" when none), with its error.
    Q_PROPERTY(QString sourceErrorText READ sourceErrorText NOTIFY loadChanged)
    Q_PROPERTY(MapRowsModel *entries READ entries CONSTANT)
public:
    using Clock = std::function<QDateTime()>;

    AuditLogTabState(ApiServiceDatabaseApi &api, AppShell &shell, SocketService *socket, Clock clock = {},
                     QObject *parent = nullptr);
    ~AuditLogTabState() override;

    QVariantList categories() const;
    QStringList periodOptions() const;
    int periodIndex() const;
    QString periodLabel() const;
    QString searchText() const { return m_search; }
    QString view() const;
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_auditHasMore || m_systemHasMore; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    QString sourceErrorText() const;
    MapRowsModel *entries() { return &m_rows; }

    // The first load, the live timer and the listeners.
    void start();
    // The tab is closing: timers and listeners end, replies are dropped.
    void close();

    Q_INVOKABLE void chooseCategory(const QString &key);
    Q_INVOKABLE void choosePeriod(int index);
    Q_INVOKABLE void shiftPeriod(int delta);
    Q_INVOKABLE void pickAnchor();
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void submitSearch();
    // "Lọc", pull-to-refresh and the first-load retry.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void resetFilters();
    // "Xem thêm".
    Q_INVOKABLE void loadMore();
    // The error's "Thử lại": the load that failed again (a reload, or the next page).
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openEntry(int index);

    // Tests and the shell.
    bool canLiveRefresh() const;
    void liveTick();
    QString category() const { return m_category; }
    QString period() const { return m_period; }
    QDateTime anchor() const { return m_anchor; }
    const QList<ActivityLogRules::Entry> &shown() const { return m_entries; }
    ActivityRowState *rowState(const QString &key);
    // The audit entry's detail as shown (its decrypted text once decrypted).
    QString detailTextOf(const ActivityLogRules::Entry &entry);
    void setIntervals(int liveMs, int activityMs, int searchMs);
    // Runs the decryption of one audit entry (the detail dialog's button).
    void decrypt(const QString &key);
    QCoro::Task<> decryptTask(QString key);

signals:
    void filtersChanged();
    void searchTextChanged();
    void loadChanged();
    // A load ended: applied, failed or dropped (tests wait on it).
    void loadFinished();

private:
    struct Page {
        bool asked = false;
        bool failed = false;
        QString failure;
        Json rows = Json::array();
    };
    QCoro::Task<> load(bool append, bool silent);
    // Where the next page of a source starts: its last row's time and id.
    struct Cursor {
        QString time;
        QString id;
        bool operator==(const Cursor &) const = default;
    };
    QCoro::Task<Page> fetchAudit(std::optional<Cursor> before, QString from, QString to, QString search);
    QCoro::Task<Page> fetchSystem(std::optional<Cursor> before, ActivityLogRules::Category category, QString from,
                                  QString to, QString search);
    QString queryKey() const;
    QCoro::Task<> openDetail(ActivityLogRules::Entry entry);
    void plainLoad();
    void rebuildRows();
    QVariantMap rowOf(const ActivityLogRules::Entry &entry);
    void setLoading(bool loading, bool more);
    void onSocketEvent(const QString &event);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    ApiServiceDatabaseApi &m_api;
    AppShell &m_shell;
    QPointer<SocketService> m_socket;
    std::optional<quint64> m_listener;
    QMetaObject::Connection m_connectionWatch;
    Clock m_clock;
    bool m_open = true;

    QString m_category = QStringLiteral("all");
    QString m_period;
    QDateTime m_anchor;
    QString m_search;

    QList<ActivityLogRules::Entry> m_entries;
    bool m_loading = true;
    bool m_loadedOnce = false;
    bool m_loadingMore = false;
    bool m_auditHasMore = false;
    bool m_systemHasMore = false;
    std::optional<Cursor> m_auditCursor;
    std::optional<Cursor> m_systemCursor;
    std::optional<QString> m_error;
    int m_sourceFailed = 0; // the source the last foreground load missed: 1 audit, 2 system
    QString m_sourceFailure;
    // The filters the shown rows were read with (a failed source keeps its rows only under them).
    QString m_shownQuery;
    bool m_errorOnMore = false; // the failed load was a next page, not a reload
    // Bumped by every fresh foreground load: older live refreshes and load-mores no longer apply.
    quint64 m_listGeneration = 0;

    QTimer m_liveTimer;
    QTimer m_searchDebounce;
    QTimer m_activityDebounce;
    RequestSlot m_loadSlot;
    RequestSlot m_moreSlot;
    RequestSlot m_pickSlot;
    std::map<QString, QPointer<ActivityRowState>> m_rowStates;
    MapRowsModel m_rows;
};

// What the database screen calls when its activity tab is shown: a fresh, started tab.
AuditLogTabState *makeAuditLogTab(ApiServiceDatabaseApi &api, AppShell &shell, SocketService *socket,
                                  QObject *parent = nullptr);
