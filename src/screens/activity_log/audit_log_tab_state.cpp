/*
 * Keeps one newest-first list of audit and system entries, paged from two server sources, and
 * turns it into display rows. Filter changes, timers and socket events lead to load, which asks
 * the sources the category uses, merges their pages into m_entries as a fresh list, an older page
 * or a live refresh, then sorts, removes repeats and rebuilds the rows. Each source has its own
 * cursor and has-more flag, so one can fail or run out while the other goes on. Decrypted and
 * resolved marks live in m_rowStates by entry key and so outlast a reload. Loading begins with
 * start and ends with close.
 */
#include "audit_log_tab_state.h"

#include "audit_detail_dialog_state.h"
#include "l10n.h"
#include "services/api/database_api.h"
#include "api_client.h"
#include "services/socket_service.h"
#include "system_log_detail_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/dialogs/tillora_date_dialog_state.h"

#include <QSet>

namespace R = ActivityLogRules;

namespace {
// The row count that marks a full page: 50 rows mean the source may have more, 49 mean it has run
// out. The fetches below do not pass it on, so it has to agree with the page size the API calls
// bring.
constexpr int kPage = 50;
// A row shows this much of a title and a message; the detail dialog shows all of it.
constexpr int kTitleChars = 160;
constexpr int kSubtitleChars = 320;

// Cuts one leading "Exception: ", 11 characters, so "Exception: timeout" is shown as "timeout";
// the same words further inside the text stay.
QString withoutException(QString text)
{
    if (text.startsWith(QLatin1String("Exception: ")))
        text.remove(0, 11);
    return text;
}

const QColor kTeal(0x08, 0x91, 0xB2);
const QColor kGreen(0x16, 0xA3, 0x4A);
} // namespace

