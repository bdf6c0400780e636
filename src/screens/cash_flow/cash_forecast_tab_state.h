#pragma once
// The forecast tab: the shortfall warning, the daily averages, one card per horizon the server
// computed, and the monthly obligations that feed the forecast (add and edit in the obligation
// dialog, delete at once). A load reads the forecast, then the obligations; either failing fails it.
// A delete goes from the version the row was read at, under a key kept per obligation until its
// outcome is known; the tab keeps the dialog's saves whose outcome was unknown when it closed, and
// reads the obligations back after one.
#include "cash_flow_saves.h"
#include "cash_flow_tab_state.h"
#include "ui/map_rows_model.h"
#include "utils/json.h"

#include <QVariantList>

#include <optional>

class ApiServiceMoneyApi;

class CashForecastTabState : public CashFlowTabState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cash-flow panel")
    // "" when no horizon has a shortfall.
    Q_PROPERTY(QString warning READ warning NOTIFY figuresChanged)
    Q_PROPERTY(QString averageIn READ averageIn NOTIFY figuresChanged)
    Q_PROPERTY(QString averageOut READ averageOut NOTIFY figuresChanged)
    // Cards {title, projected, short, lines: [{label, value, tone, indent}]}, in the server's order.
    Q_PROPERTY(QVariantList horizons READ horizons NOTIFY figuresChanged)
    // Rows {name, subtitle, amount}.
    Q_PROPERTY(MapRowsModel *obligations READ obligations CONSTANT)
    // A delete runs: the other delete icons wait.
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
public:
    CashForecastTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent = nullptr);

    QString warning() const { return m_warning; }
    QString averageIn() const { return m_averageIn; }
    QString averageOut() const { return m_averageOut; }
    QVariantList horizons() const { return m_horizons; }
    MapRowsModel *obligations() { return &m_obligations; }
    bool deleting() const { return m_deleting; }

    Q_INVOKABLE void addObligation();
    Q_INVOKABLE void editObligation(int row);
    Q_INVOKABLE void deleteObligation(int row);

signals:
    void figuresChanged();
    void deletingChanged();
    // The dialog closed (saved or not), for tests.
    void dialogClosed();

protected:
    QCoro::Task<std::function<void()>> fetch() override;

private:
    void rebuild();
    QCoro::Task<> openDialog(std::optional<Json> obligation);
    QCoro::Task<> remove(Json obligation);

    ApiServiceMoneyApi &m_api;
    RequestSlot m_dialogSlot, m_deleteSlot;
    std::shared_ptr<CashFlowSaves::PendingSaves> m_pendingSaves = std::make_shared<CashFlowSaves::PendingSaves>();
    QHash<QString, std::shared_ptr<RequestKey>> m_deleteKeys;
    bool m_dialogOpen = false;
    bool m_deleting = false;
    Json m_forecast = Json::object();
    Json m_list = Json::array();
    QString m_warning, m_averageIn, m_averageOut;
    QVariantList m_horizons;
    MapRowsModel m_obligations;
};
