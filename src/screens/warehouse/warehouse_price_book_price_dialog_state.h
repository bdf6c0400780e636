#pragma once
// The price dialog of the price book page: one SKU's price in the current book. In a named book the
// book's own price (empty: the SKU sells at the general price); in the general book the unit price,
// the VAT rate (empty: not subject to VAT) and whether the price includes VAT. A price or VAT that
// cannot be read is refused with a message and the dialog stays open.
// Ends with {"clear": bool, "price": number, "vat": number or null, "includesVat": bool}.
#include "ui/dialog_host.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class WarehousePriceBookPriceDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // Display-ready texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool named READ named CONSTANT)
    Q_PROPERTY(QString costText READ costText CONSTANT)
    Q_PROPERTY(QString lastInText READ lastInText CONSTANT)
    Q_PROPERTY(QString generalText READ generalText CONSTANT)
    Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(QString vatText READ vatText NOTIFY changed)
    Q_PROPERTY(bool includesVat READ includesVat NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    static constexpr QLatin1String kKey{"warehouse/price-book-price"};

    struct Seed {
        QString title;
        bool named = false;
        QString costText, lastInText, generalText, priceLabel;
        QString priceText, vatText;
        bool includesVat = true;
        // Shown where a refusal would be, when the dialog opens (someone else changed this price).
        QString note;
    };
    explicit WarehousePriceBookPriceDialogState(Seed seed, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(Seed seed);

    QString title() const { return m_seed.title; }
    bool named() const { return m_seed.named; }
    QString costText() const { return m_seed.costText; }
    QString lastInText() const { return m_seed.lastInText; }
    QString generalText() const { return m_seed.generalText; }
    QString priceLabel() const { return m_seed.priceLabel; }
    QString priceText() const { return m_seed.priceText; }
    QString vatText() const { return m_seed.vatText; }
    bool includesVat() const { return m_seed.includesVat; }
    QString errorText() const { return m_error; }

    Q_INVOKABLE void editPrice(const QString &text);
    Q_INVOKABLE void editVat(const QString &text);
    Q_INVOKABLE void setIncludesVat(bool on);
    void confirm() override;

signals:
    void changed();

private:
    Seed m_seed;
    QString m_error;
};
