#pragma once
// The reason of a refund or return, asked before the bill is refunded. It opens with the reason
// typed last for this bill; it ends with the reason trimmed ("" when cleared: the caller then uses
// its default).
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class RefundReasonDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    // The red button: "Hoàn " and the bill's total.
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
public:
    static constexpr QLatin1String kKey{"sales-history/refund-reason"};

    RefundReasonDialogState(QString reason, double total, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString reason, double total);

    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    QString confirmLabel() const { return m_confirmLabel; }
    void confirm() override;

signals:
    void reasonChanged();

private:
    QString m_reason;
    QString m_confirmLabel;
};
