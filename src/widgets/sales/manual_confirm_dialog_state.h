#pragma once
// Confirming a bank transfer by hand: the guest says the money was sent but no bill claimed it. The
// dialog lists the recent unmatched or underpaid transfers, preselects the first of exactly the amount
// due, takes a reason and the cashier's own PIN, and ends with the confirmation. It sends nothing: the
// checkout turns the result into a bank payment line and sends the PIN as its security PIN.
//
//     auto asked = showManualConfirmDialog(m_shell, pendingAmount, m_api.printing());
//     const std::optional<ManualConfirmResult> confirmed = co_await asked;
//     if (!ticket || !confirmed) co_return;
#include "ui/dialog_host.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class AppShell;
class ApiServicePrintingApi;

struct ManualConfirmResult {
    std::optional<QString> transactionId; // none when no transaction was chosen
    QString paymentReference;             // "bank_tx:<provider>:<id>", "" when none was chosen
    QString confirmReason;                // trimmed; the default text when none was typed
    QString confirmPin;                   // trimmed, never empty
    bool operator==(const ManualConfirmResult &) const = default;
};
Q_DECLARE_METATYPE(ManualConfirmResult)

// The transfer's amount: a number as it is, else its text parsed as a number, else 0.
double manualConfirmAmount(const Json &transaction);
// "HH:mm d/M" ("HH:mm M月d日" in Chinese) of `created_at` on this machine's clock; "" when unreadable.
QString manualConfirmTime(const Json &transaction);

// The transfers the server listed, in its order.
class BankTransactionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its dialog state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { AmountTextRole = Qt::UserRole + 1, ExactRole, ProviderRole, TimeTextRole, ContentRole, ChosenRole };
    Q_ENUM(Role)

    BankTransactionListModel(qint64 amountDue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    void replaceAll(QList<Json> rows, std::optional<QString> chosen);
    void setChosen(std::optional<QString> chosen);
    // The time texts follow the language.
    void refreshTexts();
    const Json &at(int row) const { return m_rows.at(row); }
    const QList<Json> &rows() const { return m_rows; }

signals:
    void countChanged();

private:
    qint64 m_amountDue;
    QList<Json> m_rows;
    std::optional<QString> m_chosen;
};

class ManualConfirmDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // "Không tải được: <error>", "" when the last load did not fail.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY textsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY textsChanged)
    Q_PROPERTY(BankTransactionListModel *transactions READ transactions CONSTANT)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY choiceChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    // How many digits are keyed (the digits stay in the state).
    Q_PROPERTY(int pinLength READ pinLength NOTIFY pinLengthChanged)
public:
    static constexpr QLatin1String kKey{"sales/manual-confirm"};

    // Starts loading the transfers at once.
    ManualConfirmDialogState(qint64 amountDue, ApiServicePrintingApi &api, AppShell &shell, QObject *parent = nullptr);
    static DialogRequest<ManualConfirmResult> request(qint64 amountDue, ApiServicePrintingApi &api, AppShell &shell);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const;
    QString headerText() const;
    QString confirmText() const;
    BankTransactionListModel *transactions() { return &m_rows; }
    bool hasChoice() const { return m_chosen.has_value(); }
    std::optional<QString> chosenId() const { return m_chosen; }
    QString reason() const { return m_reason; }
    void setReason(const QString &text);
    int pinLength() const { return int(m_pin.size()); }

    Q_INVOKABLE void reload();
    // Chooses the row's transfer; the chosen one again chooses none.
    Q_INVOKABLE void choose(int row);
    // The PIN field's text changed (kept to its digits, at most eight).
    Q_INVOKABLE void editPin(const QString &text);
    // "Xác nhận đã thu": needs a transfer or a reason, and a PIN; ends with the ManualConfirmResult.
    void confirm() override;

signals:
    void statusChanged();
    void errorTextChanged();
    void textsChanged();
    void choiceChanged();
    void reasonChanged();
    void pinLengthChanged();

private:
    QCoro::Task<> load();
    void setStatus(LoadStatus::Value status);
    void setError(const QString &error);
    void setChosen(std::optional<QString> chosen);

    const qint64 m_amountDue;
    ApiServicePrintingApi &m_api;
    AppShell &m_shell;
    BankTransactionListModel m_rows;
    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    std::optional<QString> m_chosen;
    QString m_reason;
    QString m_pin; // never logged, never exposed
    RequestSlot m_loadSlot;
};

// Shows the dialog; the confirmation, or nothing when it was closed or cancelled.
QCoro::Task<std::optional<ManualConfirmResult>> showManualConfirmDialog(AppShell &shell, qint64 amountDue,
                                                                        ApiServicePrintingApi &api);
