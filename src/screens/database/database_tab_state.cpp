/*
 * Holds the server's last status reply as JSON and turns it into labelled rows for the view.
 * load() is what replaces that reply; the row getters work it out afresh on each read, so
 * contentChanged is enough to refresh them. start() runs the first load and the timer, whose ticks
 * load silently and are skipped during a visible load, an integrity check or a reset. Both
 * commands are coroutines that can outlast the tab, so they check that it still exists after each
 * wait.
 */
#include "database_tab_state.h"

#include "api_client.h"
#include "database_values.h"
#include "l10n.h"
#include "services/api/database_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QPointer>

#include <cmath>

namespace V = DatabaseValues;

namespace {

QVariantMap databaseLine(const QString &label, const QString &value, const QString &tone = QStringLiteral("dark"))
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}};
}

// Rounds half away from zero: 12.5 becomes "13".
QString databaseWhole(double v) { return QString::number(qint64(std::llround(v))); }

QVariantList databaseChips(const Json &map)
{
    QVariantList out;
    // Needs a JSON object, because key() is not available on arrays. mapAt() guarantees that for
    // both callers.
    for (auto it = map.begin(); it != map.end(); ++it) {
        // A text count shows as it is, anything else by its JSON form.
        const QString count = it->is_string() ? V::textOf(*it) : jsonText(*it);
        out.append(QVariantMap{{QStringLiteral("name"), V::textOf(Json(it.key()))}, {QStringLiteral("count"), count}});
    }
    return out;
}

// Values that hold no number add 0: {"a": 3, "b": "4", "c": null} gives 7.
double databaseRowSum(const Json &map)
{
    double sum = 0;
    for (const Json &v : map)
        sum += V::numberOf(v);
    return sum;
}

} // namespace

DatabaseTabState::DatabaseTabState(ApiServiceDatabaseApi &api, AppShell &shell, DatabaseAppFacts facts, QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_facts(std::move(facts))
{
    // The timer is set up here but runs from start() on, so a tab that is built and not yet shown
    // sends no requests.
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &DatabaseTabState::tick);
    // Labels and the error sentence are translated inside the getters, so both groups have to be
    // read again.
    onLanguageChanged(this, [this] {
        emit statusChanged();
        emit contentChanged();
    });
}

QString DatabaseTabState::bodyView() const
{
    // Once a status has arrived it stays on screen, whatever happens to later loads.
    if (m_hasStatus)
        return QStringLiteral("content");
    return !m_loading && !m_error.isEmpty() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString DatabaseTabState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được trạng thái CSDL (%1)")).arg(m_error);
}

const Json &DatabaseTabState::mapAt(const char *key) const
{
    // Static because a reference is returned. A reference into m_data holds until the next load
    // replaces it, so callers must not keep one across a co_await.
    static const Json empty = Json::object();
    const Json &v = at(m_data, key);
    return v.is_object() ? v : empty;
}

const Json &DatabaseTabState::live() const { return mapAt("live"); }

QVariantList DatabaseTabState::appRows() const
{
    QVariantList rows{
        databaseLine(t(QStringLiteral("Ứng dụng")), QStringLiteral("Tillora POS")),
        databaseLine(t(QStringLiteral("Phiên bản")),
                     m_facts.version + QStringLiteral(" (build ") + QString::number(m_facts.buildNumber) + QLatin1Char(')')),
    };
    // Hosts are compared rather than whole addresses, so a different path or port on the
    // production host still counts as production.
    const QString host = V::hostOf(m_facts.serverUrl);
    rows.append(databaseLine(t(QStringLiteral("Máy chủ")),
                             t(V::environmentLabel(host, V::hostOf(m_facts.productionUrl))) + QStringLiteral(" · ") + host));
    if (!m_facts.deviceId.isEmpty())
        rows.append(databaseLine(t(QStringLiteral("Thiết bị")), V::maskedDeviceId(m_facts.deviceId)));
    return rows;
}

