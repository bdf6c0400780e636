/*
 * Turns purchase documents held as JSON into what the list shows, filters, sends and exports. A
 * constant status table per mode feeds the default ticks and the labels, and the labels go on into
 * the export rows. The buttons follow from status and amount due alone. A payment or a prefilled
 * return is built as a new JSON body, or refused with none when the input gives nothing to send.
 * Apart from the constant tables no state is kept, so the functions may be called in any order.
 */
#include "purchase_doc_rules.h"

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/kv_numbers.h"

#include <algorithm>

namespace {

QString textAt(const Json &object, const char *key) { return kvs(at(object, key)); }

// A plain decimal text of a number from the server: no grouping, no currency.
QString plainNumber(const Json &value) { return kvNumText(kvn(value)); }

} // namespace

// The tables are static, so the returned reference stays valid for the whole run. Returns have no
// step between draft and returned.
const QList<PurchaseStatusDef> &purchaseStatuses(PurchaseDocMode mode)
{
    static const QList<PurchaseStatusDef> receipts{
        {QStringLiteral("draft"), QStringLiteral("Phiếu tạm"), true},
        {QStringLiteral("confirmed"), QStringLiteral("Đã xác nhận"), true},
        {QStringLiteral("received"), QStringLiteral("Đã nhập hàng"), true},
        {QStringLiteral("cancelled"), QStringLiteral("Đã hủy"), false},
    };
    static const QList<PurchaseStatusDef> returns{
        {QStringLiteral("draft"), QStringLiteral("Phiếu tạm"), true},
        {QStringLiteral("returned"), QStringLiteral("Đã trả hàng"), true},
        {QStringLiteral("cancelled"), QStringLiteral("Đã hủy"), false},
    };
    return mode == PurchaseDocMode::purchaseReturn ? returns : receipts;
}

QStringList purchaseDefaultStatuses(PurchaseDocMode mode)
{
    QStringList out;
    for (const PurchaseStatusDef &s : purchaseStatuses(mode)) {
        // With the tables above, receipts start with draft, confirmed and received, and returns
        // with draft and returned; cancelled is left out of both.
        if (s.shownByDefault)
            out << s.key;
    }
    return out;
}

QString purchaseStatusLabel(PurchaseDocMode mode, const QString &status)
{
    for (const PurchaseStatusDef &s : purchaseStatuses(mode)) {
        if (s.key == status)
            return t(s.label);
    }
    return status;
}

bool purchaseInTimeRange(const Json &doc, const QString &range, const std::optional<PurchaseDateRange> &custom,
                         const QDateTime &now)
{
    if (range == u"all")
        return true;
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(textAt(doc, "created_at"));
    if (!when)
        return true;
    const QDate today = now.date();
    // Midnight is built in the time spec of `now`, so the comparisons below are between moments on
    // the business clock.
    const auto startOf = [&now](QDate day) { return QDateTime(day, QTime(0, 0), now.timeSpec()); };
    // There is no upper bound: a document stamped later than `now` passes as well.
    if (range == u"today")
        return *when >= startOf(today);
    // Today is one of the seven days, hence 6 back: on 10 May the range starts on 4 May at 00:00.
    if (range == u"7d")
        return *when >= startOf(today.addDays(-6));
    // While no dates are chosen, a custom range hides nothing. Once chosen, both end days are
    // included.
    if (range == u"custom") {
        if (!custom)
            return true;
        const QDate day = when->date();
        return day >= custom->first && day <= custom->second;
    }
    // "month", and any range key not handled above, means the calendar month and not the last 30
    // days: on 1 May a document of 30 April drops out. The year is compared too, so May of last
    // year does not pass.
    return when->date().year() == today.year() && when->date().month() == today.month();
}

QStringList purchaseCreators(const QList<Json> &docs)
{
    QStringList out;
    for (const Json &doc : docs) {
        const QString creator = textAt(doc, "created_by");
        if (!creator.isEmpty() && !out.contains(creator))
            out << creator;
    }
    // QString's operator< compares UTF-16 code units: no language's collation.
    std::sort(out.begin(), out.end());
    return out;
}