AuditLogTabState::AuditLogTabState(ApiServiceDatabaseApi &api, AppShell &shell, SocketService *socket, Clock clock,
                                   QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_socket(socket),
      m_clock(std::move(clock)),
      m_rows({"key", "isSystem", "timeText", "title", "subtitle", "subtitleColor", "subtitleStrong", "infoText",
              "hint", "hintColor", "highlighted", "barColor", "errorBadge", "encryptedBadge", "actorBadge",
              "levelText", "levelColor", "levelFilled", "sourceText", "resolved", "resolvedColor", "tint"})
{
    m_anchor = now();
    m_liveTimer.setInterval(5000);
    // Each keystroke restarts this single shot, so a search loads 220 ms after the last one: keys
    // at 0, 100 and 200 ms give one load at 420 ms.
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(220);
    // Gathers a burst of socket events into one refresh. Events that keep coming less than 400 ms
    // apart put it off, but the live timer still ticks on its own.
    m_activityDebounce.setSingleShot(true);
    m_activityDebounce.setInterval(400);
    connect(&m_liveTimer, &QTimer::timeout, this, &AuditLogTabState::liveTick);
    connect(&m_searchDebounce, &QTimer::timeout, this, &AuditLogTabState::plainLoad);
    connect(&m_activityDebounce, &QTimer::timeout, this, &AuditLogTabState::liveTick);
    // The rows hold texts that are already translated, so a language change has to build them
    // again; the signals alone would refresh only the labels read through properties.
    onLanguageChanged(this, [this] {
        emit filtersChanged();
        emit loadChanged();
        rebuildRows();
    });
}

AuditLogTabState::~AuditLogTabState() { close(); }

AuditLogTabState *makeAuditLogTab(ApiServiceDatabaseApi &api, AppShell &shell, SocketService *socket, QObject *parent)
{
    auto *tab = new AuditLogTabState(api, shell, socket, {}, parent);
    tab->start();
    return tab;
}

// Meant to run once per tab, and makeAuditLogTab already does it. A second call would add another
// listener and overwrite the handle that close needs to remove the first.
void AuditLogTabState::start()
{
    plainLoad();
    m_liveTimer.start();
    if (m_socket) {
        // The socket service holds this callback, so it goes through a guarded pointer and does
        // nothing once the tab is gone.
        const QPointer<AuditLogTabState> self(this);
        m_listener = m_socket->addListener([self](const QString &event, const Json &) {
            if (self)
                self->onSocketEvent(event);
        });
        // Events sent while the connection was down never arrived, so a reconnect refreshes at
        // once instead of waiting for the next tick.
        m_connectionWatch = connect(m_socket, &SocketService::connectedChanged, this, [this] {
            if (m_socket && m_socket->connected())
                liveTick();
        });
    }
}

void AuditLogTabState::close()
{
    // Cleared first because plainLoad, canLiveRefresh and the check after the requests in load all
    // read it: from here no new load starts, and a reply still on its way is not applied.
    m_open = false;
    m_liveTimer.stop();
    m_searchDebounce.stop();
    m_activityDebounce.stop();
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
    disconnect(m_connectionWatch);
    m_loadSlot.cancel();
    m_moreSlot.cancel();
}

void AuditLogTabState::setIntervals(int liveMs, int activityMs, int searchMs)
{
    m_liveTimer.setInterval(liveMs);
    m_activityDebounce.setInterval(activityMs);
    m_searchDebounce.setInterval(searchMs);
}

void AuditLogTabState::onSocketEvent(const QString &event)
{
    // Tested here and again in liveTick, because a search, a period or another load may begin
    // during the debounce.
    if (event != QLatin1String("activity:new") || !canLiveRefresh())
        return;
    m_activityDebounce.start();
}

// ---- filters

QVariantList AuditLogTabState::categories() const
{
    QVariantList out;
    for (const R::Category &c : R::categories())
        out.append(QVariantMap{{QStringLiteral("key"), c.key},
                               {QStringLiteral("label"), R::categoryLabel(c)},
                               {QStringLiteral("selected"), c.key == m_category}});
    return out;
}

QStringList AuditLogTabState::periodOptions() const
{
    QStringList out;
    for (const QString &key : R::periodKeys())
        out << R::periodOptionLabel(key);
    return out;
}

int AuditLogTabState::periodIndex() const { return int(R::periodKeys().indexOf(m_period)); }

QString AuditLogTabState::periodLabel() const { return R::periodLabel(m_period, m_anchor); }

void AuditLogTabState::chooseCategory(const QString &key)
{
    if (key == m_category)
        return;
    // Stores the key of the category found, not the one passed in, so an unknown key selects
    // "all".
    m_category = R::categoryOf(key).key;
    emit filtersChanged();
    plainLoad();
}

void AuditLogTabState::choosePeriod(int index)
{
    const QStringList &keys = R::periodKeys();
    // An index outside the list, such as the -1 of an empty selection, means all history.
    m_period = index >= 0 && index < keys.size() ? keys[index] : QString();
    // A newly chosen period starts at the present: after stepping back through days, choosing
    // month shows the current month.
    m_anchor = now();
    emit filtersChanged();
    plainLoad();
}

void AuditLogTabState::shiftPeriod(int delta)
{
    m_anchor = R::shiftAnchor(m_period, m_anchor, delta);
    emit filtersChanged();
    plainLoad();
}

void AuditLogTabState::pickAnchor()
{
    // The tab is a parameter and not a capture: a coroutine copies its parameters into its own
    // frame, while captures vanish with this temporary lambda once the call has returned at the
    // first suspension.
    launch([](AuditLogTabState *self) -> QCoro::Task<> {
        const auto ticket = self->m_pickSlot.begin(self);
        // Days can be picked up to the end of next year: any day in 2026 gives 31/12/2027 as the
        // last.
        const QDate today = self->now().date();
        const QDate last(today.year() + 1, 12, 31);
        const auto day = co_await pickTilloraDate(self->m_shell, self->m_anchor.date(), QDate(2020, 1, 1), last);
        // The ticket is tested before m_open is read through self, since the wait for the picker
        // can last as long as the user likes. No day means the picker was cancelled, and the
        // anchor stays.
        if (!ticket || !day || !self->m_open)
            co_return;
        self->m_anchor = QDateTime(*day, QTime(0, 0), Qt::LocalTime);
        emit self->filtersChanged();
        self->plainLoad();
    }(this));
}

void AuditLogTabState::editSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    m_searchDebounce.start();
}

void AuditLogTabState::submitSearch() { plainLoad(); }

void AuditLogTabState::reload() { plainLoad(); }

