/*
 * Turns pasted tables and count files into count lines, and count lines into what a save, a change
 * check and a balance need. Pasted text enters through whStocktakeSplitPaste and a spreadsheet
 * through whStocktakeFileRows; both give rows of one layout, which whStocktakeApplyRows matches
 * against the items. Counts travel between these steps as text, so whStocktakeCountText and
 * kvParseNum must agree on how a number reads. whStocktakeBodyLines and whStocktakeBookedTotal
 * leave out the same counts, unreadable or negative ones, so the total shown and the lines sent
 * stay in step. No function keeps data from one call to the next.
 */
#include "warehouse_stocktake_rules.h"

#include "kv_excel.h"
#include "l10n.h"
#include "utils/kv_numbers.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

const QStringList kCodeColumns{QStringLiteral("Mã sản phẩm"), QStringLiteral("Mã hàng"), QStringLiteral("Product code")};
const QStringList kBarcodeColumns{QStringLiteral("Mã vạch"), QStringLiteral("Barcode")};
const QStringList kCountColumns{QStringLiteral("Số lượng thực tế"), QStringLiteral("Số lượng"), QStringLiteral("Quantity")};
const QString kCountLabel = QStringLiteral("Số lượng thực tế");

// The accepted headers of batch column n: each name followed by the batch's number ("Lô 2").
QStringList batchColumns(const QStringList &names, int n)
{
    QStringList out;
    for (const QString &name : names)
        out.append(name + QLatin1Char(' ') + QString::number(n));
    return out;
}

bool isRuleRow(const QString &row)
{
    // Also matches a row of bars and spaces alone, so an empty table row is dropped with the
    // rules. A row with one letter or digit anywhere does not match.
    static const QRegularExpression rule(QStringLiteral("^[|\\-\\s]+$"));
    return rule.match(row).hasMatch();
}

bool isHeaderRow(const QString &first)
{
    // The accented name may stand anywhere in the cell, while the unaccented one must be the whole
    // cell: "Mã hàng (SKU)" is a header, "ma hang 01" is a code.
    const QString lower = first.toLower();
    return lower.contains(QStringLiteral("mã hàng")) || lower == u"ma hang";
}

// Lets a row end in the middle of a batch group: the cells it lacks read as empty. The index must
// not be negative.
QString cellAt(const QStringList &cells, qsizetype i) { return i < cells.size() ? cells.at(i) : QString(); }

} // namespace

QList<QStringList> whStocktakeSplitPaste(const QString &text)
{
    QList<QStringList> rows;
    for (QString row : text.split(QLatin1Char('\n'))) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        row = row.trimmed();
        if (row.isEmpty() || isRuleRow(row))
            continue;
        QStringList cells;
        // The separator is chosen per row, and a bar outranks a tab, which outranks a comma. "| A1
        // | 5 |" splits into four cells whose empty first and last are dropped, leaving " A1 " and
        // " 5 "; whStocktakeApplyRows trims them.
        if (row.contains(QLatin1Char('|'))) {
            cells = row.split(QLatin1Char('|'));
            if (!cells.isEmpty() && cells.first().trimmed().isEmpty())
                cells.removeFirst();
            if (!cells.isEmpty() && cells.last().trimmed().isEmpty())
                cells.removeLast();
        } else if (row.contains(QLatin1Char('\t'))) {
            cells = row.split(QLatin1Char('\t'));
        } else {
            cells = row.split(QLatin1Char(','));
        }
        rows.append(cells);
    }
    return rows;
}

