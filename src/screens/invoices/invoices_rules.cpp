/*
 * Turns the invoice service's JSON into the texts, tones and lists that the screens show, and
 * holds the checks on what may be opened. Small readers (`n`, `s`, `obj`, `objects`) absorb odd or
 * empty values first, so the builders above them, `kpis`, `rowView` and `detailView`, can read
 * fields without testing types. Nothing here keeps state between calls apart from two constant
 * statics, and labels are translated at each call, except for the filter chips.
 */
#include "invoices_rules.h"

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "widgets/sales/promotion_presentation.h"

#include <cmath>

namespace InvoicesRules {

// Reads an amount or count leniently: null gives 0, text is trimmed and parsed, and text that is
// no number also gives 0. A bad field therefore shows as zero instead of stopping the whole view.
double n(const Json &value)
{
    if (const auto number = JsonNumber::fromJson(value))
        return number->toDouble();
    if (value.is_null())
        return 0;
    return parseNumberText(jsonText(value).trimmed()).value_or(JsonNumber(0)).toDouble();
}

QString s(const Json &value) { return jsonValueText(value); }

// Returns the value itself when it is an object and otherwise one shared empty object, so lookups
// can be chained. The result is a reference to the argument, so it must not outlive the JSON it
// was taken from.
const Json &obj(const Json &value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// Entries that are not objects are dropped and the order is kept; anything but an array gives an
// empty list.
QList<Json> objects(const Json &value)
{
    QList<Json> out;
    if (!value.is_array())
        return out;
    for (const Json &entry : value) {
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

// The fraction is cut and the result is at least 1, so 2.9 gives 2, while 0 or an unreadable count
// still gives one page.
int pagesOf(const Json &reply)
{
    const double pages = n(at(reply, "pages"));
    return std::max(1, int(std::trunc(pages)));
}

QString withoutExceptionPrefix(QString message)
{
    const QString prefix = QStringLiteral("Exception: ");
    // The mark is looked for anywhere in the message, not just at its start, and only the first
    // one is removed: "A: Exception: B" becomes "A: B".
    const qsizetype at = message.indexOf(prefix);
    if (at >= 0)
        message.remove(at, prefix.size());
    return message;
}

const QList<StatusChip> &statusChips()
{
    // The list is built once, so its labels stay untranslated here; translating them at this point
    // would fix them in the language of the first call. The first chip's empty status is what
    // `filtered` takes as "no status filter".
    static const QList<StatusChip> chips{
        {QString(), QStringLiteral("Tất cả")},
        {QStringLiteral("not_issued"), QStringLiteral("Chưa phát hành")},
        {QStringLiteral("processing"), QStringLiteral("Đang xử lý")},
        {QStringLiteral("issued"), QStringLiteral("Đã phát hành")},
        {QStringLiteral("failed"), QStringLiteral("Phát hành lỗi")},
    };
    return chips;
}

QString rowStatusLabel(const QString &status)
{
    if (status == u"issued")
        return t(QStringLiteral("Đã phát hành"));
    if (status == u"processing")
        return t(QStringLiteral("Đang xử lý"));
    if (status == u"failed")
        return t(QStringLiteral("Phát hành lỗi"));
    // Any other status, an empty one included, reads as not issued.
    return t(QStringLiteral("Chưa phát hành"));
}

QString rowStatusTone(const QString &status)
{
    if (status == u"failed")
        return QStringLiteral("red");
    if (status == u"issued")
        return QStringLiteral("green");
    // Amber covers not issued, processing and any unknown status.
    return QStringLiteral("amber");
}

// Case and outer spaces do not matter. Empty and "none" give no badge, "full" means all returned,
// and every other value is taken as a partial return, so " FULL " and "full" give the same badge.
QString returnBadge(const QString &returnStatus)
{
    const QString v = returnStatus.trimmed().toLower();
    if (v.isEmpty() || v == u"none")
        return {};
    return v == u"full" ? t(QStringLiteral("Đã trả hết")) : t(QStringLiteral("Đã trả một phần"));
}

// The detail's status may come in capitals or small letters, unlike the list's, which
// `rowStatusLabel` compares in small letters only. A status not known here is shown as it came.
QString einvoiceLabel(const QString &status)
{
    if (status == u"ISSUED" || status == u"issued")
        return t(QStringLiteral("Đã phát hành"));
    if (status == u"PROCESSING" || status == u"processing")
        return t(QStringLiteral("Đang xử lý"));
    if (status == u"FAILED" || status == u"failed")
        return t(QStringLiteral("Lỗi"));
    if (status.isEmpty() || status == u"NOT_ISSUED" || status == u"not_issued")
        return t(QStringLiteral("Chưa phát hành"));
    return status;
}

QString methodName(const QString &method)
{
    if (method == u"cash")
        return t(QStringLiteral("Tiền mặt"));
    if (method == u"card" || method == u"visa")
        return t(QStringLiteral("Thẻ"));
    if (method == u"qr" || method == u"qrcode" || method == u"bank_transfer")
        return t(QStringLiteral("Chuyển khoản"));
    return method;
}

// A row must pass both tests: the exact status, if one is given, and the search, if it folds to
// something. One matching text among the row's and its customer's fields is enough, and the rows
// keep their order.
QList<Json> filtered(const QList<Json> &rows, const QString &status, const QString &search)
{
    const QString query = foldSearch(search);
    QList<Json> out;
    for (const Json &row : rows) {
        if (!status.isEmpty() && s(at(row, "status")) != status)
            continue;
        if (!query.isEmpty()) {
            const Json &customer = obj(at(row, "customer"));
            const QStringList texts{s(at(row, "invoice_no")),    s(at(row, "bill_code")),   s(at(row, "order_id")),
                                    s(at(row, "lookup_code")),   s(at(customer, "name")),   s(at(customer, "company")),
                                    s(at(customer, "tax_code")), s(at(customer, "phone"))};
            if (!searchMatchesAny(texts, query))
                continue;
        }
        out.append(row);
    }
    return out;
}

// The figures cover exactly the rows passed in. A row with a status outside the four counts
// towards the number of bills and the total, but in none of the status cards.
QVariantList kpis(const QList<Json> &rows)
{
    int notIssued = 0, processing = 0, issued = 0, failed = 0;
    double total = 0;
    for (const Json &row : rows) {
        const QString status = s(at(row, "status"));
        // Each comparison adds 1 or 0, so a row raises one counter at most.
        notIssued += status == u"not_issued";
        processing += status == u"processing";
        issued += status == u"issued";
        failed += status == u"failed";
        total += n(at(row, "total"));
    }
    const auto card = [](const char *key, const QString &label, const QString &value, const QString &tone) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("tone"), tone}};
    };
    return {
        card("bills", t(QStringLiteral("Tổng bill")), Fmt::int0(rows.size()), QString()),
        card("not_issued", t(QStringLiteral("Chưa phát hành")), Fmt::int0(notIssued), QString()),
        card("processing", t(QStringLiteral("Đang xử lý")), Fmt::int0(processing), QString()),
        card("issued", t(QStringLiteral("Đã phát hành")), Fmt::int0(issued), QStringLiteral("green")),
        card("failed", t(QStringLiteral("Phát hành lỗi")), Fmt::int0(failed), failed > 0 ? QStringLiteral("red") : QStringLiteral("grey")),
        card("attention", t(QStringLiteral("Cần xử lý")), Fmt::int0(failed), QString()),
        card("total", t(QStringLiteral("Tổng tiền hóa đơn")), Fmt::money(total), QString()),
    };
}

// A bill without a code is named by its order id, and one without an invoice number says so
// instead of showing a bare "#".
QVariantMap rowView(const Json &row, bool expanded)
{
    const QString orderId = s(at(row, "order_id"));
    const QString billCode = s(at(row, "bill_code"));
    const QString invoiceNo = s(at(row, "invoice_no"));
    const QString status = s(at(row, "status"));
    const Json &customer = obj(at(row, "customer"));
    // Only parts that have text are added, so the join never leaves a stray separator: with no tax
    // code the line is just the name and the time.
    QStringList subtitle;
    if (const QString name = s(at(customer, "name")); !name.isEmpty())
        subtitle.append(name);
    if (const QString tax = s(at(customer, "tax_code")); !tax.isEmpty())
        subtitle.append(QStringLiteral("MST ") + tax);
    if (const QString when = BusinessDateTime::dateTime(QVariant(s(at(row, "created_at")))); !when.isEmpty())
        subtitle.append(when);
    return {
        {QStringLiteral("orderId"), orderId},
        {QStringLiteral("billText"), QStringLiteral("Bill ") + (billCode.isEmpty() ? orderId : billCode)},
        {QStringLiteral("invoiceText"), invoiceNo.isEmpty() ? t(QStringLiteral("(chưa cấp số)")) : u'#' + invoiceNo},
        {QStringLiteral("statusLabel"), rowStatusLabel(status)},
        {QStringLiteral("statusTone"), rowStatusTone(status)},
        {QStringLiteral("returnBadge"), returnBadge(s(at(row, "return_status")))},
        {QStringLiteral("subtitle"), subtitle.join(QStringLiteral("  ·  "))},
        {QStringLiteral("totalText"), Fmt::money(n(at(row, "total")))},
        {QStringLiteral("expanded"), expanded},
    };
}

namespace {

// An empty value stays empty and is not handed to the formatter. The bill's time and the timeline
// ask for seconds; the returns do not.
QString invoicesWhen(const Json &value, bool seconds)
{
    const QString raw = s(value);
    if (raw.isEmpty())
        return {};
    return seconds ? BusinessDateTime::dateTimeSeconds(QVariant(raw), raw) : BusinessDateTime::dateTime(QVariant(raw), raw);
}

QVariantMap invoicesPair(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Cuts towards zero without rounding, so 2.9 gives "2".
QString invoicesWhole(double value) { return QString::number(qint64(std::trunc(value))); }

} // namespace

// Builds the whole unfolded panel in one map. A part of the wrong type reads as an empty object or
// list, so its section comes out empty and the others are unaffected.
QVariantMap detailView(const Json &detail)
{
    const Json &bill = obj(at(detail, "bill"));
    const Json &buyer = obj(at(detail, "buyer_snapshot"));
    const Json &totals = obj(at(detail, "totals"));
    QVariantMap out;

    QVariantList facts;
    facts.append(invoicesPair(t(QStringLiteral("Số bill")), s(firstPresent(bill, {"bill_code", "bill_no"}))));
    facts.append(invoicesPair(t(QStringLiteral("Ngày giờ")), invoicesWhen(firstPresent(bill, {"created_at", "paid_at"}), true)));
    facts.append(invoicesPair(t(QStringLiteral("Chi nhánh")), s(at(bill, "branch_id"))));
    facts.append(invoicesPair(t(QStringLiteral("Thu ngân")), s(at(bill, "cashier"))));
    const QString buyerName = s(at(buyer, "name"));
    // A buyer without a name is shown as an ordinary consumer, while the tax code line is left out
    // altogether when there is none.
    facts.append(invoicesPair(t(QStringLiteral("Khách hàng")), buyerName.isEmpty() ? t(QStringLiteral("Người tiêu dùng")) : buyerName));
    if (const QString tax = s(at(buyer, "tax_code")); !tax.isEmpty())
        facts.append(invoicesPair(QStringLiteral("MST"), tax));
    facts.append(invoicesPair(t(QStringLiteral("Trạng thái HĐĐT")), einvoiceLabel(s(at(bill, "einvoice_status")))));
    out[QStringLiteral("facts")] = facts;
    out[QStringLiteral("returnBadge")] = returnBadge(s(at(bill, "return_status")));

    QVariantList items;
    for (const Json &item : objects(at(detail, "item_snapshot"))) {
        // The code line: shown when the first present of the three has a text, barcode preferred.
        QString code;
        // With sku_id "A1" and item_barcode "893", the test reads "A1" and the line then shows
        // "893".
        if (!s(firstPresent(item, {"sku_id", "item_barcode", "item_code"})).isEmpty())
            code = s(firstPresent(item, {"item_barcode", "item_code", "sku_id"}));
        const double returned = n(at(item, "returned_qty"));
        items.append(QVariantMap{
            {QStringLiteral("name"), s(at(item, "name"))},
            {QStringLiteral("code"), code},
            {QStringLiteral("promos"), promotionPresentation(at(item, "promo"), n(at(item, "discount")))},
            {QStringLiteral("qty"), invoicesWhole(n(at(item, "qty")))},
            {QStringLiteral("unitPrice"), Fmt::money(n(at(item, "unit_price")))},
            {QStringLiteral("vat"), invoicesWhole(n(at(item, "vat_rate"))) + QStringLiteral("% · ") + Fmt::money(n(at(item, "vat_amount")))},
            {QStringLiteral("lineTotal"), Fmt::money(n(at(item, "line_total")))},
            {QStringLiteral("returned"), returned > 0 ? invoicesWhole(returned) : QStringLiteral("—")},
        });
    }
    out[QStringLiteral("items")] = items;

    QVariantList totalLines;
    // The lines appear in the order of these calls. Subtotal and grand total are always there;
    // discount, surcharge and VAT only when above zero.
    const auto line = [&totalLines](const QString &label, const QString &value, const QString &tone) {
        totalLines.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tone"), tone}});
    };
    line(t(QStringLiteral("Tạm tính")), Fmt::money(n(at(totals, "gross"))), QString());
    // The server's discount is a positive amount, and the sign is turned for display: 5000 is
    // formatted as -5000.
    if (const double discount = n(at(totals, "discount")); discount > 0)
        line(t(QStringLiteral("Giảm giá")), Fmt::money(-discount), QStringLiteral("discount"));
    if (const double surcharge = n(at(totals, "surcharge")); surcharge > 0)
        line(t(QStringLiteral("Phụ thu")), Fmt::money(surcharge), QString());
    if (const double vat = n(at(totals, "vat")); vat > 0)
        line(QStringLiteral("VAT"), Fmt::money(vat), QString());
    line(t(QStringLiteral("TỔNG CỘNG")), Fmt::money(n(at(totals, "total"))), QStringLiteral("total"));
    out[QStringLiteral("totals")] = totalLines;

    QStringList payments, refunds;
    for (const Json &p : objects(at(detail, "payment_history"))) {
        // The sign decides the list and is then dropped: -50000 in cash goes to the refunds as
        // 50000, while zero counts as a payment.
        const double amount = n(at(p, "amount"));
        const QString text = methodName(s(at(p, "method"))) + QStringLiteral(": ") + Fmt::money(std::abs(amount));
        (amount < 0 ? refunds : payments).append(text);
    }
    out[QStringLiteral("payments")] = payments;
    out[QStringLiteral("refunds")] = refunds;

    QVariantList returns;
    for (const Json &r : objects(at(detail, "returns"))) {
        returns.append(QVariantMap{
            {QStringLiteral("when"), invoicesWhen(at(r, "created_at"), false)},
            {QStringLiteral("amount"), t(QStringLiteral("Số tiền hoàn")) + QStringLiteral(": ") + Fmt::money(std::abs(n(at(r, "refund_total"))))},
            {QStringLiteral("id"), s(at(r, "id")).isEmpty() ? QString() : t(QStringLiteral("Mã phiếu trả")) + QStringLiteral(": ") + s(at(r, "id"))},
        });
    }
    out[QStringLiteral("returns")] = returns;

    QStringList timeline;
    for (const Json &e : objects(at(detail, "timeline")))
        timeline.append(invoicesWhen(at(e, "created_at"), true) + QStringLiteral(" · ") + s(at(e, "action")) + u' ' + s(at(e, "new_status")));
    out[QStringLiteral("timeline")] = timeline;
    out[QStringLiteral("canViewVat")] = offersVat(detail);
    return out;
}

// The status is compared in capitals, so "issued" passes too. Being issued is not enough: there
// must also be a PDF or a lookup address, or the viewer would have nothing to open.
bool offersVat(const Json &detail)
{
    const Json &bill = obj(at(detail, "bill"));
    return s(at(bill, "einvoice_status")).toUpper() == u"ISSUED"
           && (!s(at(bill, "pdf_url")).isEmpty() || !s(at(bill, "lookup_url")).isEmpty());
}

QString vatTitle(const Json &bill)
{
    const QString number = s(at(bill, "invoice_no"));
    return number.isEmpty() ? t(QStringLiteral("Hóa đơn VAT")) : t(QStringLiteral("Hóa đơn VAT")) + u' ' + number;
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace InvoicesRules