QVariantList DatabaseTabState::kpis() const
{
    // "dbSize" wins when the reply has it, with "size" as the fallback; engineLines() picks in the
    // same way, so both places show the same figure.
    const Json &size = present(m_data, "dbSize") ? at(m_data, "dbSize") : at(m_data, "size");
    // The two table figures count the entries of each map, one per table, not the rows inside
    // them.
    return {databaseLine(t(QStringLiteral("Dung lượng CSDL")), V::humanSize(V::numberOf(size)), QStringLiteral("accent")),
            databaseLine(t(QStringLiteral("Bảng cấu hình")), QString::number(mapAt("configCounts").size())),
            databaseLine(t(QStringLiteral("Bảng giao dịch")), QString::number(mapAt("transactionCounts").size()))};
}

QVariantList DatabaseTabState::healthCards() const
{
    const QString lagLabel = t(QStringLiteral("Độ trễ xử lý (event loop)"));
    const QString memoryLabel = t(QStringLiteral("Bộ nhớ đang dùng"));
    const QString queueLabel = t(QStringLiteral("Hàng đợi in tồn đọng"));
    const QString errorsLabel = t(QStringLiteral("Lỗi trong 5 phút qua"));
    const Json &l = live();
    // Without live data the cards show a dash, because zeros would come out green and look like a
    // healthy server.
    if (l.empty()) {
        const QString none = QStringLiteral("-");
        const QString grey = QStringLiteral("grey");
        return {databaseLine(lagLabel, none, grey), databaseLine(memoryLabel, none),
                databaseLine(queueLabel, none, grey), databaseLine(errorsLabel, none, grey)};
    }
    const double lag = V::numberOf(at(l, "eventLoopLagMs"));
    const Json &queue = at(l, "printQueue");
    // Failed jobs count as backlog too: 15 queued and 6 failed make 21, which queueTone() shows as
    // amber.
    const double queued = V::numberOf(at(queue, "queued")) + V::numberOf(at(queue, "failed"));
    const double errors = V::numberOf(at(l, "recentErrors5m"));
    // The tone is taken from the unrounded lag: 49.6 reads "50 ms" but is still green, since amber
    // starts at 50.
    return {databaseLine(lagLabel, databaseWhole(lag) + QStringLiteral(" ms"), V::lagTone(lag)),
            databaseLine(memoryLabel, databaseWhole(V::numberOf(at(at(l, "memory"), "rssMb"))) + QStringLiteral(" MB")),
            databaseLine(queueLabel, databaseWhole(queued), V::queueTone(queued)),
            databaseLine(errorsLabel, databaseWhole(errors), V::errorsTone(errors))};
}

QString DatabaseTabState::checkedAtText() const
{
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(at(live(), "checkedAt")));
    if (!when)
        return {};
    return t(QStringLiteral("Kiểm tra lúc %1")).arg(V::hm(*when));
}

QVariantList DatabaseTabState::engineLines() const
{
    const Json &size = present(m_data, "dbSize") ? at(m_data, "dbSize") : at(m_data, "size");
    return {databaseLine(t(QStringLiteral("Loại database")), V::textOf(at(m_data, "dbType"))),
            databaseLine(t(QStringLiteral("Dung lượng file")), V::humanSize(V::numberOf(size))),
            databaseLine(QStringLiteral("SQLite Version"), V::textOf(at(m_data, "sqliteVersion"))),
            databaseLine(QStringLiteral("Journal Mode"), V::textOf(at(m_data, "journalMode")))};
}

QVariantList DatabaseTabState::statsLines() const
{
    // Each map goes from table name to row count, so size() gives the tables and databaseRowSum()
    // the rows. Single tables such as "invoices" are read from the same map and show 0 when
    // missing.
    const Json &config = mapAt("configCounts");
    const Json &tx = mapAt("transactionCounts");
    return {
        databaseLine(t(QStringLiteral("Bảng cấu hình")), t(QStringLiteral("%1 bảng")).arg(config.size())),
        databaseLine(t(QStringLiteral("Dòng cấu hình")), t(QStringLiteral("%1 hàng")).arg(databaseWhole(databaseRowSum(config)))),
        databaseLine(t(QStringLiteral("Bảng giao dịch")), t(QStringLiteral("%1 bảng")).arg(tx.size())),
        databaseLine(t(QStringLiteral("Dòng giao dịch")), t(QStringLiteral("%1 hàng")).arg(databaseWhole(databaseRowSum(tx)))),
        databaseLine(t(QStringLiteral("Tổng số hóa đơn")), databaseWhole(V::numberOf(at(tx, "invoices")))),
        databaseLine(t(QStringLiteral("Tổng số ca làm")), databaseWhole(V::numberOf(at(tx, "shifts")))),
        databaseLine(t(QStringLiteral("Nhật ký hoạt động")), databaseWhole(V::numberOf(at(tx, "audit_log"))),
                     QStringLiteral("accent")),
    };
}

