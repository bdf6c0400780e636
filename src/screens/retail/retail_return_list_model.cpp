/*
 * Turns a paid bill's lines and its past returns into rows that carry the cashier's choices,
 * prices those choices, and shows the rows to QML as a list. The counts from returnedCounts go
 * into rows, which starts each row with nothing chosen; refund, total and items then read the
 * row's "qty" and "disposition", and afterRecorded folds a completed return back in. These
 * functions hold no state of their own. The model keeps its own copy of the rows, replaced or
 * updated through show, and builds its texts when a view asks for them.
 */
#include "retail_return_list_model.h"

#include "l10n.h"
#include "retail_rules.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

namespace {

qint64 returnsWhole(const Json &value) { return retailN(value).toInt(); }

QString returnsMoney(qint64 amount) { return Fmt::money(double(amount)); }

} // namespace

namespace RetailReturns {

QHash<QString, qint64> returnedCounts(const Json &pastReturns)
{
    QHash<QString, qint64> out;
    if (!pastReturns.is_array())
        return out;
    for (const Json &record : pastReturns) {
        const Json &items = at(record, "items");
        if (!items.is_array())
            continue;
        for (const Json &item : items) {
            // A missing key starts at 0, so the same order item in several returns adds up: 1 unit
            // in one record and 2 in another give 3.
            if (item.is_object())
                out[retailS(at(item, "order_item_id"))] += returnsWhole(at(item, "qty"));
        }
    }
    return out;
}

QList<Json> rows(const QList<Json> &billLines, const QHash<QString, qint64> &returned,
                 const QHash<QString, QString> &pictures)
{
    QList<Json> out;
    for (const Json &line : billLines) {
        const QString id = retailS(at(line, "order_item_id"));
        if (id.isEmpty())
            continue;
        const qint64 sold = returnsWhole(at(line, "qty"));
        const qint64 back = returned.value(id, 0);
        // A line sold 5 with 2 back stays with 3 left; one sold 3 with 3 back, or more, gets no
        // row.
        if (sold - back < 1)
            continue;
        const QString skuId = retailS(at(line, "sku_id"));
        const auto picture = pictures.constFind(skuId);
        Json refunds = Json::array();
        // Stays an empty array when the line has no per-unit refunds, which is what sends refund
        // to the net unit price. The list is copied at its full length here; `returned` does not
        // shorten it.
        if (const Json &given = at(line, "unit_refunds"); given.is_array()) {
            for (const Json &unit : given)
                refunds.push_back(std::int64_t(returnsWhole(unit)));
        }
        const Json &netUnit = firstPresent(line, {"net_unit_price", "unit_price"});
        Json row = Json::object();
        row["order_item_id"] = sstr(id);
        row["name"] = sstr(retailS(at(line, "name")));
        row["sku_id"] = sstr(skuId);
        row["code"] = sstr(retailS(firstPresent(line, {"item_code", "item_barcode"})));
        // The constEnd check must come before the iterator is read, since the SKU may have no
        // loaded picture.
        row["image"] = !skuId.isEmpty() && picture != pictures.constEnd() ? Json(sstr(*picture)) : Json(nullptr);
        row["unit_price"] = std::int64_t(returnsWhole(at(line, "unit_price")));
        row["gross_amount"] = std::int64_t(returnsWhole(at(line, "gross_amount")));
        row["promotion_amount"] = std::int64_t(returnsWhole(at(line, "promotion_amount")));
        row["net_amount"] = std::int64_t(returnsWhole(at(line, "net_amount")));
        row["net_unit_price"] = std::int64_t(returnsWhole(netUnit));
        row["unit_refunds"] = refunds;
        row["sold"] = std::int64_t(sold);
        row["returned"] = std::int64_t(back);
        row["qty"] = 0;
        row["disposition"] = "restock";
        out.append(row);
    }
    return out;
}

QList<Json> afterRecorded(QList<Json> rows, const Json &recorded)
{
    QList<Json> out;
    Json one = Json::array();
    one.push_back(recorded);
    // Wrapped in an array so that one new return is counted by the same code as the past ones,
    // repeated items included.
    const QHash<QString, qint64> back = returnedCounts(one);
    for (Json &row : rows) {
        const qint64 n = back.value(retailS(at(row, "order_item_id")), 0);
        row["returned"] = std::int64_t(returnsWhole(at(row, "returned")) + n);
        row["qty"] = 0;
        Json &units = row["unit_refunds"];
        // The count is capped at the list's size, because erasing past the end would be undefined.
        // With n = 1, [25000, 25000, 30000] becomes [25000, 30000], so the next refund starts at
        // the first unit not yet returned.
        if (units.is_array())
            units.erase(units.begin(), units.begin() + std::min<std::ptrdiff_t>(n, std::ptrdiff_t(units.size())));
        // Needs the "returned" value written above: sold 5, returned 2 and 2 more now leaves 1, so
        // the row stays.
        if (left(row) > 0)
            out.append(row);
    }
    return out;
}

qint64 refund(const Json &row)
{
    const qint64 qty = returnsWhole(at(row, "qty"));
    const Json &units = at(row, "unit_refunds");
    // Units can differ in price, so they are summed one by one: a "qty" of 2 on [25000, 25000,
    // 30000] gives 50000. A "qty" beyond the list adds nothing for the extra units.
    if (units.is_array() && !units.empty()) {
        qint64 sum = 0;
        for (qint64 i = 0; i < qty && i < qint64(units.size()); ++i)
            sum += returnsWhole(units[size_t(i)]);
        return sum;
    }
    return qty * returnsWhole(at(row, "net_unit_price"));
}

qint64 total(const QList<Json> &rows)
{
    qint64 sum = 0;
    for (const Json &row : rows)
        sum += refund(row);
    return sum;
}

Json items(const QList<Json> &rows)
{
    Json out = Json::array();
    for (const Json &row : rows) {
        const qint64 qty = returnsWhole(at(row, "qty"));
        // Rows without a choice are left out, so a tab where nothing is chosen gives an empty
        // array.
        if (qty <= 0)
            continue;
        const bool damaged = !retailS(at(row, "sku_id")).isEmpty() && retailS(at(row, "disposition")) == u"damaged";
        Json item = Json::object();
        item["order_item_id"] = at(row, "order_item_id");
        item["qty"] = std::int64_t(qty);
        item["disposition"] = damaged ? "damaged" : "restock";
        out.push_back(item);
    }
    return out;
}

qint64 left(const Json &row) { return returnsWhole(at(row, "sold")) - returnsWhole(at(row, "returned")); }

} // namespace RetailReturns

