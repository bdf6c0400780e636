#pragma once
// The pricing of a retail sale tab on the till: line vouchers, combos, the order voucher, the
// customer's perk and the VAT contained in the total, or the server's discount preview when it was
// made for exactly this cart. Also which vouchers a line or a product tile may take, their amounts
// and texts, and the cart edits of combos. No view, no I/O: the screen builds one of these from its
// loaded vouchers and lots and the tab's customer whenever it needs a figure (nothing is cached, so
// the figures follow the cart, the customer and the clock).
//
// Money is a plain number of đồng; round() is half away from zero, floor() rounds down.
#include "models/retail_models.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct RetailTotals
{
    double subtotal = 0;
    double lineDiscount = 0;  // line vouchers, combos excluded
    double orderDiscount = 0;
    double perkDiscount = 0;
    double manualDiscount = 0;  // the tab's, copied; not deducted from `total`
    double comboDiscount = 0;
    double vatAmount = 0;  // contained in `total`
    double total = 0;      // after line, combo, order-voucher and perk discounts; never below 0
    // The tab's order voucher while it is usable, also when its minimum total is not met.
    std::optional<RetailVoucher> orderVoucher;

    // What the customer pays: the total less the manual discount, never below 0.
    double amountToPay() const { return std::max(0.0, total - manualDiscount); }
};

// Where and by whom the sale is made, for programs kept to some branches or staff; empty: unknown,
// which such a program does not take.
struct RetailSeller
{
    QString branchId;
    QString staffId;
};

// SKU -> units per combo, in the order the cashier chose them.
using ComboPerCombo = QList<std::pair<Sku, qint64>>;

// What the combo picker opens with when a combo in the cart is edited.
struct ComboEdit
{
    RetailVoucher voucher;
    ComboPerCombo initial;
    qint64 count = 0;
};

class RetailPricing
{
public:
    // `now` is a business date-time as RetailVoucher::usableForCustomer takes it; none: the clock.
    RetailPricing(const QList<RetailVoucher> &vouchers, const QList<StockLot> &lots,
                  std::optional<RetailCustomer> customer, std::optional<QDateTime> now = std::nullopt,
                  const RetailSeller &seller = {});

    // The tab's totals: the preview's figures when `preview` is an object made for this tab's
    // signature, else the local way.
    RetailTotals totals(const RetailSaleTab &tab, const std::optional<Json> &preview = std::nullopt,
                        const QString &previewSignature = {}) const;
    RetailTotals localTotals(const RetailSaleTab &tab) const;
    RetailTotals previewTotals(const RetailSaleTab &tab, const Json &preview) const;

    // One text that is equal for two tabs exactly when their lines (SKU, its price, quantity, lot,
    // voucher, combo, override, note), order voucher, customer and manual discount are; every field is
    // written as JSON, so no note or id can make two different carts read the same.
    static QString cartSignature(const RetailSaleTab &tab);

    // The VAT contained in `total`, spread over the lines of positive gross by their share of
    // `subtotal` (the last line takes the remainder).
    static double vatAmount(const QList<CartLine> &lines, double subtotal, double total);

    const QList<RetailVoucher> &usableVouchers() const { return m_usable; }
    // Usable combo vouchers with a combo size above 0.
    QList<RetailVoucher> comboVouchers() const;
    // The usable voucher with this id (any scope); none for an absent or empty id.
    std::optional<RetailVoucher> voucherById(const std::optional<QString> &id) const;
    std::optional<StockLot> selectedLot(const CartLine &line) const;
    std::optional<QString> lotNoOf(const CartLine &line) const;
    // Usable "sku" / "all_sku" vouchers that apply to the line's SKU and lot, in voucher order.
    QList<RetailVoucher> lineVoucherCandidates(const CartLine &line) const;
    std::optional<RetailVoucher> selectedLineVoucher(const CartLine &line) const;
    double lineVoucherAmount(const CartLine &line, const RetailVoucher &voucher) const;
    // "Name (CODE): giảm 12.000đ" / "Name (CODE): tặng 2 gói", translated; "" without a discount.
    QString lineAppliedPromoText(const CartLine &line) const;
    // The cart line's promotion hint: the applied promotion, else the candidate taking the most off
    // ("Gợi ý: Name (CODE) giảm 5.000đ"), else the first buy-x-get-1 ("Có CTKM: ..."), else "".
    QString linePromoHint(const CartLine &line) const;
    // The product tile's label of its best promotion ("10%", "5.000đ", "Mua 2 tặng 1"), or "".
    QString promoLabelForSku(const Sku &sku) const;
    // The combo's voucher: a usable combo voucher first, else any loaded voucher with that id.
    std::optional<RetailVoucher> comboVoucherFor(const QString &comboId) const;

    // ---- Combo edits of a tab's lines

    // Puts `count` combos of `perCombo` in the lines (entries of 0 or less left out), replacing the
    // combo `existingId` when given; nothing left or a count of 0 or less removes that combo.
    // A new combo takes the id voucher id + "#" + comboSeq, and comboSeq grows. No stock check.
    void applyCombo(QList<CartLine> &lines, const RetailVoucher &voucher, const ComboPerCombo &perCombo,
                    qint64 count, const std::optional<QString> &existingId, int &comboSeq) const;
    static void removeCombo(QList<CartLine> &lines, const QString &comboId);
    // One combo more (+1) or less (-1). A step up that would pass the stock of a line (its lot's
    // quantity on hand, else the SKU's stock) changes nothing and gives the first such SKU's name;
    // a step down never checks and removes the combo below 1. Gives none when it acted or found
    // no such combo.
    std::optional<QString> changeComboCount(QList<CartLine> &lines, const QString &comboId, int step) const;
    // The picker's start for a combo in the cart; none when it has no lines or no voucher.
    std::optional<ComboEdit> comboEdit(const QList<CartLine> &lines, const QString &comboId) const;

private:
    QList<RetailVoucher> m_all;
    QList<StockLot> m_lots;
    std::optional<RetailCustomer> m_customer;
    QList<RetailVoucher> m_usable;
};
