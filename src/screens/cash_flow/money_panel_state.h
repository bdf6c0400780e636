#pragma once
// The cash-flow panel, the page of the management screen's "Dòng tiền" tab: four tabs kept alive
// for as long as the management screen stays open ("Tổng quan", "Dự báo", "Đối soát", "Quy tắc").
// Each tab loads when it is first shown; the panel follows no real-time event.
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ApiServiceMoneyApi;
class AppShell;
class CashExceptionsTabState;
class CashFlowTabState;
class CashForecastTabState;
class CashOverviewTabState;
class CashRulesTabState;

class MoneyPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the management screen's registration")
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY languageChanged)
    Q_PROPERTY(CashOverviewTabState *overview READ overview CONSTANT)
    Q_PROPERTY(CashForecastTabState *forecast READ forecast CONSTANT)
    Q_PROPERTY(CashExceptionsTabState *exceptions READ exceptions CONSTANT)
    Q_PROPERTY(CashRulesTabState *rules READ rules CONSTANT)
public:
    MoneyPanelState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent = nullptr);
    ~MoneyPanelState() override;

    int tabIndex() const { return m_tabIndex; }
    QStringList tabLabels() const;
    CashOverviewTabState *overview() const { return m_overview; }
    CashForecastTabState *forecast() const { return m_forecast; }
    CashExceptionsTabState *exceptions() const { return m_exceptions; }
    CashRulesTabState *rules() const { return m_rules; }

    // The panel came into view: the chosen tab's first load.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void chooseTab(int index);

signals:
    void tabIndexChanged();
    void languageChanged();

private:
    CashFlowTabState *tab(int index) const;

    CashOverviewTabState *m_overview;
    CashForecastTabState *m_forecast;
    CashExceptionsTabState *m_exceptions;
    CashRulesTabState *m_rules;
    int m_tabIndex = 0;
};
