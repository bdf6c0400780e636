/*
 * Loads the report catalogue, keeps the chosen report, period, dates and branches, and turns the
 * server's reply into rows for the view. Each change of a filter or report updates the members,
 * signals the view and then runs fetchReport, which reads them all afresh; an export reads the
 * same choice. Each coroutine takes a ticket from its own slot and tests it after waiting, so one
 * whose ticket no longer holds leaves the shared state alone. The picker and section models are
 * rebuilt whole from the catalogue and the report, so they must be rebuilt whenever their source
 * changes.
 */
#include "reports_tab_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "report_branch_dialog_state.h"
#include "services/api/management_api.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/business_date_time.h"
#include "utils/free_off_thread.h"
#include "widgets/dialogs/tillora_date_dialog_state.h"

#include <QVariantMap>

// Sent to the server by position: m_periodIndex picks from this list, and periodLabels() must name
// the same periods in the same order.
const QStringList ReportsTabState::kPeriodKeys{QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
                                               QStringLiteral("quarter"), QStringLiteral("year")};

namespace {

// A failure's text as shown: its first "Exception: " removed.
QString shownFailure(QString text)
{
    // The marker may stand anywhere in the text; 11 is its length, the trailing space included.
    // "Exception: no network" becomes "no network", and a second marker would stay.
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// An unset date becomes an empty string, which is how the requests carry a missing bound.
QString ymd(QDate date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

} // namespace

ReportsTabState::ReportsTabState(ApiServiceManagementApi &api, AppShell &shell, QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_opener(&openBytes),
      m_pickerRows({"kind", "label", "key", "selected"}), m_sections({"title", "countText", "columns", "rows"})
{
    // The sections hold a translated row count made when they were built, so they are rebuilt
    // before previewChanged. The picker needs no rebuild: its labels come from the catalogue as
    // they are.
    onLanguageChanged(this, [this] {
        emit languageChanged();
        emit catalogChanged();
        emit filtersChanged();
        rebuildSections();
        emit previewChanged();
    });
}

ReportsTabState::~ReportsTabState()
{
    // The section views go before the row models they show.
    m_sections.replaceAll({});
}

QString ReportsTabState::catalogErrorMessage() const
{
    return t(QStringLiteral("Không tải được danh mục báo cáo (%1)")).arg(m_catalogError);
}

QStringList ReportsTabState::reportLabels() const
{
    QStringList out;
    if (m_catalog) {
        for (const ReportInfo &r : m_catalog->reports)
            out.append(r.label);
    }
    return out;
}

int ReportsTabState::selectedIndex() const
{
    // The index runs over the same list as reportLabels(), so the two can be used together; -1
    // means no catalogue yet or a chosen key that it does not list.
    if (!m_catalog)
        return -1;
    for (int i = 0; i < m_catalog->reports.size(); ++i) {
        if (m_catalog->reports.at(i).key == m_selectedKey)
            return i;
    }
    return -1;
}

QStringList ReportsTabState::periodLabels() const
{
    return {t(QStringLiteral("Ngày")), t(QStringLiteral("Tuần")), t(QStringLiteral("Tháng")), t(QStringLiteral("Quý")),
            t(QStringLiteral("Năm"))};
}

QString ReportsTabState::fromText() const
{
    return t(QStringLiteral("Từ: %1")).arg(m_from.isValid() ? ymd(m_from) : QStringLiteral("—"));
}

QString ReportsTabState::toText() const
{
    return t(QStringLiteral("Đến: %1")).arg(m_to.isValid() ? ymd(m_to) : QStringLiteral("—"));
}

QString ReportsTabState::branchLabel() const
{
    if (!branchButtonShown())
        return {};
    if (m_allBranches)
        return t(QStringLiteral("Tất cả chi nhánh"));
    // Names are gathered in catalogue order, and ids the catalogue lacks are left out of the
    // count. One match shows its name, two show "2 chi nhánh", and none asks the user to choose.
    QStringList names;
    for (const ReportBranch &b : m_catalog->branches) {
        if (m_branchIds.contains(b.id))
            names.append(b.name);
    }
    if (names.size() == 1)
        return names.first();
    if (names.size() > 1)
        return t(QStringLiteral("%1 chi nhánh")).arg(names.size());
    return t(QStringLiteral("Chọn chi nhánh"));
}

// With at most one branch there is nothing to choose and the parameter is empty. Otherwise it is
// "all" or the chosen ids joined by commas, without unknown ids or repeats, in the order chosen:
// q1, gone, sala, q1 gives "q1,sala" when the catalogue has just sala and q1. If none remains, the
// default branch is used.
QString ReportsTabState::branchParam() const
{
    if (!m_catalog || m_catalog->branches.size() <= 1)
        return {};
    if (m_allBranches)
        return QStringLiteral("all");
    QStringList known;
    for (const ReportBranch &b : m_catalog->branches)
        known.append(b.id);
    QStringList ids;
    for (const QString &id : m_branchIds) {
        if (known.contains(id) && !ids.contains(id))
            ids.append(id);
    }
    return ids.isEmpty() ? m_catalog->defaultBranchId : ids.join(QLatin1Char(','));
}

// The order of the tests matters: a report still held wins over loading and over an error, so a
// reload keeps the old figures on screen instead of blanking them.
QString ReportsTabState::previewView() const
{
    if (m_report)
        return QStringLiteral("report");
    if (m_reportLoading)
        return QStringLiteral("loading");
    if (!m_reportError.isEmpty())
        return QStringLiteral("error");
    return QStringLiteral("empty");
}

QString ReportsTabState::reportErrorMessage() const
{
    return t(QStringLiteral("Không tải được báo cáo (%1)")).arg(m_reportError);
}

QString ReportsTabState::reportTitle() const { return m_report ? m_report->title : QString(); }

QString ReportsTabState::rangeLine() const
{
    if (!m_report)
        return {};
    QString line = t(QStringLiteral("Kỳ báo cáo: ")) + m_report->rangeLabel;
    if (!m_report->generatedAt.isEmpty()) {
        line += QStringLiteral(" · ") + t(QStringLiteral("Xuất lúc")) + QStringLiteral(": ")
            + BusinessDateTime::dateTimeSeconds(m_report->generatedAt, m_report->generatedAt);
    }
    return line;
}

QVariantList ReportsTabState::summary() const
{
    QVariantList out;
    if (m_report) {
        for (const ReportSummaryStat &s : m_report->summary)
            out.append(QVariantMap{{QStringLiteral("label"), s.label}, {QStringLiteral("value"), s.value}});
    }
    return out;
}

QVariantList ReportsTabState::exportButtons() const
{
    const auto button = [](const char *label, const char *format, const char *extension) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("format"), QString::fromUtf8(format)},
                           {QStringLiteral("extension"), QString::fromUtf8(extension)}};
    };
    // The format goes to the server, the extension names the saved file. They differ for Google
    // Sheet, which asks for "gsheet" but is saved as an xlsx file.
    return {button("In", "html", "html"), button("PDF", "pdf", "pdf"), button("Excel", "xlsx", "xlsx"),
            button("Google Sheet", "gsheet", "xlsx")};
}

