/*
 * Keeps what the person types in the dialog's own copy of the seed and turns it into numbers only
 * on confirm, through PriceBookRules. An edit stores the text, drops the message and signals;
 * confirm either sets a message and stays open or finishes with the answer map.
 */
#include "warehouse_price_book_price_dialog_state.h"

#include "l10n.h"
#include "warehouse_price_book_rules.h"

#include <QVariantMap>

WarehousePriceBookPriceDialogState::WarehousePriceBookPriceDialogState(Seed seed, QObject *parent)
    : DialogState(parent), m_seed(std::move(seed)), m_error(m_seed.note)
{
}

DialogRequest<QVariantMap> WarehousePriceBookPriceDialogState::request(Seed seed)
{
    return {QString(kKey), [seed] { return new WarehousePriceBookPriceDialogState(seed); }};
}

void WarehousePriceBookPriceDialogState::editPrice(const QString &text)
{
    // The same text again is no edit, so the note the dialog opened with stays until something
    // really changes.
    if (text == m_seed.priceText)
        return;
    m_seed.priceText = text;
    m_error.clear();
    emit changed();
}

void WarehousePriceBookPriceDialogState::editVat(const QString &text)
{
    if (text == m_seed.vatText)
        return;
    m_seed.vatText = text;
    m_error.clear();
    emit changed();
}

void WarehousePriceBookPriceDialogState::setIncludesVat(bool on)
{
    if (on == m_seed.includesVat)
        return;
    m_seed.includesVat = on;
    emit changed();
}

void WarehousePriceBookPriceDialogState::confirm()
{
    const PriceBookRules::PriceInput price = PriceBookRules::readPrice(m_seed.priceText, m_seed.named);
    PriceBookRules::VatInput vat;
    // In a named book vatText is not read, so the answer's "vat" is null, just as an empty VAT
    // gives in the general book.
    if (!m_seed.named)
        vat = PriceBookRules::readVat(m_seed.vatText);
    const QString error = !price.error.isEmpty() ? price.error : vat.error;
    if (!error.isEmpty()) {
        m_error = t(error);
        emit changed();
        return;
    }
    finish(QVariantMap{{QStringLiteral("clear"), price.clear},
                       {QStringLiteral("price"), price.price},
                       {QStringLiteral("vat"), vat.rate ? QVariant(*vat.rate) : QVariant()},
                       {QStringLiteral("includesVat"), m_seed.includesVat}});
}
