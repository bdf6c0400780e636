/*
 * Holds the promotions it was given and ends with one string, a promotion's id or an empty one.
 * The view draws the rows from options() and sends a row number back to choose(); both use
 * m_options in the same order, so the number needs no translation.
 */
#include "bill_actions_voucher_picker.h"

#include <QVariantMap>

PosVoucherPickerDialogState::PosVoucherPickerDialogState(QString title, QList<RetailVoucher> options,
                                                         std::optional<QString> currentId, QObject *parent)
    : DialogState(parent), m_title(std::move(title)), m_options(std::move(options)), m_current(std::move(currentId))
{
}

DialogRequest<QString> PosVoucherPickerDialogState::request(QString title, QList<RetailVoucher> options,
                                                            std::optional<QString> currentId)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captures copies, since the lambda can run after request() has returned and its parameters
    // are gone.
    out.makeState = [=]() -> DialogState * { return new PosVoucherPickerDialogState(title, options, currentId); };
    return out;
}

QVariantList PosVoucherPickerDialogState::options() const
{
    QVariantList rows;
    for (const RetailVoucher &v : m_options) {
        QVariantMap row;
        row.insert(QStringLiteral("id"), v.id);
        row.insert(QStringLiteral("name"), v.name);
        row.insert(QStringLiteral("schedule"), v.scheduleLabel);
        // An empty current id marks no row, in agreement with noneCurrent().
        row.insert(QStringLiteral("current"), m_current && !m_current->isEmpty() && *m_current == v.id);
        rows.append(row);
    }
    return rows;
}

void PosVoucherPickerDialogState::chooseNone()
{
    if (hasOptions())
        finish(QString(QLatin1String("")));
}

void PosVoucherPickerDialogState::choose(int row)
{
    // With three options, rows -1 and 3 are ignored and the dialog stays open.
    if (row >= 0 && row < m_options.size())
        finish(m_options.at(row).id);
}
