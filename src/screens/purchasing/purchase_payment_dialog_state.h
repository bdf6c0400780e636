#pragma once
// The supplier payment dialog ("Thanh toán NCC"): the amount (what the receipt owes at first), where
// the money comes from (paid directly by the accounts side, or taken from the cash drawer), how it is
// paid when paid directly, and a note. Confirmed, it ends with those four as typed and chosen; the
// list makes the payment of them (purchasePaymentBody), so a dismissal or "Hủy" sends nothing.
#include "ui/dialog_host.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PurchasePaymentDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QString method READ method NOTIFY methodChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    // "Hình thức" is offered only for a direct payment.
    Q_PROPERTY(bool methodShown READ methodShown NOTIFY sourceChanged)
public:
    static constexpr QLatin1String kKey{"purchasing/payment"};

    explicit PurchasePaymentDialogState(QString amountText, QObject *parent = nullptr);
    // Answers {amount, source, method, note} when confirmed.
    static DialogRequest<QVariantMap> request(QString amountText);

    QString amountText() const { return m_amount; }
    QString source() const { return m_source; }
    QString method() const { return m_method; }
    QString note() const { return m_note; }
    bool methodShown() const { return m_source == u"direct"; }

    Q_INVOKABLE void setAmountText(const QString &text);
    // "" (a drop-down that reports no value) sets the default: "direct", "cash".
    Q_INVOKABLE void setSource(const QString &source);
    Q_INVOKABLE void setMethod(const QString &method);
    Q_INVOKABLE void setNote(const QString &text);
    // "Ghi thanh toán".
    void confirm() override;

signals:
    void amountTextChanged();
    void sourceChanged();
    void methodChanged();
    void noteChanged();

private:
    QString m_amount;
    QString m_source = QStringLiteral("direct");
    QString m_method = QStringLiteral("cash");
    QString m_note;
};
