#pragma once
// A payout from the cash drawer: amount, when, payee, reason, optional goods or services, an optional
// receipt image or PDF, and a note. Ends with true once recorded, false on "Hủy", nothing when
// dismissed. Every attempt from one dialog carries the same idempotency key.
#include "shift_rules.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppShell;
class PosProvider;

class CashExpenseDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(QString payee READ payee WRITE setPayee NOTIFY payeeChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(QString product READ product WRITE setProduct NOTIFY productChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    // When the money left the drawer, as the button shows it.
    Q_PROPERTY(QString occurredText READ occurredText NOTIFY occurredTextChanged)
    // The attached receipt as a data URL, "" when none; a PDF shows as a sign, an image as itself.
    Q_PROPERTY(QString attachment READ attachment NOTIFY attachmentChanged)
    Q_PROPERTY(bool attachmentIsImage READ attachmentIsImage NOTIFY attachmentIsImageChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    using Clock = std::function<QDateTime()>;
    static constexpr QLatin1String kKey{"shift/cash-expense"};

    // `now`: the machine's local time unless a test gives its own.
    CashExpenseDialogState(PosProvider &pos, AppShell &shell, Clock now = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(PosProvider &pos, AppShell &shell);

    QString amount() const { return m_amount; }
    QString payee() const { return m_payee; }
    QString reason() const { return m_reason; }
    QString product() const { return m_product; }
    QString note() const { return m_note; }
    void setAmount(const QString &text);
    void setPayee(const QString &text);
    void setReason(const QString &text);
    void setProduct(const QString &text);
    void setNote(const QString &text);
    QDateTime occurredAt() const { return m_occurredAt; }
    QString occurredText() const;
    QString attachment() const { return m_attachment; }
    bool attachmentIsImage() const { return m_attachment.startsWith(QLatin1String("data:image")); }
    bool saving() const { return m_saving; }
    QString idempotencyKey() const { return m_idempotencyKey; }
    // The payout whose reply was lost, if any (kept for the whole run); tests forget it.
    static std::optional<ShiftRules::PayoutInput> unfinished();
    static void forgetUnfinished();

    Q_INVOKABLE void pickOccurredAt();
    Q_INVOKABLE void attachReceipt();
    Q_INVOKABLE void removeAttachment();
    // "Xác nhận chi tiền".
    void confirm() override;
    // "Hủy": ends with false.
    Q_INVOKABLE void decline();

signals:
    void amountChanged();
    void payeeChanged();
    void reasonChanged();
    void productChanged();
    void noteChanged();
    void occurredTextChanged();
    void attachmentChanged();
    void attachmentIsImageChanged();
    void savingChanged();

private:
    QCoro::Task<> submit();
    QCoro::Task<> chooseTime();
    QCoro::Task<> chooseReceipt();
    void setAttachment(const QString &dataUrl);
    void setSaving(bool saving);

    PosProvider &m_pos;
    AppShell &m_shell;
    const QString m_ownKey;
    QString m_idempotencyKey;
    QString m_amount;
    QString m_payee;
    QString m_reason;
    QString m_product;
    QString m_note;
    QDateTime m_occurredAt;
    QString m_attachment;
    bool m_saving = false;
    RequestSlot m_saveSlot;
    RequestSlot m_timeSlot;
    RequestSlot m_receiptSlot;
};