QVariantList DatabaseTabState::configChips() const { return databaseChips(mapAt("configCounts")); }

QVariantList DatabaseTabState::transactionChips() const { return databaseChips(mapAt("transactionCounts")); }

void DatabaseTabState::start()
{
    // A second call, for instance from a view that is created again, must not send another first
    // load.
    if (m_started)
        return;
    m_started = true;
    launch(load());
    // m_loading is true from construction, so ticks are skipped until the first load has ended.
    m_timer.start();
}

// Not silent: the status goes to Loading, yet content already shown stays because bodyView() looks
// at m_hasStatus first.
void DatabaseTabState::reload() { launch(load()); }

void DatabaseTabState::close()
{
    // Stops tick() for good, and the new ticket taken below makes a load in flight out of date. An
    // integrity check or a reset is not cancelled; it runs on to its own check of the tab.
    m_closed = true;
    m_timer.stop();
    (void)m_loadSlot.begin(this);

}

void DatabaseTabState::tick()
{
    // A skipped tick is dropped, not queued; the next one comes kRefreshMs later. Staying quiet
    // while busy also keeps a refresh from overlapping the reload at the end of a reset.
    if (m_closed || m_loading || m_busy)
        return;
    launch(load(true));
}

void DatabaseTabState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Reads the status once. A silent load leaves the loading state alone, so the view does not
// flicker every five seconds, and its failure leaves the last data and error as they were. A load
// overtaken by a newer one returns without emitting loadFinished; the newer one reports.
QCoro::Task<> DatabaseTabState::load(bool silent)
{
    // Taken before the request goes out, so the latest load to begin is the one whose reply
    // counts, even if replies arrive in another order.
    const auto ticket = m_loadSlot.begin(this);
    if (!silent) {
        m_loading = true;
        m_status = LoadStatus::Loading;
        emit statusChanged();
    }
    Json reply;
    std::optional<QString> failure;
    try {
        auto reading = m_api.getDatabaseStatus();
        reply = co_await reading;
    } catch (const ApiException &e) {
        // Kept for later, because the ticket must be tested before any member is changed.
        failure = V::shownError(e.message);
    }
    if (!ticket)
        co_return;
    if (failure) {
        if (!silent) {
            // A status already shown stays, and the error shows only while there is none.
            m_error = *failure;
            m_loading = false;
            // With a status on screen a failed reload ends as Ready, not Failed; the reason
            // remains readable in m_error.
            m_status = m_hasStatus ? LoadStatus::Ready : LoadStatus::Failed;
            emit statusChanged();
        }
        emit loadFinished();
        co_return;
    }
    // A reply that is not an object still counts as a successful load with no data, so the getters
    // fall back to zeros, dashes and empty lists.
    m_data = reply.is_object() ? reply : Json::object();
    m_hasStatus = true;
    m_loading = false;
    // Done for silent loads too: a tick that succeeds after a failed first load takes the view
    // from "error" to "content".
    m_error.clear();
    m_status = LoadStatus::Ready;
    emit statusChanged();
    emit contentChanged();
    emit loadFinished();
}

void DatabaseTabState::checkIntegrity()
{
    // m_asking covers the time the reset's PIN prompt is open, when m_busy is not yet set.
    if (m_busy || m_asking)
        return;
    launch(runIntegrityCheck());
}

