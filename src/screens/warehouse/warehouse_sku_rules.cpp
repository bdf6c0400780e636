/*
 * Turns stock rows into the texts a person edits and turns the edited texts back into request
 * bodies, without sending anything itself. For a SKU, whSkuForm and whSkuUnitForm fill the form,
 * whSkuBody checks it and builds the body through whTypedNumber, and whSkuEndpoint picks the
 * request. For a receipt or issue, the checked amounts go into whMoveBody; when an earlier press
 * turns out to have landed, whMoveRest compares the two bodies and whMoveRestText words the
 * outcome. The functions share no changing state, and refusals come back as values (an error text
 * or an empty optional) that the caller has to look at.
 */
#include "warehouse_sku_rules.h"

#include "l10n.h"
#include "models/sku_price.h"
#include "utils/kv_numbers.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Only the keys copied without further thought. "unit" has a default, "price" goes with the VAT
// switch, and the switches, image and units have their own lines in whSkuForm.
const char *const kSkuTextKeys[] = {"name", "code", "barcode", "brand", "category", "cost", "vat", "min_stock", "description"};
const char *const kUnitTextKeys[] = {"name", "factor", "barcode", "cost", "price", "vat"};

QString formText(const Json &form, const char *key) { return kvs(at(form, key)); }

} // namespace

// Leaves the reading of the flag to SkuPrice, which also does the sums of whVatPreview, so form
// and prices follow one rule.
bool whVatIncludedFlag(const Json &value) { return SkuPrice::includesVat(value); }

Json whSkuUnitForm(const Json &unit)
{
    Json form = Json::object();
    QString id = kvs(at(unit, "id"));
    if (id.isEmpty()) {
        // Names are unique within a SKU: a record without unit ids gives the same ids at every read.
        const QString name = kvs(at(unit, "name")).trimmed().toLower();
        // "Lốc " without an id becomes "u:lốc". A blank name gets a random id, since two freshly
        // added rows would otherwise both be "u:". The id is settled here once: renaming the unit
        // in the form leaves it alone, and whSkuBody sends it as it stands.
        id = name.isEmpty() ? QStringLiteral("u-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                            : QStringLiteral("u:") + name;
    }
    form["id"] = sstr(id);
    for (const char *key : kUnitTextKeys)
        form[key] = sstr(kvs(at(unit, key)));
    form["price_includes_vat"] = whVatIncludedFlag(at(unit, "price_includes_vat"));
    return form;
}

const QHash<QString, QString> &whSkuFieldLabels()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys must match those written by whSkuForm and whSkuUnitForm, with "units."
    // before a unit's field; a new form field needs its entry here.
    static const QHash<QString, QString> labels{
        {QStringLiteral("name"), QStringLiteral("Tên sản phẩm")},
        {QStringLiteral("code"), QStringLiteral("Mã sản phẩm")},
        {QStringLiteral("barcode"), QStringLiteral("Mã vạch")},
        {QStringLiteral("brand"), QStringLiteral("Thương hiệu")},
        {QStringLiteral("category"), QStringLiteral("Nhóm hàng")},
        {QStringLiteral("unit"), QStringLiteral("Đơn vị gốc")},
        {QStringLiteral("cost"), QStringLiteral("Giá mua tham chiếu")},
        {QStringLiteral("price"), QStringLiteral("Giá bán")},
        {QStringLiteral("vat"), QStringLiteral("VAT (%)")},
        {QStringLiteral("min_stock"), QStringLiteral("Định mức tồn thấp nhất")},
        {QStringLiteral("description"), QStringLiteral("Giới thiệu sản phẩm")},
        {QStringLiteral("price_includes_vat"), QStringLiteral("Giá bán đã gồm VAT")},
        {QStringLiteral("track_lot"), QStringLiteral("Quản lý theo lô")},
        {QStringLiteral("expiry_required"), QStringLiteral("Bắt buộc hạn sử dụng")},
        {QStringLiteral("image"), QStringLiteral("Ảnh sản phẩm")},
        {QStringLiteral("units"), QStringLiteral("Đơn vị quy đổi")},
        {QStringLiteral("units.name"), QStringLiteral("Tên đơn vị quy đổi")},
        {QStringLiteral("units.factor"), QStringLiteral("Số đơn vị gốc của đơn vị quy đổi")},
        {QStringLiteral("units.barcode"), QStringLiteral("Mã vạch của đơn vị quy đổi")},
        {QStringLiteral("units.cost"), QStringLiteral("Giá nhập của đơn vị quy đổi")},
        {QStringLiteral("units.price"), QStringLiteral("Giá bán của đơn vị quy đổi")},
        {QStringLiteral("units.vat"), QStringLiteral("VAT của đơn vị quy đổi")},
        {QStringLiteral("units.price_includes_vat"), QStringLiteral("Giá gồm VAT của đơn vị quy đổi")},
    };
    return labels;
}