int ReportsTabState::summaryColumns(double width)
{
    if (width >= 900)
        return 4;
    if (width >= 600)
        return 3;
    return 2;
}

// Takes the 10-wide gaps between the cards off before dividing: a width of 940 gives 4 columns and
// (940 - 30) / 4 = 227.5 each. A width under 10 would give a negative result, hence the floor of
// zero.
double ReportsTabState::summaryCardWidth(double width)
{
    const int n = summaryColumns(width);
    return std::max(0.0, (width - (n - 1) * 10.0) / n);
}

// --- Commands ----------------------------------------------------------------------------------------

void ReportsTabState::loadCatalog() { launch(fetchCatalog()); }

void ReportsTabState::chooseReport(const QString &key)
{
    // Choosing the current report again does nothing; reloadReport is the way to ask for it once
    // more.
    if (!m_catalog || key == m_selectedKey)
        return;
    const bool known = std::any_of(m_catalog->reports.cbegin(), m_catalog->reports.cend(),
                                   [&key](const ReportInfo &r) { return r.key == key; });
    if (!known)
        return;
    m_selectedKey = key;
    // The picker rows carry their own selected flag, so they are rebuilt for the new key before
    // the signal goes out.
    rebuildPicker();
    emit selectionChanged();
    launch(fetchReport());
}