void AuditLogTabState::resetFilters()
{
    m_search.clear();
    m_period.clear();
    m_category = QStringLiteral("all");
    m_anchor = now();
    emit searchTextChanged();
    emit filtersChanged();
    plainLoad();
}

void AuditLogTabState::loadMore()
{
    if (!hasMore() || m_loadingMore)
        return;
    launch(load(true, false));
}

void AuditLogTabState::retry()
{
    // m_errorOnMore is also set when only one source failed during an append. That source kept its
    // cursor, so loading more asks for the same page again and leaves the shown rows in place.
    if (m_errorOnMore)
        loadMore();
    else
        plainLoad();
}

void AuditLogTabState::plainLoad()
{
    if (m_open)
        launch(load(false, false));
}

bool AuditLogTabState::canLiveRefresh() const
{
    // Live refreshes run only without a search and a period; the category does not matter, because
    // load applies it to them too. They also wait while a foreground load runs, whose result would
    // bring the same rows.
    return m_open && !m_loading && !m_loadingMore && m_search.isEmpty() && m_period.isEmpty();
}

void AuditLogTabState::liveTick()
{
    if (canLiveRefresh())
        launch(load(false, true));
}

// ---- loading

QString AuditLogTabState::view() const
{
    // After the first successful load the list stays on screen through later reloads and failures,
    // so the full loading and error views belong to the time before it.
    if (m_loadedOnce)
        return QStringLiteral("list");
    if (m_error)
        return QStringLiteral("error");
    return m_loading ? QStringLiteral("loading") : QStringLiteral("list");
}

QString AuditLogTabState::errorMessage() const
{
    if (!m_error)
        return {};
    // A reload that failed over the rows already shown says so as the first load would.
    if (!m_loadedOnce || !m_errorOnMore)
        return t(QStringLiteral("Không tải được nhật ký hoạt động (%1)")).arg(*m_error);
    return t(QStringLiteral("Không tải thêm được nhật ký (%1)")).arg(*m_error);
}

QString AuditLogTabState::sourceErrorText() const
{
    // 0 stands for no failure, 1 for the audit source and 2 for the system source. Foreground
    // loads that got at least one answer set it; a live refresh leaves it alone.
    if (m_sourceFailed == 1)
        return t(QStringLiteral("Không tải được nhật ký người dùng (%1)")).arg(m_sourceFailure);
    if (m_sourceFailed == 2)
        return t(QStringLiteral("Không tải được nhật ký hệ thống (%1)")).arg(m_sourceFailure);
    return {};
}

void AuditLogTabState::setLoading(bool loading, bool more)
{
    m_loading = loading;
    m_loadingMore = more;
    emit loadChanged();
}

// An ApiException becomes a failed page with its message instead of leaving the coroutine, so load
// can still use what the other source brought. Without a cursor, time and id go out empty and the
// newest page is asked for.
QCoro::Task<AuditLogTabState::Page> AuditLogTabState::fetchAudit(std::optional<Cursor> before, QString from,
                                                                  QString to, QString search)
{
    Page page;
    page.asked = true;
    try {
        const QString time = before ? before->time : QString();
        const QString id = before ? before->id : QString();
        // The API takes its arguments in another order than this method, and all are strings, so a
        // swapped pair would still compile.
        page.rows = co_await m_api.getAuditLogs(time, from, search, to, id);
    } catch (const ApiException &e) {
        page.failed = true;
        page.failure = withoutException(e.message);
    }
    co_return page;
}

QCoro::Task<AuditLogTabState::Page> AuditLogTabState::fetchSystem(std::optional<Cursor> before, R::Category category,
                                                                   QString from, QString to, QString search)
{
    Page page;
    page.asked = true;
    try {
        const QString time = before ? before->time : QString();
        const QString id = before ? before->id : QString();
        // The category's event types, levels and sources sit between the other filters here; keep
        // the order in step with the API method, as the compiler cannot tell one string from
        // another.
        page.rows = co_await m_api.getSystemLogs(time, category.eventTypes, from, category.levels, search,
                                                 category.sources, to, id);
    } catch (const ApiException &e) {
        page.failed = true;
        page.failure = withoutException(e.message);
    }
    co_return page;
}

