#pragma once
// The rule dialog: keyword, category, direction and cost centre. Ends with true once saved; "Hủy"
// ends it with nothing, also while a save runs. Saves go as cash_flow_saves.h says: under the press's
// key, an earlier press whose reply was lost settled first. An edit carries the version it was read
// at: after another person's save the dialog takes in what they changed where this person changed
// nothing, keeps what this person typed and names what both changed.
// A stored direction other than "", "in" and "out" is kept and sent back unless a choice is made.
#include "cash_flow_saves.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceMoneyApi;
class AppShell;

class RuleDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString costCenter READ costCenter WRITE setCostCenter NOTIFY costCenterChanged)
    // {key, label}: "Mọi chiều" (""), "Chỉ tiền ra" ("out"), "Chỉ tiền vào" ("in").
    Q_PROPERTY(QVariantList directionChoices READ directionChoices CONSTANT)
    Q_PROPERTY(QString direction READ direction NOTIFY directionChanged)
    // The chosen row; -1 for a stored value none of the choices holds.
    Q_PROPERTY(int directionIndex READ directionIndex NOTIFY directionChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    static constexpr QLatin1String kKey{"cash-flow/rule"};

    // `pending`: the tab's saves not settled yet (none: the dialog keeps its own).
    RuleDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                    std::shared_ptr<CashFlowSaves::PendingSaves> pending = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> rule,
                                       std::shared_ptr<CashFlowSaves::PendingSaves> pending = {});

    QString title() const;
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &v);
    QString category() const { return m_category; }
    void setCategory(const QString &v);
    QString costCenter() const { return m_costCenter; }
    void setCostCenter(const QString &v);
    QVariantList directionChoices() const;
    QString direction() const { return m_direction; }
    int directionIndex() const;
    bool saving() const { return m_saving; }

    // A row of the choices; any other row (a cleared choice) is "".
    Q_INVOKABLE void chooseDirection(int row);
    // The save body, keys in the server's order; none when the keyword is blank.
    std::optional<Json> body() const;
    // The rule being edited, with the version the next save carries (none for a new rule).
    const std::optional<Json> &rule() const { return m_rule; }
    Q_INVOKABLE void confirm() override;

signals:
    void patternChanged();
    void categoryChanged();
    void costCenterChanged();
    void directionChanged();
    void savingChanged();

private:
    QCoro::Task<> save(Json fields);
    void fill(const Json &rule);
    void setForm(const Json &form);
    Json form() const;
    std::optional<Json> fields() const;
    void takeCurrent(const Json &current);

    ApiServiceMoneyApi &m_api;
    AppShell &m_shell;
    std::optional<Json> m_rule;
    Json m_base; // the fields as read, to tell this person's edits from another's
    RequestSlot m_saveSlot;
    std::shared_ptr<CashFlowSaves::PendingSaves> m_pending;
    QString m_slot;
    std::shared_ptr<RequestKey> m_key;
    QString m_pattern, m_category, m_costCenter, m_direction;
    bool m_saving = false;
};
