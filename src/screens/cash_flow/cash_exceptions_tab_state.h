#pragma once
// The reconciliation tab: the provider transactions the server did not reconcile on its own, each
// ignorable at once, under a key kept per transaction until the outcome is known. One ignore at a
// time; the list reloads after one (and after a lost reply, to show what the server holds).
#include "cash_flow_tab_state.h"
#include "ui/map_rows_model.h"
#include "utils/json.h"

#include <QHash>

#include <memory>

class ApiServiceMoneyApi;
class RequestKey;

class CashExceptionsTabState : public CashFlowTabState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cash-flow panel")
    // Rows {chip, tone, amount, contentText, contentMissing, meta}.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool ignoring READ ignoring NOTIFY ignoringChanged)
public:
    CashExceptionsTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent = nullptr);

    MapRowsModel *rows() { return &m_rows; }
    bool ignoring() const { return m_ignoring; }

    Q_INVOKABLE void ignore(int row);

signals:
    void ignoringChanged();

protected:
    QCoro::Task<std::function<void()>> fetch() override;

private:
    void rebuild();
    QCoro::Task<> resolve(QString id);

    ApiServiceMoneyApi &m_api;
    RequestSlot m_ignoreSlot;
    QHash<QString, std::shared_ptr<RequestKey>> m_ignoreKeys;
    bool m_ignoring = false;
    Json m_list = Json::array();
    Json m_legend = Json::object();
    MapRowsModel m_rows;
};
