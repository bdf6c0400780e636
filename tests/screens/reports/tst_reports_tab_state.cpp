// ctest-label: integration
// The report tab's state against the sandbox, as Sala's manager: the catalogue's first report
// previewed at once, a sale at a till in "sales by item", the branch choice and what goes out as
// "branch_ids", periods and dates, a failed preview with and without a report shown, the cells by
// their column formats, and the exports (one at a time, saved under "baocao_<key>.<ext>", a file
// the system refuses to open said with where it lies).
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "report_branch_dialog_state.h"
#include "reports_tab_state.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "widgets/dialogs/tillora_date_dialog_state.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

// The query of the last preview (or export) request the sandbox received.
QUrlQuery reportsLastQuery(const QString &path = QStringLiteral("/api/reports/preview"))
{
    // With nothing logged the result is an empty query, so a test fails on a blank value instead
    // of reading the last entry of an empty list.
    const QList<Json> entries = sandbox::logged("GET", path);
    if (entries.isEmpty())
        return {};
    return QUrlQuery(textOf(entries.last(), "query"));
}

// Tests take this count before and after an action to show that it sent nothing.
int reportsRequests(const QString &path) { return int(sandbox::logged("GET", path).size()); }

// The cell texts of one section's rows.
QList<QStringList> reportsCells(ReportsTabState &tab, int section)
{
    // An index out of range gives an empty map and then a null model, so a section that does not
    // exist looks like one without rows. Tests that must tell them apart check the section count
    // as well.
    QList<QStringList> out;
    const QVariantMap row = tab.sections()->rows().value(section);
    auto *rows = qobject_cast<MapRowsModel *>(row.value(QStringLiteral("rows")).value<QObject *>());
    if (!rows)
        return out;
    for (const QVariantMap &r : rows->rows())
        out.append(r.value(QStringLiteral("cells")).toStringList());
    return out;
}

// A catalogue with two fixed reports, so that only the branches and the default branch differ
// between the cases. With no default the id goes out as an empty string.
Json reportsCatalog(const Json &branches, const QString &defaultBranch)
{
    Json c = Json::parse(R"({"groups":[{"key":"sales","label":"Bán hàng"}],
        "reports":[{"key":"sales_by_day","group":"sales","label":"Doanh thu theo ngày"},
                   {"key":"sales_by_item","group":"sales","label":"Bán hàng theo món"}]})");
    c["branches"] = branches;
    c["default_branch_id"] = sstr(defaultBranch);
    return c;
}

// Takes the place of the system's file opener: it keeps the addresses it is given and answers with
// the value set at construction.
class RecordingHandler : public DefaultHandler
{
public:
    explicit RecordingHandler(bool accept) : m_accept(accept) {}
    bool open(const QUrl &url) override
    {
        // Recorded before answering, so a refused opening would be listed too.
        opened.append(url);
        return m_accept;
    }
    QList<QUrl> opened;

private:
    bool m_accept;
};

} // namespace