QString AuditLogTabState::queryKey() const
{
    // Two loads with equal keys show the same list. The bounds are compared, not the anchor, so
    // two times on one day give the same key for the day period. The separator is a control
    // character, which keeps neighbouring fields from running together.
    const R::Range range = R::rangeOf(m_period, m_anchor);
    return QStringList{m_category, R::utcBound(range.from), R::utcBound(range.to), m_search.trimmed()}.join(
        QChar(0x1F));
}

// Has three modes: both flags false starts a new list, append adds the next older page of each
// source, and silent lays the newest page over what is shown without a loading or error state. The
// callers never set both flags.
QCoro::Task<> AuditLogTabState::load(bool append, bool silent)
{
    if (append && (!hasMore() || m_loadingMore))
        co_return;
    // A fresh foreground load starts a new list: what older loads bring no longer belongs to it.
    const bool fresh = !append && !silent;
    if (fresh)
        ++m_listGeneration;
    // Copied before the requests and compared after them: if it is 4 here and a fresh load starts
    // meanwhile, the member becomes 5 and this page is dropped, also when it is an append or a
    // live refresh.
    const quint64 generation = m_listGeneration;
    // Only the newest foreground load applies; live refreshes run side by side and merge.
    std::optional<RequestSlot::Ticket> slotTicket;
    if (fresh)
        slotTicket = m_loadSlot.begin(this);
    else if (append)
        slotTicket = m_moreSlot.begin(this);
    const QPointer<AuditLogTabState> self(this);
    // The guarded pointer comes first because the rest reads members, and the tab may have been
    // destroyed during the wait.
    const auto current = [&] {
        return self && m_open && generation == m_listGeneration && (!slotTicket || bool(*slotTicket));
    };

    // The filters are copied before the first wait, since the user can change them while the
    // requests run; the key stored later then describes what was really asked.
    const R::Range range = R::rangeOf(m_period, m_anchor);
    const QString search = m_search.trimmed();
    const QString from = R::utcBound(range.from);
    const QString to = R::utcBound(range.to);
    const QString query = queryKey();
    const R::Category category = R::categoryOf(m_category);
    // An append asks only the sources with more to give: when the audit rows have run out, a
    // category that uses both goes on with system pages alone.
    const bool auditTakes = category.audit && (!append || m_auditHasMore);
    const bool systemTakes = category.system && (!append || m_systemHasMore);
    // The cursors this page starts from: a live refresh that starts a source over meanwhile moves its
    // cursor, and this page then no longer continues what is shown.
    const std::optional<Cursor> auditFrom = append ? m_auditCursor : std::nullopt;
    const std::optional<Cursor> systemFrom = append ? m_systemCursor : std::nullopt;

    if (!silent) {
        // Each mode raises its own flag and passes the other through, since an append and a fresh
        // load can be under way together.
        if (append) {
            setLoading(m_loading, true);
        } else {
            m_error.reset();
            setLoading(true, m_loadingMore);
        }
    }

    Page audit;
    Page system;
    {
        // Both requests at once.
        std::optional<QCoro::Task<Page>> auditTask;
        std::optional<QCoro::Task<Page>> systemTask;
        if (auditTakes)
            auditTask.emplace(fetchAudit(auditFrom, from, to, search));
        if (systemTakes)
            systemTask.emplace(fetchSystem(systemFrom, category, from, to, search));
        // QCoro tasks start when they are created, so both requests are already running at this
        // first wait. Answers after 200 and 500 ms take about 500 ms together, not 700.
        if (auditTask)
            audit = co_await std::move(*auditTask);
        if (systemTask)
            system = co_await std::move(*systemTask);
    }
    // An outdated load leaves the rows and loading flags to the load that replaced it, but still
    // reports its end while the tab exists.
    if (!current()) {
        if (self)
            emit loadFinished();
        co_return;
    }

    const int asked = int(audit.asked) + int(system.asked);
    const int failed = int(audit.failed) + int(system.failed);
    // With two sources asked and one failed, 1 is not 2 and the load goes on with the other; with
    // one asked and failed, it stops here. When both failed, the audit message is shown. A silent
    // failure changes nothing on screen.
    if (asked > 0 && failed == asked) {
        // Nothing came back: a failure, never an empty list.
        if (!silent) {
            m_error = audit.failed ? audit.failure : system.failure;
            m_errorOnMore = append;
            setLoading(append ? m_loading : false, false);
        }
        emit loadFinished();
        co_return;
    }

    QList<R::Entry> auditRows = R::auditEntries(audit.rows);
    QList<R::Entry> systemRows = R::systemEntries(system.rows);
    // Builds the next cursor from the last row of the page in the server's order. It must read the
    // page and not m_entries, where both sources are mixed and sorted. An empty page gives no
    // cursor.
    const auto lastOf = [](const QList<R::Entry> &rows, bool isSystem) -> std::optional<Cursor> {
        if (rows.isEmpty())
            return std::nullopt;
        const Json &row = *rows.last().row;
        return Cursor{R::textOf(at(row, isSystem ? "timestamp" : "created_at")), R::textOf(at(row, "id"))};
    };
    const bool auditFull = audit.asked && !audit.failed && int(auditRows.size()) >= kPage;
    const bool systemFull = system.asked && !system.failed && int(systemRows.size()) >= kPage;

    if (append) {
        const auto appendSource = [this](bool isSystem, const Page &page, const QList<R::Entry> &rows,
                                         const std::optional<Cursor> &used, std::optional<Cursor> &cursor,
                                         bool &hasMore, bool full, const std::optional<Cursor> &last) {
            // A failed source keeps its cursor and may still have more: "Xem thêm" tries it again.
            if (!page.asked || page.failed || cursor != used)
                return;
            QSet<QString> shown;
            for (const R::Entry &e : m_entries)
                if (e.isSystem == isSystem && !e.key().isEmpty())
                    shown.insert(e.key());
            int added = 0;
            for (const R::Entry &e : rows) {
                // Counts rows not shown before; rows without a key cannot be matched and count as
                // new. Of 50 rows with 49 already shown, 1 is new and loading more stays on.
                // Repeats are appended too and go in sortAndDedup.
                added += e.key().isEmpty() || !shown.contains(e.key());
                m_entries.append(e);
            }
            if (last)
                cursor = last;
            // A full page of rows already shown (a server that repeats its cursor row over and over)
            // would keep "Xem thêm" on for nothing.
            hasMore = full && added > 0;
        };
        appendSource(false, audit, auditRows, auditFrom, m_auditCursor, m_auditHasMore, auditFull,
                     lastOf(auditRows, false));
        appendSource(true, system, systemRows, systemFrom, m_systemCursor, m_systemHasMore, systemFull,
                     lastOf(systemRows, true));
    } else if (!silent) {
        // A source that failed keeps what it showed when the filters are the same; under other
        // filters its rows would be wrong, so it shows none (and says so).
        const bool sameQuery = query == m_shownQuery;
        const auto freshSource = [&](bool isSystem, bool takes, const Page &page, const QList<R::Entry> &rows,
                                     std::optional<Cursor> &cursor, bool &hasMore, bool full,
                                     const std::optional<Cursor> &last) {
            // Returns before the cursor and has-more flag are touched, so the kept rows can still
            // be continued from where they ended.
            if (takes && page.failed && sameQuery)
                return;
            // Removes this source's kind alone; the other source's rows are replaced or kept by
            // its own call.
            m_entries.removeIf([isSystem](const R::Entry &e) { return e.isSystem == isSystem; });
            if (!takes || page.failed) {
                hasMore = false;
                return;
            }
            m_entries.append(rows);
            // An empty page leaves the old cursor in place, which goes unused because the has-more
            // flag turns false with it.
            if (last)
                cursor = last;
            hasMore = full;
        };
        freshSource(false, category.audit, audit, auditRows, m_auditCursor, m_auditHasMore, auditFull,
                    lastOf(auditRows, false));
        freshSource(true, category.system, system, systemRows, m_systemCursor, m_systemHasMore, systemFull,
                    lastOf(systemRows, true));
        m_shownQuery = query;
    } else {
        // A live refresh lays the newest page of each source over what is shown.
        const auto mergeSource = [this](bool isSystem, bool takes, const Page &page, QList<R::Entry> &rows,
                                        std::optional<Cursor> &cursor, bool &hasMore, bool full,
                                        const std::optional<Cursor> &last) {
            if (!takes) {
                m_entries.removeIf([isSystem](const R::Entry &e) { return e.isSystem == isSystem; });
                hasMore = false;
                return;
            }
            if (page.failed)
                return; // its rows stay as they were
            // Rows without an id put an empty key into this set, so the tests below rule out empty
            // keys first; otherwise unrelated rows would pass for the same one.
            QSet<QString> fresh;
            for (const R::Entry &e : rows)
                fresh.insert(e.key());
            bool had = false;
            bool overlaps = false;
            for (const R::Entry &e : m_entries) {
                if (e.isSystem != isSystem)
                    continue;
                had = true;
                overlaps = overlaps || (!e.key().isEmpty() && fresh.contains(e.key()));
            }
            // A full page that meets nothing shown leaves a gap behind it: start that source over.
            const bool restart = !had || (full && !overlaps);
            // Say 100 rows of this source are shown and a page of 50 shares 47 of them: the 47
            // give way to their newer copies, 3 are added, and 103 remain with the older pages
            // untouched.
            m_entries.removeIf([&](const R::Entry &e) {
                return e.isSystem == isSystem && (restart || (!e.key().isEmpty() && fresh.contains(e.key())));
            });
            m_entries.append(rows);
            // Without a restart the older pages stay, so the cursor must stay at their end; moving
            // it to the end of the newest page would make the next append fetch rows already
            // shown.
            if (restart) {
                cursor = last;
                hasMore = full;
            }
        };
        mergeSource(false, category.audit, audit, auditRows, m_auditCursor, m_auditHasMore, auditFull,
                    lastOf(auditRows, false));
        mergeSource(true, category.system, system, systemRows, m_systemCursor, m_systemHasMore, systemFull,
                    lastOf(systemRows, true));
    }
    if (!category.audit)
        m_auditHasMore = false;
    if (!category.system)
        m_systemHasMore = false;
    // Sorting comes before the rows are built because openEntry uses one index for both m_entries
    // and m_rows.
    R::sortAndDedup(m_entries);
    rebuildRows();
    if (!silent) {
        // One source failed while the other answered: the tab names it.
        m_sourceFailed = audit.failed ? 1 : system.failed ? 2 : 0;
        m_sourceFailure = audit.failed ? audit.failure : system.failed ? system.failure : QString();
        m_errorOnMore = append && m_sourceFailed != 0;
        m_loadedOnce = true;
        m_error.reset();
        // A fresh load clears both flags, since an append it made outdated left without clearing
        // its own. An append keeps m_loading, which may belong to a fresh load.
        setLoading(append ? m_loading : false, false);
    } else {
        emit loadChanged();
    }
    emit loadFinished();
}

