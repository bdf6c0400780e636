/*
 * Backs the dialog that fills one combo with units of the SKUs it accepts. The list model stores
 * only positions in the dialog's SKU list and asks the dialog for quantities and add/remove
 * permission, so m_chosen is the single record of the choice. A search goes through filter(),
 * which replaces the model's positions and leaves the choice alone. A press goes through bump(),
 * which edits the choice, has the rows re-read and emits changed(). Progress and prices are
 * computed from the choice on each read. confirm() turns the choice into a plain map, which
 * picksOf() can map back.
 */
#include "combo_picker_dialog_state.h"

#include "l10n.h"
#include "providers/combo_rules.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "utils/search.h"

#include <QVariantList>

// ---- Rows

ComboSkuListModel::ComboSkuListModel(ComboPickerDialogState &owner) : m_owner(owner) {}

int ComboSkuListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ComboSkuListModel::data(const QModelIndex &index, int role) const
{
    // A row outside the filtered list gives -1 here and an empty value to the view.
    const int offered = offeredIndex(index.row());
    if (offered < 0)
        return {};
    const Sku &sku = m_owner.offered()[offered];
    switch (role) {
    case NameRole:
        return sku.name;
    case DetailRole:
        return (sku.barcode.isEmpty() ? QString() : sku.barcode + QStringLiteral(" · ")) + Fmt::money(sku.price.toDouble());
    case ImageRole:
        return comboImageUrl(m_owner.serverUrl(), sku.image);
    case QtyRole:
        return m_owner.chosenQty(sku.id);
    // The same answer for every row: it depends on the combo's total, not on this SKU.
    case CanAddRole:
        return m_owner.canAdd();
    case CanRemoveRole:
        return m_owner.chosenQty(sku.id) >= 1;
    case SkuIdRole:
        return sku.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComboSkuListModel::roleNames() const
{
    return {{NameRole, "name"},     {DetailRole, "detail"},       {ImageRole, "image"}, {QtyRole, "qty"},
            {CanAddRole, "canAdd"}, {CanRemoveRole, "canRemove"}, {SkuIdRole, "skuId"}};
}

void ComboSkuListModel::setRows(QList<int> offeredIndexes)
{
    beginResetModel();
    m_rows = std::move(offeredIndexes);
    endResetModel();
    emit countChanged();
}

// One press can change the buttons of every row: the unit that fills the combo turns canAdd off
// everywhere. So the whole list is announced, but only for the three roles that depend on the
// choice. Without the empty check the range would end at row -1.
void ComboSkuListModel::refreshAll()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {QtyRole, CanAddRole, CanRemoveRole});
}

// ---- Dialog

ComboPickerDialogState::ComboPickerDialogState(RetailVoucher voucher, QList<Sku> skus, std::optional<Picks> initial,
                                               int initialCount, QString serverUrl, QObject *parent)
    : DialogState(parent),
      m_voucher(std::move(voucher)),
      m_skus(std::move(skus)),
      m_editing(initial.has_value()),
      m_count(initialCount > 0 ? initialCount : 1),
      m_serverUrl(std::move(serverUrl)),
      m_rows(*this)
{
    // Quantities of 0 or less are dropped to keep the rule that an entry in m_chosen stands for at
    // least one unit. The sum is not capped: if it exceeds the combo's quantity, complete() stays
    // false until units are taken away.
    if (initial) {
        for (const auto &[sku, qty] : *initial) {
            if (qty > 0 && skuById(sku.id))
                m_chosen.append({sku.id, qty});
        }
    }
    filter();
    // changed() is needed besides textsChanged() because the progress and unit price texts contain
    // translated words but notify through changed().
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit changed();
    });
}

DialogRequest<QVariantMap> ComboPickerDialogState::request(RetailVoucher voucher, QList<Sku> skus,
                                                           std::optional<Picks> initial, int initialCount,
                                                           QString serverUrl)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    // Captures copies, so the factory can run after request() has returned and its parameters are
    // gone.
    out.makeState = [=]() -> DialogState * {
        return new ComboPickerDialogState(voucher, skus, initial, initialCount, serverUrl);
    };
    return out;
}

ComboPickerDialogState::Picks ComboPickerDialogState::picksOf(const QVariantMap &result, const QList<Sku> &skus)
{
    Picks picks;
    // A missing "perCombo" reads as an empty list and gives no picks. Ids not among the given SKUs
    // are skipped, and the others keep their order.
    for (const QVariant &entry : result.value(QStringLiteral("perCombo")).toList()) {
        const QVariantMap map = entry.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        const auto found = std::find_if(skus.cbegin(), skus.cend(), [&](const Sku &s) { return s.id == id; });
        if (found != skus.cend())
            picks.append({*found, map.value(QStringLiteral("qty")).toInt()});
    }
    return picks;
}

