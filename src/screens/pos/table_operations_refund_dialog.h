#pragma once
// "Hoàn tiền và dọn bàn": the server's message, what the refund does, and the reason. The answer is
// the reason trimmed (the caller refuses one shorter than 3 characters); "Hủy" gives nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class RefundResetDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // The server's message, shown in red.
    Q_PROPERTY(QString serverMessage READ serverMessage CONSTANT)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
public:
    static constexpr QLatin1String kKey{"pos/refund-reset"};

    RefundResetDialogState(QString tableCode, QString serverMessage, QObject *parent = nullptr);
    static DialogRequest<QString> request(QString tableCode, QString serverMessage);

    QString title() const;
    QString serverMessage() const { return m_message; }
    QString reason() const { return m_reason; }
    void setReason(const QString &reason);

    // "Hoàn tiền và dọn bàn": the reason trimmed.
    void confirm() override;

signals:
    void reasonChanged();

private:
    QString m_code;
    QString m_message;
    QString m_reason;
};