Json whSkuForm(const Json &row)
{
    Json form = Json::object();
    // Amounts stay texts in the form; whSkuBody is where they become numbers.
    for (const char *key : kSkuTextKeys)
        form[key] = sstr(kvs(at(row, key)));
    // A missing unit is the usual "cái"; an empty one stays empty and the save refuses it.
    form["unit"] = sstr(present(row, "unit") ? kvs(at(row, "unit")) : QStringLiteral("cái"));
    const bool withVat = whVatIncludedFlag(at(row, "price_includes_vat"));
    form["price_includes_vat"] = withVat;
    // The stored price is already in the switch's mode: the field shows it as it is.
    form["price"] = sstr(kvs(at(row, "price")));
    form["track_lot"] = asFlag(at(row, "track_lot"));
    form["expiry_required"] = asFlag(at(row, "expiry_required"));
    form["image"] = sstr(kvs(at(row, "image")));
    // The form gets an array even when the row has no list, and entries that are not objects are
    // skipped.
    Json units = Json::array();
    if (const Json &list = at(row, "units"); list.is_array()) {
        for (const Json &unit : list) {
            if (unit.is_object())
                units.push_back(whSkuUnitForm(unit));
        }
    }
    form["units"] = std::move(units);
    return form;
}

// Tries blank first, then readability, then the sign, so zero is accepted. On a refusal the value
// is still 0, so a caller must look at ok before using it. The label is passed untranslated,
// because it is translated here.
WhTypedNumber whTypedNumber(const QString &label, const QString &text, bool blankIsNull)
{
    WhTypedNumber out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out.value = blankIsNull ? Json(nullptr) : Json(0);
        return out;
    }
    const std::optional<JsonNumber> number = kvParseNum(trimmed);
    if (!number) {
        out.ok = false;
        // Both texts are put in by one arg call. With two calls in a row, a typed "%2" or the
        // percent sign in "VAT (%)" could be taken for a place to fill.
        out.error = t(QStringLiteral("%1: \"%2\" không phải số hợp lệ")).arg(t(label), trimmed);
        return out;
    }
    if (number->toDouble() < 0) {
        out.ok = false;
        out.error = t(QStringLiteral("%1 không được âm")).arg(t(label));
        return out;
    }
    out.value = number->toJson();
    return out;
}

