#pragma once
// The manager's override of a close refused for the shift's failed or unsent e-invoices: the server's
// refusal, and a masked field for a manager's PIN. Ends with the trimmed PIN (possibly empty), or
// nothing on "Hủy" and a tap outside.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class CompliancePinDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString refusal READ refusal CONSTANT)
public:
    static constexpr QLatin1String kKey{"shift/compliance-pin"};

    explicit CompliancePinDialogState(QString refusal, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString refusal);

    QString refusal() const { return m_refusal; }

    // "Bỏ qua & Kết ca" with what the field holds; the PIN is passed on, never kept.
    Q_INVOKABLE void submit(const QString &pin);

private:
    QString m_refusal;
};
