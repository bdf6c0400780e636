/*
 * Turns a template's rows into drawable pieces for the view, or into plain text, with tokens
 * filled from sample values. The paper width gives the characters per line, and that one number
 * sizes both the sample's fixed-width lines and the rows laid out around them, so it has to be the
 * same for both. Each row goes through token replacement first and is split into lines afterwards,
 * which lets one token bring in several lines. The column helpers count visible characters,
 * leaving out the strokes that strike text through.
 */
#include "print_preview.h"

#include "l10n.h"
#include "models/print_config.h"
#include "utils/code128.h"
#include "utils/json_read.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace PrintPreview {

namespace {

// The combining long stroke: it takes a place in the string but no column on paper, so widths must
// be measured with visibleLength().
constexpr QChar kStroke(0x0336);

// The order is light to dark and must match the colours in inkColor(), which uses the position
// here as its index.
const QStringList &previewDensities()
{
    static const QStringList keys = {QStringLiteral("light"), QStringLiteral("medium"), QStringLiteral("dark"),
                                     QStringLiteral("max")};
    return keys;
}

// Only adds spaces; a text already wider than the width comes back whole.
QString previewPadRight(const QString &text, int width) { return text + QString(std::max(0, width - visibleLength(text)), u' '); }

// An alignment other than "center" or "right" becomes "left", so the view meets just these three
// values.
QVariantMap previewText(const QString &text, const QString &align, bool bold, bool mono, const QString &density)
{
    return {{QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), text},
            {QStringLiteral("align"), align == u"center" || align == u"right" ? align : QStringLiteral("left")},
            {QStringLiteral("bold"), bold},
            {QStringLiteral("mono"), mono},
            {QStringLiteral("color"), inkColor(density, bold)}};
}

// A missing setting therefore shows its part, and so does the number 0, which is neither of the
// two "off" forms.
bool previewFlagOn(const Json &value)
{
    // On unless stored as the boolean false or the text "0".
    return !(value.is_boolean() && !value.get<bool>()) && !(value.is_string() && value.get<std::string>() == "0");
}

QString previewCut(const QString &text, int limit) { return text.size() > limit ? text.left(limit) : text; }

} // namespace

int charsPerLine(double widthMm) { return widthMm >= 70 ? 40 : 32; }

// 80 mm gives 288 pixels. Paper under about 55.6 mm stays at 200, and over about 122.2 mm at 440.
double paperPixels(double widthMm) { return std::clamp(widthMm * 3.6, 200.0, 440.0); }

double paperWidthMm(const Json &templ) { return printReal(at(templ, "widthMm"), 80); }

QColor inkColor(const QString &densityKey, bool bold)
{
    static const QColor colours[] = {QColor(0x6B, 0x72, 0x80), QColor(0x3A, 0x42, 0x50), QColor(0x1A, 0x1F, 0x27),
                                     QColor(0, 0, 0)};
    qsizetype index = previewDensities().indexOf(densityKey);
    // An unknown density counts as "dark".
    if (index < 0)
        index = 2;
    // Bold "medium" takes the colour of "dark"; bold "max" has no darker step and stays as it is.
    if (bold)
        index = std::min<qsizetype>(index + 1, 3);
    return colours[std::clamp<qsizetype>(index, 0, 3)];
}

