#pragma once
// The overview tab: the period choice (today, 7 days, 30 days), the KPI tiles, the money by account
// and the spending by category, as the server computed them for the period.
#include "cash_flow_tab_state.h"
#include "ui/map_rows_model.h"
#include "utils/json.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <functional>

class ApiServiceMoneyApi;

class CashOverviewTabState : public CashFlowTabState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cash-flow panel")
    Q_PROPERTY(int period READ period NOTIFY periodChanged)
    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY figuresChanged)
    // Six tiles {key, label, value, tone, icon}; tone "in", "out", "amber", "teal".
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY figuresChanged)
    Q_PROPERTY(QString accountsTitle READ accountsTitle NOTIFY figuresChanged)
    // Rows {label, amount, incoming}.
    Q_PROPERTY(MapRowsModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(QString categoriesTitle READ categoriesTitle NOTIFY figuresChanged)
    // Rows {label, value, maximum, valueText}.
    Q_PROPERTY(MapRowsModel *categories READ categories CONSTANT)
    Q_PROPERTY(bool bankNote READ bankNote NOTIFY figuresChanged)
public:
    using Clock = std::function<QDateTime()>;
    CashOverviewTabState(ApiServiceMoneyApi &api, AppShell &shell, QObject *parent = nullptr);

    int period() const { return m_period; }
    QStringList periodLabels() const;
    QVariantList tiles() const { return m_tiles; }
    QString accountsTitle() const;
    MapRowsModel *accounts() { return &m_accounts; }
    QString categoriesTitle() const;
    MapRowsModel *categories() { return &m_categories; }
    bool bankNote() const;

    // Any choice, the current one included, reloads.
    Q_INVOKABLE void choosePeriod(int period);
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    void periodChanged();
    void figuresChanged();

protected:
    QCoro::Task<std::function<void()>> fetch() override;

private:
    void rebuild();
    QString withPeriod(const QString &label) const;

    ApiServiceMoneyApi &m_api;
    Clock m_clock;
    int m_period = 0;
    Json m_summary = Json::object();
    QVariantList m_tiles;
    MapRowsModel m_accounts;
    MapRowsModel m_categories;
};