void ReportsTabState::chooseReportAt(int index)
{
    // Guards against an index from a view that has no selection (-1) or from a longer list.
    if (m_catalog && index >= 0 && index < m_catalog->reports.size())
        chooseReport(m_catalog->reports.at(index).key);
}

void ReportsTabState::choosePeriod(int index)
{
    if (index < 0 || index >= kPeriodKeys.size())
        return;
    // A period and explicit dates replace each other in this direction: picking a period drops
    // both dates. Picking the current period again therefore still clears them and reloads.
    m_periodIndex = index;
    m_from = QDate();
    m_to = QDate();
    emit filtersChanged();
    launch(fetchReport());
}

void ReportsTabState::pickFromDate() { launch(pickDate(true)); }

void ReportsTabState::pickToDate() { launch(pickDate(false)); }

void ReportsTabState::clearDates()
{
    m_from = QDate();
    m_to = QDate();
    emit filtersChanged();
    launch(fetchReport());
}

void ReportsTabState::pickBranches()
{
    if (branchButtonShown())
        launch(chooseBranches());
}

void ReportsTabState::reloadReport() { launch(fetchReport()); }

void ReportsTabState::exportAs(const QString &format, const QString &extension)
{
    // One export at a time, and none before a report is chosen.
    if (m_selectedKey.isEmpty() || m_exporting)
        return;
    // Both ends must be set to be compared, and the same day for both is accepted. The test comes
    // before m_exporting is set, so a refusal leaves the buttons usable.
    if (m_from.isValid() && m_to.isValid() && m_from > m_to) {
        m_shell.messenger().toast(t(QStringLiteral("Ngày “Từ” phải trước hoặc bằng ngày “Đến”")), true);
        return;
    }
    // Set here, before anything is awaited: a second press finds it set.
    m_exporting = true;
    emit exportingChanged();
    launch(exportFile(format, extension));
}

// --- Work --------------------------------------------------------------------------------------------

QCoro::Task<> ReportsTabState::fetchCatalog()
{
    // The catalogue already held is not cleared here, so it stays available while a reload runs
    // and also if that reload fails.
    const auto ticket = m_catalogSlot.begin(this);
    m_catalogStatus = LoadStatus::Loading;
    m_catalogError.clear();
    emit catalogChanged();
    try {
        const Json reply = co_await m_api.getReportsCatalog();
        if (!ticket)
            co_return;
        m_catalog = ReportCatalog::fromJson(reply);
        m_catalogStatus = LoadStatus::Ready;
        // Each successful load goes back to the first report, even when another was chosen before.
        if (!m_catalog->reports.isEmpty())
            m_selectedKey = m_catalog->reports.first().key;
        // The starting branch is the catalogue's default, or its first branch when it names none.
        // An only branch is taken directly.
        const QList<ReportBranch> &branches = m_catalog->branches;
        if (branches.size() > 1)
            m_branchIds = {m_catalog->defaultBranchId.isEmpty() ? branches.first().id : m_catalog->defaultBranchId};
        else if (branches.size() == 1)
            m_branchIds = {branches.first().id};
        // Status, key and branches are all set by now, so whatever reads them on these signals
        // sees one consistent catalogue.
        rebuildPicker();
        emit catalogChanged();
        emit selectionChanged();
        emit filtersChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_catalogError = shownFailure(e.message);
        m_catalogStatus = LoadStatus::Failed;
        emit catalogChanged();
        co_return;
    }
    // Placed after the try, so the catch above deals with the catalogue request alone; fetchReport
    // records its own failure.
    if (!m_selectedKey.isEmpty())
        co_await fetchReport();
}