QList<PurchaseActionDef> purchaseActions(PurchaseDocMode mode, const QString &status, double amountDue)
{
    QList<PurchaseActionDef> out;
    // Drafts offer the same three buttons in both modes, so this case comes before the check that
    // ends the function for returns.
    if (status == u"draft") {
        out << PurchaseActionDef{QStringLiteral("delete"), QStringLiteral("Xóa"), QStringLiteral("danger"), QStringLiteral("close")}
            << PurchaseActionDef{QStringLiteral("open"), QStringLiteral("Mở phiếu"), QStringLiteral("outlined"), QStringLiteral("document")}
            << PurchaseActionDef{QStringLiteral("complete"), QStringLiteral("Hoàn thành"), QStringLiteral("filled"), QStringLiteral("check")};
        return out;
    }
    if (mode == PurchaseDocMode::purchaseReturn)
        return out;
    if (status == u"confirmed") {
        out << PurchaseActionDef{QStringLiteral("cancel"), QStringLiteral("Hủy phiếu"), QStringLiteral("danger"), QString()};
        // Paying is offered only while something is owed; a confirmed receipt paid in full goes
        // straight from cancel to receive.
        if (amountDue > 0)
            out << PurchaseActionDef{QStringLiteral("pay"), QStringLiteral("Thanh toán"), QStringLiteral("outlined"), QString()};
        out << PurchaseActionDef{QStringLiteral("receive"), QStringLiteral("Nhận đủ hàng"), QStringLiteral("filled"), QStringLiteral("check")};
    } else if (status == u"received") {
        // A received receipt has no cancel button: from here the goods go back through a return
        // document.
        out << PurchaseActionDef{QStringLiteral("return"), QStringLiteral("Trả hàng nhập"), QStringLiteral("outlined"), QStringLiteral("return")};
        if (amountDue > 0)
            out << PurchaseActionDef{QStringLiteral("payDebt"), QStringLiteral("Thanh toán công nợ"), QStringLiteral("filled"), QString()};
    }
    return out;
}

std::optional<Json> purchasePaymentBody(const QString &amountText, const QString &source, const QString &method,
                                        const QString &note)
{
    const std::optional<JsonNumber> amount = kvParseNum(amountText);
    // The comparison is negated so that a value that is not a number is refused along with zero
    // and negatives.
    if (!amount || !(amount->toDouble() > 0))
        return std::nullopt;
    const bool drawer = source == u"drawer";
    Json body = Json::object();
    body["amount"] = amount->toJson();
    body["source"] = drawer ? "drawer" : "direct";
    // The condition reads as (drawer or not transfer): source "drawer" with method "transfer"
    // sends "cash", and so does an unknown method. Only a direct payment can be a transfer.
    body["method"] = drawer || method != u"transfer" ? "cash" : "transfer";
    body["note"] = sstr(note.trimmed());
    return body;
}

std::optional<Json> purchaseReturnFromReceipt(const Json &receipt)
{
    Json lines = Json::array();
    for (const Json &line : kvMapList(at(receipt, "lines"))) {
        // Lines of which nothing arrived have nothing to send back.
        if (!(kvn(at(line, "received_qty")).toDouble() > 0) || textAt(line, "item_type") == u"adhoc")
            continue;
        Json out = Json::object();
        for (const char *key : {"item_type", "item_id", "name", "unit", "unit_cost"})
            out[key] = at(line, key);
        // The quantity returned is what arrived, not what was ordered: 10 ordered and 7 received
        // prefill 7.
        out["qty"] = at(line, "received_qty");
        lines.push_back(std::move(out));
    }
    if (lines.empty())
        return std::nullopt;
    Json doc = Json::object();
    doc["supplier_id"] = at(receipt, "supplier_id");
    doc["warehouse_id"] = at(receipt, "warehouse_id");
    // The note is translated here and stored as plain text, so it keeps the interface language of
    // the moment it was made.
    doc["note"] = sstr(t(QStringLiteral("Trả hàng từ phiếu")) + QLatin1Char(' ') + textAt(receipt, "code"));
    doc["lines"] = std::move(lines);
    return doc;
}

// The order of these columns must match the cells that purchaseExportRows writes; change both
// together.
QStringList purchaseExportHeaders(PurchaseDocMode mode)
{
    const bool returns = mode == PurchaseDocMode::purchaseReturn;
    // Written in Vietnamese whatever the interface language: the file goes to the accounts.
    return {returns ? QStringLiteral("Mã trả hàng nhập") : QStringLiteral("Mã nhập hàng"),
            QStringLiteral("Thời gian"),
            QStringLiteral("Nhà cung cấp"),
            QStringLiteral("Tổng tiền"),
            returns ? QStringLiteral("VAT hoàn lại") : QStringLiteral("VAT nhập hàng"),
            QStringLiteral("Trạng thái"),
            QStringLiteral("Người tạo"),
            QStringLiteral("Ghi chú")};
}

QList<QStringList> purchaseExportRows(PurchaseDocMode mode, const QList<Json> &docs)
{
    // The refunded tax of a return sits under another key than the tax of a receipt, though both
    // fill the same column.
    const char *vatKey = mode == PurchaseDocMode::purchaseReturn ? "vat_refund" : "vat_amount";
    QList<QStringList> rows;
    rows.reserve(docs.size());
    for (const Json &doc : docs) {
        rows.append({textAt(doc, "code"), kvDateTime(textAt(doc, "created_at")), textAt(doc, "supplier_name"),
                     plainNumber(at(doc, "total")), plainNumber(at(doc, vatKey)),
                     purchaseStatusLabel(mode, textAt(doc, "status")), textAt(doc, "created_by"), textAt(doc, "note")});
    }
    return rows;
}

QString purchaseExportFileName(PurchaseDocMode mode)
{
    return mode == PurchaseDocMode::purchaseReturn ? QStringLiteral("TraHangNhap.xlsx") : QStringLiteral("NhapHang.xlsx");
}
