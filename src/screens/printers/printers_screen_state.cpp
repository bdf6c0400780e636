/*
 * Keeps the server's printer and job records as raw JSON and turns them into the rows, texts and
 * body name that the view shows. load() fills the records, and the rebuild methods then derive the
 * two list models from them through PrintersRules, so a new filter, search or language needs no
 * request. The actions run as coroutines that hold a busy mark while they wait, and report by a
 * toast and actionFinished. After a wait the object may be gone, so the code checks a QPointer or
 * the load's ticket before it touches a member.
 */
#include "printers_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "printers_rules.h"
#include "services/api/pos_api.h"
#include "services/api/printing_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"

#include <QPointer>

#include <algorithm>

#include <memory>

namespace {

// One load's two replies; the first failure in time is the one shown.
struct PrintersLoad {
    Json printers;
    Json jobs;
    std::optional<QString> failure;
};

// The reply goes into a shared result rather than being returned, so an ApiException ends here as
// a text and load() can await both readers without a try block.
QCoro::Task<> readPrinters(ApiService *api, std::shared_ptr<PrintersLoad> out)
{
    try {
        Json rows = co_await api->printing().getPrinters(true);
        out->printers = std::move(rows);
    } catch (const ApiException &e) {
        // If both requests fail, the one that ends first writes the text and the other leaves it
        // alone.
        if (!out->failure)
            out->failure = e.message;
    }
}

QCoro::Task<> readJobs(ApiService *api, std::shared_ptr<PrintersLoad> out)
{
    try {
        Json rows = co_await api->printing().getPrintJobs();
        out->jobs = std::move(rows);
    } catch (const ApiException &e) {
        if (!out->failure)
            out->failure = e.message;
    }
}

// Anything but an array gives an empty list, and entries that aren't objects are dropped:
// [{"id":"a"}, null, 3] yields one record. Code that reads the records can therefore count on
// objects.
QList<Json> mapsOf(const Json &list)
{
    QList<Json> out;
    if (!list.is_array())
        return out;
    for (const Json &item : list) {
        if (item.is_object())
            out.append(item);
    }
    return out;
}

} // namespace

PrintersScreenState::PrintersScreenState(ApiService &api, AppShell &shell, TilloraModuleTopBarState *topBar,
                                         QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_topBar(topBar)
{
    // The state becomes the top bar's parent, so the bar is destroyed with it.
    if (m_topBar)
        m_topBar->setParent(this);
    // The status is still Idle, so this is "loading"; notifyBody() needs this starting value to
    // tell whether the body changed.
    m_shownBody = bodyView();
    // Rows hold finished texts, not keys, so a language change has to build both models again
    // besides announcing the texts.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit errorTextChanged();
        emit printersChanged();
        rebuildPrinters();
        rebuildJobs();
    });
}

// load() relies on its ticket alone before it writes to members, so the slot is cancelled before
// they go away.
PrintersScreenState::~PrintersScreenState() { m_loadSlot.cancel(); }

// ---- Texts

QString PrintersScreenState::errorMessage() const
{
    return m_error ? t(QStringLiteral("Không tải được máy in")) + QStringLiteral(" (") + *m_error + u')' : QString();
}

// The order of the checks matters. During a reload with both lists empty, "loading" wins over an
// error left from the load before. With records on screen a reload doesn't blank them. A
// successful load that brings no records gives "list".
QString PrintersScreenState::bodyView() const
{
    if (m_status == LoadStatus::Loading && m_printerRecords.isEmpty() && m_jobRecords.isEmpty())
        return QStringLiteral("loading");
    if (m_status == LoadStatus::Idle)
        return QStringLiteral("loading");
    if (m_error && m_printerRecords.isEmpty())
        return QStringLiteral("error");
    return QStringLiteral("list");
}

QString PrintersScreenState::printersTitle() const
{
    return t(QStringLiteral("Thiết bị máy in (%1)")).arg(m_printerRecords.size());
}

QVariantList PrintersScreenState::statusFilters() const
{
    QVariantList out;
    for (const auto &choice : PrintersRules::statusFilterChoices())
        out.append(QVariantMap{{QStringLiteral("key"), choice.first}, {QStringLiteral("label"), choice.second}});
    return out;
}

