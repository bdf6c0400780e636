// The retail counter's pricing as the cart shows it, and the two voucher pickers: a line's product
// promotion and the order's "Voucher ngoài". A picker writes only the voucher id; the discount
// follows from the pricing rules.
#include "l10n.h"
#include "retail_screen_state.h"
#include "retail_voucher_dialogs.h"
#include "providers/auth_provider.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/fmt.h"

#include <QPointer>
#include <QVariantMap>

RetailPricing RetailScreenState::pricing() const
{
    // With nobody signed in the staff id is an empty string, so a program kept to certain staff is
    // not taken.
    const RetailSeller seller{m_session.branchId(), m_session.currentUser() ? m_session.currentUser()->id : QString()};
    // No time is passed, so each call judges the vouchers by the clock at that moment.
    return RetailPricing(m_vouchers, m_lots, tab().customer, std::nullopt, seller);
}

// The preview goes along with the signature of the cart it was made for. After an edit the
// signatures differ and the local figures apply until requestPreview() stores a reply for the new
// cart.
RetailTotals RetailScreenState::totals() const { return pricing().totals(tab(), m_realtime.preview(), m_realtime.previewSignature()); }

QString RetailScreenState::orderVoucherText() const
{
    // The voucher is present even while its minimum total is not met, so its name can show here
    // while totalRows() has no "order" row.
    const RetailTotals figures = totals();
    return figures.orderVoucher ? figures.orderVoucher->displayName() : t(QStringLiteral("Thêm"));
}

bool RetailScreenState::hasOrderVoucher() const { return totals().orderVoucher.has_value(); }

QVariantList RetailScreenState::totalRows() const
{
    // Computed once, so that all rows come from the same figures; only the subtotal row appears
    // when its amount is 0.
    const RetailTotals figures = totals();
    QVariantList rows;
    const auto row = [&rows](const char *key, const QString &label, const QString &value, const char *tone) {
        rows.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("tone"), QLatin1String(tone)}});
    };
    const auto off = [](double amount) { return QStringLiteral("-") + Fmt::money(amount); };
    row("subtotal", t(QStringLiteral("Tạm tính")), Fmt::money(figures.subtotal), "");
    if (figures.comboDiscount > 0)
        row("combo", t(QStringLiteral("Combo")), off(figures.comboDiscount), "promo");
    if (figures.lineDiscount > 0)
        row("line", t(QStringLiteral("Khuyến mãi sản phẩm")), off(figures.lineDiscount), "promo");
    if (figures.orderDiscount > 0) {
        // The name falls back to a general label, since a discount can be present without the
        // voucher itself.
        const QString label = figures.orderVoucher ? figures.orderVoucher->name : t(QStringLiteral("Voucher"));
        row("order", label, off(figures.orderDiscount), "discount");
    }
    if (figures.perkDiscount > 0)
        row("perk", t(QStringLiteral("Ưu đãi khách hàng")), off(figures.perkDiscount), "discount");
    // This amount is not part of `total`; amountToPay() deducts it.
    if (figures.manualDiscount > 0)
        row("manual", t(QStringLiteral("Giảm giá tay")), off(figures.manualDiscount), "discount");
    // Already contained in the total, hence no minus sign: the rows above must not be summed with
    // it.
    if (figures.vatAmount > 0)
        row("vat", t(QStringLiteral("Trong đó VAT")), Fmt::money(figures.vatAmount), "");
    return rows;
}

// With a total of 100000 and a manual discount of 120000 this shows 0, as amountToPay() stops
// there.
QString RetailScreenState::payText() const { return Fmt::money(totals().amountToPay()); }

// ---- Line promotion

void RetailScreenState::pickLineVoucher(int row)
{
    if (!m_closed)
        launch(lineVoucherPicker(row));
}

QCoro::Task<> RetailScreenState::lineVoucherPicker(int row)
{
    const auto ticket = m_voucherSlot.begin(this);
    if (m_closed || row < 0 || row >= tab().lines.size())
        co_return;
    // A copy, because the tab's lines can change or move while the dialog is open; it is compared
    // with the live line afterwards.
    const CartLine shown = tab().lines.at(row);
    const qint64 slot = tab().slot;
    const RetailPricing rules = pricing();
    const QList<RetailVoucher> candidates = rules.lineVoucherCandidates(shown);
    if (candidates.isEmpty() || shown.isCombo())
        co_return;
    QList<LineVoucherOption> options;
    for (const RetailVoucher &v : candidates) {
        // Shown also when it takes nothing off this line (its minimum is not met).
        const QString value = v.type == u"buy_x_get_1"
                                  ? v.valueLabel()
                                  : QStringLiteral("-") + Fmt::money(rules.lineVoucherAmount(shown, v));
        options.append({v.id, v.displayName(), value});
    }
    auto asking = m_shell.dialogs().ask(LineVoucherDialogState::request(options));
    const std::optional<QString> answer = co_await asking;
    // The ticket is tested before any member is read. No answer leaves the line's voucher as it
    // was, unlike an empty answer, which removes it below.
    if (!ticket || m_closed || !answer)
        co_return;
    // The answer is for the line that was shown: same tab, same row, same product and lot.
    RetailSaleTab &now = tab();
    if (now.slot != slot || row >= now.lines.size())
        co_return;
    CartLine &line = now.lines[row];
    if (line.sku.id != shown.sku.id || line.lotId != shown.lotId || line.isCombo())
        co_return;
    line.voucherId = answer->isEmpty() ? std::nullopt : std::optional<QString>(*answer);
    // Redraws the cart and the customer display, schedules the save and asks for a new preview;
    // setting the id alone does none of these.
    m_realtime.pushCustomerDisplay();
}

// ---- Order voucher

void RetailScreenState::pickOrderVoucher()
{
    if (!m_closed)
        launch(orderVoucherPicker());
}

QCoro::Task<> RetailScreenState::orderVoucherPicker()
{
    // Taken from the same slot as the line picker's ticket, and checked again once the dialog has
    // answered.
    const auto ticket = m_voucherSlot.begin(this);
    if (m_closed)
        co_return;
    const RetailPricing rules = pricing();
    QList<RetailVoucher> offered;
    for (const RetailVoucher &v : rules.usableVouchers()) {
        // A voucher without a code cannot be typed in, so it is never offered here.
        if (v.isOrder() && !v.code.trimmed().isEmpty())
            offered.append(v);
    }
    const qint64 slot = tab().slot;
    // The current voucher is looked up among the usable ones, so an id that is no longer usable
    // opens the dialog with none. The subtotal passed is the one before discounts.
    auto asking = m_shell.dialogs().ask(ExternalVoucherDialogState::request(
        offered, rules.voucherById(tab().orderVoucherId), totals().subtotal));
    const std::optional<QString> answer = co_await asking;
    if (!ticket || m_closed || !answer)
        co_return;
    // Only the tab has to match: the voucher belongs to the whole order, so lines edited meanwhile
    // do not matter, and totals() works out the discount from the cart as it then is.
    if (tab().slot != slot)
        co_return;
    tab().orderVoucherId = answer->isEmpty() ? std::nullopt : std::optional<QString>(*answer);
    m_realtime.pushCustomerDisplay();
}
