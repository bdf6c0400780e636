#pragma once
// The report centre's body: the server's catalogue of reports (groups, reports, branches), the chosen
// report, period, dates and branches, the preview laid out display-ready (summary cards, sections as
// tables of cell texts) and the exports opened with the system's handler. Previews are not queued:
// each trigger asks at once and only the newest reply is shown. Exports run one at a time.
#include "models/management_models.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApiServiceManagementApi;
class AppShell;

class ReportsTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the report screen")
    // The catalogue: Loading (spinner), Failed (message with retry), Ready.
    Q_PROPERTY(LoadStatus::Value catalogStatus READ catalogStatus NOTIFY catalogChanged)
    // "Không tải được danh mục báo cáo (<reason>)".
    Q_PROPERTY(QString catalogErrorMessage READ catalogErrorMessage NOTIFY catalogChanged)
    Q_PROPERTY(bool hasReports READ hasReports NOTIFY catalogChanged)
    // The side list: {kind "group"|"report", label, key, selected}, groups in capitals.
    Q_PROPERTY(MapRowsModel *pickerRows READ pickerRows CONSTANT)
    // The narrow layout's drop-down: every report's label, and the chosen one's index (-1: none).
    Q_PROPERTY(QStringList reportLabels READ reportLabels NOTIFY catalogChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged)

    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY languageChanged)
    Q_PROPERTY(int periodIndex READ periodIndex NOTIFY filtersChanged)
    // "Từ: yyyy-MM-dd" / "Đến: …", "—" for no date.
    Q_PROPERTY(QString fromText READ fromText NOTIFY filtersChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY filtersChanged)
    Q_PROPERTY(bool hasDates READ hasDates NOTIFY filtersChanged)
    // Only with two or more catalogue branches.
    Q_PROPERTY(bool branchButtonShown READ branchButtonShown NOTIFY catalogChanged)
    Q_PROPERTY(QString branchLabel READ branchLabel NOTIFY filtersChanged)

    // "loading" (nothing shown yet), "error" (nothing shown, the load failed), "empty" (no data), "report".
    Q_PROPERTY(QString previewView READ previewView NOTIFY previewChanged)
    Q_PROPERTY(bool reportLoading READ reportLoading NOTIFY previewChanged)
    // "Không tải được báo cáo (<reason>)".
    Q_PROPERTY(QString reportErrorMessage READ reportErrorMessage NOTIFY previewChanged)
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY previewChanged)
    // "Kỳ báo cáo: <label> · Xuất lúc: dd/MM/yyyy HH:mm:ss".
    Q_PROPERTY(QString rangeLine READ rangeLine NOTIFY previewChanged)
    // {label, value}.
    Q_PROPERTY(QVariantList summary READ summary NOTIFY previewChanged)
    // {title, countText, columns [{label, alignRight}], rows (a model of {cells})}.
    Q_PROPERTY(MapRowsModel *sections READ sections CONSTANT)

    // The four export buttons {label, format, extension}, labels as written.
    Q_PROPERTY(QVariantList exportButtons READ exportButtons CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    // Saves the bytes under the name and opens them; gives the path, throws with the text to show.
    using FileOpener = std::function<QCoro::Task<QString>(QByteArray, QString)>;
    static const QStringList kPeriodKeys;
    static inline const QDate kFirstDate{2020, 1, 1};
    static inline const QDate kLastDate{2100, 1, 1};

    ReportsTabState(ApiServiceManagementApi &api, AppShell &shell, QObject *parent = nullptr);
    ~ReportsTabState() override;

    LoadStatus::Value catalogStatus() const { return m_catalogStatus; }
    QString catalogErrorMessage() const;
    bool hasReports() const { return m_catalog && !m_catalog->reports.isEmpty(); }
    MapRowsModel *pickerRows() { return &m_pickerRows; }
    QStringList reportLabels() const;
    int selectedIndex() const;
    QString selectedKey() const { return m_selectedKey; }
    QStringList periodLabels() const;
    int periodIndex() const { return m_periodIndex; }
    QString fromText() const;
    QString toText() const;
    bool hasDates() const { return m_from.isValid() || m_to.isValid(); }
    bool branchButtonShown() const { return m_catalog && m_catalog->branches.size() > 1; }
    QString branchLabel() const;
    QString previewView() const;
    bool reportLoading() const { return m_reportLoading; }
    QString reportErrorMessage() const;
    QString reportTitle() const;
    QString rangeLine() const;
    QVariantList summary() const;
    MapRowsModel *sections() { return &m_sections; }
    QVariantList exportButtons() const;
    bool exporting() const { return m_exporting; }

    // What goes out as "branch_ids" ("" leaves it out).
    QString branchParam() const;
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    bool allBranches() const { return m_allBranches; }
    QStringList selectedBranchIds() const { return m_branchIds; }
    const std::optional<ReportCatalog> &catalog() const { return m_catalog; }
    const std::optional<ReportData> &report() const { return m_report; }
    // Tests put a fake in place of saving and opening with the system's handler.
    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }

    // Once when the tab opens, and the catalogue error's retry.
    Q_INVOKABLE void loadCatalog();
    Q_INVOKABLE void chooseReport(const QString &key);
    Q_INVOKABLE void chooseReportAt(int index);
    Q_INVOKABLE void choosePeriod(int index);
    Q_INVOKABLE void pickFromDate();
    Q_INVOKABLE void pickToDate();
    Q_INVOKABLE void clearDates();
    Q_INVOKABLE void pickBranches();
    // The preview error's retry.
    Q_INVOKABLE void reloadReport();
    Q_INVOKABLE void exportAs(const QString &format, const QString &extension);

    // Layout rules: summary cards per row for the available width, and one card's width.
    Q_INVOKABLE static int summaryColumns(double width);
    Q_INVOKABLE static double summaryCardWidth(double width);

signals:
    void catalogChanged();
    void selectionChanged();
    void filtersChanged();
    void previewChanged();
    void exportingChanged();
    void languageChanged();
    // A preview load ended (shown, failed or dropped for a newer one); an export ended.
    void reportLoadFinished();
    void exportFinished();

private:
    QCoro::Task<> fetchCatalog();
    QCoro::Task<> fetchReport();
    QCoro::Task<> pickDate(bool from);
    QCoro::Task<> chooseBranches();
    QCoro::Task<> exportFile(QString format, QString extension);
    void rebuildPicker();
    void rebuildSections();
    void setReportLoading(bool loading);

    ApiServiceManagementApi &m_api;
    AppShell &m_shell;
    FileOpener m_opener;
    RequestSlot m_catalogSlot, m_reportSlot, m_dateSlot, m_branchSlot, m_exportSlot;

    std::optional<ReportCatalog> m_catalog;
    LoadStatus::Value m_catalogStatus = LoadStatus::Loading;
    QString m_catalogError;
    QString m_selectedKey;
    int m_periodIndex = 0;
    QDate m_from;
    QDate m_to;
    bool m_allBranches = false;
    QStringList m_branchIds;
    std::optional<ReportData> m_report;
    bool m_reportLoading = false;
    QString m_reportError;
    // The choices the shown report was made for: a failed load under other choices drops it, so no
    // report stands under dates it was not made for.
    QString m_reportMadeFor;
    bool m_exporting = false;

    MapRowsModel m_pickerRows;
    MapRowsModel m_sections;
    std::vector<std::unique_ptr<MapRowsModel>> m_sectionRows;
};