WhStocktakeImport whStocktakeApplyRows(const QList<QStringList> &rows, const Json &items)
{
    // Codes first (a later item with the same code wins), then barcodes where no code took the key.
    QHash<QString, qsizetype> byKey;
    // Without an array the map stays empty, so every code ends in notFound and items is never
    // indexed below.
    if (items.is_array()) {
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
            const QString code = kvs(at(items[size_t(i)], "code")).trimmed().toLower();
            if (!code.isEmpty())
                byKey.insert(code, i);
        }
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
            const QString barcode = kvs(at(items[size_t(i)], "barcode")).trimmed().toLower();
            // Among items sharing a barcode the first one keeps it, the reverse of the codes
            // above, where insert replaces the earlier index.
            if (!barcode.isEmpty() && !byKey.contains(barcode))
                byKey.insert(barcode, i);
        }
    }

    WhStocktakeImport out;
    for (const QStringList &raw : rows) {
        QStringList cells;
        for (const QString &cell : raw)
            cells.append(cell.trimmed());
        if (cells.isEmpty() || cells.first().isEmpty() || isHeaderRow(cells.first()))
            continue;
        const auto found = byKey.constFind(cells.first().toLower());
        if (found == byKey.cend()) {
            out.notFound.append(cells.first());
            continue;
        }
        const Json &item = items[size_t(*found)];
        // The row's own count is used only when no batch group gives a line; see the end of the
        // loop.
        const std::optional<JsonNumber> base = cells.size() >= 2 ? kvParseNum(cells.at(1)) : std::nullopt;
        bool added = false;
        // Groups start at cells 2, 5, 8 and so on. "A1 | 10 | L1 | 1/2/2026 | 4 | L2 | | 6" gives
        // a line of 4 for L1 and a line of 6 for L2, and the 10 is not used.
        for (qsizetype g = 2; g < cells.size(); g += 3) {
            const QString lot = cellAt(cells, g);
            const QString exp = cellAt(cells, g + 1);
            const std::optional<JsonNumber> qty = kvParseNum(cellAt(cells, g + 2));
            if (!lot.isEmpty()) {
                out.lines.append({item, qty.value_or(JsonNumber(0)), lot, exp});
                added = true;
            } else if (qty) {
                // A quantity without a batch name still makes a line and keeps its expiry. A group
                // with neither makes none, so the empty batch cells of a file row vanish here.
                out.lines.append({item, qty, QString(), exp});
                added = true;
            }
        }
        // An unreadable or absent count stays empty here instead of becoming 0.
        if (!added)
            out.lines.append({item, base, QString(), QString()});
    }
    return out;
}

QList<QStringList> whStocktakeFileRows(const KvSpreadsheetData &data)
{
    data.validateHeaders();
    // One of the two identifying columns is enough, so either index below may be negative.
    data.requireAny({kCodeColumns, kBarcodeColumns}, QStringLiteral("Mã hàng"));
    const int countColumn = data.requireColumn(kCountColumns, kCountLabel);
    // Columns found once for the whole file: the count, then per batch its lot, expiry and count.
    const int codeColumn = data.column(kCodeColumns), barcodeColumn = data.column(kBarcodeColumns);
    // With two batches each row comes out as 8 cells: code, count and two groups of three. The
    // order lot, expiry, quantity must match the step of 3 in whStocktakeApplyRows.
    QList<std::array<int, 3>> batches;
    for (int n = 1; n <= 2; ++n)
        batches.append({data.column(batchColumns({QStringLiteral("Lô"), QStringLiteral("Lot")}, n)),
                        data.column(batchColumns({QStringLiteral("Hạn sử dụng"), QStringLiteral("HSD"), QStringLiteral("Expiry date")}, n)),
                        data.column(batchColumns({QStringLiteral("Số lượng"), QStringLiteral("Quantity")}, n))});
    // A negative column means the file lacks it. Reading that as an empty cell is what makes the
    // batch columns optional.
    const auto text = [](const QStringList &row, int column) {
        return column < 0 || column >= row.size() ? QString() : kvTrim(row.at(column));
    };
    KvRowErrors errors;
    // An empty cell is an empty count; a counted 0 is kept as 0; anything else that is not a number
    // is an error of its row, never a 0 that balancing would set the stock to.
    const auto count = [&](qsizetype r, int column) -> QString {
        const QString typed = text(data.rows.at(r), column);
        if (column < 0 || typed.isEmpty())
            return QString();
        const std::optional<JsonNumber> n = data.numberAt(r, column);
        // Infinity and NaN are refused too, since neither can be a count.
        if (!n || !std::isfinite(n->toDouble())) {
            // Errors are collected over all rows and thrown after the loop, so a person sees the
            // bad cells together and no rows are returned when there is one.
            errors.add(data.where(r, column) + QStringLiteral(", giá trị \"") + typed
                       + QStringLiteral("\": không phải số hợp lệ."));
            return QString();
        }
        // whStocktakeApplyRows parses this text again, so it must read back as the same number.
        return whStocktakeCountText(*n);
    };
    QList<QStringList> out;
    out.reserve(data.rows.size());
    for (qsizetype i = 0; i < data.rows.size(); ++i) {
        const QStringList &row = data.rows.at(i);
        QString code = text(row, codeColumn);
        // The barcode stands in only when the code cell is empty. A row with neither is kept here
        // and skipped by whStocktakeApplyRows.
        if (code.isEmpty())
            code = text(row, barcodeColumn);
        QStringList cells{code, count(i, countColumn)};
        for (const auto &[lot, exp, qty] : batches)
            cells << text(row, lot) << text(row, exp) << count(i, qty);
        out.append(cells);
    }
    errors.throwIfAny();
    return out;
}