QCoro::Task<> ReportsTabState::fetchReport()
{
    if (m_selectedKey.isEmpty())
        co_return;
    // The choice is copied into locals before the wait, since the members may change while the
    // request runs.
    const auto ticket = m_reportSlot.begin(this);
    const QString key = m_selectedKey;
    const QString period = kPeriodKeys.value(m_periodIndex);
    const QString from = ymd(m_from);
    const QString to = ymd(m_to);
    const QString branches = branchParam();
    // Names the exact choice a report was made for. It is kept beside the report on success and
    // compared after a failure.
    const QString madeFor = QStringList{key, period, from, to, branches}.join(QChar(0x1F));
    m_reportError.clear();
    if (m_from.isValid() && m_to.isValid() && m_from > m_to) {
        // Refused here, as the server would: no request, and the last report does not stay.
        m_reportError = t(QStringLiteral("Ngày “Từ” phải trước hoặc bằng ngày “Đến”"));
        m_report.reset();
        m_reportMadeFor.clear();
        rebuildSections();
        setReportLoading(false);
        emit reportLoadFinished();
        co_return;
    }
    setReportLoading(true);
    try {
        // A year's report is thousands of rows: read into them where the reply was decoded.
        auto read = std::make_shared<ReportData>();
        // The callback holds a bare pointer; the shared pointer in this coroutine owns the object
        // it writes to.
        std::function<void(Json &&)> take = [into = read.get()](Json &&reply) { *into = ReportData::fromJson(reply); };
        auto asking = m_api.readReportPreview(key, period, from, to, branches, std::move(take));
        co_await asking;
        if (!ticket) {
            freeOffThread(std::move(read));
            co_return;
        }
        // Puts the new report in place and passes the old one to freeOffThread in one step. The
        // sections still showing at this moment hold copied cell texts, not references into the
        // old report, so it may go before they are rebuilt.
        freeOffThread(std::exchange(m_report, std::move(*read)));
        m_reportMadeFor = madeFor;
        rebuildSections();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // A failed reload of the same choice keeps the report on screen. After a change of choice
        // the old figures would stand under the wrong filters, so they are dropped: a week's
        // report stays if the week fails again, but goes if the month fails.
        m_reportError = shownFailure(e.message);
        if (m_report && m_reportMadeFor != madeFor) {
            m_report.reset();
            m_reportMadeFor.clear();
            rebuildSections();
        }
    }
    setReportLoading(false);
    emit reportLoadFinished();
}

QCoro::Task<> ReportsTabState::pickDate(bool from)
{
    const auto ticket = m_dateSlot.begin(this);
    const QDate current = from ? m_from : m_to;
    // The calendar opens on the date already set, or on today's business date when there is none.
    const QDate initial = current.isValid() ? current : BusinessDateTime::now().date();
    auto asking = pickTilloraDate(m_shell, initial, kFirstDate, kLastDate);
    const std::optional<QDate> picked = co_await asking;
    // A dismissed dialog gives no date, and the filter stays as it was.
    if (!ticket || !picked)
        co_return;
    (from ? m_from : m_to) = *picked;
    // The new date may fall on the wrong side of the other one; fetchReport tests for that and
    // shows the message.
    emit filtersChanged();
    co_await fetchReport();
}

QCoro::Task<> ReportsTabState::chooseBranches()
{
    const auto ticket = m_branchSlot.begin(this);
    // Reads m_catalog without a test, so it must be started with a catalogue loaded; pickBranches
    // asks branchButtonShown() first. The dialog works on copies, so cancelling it changes nothing
    // here.
    auto request = ReportBranchDialogState::request(m_catalog->branches, m_catalog->defaultBranchId, m_allBranches,
                                                    m_branchIds);
    auto asking = m_shell.dialogs().ask(std::move(request));
    const std::optional<QVariantMap> chosen = co_await asking;
    if (!ticket || !chosen)
        co_return;
    // The keys "all" and "ids" are those ReportBranchDialogState::confirm writes; a change there
    // must be made here too.
    m_allBranches = chosen->value(QStringLiteral("all")).toBool();
    m_branchIds = chosen->value(QStringLiteral("ids")).toStringList();
    emit filtersChanged();
    co_await fetchReport();
}