int PrintersScreenState::statusFilterIndex() const
{
    const auto choices = PrintersRules::statusFilterChoices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (choices.at(i).first == m_statusFilter)
            return int(i);
    }
    // A filter not among the choices shows as the first one, "all".
    return 0;
}

// ---- Commands

void PrintersScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load());
}

void PrintersScreenState::reload() { launch(load()); }

void PrintersScreenState::chooseStatusFilter(int index)
{
    const auto choices = PrintersRules::statusFilterChoices();
    // Choosing the current entry again stops here too, so it costs neither a signal nor a rebuild.
    if (index < 0 || index >= choices.size() || choices.at(index).first == m_statusFilter)
        return;
    m_statusFilter = choices.at(index).first;
    emit statusFilterChanged();
    rebuildJobs();
}

void PrintersScreenState::setJobQuery(const QString &query)
{
    if (query == m_jobQuery)
        return;
    m_jobQuery = query;
    emit jobQueryChanged();
    rebuildJobs();
}

void PrintersScreenState::testPrint(const QString &printerId)
{
    const auto it = std::find_if(m_printerRecords.cbegin(), m_printerRecords.cend(), [&printerId](const Json &p) {
        return textOf(p, "id") == printerId;
    });
    if (it == m_printerRecords.cend() || !PrintersRules::isReady(*it) || m_testing.contains(printerId))
        return;
    // The record is passed by value: a load may replace m_printerRecords while the test print is
    // waiting, which would leave a reference dangling.
    launch(runTest(*it));
}

void PrintersScreenState::setPermissionCheck(std::function<bool(const QString &)> check)
{
    m_permitted = std::move(check);
    // Each job row carries its own mayReprint() result, so rows built under the former check are
    // out of date.
    rebuildJobs();
}

bool PrintersScreenState::mayReprint(const Json &job) const
{
    if (textOf(job, "type") != u"cash_drawer")
        return true;
    return !m_permitted || m_permitted(QStringLiteral("cash.drawer"));
}

void PrintersScreenState::reprint(const QString &jobId)
{
    if (jobId.isEmpty() || m_reprinting.contains(jobId))
        return;
    const auto job = std::find_if(m_jobRecords.cbegin(), m_jobRecords.cend(),
                                  [&jobId](const Json &j) { return textOf(j, "id") == jobId; });
    if (job != m_jobRecords.cend() && !mayReprint(*job))
        return;
    launch(runReprint(jobId));
}

void PrintersScreenState::openDrawer()
{
    if (m_openingDrawer)
        return;
    launch(runDrawer());
}

// ---- Loading

QCoro::Task<> PrintersScreenState::load()
{
    // Beginning a load makes the ticket of one still running void; that one then ends without
    // touching the lists, the error or the status.
    const auto ticket = m_loadSlot.begin(this);
    QPointer<PrintersScreenState> self(this);
    setStatus(LoadStatus::Loading);
    notifyBody();
    // Both at once; each is awaited to its end, so neither outlives this load unheard.
    auto outcome = std::make_shared<PrintersLoad>();
    // A QCoro task runs at once up to its first wait, so both requests are under way before the
    // first co_await below.
    auto printers = readPrinters(&m_api, outcome);
    auto jobs = readJobs(&m_api, outcome);
    co_await std::move(printers);
    co_await std::move(jobs);
    if (!ticket) {
        // A newer load replaced this one's result.
        if (self)
            emit loadFinished();
        co_return;
    }
    // One failure is enough to discard the other reply too, so the jobs never name printers from a
    // different load.
    if (outcome->failure) {
        m_error = PrintersRules::cleanError(*outcome->failure);
        emit errorTextChanged();
        setStatus(LoadStatus::Failed);
    } else {
        // Both record lists are set before anything is rebuilt, because job rows look up their
        // printer's name in m_printerRecords.
        m_printerRecords = mapsOf(outcome->printers);
        m_jobRecords = mapsOf(outcome->jobs);
        const bool hadError = m_error.has_value();
        m_error.reset();
        if (hadError)
            emit errorTextChanged();
        emit printersChanged();
        rebuildPrinters();
        rebuildJobs();
        setStatus(LoadStatus::Ready);
    }
    notifyBody();
    emit loadFinished();
}

