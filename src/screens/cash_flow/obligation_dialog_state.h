#pragma once
// The obligation dialog: name, monthly amount, category and the day of the month; it saves as
// cash_record_dialog_state.h says.
#include "cash_record_dialog_state.h"

class ObligationDialogState : public CashRecordDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    // 1..31.
    Q_PROPERTY(int day READ day WRITE setDay NOTIFY dayChanged)
public:
    static constexpr QLatin1String kKey{"cash-flow/obligation"};

    // `pending`: the tab's saves not settled yet (none: the dialog keeps its own).
    ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                          std::shared_ptr<CashFlowSaves::PendingSaves> pending = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                       std::shared_ptr<CashFlowSaves::PendingSaves> pending = {});

    QString title() const override;
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString amount() const { return m_amount; }
    void setAmount(const QString &v);
    QString category() const { return m_category; }
    void setCategory(const QString &v);
    int day() const { return m_day; }
    // A cleared choice (0 or below) counts as 1.
    void setDay(int day);

signals:
    void nameChanged();
    void amountChanged();
    void categoryChanged();
    void dayChanged();

protected:
    void fill(const Json &obligation) override;
    Json form() const override;
    void setForm(const Json &form) override;
    std::optional<Json> fields() const override;
    Words words() const override;

private:
    QString m_name, m_amount, m_category;
    int m_day = 1;
};