QCoro::Task<> DatabaseTabState::runIntegrityCheck()
{
    // The tab may be deleted while the server works; a null pointer after the wait means no member
    // may be touched.
    const QPointer<DatabaseTabState> self(this);
    setBusy(true);
    std::optional<QString> failure;
    Json reply;
    try {
        auto checking = m_api.databaseIntegrityCheck();
        reply = co_await checking;
    } catch (const ApiException &e) {
        failure = V::shownError(e.message);
    }
    if (!self)
        co_return;
    if (failure) {
        m_shell.messenger().toast(*failure, true);
    } else {
        const Json &ok = at(reply, "ok");
        const QString result = V::textOf(at(reply, "result"));
        // Either sign is enough: a boolean true in "ok", or the exact text "ok" in "result". A
        // text or number in "ok" does not count, and any other outcome is shown with the server's
        // own result text.
        if ((ok.is_boolean() && ok.get<bool>()) || result == u"ok")
            m_shell.messenger().toast(t(QStringLiteral("CSDL toàn vẹn")));
        else
            m_shell.messenger().toast(QStringLiteral("Kết quả: ") + result);
    }
    setBusy(false);
    emit commandFinished();
}

void DatabaseTabState::setResetKey(std::shared_ptr<RequestKey> key) { m_resetKey = std::move(key); }

void DatabaseTabState::resetTransactions()
{
    if (m_busy || m_asking)
        return;
    launch(runReset());
}

// Goes from PIN prompt to keyed write to toast to status reload. While the tab lives, each way out
// emits commandFinished, so a listener is not left waiting.
QCoro::Task<> DatabaseTabState::runReset()
{
    const QPointer<DatabaseTabState> self(this);
    if (pinGateRefuses(m_shell)) {
        emit commandFinished();
        co_return;
    }
    // Blocks a second prompt without setting busy, so silent refreshes go on while the user types
    // the PIN.
    m_asking = true;
    auto asking = m_shell.dialogs().ask(ManagerPinDialogState::request(t(QStringLiteral(
        "Xóa toàn bộ dữ liệu giao dịch như đơn, thanh toán, ca và phiếu. Giữ lại cấu hình. Cần PIN Admin."))));
    const std::optional<QString> pin = co_await asking;
    if (!self)
        co_return;
    m_asking = false;
    // A dismissed prompt and an empty PIN both mean cancel: nothing is sent and the request key is
    // left untouched.
    if (!pin || pin->isEmpty()) {
        emit commandFinished();
        co_return;
    }
    setBusy(true);
    if (!m_resetKey)
        m_resetKey = std::make_shared<RequestKey>(QStringLiteral("db_reset_"));
    // The coroutine holds its own share of the key, so it survives the tab being deleted during
    // the write.
    const std::shared_ptr<RequestKey> key = m_resetKey;
    ApiServiceDatabaseApi *api = &m_api;
    // Captures the api and not the tab, and reads the PIN from the body it is given, so a repeated
    // request is sent with its own body.
    const KeyedWrite::Sender send = [api](Json body, QString k) {
        return api->databaseResetTransactions(jsonValueText(at(body, "pin")), std::move(k));
    };
    std::optional<QString> failure;
    bool earlier = false;
    // Stays true after success and after an unknown outcome, since in both the data may have
    // changed. A definite failure turns it off, as there is nothing new to read.
    bool readBack = true;
    try {
        // The PIN goes in the body only; nothing here logs it. While an earlier reset's outcome is
        // unknown, that one goes again first; once it is known to have cleared, nothing more is sent.
        auto resetting = key->write(KeyedWrite{Json{{"pin", sstr(*pin)}}, send}, nullptr);
        const WriteOutcome out = co_await resetting;
        earlier = out.earlierLanded;
    } catch (const ApiException &e) {
        if (outcomeUnknown(e)) {
            failure = t(QStringLiteral("Chưa rõ dữ liệu giao dịch đã được reset chưa; trạng thái đã tải lại theo máy chủ. Bấm lại sẽ gửi lại đúng yêu cầu đó, không reset thêm lần nữa."));
        } else {
            failure = V::shownError(e.message);
            readBack = false;
        }
    }
    if (!self)
        co_return;
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else if (earlier)
        m_shell.messenger().toast(t(QStringLiteral("Lần reset trước đã được máy chủ thực hiện; không reset thêm lần nữa.")));
    else
        m_shell.messenger().toast(t(QStringLiteral("Đã reset dữ liệu giao dịch")));
    if (readBack) {
        // Awaited while busy is still on, so the buttons come back only after the reload has
        // ended.
        auto reloading = load();
        co_await reloading;
        if (!self)
            co_return;
    }
    setBusy(false);
    emit commandFinished();
}
