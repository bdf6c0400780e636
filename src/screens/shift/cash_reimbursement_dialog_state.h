#pragma once
// Cash returned to the drawer, counted by banknote, optionally settling chosen payouts. The cards show
// the drawer before, what the chosen payouts still owe, what was counted and the drawer after. Ends
// with true once recorded, false on "Hủy", nothing when dismissed. Every attempt from one dialog
// carries the same idempotency key.
#include "cash_count_list_model.h"
#include "drawer_entry_list_model.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

class AppShell;
class PosProvider;

class CashReimbursementDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // Whether a tap outside closes the dialog (not when opened from the shift dialog).
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(CashCountListModel *counts READ counts CONSTANT)
    Q_PROPERTY(ReimbursableListModel *payouts READ payouts CONSTANT)
    Q_PROPERTY(QString beforeText READ beforeText NOTIFY beforeTextChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY dueTextChanged)
    Q_PROPERTY(QString countedText READ countedText NOTIFY countedTextChanged)
    Q_PROPERTY(QString afterText READ afterText NOTIFY afterTextChanged)
    Q_PROPERTY(QString occurredText READ occurredText NOTIFY occurredTextChanged)
    Q_PROPERTY(QString counterparty READ counterparty WRITE setCounterparty NOTIFY counterpartyChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
public:
    using Clock = std::function<QDateTime()>;
    static constexpr QLatin1String kKey{"shift/cash-reimbursement"};

    CashReimbursementDialogState(PosProvider &pos, AppShell &shell, bool dismissible = false, Clock now = {},
                                 QObject *parent = nullptr);
    static DialogRequest<bool> request(PosProvider &pos, AppShell &shell, bool dismissible = false);

    bool dismissible() const { return m_dismissible; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    CashCountListModel *counts() const { return m_counts; }
    ReimbursableListModel *payouts() const { return m_payouts; }
    QString beforeText() const { return m_beforeText; }
    QString dueText() const { return m_dueText; }
    QString countedText() const { return m_countedText; }
    QString afterText() const { return m_afterText; }
    QString occurredText() const;
    QDateTime occurredAt() const { return m_occurredAt; }
    QString counterparty() const { return m_counterparty; }
    QString note() const { return m_note; }
    void setCounterparty(const QString &text);
    void setNote(const QString &text);
    QStringList chosenIds() const { return m_chosen; }
    QString idempotencyKey() const { return m_idempotencyKey; }

    // Chooses the row's payout, or un-chooses it.
    Q_INVOKABLE void togglePayout(int row);
    Q_INVOKABLE void editCount(int row, const QString &text);
    Q_INVOKABLE void tapCount(int row);
    Q_INVOKABLE void pickOccurredAt();
    // "Xác nhận hoàn chi".
    void confirm() override;
    // "Hủy": ends with false.
    Q_INVOKABLE void decline();

signals:
    void loadingChanged();
    void savingChanged();
    void beforeTextChanged();
    void dueTextChanged();
    void countedTextChanged();
    void afterTextChanged();
    void occurredTextChanged();
    void counterpartyChanged();
    void noteChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    QCoro::Task<> chooseTime();
    void updateFigures();
    void setLoading(bool loading);
    void setSaving(bool saving);

    PosProvider &m_pos;
    AppShell &m_shell;
    const bool m_dismissible;
    const QString m_idempotencyKey;
    CashCountListModel *m_counts;
    ReimbursableListModel *m_payouts;
    QStringList m_chosen;
    double m_drawerBefore = 0;
    QString m_beforeText;
    QString m_dueText;
    QString m_countedText;
    QString m_afterText;
    QDateTime m_occurredAt;
    QString m_counterparty;
    QString m_note;
    bool m_loading = true;
    bool m_saving = false;
    RequestSlot m_loadSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_timeSlot;
};
