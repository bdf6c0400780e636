#pragma once
// The obligation dialog: name, monthly amount, category and the day of the month. Ends with true
// once saved; "Hủy" ends it with nothing, also while a save runs (the save still reaches the server).
// Saves go as cash_flow_saves.h says: under the press's key, an earlier press whose reply was lost
// settled first, so a lost reply pressed again (corrected or not) leaves one obligation holding the
// correction. An edit carries the version it was read at: after another person's save the dialog
// takes in what they changed where this person changed nothing and names what both changed.
#include "cash_flow_saves.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceMoneyApi;
class AppShell;

class ObligationDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    // 1..31.
    Q_PROPERTY(int day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    static constexpr QLatin1String kKey{"cash-flow/obligation"};

    // `pending`: the tab's saves not settled yet (none: the dialog keeps its own).
    ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                          std::shared_ptr<CashFlowSaves::PendingSaves> pending = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation,
                                       std::shared_ptr<CashFlowSaves::PendingSaves> pending = {});

    QString title() const;
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString amount() const { return m_amount; }
    void setAmount(const QString &v);
    QString category() const { return m_category; }
    void setCategory(const QString &v);
    int day() const { return m_day; }
    // A cleared choice (0 or below) counts as 1.
    void setDay(int day);
    bool saving() const { return m_saving; }

    // The save body, keys in the server's order; none (and the refusal shown) when the input is refused.
    std::optional<Json> body() const;
    // The obligation being edited, with the version the next save carries (none for a new one).
    const std::optional<Json> &obligation() const { return m_obligation; }
    // "Lưu".
    Q_INVOKABLE void confirm() override;

signals:
    void nameChanged();
    void amountChanged();
    void categoryChanged();
    void dayChanged();
    void savingChanged();

private:
    QCoro::Task<> save(Json fields);
    void fill(const Json &obligation);
    void setForm(const Json &form);
    Json form() const;
    std::optional<Json> fields() const;
    void takeCurrent(const Json &current);

    ApiServiceMoneyApi &m_api;
    AppShell &m_shell;
    std::optional<Json> m_obligation;
    Json m_base; // the fields as read, to tell this person's edits from another's
    RequestSlot m_saveSlot;
    std::shared_ptr<CashFlowSaves::PendingSaves> m_pending;
    QString m_slot;
    std::shared_ptr<RequestKey> m_key;
    QString m_name, m_amount, m_category;
    int m_day = 1;
    bool m_saving = false;
};
