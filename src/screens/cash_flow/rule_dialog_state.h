#pragma once
// The rule dialog: keyword, category, direction and cost centre; it saves as
// cash_record_dialog_state.h says. A stored direction other than "", "in" and "out" is kept and sent
// back unless a choice is made.
#include "cash_record_dialog_state.h"

#include <QVariantList>

class RuleDialogState : public CashRecordDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString costCenter READ costCenter WRITE setCostCenter NOTIFY costCenterChanged)
    // {key, label}: "Mọi chiều" (""), "Chỉ tiền ra" ("out"), "Chỉ tiền vào" ("in").
    Q_PROPERTY(QVariantList directionChoices READ directionChoices CONSTANT)
    Q_PROPERTY(QString direction READ direction NOTIFY directionChanged)
    // The chosen row; -1 for a stored value none of the choices holds.
    Q_PROPERTY(int directionIndex READ directionIndex NOTIFY directionChanged)
public:
    static constexpr QLatin1String kKey{"cash-flow/rule"};

    // `pending`: the tab's saves not settled yet (none: the dialog keeps its own).
    RuleDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                    std::shared_ptr<CashFlowSaves::PendingSaves> pending = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                       std::shared_ptr<CashFlowSaves::PendingSaves> pending = {});

    QString title() const override;
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &v);
    QString category() const { return m_category; }
    void setCategory(const QString &v);
    QString costCenter() const { return m_costCenter; }
    void setCostCenter(const QString &v);
    QVariantList directionChoices() const;
    QString direction() const { return m_direction; }
    int directionIndex() const;

    // A row of the choices; any other row (a cleared choice) is "".
    Q_INVOKABLE void chooseDirection(int row);

signals:
    void patternChanged();
    void categoryChanged();
    void costCenterChanged();
    void directionChanged();

protected:
    void fill(const Json &rule) override;
    Json form() const override;
    void setForm(const Json &form) override;
    // None when the keyword is blank.
    std::optional<Json> fields() const override;
    Words words() const override;

private:
    QString m_pattern, m_category, m_costCenter, m_direction;
};