// The parameters are taken by value because the coroutine outlives the call in exportAs, whose
// arguments are references.
QCoro::Task<> ReportsTabState::exportFile(QString format, QString extension)
{
    const auto ticket = m_exportSlot.begin(this);
    // Copied before the first wait, so the file name and the request speak of the same report even
    // if the user picks another meanwhile.
    const QString key = m_selectedKey;
    const QString period = kPeriodKeys.value(m_periodIndex);
    const QString from = ymd(m_from);
    const QString to = ymd(m_to);
    const QString branches = branchParam();
    QString failure;
    try {
        auto fetching = m_api.exportReport(key, format, period, from, to, branches);
        const QByteArray bytes = co_await fetching;
        if (!ticket)
            co_return;
        // The sales_by_day report exported for Excel is named baocao_sales_by_day.xlsx.
        const QString name = QStringLiteral("baocao_") + key + QLatin1Char('.') + extension;
        auto opening = m_opener(bytes, name);
        co_await opening;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        failure = e.message;
    } catch (const MachineError &e) {
        failure = e.message;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!ticket)
        co_return;
    // The text starts null and is assigned in the catch blocks alone, so null stands for success;
    // an empty message that is not null still gives a toast.
    if (!failure.isNull())
        m_shell.messenger().toast(QStringLiteral("Không xuất được: ") + shownFailure(failure), true);
    // Reached after success and after a caught failure alike, which lets exportAs accept the next
    // press.
    m_exporting = false;
    emit exportingChanged();
    emit exportFinished();
}

// --- Layout ------------------------------------------------------------------------------------------

void ReportsTabState::setReportLoading(bool loading)
{
    // Signals even when the flag does not change. fetchReport sets the report and the error before
    // calling this, so the one signal also announces those.
    m_reportLoading = loading;
    emit previewChanged();
}

void ReportsTabState::rebuildPicker()
{
    QList<QVariantMap> rows;
    if (m_catalog) {
        // Each group's heading is followed by its reports in catalogue order. A group without
        // reports still gets a heading, and a report whose group is not listed gets no row.
        for (const ReportGroup &g : m_catalog->groups) {
            rows.append({{QStringLiteral("kind"), QStringLiteral("group")},
                         {QStringLiteral("label"), g.label.toUpper()},
                         {QStringLiteral("key"), g.key},
                         {QStringLiteral("selected"), false}});
            for (const ReportInfo &r : m_catalog->reports) {
                if (r.group != g.key)
                    continue;
                rows.append({{QStringLiteral("kind"), QStringLiteral("report")},
                             {QStringLiteral("label"), r.label},
                             {QStringLiteral("key"), r.key},
                             {QStringLiteral("selected"), r.key == m_selectedKey}});
            }
        }
    }
    m_pickerRows.replaceAll(rows);
}

void ReportsTabState::rebuildSections()
{
    // Without a report both lists stay empty, and the replacement at the end clears the view.
    std::vector<std::unique_ptr<MapRowsModel>> rowModels;
    QList<QVariantMap> sections;
    if (m_report) {
        for (const ReportSection &s : m_report->sections) {
            QVariantList columns;
            for (const ReportColumn &c : s.columns)
                columns.append(QVariantMap{{QStringLiteral("label"), c.label}, {QStringLiteral("alignRight"), c.alignRight}});
            QList<QVariantMap> rows;
            rows.reserve(s.rows.size());
            // Cells are formatted to text here, one for each column and in column order, so the
            // view matches them to the headings by position.
            for (const Json &row : s.rows) {
                QStringList cells;
                cells.reserve(s.columns.size());
                for (const ReportColumn &c : s.columns)
                    cells.append(c.cellText(row));
                rows.append({{QStringLiteral("cells"), cells}});
            }
            auto model = std::make_unique<MapRowsModel>(QList<QByteArray>{"cells"});
            model->replaceAll(std::move(rows));
            // The section carries a bare pointer to its row model. Moving the unique_ptr into the
            // list does not move the model itself, so the pointer stays good for as long as the
            // list keeps it.
            sections.append({{QStringLiteral("title"), s.title},
                             {QStringLiteral("countText"), t(QStringLiteral("%1 dòng")).arg(s.rows.size())},
                             {QStringLiteral("columns"), columns},
                             {QStringLiteral("rows"), QVariant::fromValue<QObject *>(model.get())}});
            rowModels.push_back(std::move(model));
        }
    }
    // The old row models outlive the views that showed them.
    m_sections.replaceAll(sections);
    m_sectionRows = std::move(rowModels);
}
