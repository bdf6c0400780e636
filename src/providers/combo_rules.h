#pragma once
// Combos in a cart: a combo is a group of ordinary SKU lines sharing one combo id (voucher id, "#",
// a running number), each line holding `comboPer` units of its SKU per combo. These functions group,
// count and price such lines and list the SKUs a combo voucher accepts. They keep no state.
#include "models/retail_models.h"
#include "utils/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

using ComboGroup = std::pair<QString, QList<CartLine>>;

// Combo id -> its lines, in cart order; groups in order of their first line. Lines without a combo
// id are left out.
QList<ComboGroup> comboGroups(const QList<CartLine> &lines);
// Combos in a group: the first line's qty / comboPer, rounded toward zero; 0 for an empty group or a
// comboPer of 0 or less.
qint64 comboCount(const QList<CartLine> &group);
// One combo's price at list prices: the sum of price x comboPer.
JsonNumber comboGrossPerCombo(const QList<CartLine> &group);
// What one combo costs under the voucher: "fixed" its value, "amount" the gross less the value (not
// below 0), "pct" the gross less the percentage, rounded half away from zero; any other type the gross.
// Only "pct" rounds; the others keep the number type of their inputs.
JsonNumber comboUnitPrice(const RetailVoucher &voucher, const JsonNumber &gross);
// The voucher ids of the combos in the cart (the id up to its first "#"), each once, first seen first.
QStringList selectedComboIds(const QList<CartLine> &lines);
// The SKUs the combo accepts, in their order: listed by id, or, when it names groups, in one of them.
QList<Sku> comboEligibleSkus(const RetailVoucher &voucher, const QList<Sku> &skus);
// A picture address: none (empty) for no image; http(s) and data: addresses as they are; anything
// else joined to the server address.
QString comboImageUrl(const QString &serverUrl, const QString &image);