QString whStocktakeImportMessage(int added, const QStringList &notFound)
{
    if (notFound.isEmpty())
        return t(QStringLiteral("Đã thêm %1 dòng kiểm")).arg(added);
    // With seven codes missing, five are listed and "…" stands for the other two.
    QString codes = notFound.mid(0, 5).join(QStringLiteral(", "));
    if (notFound.size() > 5)
        codes += QStringLiteral("…");
    // The codes go in last, so a "%1" or "%2" inside one is not taken for a placeholder.
    return t(QStringLiteral("Đã thêm %1 dòng. Không tìm thấy mã: %2")).arg(added).arg(codes);
}

QString whStocktakeCountText(const JsonNumber &value)
{
    QString text = kvNumText(value);
    const std::optional<JsonNumber> back = kvParseNum(text);
    // The text is parsed back and gets a 0 only when the number changed. With four digits after
    // the dot the last group is no longer a thousands group, and the value is the same.
    if (!back || back->toDouble() != value.toDouble())
        text += QLatin1Char('0');
    return text;
}

QString whStocktakeIsoDate(const QString &text)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString trimmed = text.trimmed();
    const auto m = dmy.match(trimmed);
    if (!m.hasMatch())
        return trimmed;
    // The pattern checks only digits and slashes; QDate checks the calendar. "5/3/2026" becomes
    // "2026-03-05", while "31/2/2026" is no date and comes back as typed.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : trimmed;
}

Json whStocktakeBodyLines(const QList<WhStocktakeLineText> &lines)
{
    Json out = Json::array();
    for (const WhStocktakeLineText &line : lines) {
        const std::optional<JsonNumber> counted = kvParseNum(line.counted);
        // A count of 0 is a real count and is sent.
        if (!counted || counted->toDouble() < 0)
            continue;
        Json body = Json::object();
        body["stock_type"] = line.stockType.toStdString();
        body["item_id"] = line.itemId;
        body["counted_qty"] = counted->toJson();
        const QString lot = line.lot.trimmed();
        if (!lot.isEmpty())
            body["lot_no"] = lot.toStdString();
        const QString exp = whStocktakeIsoDate(line.exp);
        if (!exp.isEmpty())
            body["expiry_date"] = exp.toStdString();
        out.push_back(std::move(body));
    }
    return out;
}

QString whStocktakeSignature(const QString &warehouseId, const QString &note, const QList<WhStocktakeLineText> &lines)
{
    QString sig = warehouseId + note.trimmed();
    // The fields go in unparsed, so retyping "5" as "5,0" changes the signature, and so does
    // moving a line.
    for (const WhStocktakeLineText &line : lines)
        sig += jsonValueText(line.itemId) + QLatin1Char('|') + line.counted + QLatin1Char('|') + line.lot + QLatin1Char('|') + line.exp;
    return sig;
}

