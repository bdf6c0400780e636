/*
 * Turns the server's JSON for bills and receipts into the texts and maps that the sales history
 * shows. The readers at the top absorb missing or wrongly typed fields, and the label, row and
 * line helpers build on them. The receipt card and the plain-text receipt then share those
 * helpers, so the same bill reads alike in both. Nothing is kept between calls except constant
 * tables, and labels passed through t() are looked up again on each call.
 */
#include "sales_history_rules.h"

#include <QRandomGenerator>

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"

#include <QUrl>

#include <cmath>

namespace {

QVariantMap salesHistoryPair(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QVariantMap salesHistoryBadge(const QString &text, const char *tone)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("tone"), QString::fromLatin1(tone)}};
}

// The kind is a hint for how the row is drawn; the card uses "grand", "words" and "gap", and
// leaves it empty for an ordinary row.
QVariantMap salesHistoryTotal(const QString &label, const QString &value, const char *kind = "")
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value},
            {QStringLiteral("kind"), QString::fromLatin1(kind)}};
}

// A count or rate written without decimals when it is whole: 2, 1.5.
QString salesHistoryPlainNumber(double value)
{
    // Infinity and NaN have no whole value to convert, so they are answered before the cast below.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The bound keeps the cast well inside qint64. 2.0 is written as 2, while 1.5 fails the floor
    // test and goes on to the general format.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    return QString::number(value, 'g', 15);
}

QString salesHistoryBillNo(const Json &receipt)
{
    const QString billNo = SalesHistoryRules::s(at(receipt, "bill_no"));
    return billNo.isEmpty() ? SalesHistoryRules::s(at(receipt, "number")) : billNo;
}

} // namespace

// ---- Readers

QString SalesHistoryRules::s(const Json &value) { return jsonValueText(value); }

// Tries a JSON number first, then a number written as text. Whatever neither can read counts as 0,
// so a caller cannot tell a missing amount from a real zero.
double SalesHistoryRules::n(const Json &value)
{
    if (const auto number = JsonNumber::fromJson(value))
        return number->toDouble();
    if (const auto parsed = parseNumberText(s(value)))
        return parsed->toDouble();
    return 0;
}

// Elements that are not objects are dropped, so callers can look up keys on each one without
// checking. An array of an object, a null and another object gives two entries; anything but an
// array gives none.
QList<Json> SalesHistoryRules::list(const Json &value)
{
    QList<Json> out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (element.is_object())
            out.append(element);
    }
    return out;
}

// A missing, null or mistyped value becomes an empty object, which lets callers test for absence
// with empty() alone.
Json SalesHistoryRules::map(const Json &value) { return value.is_object() ? value : Json::object(); }

QString SalesHistoryRules::date(const Json &value)
{
    return BusinessDateTime::dateTime(QVariant(s(value)), QStringLiteral("-"));
}

// The payment time is preferred; a bill without one, such as a bill still open, is dated by its
// creation.
QString SalesHistoryRules::dateOf(const Json &bill)
{
    const Json &paid = at(bill, "paid_at");
    return date(s(paid).isEmpty() ? at(bill, "created_at") : paid);
}

// ---- Labels

QString SalesHistoryRules::methodLabel(const QString &method)
{
    if (method == QLatin1String("cash"))
        return t(QStringLiteral("Tiền mặt"));
    if (method == QLatin1String("bank") || method == QLatin1String("bank_transfer"))
        return t(QStringLiteral("Chuyển khoản"));
    if (method == QLatin1String("card"))
        return t(QStringLiteral("Thẻ"));
    // Brand names are shown as they are.
    static const QHash<QString, QString> brands{
        {QStringLiteral("internet_banking"), QStringLiteral("Internet Banking")},
        {QStringLiteral("qrcode"), QStringLiteral("QR")},
        {QStringLiteral("qr"), QStringLiteral("QR")},
        {QStringLiteral("momo"), QStringLiteral("MoMo")},
        {QStringLiteral("zalopay"), QStringLiteral("ZaloPay")},
        {QStringLiteral("visa"), QStringLiteral("Visa")},
        {QStringLiteral("voucher"), QStringLiteral("Voucher")},
    };
    // A method that is not in the table is shown by its raw key, so a new one from the server
    // still appears. An empty method stays empty, and paymentMethods leaves it out.
    return brands.value(method, method);
}

// Follows the order of the entries and does not merge repeats: two cash payments give the cash
// label twice.
QString SalesHistoryRules::paymentMethods(const Json &value)
{
    QStringList labels;
    for (const Json &entry : list(value)) {
        const QString label = methodLabel(s(at(entry, "method")));
        if (!label.isEmpty())
            labels << label;
    }
    return labels.join(QStringLiteral(", "));
}

