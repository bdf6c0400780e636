/*
 * Builds the four tab states up front as children of the panel and routes the view's calls to the
 * chosen one through the common base class. The index is the shared key: tabLabels, tab and the
 * range check in chooseTab must agree on it.
 */
#include "money_panel_state.h"

#include "cash_exceptions_tab_state.h"
#include "cash_forecast_tab_state.h"
#include "cash_overview_tab_state.h"
#include "cash_rules_tab_state.h"
#include "l10n.h"

MoneyPanelState::MoneyPanelState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent)
    : QObject(parent), m_overview(new CashOverviewTabState(api, shell, this)),
      m_forecast(new CashForecastTabState(api, shell, this)), m_exceptions(new CashExceptionsTabState(api, shell, this)),
      m_rules(new CashRulesTabState(api, shell, this))
{
    connect(L10n::instance(), &L10n::localeChanged, this, &MoneyPanelState::languageChanged);
}

MoneyPanelState::~MoneyPanelState() = default;

QStringList MoneyPanelState::tabLabels() const
{
    return {t(QStringLiteral("Tổng quan")), t(QStringLiteral("Dự báo")), t(QStringLiteral("Đối soát")),
            t(QStringLiteral("Quy tắc"))};
}

// Index 0 falls to the default branch, the overview.
CashFlowTabState *MoneyPanelState::tab(int index) const
{
    switch (index) {
    case 1:
        return m_forecast;
    case 2:
        return m_exceptions;
    case 3:
        return m_rules;
    default:
        return m_overview;
    }
}

void MoneyPanelState::shown() { tab(m_tabIndex)->shown(); }

void MoneyPanelState::chooseTab(int index)
{
    if (index < 0 || index > 3)
        return;
    if (index != m_tabIndex) {
        m_tabIndex = index;
        emit tabIndexChanged();
    }
    tab(index)->shown();
}