// One sign-in made in initTestCase() serves the whole class, while the tab is rebuilt by opened()
// and dropped after each test. A test therefore scripts the server's replies first and calls
// opened() afterwards, because opening already sends the catalogue and preview requests.
class TestReportsTabState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<ReportsTabState> m_tab;
    // Content and file name of each export that reached the recording opener, emptied whenever
    // opened() builds a tab.
    QList<QPair<QByteArray, QString>> m_saved;

    // A tab whose exports are recorded instead of opened; its catalogue and first preview loaded.
    ReportsTabState &opened()
    {
        // Building the new tab destroys the previous one, so a reference returned by an earlier
        // call must not be used after this.
        m_saved.clear();
        m_tab = std::make_unique<ReportsTabState>(m_api->management(), *m_shell);
        // Nothing is written to disk: the opener notes the export and returns a made-up path, as
        // if the file had been saved there.
        m_tab->setFileOpener([this](QByteArray bytes, QString name) -> QCoro::Task<QString> {
            m_saved.append({bytes, name});
            co_return QStringLiteral("/tmp/") + name;
        });
        // The spy has to listen before the catalogue is asked for. The first preview starts by
        // itself once the catalogue is in and may end inside the polling loop below, where a spy
        // made later would miss it.
        QSignalSpy done(m_tab.get(), &ReportsTabState::reportLoadFinished);
        m_tab->loadCatalog();
        QDeadlineTimer deadline(15000);
        // The loop ends on success and on failure alike; qWait() keeps the event loop running so
        // that the reply can arrive.
        while (m_tab->catalogStatus() == LoadStatus::Loading && !deadline.hasExpired())
            QTest::qWait(10);
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // reference; a hang ends the whole run instead.
        if (m_tab->catalogStatus() == LoadStatus::Loading)
            qFatal("the catalogue never loaded");
        // A failed catalogue, or one without reports, starts no preview, so waiting for one would
        // run into the timeout and abort.
        if (m_tab->catalogStatus() == LoadStatus::Ready && m_tab->hasReports())
            waitForPreview(done);
        return *m_tab;
    }

    // A signal caught earlier is enough. wait() counts only new emissions, so calling it without
    // the check would time out on a preview that has already ended.
    static void waitForPreview(QSignalSpy &done)
    {
        if (done.isEmpty() && !done.wait(15000))
            qFatal("the preview never ended");
    }

    // Runs an action and returns once its preview has ended, well or badly. Use it only for
    // actions that end in reportLoadFinished: with any other it aborts the run after 15 seconds.
    void reload(const std::function<void()> &act)
    {
        // Made before the action, so that a preview which ends within the call itself is caught
        // too.
        QSignalSpy done(m_tab.get(), &ReportsTabState::reportLoadFinished);
        act();
        waitForPreview(done);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useSandboxHome();
        L10n::setLocale(QStringLiteral("vi"));
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
    }
    void init()
    {
        // The manager signs in again for each test, since one of them leaves a cashier signed in.
        // The request log is cleared after the login, so that the counts hold only what the test
        // itself causes.
        sandbox::reset();
        runTask(m_scope->auth()->login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala")));
        sandbox::clearRequests();
        // Tests compare the number of dialogs with fixed values such as 1 and 2, so earlier ones
        // must go.
        m_dialogs->asked.clear();
        m_shell->messenger().dismiss();
    }
    void cleanup()
    {
        // The handler is shared by the whole process; left in place, a recording one would take
        // the files of later tests. Cleanup runs after a failed test as well.
        m_tab.reset();
        Machine::setDefaultHandler(nullptr);
    }
    void cleanupTestCase() { releaseSignIn(); }

    // The first report of the catalogue is chosen and previewed at once, for the session's branch of
    // the two the manager works at, over today; the side list groups the reports.
    void catalogueChoosesAndPreviewsTheFirstReport()
    {
        ReportsTabState &tab = opened();
        QCOMPARE(tab.catalogStatus(), LoadStatus::Ready);
        QCOMPARE(tab.selectedKey(), QStringLiteral("sales_by_day"));
        QCOMPARE(tab.selectedIndex(), 0);
        QCOMPARE(tab.reportLabels().size(), 5);
        // Picker rows mix group headings with reports: row 0 is a heading, so the report with
        // index 0 stands in row 1.
        const QVariantMap first = tab.pickerRows()->rows().first();
        QCOMPARE(first.value(QStringLiteral("kind")).toString(), QStringLiteral("group"));
        QCOMPARE(first.value(QStringLiteral("label")).toString(), QStringLiteral("BÁN HÀNG"));
        QVERIFY(tab.pickerRows()->rows().at(1).value(QStringLiteral("selected")).toBool());
        QVERIFY(tab.branchButtonShown());
        QCOMPARE(tab.branchLabel(), QStringLiteral("Tillora Sala Thủ Đức"));

        const QUrlQuery query = reportsLastQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("sales_by_day"));
        QCOMPARE(query.queryItemValue(QStringLiteral("period")), QStringLiteral("day"));
        QCOMPARE(query.queryItemValue(QStringLiteral("branch_ids")), QStringLiteral("sala"));
        QCOMPARE(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("vi"));
        // Without dates the two keys are left out entirely, not sent with empty values.
        QVERIFY(!query.hasQueryItem(QStringLiteral("from")) && !query.hasQueryItem(QStringLiteral("to")));

        QCOMPARE(tab.previewView(), QStringLiteral("report"));
        QCOMPARE(tab.reportTitle(), QStringLiteral("Doanh thu theo ngày"));
        // Only the beginning is compared, because the export time that follows changes with each
        // run.
        QVERIFY2(tab.rangeLine().startsWith(QStringLiteral("Kỳ báo cáo: ") + BusinessDateTime::now().date().toString(QStringLiteral("dd/MM/yyyy"))
                                            + QStringLiteral(" · Xuất lúc: ")),
                 qPrintable(tab.rangeLine()));
        QCOMPARE(tab.summary().size(), 3);
        QCOMPARE(tab.sections()->count(), 1);
        // A day without sales still gives its section, with a count of zero.
        QCOMPARE(tab.sections()->rows().first().value(QStringLiteral("countText")).toString(), QStringLiteral("0 dòng"));

        // Choosing the report already shown asks nothing; another one asks at once.
        const int before = reportsRequests(QStringLiteral("/api/reports/preview"));
        tab.chooseReport(QStringLiteral("sales_by_day"));
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/preview")), before);
        // The index counts reports only, without the group headings of the picker.
        reload([&] { tab.chooseReportAt(3); });
        QCOMPARE(tab.selectedKey(), QStringLiteral("stock_on_hand"));
        QCOMPARE(reportsLastQuery().queryItemValue(QStringLiteral("type")), QStringLiteral("stock_on_hand"));
        // The stock report has rows without any sale, so here the helper must return some; the
        // section count rules out a wrong index.
        QVERIFY(tab.sections()->count() == 1 && !reportsCells(tab, 0).isEmpty());
    }

    // A sale at a till (a second app against the same server) is in today's "sales by item".
    void aSaleAtATillAppearsInSalesByItem()
    {
        ReportsTabState &tab = opened();
        reload([&] { tab.chooseReport(QStringLiteral("sales_by_item")); });
        // Empty before the sale, so the rows found later can only come from it.
        QVERIFY(reportsCells(tab, 0).isEmpty());

        // The till gets its own folder, store and connection, apart from the manager's. The scope
        // is declared after the store and the service it points to, and is therefore destroyed
        // before them.
        QTemporaryDir tillHome;
        LocalStore tillStore(tillHome.filePath(QStringLiteral("preferences.json")));
        ApiService tillApi(sandbox::baseUrl(), std::nullopt, std::nullopt);
        RootScope till(&tillApi, &tillStore);
        runTask(till.auth()->loaded());
        runTask(till.auth()->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        // The counted cash agrees with the stated sum: 2 x 500000 = 1000000. The shift is opened
        // first, then the order is made, confirmed and paid.
        runTask(tillApi.pos().openShiftCounts(true, Json{{"500000", 2}}, 1000000, QStringLiteral("morning")));
        const Json order = runTask(tillApi.pos().createOrUpdateOrder(Json::parse(R"({"table_id":"t-a5","source":"cashier",
            "items":[{"menu_item_id":"m-pho-bo","qty":2,"note":"","mods":[]},{"menu_item_id":"m-cf-sua","qty":1,"note":"","mods":[]}]})")));
        const QString orderId = textOf(order, "id");
        runTask(tillApi.pos().confirmOrderItems(orderId));
        runTask(tillApi.pos().payOrder(orderId, Json::parse(
            R"({"lines":[{"method":"cash","amount":500000,"reference":""}],"idempotency_key":"reports-sale-1"})")));
        // Name and price are read from the server's reply, so the expected row follows the
        // sandbox's menu and not a copy of it kept here.
        QString phoName;
        double phoPrice = 0;
        for (const Json &line : at(order, "items")) {
            if (textOf(line, "menu_item_id") == u"m-pho-bo") {
                phoName = textOf(line, "name");
                phoPrice = at(line, "unit_price").get<double>();
            }
        }

        // The tab follows no events: the period tab (the same one) asks again.
        reload([&] { tab.choosePeriod(0); });
        const QList<QStringList> cells = reportsCells(tab, 0);
        QCOMPARE(cells.size(), 2);
        // The amount is the unit price times the quantity of 2. It is turned into an integer
        // before printing, because QString::number() on a double keeps six digits and would write
        // 1250000 as 1.25e+06.
        QCOMPARE(cells.first(), (QStringList{phoName, QStringLiteral("2"), QString::number(qint64(phoPrice * 2))}));
        QCOMPARE(tab.sections()->rows().first().value(QStringLiteral("countText")).toString(), QStringLiteral("2 dòng"));
    }

    // What goes out as "branch_ids" and what the branch button says, by catalogue and dialog choice.
    void branchChoice_data()
    {
        // Each case pairs a catalogue and an optional dialog choice with the parameter sent and
        // the button's text. An empty label also means that the button is hidden.
        QTest::addColumn<QString>("branches");
        QTest::addColumn<QString>("defaultBranch");
        QTest::addColumn<QString>("dialog"); // "" none, "all", "none" (every box unticked), "q1"
        QTest::addColumn<QString>("param");  // "-" for left out
        QTest::addColumn<QString>("label");
        const QString two = QStringLiteral(R"([{"id":"sala","name":"Sala","code":"SALA"},{"id":"q1","name":"Quận 1","code":""}])");
        QTest::newRow("one branch: never sent") << QStringLiteral(R"([{"id":"sala","name":"Sala"}])") << QStringLiteral("sala")
                                                << QString() << QStringLiteral("-") << QString();
        QTest::newRow("no branch: never sent") << QStringLiteral("[]") << QString() << QString() << QStringLiteral("-") << QString();
        QTest::newRow("two, default") << two << QStringLiteral("q1") << QString() << QStringLiteral("q1") << QStringLiteral("Quận 1");
        QTest::newRow("two, no default: the first") << two << QString() << QString() << QStringLiteral("sala") << QStringLiteral("Sala");
        // The id has no name in the list, so the button falls back to its prompt while the id
        // still goes out.
        QTest::newRow("a default not in the list: it is still sent")
            << two << QStringLiteral("gone") << QString() << QStringLiteral("gone") << QStringLiteral("Chọn chi nhánh");
        QTest::newRow("all applied") << two << QStringLiteral("sala") << QStringLiteral("all") << QStringLiteral("all")
                                     << QStringLiteral("Tất cả chi nhánh");
        // The dialog starts with the default branch ticked, so ticking "q1" adds it to "sala";
        // with two branches chosen the button shows a count instead of a name.
        QTest::newRow("both ticked") << two << QStringLiteral("sala") << QStringLiteral("q1") << QStringLiteral("sala,q1")
                                     << QStringLiteral("2 chi nhánh");
        // Confirming with no box ticked must not send an empty list, so the choice returns to
        // "q1".
        QTest::newRow("none ticked: the default") << two << QStringLiteral("q1") << QStringLiteral("none")
                                                  << QStringLiteral("q1") << QStringLiteral("Quận 1");
    }
    void branchChoice()
    {
        QFETCH(QString, branches);
        QFETCH(QString, defaultBranch);
        QFETCH(QString, dialog);
        QFETCH(QString, param);
        QFETCH(QString, label);
        // Scripted before opened(), which asks for the catalogue at once.
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/catalog"), reportsCatalog(Json::parse(branches.toStdString()), defaultBranch));
        // The scripted branches are not the manager's: the previews' own replies do not matter here.
        sandbox::script({{"method", "GET"}, {"path", "/api/reports/preview"}, {"status", 200}, {"times", 5},
                         {"body", Json::parse(R"({"title":"T","range":{"label":"x"},"sections":[]})")}});
        ReportsTabState &tab = opened();
        if (!dialog.isEmpty()) {
            // The function runs on the dialog's state when the tab asks for it. The cast is
            // unchecked and relies on this key belonging to this dialog only.
            m_dialogs->script(ReportBranchDialogState::kKey, [dialog](DialogState &state) {
                auto &d = static_cast<ReportBranchDialogState &>(state);
                if (dialog == QLatin1String("all"))
                    d.setAll(true);
                else if (dialog == QLatin1String("none"))
                    for (const QString &id : d.ids())
                        d.setBranch(id, false);
                else
                    d.setBranch(dialog, true);
                d.confirm();
            });
            // Confirming starts a second preview, and its request is the one read below.
            reload([&] { tab.pickBranches(); });
            QCOMPARE(m_dialogs->asked.size(), 1);
        }
        // The button is there only with at least two branches to choose from, which are the cases
        // that have a label.
        QCOMPARE(tab.branchButtonShown(), label != QString());
        QCOMPARE(tab.branchLabel(), label);
        const QUrlQuery query = reportsLastQuery();
        // Presence is checked apart from the value, since a missing key and an empty one both read
        // as an empty string.
        QCOMPARE(query.hasQueryItem(QStringLiteral("branch_ids")), param != QLatin1String("-"));
        // Fully decoded, so that a comma sent as %2C still compares equal to the one in "sala,q1".
        if (param != QLatin1String("-"))
            QCOMPARE(query.queryItemValue(QStringLiteral("branch_ids"), QUrl::FullyDecoded), param);
    }

    // The period tab clears the dates; a picked date keeps the period; a cancelled pick changes
    // nothing; the picker opens on the date set (today when none) within 2020-01-01 and 2100-01-01.
    void periodsAndDates()
    {
        ReportsTabState &tab = opened();
        // Queues the dialog's reply before opening it. A date ends in a finished preview and is
        // waited for; a dismissal (an invalid answer) gives no signal, so reload() would abort on
        // it.
        const auto pick = [&](bool from, const QVariant &answer) {
            if (answer.isValid())
                m_dialogs->answer(TilloraDateDialogState::kKey, answer);
            else
                m_dialogs->dismiss(TilloraDateDialogState::kKey);
            if (answer.isValid())
                reload([&] { from ? tab.pickFromDate() : tab.pickToDate(); });
            else
                from ? tab.pickFromDate() : tab.pickToDate();
        };

        reload([&] { tab.choosePeriod(2); });
        QCOMPARE(reportsLastQuery().queryItemValue(QStringLiteral("period")), QStringLiteral("month"));
        pick(true, QDate(2026, 1, 5));
        // The dialog's state as it was when asked: no date was set yet, so it shows today and not
        // the date answered.
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("dateText")).toString(),
                 BusinessDateTime::now().date().toString(QStringLiteral("dd/MM/yyyy")));
        QUrlQuery query = reportsLastQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-01-05"));
        QCOMPARE(query.queryItemValue(QStringLiteral("period")), QStringLiteral("month"));
        // A range may be open at one end; the missing side is left out of the request.
        QVERIFY(!query.hasQueryItem(QStringLiteral("to")));
        QCOMPARE(tab.fromText(), QStringLiteral("Từ: 2026-01-05"));
        QCOMPARE(tab.toText(), QStringLiteral("Đến: —"));
        QVERIFY(tab.hasDates());

        // The picker opens on the date set; cancelling asks nothing.
        const int before = reportsRequests(QStringLiteral("/api/reports/preview"));
        pick(true, QVariant());
        // Retried because this pick was not waited for and the dialog may be asked for a little
        // later.
        QTRY_COMPARE(m_dialogs->asked.size(), 2);
        QCOMPARE(m_dialogs->asked.last().state.value(QStringLiteral("dateText")).toString(), QStringLiteral("05/01/2026"));
        // Leaves time for a request sent by mistake to reach the log before the count is compared.
        QTest::qWait(50);
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/preview")), before);
        QCOMPARE(tab.fromDate(), QDate(2026, 1, 5));

        pick(false, QDate(2026, 1, 31));
        query = reportsLastQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("to")), QStringLiteral("2026-01-31"));
        QCOMPARE(query.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-01-05"));
        QCOMPARE(tab.previewView(), QStringLiteral("report"));

        // "Từ" after "Đến": refused with its reason, nothing asked, and the January report goes.
        const int asked = reportsRequests(QStringLiteral("/api/reports/preview"));
        // The refusal is made in the tab without a request, yet it must still emit
        // reportLoadFinished, or reload() inside pick() would time out.
        pick(true, QDate(2026, 2, 10));
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/preview")), asked);
        QCOMPARE(tab.previewView(), QStringLiteral("error"));
        QCOMPARE(tab.reportErrorMessage(),
                 QStringLiteral("Không tải được báo cáo (Ngày “Từ” phải trước hoặc bằng ngày “Đến”)"));
        // The export checks the same range before it starts: exporting() is false right after the
        // call, the reason is shown as a message and no request goes out.
        tab.exportAs(QStringLiteral("xlsx"), QStringLiteral("xlsx"));
        QVERIFY(!tab.exporting());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Ngày “Từ” phải trước hoặc bằng ngày “Đến”"));
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/export")), 0);
        pick(true, QDate(2026, 1, 31)); // the same day is a range
        QCOMPARE(tab.previewView(), QStringLiteral("report"));

        // Clearing removes the dates but keeps the period, so the preview goes back to the month
        // chosen earlier.
        reload([&] { tab.clearDates(); });
        QVERIFY(!tab.hasDates());
        QVERIFY(!reportsLastQuery().hasQueryItem(QStringLiteral("from")));
        QCOMPARE(reportsLastQuery().queryItemValue(QStringLiteral("period")), QStringLiteral("month"));

        pick(true, QDate(2026, 2, 1));
        // Choosing the period already selected still asks again and drops the dates, unlike
        // choosing the report already shown.
        reload([&] { tab.choosePeriod(2); });
        QVERIFY(!tab.hasDates());
        QVERIFY(!reportsLastQuery().hasQueryItem(QStringLiteral("from")));
    }

    // The date picker keeps to its bounds.
    void datePickerBounds()
    {
        // A start date before the first allowed day is moved up to that day, here from 2019-05-01
        // to 2020-01-01.
        TilloraDateDialogState early(QDate(2019, 5, 1), ReportsTabState::kFirstDate, ReportsTabState::kLastDate);
        QCOMPARE(early.date(), QDate(2020, 1, 1));
        QVERIFY(!early.canShowPreviousMonth());
        // A day outside the bounds is ignored and the chosen date stays.
        early.chooseDay(2019, 12, 31);
        QCOMPARE(early.date(), QDate(2020, 1, 1));
        // The last allowed day is itself valid. It is the first of its month, so 2100-01-02 is
        // already out of range.
        TilloraDateDialogState late(QDate(2100, 1, 1), ReportsTabState::kFirstDate, ReportsTabState::kLastDate);
        QVERIFY(!late.canShowNextMonth());
        late.chooseDay(2100, 1, 2);
        QCOMPARE(late.date(), QDate(2100, 1, 1));
        // One month back from January 2100 is December 2099, which lies within the bounds, so its
        // days can be chosen.
        late.showPreviousMonth();
        late.chooseDay(2099, 12, 24);
        QCOMPARE(late.date(), QDate(2099, 12, 24));
    }

    // A failed first preview shows its message, and its retry loads; a failed reload keeps the
    // report shown without a message, but a failed load for other choices does not leave it under them. Cells follow their column's format.
    void previewFailuresAndCells()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/preview"), Json{{"error", "Máy chủ đang bận"}}, 0, 503);
        // The failed preview also ends in reportLoadFinished, which is why opened() returns here
        // instead of aborting.
        ReportsTabState &tab = opened();
        QCOMPARE(tab.previewView(), QStringLiteral("error"));
        QCOMPARE(tab.reportErrorMessage(), QStringLiteral("Không tải được báo cáo (Máy chủ đang bận)"));

        sandbox::scriptReply("GET", QStringLiteral("/api/reports/preview"), Json::parse(R"({
            "title": "Mẫu", "range": {"label": "01/01/2026"}, "generated_at": "2026-01-31T17:30:05Z",
            "summary": [{"label": "Doanh thu", "value": "1.000đ"}],
            "sections": [
              {"title": "A", "columns": [{"key": "d", "label": "Ngày", "format": "date"},
                                         {"key": "t", "label": "Lúc", "format": "datetime"},
                                         {"key": "h", "label": "Giờ", "format": "time"},
                                         {"key": "n", "label": "Số", "align": "right", "format": "money"},
                                         {"key": "x", "label": "Trống"}],
               "rows": [{"d": "2026-01-31", "t": "2026-01-31T17:30:05Z", "h": "2026-01-31T01:02:03Z", "n": 1500},
                        {"d": "không rõ", "t": "sai", "h": 7, "n": "1.500", "x": null}]},
              {"title": "B", "columns": [{"key": "a", "label": "A"}], "rows": []}
            ]})"));
        // The reply scripted just above covers each column format: a first row whose values fit
        // and a second whose values do not, plus a section without rows.
        reload([&] { tab.reloadReport(); });
        QCOMPARE(tab.previewView(), QStringLiteral("report"));
        // Times arrive in UTC and are shown at UTC+7, so 17:30:05 on 31 January becomes 00:30:05
        // on 1 February.
        QCOMPARE(tab.rangeLine(), QStringLiteral("Kỳ báo cáo: 01/01/2026 · Xuất lúc: 01/02/2026 00:30:05"));
        // The time column moves by the same seven hours, from 01:02:03 to 08:02:03. The number is
        // printed without grouping, and the last cell is empty because the row has no "x" key.
        QCOMPARE(reportsCells(tab, 0).at(0), (QStringList{QStringLiteral("31/01/2026"), QStringLiteral("01/02/2026 00:30:05"),
                                                          QStringLiteral("08:02:03"), QStringLiteral("1500"), QString()}));
        // Values that cannot be read in their column's format are shown as they came, so bad data
        // stays visible and does not turn into a blank or a wrong date. An explicit null gives an
        // empty cell, like a missing key.
        QCOMPARE(reportsCells(tab, 0).at(1), (QStringList{QStringLiteral("không rõ"), QStringLiteral("sai"), QStringLiteral("7"),
                                                          QStringLiteral("1.500"), QString()}));
        // Column 3 is the one sent with "align": "right".
        QCOMPARE(tab.sections()->rows().at(0).value(QStringLiteral("columns")).toList().at(3).toMap()
                     .value(QStringLiteral("alignRight")).toBool(), true);
        QCOMPARE(tab.sections()->rows().at(1).value(QStringLiteral("countText")).toString(), QStringLiteral("0 dòng"));

        sandbox::scriptReply("GET", QStringLiteral("/api/reports/preview"), Json{{"error", "Mất kết nối"}}, 0, 500);
        reload([&] { tab.reloadReport(); });
        // The choices have not changed, so the report on screen still answers them and is kept.
        QCOMPARE(tab.previewView(), QStringLiteral("report"));
        QCOMPARE(tab.reportTitle(), QStringLiteral("Mẫu"));
        QVERIFY(!tab.reportLoading());
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/preview"), Json{{"error", "Mất kết nối"}}, 0, 500);
        // The failure is scripted anew because the reload above used up the earlier one. This time
        // the period differs, so the old report would stand under a choice it does not belong to.
        reload([&] { tab.choosePeriod(1); });
        QCOMPARE(tab.previewView(), QStringLiteral("error"));
        QCOMPARE(tab.reportErrorMessage(), QStringLiteral("Không tải được báo cáo (Mất kết nối)"));
    }

    // The catalogue's failure and its retry; an account without reports gets none.
    void catalogueFailureAndNoReports()
    {
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/catalog"), Json{{"error", "Exception: Hết giờ"}}, 0, 503);
        ReportsTabState &tab = opened();
        QCOMPARE(tab.catalogStatus(), LoadStatus::Failed);
        // The leading "Exception: " of the server's text is cut off before it is shown.
        QCOMPARE(tab.catalogErrorMessage(), QStringLiteral("Không tải được danh mục báo cáo (Hết giờ)"));
        // The spy inside opened() is gone by now and did not wait for a preview, so the retry
        // needs its own. Loading the catalogue again also starts the first preview, with no
        // further call.
        QSignalSpy done(&tab, &ReportsTabState::reportLoadFinished);
        tab.loadCatalog();
        waitForPreview(done);
        QCOMPARE(tab.catalogStatus(), LoadStatus::Ready);
        QCOMPARE(tab.previewView(), QStringLiteral("report"));

        // The manager's tab is dropped before the session changes, and the log is cleared so that
        // the zero count below is about the cashier's tab alone.
        m_tab.reset();
        sandbox::clearRequests();
        runTask(m_scope->auth()->login(QStringLiteral("thungan.lan"), QStringLiteral("1357"), QStringLiteral("sala")));
        ReportsTabState &cashier = opened();
        // A catalogue without reports is a successful answer: the status is Ready and the view is
        // "empty", not "error".
        QCOMPARE(cashier.catalogStatus(), LoadStatus::Ready);
        QVERIFY(!cashier.hasReports());
        QCOMPARE(cashier.previewView(), QStringLiteral("empty"));
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/preview")), 0);
    }

    // A double press exports once; the file is named by the report and the button's extension; the
    // "Google Sheet" button asks for "gsheet" and saves a workbook.
    void exportRunsOnceAndNamesTheFile()
    {
        ReportsTabState &tab = opened();
        // The delay keeps the first export under way while the next two calls arrive. Both must be
        // ignored, including the one for another format.
        sandbox::delayRoute("GET", QStringLiteral("/api/reports/export"), 300);
        QSignalSpy finished(&tab, &ReportsTabState::exportFinished);
        tab.exportAs(QStringLiteral("gsheet"), QStringLiteral("xlsx"));
        tab.exportAs(QStringLiteral("gsheet"), QStringLiteral("xlsx"));
        tab.exportAs(QStringLiteral("pdf"), QStringLiteral("pdf"));
        QVERIFY(tab.exporting());
        QVERIFY(finished.wait(15000));
        // A second export sent by mistake would have time to end and be counted here.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!tab.exporting());
        QCOMPARE(reportsRequests(QStringLiteral("/api/reports/export")), 1);
        const QUrlQuery query = reportsLastQuery(QStringLiteral("/api/reports/export"));
        QCOMPARE(query.queryItemValue(QStringLiteral("format")), QStringLiteral("gsheet"));
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("sales_by_day"));
        QCOMPARE(query.queryItemValue(QStringLiteral("branch_ids")), QStringLiteral("sala"));
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().second, QStringLiteral("baocao_sales_by_day.xlsx"));
        // An xlsx workbook is a ZIP archive, whose content starts with "PK".
        QVERIFY(m_saved.first().first.startsWith("PK"));

        // A refused export is said with the call's own failure text.
        sandbox::scriptReply("GET", QStringLiteral("/api/reports/export"), Json{{"error", "Tài khoản không có quyền xem báo cáo"}}, 0, 403);
        tab.exportAs(QStringLiteral("pdf"), QStringLiteral("pdf"));
        // wait() looks for a new emission, so the one already recorded from the first export does
        // not satisfy it.
        QVERIFY(finished.wait(15000));
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Không xuất được: Không xuất được báo cáo"));
        QVERIFY(m_shell->messenger().isError());
        // Still one: a failed export must not reach the opener.
        QCOMPARE(m_saved.size(), 1);
    }

    // Through the kit's opener: the PDF is saved in a "tillora_" folder and handed to the system; a
    // name the system must not run is saved and not opened, and the message says where it lies.
    void exportOpensOnlyDocuments()
    {
        ReportsTabState &tab = opened();
        // Replaces the recording opener set by opened(), so this test writes files to disk.
        tab.setFileOpener(&openBytes);
        // Held here as well as by the machine, so the recorded addresses can be read after each
        // export. It accepts whatever it is given, so a refusal below cannot come from it.
        auto handler = std::make_shared<RecordingHandler>(true);
        Machine::setDefaultHandler(handler);
        QSignalSpy finished(&tab, &ReportsTabState::exportFinished);
        tab.exportAs(QStringLiteral("pdf"), QStringLiteral("pdf"));
        QVERIFY(finished.wait(15000));
        QCOMPARE(handler->opened.size(), 1);
        const QString path = handler->opened.first().toLocalFile();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("baocao_sales_by_day.pdf"));
        // The file's name stays readable because it is the folder that carries the "tillora_"
        // prefix.
        QVERIFY(QFileInfo(path).dir().dirName().startsWith(QStringLiteral("tillora_")));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));

        // The server's file under a name the system would run (the extension comes with the button).
        tab.exportAs(QStringLiteral("html"), QStringLiteral("exe"));
        QVERIFY(finished.wait(15000));
        // Still the one address from the PDF: the second file was turned away before it reached
        // the handler.
        QCOMPARE(handler->opened.size(), 1);
        const QString shown = m_shell->messenger().title();
        QVERIFY2(shown.startsWith(QStringLiteral("Không xuất được: Đã lưu file nhưng không mở được (baocao_sales_by_day.exe). File nằm ở: ")),
                 qPrintable(shown));
        // The text after the separator is the path, and the file must exist there, so the user can
        // still find an export that was not opened.
        QVERIFY(QFile::exists(shown.section(QStringLiteral("File nằm ở: "), 1)));
    }
};

QTEST_MAIN(TestReportsTabState)
#include "tst_reports_tab_state.moc"
