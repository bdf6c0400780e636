/*
 * Turns stored print settings into templates and printer entries of a fixed shape, and builds
 * standard ones where nothing is stored. Values of loose type go through the print readers first,
 * so an unexpected type is read by its text or replaced by a default. templateFor is the main
 * path: it copies the stored template, fills an empty one from defaultFor, and has ensureRows
 * rebuild the rows through normalizeRow. One PrintRowIds is passed through all of these, and
 * stored ids must be reserved in it before new ones are taken. The token helpers at the end deal
 * with the placeholders in braces that the row texts carry.
 */
#include "models/print_config.h"

#include "l10n.h"
#include "utils/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// --- Reading rules ------------------------------------------------------------------------------

QString printText(const Json &value) { return jsonValueText(value); }

// Only an empty text gives way to the fallback. The text is not trimmed, so a single space is kept
// as it is.
QString printTextOr(const Json &value, const QString &fallback)
{
    const QString text = printText(value);
    return text.isEmpty() ? fallback : text;
}

double printReal(const Json &value, double fallback)
{
    if (value.is_number())
        return value.get<double>();
    QString text = printText(value).trimmed();
    // Both "3,5" and "3.5" read as 3.5. A grouped number such as "1,234.5" becomes "1.234.5", does
    // not parse and gives the fallback.
    text.replace(u',', u'.');
    bool ok = false;
    const double read = text.toDouble(&ok);
    // NaN or infinity would be written back as null.
    return ok && std::isfinite(read) ? read : fallback;
}

bool printFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // The match is exact: "True" or " 1" reads as false, and so does an absent value.
    const QString text = printText(value);
    return text == u"1" || text == u"true";
}

// The result is an object in every case, so callers can set keys on it without testing its type
// first, and the source stays unchanged.
Json printCopyMap(const Json &value) { return value.is_object() ? value : Json::object(); }

int printFontScale(const Json &bill)
{
    const Json &v = at(bill, "fontScale");
    qint64 level = 0;
    if (const auto n = JsonNumber::fromJson(v))
        level = n->toInt();
    else
        level = parseWholeText(printText(v)).value_or(0);
    // The clamp runs on the 64-bit value, before the cast to int, so a huge stored number ends at
    // 3 instead of wrapping. 7 gives 3, -1 gives 0, and text that is not a whole number gives 0.
    return int(std::clamp<qint64>(level, 0, 3));
}

QString printDensity(const Json &bill)
{
    const QString density = printText(at(bill, "printDensity"));
    static const QStringList known = {QStringLiteral("light"), QStringLiteral("medium"), QStringLiteral("dark"),
                                      QStringLiteral("max")};
    // The comparison is case-sensitive, so "MAX" is unknown and comes back as "dark".
    return known.contains(density) ? density : QStringLiteral("dark");
}

// --- Row ids ------------------------------------------------------------------------------------

QString PrintRowIds::take(const QString &prefix)
{
    for (;;) {
        // The counter is shared by all prefixes and advances on skipped ids too: a fresh one gives
        // "text_0", then "line_1". With "text_2" already in use, the next text row becomes
        // "text_3".
        const QString id = prefix + QString::number(m_next++);
        if (!m_used.contains(id)) {
            m_used.insert(id);
            return id;
        }
    }
}

void PrintRowIds::reserve(const QString &id)
{
    if (id.isEmpty())
        return;
    m_used.insert(id);
    // Only a number after the last underscore counts, with at most nine digits, which bounds how
    // far a stored id can push the counter. "text_12" moves it to 13. An id with a longer number
    // leaves the counter alone but is still in m_used, so take skips it.
    static const QRegularExpression numbered(QStringLiteral("_(\\d{1,9})$"));
    const auto match = numbered.match(id);
    // The maximum keeps the counter from going back when a lower number is reserved after a higher
    // one.
    if (match.hasMatch())
        m_next = std::max(m_next, match.captured(1).toLongLong() + 1);
}

// --- Templates ----------------------------------------------------------------------------------

