#pragma once
// A discount on a bill, typed as an amount or as a percentage of the bill total. Ends with the discount
// (0 .. total) from "Áp dụng", 0 from "Bỏ giảm", nothing from "Hủy" or a tap outside.
//
//     const auto discount = co_await m_shell.dialogs().ask(ManualDiscountDialogState::request(total, current));
//     if (!ticket || !discount) co_return;
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ManualDiscountDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool percentMode READ percentMode WRITE setPercentMode NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    // "-" and the discount as money, following the typing.
    Q_PROPERTY(QString discountText READ discountText NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString suffix READ suffix NOTIFY changed)
    // "Bỏ giảm" is offered while a discount is in force.
    Q_PROPERTY(bool removable READ removable CONSTANT)
public:
    static constexpr QLatin1String kKey{"checkout/manual-discount"};

    ManualDiscountDialogState(double total, double current, QObject *parent = nullptr);
    static DialogRequest<double> request(double total, double current);

    bool percentMode() const { return m_percent; }
    void setPercentMode(bool percent);
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The discount the typed text gives now.
    double amount() const;
    QString discountText() const;
    QString hint() const;
    QString suffix() const;
    bool removable() const { return m_current > 0; }

    // "Áp dụng".
    void confirm() override;
    // "Bỏ giảm".
    Q_INVOKABLE void removeDiscount();

signals:
    void changed();

private:
    double m_total;
    double m_current;
    bool m_percent = false;
    QString m_text;
};
