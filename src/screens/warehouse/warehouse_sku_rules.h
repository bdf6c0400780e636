#pragma once
// The rules of the warehouse's item actions, apart from their views: how the SKU form starts from a
// stock row and what its save sends, the receive and issue body, the new kitchen item, label copies,
// the picture's media type and the purchase prefilled from a SKU.
//
// The SKU form is a JSON object of what the fields show (texts, three switches, the image address and
// the unit rows), so that a save refused as stale can lay the person's changes onto the server's copy
// (SaveMerge) and show the result in the same fields.
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// "Price includes VAT" of a SKU or of one of its units: off for false, 0 and "0"; on otherwise,
// absent included (the price book writes a boolean, older records a number).
bool whVatIncludedFlag(const Json &value);

// The form of a stock row (an empty object for a new SKU). The price shown is the one the switch
// says: with VAT while it is on, the row's price before VAT while it is off.
Json whSkuForm(const Json &row);
// A unit row as the form holds it, from a unit map (an empty one for "Thêm đơn vị"). Every row carries an
// "id": the server's, else one made from the unit's name (the same at every read of that record), else a
// new one, so that two people's unit edits are merged row by row.
Json whSkuUnitForm(const Json &unit);

// The form's places in the person's words, for naming what two people both changed
// (SaveMerge::inWords). Vietnamese source texts.
const QHash<QString, QString> &whSkuFieldLabels();

// A number typed into a money or amount field: blank is 0, otherwise it must be readable
// (kvParseNum: "25.000" and "25,000" are 25000, "12,5" is 12.5) and not negative.
struct WhTypedNumber {
    bool ok = true;
    Json value = 0;  // a whole number stays whole
    QString error;   // translated, "" when read
};
// `label` is the field's Vietnamese label; `blankIsNull` for the VAT rates, where blank means none.
WhTypedNumber whTypedNumber(const QString &label, const QString &text, bool blankIsNull = false);

// What the save sends, or why it sends nothing (translated).
struct WhSkuBody {
    Json body;
    QString error;
};
// `version`: the record's "updated_at" as read ("" for a new one or a record without it).
WhSkuBody whSkuBody(const Json &form, const QString &warehouseId, const QString &version = {});

enum class WhSkuEndpoint { CreateSku, UpdateSku, UpdateInventoryItem };
WhSkuEndpoint whSkuEndpoint(bool editing, bool retail);

// Before and after VAT of the form's price (blank or unreadable numbers count as 0 here).
struct WhVatPreview {
    double before = 0;
    double after = 0;
};
WhVatPreview whVatPreview(const QString &price, const QString &vat, bool includesVat);

// The picture's media type by the lower-cased file name's ending; image/jpeg for anything else.
QString whImageMime(const QString &path);

// Label copies typed: a whole number from 1 to whMaxLabelCopies, none otherwise.
inline constexpr int whMaxLabelCopies = 999;
std::optional<int> whLabelCopies(const QString &text);

// A quantity typed into the receive or issue dialog, read as every typed amount is (kvParseNum:
// "1.000" is 1000, "1,5" is 1.5), above 0.
std::optional<double> whMoveQty(const QString &text);

// The receive ("lot_no", "expiry_date", "unit_cost", "supplier") or issue ("reason") body.
struct WhMoveInput {
    double qty = 0;
    QString lot;
    QString expiry;
    double unitCost = 0;
    QString supplier;
    QString reason;
};
Json whMoveBody(const Json &item, const QString &warehouseId, bool receive, const WhMoveInput &input);

// A receipt or issue whose earlier press turned out to have landed (with the presses before it, it moved
// `landed`), against the entries pressed now: the rest still to move is sent only when the entries are
// the same but for a larger quantity; anything else cannot be put right by sending more.
struct WhMoveRest {
    double landed = 0;
    double wanted = 0;
    bool sameEntries = true;
    std::optional<Json> rest; // the body of what is still missing; none: nothing more goes
};
WhMoveRest whMoveRest(double landed, const Json &landedBody, const Json &now);
// What the person is told after such a press (translated); `unit` is the item's base unit.
QString whMoveRestText(bool receive, const WhMoveRest &r, const QString &unit);

// The new kitchen item's body; "warehouse_id" only when one is current.
Json whNewItemBody(const QString &name, const QString &unit, double cost, const QString &itemType,
                   const QString &warehouseId);

// The purchase receipt prefilled from a SKU: the current warehouse and one line of it.
Json whPurchasePrefill(const Json &row, const QString &warehouseId);

// The texts of one key over all stock rows: non-empty, once each, by character codes.
QStringList whDistinctValues(const QList<Json> &rows, const char *key);