// Works in two stages: names and factors are checked first and end the call at once, then all
// amounts are read and the first refusal is reported. The body is filled only when the error is
// empty.
WhSkuBody whSkuBody(const Json &form, const QString &warehouseId, const QString &version)
{
    WhSkuBody out;
    const QString name = formText(form, "name").trimmed();
    const QString unit = formText(form, "unit").trimmed();
    if (name.isEmpty() || unit.isEmpty()) {
        out.error = t(QStringLiteral("Tên sản phẩm và đơn vị gốc là bắt buộc"));
        return out;
    }
    const Json &units = at(form, "units");
    // The base unit's name is in the set from the start, so with base unit "chai" a larger unit
    // called "Chai " is refused like any other repeat.
    QSet<QString> names{unit.toLower()};
    // The conditional makes a copy of the list, which lives as long as the loop; references to its
    // rows must not be kept beyond it.
    for (const Json &row : units.is_array() ? units : Json::array()) {
        const QString unitName = formText(row, "name").trimmed().toLower();
        // The factor needs its own check, since whTypedNumber reads a blank as 0 and lets 0
        // through. A factor of 0.5 passes.
        const std::optional<JsonNumber> factor = kvParseNum(formText(row, "factor").trimmed());
        if (unitName.isEmpty() || !factor || factor->toDouble() <= 0 || names.contains(unitName)) {
            out.error = t(QStringLiteral("Tên đơn vị phải khác nhau và hệ số quy đổi phải lớn hơn 0"));
            return out;
        }
        names.insert(unitName);
    }

    // Every number typed is read or refused: nothing unreadable is saved as 0.
    QString error;
    // Keeps the first error and carries on, so the order of the calls below decides the message:
    // with both cost and VAT unreadable, the person is told about the cost. A refused amount
    // enters the body as 0, which does no harm because that body is dropped at the end.
    auto number = [&](const Json &from, const char *key, const char *label, bool blankIsNull = false) -> Json {
        const WhTypedNumber read = whTypedNumber(QString::fromUtf8(label), formText(from, key), blankIsNull);
        if (!read.ok && error.isEmpty())
            error = read.error;
        return read.value;
    };
    Json body = Json::object();
    body["name"] = sstr(name);
    body["code"] = sstr(formText(form, "code").trimmed());
    body["barcode"] = sstr(formText(form, "barcode").trimmed());
    body["brand"] = sstr(formText(form, "brand").trimmed());
    body["category"] = sstr(formText(form, "category").trimmed());
    body["unit"] = sstr(unit);
    body["cost"] = number(form, "cost", "Giá mua tham chiếu");
    body["price"] = number(form, "price", "Giá bán");
    // The price above is sent as typed, without conversion, so it means something only together
    // with this flag: 35000 is the price with VAT when it is true and before VAT when it is false.
    body["price_includes_vat"] = at(form, "price_includes_vat").is_boolean() ? at(form, "price_includes_vat").get<bool>() : true;
    // A blank rate is sent as null and a typed 0 as 0, which keeps "no rate" apart from "0%".
    body["vat"] = number(form, "vat", "VAT (%)", true);
    body["min_stock"] = number(form, "min_stock", "Định mức tồn thấp nhất");
    const bool trackLot = asFlag(at(form, "track_lot"));
    body["track_lot"] = trackLot;
    // Expiry dates hang on lots: with lot tracking off this is sent as false, even if the form's
    // expiry switch is still on.
    body["expiry_required"] = trackLot && asFlag(at(form, "expiry_required"));
    body["warehouse_id"] = sstr(warehouseId);
    body["description"] = sstr(formText(form, "description").trimmed());
    body["image"] = sstr(formText(form, "image"));
    Json sent = Json::array();
    for (const Json &row : units.is_array() ? units : Json::array()) {
        Json u = Json::object();
        if (const QString id = formText(row, "id"); !id.isEmpty())
            u["id"] = sstr(id);
        u["name"] = sstr(formText(row, "name").trimmed());
        u["factor"] = number(row, "factor", "Số đơn vị gốc");
        u["barcode"] = sstr(formText(row, "barcode").trimmed());
        u["cost"] = number(row, "cost", "Giá nhập");
        u["price"] = number(row, "price", "Giá bán");
        u["price_includes_vat"] = whVatIncludedFlag(at(row, "price_includes_vat"));
        u["vat"] = number(row, "vat", "VAT (%)", true);
        sent.push_back(std::move(u));
    }
    body["units"] = std::move(sent);
    if (!version.isEmpty())
        body["updated_at"] = sstr(version);
    // This check must stay ahead of the move into out.body, or a body with zeros in place of
    // refused amounts would reach the caller.
    if (!error.isEmpty()) {
        out.error = error;
        return out;
    }
    out.body = std::move(body);
    return out;
}

// The retail flag counts only for an edit. Something new goes to CreateSku either way; the
// kitchen's short form has a body of its own in whNewItemBody.
WhSkuEndpoint whSkuEndpoint(bool editing, bool retail)
{
    if (!editing)
        return WhSkuEndpoint::CreateSku;
    return retail ? WhSkuEndpoint::UpdateSku : WhSkuEndpoint::UpdateInventoryItem;
}

WhVatPreview whVatPreview(const QString &price, const QString &vat, bool includesVat)
{
    // Half-typed text gives 0 here instead of an error, as the preview has no place for one;
    // whSkuBody does the refusing. "35.000" at "10" gives about 31818 before VAT and 35000 after
    // with the switch on, and 35000 and 38500 with it off.
    const double p = kvParseNum(price.trimmed()).value_or(JsonNumber(0)).toDouble();
    const double rate = kvParseNum(vat.trimmed()).value_or(JsonNumber(0)).toDouble();
    return {double(SkuPrice::preTax(p, rate, includesVat)), double(SkuPrice::sale(p, rate, includesVat))};
}

