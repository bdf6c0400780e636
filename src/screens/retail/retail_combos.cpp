// Combos on the retail counter: the combo bar's chips open the combo picker (over every retail SKU the
// combo accepts), and a combo in the cart is edited, counted up or down, or removed as one.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/combo_rules.h"
#include "retail_rules.h"
#include "retail_screen_state.h"
#include "screens/menu_picker/combo_picker_dialog_state.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"

#include <QPointer>
#include <QVariantMap>

// Each chip carries its voucher's id, which openCombo() takes to find the voucher again. The list
// is built from the combo vouchers pricing() offers, in their order.
QVariantList RetailScreenState::comboChips() const
{
    QVariantList chips;
    for (const RetailVoucher &v : pricing().comboVouchers()) {
        chips.append(QVariantMap{
            {QStringLiteral("id"), v.id},
            {QStringLiteral("text"),
             v.displayName() + QStringLiteral(" · ") + t(QStringLiteral("chọn")) + u' ' + QString::number(v.comboQty)},
        });
    }
    return chips;
}

// Looks the id up at the moment of the tap, so a chip whose voucher is no longer offered opens
// nothing. No existing id is passed on, which makes applyCombo() add a new combo.
void RetailScreenState::openCombo(const QString &voucherId)
{
    if (m_closed)
        return;
    for (const RetailVoucher &v : pricing().comboVouchers()) {
        if (v.id == voucherId) {
            launch(openComboPicker(v, std::nullopt, {}, 1));
            return;
        }
    }
}

// The parameters are taken by value because the coroutine outlives its callers' locals: a
// reference to openCombo()'s loop variable would dangle after the first suspension.
QCoro::Task<> RetailScreenState::openComboPicker(RetailVoucher voucher, std::optional<QString> existingId,
                                                 ComboPerCombo initial, qint64 initialCount)
{
    // Becomes null when the screen is destroyed during a wait. It is tested after the product load
    // and after the dialog, before any member is touched.
    const QPointer<RetailScreenState> self(this);
    if (m_closed)
        co_return;
    auto locking = lockedForSale();
    if (co_await locking)
        co_return;
    // Every retail SKU the combo accepts, not only the pages loaded; the loaded ones when that fails.
    QList<Sku> eligible;
    try {
        RetailSkuPageQuery query;
        auto loading = m_api.retail().getSkusPaginated(2000, 1, query);
        const Json reply = co_await loading;
        eligible = comboEligibleSkus(voucher, RetailRules::readSkuPage(reply).items);
    } catch (const std::exception &) {
        if (self && !m_closed)
            eligible = comboEligibleSkus(voucher, m_skus);
    }
    if (!self || m_closed)
        co_return;
    if (eligible.isEmpty()) {
        toast(t(QStringLiteral("Combo chưa có sản phẩm phù hợp trong kho")), true);
        co_return;
    }
    // Stays empty for a new combo; when editing, it holds the units per single combo, not the line
    // quantities.
    std::optional<ComboPickerDialogState::Picks> start;
    if (!initial.isEmpty()) {
        ComboPickerDialogState::Picks picks;
        for (const auto &[sku, per] : initial)
            picks.append({sku, int(per)});
        start = picks;
    }
    auto asking = m_shell.dialogs().ask(
        ComboPickerDialogState::request(voucher, eligible, start, int(initialCount), m_session.serverUrl()));
    const std::optional<QVariantMap> answer = co_await asking;
    if (!self || m_closed || !answer)
        co_return;
    ComboPerCombo perCombo;
    for (const auto &[sku, per] : ComboPickerDialogState::picksOf(*answer, eligible))
        perCombo.append({sku, qint64(per)});
    const qint64 count = answer->value(QStringLiteral("count")).toLongLong();
    // With an existing id the old lines are replaced under that id, and empty picks remove the
    // combo. The sequence number is passed by reference and moves on only when a new id is made.
    pricing().applyCombo(tab().lines, voucher, perCombo, count, existingId, m_comboSeq);
    m_realtime.pushCustomerDisplay();
}

// comboEdit() gives nothing when the combo has left the cart or its voucher is not loaded, and
// then no picker opens.
void RetailScreenState::editCombo(const QString &comboId)
{
    if (m_closed)
        return;
    if (const auto edit = pricing().comboEdit(tab().lines, comboId))
        launch(openComboPicker(edit->voucher, comboId, edit->initial, edit->count));
}

void RetailScreenState::removeCombo(const QString &comboId)
{
    if (m_closed)
        return;
    RetailPricing::removeCombo(tab().lines, comboId);
    m_realtime.pushCustomerDisplay();
}

// On a shortage the pricing call returns the product's name and has changed no line, so there is
// nothing new to push to the customer display.
void RetailScreenState::changeComboCount(const QString &comboId, int step)
{
    if (m_closed || (step != 1 && step != -1))
        return;
    if (const auto shortOf = pricing().changeComboCount(tab().lines, comboId, step)) {
        toast(t(QStringLiteral("Không đủ tồn cho %1")).arg(*shortOf), true);
        return;
    }
    m_realtime.pushCustomerDisplay();
}
