/*
 * Turns the sale tab's cart lines into rows for QML, folding the lines of one combo into a single
 * card. replaceAll builds the entries with entriesOf, works out their voucher, lot and combo texts
 * with shownOf, then applies the smallest row change it can find. m_entries and m_shown run in
 * parallel, one element per row, and an entry points into m_lines by index, so the three are
 * replaced together. data then reads them without needing the lots or the pricing again.
 */
#include "cart_line_list_model.h"

#include "l10n.h"
#include "providers/combo_rules.h"
#include "retail_rules.h"
#include "utils/fmt.h"
#include "utils/list_runs.h"

#include <QDate>
#include <QVariantMap>

#include <cmath>

namespace {

// The presence of an override decides, not its value: an override of 0 sells at 0 and does not
// fall back to the list price.
double cartUnitPrice(const CartLine &line) { return line.priceOverride ? *line.priceOverride : line.sku.price.toDouble(); }

QString cartLotExpiry(const StockLot &lot) { return lot.expiryDate.isEmpty() ? QStringLiteral("không HSD") : lot.expiryDate; }

// The closed lot box's text, short enough for the line's row: "L-2410 · 01/03/26".
QString cartLotShort(const StockLot &lot)
{
    // Text that is not an ISO date is shown as it came, and an empty one as "không HSD".
    const QDate expiry = QDate::fromString(lot.expiryDate, Qt::ISODate);
    return lot.lotNo + QStringLiteral(" · ") + (expiry.isValid() ? expiry.toString(QStringLiteral("dd/MM/yy")) : cartLotExpiry(lot));
}

// "L-2410 · HSD 2026-03-01 · tồn 12"; not translated, as the lot texts of the customer display.
QString cartLotText(const StockLot &lot)
{
    // Stock is rounded to a whole number, halves away from zero, so 11.5 on hand reads "tồn 12".
    return lot.lotNo + QStringLiteral(" · HSD ") + cartLotExpiry(lot) + QStringLiteral(" · tồn ")
           + QString::number(std::llround(lot.qtyOnHand.toDouble()));
}

} // namespace

CartLineListModel::CartLineListModel(QObject *parent) : QAbstractListModel(parent) {}

int CartLineListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QList<CartLineListModel::Entry> CartLineListModel::entriesOf(const QList<CartLine> &lines)
{
    QList<Entry> out;
    QHash<QString, qsizetype> comboAt;
    for (int i = 0; i < lines.size(); ++i) {
        const CartLine &line = lines[i];
        if (!line.isCombo()) {
            out.append(Entry{i, {}, {}});
            continue;
        }
        // comboAt holds positions in out, not in lines. They stay right because out only grows at
        // its end.
        const auto seen = comboAt.constFind(*line.comboId);
        if (seen != comboAt.constEnd()) {
            out[*seen].comboLines.append(line);
            continue;
        }
        // Taken before the append, so the size is the index the new entry is about to get.
        comboAt.insert(*line.comboId, out.size());
        out.append(Entry{i, *line.comboId, {line}});
    }
    return out;
}