QCoro::Task<> PrintersScreenState::runTest(Json printer)
{
    QPointer<PrintersScreenState> self(this);
    const QString id = textOf(printer, "id");
    // Marked before the first wait, so a second press already finds the id in testPrint().
    m_testing.insert(id);
    std::shared_ptr<RequestKey> &kept = m_testKeys[id];
    if (!kept)
        kept = std::make_shared<RequestKey>(QStringLiteral("tp_"));
    // A copy of the pointer, since the reference into the hash may dangle once another printer's
    // key is inserted during the wait. It also keeps the key alive for answered() and settle(),
    // which run before the check that this object still exists.
    const std::shared_ptr<RequestKey> key = kept;
    Json which = Json::object();
    which["printer"] = sstr(id);
    std::optional<QString> failure;
    try {
        co_await m_api.printing().testPrinter(id, key->forSend(which));
        key->answered();
    } catch (const ApiException &e) {
        key->settle(e);
        failure = PrintersRules::cleanError(e.message);
    }
    if (!self)
        co_return;
    m_testing.remove(id);
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else
        m_shell.messenger().toast(t(QStringLiteral("Đã gửi lệnh in thử tới %1")).arg(PrintersRules::printerTitle(printer)));
    emit actionFinished();
}

QCoro::Task<> PrintersScreenState::runReprint(QString jobId)
{
    QPointer<PrintersScreenState> self(this);
    m_reprinting.insert(jobId);
    std::optional<QString> failure;
    try {
        co_await m_api.printing().reprintJob(jobId);
    } catch (const ApiException &e) {
        failure = PrintersRules::cleanError(e.message);
    }
    if (!self)
        co_return;
    m_reprinting.remove(jobId);
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else
        m_shell.messenger().toast(t(QStringLiteral("Đã in lại")));
    // After a failure too: the copy may have been queued without its answer reaching us, and the list
    // must show that before anyone presses again.
    launch(load());
    // Sent without waiting for the reload to end; loadFinished tells of that separately.
    emit actionFinished();
}

QCoro::Task<> PrintersScreenState::runDrawer()
{
    QPointer<PrintersScreenState> self(this);
    m_openingDrawer = true;
    emit openingDrawerChanged();
    std::optional<QString> failure;
    try {
        co_await m_api.pos().openCashDrawer();
    } catch (const ApiException &e) {
        failure = PrintersRules::cleanError(e.message);
    }
    if (!self)
        co_return;
    m_openingDrawer = false;
    emit openingDrawerChanged();
    if (failure)
        m_shell.messenger().toast(*failure, true);
    else
        m_shell.messenger().toast(t(QStringLiteral("Đã gửi lệnh mở két tiền")));
    emit actionFinished();
}

void PrintersScreenState::rebuildPrinters()
{
    QList<PrinterRow> rows;
    rows.reserve(m_printerRecords.size());
    for (const Json &p : m_printerRecords) {
        // The values are matched to PrinterRow by position, so their order must follow its fields.
        rows.append({textOf(p, "id"), PrintersRules::printerTitle(p), PrintersRules::deviceTag(p),
                     PrintersRules::target(p), PrintersRules::printerTone(p), PrintersRules::printerStatusText(p),
                     PrintersRules::isReady(p)});
    }
    m_printers.replaceAll(std::move(rows));
}

void PrintersScreenState::rebuildJobs()
{
    // Only the count is compared: 12 rows replaced by 12 others send no jobsShownChanged, as
    // jobCount stays the same.
    const int before = m_jobs.rowCount();
    QList<PrintJobRow> rows;
    for (const Json &job : PrintersRules::visibleJobs(m_jobRecords, m_printerRecords, m_statusFilter, m_jobQuery)) {
        const QString type = textOf(job, "type");
        const QString status = textOf(job, "status");
        rows.append({textOf(job, "id"), PrintersRules::typeLabel(type), PrintersRules::jobSubtitle(job, m_printerRecords),
                     PrintersRules::statusLabel(status), PrintersRules::statusTone(status), mayReprint(job)});
    }
    m_jobs.replaceAll(std::move(rows));
    if (m_jobs.rowCount() != before)
        emit jobsShownChanged();
}

void PrintersScreenState::setStatus(LoadStatus::Value status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// The body name depends on the status, the error and the records together, so this is called once
// they are all set. A reload with the list on screen goes from "list" to "list" and sends nothing.
void PrintersScreenState::notifyBody()
{
    if (bodyView() != m_shownBody) {
        m_shownBody = bodyView();
        emit bodyViewChanged();
    }
}