// The order matters, because the dialog state holds the choice as a row index that starts at 0.
// The first entry has the empty key and stands for all channels.
QVariantList SalesHistoryRules::channels()
{
    auto choice = [](const char *key, const QString &label) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), label}};
    };
    return {choice("", t(QStringLiteral("Tất cả kênh"))), choice("dine_in", t(QStringLiteral("Tại bàn"))),
            choice("retail", t(QStringLiteral("Bán lẻ"))), choice("online", QStringLiteral("Online")),
            choice("takeaway", t(QStringLiteral("Mang đi")))};
}

QString SalesHistoryRules::statusLabel(const QString &status)
{
    if (status == QLatin1String("paid"))
        return t(QStringLiteral("Đã thanh toán"));
    if (status == QLatin1String("void"))
        return t(QStringLiteral("Đã hủy"));
    if (status == QLatin1String("open"))
        return t(QStringLiteral("Đang mở"));
    // A status without a label here is shown as the server sent it; only an empty one becomes a
    // dash.
    return status.isEmpty() ? QStringLiteral("-") : status;
}

// The first match wins: the online channel's own name, then retail or takeaway, then the table,
// and the counter when none applies. A takeaway bill that also has a table code is therefore
// labelled takeaway.
QString SalesHistoryRules::placeLabel(const Json &receipt)
{
    const QString online = s(at(receipt, "online_channel"));
    if (!online.isEmpty())
        return online;
    const QString channel = s(at(receipt, "channel"));
    if (channel == QLatin1String("retail"))
        return t(QStringLiteral("Bán lẻ"));
    if (channel == QLatin1String("takeaway"))
        return t(QStringLiteral("Mang đi"));
    const QString table = s(at(receipt, "table_code"));
    if (!table.isEmpty())
        return t(QStringLiteral("Bàn %1")).arg(table);
    return t(QStringLiteral("Tại quầy"));
}

// Upper-cased so that comparisons with "FULL" and "PARTIAL" hold however the server writes the
// case.
QString SalesHistoryRules::returnStatus(const Json &bill) { return s(at(bill, "return_status")).toUpper(); }

// ---- History rows

QString SalesHistoryRules::rowNumber(const Json &row)
{
    const QString number = s(at(row, "number"));
    return u'#' + (number.isEmpty() ? s(at(row, "id")) : number);
}

QString SalesHistoryRules::rowItemsLine(const Json &row)
{
    const QString methods = paymentMethods(at(row, "methods"));
    // The count is rounded to a whole number, halves away from zero: 2.5 is shown as 3.
    return t(QStringLiteral("%1 món")).arg(std::llround(n(at(row, "item_count")))) + QStringLiteral(" · ")
           + (methods.isEmpty() ? QStringLiteral(")-") : methods);
}

// Badges are independent and keep this order: return state, closed shift, cancelled, e-invoice
// number. One bill can carry several, for example partly returned, closed and invoiced.
QVariantList SalesHistoryRules::rowBadges(const Json &row)
{
    QVariantList badges;
    const QString returned = returnStatus(row);
    if (returned == QLatin1String("FULL"))
        badges << salesHistoryBadge(t(QStringLiteral("Đã trả hết")), "red");
    if (returned == QLatin1String("PARTIAL"))
        badges << salesHistoryBadge(t(QStringLiteral("Đã trả một phần")), "amber");
    // Only a JSON true counts; a missing field or the text "true" gives no badge.
    if (at(row, "locked") == Json(true))
        badges << salesHistoryBadge(t(QStringLiteral("Đã kết ca")), "slate");
    if (isVoid(row))
        badges << salesHistoryBadge(t(QStringLiteral("Đã hủy")), "red");
    const QString invoiceNo = s(at(row, "invoice_no"));
    if (!invoiceNo.isEmpty())
        badges << salesHistoryBadge(t(QStringLiteral("HĐ %1")).arg(invoiceNo), "teal");
    return badges;
}

// ---- Receipt lines

double SalesHistoryRules::qty(const Json &line) { return n(at(line, "qty")); }

QString SalesHistoryRules::qtyText(const Json &line) { return salesHistoryPlainNumber(qty(line)); }

// The server's line total wins whenever it is a number, even 0, so a free line stays free.
// Otherwise the amount is quantity times unit price: 1.5 at 40000 gives 60000.
double SalesHistoryRules::lineAmount(const Json &line)
{
    if (const auto total = JsonNumber::fromJson(at(line, "line_total")))
        return total->toDouble();
    return qty(line) * n(at(line, "unit_price"));
}

// Pads to at least two digits and never cuts: 3 gives 03, 12 stays 12 and 100 stays 100.
QString SalesHistoryRules::lineNumber(int index) { return QString::number(index).rightJustified(2, u'0'); }