// ---- rows

ActivityRowState *AuditLogTabState::rowState(const QString &key)
{
    // Rows without an id all have the empty key and would share one state, so they get none.
    if (key.isEmpty())
        return nullptr;
    // Created on first request and kept by key, so an entry that a reload replaces finds its marks
    // again, and the dialog and the list watch the same object.
    QPointer<ActivityRowState> &slot = m_rowStates[key];
    if (!slot) {
        slot = new ActivityRowState(this);
        connect(slot, &ActivityRowState::changed, this, &AuditLogTabState::rebuildRows);
    }
    return slot;
}

QString AuditLogTabState::detailTextOf(const R::Entry &entry)
{
    // Looks up with find, as operator[] would add an empty slot for every row that is merely
    // drawn.
    const auto found = m_rowStates.find(entry.key());
    if (found != m_rowStates.end() && found->second && found->second->decrypted)
        return *found->second->decrypted;
    return R::textOf(at(*entry.row, "detail"));
}

void AuditLogTabState::rebuildRows()
{
    QList<QVariantMap> rows;
    rows.reserve(m_entries.size());
    for (const R::Entry &e : m_entries)
        rows.append(rowOf(e));
    m_rows.replaceAll(std::move(rows));
}

QVariantMap AuditLogTabState::rowOf(const R::Entry &e)
{
    const Json &row = *e.row;
    const QColor red = R::levelColor(QStringLiteral("error"));
    QVariantMap m;
    m.insert(QStringLiteral("key"), e.key());
    m.insert(QStringLiteral("isSystem"), e.isSystem);
    m.insert(QStringLiteral("tint"), QColor(0xFF, 0xE9, 0xE9));
    // Both kinds of row share one set of roles, so those that only one kind fills start out blank
    // here.
    for (const char *role : {"errorBadge", "encryptedBadge", "actorBadge", "levelText", "sourceText", "resolved"})
        m.insert(QLatin1String(role), QString());
    for (const char *role : {"levelColor", "resolvedColor"})
        m.insert(QLatin1String(role), QColor(Qt::transparent));
    m.insert(QStringLiteral("levelFilled"), false);
    const auto time = BusinessDateTime::parseApi(
        R::textOf(at(row, e.isSystem ? "timestamp" : "created_at")));
    m.insert(QStringLiteral("timeText"), time ? R::hm(*time) : QStringLiteral("-"));
    const QString dateTime = time ? R::dmy(time->date()) + QStringLiteral(" lúc ") + R::hm(*time) : QString();
    const auto found = m_rowStates.find(e.key());
    const ActivityRowState *state = found != m_rowStates.end() ? found->second.data() : nullptr;

    if (!e.isSystem) {
        const QString action = R::textOf(at(row, "action"));
        const QString actor = R::textOf(at(row, "actor"));
        const bool decrypted = state && state->decrypted;
        const bool encrypted = R::isEncrypted(at(row, "detail")) && !decrypted;
        const Json detail = R::detailMap(detailTextOf(e));
        // Encrypted detail is replaced by an empty object, so the summary rests on action and
        // actor alone until the row is decrypted.
        const R::Summary summary = R::summaryFor(action, encrypted ? Json::object() : detail, actor);
        const bool error = R::isErrorAction(action);
        const bool openable = error || encrypted || !detail.empty();
        m.insert(QStringLiteral("title"), R::rowText(summary.title, kTitleChars));
        m.insert(QStringLiteral("subtitle"), R::rowText(summary.subtitle, kSubtitleChars));
        m.insert(QStringLiteral("subtitleColor"), error ? red : QColor(Qt::transparent));
        m.insert(QStringLiteral("subtitleStrong"), error);
        m.insert(QStringLiteral("infoText"),
                 time ? t(QStringLiteral("%1 lúc %2")).arg(R::dmy(time->date()), R::hm(*time)) : QString());
        // The hint is also the mark that the row can be opened: openEntry ignores an audit row
        // whose hint is empty. Changing when it is shown changes what a click does.
        m.insert(QStringLiteral("hint"), openable ? t(QStringLiteral("Bấm để xem chi tiết")) : QString());
        m.insert(QStringLiteral("hintColor"), error ? red : kTeal);
        m.insert(QStringLiteral("highlighted"), error);
        m.insert(QStringLiteral("barColor"), red);
        m.insert(QStringLiteral("errorBadge"), error ? t(QStringLiteral("Lỗi")) : QString());
        m.insert(QStringLiteral("encryptedBadge"), encrypted ? t(QStringLiteral("Mã hóa")) : QString());
        // An empty actor and "system" get no badge; "anna" shows as "ANNA".
        m.insert(QStringLiteral("actorBadge"),
                 actor.isEmpty() || actor == QLatin1String("system") ? QString() : actor.toUpper());
        return m;
    }
    const QString level = R::textOf(at(row, "level"));
    const bool error = R::isErrorLevel(level);
    // Resolved counts from either side: the server's row, or the mark the dialog left in the row
    // state.
    const bool resolved = R::isResolvedValue(at(row, "is_resolved")) || (state && state->resolved);
    const QColor colour = R::levelColor(level);
    QStringList info;
    if (!dateTime.isEmpty())
        info << dateTime;
    const QString context = R::contextLine(row);
    if (!context.isEmpty())
        info << context;
    m.insert(QStringLiteral("title"), R::rowText(R::textOf(at(row, "title")), kTitleChars));
    m.insert(QStringLiteral("subtitle"), R::rowText(R::textOf(at(row, "message")), kSubtitleChars));
    m.insert(QStringLiteral("subtitleColor"), error ? colour : QColor(Qt::transparent));
    m.insert(QStringLiteral("subtitleStrong"), error);
    m.insert(QStringLiteral("infoText"), info.join(QStringLiteral(" - ")));
    m.insert(QStringLiteral("hint"), t(QStringLiteral("Bấm để xem chi tiết")));
    m.insert(QStringLiteral("hintColor"), error ? colour : kTeal);
    // A resolved error loses its highlight but keeps its colour and filled level badge.
    m.insert(QStringLiteral("highlighted"), error && !resolved);
    m.insert(QStringLiteral("barColor"), colour);
    m.insert(QStringLiteral("levelText"), level.toUpper());
    m.insert(QStringLiteral("levelColor"), colour);
    m.insert(QStringLiteral("levelFilled"), error);
    m.insert(QStringLiteral("sourceText"), R::sourceLabel(R::textOf(at(row, "source"))));
    m.insert(QStringLiteral("resolved"), resolved ? t(QStringLiteral("ĐÃ XỬ LÝ")) : QString());
    m.insert(QStringLiteral("resolvedColor"), kGreen);
    return m;
}

