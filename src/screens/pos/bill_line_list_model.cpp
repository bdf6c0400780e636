/*
 * Mirrors the cart of PosProvider as list rows and turns each line into the texts and flags the
 * bill pane shows. The provider's row signals lead to matching inserts, removals and changes as
 * long as the held list and the cart agree; otherwise the whole list is read again. Promotion,
 * saving and language changes lie outside the lines themselves, so they refresh just the roles
 * that depend on them. The model relies on the provider changing its cart before it signals.
 */
#include "bill_line_list_model.h"

#include "l10n.h"
#include "pos_table_rules.h"
#include "ui/language.h"
#include "utils/fmt.h"

BillLineListModel::BillLineListModel(PosProvider &pos, SelectedTest selected, QObject *parent)
    : QAbstractListModel(parent), m_pos(pos), m_selected(std::move(selected))
{
    connect(&pos, &PosProvider::cartReset, this, &BillLineListModel::resetAll);
    connect(&pos, &PosProvider::cartLineInserted, this, &BillLineListModel::inserted);
    connect(&pos, &PosProvider::cartLineRemoved, this, &BillLineListModel::removed);
    connect(&pos, &PosProvider::cartLineChanged, this, &BillLineListModel::changed);
    // A promotion's name is looked up in the provider, not in the line, so these two signals must
    // refresh the chip; no row signal need come with them.
    connect(&pos, &PosProvider::vouchersChanged, this, [this] { allRows({VoucherTextRole, HasVoucherRole}); });
    connect(&pos, &PosProvider::orderChanged, this, [this] { allRows({VoucherTextRole, HasVoucherRole}); });
    connect(&pos, &PosProvider::submittingChanged, this,
            [this] { allRows({StatusLabelRole, StatusColorRole, SavingRole}); });
    // Lists the roles whose texts depend on the language. A role that starts to use t() has to be
    // added here, or its old text stays on screen.
    onLanguageChanged(this, [this] {
        allRows({StatusLabelRole, VoucherTextRole, CancelTipRole, DetailTextRole});
    });
    // Copies the list but shares the CartItem objects, so data() sees a line's new values as soon
    // as the provider writes them.
    m_lines = pos.cart();
}

int BillLineListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QString BillLineListModel::titleOf(const CartItem &line)
{
    return QString::number(line.qty) + QStringLiteral("× ") + line.menuItem.name;
}

QString BillLineListModel::detailOf(const CartItem &line)
{
    // Only parts with content are collected, so a line with just a note gets no separator.
    QStringList parts;
    if (!line.mods.isEmpty()) {
        QStringList mods;
        for (const Modifier &m : line.mods)
            mods << u'+' + m.name;
        parts << mods.join(QStringLiteral(", "));
    }
    if (!line.note.isEmpty())
        parts << QStringLiteral("📝 ") + line.note;
    return parts.join(QStringLiteral(" · "));
}

QString BillLineListModel::cancelTipOf(const CartItem &line)
{
    // Tested before persisted(): a combo is cancelled as a whole, whether its lines are saved or
    // not.
    if (line.comboKey)
        return t(QStringLiteral("Hủy cả combo"));
    return line.persisted() ? t(QStringLiteral("Hủy món")) : t(QStringLiteral("Xóa món nháp"));
}

bool BillLineListModel::canCarryVoucher(const CartItem &line)
{
    return line.menuItem.isRetail && line.persisted() && !line.comboKey;
}

QString BillLineListModel::voucherNameOf(const CartItem &line) const
{
    if (!line.persisted())
        return {};
    const Json &map = m_pos.lineVouchers();
    // Promotions are keyed by the saved line's id. A missing entry or one that is not a string,
    // such as null, counts as no promotion.
    const auto it = map.find(line.id.toStdString());
    if (it == map.end() || !it->is_string())
        return {};
    const QString voucherId = qstr(it->get<std::string>());
    for (const RetailVoucher &v : m_pos.activeVouchers()) {
        if (v.id == voucherId)
            return v.name;
    }
    // The line may still have an id here that is not among the active vouchers; its chip then
    // reads "CTKM" and HasVoucherRole is false.
    return {};
}