QString SalesHistoryRules::modsText(const Json &line)
{
    const Json &mods = at(line, "mods");
    if (!mods.is_array())
        return {};
    QStringList texts;
    for (const Json &mod : mods) {
        QString text;
        // A modifier may be an object or a bare value. For an object the label is preferred and
        // the name is the fallback; those that end up without text are skipped so that no stray
        // comma appears.
        if (mod.is_object()) {
            text = s(at(mod, "label"));
            if (text.isEmpty())
                text = s(at(mod, "name"));
        } else {
            text = s(mod);
        }
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

// Joins the promotion's name with what it gave. With a name, a discount and two free units the
// result is the name, a colon, the discount, a comma and the free goods; without a name only the
// benefits remain.
QString SalesHistoryRules::promoText(const Json &line)
{
    const Json promo = map(at(line, "promo"));
    if (promo.empty())
        return {};
    // The code is read only when no name is present; a name that is present but blank does not
    // fall back to it.
    const QString name = present(promo, "name") ? s(at(promo, "name")) : s(at(promo, "code"));
    QStringList parts;
    const double amount = n(at(promo, "amount"));
    if (amount > 0)
        parts << t(QStringLiteral("giảm %1")).arg(Fmt::money(amount));
    const double freeUnits = n(at(promo, "free_units"));
    if (freeUnits > 0) {
        QString product = s(at(promo, "free_product_name"));
        if (product.isEmpty())
            product = QStringLiteral("sản phẩm");
        parts << QStringLiteral("tặng ") + QString::number(std::llround(freeUnits)) + u' ' + product;
    }
    const QString description = s(at(promo, "description"));
    // The description is used only when there is neither a discount nor free units, and it then
    // replaces the name instead of following it.
    if (parts.isEmpty() && !description.isEmpty())
        return description;
    if (name.isEmpty())
        return parts.join(QStringLiteral(", "));
    if (parts.isEmpty())
        return name;
    return name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// ---- Receipt

QVariantMap SalesHistoryRules::card(const Json &receipt)
{
    QVariantMap out;
    const Json company = map(at(receipt, "company"));
    const QString sellerName = s(at(company, "name"));
    out.insert(QStringLiteral("sellerName"), sellerName.isEmpty() ? QStringLiteral("TILLORA") : sellerName);
    out.insert(QStringLiteral("sellerAddress"), s(at(company, "address")));
    QStringList contact;
    if (const QString tax = s(at(company, "tax_code")); !tax.isEmpty())
        contact << QStringLiteral("MST: ") + tax;
    if (const QString phone = s(at(company, "phone")); !phone.isEmpty())
        contact << QStringLiteral("ĐT: ") + phone;
    out.insert(QStringLiteral("sellerContact"), contact.join(QStringLiteral(" · ")));

    const Json invoice = map(at(receipt, "invoice"));
    const Json customer = map(at(receipt, "customer"));
    QVariantList metas;
    // Metas added without a check show a dash when empty, while the optional ones are tested
    // before the call so that their row disappears altogether.
    auto meta = [&metas](const QString &label, const QString &value) {
        metas << salesHistoryPair(label, value.isEmpty() ? QStringLiteral("-") : value);
    };
    meta(t(QStringLiteral("Số Bill nội bộ")), salesHistoryBillNo(receipt));
    meta(QStringLiteral("Transaction ID"), s(at(receipt, "id")));
    if (!invoice.empty()) {
        if (const QString no = s(at(invoice, "invoice_no")); !no.isEmpty())
            meta(t(QStringLiteral("Số HĐĐT")), no);
        if (const QString series = s(at(invoice, "invoice_series")); !series.isEmpty())
            meta(t(QStringLiteral("Ký hiệu HĐ")), series);
    }
    meta(t(QStringLiteral("Ngày lập")), dateOf(receipt));
    meta(t(QStringLiteral("Thu ngân")), s(at(receipt, "cashier")));
    meta(t(QStringLiteral("Quầy / Bàn")), placeLabel(receipt));
    if (const QString name = s(at(customer, "name")); !name.isEmpty())
        meta(t(QStringLiteral("Khách hàng")), name);
    if (const QString tax = s(at(customer, "tax_code")); !tax.isEmpty())
        meta(t(QStringLiteral("MST khách")), tax);
    out.insert(QStringLiteral("metas"), metas);

    QVariantList lines;
    int index = 0;
    for (const Json &line : list(at(receipt, "items"))) {
        QVariantMap row;
        // Numbered over the lines that list() kept, so the numbers run on without gaps even if an
        // entry was dropped.
        row.insert(QStringLiteral("number"), lineNumber(++index));
        row.insert(QStringLiteral("name"), s(at(line, "name")));
        row.insert(QStringLiteral("mods"), modsText(line));
        row.insert(QStringLiteral("promo"), promoText(line));
        row.insert(QStringLiteral("qtyPrice"),
                   qtyText(line) + QStringLiteral(" x ") + Fmt::money(n(at(line, "unit_price"))));
        row.insert(QStringLiteral("amount"), Fmt::money(lineAmount(line)));
        lines << row;
    }
    out.insert(QStringLiteral("lines"), lines);

    QVariantList totals;
    totals << salesHistoryTotal(t(QStringLiteral("Tạm tính")), Fmt::money(n(at(receipt, "subtotal"))));
    // The receipt holds the discount as a positive amount and the sign is turned for display:
    // 20000 is formatted as -20000. A discount of zero or less gets no row.
    if (const double discount = n(at(receipt, "discount")); discount > 0)
        totals << salesHistoryTotal(t(QStringLiteral("Giảm giá")), Fmt::money(-discount));
    if (const double vat = n(at(receipt, "vat_amount")); vat > 0) {
        const double rate = n(at(receipt, "vat_rate"));
        QString label = t(QStringLiteral("Trong đó VAT"));
        // The rate is read as a percentage, not a fraction: 8 adds (8%). When it is missing the
        // VAT row stays, without the bracket.
        if (rate > 0)
            label += QStringLiteral(" (") + QString::number(std::llround(rate)) + QStringLiteral("%)");
        totals << salesHistoryTotal(label, Fmt::money(vat));
    }
    totals << salesHistoryTotal(t(QStringLiteral("TỔNG THANH TOÁN")), Fmt::money(n(at(receipt, "total"))), "grand");
    if (const QString words = s(at(receipt, "total_words")); !words.isEmpty())
        totals << salesHistoryTotal(QStringLiteral("Bằng chữ: ") + words, {}, "words");
    // In a receipt "lines" holds the payments and "items" the goods, whereas a history row lists
    // its payments under "methods".
    totals << salesHistoryTotal(t(QStringLiteral("Hình thức TT")), paymentMethods(at(receipt, "lines")), "gap");
    totals << salesHistoryTotal(t(QStringLiteral("Trạng thái")), statusLabel(s(at(receipt, "status"))));
    if (const double change = n(at(receipt, "change")); change > 0)
        totals << salesHistoryTotal(t(QStringLiteral("Tiền thối")), Fmt::money(change));
    out.insert(QStringLiteral("totals"), totals);

    // Empty without an invoice. With one, the heading is set even if the lookup code is still
    // empty.
    out.insert(QStringLiteral("taxCode"), invoice.empty() ? QString()
                                                          : QStringLiteral("MÃ CỦA CƠ QUAN THUẾ:\n")
                                                                + s(at(invoice, "lookup_code")));
    return out;
}

// The fixed labels are written without accents, but the values, such as the status, place and
// payment names, come from the shared helpers and may carry them. Each line ends with a newline,
// the last one too.
QString SalesHistoryRules::receiptText(const Json &receipt)
{
    const QString rule(30, u'-');
    QString out;
    auto add = [&out](const QString &line) { out += line + u'\n'; };
    add(QStringLiteral("HOA DON BAN HANG"));
    add(QStringLiteral("Bill: ") + salesHistoryBillNo(receipt));
    add(QStringLiteral("Ngay: ") + dateOf(receipt));
    add(QStringLiteral("Thu ngan: ") + s(at(receipt, "cashier")));
    add(QStringLiteral("Ban/Kenh: ") + placeLabel(receipt));
    add(rule);
    for (const Json &line : list(at(receipt, "items"))) {
        add(qtyText(line) + QStringLiteral(" x ") + s(at(line, "name")) + QStringLiteral(" = ")
            + Fmt::money(lineAmount(line)));
        if (const QString promo = promoText(line); !promo.isEmpty())
            add(QStringLiteral("  KM: ") + promo);
    }
    add(rule);
    add(QStringLiteral("Tong: ") + Fmt::money(n(at(receipt, "total"))));
    add(QStringLiteral("Thanh toan: ") + paymentMethods(at(receipt, "lines")));
    add(QStringLiteral("Trang thai: ") + statusLabel(s(at(receipt, "status"))));
    return out;
}

// The time comes from the caller and a random number from 1 to 2^30 - 1 is added, so two keys made
// in the same microsecond are still unlikely to match. Each call gives a new key; a caller that
// repeats a refund under the same key has to keep it.
QString SalesHistoryRules::refundKey(qint64 micros)
{
    return QStringLiteral("rf_") + QString::number(micros) + QLatin1Char('_')
           + QString::number(QRandomGenerator::global()->bounded(1, 1 << 30));
}

// Removes one leading prefix, matched by exact case; the same words further into the message stay.
QString SalesHistoryRules::withoutExceptionPrefix(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

// Accepts only http and https addresses with a host, so file paths, other schemes and bare words
// are refused. Outer spaces are ignored for the test only; the caller's own string still has them.
bool SalesHistoryRules::isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}