void AuditLogTabState::openEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // Copied, because a live refresh can replace m_entries while the dialog is open.
    const R::Entry entry = m_entries[index];
    if (!entry.isSystem && m_rows.rows().value(index).value(QStringLiteral("hint")).toString().isEmpty())
        return; // not openable
    launch(openDetail(entry));
}

QCoro::Task<> AuditLogTabState::openDetail(R::Entry entry)
{
    const QPointer<AuditLogTabState> self(this);
    ActivityRowState *state = rowState(entry.key());
    if (entry.isSystem) {
        const bool resolved = R::isResolvedValue(at(*entry.row, "is_resolved")) || (state && state->resolved);
        // Guarded because the callback may run after the row state has gone; for a row without an
        // id it is null from the start and the callback does nothing.
        const QPointer<ActivityRowState> row(state);
        // The row's mark follows a successful resolve however the dialog is closed.
        auto onResolved = [row] {
            if (row) {
                row->resolved = true;
                emit row->changed();
            }
        };
        co_await m_shell.dialogs().ask(
            SystemLogDetailDialogState::request(m_api, m_shell, entry.row, resolved, std::move(onResolved)));
        if (self && !row)
            rebuildRows(); // a row without an id: its data changed in place
        co_return;
    }
    co_await m_shell.dialogs().ask(AuditDetailDialogState::request(this, entry));
}