QStringList whStocktakeChangedLines(const Json &before, const Json &after)
{
    const auto keyOf = [](const Json &line) { return kvs(at(line, "item_id")) + QLatin1Char('|') + kvs(at(line, "lot_no")); };
    const auto nameOf = [](const Json &line) {
        QString name = kvs(at(line, "item_code"));
        if (name.isEmpty())
            name = kvs(at(line, "barcode"));
        if (name.isEmpty())
            name = kvs(at(line, "item_id"));
        const QString lot = kvs(at(line, "lot_no"));
        return lot.isEmpty() ? name : name + QStringLiteral(" (") + lot + QLatin1Char(')');
    };
    // A key counted on several lines compares by its total.
    const auto totals = [&](const Json &lines) {
        // A new key starts at 0, so the counts simply add up: lines of 3 and 4 before and one line
        // of 7 after are no change.
        QHash<QString, double> out;
        for (const Json &line : kvMapList(lines))
            out[keyOf(line)] += kvn(at(line, "counted_qty")).toDouble();
        return out;
    };
    const QHash<QString, double> was = totals(before);
    const QHash<QString, double> now = totals(after);
    QStringList out;
    const auto add = [&out](const QString &name) {
        if (!out.contains(name))
            out.append(name);
    };
    for (const Json &line : kvMapList(after)) {
        const QString key = keyOf(line);
        // The contains test comes first because value() gives 0 for an absent key, which would
        // hide a line newly added with a count of 0.
        if (!was.contains(key) || was.value(key) != now.value(key))
            add(nameOf(line));
    }
    for (const Json &line : kvMapList(before)) {
        // Only removed keys are looked for here, as the loop above has already found the changed
        // ones.
        if (!now.contains(keyOf(line)))
            add(nameOf(line));
    }
    return out;
}

std::optional<double> whStocktakeDelta(const QString &counted, double held)
{
    const std::optional<JsonNumber> value = kvParseNum(counted);
    if (!value || value->toDouble() < 0)
        return std::nullopt;
    // Negative when less was counted than is held: 8 counted of 10 gives -2.
    return value->toDouble() - held;
}

// The line break keeps the two parts apart, so item "1" with batch "23" and item "12" with batch
// "3" get different keys.
QString whStocktakeLotKey(const QString &itemId, const QString &lot) { return itemId + QLatin1Char('\n') + lot.trimmed(); }

double whStocktakeBookedTotal(const QList<WhStocktakeBookLine> &lines)
{
    struct Item {
        bool plain = false;
        double plainCounted = 0;
        double stock = 0;
        double batchDelta = 0;
    };
    QHash<QString, Item> items;
    // QHash has no fixed order. Adding up by first appearance keeps the rounding of the sum the
    // same from run to run.
    QStringList order;
    for (const WhStocktakeBookLine &line : lines) {
        const bool batch = !line.lot.trimmed().isEmpty();
        const std::optional<double> delta = whStocktakeDelta(line.counted, batch ? line.lotHeld : line.stock);
        if (!delta)
            continue;
        // Must come before items[] below, which inserts the item.
        if (!items.contains(line.itemId))
            order.append(line.itemId);
        Item &item = items[line.itemId];
        if (batch) {
            item.batchDelta += *delta;
        } else {
            item.plain = true;
            item.stock = line.stock;
            // Adding the stock back to the difference gives the counted number, so several lines
            // without a batch sum their counts and the stock is subtracted once at the end.
            item.plainCounted += *delta + line.stock;
        }
    }
    double total = 0;
    for (const QString &id : std::as_const(order)) {
        const Item &item = items[id];
        // One line without a batch makes the item ignore its batch differences. Stock 10 with
        // plain counts 4 and 5 books 9 - 10 = -1; an item with only a batch holding 6 and counted
        // 8 books +2.
        total += item.plain ? item.plainCounted - item.stock : item.batchDelta;
    }
    return total;
}