namespace PrintTemplates {

namespace {

const QString kBill = QStringLiteral("bill");
const QString kKitchen = QStringLiteral("kitchen_ticket");
const QString kProductLabel = QStringLiteral("product_label");

// Holds the two keys every row has. The id is taken from the counter by the caller, so the order
// in which rows are built decides their numbers.
Json rowStart(const QString &id, const char *type)
{
    Json row = Json::object();
    row["id"] = sstr(id);
    row["type"] = type;
    return row;
}

Json centred(PrintRowIds &ids, const QString &text, bool bold = false, double fontSize = 3.2)
{
    return textRow(ids, text, QStringLiteral("center"), bold, fontSize);
}

// The opposite default to printFlag: an absent value counts as shown, and only the boolean false
// or a text of "0" hides the part. Items rows stored without these keys therefore keep printing
// everything.
bool shown(const Json &value)
{
    return !(value.is_boolean() && !value.get<bool>()) && printText(value) != u"0";
}

// Every map item's id is in use before a missing one is numbered.
void reserveIds(PrintRowIds &ids, const Json &items)
{
    // Without this pass, a first row lacking an id could take "text_0", and a later row stored as
    // "text_0" would then be treated as the duplicate and lose its own id.
    for (const Json &item : items)
        if (item.is_object())
            ids.reserve(printText(at(item, "id")));
}

// Expects the ids of the items to be reserved already. The result keeps the order of the items.
Json normalizedList(PrintRowIds &ids, const std::vector<const Json *> &items)
{
    Json rows = Json::array();
    QSet<QString> seen;
    for (const Json *item : items) {
        Json row = normalizeRow(ids, *item);
        QString id = printText(row["id"]);
        // Older tills saved rows sharing an id; each row gets its own so one edit cannot reach two.
        if (seen.contains(id)) {
            // The first row with an id keeps it and later ones are renumbered. Two text rows both
            // stored as "a" end up as "a" and, with a fresh counter, "text_0".
            id = ids.take(printText(row["type"]) + u'_');
            row["id"] = sstr(id);
        }
        seen.insert(id);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sets only the heading keys; each caller adds widthMm, heightMm and rows itself.
Json sized(const QString &kind, int version, const char *standard, const QString &name)
{
    Json templ = Json::object();
    templ["kind"] = sstr(kind);
    templ["version"] = version;
    templ["standard"] = standard;
    templ["name"] = sstr(name);
    return templ;
}

} // namespace

const QStringList &kinds()
{
    static const QStringList all = {kBill, kKitchen, QStringLiteral("cup_label"), kProductLabel};
    return all;
}

Json textRow(PrintRowIds &ids, const QString &text, const QString &align, bool bold, double fontSize)
{
    Json row = rowStart(ids.take(QStringLiteral("text_")), "text");
    row["text"] = sstr(text);
    row["align"] = sstr(align);
    row["bold"] = bold;
    row["fontSize"] = fontSize;
    return row;
}

Json lineRow(PrintRowIds &ids, bool solid)
{
    Json row = rowStart(ids.take(QStringLiteral("line_")), "line");
    // The key is left out for a plain line, and normalizeRow likewise copies it only when it is
    // there, so a plain line stays without one.
    if (solid)
        row["lineStyle"] = "solid";
    return row;
}

Json itemsRow(PrintRowIds &ids)
{
    Json row = rowStart(ids.take(QStringLiteral("items_")), "items");
    row["showQty"] = true;
    row["showMods"] = true;
    row["showNote"] = true;
    return row;
}

Json qrRow(PrintRowIds &ids, const QString &qrText, const QString &caption, bool showCaption)
{
    Json row = rowStart(ids.take(QStringLiteral("qr_")), "qr");
    row["qrText"] = sstr(qrText);
    row["qrCaption"] = sstr(caption);
    row["qrShowCaption"] = showCaption;
    return row;
}

Json barcodeRow(PrintRowIds &ids)
{
    Json row = rowStart(ids.take(QStringLiteral("barcode_")), "barcode");
    row["barcodeText"] = "{barcode}";
    return row;
}

Json imageRow(PrintRowIds &ids)
{
    Json row = rowStart(ids.take(QStringLiteral("img_")), "image");
    row["src"] = "";
    row["label"] = "Logo";
    row["logoScale"] = 1.0;
    return row;
}

// Reads from the given row and writes a separate one, so the source is never changed. Every key
// that is written unconditionally gets a value even when the stored row lacks it.
Json normalizeRow(PrintRowIds &ids, const Json &row)
{
    const QString type = printTextOr(at(row, "type"), QStringLiteral("text"));
    QString id = printText(at(row, "id"));
    // The prefix is the stored type, even one that is not known: a row of type "foo" without an id
    // becomes a text row with an id like "foo_0".
    if (id.isEmpty())
        id = ids.take(type + u'_');
    else
        ids.reserve(id);
    const auto has = [&row](const char *key) { return present(row, key); };

    Json out = Json::object();
    out["id"] = sstr(id);
    if (type == u"line") {
        out["type"] = "line";
        // The row is const, so indexing it cannot add a missing key; the test has to come first.
        // The value is copied in its stored form.
        if (has("lineStyle"))
            out["lineStyle"] = row["lineStyle"];
    } else if (type == u"qr") {
        out["type"] = "qr";
        out["qrText"] = sstr(printTextOr(at(row, "qrText"), QStringLiteral("{invoiceLookupUrl}")));
        out["qrCaption"] = sstr(printText(at(row, "qrCaption")));
        out["qrShowCaption"] = printFlag(at(row, "qrShowCaption"));
    } else if (type == u"barcode") {
        out["type"] = "barcode";
        // This default is for stored rows without a text. Rows made by barcodeRow already carry
        // {barcode} and keep it.
        out["barcodeText"] = sstr(printTextOr(at(row, "barcodeText"), QStringLiteral("{billNo}")));
    } else if (type == u"image") {
        out["type"] = "image";
        out["label"] = sstr(printTextOr(at(row, "label"), QStringLiteral("Logo")));
        out["src"] = sstr(printText(at(row, "src")));
        if (has("logoScale"))
            out["logoScale"] = row["logoScale"];
    } else if (type == u"items") {
        out["type"] = "items";
        out["showQty"] = shown(at(row, "showQty"));
        out["showMods"] = shown(at(row, "showMods"));
        out["showNote"] = shown(at(row, "showNote"));
    } else {
        out["type"] = "text";
        out["text"] = sstr(printText(at(row, "text")));
        out["align"] = sstr(printTextOr(at(row, "align"), QStringLiteral("left")));
        out["bold"] = printFlag(at(row, "bold"));
        out["fontSize"] = printReal(at(row, "fontSize"), 3.2);
    }
    return out;
}

// Changes the template in place. An empty array counts as absent, both for rows and for elements,
// so the next source is tried.
void ensureRows(PrintRowIds &ids, Json &templ, const QString &kind, const Json &bill, const Json &labels)
{
    const Json &rows = at(templ, "rows");
    const Json &elements = at(templ, "elements");
    // These point into the template itself, which saves copying the rows but means the template
    // must not change while they are in use.
    std::vector<const Json *> items;
    if (rows.is_array() && !rows.empty()) {
        reserveIds(ids, rows);
        for (const Json &item : rows)
            if (item.is_object())
                items.push_back(&item);
    } else if (elements.is_array() && !elements.empty()) {
        reserveIds(ids, elements);
        for (const Json &item : elements)
            if (item.is_object())
                items.push_back(&item);
        // Unreadable positions count as 0, which also keeps a text of "nan" out of the comparison.
        // The sort is stable, so elements at the same spot keep their stored order. Positions (x
        // 5, y 10), (x 40, y 2), (x 3, y 2) come out as (3, 2), (40, 2), (5, 10).
        std::stable_sort(items.begin(), items.end(), [](const Json *a, const Json *b) {
            const double ay = printReal(at(*a, "y")), by = printReal(at(*b, "y"));
            if (ay != by)
                return ay < by;
            return printReal(at(*a, "x")) < printReal(at(*b, "x"));
        });
    } else {
        templ["rows"] = defaultFor(ids, kind, bill, labels)["rows"];
        return;
    }
    // Built completely before the assignment below: the items may point into the very rows that it
    // replaces.
    Json normalized = normalizedList(ids, items);
    templ["rows"] = std::move(normalized);
}

Json defaultBill(PrintRowIds &ids, const Json &bill)
{
    Json templ = sized(kBill, 10, "tillora_payment_receipt", t(QStringLiteral("Mẫu hóa đơn chuẩn")));
    templ["paper"] = sstr(printTextOr(at(bill, "paper"), QStringLiteral("K80")));
    // The default applies first and the limits after it: no stored width gives 72, a stored 30
    // gives 48 and a stored 200 gives 120.
    templ["widthMm"] = std::clamp(printReal(at(bill, "widthMm"), 72), 48.0, 120.0);
    templ["heightMm"] = std::clamp(printReal(at(bill, "heightMm"), 320), 120.0, 520.0);
    // Built one by one: the ids follow the row order.
    Json rows = Json::array();
    // With a fresh counter the nine rows get text_0, line_1, text_2, text_3, line_4, text_5,
    // text_6, line_7 and text_8.
    rows.push_back(centred(ids, t(QStringLiteral("{storeName}\n{address}\nĐT: {phone}")), true));
    rows.push_back(lineRow(ids, true));
    rows.push_back(centred(ids, QStringLiteral("{billTitle}"), true));
    rows.push_back(textRow(ids, t(QStringLiteral("Số bill: {billNo}\n{place}\nThu ngân: {cashier}\nNgày: {time}"))));
    rows.push_back(lineRow(ids, true));
    // On a bill the items are a token inside a text row, not a row of type "items" as on the
    // kitchen ticket.
    rows.push_back(textRow(ids, QStringLiteral("{items}")));
    rows.push_back(textRow(ids, QStringLiteral("{subtotalLine}\n{vatLine}\n{grandTotalLine}\n{totalWordsLine}\n{methodLine}")));
    rows.push_back(lineRow(ids, true));
    rows.push_back(textRow(ids, QStringLiteral("{noteBlock}\n{solidLine}\n{thanksC}")));
    templ["rows"] = std::move(rows);
    return templ;
}

Json defaultKitchen(PrintRowIds &ids, const Json &labels)
{
    Json templ = sized(kKitchen, 1, "tillora_kitchen_template", t(QStringLiteral("Mẫu phiếu bếp chuẩn")));
    templ["paper"] = "K80";
    templ["widthMm"] = std::clamp(printReal(at(labels, "widthMm"), 80), 48.0, 120.0);
    templ["heightMm"] = std::clamp(printReal(at(labels, "heightMm"), 200), 80.0, 520.0);
    Json rows = Json::array();
    rows.push_back(centred(ids, QStringLiteral("{zone}"), true, 7));
    rows.push_back(centred(ids, QStringLiteral("- BÀN {table}"), true, 7));
    rows.push_back(textRow(ids, QStringLiteral("Giờ: {time}    Ngày: {date}"), QStringLiteral("left"), true));
    rows.push_back(textRow(ids, QStringLiteral("Nhân viên: {staff}"), QStringLiteral("left"), true));
    rows.push_back(textRow(ids, QStringLiteral("Số TT: {seq}"), QStringLiteral("left"), true));
    // This row type is what templateFor looks for in a kitchen ticket that is not the standard
    // one; an {items} token in a text row does not count there.
    rows.push_back(itemsRow(ids));
    templ["rows"] = std::move(rows);
    return templ;
}

// Only the product label has its own layout. Any other kind gets the cup label's rows, with the
// given kind stored in the template.
Json defaultLabel(PrintRowIds &ids, const QString &kind, const Json &labels)
{
    Json templ = sized(kind, 1, "tillora_label_template", t(QStringLiteral("Mẫu tem chuẩn")));
    templ["widthMm"] = std::clamp(printReal(at(labels, "widthMm"), 50), 20.0, 120.0);
    templ["heightMm"] = std::clamp(printReal(at(labels, "heightMm"), 30), 10.0, 100.0);
    Json rows = Json::array();
    rows.push_back(centred(ids, QStringLiteral("{itemName}"), true));
    if (kind == kProductLabel) {
        rows.push_back(centred(ids, QStringLiteral("{price}")));
        rows.push_back(barcodeRow(ids));
    } else {
        rows.push_back(centred(ids, QStringLiteral("{options}")));
        rows.push_back(centred(ids, QStringLiteral("{note}")));
        rows.push_back(textRow(ids, QStringLiteral("#{orderNo} {copy}")));
        rows.push_back(qrRow(ids, QStringLiteral("{orderNo}")));
    }
    templ["rows"] = std::move(rows);
    return templ;
}

// Kinds that are not known end up as labels, so a template is returned for every kind.
Json defaultFor(PrintRowIds &ids, const QString &kind, const Json &bill, const Json &labels)
{
    if (kind == kBill)
        return defaultBill(ids, bill);
    if (kind == kKitchen)
        return defaultKitchen(ids, labels);
    return defaultLabel(ids, kind, labels);
}

// Works on copies, so the configuration is not changed; an edited template has to be written back
// by the caller.
Json templateFor(PrintRowIds &ids, const Json &config, const QString &kind, const Json &bill, const Json &labels)
{
    const Json templates = printCopyMap(at(config, "templates"));
    Json templ = printCopyMap(at(templates, sstr(kind).c_str()));
    // A missing template, one that is not an object and an empty object are all treated alike.
    if (templ.empty())
        templ = defaultFor(ids, kind, bill, labels);
    // Has to run before the kitchen check below, which looks at the rows. By then legacy elements
    // have been turned into rows and each row has a type.
    ensureRows(ids, templ, kind, bill, labels);
    if (kind == kKitchen && printText(at(templ, "standard")) != u"tillora_kitchen_template") {
        const Json &rows = templ["rows"];
        const bool printsItems = std::any_of(rows.begin(), rows.end(), [](const Json &row) {
            return row.is_object() && printText(at(row, "type")) == u"items";
        });
        if (!printsItems)
            return defaultKitchen(ids, labels);
    }
    return templ;
}

// Each call takes new ids, so applying the preset again gives rows with other ids than before.
Json compactBillRows(PrintRowIds &ids)
{
    Json rows = Json::array();
    rows.push_back(centred(ids, QStringLiteral("{storeName}"), true));
    // Lines in the two presets are plain, whereas those of the standard bill are solid.
    rows.push_back(lineRow(ids));
    rows.push_back(textRow(ids, t(QStringLiteral("{billNo} · {time}"))));
    rows.push_back(lineRow(ids));
    rows.push_back(textRow(ids, QStringLiteral("{items}")));
    rows.push_back(lineRow(ids));
    rows.push_back(textRow(ids, QStringLiteral("{grandTotalLine}"), QStringLiteral("left"), true));
    rows.push_back(centred(ids, QStringLiteral("{footer}")));
    return rows;
}

Json detailedBillRows(PrintRowIds &ids)
{
    Json rows = Json::array();
    rows.push_back(imageRow(ids));
    rows.push_back(centred(ids, QStringLiteral("{storeName}"), true));
    rows.push_back(centred(ids, QStringLiteral("{storeSubtitle}")));
    rows.push_back(centred(ids, t(QStringLiteral("{address}\nĐT: {phone} · MST: {taxCode}"))));
    rows.push_back(lineRow(ids));
    rows.push_back(centred(ids, QStringLiteral("{billTitle}"), true));
    rows.push_back(textRow(
        ids, t(QStringLiteral("Số bill: {billNo}\n{place}\nThu ngân: {cashier}\nNgày: {time}\nKhách: {customerName}"))));
    rows.push_back(lineRow(ids));
    rows.push_back(textRow(ids, QStringLiteral("{items}")));
    rows.push_back(lineRow(ids));
    rows.push_back(textRow(ids, QStringLiteral("{subtotalLine}\n{vatLine}")));
    rows.push_back(textRow(ids, QStringLiteral("{grandTotalLine}"), QStringLiteral("left"), true));
    rows.push_back(textRow(ids, QStringLiteral("{paymentLines}\n{paidLine}\n{changeLine}")));
    rows.push_back(lineRow(ids));
    // The caption is passed with its flag set, unlike the QR row of the cup label, which has no
    // caption.
    rows.push_back(qrRow(ids, QStringLiteral("{invoiceLookupUrl}"), t(QStringLiteral("Quét để tra cứu hóa đơn")), true));
    rows.push_back(centred(ids, QStringLiteral("{footer}")));
    return rows;
}

// Codes must match exactly, so "k80" gives none. defaultBill does not use these sizes: without a
// stored width it takes 72, even for K80.
std::optional<PaperSize> paperSize(const QString &code)
{
    if (code == u"K80")
        return PaperSize{80, 320};
    if (code == u"K57")
        return PaperSize{57, 320};
    if (code == u"A5")
        return PaperSize{148, 210};
    return std::nullopt;
}

} // namespace PrintTemplates

// --- Printer registry ---------------------------------------------------------------------------

namespace PrintPrinters {

Json newEntry(qsizetype count, const QString &deviceId)
{
    const QString label = t(QStringLiteral("Nhãn in"));
    Json entry = Json::object();
    entry["id"] = sstr(QStringLiteral("printer_%1").arg(count));
    entry["connection"] = "system";
    entry["name"] = "";
    entry["systemName"] = "";
    entry["ip"] = "";
    entry["port"] = 9100;
    // The same text goes into label and type, and forSave keeps the two equal in the same way.
    entry["label"] = sstr(label);
    entry["type"] = sstr(label);
    entry["output"] = "custom";
    entry["location"] = "";
    entry["active"] = true;
    entry["auto"] = false;
    entry["cashDrawer"] = false;
    entry["openDrawerOnPrint"] = false;
    entry["primaryDeviceId"] = sstr(deviceId);
    return entry;
}

// Callers must look at the error before using the entry, which is an empty object when the id is
// blank. Otherwise the result is a new object and the given entry is unchanged.
Saved forSave(const Json &entry, int position)
{
    const QString id = printText(at(entry, "id")).trimmed();
    if (id.isEmpty())
        return {Json::object(), t(QStringLiteral("Vui lòng nhập ID cho dòng máy in thứ ")) + QString::number(position)};
    const auto trimmed = [&entry](const char *key) { return sstr(printText(at(entry, key)).trimmed()); };
    // Stricter than printFlag: only a real boolean true counts, so the text "true" or the number 1
    // is saved as false.
    const auto isTrue = [&entry](const char *key) {
        const Json &v = at(entry, key);
        return v.is_boolean() && v.get<bool>();
    };
    // Keys the registry does not name are carried along.
    Json out = printCopyMap(entry);
    // The known keys are written after the copy, so their cleaned values replace the stored ones
    // while the other keys survive.
    out["id"] = sstr(id);
    out["connection"] = sstr(printTextOr(at(entry, "connection"), QStringLiteral("browser")));
    out["name"] = trimmed("name");
    // The system name always follows the name; a different stored systemName is overwritten.
    out["systemName"] = out["name"];
    out["ip"] = trimmed("ip");
    const Json &port = at(entry, "port");
    if (const auto n = JsonNumber::fromJson(port))
        out["port"] = n->toInt();
    else
        out["port"] = parseWholeText(printText(port)).value_or(9100);
    out["label"] = trimmed("label");
    out["type"] = out["label"];
    out["output"] = sstr(printTextOr(at(entry, "output"), QStringLiteral("custom")));
    // The key is always written as an array of texts, an empty one when the entry holds no array.
    Json stations = Json::array();
    if (const Json &held = at(entry, "stations"); held.is_array())
        for (const Json &s : held)
            stations.push_back(sstr(printText(s)));
    out["stations"] = std::move(stations);
    out["location"] = trimmed("location");
    for (const char *key : {"active", "auto", "cashDrawer", "openDrawerOnPrint"})
        out[key] = isTrue(key);
    out["paper"] = sstr(printText(at(entry, "paper")));
    // Copied in its stored form, without conversion or limits.
    out["widthMm"] = at(entry, "widthMm");
    out["primaryDeviceId"] = sstr(printText(at(entry, "primaryDeviceId")));
    const Json &priority = at(entry, "priority");
    if (const auto n = JsonNumber::fromJson(priority))
        out["priority"] = n->toInt();
    else
        out["priority"] = parseWholeText(printText(priority)).value_or(0);
    out["charset"] = sstr(printTextOr(at(entry, "charset"), QStringLiteral("auto")));
    // Any value other than exactly "driver" is saved as "escpos", an absent one included.
    out["renderMode"] = printText(at(entry, "renderMode")) == u"driver" ? "driver" : "escpos";
    out["driverFont"] = sstr(printTextOr(at(entry, "driverFont"), QStringLiteral("Segoe UI")));
    return {out, {}};
}

} // namespace PrintPrinters

// --- Tokens -------------------------------------------------------------------------------------

namespace PrintTokens {

QStringList forKind(const QString &kind)
{
    // The names are listed without braces and wrapped here, so the results have the same form as
    // those of find and can be compared with them.
    const auto braced = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names)
            out.append(u'{' + QString::fromLatin1(name) + u'}');
        return out;
    };
    if (kind == u"bill")
        return braced({"storeName", "storeSubtitle", "address", "phone", "email", "taxCode", "billNo", "place",
                       "cashier", "time", "timeOnly", "customerName", "billTitle", "items", "subtotalLine",
                       "vatLine", "grandTotalLine", "totalWordsLine", "methodLine", "grandTotal", "paymentLines",
                       "paidLine", "changeLine", "noteBlock", "solidLine", "thanksC", "footer", "invoiceLookupUrl"});
    if (kind == u"kitchen_ticket")
        return braced({"zone", "table", "station", "seq", "staff", "time", "date", "orderNo"});
    // The base list serves every remaining kind; a product label gets all of it plus its price and
    // barcode.
    QStringList label = braced({"itemName", "options", "note", "orderNo", "copy", "time", "table", "qty"});
    if (kind == u"product_label")
        label += braced({"price", "barcode"});
    return label;
}

// Repeats are kept: "{billNo} {place} {billNo}" gives three entries. "{}" and "{bill no}" are not
// tokens, and "{{time}}" gives "{time}".
QStringList find(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    QStringList out;
    for (auto it = token.globalMatch(text); it.hasNext();)
        out.append(it.next().captured(0));
    return out;
}

} // namespace PrintTokens
