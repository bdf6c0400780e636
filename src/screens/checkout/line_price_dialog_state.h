#pragma once
// A new unit price for one cart line. Ends with the typed price (0 or more; unreadable or negative text
// gives 0) from "Áp dụng", -1 from "Về giá gốc" (back to the list price), nothing from "Hủy" or a tap
// outside.
//
//     const auto price = co_await m_shell.dialogs().ask(LinePriceDialogState::request(line.sku, line.priceOverride));
//     if (!ticket || !price) co_return;
#include "models/retail_models.h"
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LinePriceDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString skuName READ skuName CONSTANT)
    // "Giá niêm yết: <price>".
    Q_PROPERTY(QString listPriceText READ listPriceText NOTIFY textsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "Về giá gốc" is offered while an override price is in force.
    Q_PROPERTY(bool revertible READ revertible CONSTANT)
public:
    static constexpr QLatin1String kKey{"checkout/line-price"};

    LinePriceDialogState(Sku sku, std::optional<double> currentPrice, QObject *parent = nullptr);
    static DialogRequest<double> request(Sku sku, std::optional<double> currentPrice);

    QString skuName() const { return m_sku.name; }
    QString listPriceText() const;
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool revertible() const { return m_currentPrice.has_value(); }
    // What "Áp dụng" ends with for the text now.
    double price() const;

    // "Áp dụng".
    void confirm() override;
    // "Về giá gốc".
    Q_INVOKABLE void revert();

signals:
    void textsChanged();
    void textChanged();

private:
    Sku m_sku;
    std::optional<double> m_currentPrice;
    QString m_text;
};
