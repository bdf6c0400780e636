/*
 * Turns the server's JSON for printers and print jobs into the texts, tones and tags shown, and
 * filters the job list. The functions share no changing state; they read fields by name and fall
 * back where one is empty. Readiness decides a printer's tone and its default status text. The
 * printer's title feeds both the job subtitle and the job search, so a job is found under the
 * printer name it is shown with. The label tables hold source texts that are translated at each
 * call, so they need no rebuilding when the language changes.
 */
#include "printers_rules.h"

#include "l10n.h"
#include "utils/business_date_time.h"
#include "utils/json_read.h"
#include "utils/search.h"

#include <algorithm>

namespace PrintersRules {

namespace {

// Only a JSON true counts; a number or the text "true" does not.
bool isTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

struct TagRule {
    QStringList pieces;
    QString tag; // "" the kitchen's, translated
};

} // namespace

// A state, when given, decides alone: "warn" with online true is not ready. The online flag counts
// only for a printer without a state.
bool isReady(const Json &printer)
{
    const QString state = textOf(printer, "state");
    if (!state.isEmpty())
        return state == u"ok";
    return isTrue(at(printer, "online"));
}

bool isWarning(const Json &printer) { return textOf(printer, "state") == u"warn"; }

// Whatever is neither ready nor a warning is an error, including a printer with no state and no
// online flag.
QString printerTone(const Json &printer)
{
    if (isReady(printer))
        return QStringLiteral("ok");
    return isWarning(printer) ? QStringLiteral("warn") : QStringLiteral("error");
}

// The server's own text wins and is shown untranslated.
QString printerStatusText(const Json &printer)
{
    const QString text = textOf(printer, "statusText");
    if (!text.isEmpty())
        return text;
    return isReady(printer) ? t(QStringLiteral("Sẵn sàng")) : t(QStringLiteral("Không sẵn sàng"));
}

QString printerTitle(const Json &printer)
{
    const QString label = textOf(printer, "label");
    return label.isEmpty() ? textOf(printer, "name") : label;
}

QString deviceTag(const Json &printer)
{
    // The first matching rule wins, so their order matters: the id "pr-bar" with the label "Bar
    // bill" gives BILL, as the bill rule stands before the bar's. Pieces must be lower case,
    // because the text searched is lowered.
    static const QList<TagRule> rules{
        {{QStringLiteral("bill"), QStringLiteral("receipt"), QStringLiteral("hóa"), QStringLiteral("hoa")},
         QStringLiteral("BILL")},
        {{QStringLiteral("label"), QStringLiteral("tem")}, QStringLiteral("TEM")},
        {{QStringLiteral("runner"), QStringLiteral("chạy")}, QStringLiteral("RUNNER")},
        {{QStringLiteral("bar")}, QStringLiteral("BAR")},
    };
    // The spaces keep a piece from matching across two fields: "b" followed by "ar" does not read
    // as "bar".
    const QString text = QStringList{textOf(printer, "id"), textOf(printer, "output"), textOf(printer, "label")}
                             .join(u' ')
                             .toLower();
    for (const TagRule &rule : rules) {
        for (const QString &piece : rule.pieces) {
            if (text.contains(piece))
                return rule.tag;
        }
    }
    return t(QStringLiteral("BẾP"));
}

QString target(const Json &printer)
{
    const QString connection = textOf(printer, "connection");
    if (connection == u"lan") {
        // The port is always shown: 9100 when none is given, even behind the words that replace a
        // missing IP.
        const QString ip = textOf(printer, "ip");
        const QString port = textOf(printer, "port");
        return (ip.isEmpty() ? t(QStringLiteral("chưa có IP")) : ip) + u':'
               + (port.isEmpty() ? QStringLiteral("9100") : port);
    }
    if (connection == u"system") {
        QString out = textOf(printer, "systemName");
        if (out.isEmpty())
            out = textOf(printer, "name");
        if (out.isEmpty())
            out = t(QStringLiteral("chưa chọn driver"));
        // The owner is named unless the printer is marked as attached here; a missing mark counts
        // as not attached.
        const QString owner = textOf(printer, "owner_device_name");
        if (!owner.isEmpty() && !isTrue(at(printer, "attached_to_me")))
            out += QStringLiteral(" · ") + owner;
        return out;
    }
    // Any other connection, or none, ends here.
    return t(QStringLiteral("Trình duyệt"));
}

QString typeLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("kitchen_ticket"), QStringLiteral("Phiếu bếp")},
        {QStringLiteral("receipt"), QStringLiteral("Hóa đơn / Tạm tính")},
        {QStringLiteral("cup_label"), QStringLiteral("Tem ly")},
        {QStringLiteral("product_label"), QStringLiteral("Tem sản phẩm")},
        {QStringLiteral("shipping_label"), QStringLiteral("Tem vận đơn")},
        {QStringLiteral("runner"), QStringLiteral("Phiếu chạy món")},
        {QStringLiteral("test"), QStringLiteral("In thử")},
        {QStringLiteral("cash_drawer"), QStringLiteral("Mở két tiền")},
        {QStringLiteral("inventory_document"), QStringLiteral("Phiếu kho")},
        {QStringLiteral("purchase"), QStringLiteral("Phiếu mua hàng")},
        {QStringLiteral("refund"), QStringLiteral("Hoàn / trả hàng")},
        // The sandbox and older servers queue pre-bills under their own kind.
        {QStringLiteral("prebill"), QStringLiteral("Phiếu tạm tính")},
    };
    const auto it = labels.constFind(type);
    if (it == labels.constEnd()) {
        // A kind this list does not know reads as words ("shipping_note" → "Shipping note").
        QString words = type.trimmed();
        // Separators become spaces before simplified() collapses them: "_a__b" turns into " a  b",
        // then "a b", then "A b". A type made only of separators ends up empty, so the first
        // letter is touched only after the check.
        words.replace(u'_', u' ').replace(u'-', u' ');
        words = words.simplified();
        if (!words.isEmpty())
            words[0] = words[0].toUpper();
        return words;
    }
    // The cup label's name is the same in every language.
    return type == u"cup_label" ? *it : t(*it);
}