// Only the name is looked at, not the file's content, so "IMG.PNG" is a PNG and a name without an
// ending counts as JPEG.
QString whImageMime(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(u".png"))
        return QStringLiteral("image/png");
    if (lower.endsWith(u".webp"))
        return QStringLiteral("image/webp");
    if (lower.endsWith(u".gif"))
        return QStringLiteral("image/gif");
    if (lower.endsWith(u".bmp"))
        return QStringLiteral("image/bmp");
    if (lower.endsWith(u".tif") || lower.endsWith(u".tiff"))
        return QStringLiteral("image/tiff");
    if (lower.endsWith(u".heic") || lower.endsWith(u".heif"))
        return QStringLiteral("image/heic");
    return QStringLiteral("image/jpeg");
}

std::optional<int> whLabelCopies(const QString &text)
{
    // At most four digits pass, so toInt cannot overflow, and signs, "1.000" and "1,5" are
    // refused. "0012" is 12, while "0" and "1000" fit the pattern and fall to the range check. A
    // limit above 9999 would need a longer pattern.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int copies = trimmed.toInt();
    if (copies < 1 || copies > whMaxLabelCopies)
        return std::nullopt;
    return copies;
}

std::optional<double> whMoveQty(const QString &text)
{
    // The cost field beside it reads "1.000" as a thousand: the quantity reads by the same rule.
    const std::optional<JsonNumber> read = kvParseNum(text);
    if (!read)
        return std::nullopt;
    const double qty = read->toDouble();
    // Written as a negated "greater than" so that NaN, for which every such comparison is false,
    // is refused too.
    if (!(qty > 0) || !std::isfinite(qty))
        return std::nullopt;
    return qty;
}

namespace {
// A whole quantity is sent as a whole number.
Json numberJson(double value)
{
    // Below 9e15, just under 2^53, a double holds whole numbers exactly, so 2.0 becomes 2 without
    // loss. The size test also keeps the cast within range; 1.5 and huge values stay doubles.
    if (value == std::trunc(value) && std::abs(value) < 9e15)
        return Json(std::int64_t(value));
    return Json(value);
}
} // namespace

Json whMoveBody(const Json &item, const QString &warehouseId, bool receive, const WhMoveInput &input)
{
    Json body = Json::object();
    body["warehouse_id"] = sstr(warehouseId);
    const QString stockType = kvs(at(item, "stock_type"));
    // The row's "stock_type" comes first, and "item_type" stands in only when that is empty.
    body["stock_type"] = sstr(stockType.isEmpty() ? kvs(at(item, "item_type")) : stockType);
    body["item_id"] = sstr(kvs(at(item, "id")));
    body["qty"] = numberJson(input.qty);
    // Each direction adds only its own keys. Lot, expiry and supplier are trimmed, so a stray
    // space does not look like a changed entry when whMoveRest compares two bodies.
    if (receive) {
        body["lot_no"] = sstr(input.lot.trimmed());
        const QString expiry = input.expiry.trimmed();
        body["expiry_date"] = expiry.isEmpty() ? Json(nullptr) : Json(sstr(expiry));
        body["unit_cost"] = numberJson(input.unitCost);
        body["supplier"] = sstr(input.supplier.trimmed());
    } else {
        body["reason"] = sstr(input.reason);
    }
    return body;
}

// With 5 landed and 8 wanted under the same entries, the rest is a body for 3. With another lot,
// or with 5 or fewer wanted, there is no rest. Both bodies must be objects, since erasing by key
// throws on other values.
WhMoveRest whMoveRest(double landed, const Json &landedBody, const Json &now)
{
    WhMoveRest out;
    out.landed = landed;
    out.wanted = kvn(at(now, "qty")).toDouble();
    Json a = landedBody;
    Json b = now;
    // The quantity is taken out of copies, so the comparison covers everything else while `now`
    // stays whole for the rest. What counts as moved is `landed`, not the quantity in landedBody.
    a.erase("qty");
    b.erase("qty");
    out.sameEntries = a == b;
    // A hair's breadth of floating error is no quantity to move.
    const double missing = out.wanted - landed;
    // Ten times 0.1 adds up to 0.9999999999999999 in doubles; against a wanted 1, an exact test
    // would send one more tiny movement.
    if (out.sameEntries && missing > 1e-9) {
        Json rest = now;
        rest["qty"] = numberJson(missing);
        out.rest = std::move(rest);
    }
    return out;
}