void AuditLogTabState::decrypt(const QString &key) { launch(decryptTask(key)); }

QCoro::Task<> AuditLogTabState::decryptTask(QString key)
{
    ActivityRowState *state = rowState(key);
    QString id;
    // The dialog passes only the key, so the server's id is looked up among the entries now in the
    // list.
    for (const R::Entry &e : m_entries) {
        if (e.key() == key)
            id = e.id();
    }
    if (!state || id.isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Nhật ký này chưa có id để giải mã")), true);
        co_return;
    }
    // Allows one decryption per row at a time: asking covers the wait for the PIN, decrypting the
    // wait for the server.
    if (state->decrypting || state->asking)
        co_return;
    // The ticket belongs to the row state and is tested after each wait before the state is
    // touched again.
    const auto ticket = state->decryptSlot.begin(state);
    state->asking = true;
    const auto pin = co_await requestManagerPin(m_shell, t(QStringLiteral("Giải mã chi tiết nhật ký. Cần PIN quản lý.")));
    if (!ticket)
        co_return;
    state->asking = false;
    // A cancelled PIN ends here with the row as it was, so it can be tried again.
    if (!pin)
        co_return;
    state->decrypting = true;
    emit state->changed();
    try {
        const Json answer = co_await m_api.decryptAuditLog(id, *pin);
        if (!ticket)
            co_return;
        state->decrypted = R::textOf(at(answer, "decrypted"));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_shell.messenger().toast(withoutException(e.message), true);
    }
    // Success and failure both come through here. After a success the text is already stored, so
    // this one signal shows the fields and ends the busy state together; after a failure the row
    // is still encrypted and can be tried again.
    state->decrypting = false;
    emit state->changed();
}