QString statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("queued"), QStringLiteral("Chờ in")},    {QStringLiteral("printing"), QStringLiteral("Đang in")},
        {QStringLiteral("printed"), QStringLiteral("Đã in")},    {QStringLiteral("failed"), QStringLiteral("Lỗi")},
        {QStringLiteral("expired"), QStringLiteral("Quá hạn")},  {QStringLiteral("cancelled"), QStringLiteral("Đã huỷ")},
    };
    const auto it = labels.constFind(status);
    // An unknown status is shown as the server sent it.
    return it == labels.constEnd() ? status : t(*it);
}

QString statusTone(const QString &status)
{
    static const QHash<QString, QString> tones{
        {QStringLiteral("queued"), QStringLiteral("amber")}, {QStringLiteral("printing"), QStringLiteral("accent")},
        {QStringLiteral("printed"), QStringLiteral("green")}, {QStringLiteral("failed"), QStringLiteral("red")},
        {QStringLiteral("expired"), QStringLiteral("grey")},  {QStringLiteral("cancelled"), QStringLiteral("grey")},
    };
    // An unknown status gets the tone of a queued one.
    return tones.value(status, QStringLiteral("amber"));
}

QList<std::pair<QString, QString>> statusFilterChoices()
{
    // The empty key means no filter, as visibleJobs reads an empty status. Cancelled jobs have no
    // choice of their own and show only under that entry.
    return {
        {QString(), t(QStringLiteral("Tất cả trạng thái"))},
        {QStringLiteral("queued"), t(QStringLiteral("Chờ in"))},
        {QStringLiteral("printing"), t(QStringLiteral("Đang in"))},
        {QStringLiteral("printed"), t(QStringLiteral("Đã in"))},
        {QStringLiteral("failed"), t(QStringLiteral("Lỗi"))},
        {QStringLiteral("expired"), t(QStringLiteral("Quá hạn"))},
    };
}

QString printerName(const QList<Json> &printers, const QString &id)
{
    for (const Json &printer : printers) {
        if (textOf(printer, "id") == id)
            return printerTitle(printer);
    }
    // An id that is not in the list is shown itself; a job without one gets a dash.
    return id.isEmpty() ? QStringLiteral("-") : id;
}

QString jobSubtitle(const Json &job, const QList<Json> &printers)
{
    const QString name = printerName(printers, textOf(job, "printer_id"));
    const QString created = textOf(job, "created_at");
    // A missing or unreadable time leaves the printer's name alone, without the separator.
    if (!BusinessDateTime::parseApi(created))
        return name;
    return name + QStringLiteral(" · ") + BusinessDateTime::dateTime(created);
}

QList<Json> visibleJobs(const QList<Json> &jobs, const QList<Json> &printers, const QString &status,
                        const QString &query)
{
    // Serves only to tell whether there is anything to search for; the matching below takes the
    // query as typed.
    const QString folded = foldSearch(query);
    QList<Json> out;
    for (const Json &job : jobs) {
        // The limit counts jobs that passed the filters, not jobs looked at, so a rare status is
        // found far down the list. Order is kept, and matches beyond the limit are dropped from
        // the end.
        if (out.size() >= kMaxJobsShown)
            break;
        if (!status.isEmpty() && textOf(job, "status") != status)
            continue;
        if (!folded.isEmpty()) {
            const QString type = textOf(job, "type");
            const QStringList fields{typeLabel(type), type, printerName(printers, textOf(job, "printer_id")),
                                     textOf(job, "ref"), textOf(job, "title")};
            // Each field on its own: the words must all be in one of them.
            if (std::none_of(fields.cbegin(), fields.cend(), [&query](const QString &f) { return searchMatches(f, query); }))
                continue;
        }
        out.append(job);
    }
    return out;
}

QString cleanError(QString message)
{
    // Removes the first occurrence wherever it stands, keeping the text before it; 11 is the
    // length of "Exception: ". With the prefix twice, one stays.
    const qsizetype at = message.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        message.remove(at, 11);
    return message;
}

} // namespace PrintersRules
