#pragma once
// The bill viewer: the printed receipt's text without the printer's control marks, the return badge,
// and "In lại bill", which asks the server's print service for the receipt again (once per press, a
// press's request key kept for its retry while the outcome is unknown).
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ApiServicePosApi;
class AppMessenger;

class BillViewerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString returnBadge READ returnBadge CONSTANT)
    // The cleaned receipt text; "" when there is none (the view shows `emptyText`).
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool reprinting READ reprinting NOTIFY reprintingChanged)
public:
    static constexpr QLatin1String kKey{"invoices/bill-viewer"};

    BillViewerDialogState(ApiServicePosApi &pos, AppMessenger &messenger, QString orderId, QString title,
                          QString returnBadge, QString receiptText, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServicePosApi &pos, AppMessenger &messenger, QString orderId, QString title,
                                       QString returnBadge, QString receiptText);

    QString title() const { return m_title; }
    QString returnBadge() const { return m_returnBadge; }
    QString text() const { return m_text; }
    QString emptyText() const;
    bool reprinting() const { return m_reprinting; }

    Q_INVOKABLE void reprint();

signals:
    void reprintingChanged();
    void reprintFinished();

private:
    QCoro::Task<> runReprint();

    ApiServicePosApi &m_pos;
    AppMessenger &m_messenger;
    QString m_orderId;
    QString m_title;
    QString m_returnBadge;
    QString m_text;
    bool m_reprinting = false;
    RequestKey m_key{QStringLiteral("reprint_")};
    RequestSlot m_slot;
};
