// The report centre (key "reports", pushed by the management screen's "Báo cáo").
// Screenshots, signed in as Sala's manager: the first report's preview over a busy week (the server's
// reply scripted, so every part shows); "live" the sandbox's own figures of today; "error" the
// catalogue refused. Narrow: scripts/shot reports OUT.png 800x700.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "report_branch_dialog_state.h"
#include "reports_screen_state.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

#include <QDate>

namespace {

// Builds the scripted reply of the preview request. Titles, columns and summary are fixed text,
// while the dates are worked out from the current day, so the week shown ends today whenever the
// shot is taken.
QByteArray busyWeek()
{
    const QDate today = QDate::currentDate();
    Json report = Json::parse(R"({
      "key": "sales_by_day", "title": "Doanh thu theo ngày",
      "summary": [{"label": "Doanh thu", "value": "96.420.000đ"}, {"label": "Số hóa đơn", "value": "741"},
                  {"label": "TB/hóa đơn", "value": "130.121đ"}, {"label": "Hóa đơn hoàn", "value": "3"}],
      "sections": [
        {"title": "Theo ngày",
         "columns": [{"key": "date", "label": "Ngày", "align": "left", "format": "date"},
                     {"key": "bills", "label": "Số hóa đơn", "align": "right", "format": "int"},
                     {"key": "revenue", "label": "Doanh thu", "align": "right", "format": "money"},
                     {"key": "first", "label": "Hóa đơn đầu", "align": "left", "format": "time"}],
         "rows": []},
        {"title": "Hóa đơn hoàn trong kỳ",
         "columns": [{"key": "at", "label": "Thời gian", "align": "left", "format": "datetime"},
                     {"key": "amount", "label": "Số tiền", "align": "right", "format": "money"}],
         "rows": []}
      ]
    })");
    // These feed the daily rows and must agree with the typed summary above: the revenues add up
    // to 96420000 and the bills to 741, and 96420000 / 741 is 130121 after dropping the fraction,
    // the average shown.
    const int revenue[] = {12850000, 14120000, 13400000, 15930000, 11280000, 16540000, 12300000};
    const int bills[] = {98, 107, 102, 121, 87, 126, 100};
    // A reference into the report, so the rows pushed below land in its first section; the second
    // section keeps its empty list.
    Json &rows = report["sections"][0]["rows"];
    for (int i = 0; i < 7; ++i) {
        // Oldest day first: i = 0 is six days ago and i = 6 is today.
        const QDate day = today.addDays(i - 6);
        Json row = Json::object();
        row["date"] = sstr(day.toString(QStringLiteral("yyyy-MM-dd")));
        row["bills"] = bills[i];
        row["revenue"] = revenue[i];
        // The clock time is built as UTC and moved back seven hours, which gives the UTC instant
        // of that time at UTC+7: 06:41 becomes 23:41Z of the day before. The minute grows with i,
        // from 41 to 47, so each row differs.
        row["first"] = sstr(QDateTime(day, QTime(6, 41 + i), Qt::UTC).addSecs(-7 * 3600).toString(Qt::ISODate));
        rows.push_back(row);
    }
    // The label covers the same seven days as the rows, so both use the offset of six days.
    report["range"] = Json{{"label", sstr(today.addDays(-6).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ")
                                          + today.toString(QStringLiteral("dd/MM/yyyy")))}};
    report["generated_at"] = sstr(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return QByteArray::fromStdString(report.dump());
}

// Waits for the stored session to load, signs in, then scripts at most one reply. The "live"
// variant matches neither branch below, so its requests are left unscripted.
QCoro::Task<> prepareReportsShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // Read before signing in and set again afterwards, so the shot keeps its language whatever the
    // sign-in does to the locale.
    const QString language = L10n::locale();
    auto manager = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await manager;
    L10n::setLocale(language);
    if (shot.variant == QLatin1String("error")) {
        auto refused = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/reports/catalog"), 503,
                                        QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})"));
        co_await refused;
    } else if (shot.variant.isEmpty()) {
        // The default shot has an empty variant; the catalogue is not scripted here, just the
        // preview.
        auto scripted = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/reports/preview"), 200, busyWeek());
        co_await scripted;
    }
}

const ScreenRegistration reportsRegistration({
    .key = QStringLiteral("reports"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Reports/ReportsScreen.qml")),
    .blackBoxTag = QStringLiteral("reports"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // The bar is made for this screen and handed to the state, whose constructor takes it over
        // as its child.
        auto *topBar = TilloraModuleTopBarState::forScreen(context);
        return new ReportsScreenState(context.api().management(), context.shell(), topBar);
    },
    .shotVariants = {QStringLiteral("live"), QStringLiteral("error")},
    .prepareShot = prepareReportsShot,
    .shotSize = QSize(1366, 768),
});

// The branch dialog with Sala chosen of two branches.
const ScreenRegistration reportBranchesRegistration({
    .key = ReportBranchDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Reports/ReportBranchDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // With "all" off and just sala in the ids, the first row shows ticked, the second
        // unticked, and both can be changed.
        QList<ReportBranch> branches;
        branches.append({QStringLiteral("sala"), QStringLiteral("Tillora Sala Thủ Đức"), QStringLiteral("SALA")});
        branches.append({QStringLiteral("q1"), QStringLiteral("Tillora Quận 1"), QStringLiteral("Q1")});
        return new ReportBranchDialogState(branches, QStringLiteral("sala"), false, {QStringLiteral("sala")});
    },
});

} // namespace
