#pragma once
// The classification rules tab: the keyword rules, added and edited in the rule dialog, deleted at
// once, and the reclassification of the transactions already recorded. One delete and one
// reclassification at a time. Each write goes under its press's key until its outcome is known (a
// delete per rule, from the version the row was read at); the tab keeps the dialogs' saves whose
// outcome was unknown when they closed, and reads the rules back after one.
#include "cash_flow_saves.h"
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
    QCoro::Task<> remove(Json rule);
    QCoro::Task<> runReclassify();

    ApiServiceMoneyApi &m_api;
    RequestSlot m_dialogSlot, m_deleteSlot, m_reclassifySlot;
    std::shared_ptr<CashFlowSaves::PendingSaves> m_pendingSaves = std::make_shared<CashFlowSaves::PendingSaves>();
    QHash<QString, std::shared_ptr<RequestKey>> m_deleteKeys;
    std::shared_ptr<RequestKey> m_reclassifyKey = std::make_shared<RequestKey>(QStringLiteral("mrc_"));
    bool m_dialogOpen = false;
    bool m_deleting = false;
    bool m_reclassifying = false;
    Json m_list = Json::array();
    MapRowsModel m_rules;
};