// The cases build on each other, so their order matters: the last text is right only once a rest,
// changed entries and a smaller quantity are ruled out. The text for a rest says it has just been
// moved, so it belongs after that request has succeeded.
QString whMoveRestText(bool receive, const WhMoveRest &r, const QString &unit)
{
    // Trimming drops the space left behind when the item has no unit.
    const QString landed = (kvNumText(r.landed) + QLatin1Char(' ') + unit).trimmed();
    const QString wanted = (kvNumText(r.wanted) + QLatin1Char(' ') + unit).trimmed();
    if (r.rest) {
        const QString more = (kvNumText(kvn(at(*r.rest, "qty")).toDouble()) + QLatin1Char(' ') + unit).trimmed();
        return receive ? t(QStringLiteral("Lần bấm trước đã nhập %1 vào kho; vừa nhập thêm %2 cho đủ %3.")).arg(landed, more, wanted)
                       : t(QStringLiteral("Lần bấm trước đã xuất %1 khỏi kho; vừa xuất thêm %2 cho đủ %3.")).arg(landed, more, wanted);
    }
    // A larger quantity together with changed entries ends up here as well, because whMoveRest
    // then gives no rest.
    if (!r.sameEntries) {
        return receive ? t(QStringLiteral("Lần bấm trước đã nhập %1 vào kho với thông tin cũ; phần sửa không gửi thêm. Cần chỉnh thì lập phiếu nhập hoặc xuất mới.")).arg(landed)
                       : t(QStringLiteral("Lần bấm trước đã xuất %1 khỏi kho với lý do cũ; phần sửa không gửi thêm. Cần chỉnh thì lập phiếu nhập hoặc xuất mới.")).arg(landed);
    }
    // The margin is the one in whMoveRest, so a difference too small to send is reported as the
    // full quantity.
    if (r.wanted < r.landed - 1e-9) {
        return receive ? t(QStringLiteral("Lần bấm trước đã nhập %1 vào kho, nhiều hơn %2 vừa sửa; không gửi thêm. Cần bớt thì lập phiếu xuất.")).arg(landed, wanted)
                       : t(QStringLiteral("Lần bấm trước đã xuất %1 khỏi kho, nhiều hơn %2 vừa sửa; không gửi thêm. Cần trả lại thì lập phiếu nhập.")).arg(landed, wanted);
    }
    return receive ? t(QStringLiteral("Lần bấm trước đã nhập đủ %1 vào kho; không gửi thêm.")).arg(landed)
                   : t(QStringLiteral("Lần bấm trước đã xuất đủ %1 khỏi kho; không gửi thêm.")).arg(landed);
}

// Name and unit are trimmed but not checked, unlike in whSkuBody; a blank one goes into the body
// as it is.
Json whNewItemBody(const QString &name, const QString &unit, double cost, const QString &itemType,
                   const QString &warehouseId)
{
    Json body = Json::object();
    body["name"] = sstr(name.trimmed());
    body["unit"] = sstr(unit.trimmed());
    body["cost"] = numberJson(cost);
    body["item_type"] = sstr(itemType);
    if (!warehouseId.isEmpty())
        body["warehouse_id"] = sstr(warehouseId);
    return body;
}

// The line's type is fixed, so the row must be a SKU. Id, name and unit are taken over unchanged,
// the cost is read as a number, and the quantity starts at 1.
Json whPurchasePrefill(const Json &row, const QString &warehouseId)
{
    Json line = Json::object();
    line["item_type"] = "sku";
    line["item_id"] = at(row, "id");
    line["name"] = at(row, "name");
    line["unit"] = at(row, "unit");
    line["qty"] = 1;
    line["unit_cost"] = kvn(at(row, "cost")).toJson();
    Json doc = Json::object();
    doc["warehouse_id"] = sstr(warehouseId);
    doc["lines"] = Json::array({std::move(line)});
    return doc;
}

// The set answers whether a value was seen, and the list holds the result. Values are compared
// exactly, so "Sữa" and "sữa" both stay. In the sorted list "Đồ uống" comes after "Sữa", because
// the code of "Đ" lies beyond the plain Latin letters.
QStringList whDistinctValues(const QList<Json> &rows, const char *key)
{
    QStringList values;
    QSet<QString> seen;
    for (const Json &row : rows) {
        const QString value = kvs(at(row, key));
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    }
    // By character codes, as the server's own sort does; never by the machine's locale.
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    return values;
}