// Works in one pass over the original text: the stretch before each token is copied, then the
// token's value, and after the last token the remainder. Inserted values are not searched again,
// so a value that itself contains {name} is shown with its braces.
QString replaceVars(const QString &text, const Sample &sample)
{
    static const QRegularExpression token(QStringLiteral("\\{([a-zA-Z0-9_]+)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += sample.value(match.captured(1));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Doubles the string's size: "23,333" becomes 12 characters of which 6 are visible.
QString strike(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        out += c;
        out += kStroke;
    }
    return out;
}

int visibleLength(const QString &text) { return int(text.size() - text.count(kStroke)); }

// Pads to the width on the right, or on the left when `right` is set, and never cuts: a longer
// text pushes the following columns along. "1" in 7 columns with `right` set becomes six spaces
// and "1". The inner max keeps the clamp's upper bound from falling below its lower one when the
// width is negative.
QString fitPreview(const QString &text, int width, bool right)
{
    const QString spaces(std::clamp(width - visibleLength(text), 0, std::max(0, width)), u' ');
    return right ? spaces + text : text + spaces;
}

// The value keeps its full length and the label gives way. With 32 characters and "90,000", the
// label is cut or padded to 26, so the value ends at the right edge. A value wider than the line
// drops the label altogether. `w` must not be negative, as it is the clamp's upper bound.
QString moneyLine(const QString &label, const QString &value, int w)
{
    const int n = std::clamp(w - int(value.size()), 0, w);
    return previewPadRight(label.left(n), n) + value;
}

QString numericRow(const QString &a, const QString &b, const QString &c, int w)
{
    // The last column takes what rounding down leaves, so the three always add up to `w`: 16 + 7 +
    // 17 for 40 characters, 13 + 5 + 14 for 32. `w` must be at least 3 for the clamp's bounds to
    // be in order.
    const int c1 = int(std::floor(w * 0.42));
    const int c2 = std::clamp(int(std::floor(w * 0.18)), 3, w);
    const int c3 = w - c1 - c2;
    return fitPreview(a, c1) + fitPreview(b, c2, true) + fitPreview(c, c3, true);
}

QString promoNumericRow(int w)
{
    // Four columns by the same scheme: 9 + 8 + 5 + 18 for 40 characters, 7 + 7 + 4 + 14 for 32.
    // The struck price fits the first one because its strokes are not counted.
    const int c1 = int(std::floor(w * 0.24));
    const int c2 = int(std::floor(w * 0.22));
    const int c3 = std::clamp(int(std::floor(w * 0.14)), 3, w);
    const int c4 = w - c1 - c2 - c3;
    return fitPreview(strike(QStringLiteral("23,333")), c1) + fitPreview(QStringLiteral("20,000"), c2)
         + fitPreview(QStringLiteral("1"), c3, true) + fitPreview(QStringLiteral("20,000"), c4, true);
}

// Gives one text with line breaks, which becomes separate lines when the {items} token is replaced
// and the row is split. The empty entry between the products is dropped there, since blank lines
// are skipped.
QString sampleItems(int w)
{
    const QString rule(w, u'-');
    return QStringList{numericRow(t(QStringLiteral("Đơn giá")), t(QStringLiteral("SL")), t(QStringLiteral("T.Tiền")), w),
                       rule,
                       t(QStringLiteral("Trà đào (ly)")),
                       numericRow(QStringLiteral("30,000"), QString::number(2), QStringLiteral("60,000"), w),
                       QString(),
                       t(QStringLiteral("Bánh cookie")),
                       t(QStringLiteral("CTKM: Giảm giá sản phẩm")),
                       promoNumericRow(w),
                       rule}
        .join(u'\n');
}

// The second sample line has no options and no note, so the preview also shows an item without
// those lines.
QString kitchenItems(const Json &itemsRow, int w)
{
    return kitchenItems(itemsRow, w,
                        {{t(QStringLiteral("Trà đào cam sả")), QStringLiteral("2"), t(QStringLiteral("Ít đá, 50% đường")),
                          t(QStringLiteral("không ống hút"))},
                         {t(QStringLiteral("Mì Bò Kho Việt Nam")), QStringLiteral("1"), QString(), QString()}});
}

QString kitchenItems(const Json &itemsRow, int w, const QList<OrderLine> &lines)
{
    const bool showQty = previewFlagOn(at(itemsRow, "showQty"));
    const bool showMods = previewFlagOn(at(itemsRow, "showMods"));
    const bool showNote = previewFlagOn(at(itemsRow, "showNote"));
    // With quantities shown, names are cut at 36 characters on a 40-character line and at 28 on a
    // 32-character one. The limit applies to the finished line, so the quantity, the "  + " and
    // the note's label use up part of it.
    const int limit = std::clamp(showQty ? w - 4 : w, 8, 60);
    QStringList out;
    for (const OrderLine &line : lines) {
        out << previewCut(showQty ? line.qty + QStringLiteral(" x ") + line.name : line.name, limit);
        if (showMods && !line.mods.isEmpty())
            out << previewCut(QStringLiteral("  + ") + line.mods, limit);
        if (showNote && !line.note.isEmpty())
            out << previewCut(QStringLiteral("  Ghi chú: ") + line.note, limit);
        // Each item closes with a full-width rule, so the text also ends with one. No items at all
        // give an empty text.
        out << QString(w, u'-');
    }
    return out.join(u'\n');
}

// `w` must be the characters per line of the paper the sample is drawn on, because the item list,
// the amount lines and the solid line are built to that width here. Several names carry the same
// text, such as "billNo" and "number", so a template may use either.
Sample billSample(const Json &bill, int w)
{
    const auto store = [&bill](const char *key) { return printText(at(bill, key)); };
    const QString storeName = printTextOr(at(bill, "storeName"), QStringLiteral("Tillora"));
    const QString address = printTextOr(at(bill, "address"), t(QStringLiteral("12 Lý Tự Trọng, Phường Sài Gòn, TP. Hồ Chí Minh")));
    const QString billNo = QStringLiteral("Orv0107260001");
    const QString grandTotal = moneyLine(t(QStringLiteral("Tổng thanh toán:")), QStringLiteral("90,000"), w);
    // The sample amounts belong together: 83,333 plus 6,667 VAT is 90,000, and 100.000 paid leaves
    // 10.000 change. Change them as a set.
    return {
        {QStringLiteral("storeName"), storeName},
        {QStringLiteral("storeNameC"), storeName},
        {QStringLiteral("storeSubtitle"), store("storeSubtitle")},
        {QStringLiteral("storeSubtitleC"), store("storeSubtitle")},
        {QStringLiteral("address"), address},
        {QStringLiteral("addressBlock"), address},
        {QStringLiteral("phone"), printTextOr(at(bill, "phone"), QStringLiteral("0909 123 456"))},
        {QStringLiteral("email"), store("email")},
        {QStringLiteral("taxCode"), store("taxCode")},
        {QStringLiteral("billNo"), billNo},
        {QStringLiteral("number"), billNo},
        {QStringLiteral("place"), t(QStringLiteral("Bàn A01"))},
        {QStringLiteral("cashier"), t(QStringLiteral("Thu ngân"))},
        {QStringLiteral("date"), QStringLiteral("01/07/2026")},
        {QStringLiteral("timeOnly"), QStringLiteral("19:28")},
        {QStringLiteral("time"), QStringLiteral("01/07/2026 19:28")},
        {QStringLiteral("items"), sampleItems(w)},
        {QStringLiteral("subtotalLine"), moneyLine(t(QStringLiteral("Tổng tiền hàng:")), QStringLiteral("83,333"), w)},
        {QStringLiteral("vatLine"), moneyLine(t(QStringLiteral("VAT (8%):")), QStringLiteral("6,667"), w)},
        {QStringLiteral("grandTotalLine"), grandTotal},
        {QStringLiteral("totalWordsLine"), t(QStringLiteral("Bằng chữ: Chín mươi nghìn đồng"))},
        {QStringLiteral("methodLine"), moneyLine(t(QStringLiteral("Hình thức thanh toán:")), t(QStringLiteral("Tiền mặt")), w)},
        {QStringLiteral("total"), QStringLiteral("90,000")},
        {QStringLiteral("grandTotal"), QStringLiteral("90,000")},
        {QStringLiteral("totalLine"), grandTotal},
        {QStringLiteral("paymentLines"), t(QStringLiteral("Tiền mặt: 100.000đ"))},
        {QStringLiteral("paidLine"), t(QStringLiteral("Đã trả: 100.000đ"))},
        {QStringLiteral("changeLine"), t(QStringLiteral("Tiền thối: 10.000đ"))},
        {QStringLiteral("noteBlock"), t(QStringLiteral("Ghi chú")) + QStringLiteral(": ABC123456XYZ\n\n\n")},
        {QStringLiteral("solidLine"), QString(w, u'_')},
        {QStringLiteral("thanksC"), t(QStringLiteral("Tillora Xin Cảm Ơn!"))},
        {QStringLiteral("method"), t(QStringLiteral("Tiền mặt"))},
        {QStringLiteral("footer"), printTextOr(at(bill, "footer"), t(QStringLiteral("Xin cảm ơn và hẹn gặp lại")))},
        {QStringLiteral("footerC"), store("footer")},
        {QStringLiteral("invoiceLookupUrl"), QStringLiteral("https://tracuu.tillora.vn/hoa-don/") + billNo},
        {QStringLiteral("customerName"), t(QStringLiteral("Khách lẻ"))},
    };
}

Sample kitchenSample()
{
    return {
        {QStringLiteral("zone"), t(QStringLiteral("TẦNG TRỆT"))},
        {QStringLiteral("table"), QStringLiteral("A04")},
        {QStringLiteral("station"), t(QStringLiteral("BẾP"))},
        {QStringLiteral("time"), QStringLiteral("10:15")},
        {QStringLiteral("date"), QStringLiteral("12/8/2026")},
        {QStringLiteral("staff"), t(QStringLiteral("Lê Văn Minh"))},
        {QStringLiteral("seq"), QStringLiteral("69c")},
        {QStringLiteral("orderNo"), QStringLiteral("Orv1208260069")},
        {QStringLiteral("copy"), QStringLiteral("1/1")},
    };
}

Sample labelSample()
{
    const QString orderNo = QStringLiteral("A01-023");
    const QString item = t(QStringLiteral("Trà đào cam sả"));
    return {
        {QStringLiteral("orderNo"), orderNo},
        {QStringLiteral("billNo"), orderNo},
        {QStringLiteral("table"), QStringLiteral("A01")},
        {QStringLiteral("channel"), t(QStringLiteral("Mang đi"))},
        {QStringLiteral("customer"), t(QStringLiteral("Khách lẻ"))},
        {QStringLiteral("phone"), QStringLiteral("0909 123 456")},
        {QStringLiteral("time"), QStringLiteral("19:28")},
        {QStringLiteral("itemName"), item},
        {QStringLiteral("name"), item},
        {QStringLiteral("options"), t(QStringLiteral("Ít đá · 50% đường"))},
        {QStringLiteral("note"), t(QStringLiteral("Không ống hút"))},
        {QStringLiteral("qty"), QStringLiteral("1")},
        {QStringLiteral("copy"), QStringLiteral("1/2")},
    };
}

// A kind that is neither "bill" nor "kitchen_ticket" gets the label sample. The bill settings and
// the width affect only the bill's sample.
Sample sampleFor(const QString &kind, const Json &bill, int w)
{
    if (kind == u"bill")
        return billSample(bill, w);
    if (kind == u"kitchen_ticket")
        return kitchenSample();
    return labelSample();
}

QStringList textLines(const QString &text)
{
    // CR LF comes first in the pattern so that the pair is one break; matched singly it would add
    // an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return text.split(breaks);
}

// Follows the same row types as draw(), but takes the sample and the order lines from the caller
// instead of choosing them by kind. A change to how a row is read usually has to be made in both.
QString plainText(const Json &templ, const Sample &sample, const QList<OrderLine> &lines)
{
    const int w = charsPerLine(paperWidthMm(templ));
    // Pads only on the left. A 5-character line on 32 leaves 27 spaces, of which 13 go in front
    // when centred and all 27 when aligned right. A line wider than the paper gets no padding and
    // is not cut.
    const auto aligned = [w](const QString &line, const QString &align) {
        const int room = std::max(0, w - int(line.size()));
        if (align == u"center")
            return QString(room / 2, u' ') + line;
        if (align == u"right")
            return QString(room, u' ') + line;
        return line;
    };
    QStringList out;
    const Json &rows = at(templ, "rows");
    // Rows that are not an array count as none, and entries that are not objects are skipped, so a
    // malformed template still gives a result.
    for (const Json &row : rows.is_array() ? rows : Json::array()) {
        if (!row.is_object())
            continue;
        const QString type = printText(at(row, "type"));
        if (type == u"items") {
            // Splitting an empty text would still give one empty line, so without order lines the
            // row is left out.
            if (!lines.isEmpty())
                out << kitchenItems(row, w, lines).split(u'\n');
        } else if (type == u"line") {
            out << QString(w, u'-');
        } else if (type == u"image") {
            out << aligned(printTextOr(at(row, "label"), QStringLiteral("Logo")), QStringLiteral("center"));
        } else if (type == u"qr") {
            const QString data = replaceVars(printTextOr(at(row, "qrText"), QStringLiteral("{billNo}")), sample);
            out << aligned(QStringLiteral("[QR %1]").arg(data), QStringLiteral("center"));
            const QString caption = printText(at(row, "qrCaption"));
            if (printFlag(at(row, "qrShowCaption")) && !caption.isEmpty())
                out << aligned(replaceVars(caption, sample), QStringLiteral("center"));
        } else if (type == u"barcode") {
            const QString data = replaceVars(printTextOr(at(row, "barcodeText"), QStringLiteral("{billNo}")), sample);
            out << aligned(u'[' + data + u']', QStringLiteral("center"));
        } else {
            const QString align = printTextOr(at(row, "align"), QStringLiteral("left"));
            // Tokens are replaced before the split, so each line of a multi-line value is aligned
            // by itself. A row whose tokens all come out empty takes no line. Rows of an unknown
            // type end up here too and are read as text.
            for (const QString &line : textLines(replaceVars(printText(at(row, "text")), sample)))
                if (!line.trimmed().isEmpty())
                    out << aligned(line, align);
        }
    }
    return out.join(u'\n');
}

QVariantList draw(const QString &kind, const Json &templ, const Json &bill)
{
    const int w = charsPerLine(paperWidthMm(templ));
    const Sample sample = sampleFor(kind, bill, w);
    // The density comes from the bill settings, not from the template, and holds for the whole
    // preview.
    const QString density = printDensity(bill);
    // The values of these tokens are mostly padded into columns, which line up only in a
    // fixed-width font.
    static const QStringList monoTokens = {
        QStringLiteral("{items}"),          QStringLiteral("{subtotalLine}"),   QStringLiteral("{vatLine}"),
        QStringLiteral("{grandTotalLine}"), QStringLiteral("{totalWordsLine}"), QStringLiteral("{methodLine}"),
        QStringLiteral("{totalLine}")};

    QVariantList out;
    const Json &rows = at(templ, "rows");
    for (const Json &row : rows.is_array() ? rows : Json::array()) {
        if (!row.is_object())
            continue;
        const QString type = printText(at(row, "type"));
        if (type == u"items") {
            // Item lines ignore the row's own alignment and bold setting: they are already laid
            // out for `w` characters.
            for (const QString &line : kitchenItems(row, w).split(u'\n'))
                out << previewText(line, QStringLiteral("left"), false, true, density);
        } else if (type == u"line") {
            out << QVariantMap{{QStringLiteral("type"), QStringLiteral("line")}};
        } else if (type == u"image") {
            const QString src = printText(at(row, "src"));
            // Only an embedded picture is drawn; any other source shows the placeholder with the
            // row's label.
            if (src.startsWith(u"data:image/")) {
                // The height is 56 at scale 1 and stays between 28 and 112, whatever scale is
                // stored.
                const double scale = std::clamp(printReal(at(row, "logoScale"), 1), 0.5, 2.0);
                out << QVariantMap{{QStringLiteral("type"), QStringLiteral("image")},
                                   {QStringLiteral("src"), src},
                                   {QStringLiteral("height"), 56 * scale}};
            } else {
                out << QVariantMap{{QStringLiteral("type"), QStringLiteral("logo")},
                                   {QStringLiteral("label"), printTextOr(at(row, "label"), QStringLiteral("Logo"))}};
            }
        } else if (type == u"qr") {
            QString data = replaceVars(printTextOr(at(row, "qrText"), QStringLiteral("{billNo}")), sample);
            // A token the sample does not have can leave the data empty; one space keeps something
            // to encode.
            if (data.isEmpty())
                data = QStringLiteral(" ");
            const QString caption = printText(at(row, "qrCaption"));
            const bool withCaption = printFlag(at(row, "qrShowCaption")) && !caption.isEmpty();
            out << QVariantMap{{QStringLiteral("type"), QStringLiteral("qr")},
                               {QStringLiteral("data"), data},
                               {QStringLiteral("caption"), withCaption ? replaceVars(caption, sample) : QString()},
                               {QStringLiteral("color"), inkColor(density, false)}};
        } else if (type == u"barcode") {
            QString data = replaceVars(printTextOr(at(row, "barcodeText"), QStringLiteral("{billNo}")), sample);
            if (data.isEmpty())
                data = QStringLiteral("TILLORA");
            // What Code 128 cannot carry draws nothing; the rest of the preview goes on.
            if (!encodeCode128(data).isNull())
                out << QVariantMap{{QStringLiteral("type"), QStringLiteral("barcode")}, {QStringLiteral("data"), data}};
        } else {
            const QString raw = printText(at(row, "text"));
            // Looks at the text before replacement, since the tokens are gone afterwards. One such
            // token makes every line of the row fixed-width.
            const bool mono = std::any_of(monoTokens.begin(), monoTokens.end(),
                                          [&raw](const QString &token) { return raw.contains(token); });
            const QString align = printTextOr(at(row, "align"), QStringLiteral("left"));
            const bool bold = printFlag(at(row, "bold"));
            for (const QString &line : textLines(replaceVars(raw, sample)))
                if (!line.trimmed().isEmpty())
                    out << previewText(line, align, bold, mono, density);
        }
    }
    // Reached not only without rows, but also when the rows gave nothing to draw, such as blank
    // texts or a lone barcode that cannot be encoded.
    if (out.isEmpty())
        out << previewText(t(QStringLiteral("(mẫu trống)")), QStringLiteral("center"), false, false, density);
    // Every piece carries every key, so the view's bindings never read a missing one.
    const QVariantMap blank = {{QStringLiteral("text"), QString()},    {QStringLiteral("align"), QStringLiteral("left")},
                               {QStringLiteral("bold"), false},        {QStringLiteral("mono"), false},
                               {QStringLiteral("color"), inkColor(density, false)},
                               {QStringLiteral("src"), QString()},     {QStringLiteral("height"), 0.0},
                               {QStringLiteral("label"), QString()},   {QStringLiteral("data"), QString()},
                               {QStringLiteral("caption"), QString()}};
    for (QVariant &piece : out) {
        // toMap() returns a copy, so the filled map has to be stored back into the list. Keys the
        // piece already has keep their values.
        QVariantMap map = piece.toMap();
        for (auto it = blank.constBegin(); it != blank.constEnd(); ++it)
            if (!map.contains(it.key()))
                map.insert(it.key(), it.value());
        piece = map;
    }
    return out;
}

} // namespace PrintPreview