// The pointer leads into m_skus, so it holds only while that list is left unmodified.
const Sku *ComboPickerDialogState::skuById(const QString &id) const
{
    for (const Sku &sku : m_skus) {
        if (sku.id == id)
            return &sku;
    }
    return nullptr;
}

QString ComboPickerDialogState::title() const { return m_voucher.displayName(); }

QString ComboPickerDialogState::progressText() const
{
    const QString n = QString::number(m_voucher.comboQty);
    return t(QStringLiteral("Chọn đủ")) + u' ' + n + u' ' + t(QStringLiteral("món")) + QStringLiteral(" — ")
        + t(QStringLiteral("đã chọn")) + u' ' + QString::number(chosenSum()) + u'/' + n;
}

void ComboPickerDialogState::setSearch(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    emit searchChanged();
    filter();
}

void ComboPickerDialogState::filter()
{
    const QString folded = foldSearch(m_search);
    QList<int> rows;
    for (int i = 0; i < m_skus.size(); ++i) {
        const Sku &sku = m_skus[i];
        // An empty search lets every SKU through. Rows keep the order of m_skus, and SKUs already
        // chosen stay chosen even when the search hides them.
        if (folded.isEmpty() || searchMatches(sku.name, folded) || searchMatches(sku.barcode, folded)
            || searchMatches(sku.category, folded))
            rows.append(i);
    }
    m_rows.setRows(rows);
}

qint64 ComboPickerDialogState::chosenSum() const
{
    qint64 sum = 0;
    for (const auto &entry : m_chosen)
        sum += entry.second;
    return sum;
}

int ComboPickerDialogState::chosenQty(const QString &skuId) const
{
    for (const auto &entry : m_chosen) {
        if (entry.first == skuId)
            return entry.second;
    }
    return 0;
}

double ComboPickerDialogState::gross() const
{
    double sum = 0;
    for (const auto &[id, qty] : m_chosen) {
        if (const Sku *sku = skuById(id))
            sum += sku->price.toDouble() * qty;
    }
    return sum;
}

// The price follows each pick, since the voucher's rule is applied to the gross of the units
// chosen so far: two units at 12000 pass in 24000.
double ComboPickerDialogState::comboPrice() const { return comboUnitPrice(m_voucher, JsonNumber(gross())).toDouble(); }

QString ComboPickerDialogState::unitText() const
{
    return Fmt::money(comboPrice()) + u'/' + t(QStringLiteral("combo")) + QStringLiteral(" × ") + QString::number(m_count);
}

QString ComboPickerDialogState::totalText() const { return Fmt::money(comboPrice() * m_count); }

QString ComboPickerDialogState::confirmLabel() const
{
    return m_editing ? t(QStringLiteral("Lưu")) : t(QStringLiteral("Thêm vào giỏ"));
}

QString ComboPickerDialogState::searchHint() const { return t(QStringLiteral("Tìm tên / SKU / mã vạch")); }
QString ComboPickerDialogState::countLabel() const { return t(QStringLiteral("Số combo")); }
QString ComboPickerDialogState::cancelLabel() const { return t(QStringLiteral("Hủy")); }

// The row is a position in the filtered list and must be translated before it can index m_skus.
// Only the sign of delta counts: 5 adds one unit, and 0 or less takes one away.
void ComboPickerDialogState::bump(int row, int delta)
{
    const int offered = m_rows.offeredIndex(row);
    if (offered < 0 || done())
        return;
    const QString id = m_skus[offered].id;
    auto found = std::find_if(m_chosen.begin(), m_chosen.end(), [&](const auto &e) { return e.first == id; });
    if (delta > 0) {
        // With a combo of 3 and 3 units chosen, nothing more is added until one is taken away.
        if (!canAdd())
            return;
        if (found == m_chosen.end())
            m_chosen.append({id, 1});
        else
            found->second += 1;
    } else {
        if (found == m_chosen.end())
            return;
        // The last unit removes the entry itself, so a SKU picked again later goes to the end of
        // the order.
        if (found->second <= 1)
            m_chosen.erase(found);
        else
            found->second -= 1;
    }
    m_rows.refreshAll();
    emit changed();
}

void ComboPickerDialogState::increaseCount()
{
    ++m_count;
    emit changed();
}

void ComboPickerDialogState::decreaseCount()
{
    if (!canDecreaseCount())
        return;
    --m_count;
    emit changed();
}

void ComboPickerDialogState::confirm()
{
    // The sum must match the combo's quantity exactly: 2 of 3 units leaves the dialog open with no
    // result.
    if (!canConfirm())
        return;
    QVariantList perCombo;
    for (const auto &[id, qty] : m_chosen) {
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), id);
        entry.insert(QStringLiteral("qty"), qty);
        perCombo.append(entry);
    }
    QVariantMap result;
    result.insert(QStringLiteral("perCombo"), perCombo);
    result.insert(QStringLiteral("count"), m_count);
    finish(result);
}
