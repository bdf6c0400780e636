#pragma once
// The classification rules tab: the keyword rules, added and edited in the rule dialog, deleted at
// once, and the reclassification of the transactions already recorded. One delete and one
// reclassification at a time.
#include "cash_flow_tab_state.h"
#include "ui/map_rows_model.h"
#include "utils/json.h"

#include <optional>

class ApiServiceMoneyApi;

class CashRulesTabState : public CashFlowTabState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cash-flow panel")
    // Rows {title, meta}.
    Q_PROPERTY(MapRowsModel *rules READ rules CONSTANT)
    Q_PROPERTY(bool deleting READ deleting NOTIFY busyChanged)
    Q_PROPERTY(bool reclassifying READ reclassifying NOTIFY busyChanged)
public:
    CashRulesTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent = nullptr);

    MapRowsModel *rules() { return &m_rules; }
    bool deleting() const { return m_deleting; }
    bool reclassifying() const { return m_reclassifying; }

    Q_INVOKABLE void addRule();
    Q_INVOKABLE void editRule(int row);
    Q_INVOKABLE void deleteRule(int row);
    Q_INVOKABLE void reclassify();

signals:
    void busyChanged();
    void dialogClosed();
    void reclassified();

protected:
    QCoro::Task<std::function<void()>> fetch() override;

private:
    void rebuild();
    QCoro::Task<> openDialog(std::optional<Json> rule);
    QCoro::Task<> remove(QString id);
    QCoro::Task<> runReclassify();

    ApiServiceMoneyApi &m_api;
    RequestSlot m_dialogSlot, m_deleteSlot, m_reclassifySlot;
    bool m_dialogOpen = false;
    bool m_deleting = false;
    bool m_reclassifying = false;
    Json m_list = Json::array();
    MapRowsModel m_rules;
};
