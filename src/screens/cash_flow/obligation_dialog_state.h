#pragma once
// The obligation dialog: name, monthly amount, category and the day of the month. Ends with true
// once saved; "Hủy" ends it with nothing, also while a save runs (the save still reaches the server).
// A create carries its press's request key, kept for every retry while the outcome is unknown, so a
// lost reply pressed again makes one obligation. An edit carries the version it was read at: another
// person's save in between is not overwritten.
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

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

    ObligationDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> obligation);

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
    // "Lưu".
    Q_INVOKABLE void confirm() override;

signals:
    void nameChanged();
    void amountChanged();
    void categoryChanged();
    void dayChanged();
    void savingChanged();

private:
    QCoro::Task<> save(Json body);
    void fill(const Json &obligation);
    Json form() const;
    void takeCurrent(const Json &current);

    ApiServiceMoneyApi &m_api;
    AppShell &m_shell;
    std::optional<Json> m_obligation;
    Json m_base; // the fields as read, to tell this person's edits from another's
    RequestSlot m_saveSlot;
    RequestKey m_key{QStringLiteral("ob_")};
    QString m_name, m_amount, m_category;
    int m_day = 1;
    bool m_saving = false;
};