RetailReturnListModel::RetailReturnListModel(QObject *parent) : QAbstractListModel(parent) {}

// A flat list has no children, so a valid parent must report 0 rows.
int RetailReturnListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RetailReturnListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, so this also covers it.
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows[index.row()];
    const qint64 qty = returnsWhole(at(row, "qty"));
    switch (role) {
    case NameRole:
        return retailS(at(row, "name"));
    case PriceTextRole: {
        const QString code = retailS(at(row, "code"));
        const QString price = t(QStringLiteral("Giá gốc")) + u' ' + returnsMoney(returnsWhole(at(row, "unit_price")));
        return code.isEmpty() ? price : code + QStringLiteral(" · ") + price;
    }
    case PromoTextRole: {
        const qint64 promo = returnsWhole(at(row, "promotion_amount"));
        if (promo <= 0)
            return QString();
        // Priced on a copy with one unit, so the text shows what the next single unit refunds
        // whatever quantity is chosen, and the stored row keeps its own "qty".
        Json one = row;
        one["qty"] = 1;
        return t(QStringLiteral("Khuyến mãi")) + QStringLiteral(" -") + returnsMoney(promo) + QStringLiteral(" · ")
               + t(QStringLiteral("Thực hoàn")) + u' ' + returnsMoney(RetailReturns::refund(one));
    }
    case CountTextRole:
        return t(QStringLiteral("Đã bán")) + u' ' + QString::number(returnsWhole(at(row, "sold"))) + QStringLiteral(" · ")
               + t(QStringLiteral("Đã trả")) + u' ' + QString::number(returnsWhole(at(row, "returned")))
               + QStringLiteral(" · ") + t(QStringLiteral("Còn")) + u' ' + QString::number(RetailReturns::left(row));
    case QtyRole:
        return int(qty);
    case CanDecreaseRole:
        return qty > 0;
    case CanIncreaseRole:
        // Compares with what is left, not with what was sold: sold 5 and returned 2 stops at 3.
        return qty < RetailReturns::left(row);
    case HasSkuRole:
        return !retailS(at(row, "sku_id")).isEmpty();
    case DamagedRole:
        return retailS(at(row, "disposition")) == u"damaged";
    case ImageRole: {
        const QString picture = retailS(at(row, "image"));
        return picture.isEmpty() ? QString() : RetailRules::imageUrl(m_serverUrl, picture);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> RetailReturnListModel::roleNames() const
{
    // QML delegates bind to these names; a new role needs an entry here as well as in the enum and
    // in data.
    return {{NameRole, "name"},
            {PriceTextRole, "priceText"},
            {PromoTextRole, "promoText"},
            {CountTextRole, "countText"},
            {QtyRole, "qty"},
            {CanDecreaseRole, "canDecrease"},
            {CanIncreaseRole, "canIncrease"},
            {HasSkuRole, "hasSku"},
            {DamagedRole, "damaged"},
            {ImageRole, "image"}};
}

void RetailReturnListModel::show(const QList<Json> &rows)
{
    // Rows count as the same only with equal length and the same order item ids in the same order.
    // The size test comes first and stops the loop, so m_rows is not read past its end.
    bool sameRows = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = at(rows[i], "order_item_id") == at(m_rows[i], "order_item_id");
    if (sameRows) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Untouched rows are skipped, so changing one quantity refreshes one delegate.
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // The rows must change between the begin and end calls, so that views drop their old indexes
    // first. The in-place path above needs no countChanged because its size is equal.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    emit countChanged();
}

void RetailReturnListModel::refreshTexts()
{
    // The translated texts are not stored, so announcing the whole range makes views ask data for
    // them again. An empty list is skipped as it has no first or last row.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}