QVariant BillLineListModel::data(const QModelIndex &index, int role) const
{
    // Also guarantees that the row lies within m_lines, which at() below requires.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CartItemPtr &held = m_lines.at(index.row());
    const CartItem &line = *held;
    // Also a line whose save's outcome is not known yet: it is not to be changed either.
    const bool saving = !line.persisted() && (m_pos.isSubmitting() || m_pos.isLineSaving(held));
    switch (role) {
    case TitleRole:
        return titleOf(line);
    case AmountTextRole:
        // Unit price times quantity: 45000 with a quantity of 2 is formatted as 90000.
        return Fmt::money(line.unitPrice() * line.qty);
    case ListedAmountTextRole:
        return line.hasPriceOverride() ? Fmt::money(line.listedUnitPrice() * line.qty) : QString();
    case OverriddenRole:
        return line.hasPriceOverride();
    case StatusLabelRole:
        return saving ? t(QStringLiteral("Đang lưu…")) : PosTables::lineStatus(line.status).label;
    case StatusColorRole:
        return PosTables::lineStatus(line.status).color;
    case DetailTextRole:
        return detailOf(line);
    case ComboLabelRole:
        return line.comboKey ? line.comboLabel.value_or(QString()) : QString();
    case VoucherChipRole:
        return canCarryVoucher(line);
    case VoucherTextRole: {
        const QString name = voucherNameOf(line);
        return name.isEmpty() ? t(QStringLiteral("CTKM")) : name;
    }
    case HasVoucherRole:
        return !voucherNameOf(line).isEmpty();
    case CancelTipRole:
        return cancelTipOf(line);
    case SelectedRole:
        // An empty function selects nothing; calling it would throw.
        return m_selected && m_selected(&line);
    case PersistedRole:
        return line.persisted();
    case SavingRole:
        return saving;
    default:
        return {};
    }
}

QHash<int, QByteArray> BillLineListModel::roleNames() const
{
    return {{TitleRole, "title"},
            {AmountTextRole, "amountText"},
            {ListedAmountTextRole, "listedAmountText"},
            {OverriddenRole, "overridden"},
            {StatusLabelRole, "statusLabel"},
            {StatusColorRole, "statusColor"},
            {DetailTextRole, "detailText"},
            {ComboLabelRole, "comboLabel"},
            {VoucherChipRole, "voucherChip"},
            {VoucherTextRole, "voucherText"},
            {HasVoucherRole, "hasVoucher"},
            {CancelTipRole, "cancelTip"},
            {SelectedRole, "selected"},
            {PersistedRole, "persisted"},
            {SavingRole, "saving"}};
}

void BillLineListModel::selectionChanged(const CartItem *line)
{
    if (!line) {
        allRows({SelectedRole});
        return;
    }
    // Lines are matched by object, not by id, so the caller must pass the pointer the cart holds.
    // An unknown one changes nothing.
    for (int i = 0; i < count(); ++i) {
        if (m_lines.at(i).get() == line)
            emit dataChanged(index(i), index(i), {SelectedRole});
    }
}

void BillLineListModel::resetAll()
{
    const int before = count();
    beginResetModel();
    m_lines = m_pos.cart();
    endResetModel();
    // A reset may keep the number of lines, and then `count` has not changed for its bindings.
    if (before != count())
        emit countChanged();
}

// A row signal that does not fit the lines held (a reset still to be announced) resets instead.
void BillLineListModel::inserted(int row)
{
    // With 3 lines held the cart must already have 4, and row 3 appends. If two dishes went in
    // before the first signal, the cart has 5: the first signal resets to 5 lines, and the second
    // resets again because 5 is not 5 + 1.
    if (row < 0 || row > count() || m_pos.cartCount() != count() + 1) {
        resetAll();
        return;
    }
    beginInsertRows({}, row, row);
    m_lines.insert(row, m_pos.cartLine(row));
    endInsertRows();
    emit countChanged();
}

void BillLineListModel::removed(int row)
{
    // With 3 lines held the cart must be down to 2, and the row, counted in the old list, lies
    // between 0 and 2.
    if (row < 0 || row >= count() || m_pos.cartCount() != count() - 1) {
        resetAll();
        return;
    }
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

void BillLineListModel::changed(int row)
{
    // The last test compares pointers: if the provider put a new CartItem in this row, the held
    // one is outdated and the list must be read again.
    if (row < 0 || row >= count() || m_pos.cartCount() != count() || m_pos.cartLine(row) != m_lines.at(row)) {
        resetAll();
        return;
    }
    // Without a list of roles, views treat every role of the row as changed.
    emit dataChanged(index(row), index(row));
}

void BillLineListModel::allRows(const QList<int> &roles)
{
    // An empty list has no first or last index to announce.
    if (!m_lines.isEmpty())
        emit dataChanged(index(0), index(count() - 1), roles);
}