QVariant CartLineListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index.row()];
    const Shown &shown = m_shown[index.row()];
    // For a combo this is its first line, so the name, quantity, product and unit price roles
    // describe that line alone; the combo roles describe the whole card.
    const CartLine &line = m_lines[entry.line];
    const bool combo = !entry.comboId.isEmpty();
    switch (role) {
    case KindRole:
        return combo ? QStringLiteral("combo") : QStringLiteral("line");
    case LineRole:
        return entry.line;
    case NameRole:
        return line.sku.name;
    case QtyRole:
        return line.qty;
    case AmountTextRole:
        return combo ? shown.comboAmountText : Fmt::money(cartUnitPrice(line) * double(line.qty));
    case SkuIdRole:
        return line.sku.id;
    case CanPickVoucherRole:
        return shown.canPick;
    case HasVoucherRole:
        return shown.hasVoucher;
    case PromoTextRole:
        return shown.promo;
    case LotOptionsRole:
        return shown.lotOptions;
    case LotIndexRole:
        return shown.lotIndex;
    case PriceTextRole:
        return Fmt::money(cartUnitPrice(line));
    case ListPriceTextRole:
        return Fmt::money(line.sku.price.toDouble());
    case HasOverrideRole:
        return line.hasPriceOverride();
    case NoteRole:
        return line.note.value_or(QString());
    case ComboIdRole:
        return entry.comboId;
    case ComboTitleRole:
        return shown.comboTitle;
    case ComboMembersRole: {
        QStringList members;
        for (const CartLine &l : entry.comboLines)
            members << l.sku.name + QStringLiteral(" ×") + QString::number(l.qty);
        return members.join(QStringLiteral("   •   "));
    }
    case ComboPerTextRole:
        return shown.comboPerText;
    case ComboCountRole:
        return shown.comboCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLineListModel::roleNames() const
{
    return {{KindRole, "kind"},
            {LineRole, "line"},
            {NameRole, "name"},
            {QtyRole, "qty"},
            {AmountTextRole, "amountText"},
            {SkuIdRole, "skuId"},
            {CanPickVoucherRole, "canPickVoucher"},
            {HasVoucherRole, "hasVoucher"},
            {PromoTextRole, "promoText"},
            {LotOptionsRole, "lotOptions"},
            {LotIndexRole, "lotIndex"},
            {PriceTextRole, "priceText"},
            {ListPriceTextRole, "listPriceText"},
            {HasOverrideRole, "hasOverride"},
            {NoteRole, "note"},
            {ComboIdRole, "comboId"},
            {ComboTitleRole, "comboTitle"},
            {ComboMembersRole, "comboMembers"},
            {ComboPerTextRole, "comboPerText"},
            {ComboCountRole, "comboCount"}};
}

// Computes what needs the lots or the pricing. A combo returns early and keeps the defaults for
// the line fields: no voucher choice, no promotion text, no lots, lot index 0.
CartLineListModel::Shown CartLineListModel::shownOf(const Entry &entry, const QList<CartLine> &lines,
                                                    const QList<StockLot> &lots, const RetailPricing &pricing)
{
    Shown shown;
    if (!entry.comboId.isEmpty()) {
        const std::optional<RetailVoucher> voucher = pricing.comboVoucherFor(entry.comboId);
        shown.comboCount = comboCount(entry.comboLines);
        // Without a matching voucher a combo costs the gross of its own lines. The price is per
        // combo, so 45.000đ with a count of 2 gives an amount of 90.000đ.
        const JsonNumber gross = comboGrossPerCombo(entry.comboLines);
        const double per = voucher ? comboUnitPrice(*voucher, gross).toDouble() : gross.toDouble();
        const CartLine &first = entry.comboLines.first();
        // The name stored on the first line wins, then the voucher's, then the plain word "Combo".
        shown.comboTitle = first.comboName && !first.comboName->isEmpty() ? *first.comboName
                           : voucher                                      ? voucher->displayName()
                                                                          : t(QStringLiteral("Combo"));
        shown.comboPerText = Fmt::money(per) + u'/' + t(QStringLiteral("combo"));
        shown.comboAmountText = Fmt::money(per * double(shown.comboCount));
        return shown;
    }
    const CartLine &line = lines[entry.line];
    shown.canPick = !pricing.lineVoucherCandidates(line).isEmpty();
    shown.hasVoucher = line.voucherId && !line.voucherId->isEmpty();
    shown.promo = pricing.linePromoHint(line);
    const QList<StockLot> own = RetailRules::lotsForSku(lots, line.sku);
    if (!own.isEmpty()) {
        shown.lotOptions.append(
            QVariantMap{{QStringLiteral("id"), QString()},
                        {QStringLiteral("text"), t(QStringLiteral("FEFO tự động"))},
                        {QStringLiteral("short"), t(QStringLiteral("FEFO tự động"))}});
        for (int i = 0; i < own.size(); ++i) {
            shown.lotOptions.append(
                QVariantMap{{QStringLiteral("id"), own[i].id},
                            {QStringLiteral("text"), cartLotText(own[i])},
                            {QStringLiteral("short"), cartLotShort(own[i])}});
            // Entry 0 is the automatic choice, so the lots start at 1: a line holding the second
            // lot gets index 2. A lot no longer on offer leaves the index at 0.
            if (line.lotId && *line.lotId == own[i].id)
                shown.lotIndex = i + 1;
        }
    }
    return shown;
}

// The new entries and texts are built first, while m_lines and m_entries still hold the old rows
// that the comparison needs.
void CartLineListModel::replaceAll(const QList<CartLine> &rows, const QList<StockLot> &lots,
                                   const RetailPricing &pricing)
{
    const qsizetype before = m_entries.size();
    QList<Entry> entries = entriesOf(rows);
    QList<Shown> shown;
    shown.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        shown.append(shownOf(entry, rows, lots, pricing));
    // Lines added or taken out at one place move only those rows, so the others keep their views (and
    // whatever is being typed in them); the same lines with new figures redraw in place. A tab
    // switched, lines reordered or rows in and out at several places start over.
    const auto sameEntry = [&](const Entry &a, const Entry &b) { return entryKey(a, m_lines) == entryKey(b, rows); };
    // The mirror of sameEntry: the longer list goes first to missingRuns, so when rows are added
    // the first argument is a new entry and must be looked up in the new lines.
    const auto sameNew = [&](const Entry &a, const Entry &b) { return entryKey(a, rows) == entryKey(b, m_lines); };
    std::optional<QList<ListRun>> runs;
    const bool growing = entries.size() >= m_entries.size();
    // If either list is empty, runs stays unset and the model resets.
    if (!m_entries.isEmpty() && !entries.isEmpty())
        runs = growing ? missingRuns(entries, m_entries, sameNew, 1) : missingRuns(m_entries, entries, sameEntry, 1);
    // Moves the new lists in, so it may run only once, after the runs are known and between the
    // begin and end calls that announce the change.
    const auto take = [&] {
        m_lines = rows;
        m_entries = std::move(entries);
        m_shown = std::move(shown);
    };
    if (!runs) {
        beginResetModel();
        take();
        endResetModel();
    } else if (runs->isEmpty()) {
        // The same rows in the same order need no insert or remove signal; dataChanged below
        // redraws them.
        take();
    } else if (growing) {
        const ListRun run = runs->first();
        // The last row is inclusive: a run of 2 at row 3 covers rows 3 to 4. The position counts
        // in the new list here, and in the old list when removing.
        beginInsertRows({}, int(run.at), int(run.at + run.count - 1));
        take();
        endInsertRows();
    } else {
        const ListRun run = runs->first();
        beginRemoveRows({}, int(run.at), int(run.at + run.count - 1));
        take();
        endRemoveRows();
    }
    // Rows that stayed may carry new figures, such as another quantity, so all are announced.
    // After a reset the views read everything anew.
    if (runs && !m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1));
    if (before != m_entries.size())
        emit countChanged();
}

// The entry's index only makes sense in the list it was built from, so old entries go with m_lines
// and new ones with rows. The lot is part of the key, so moving a line to another lot makes it a
// different row, while a new quantity or price does not.
QString CartLineListModel::entryKey(const Entry &entry, const QList<CartLine> &lines)
{
    if (!entry.comboId.isEmpty())
        return QStringLiteral("combo:") + entry.comboId;
    const CartLine &line = lines[entry.line];
    return QStringLiteral("line:") + line.sku.id + u'/' + line.lotId.value_or(QString());
}
