#pragma once
// The live sales dashboard, the management screen's first tab: the day's figures and the revenue
// trends read together from the server and laid out display-ready. The screen's refresh counter
// drives silent reloads: each tick reloads at once when no load is in flight; ticks that arrive
// during a load are folded into one more load after it, so a burst of events costs two loads, not
// one per event. Only the newest load's reply pair is applied, and only when both replies arrived.
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiServiceManagementApi;
struct DashboardData;
struct TrendsData;

class DashboardTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the management screen")
    // "loading" (first load, nothing to show yet), "dashboard" or "error" (the first load failed).
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    // A load that shows its progress (not a silent one) is running.
    Q_PROPERTY(bool loading READ loading NOTIFY viewChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY viewChanged)
    // "Không tải được số liệu (<reason>)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)

    // Five cards: {caption, value, tone ("" | "bad" | "good")}.
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY figuresChanged)
    Q_PROPERTY(QString windowNote READ windowNote NOTIFY figuresChanged)
    // Rows {rank, title, qty, revenue}, in the server's order.
    Q_PROPERTY(MapRowsModel *topItems READ topItems CONSTANT)
    // BarDatum lists of the hour chart and of the chosen trend range.
    Q_PROPERTY(QVariantList hourBars READ hourBars NOTIFY figuresChanged)
    Q_PROPERTY(QStringList trendLabels READ trendLabels NOTIFY figuresChanged)
    Q_PROPERTY(int trendIndex READ trendIndex NOTIFY trendChanged)
    Q_PROPERTY(QVariantList trendBars READ trendBars NOTIFY trendChanged)
    Q_PROPERTY(QString trendTotal READ trendTotal NOTIFY trendChanged)
    Q_PROPERTY(QString trendSubtitle READ trendSubtitle NOTIFY trendChanged)
    Q_PROPERTY(QString trendAverage READ trendAverage NOTIFY trendChanged)
    Q_PROPERTY(QString trendHighest READ trendHighest NOTIFY trendChanged)
    // "Phương thức thanh toán  (Ca hôm nay)" or "… (Trong ngày)".
    Q_PROPERTY(QString paymentTitle READ paymentTitle NOTIFY figuresChanged)
    // Rows {label, fraction, color, valueText, muted}.
    Q_PROPERTY(QVariantList methodRows READ methodRows NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList channelRows READ channelRows NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList stationRows READ stationRows NOTIFY figuresChanged)
    // "⚠️ Cảnh báo tồn kho (<all>)" and the first 20 rows {name, stockText, critical}.
    Q_PROPERTY(QString lowStockTitle READ lowStockTitle NOTIFY figuresChanged)
    Q_PROPERTY(MapRowsModel *lowStock READ lowStock CONSTANT)
public:
    using Clock = std::function<QDateTime()>;
    explicit DashboardTabState(ApiServiceManagementApi &api, QObject *parent = nullptr);
    ~DashboardTabState() override;

    QString view() const;
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString errorMessage() const;
    QVariantList kpis() const { return m_kpis; }
    QString windowNote() const { return m_windowNote; }
    MapRowsModel *topItems() { return &m_topItems; }
    QVariantList hourBars() const { return m_hourBars; }
    QStringList trendLabels() const;
    int trendIndex() const { return m_trendIndex; }
    QVariantList trendBars() const { return m_trendBars; }
    QString trendTotal() const { return m_trendTotal; }
    QString trendSubtitle() const;
    QString trendAverage() const { return m_trendAverage; }
    QString trendHighest() const { return m_trendHighest; }
    QString paymentTitle() const { return m_paymentTitle; }
    QVariantList methodRows() const { return m_methodRows; }
    QVariantList channelRows() const { return m_channelRows; }
    QVariantList stationRows() const { return m_stationRows; }
    QString lowStockTitle() const { return m_lowStockTitle; }
    MapRowsModel *lowStock() { return &m_lowStock; }

    // The hour chart's "now" (the machine's clock unless a test sets one).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Loads started since the state was made (silent ones too), for tests.
    int loadsStarted() const { return m_loadsStarted; }
    bool hasData() const;

    // A load that shows its progress: the first one, the pull and the retry.
    Q_INVOKABLE void reload();
    // A tick of the refresh counter: a silent reload.
    void refreshTick();
    Q_INVOKABLE void chooseTrend(int index);

    // The layout rules for the tab's full width: the KPI cards per line and one card's width; whether
    // the panel pairs stand side by side.
    Q_INVOKABLE static int kpiColumns(double fullWidth);
    Q_INVOKABLE static double kpiCardWidth(double fullWidth);
    Q_INVOKABLE static bool twoColumns(double fullWidth);

signals:
    void viewChanged();
    void figuresChanged();
    void trendChanged();
    // A load ended (applied, failed or dropped for a newer one).
    void loadFinished();

private:
    QCoro::Task<> load(bool silent);
    void rebuild();
    void rebuildTrend();
    void setLoading(bool loading);

    ApiServiceManagementApi &m_api;
    RequestSlot m_loadSlot;
    Clock m_clock;
    std::unique_ptr<DashboardData> m_data;
    std::unique_ptr<TrendsData> m_trends;
    std::optional<QString> m_error;
    bool m_loading = true;
    bool m_inFlight = false;
    bool m_tickedMeanwhile = false;
    int m_loadsStarted = 0;
    int m_trendIndex = 0;

    QVariantList m_kpis;
    QString m_windowNote;
    MapRowsModel m_topItems;
    QVariantList m_hourBars;
    QVariantList m_trendBars;
    QString m_trendTotal;
    QString m_trendAverage;
    QString m_trendHighest;
    QString m_paymentTitle;
    QVariantList m_methodRows;
    QVariantList m_channelRows;
    QVariantList m_stationRows;
    QString m_lowStockTitle;
    MapRowsModel m_lowStock;
};
