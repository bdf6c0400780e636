/*
 * Turns the server's JSON replies about the Business Central sync into what the view shows, and
 * the edited form back into the JSON a save sends. formFromConfig and formBody work as a pair over
 * one key list: a reply put through both gives a normalised body, trimmed and with defaults filled
 * in, that can be compared with another. The queue, count, test and push functions read replies
 * and fall back to 0, an empty object or a fixed text where a field is missing or of the wrong
 * type. Nothing is kept between calls apart from the constant key and label tables.
 */
#include "erp_config_rules.h"

#include "l10n.h"
#include "utils/json.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

namespace ErpConfig {

namespace {

// A count that is missing, null or sent as text reads as 0, so a chip or the push text still has a
// figure to show.
qint64 erpCount(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    return value.is_number() ? asInt(value) : 0;
}

} // namespace

// Text is trimmed and lowercased before the comparison, so " TRUE " is on. Whatever matches none
// of the three forms is off: null, 2, "yes", an object.
bool syncOn(const Json &enabled)
{
    if (enabled.is_boolean())
        return enabled.get<bool>();
    if (enabled.is_string()) {
        const QString text = qstr(enabled.get<std::string>()).trimmed().toLower();
        return text == u"true" || text == u"1";
    }
    return enabled.is_number() && enabled == 1;
}

// The one list that the load, the save body, the view's fields and the edit check all walk. A key
// added here therefore reaches all four, and needs a label below or it is shown under its own
// name.
const QStringList &textKeys()
{
    static const QStringList keys{QStringLiteral("tenantId"),          QStringLiteral("clientId"),
                                  QStringLiteral("clientSecret"),      QStringLiteral("companyId"),
                                  QStringLiteral("environment"),       QStringLiteral("defaultCustomerNo"),
                                  QStringLiteral("defaultLocationCode"), QStringLiteral("salesEndpoint")};
    return keys;
}

// Gives the source text untranslated; the caller passes it through t(). An unknown key comes back
// as itself.
QString fieldLabel(const QString &key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("tenantId"), QStringLiteral("Tenant ID (Azure AD)")},
        {QStringLiteral("clientId"), QStringLiteral("Client ID (App registration)")},
        {QStringLiteral("clientSecret"), QStringLiteral("Client Secret")},
        {QStringLiteral("companyId"), QStringLiteral("Company ID / Name (BC)")},
        {QStringLiteral("environment"), QStringLiteral("Environment (production/sandbox)")},
        {QStringLiteral("defaultCustomerNo"), QStringLiteral("Số khách lẻ mặc định (BC)")},
        {QStringLiteral("defaultLocationCode"), QStringLiteral("Mã kho mặc định (Location Code)")},
        {QStringLiteral("salesEndpoint"), QStringLiteral("Endpoint bán hàng")},
    };
    return labels.value(key, key);
}

QString fieldHint(const QString &key)
{
    if (key == u"tenantId")
        return QStringLiteral("xxxxxxxx-xxxx-...");
    if (key == u"clientSecret")
        return QStringLiteral("******** (để trống = giữ nguyên)");
    if (key == u"salesEndpoint")
        return QStringLiteral("salesInvoices hoặc tên custom \"TLR Integration Inbox\"");
    return {};
}

Form formFromConfig(const Json &reply)
{
    Form form;
    form.enabled = syncOn(at(reply, "enabled"));
    for (const QString &key : textKeys()) {
        // The secret is left out of the copying, so a value the reply might carry under this key
        // never enters the form; hasSecret decides below what the field holds.
        if (key == u"clientSecret")
            continue;
        const Json &value = at(reply, sstr(key).c_str());
        QString text = asText(value);
        // The defaults apply to null only: an environment stored as "" stays empty, while a
        // missing one becomes "production".
        if (value.is_null() && key == u"environment")
            text = QStringLiteral("production");
        else if (value.is_null() && key == u"salesEndpoint")
            text = QStringLiteral("salesInvoices");
        form.texts.insert(key, text);
    }
    const Json &hasSecret = at(reply, "hasSecret");
    // Only the boolean true puts the mask in; otherwise the field starts empty.
    form.texts.insert(QStringLiteral("clientSecret"), hasSecret.is_boolean() && hasSecret.get<bool>() ? kSecretMask : QString());
    return form;
}

Json formBody(const Form &form)
{
    Json body = Json::object();
    body["enabled"] = form.enabled;
    // Trimming comes before the mask test, so a mask with stray spaces around it still goes out as
    // "". A typed " abc " goes out as "abc".
    for (const QString &key : textKeys()) {
        QString text = form.texts.value(key).trimmed();
        // The mask stands for the stored secret, also when it was cleared and typed back.
        if (key == u"clientSecret" && text == kSecretMask)
            text.clear();
        body[sstr(key)] = sstr(text);
    }
    return body;
}

// The match is exact and case-sensitive: "dead" keeps its tone, "Dead" becomes "other".
QString statusTone(const QString &status)
{
    for (const char *known : {"pending", "processing", "synced", "dead"})
        if (status == QLatin1String(known))
            return status;
    return QStringLiteral("other");
}

QVariantList countChips(const Json &status)
{
    const Json &counts = at(status, "counts");
    const std::pair<const char *, QString> chips[] = {
        {"pending", QStringLiteral("Chờ")},
        {"processing", QStringLiteral("Đang gửi")},
        {"synced", QStringLiteral("Đã đồng bộ")},
        {"dead", QStringLiteral("Lỗi (dead)")},
    };
    QVariantList out;
    // Each key serves twice, as the chip's tone and as the name of its count. All four chips
    // appear whatever the reply holds: counts of {"pending": 3} give "Chờ: 3" and 0 on the other
    // three.
    for (const auto &[key, label] : chips)
        out.append(QVariantMap{{QStringLiteral("tone"), QString::fromLatin1(key)},
                               {QStringLiteral("text"), t(label) + QStringLiteral(": ") + QString::number(erpCount(counts, key))}});
    return out;
}

// The error line depends on last_error alone: an error_class without it shows nothing. The id and
// retryable entries are also read back by the view state, which refuses to resend a row that is
// not retryable.
QVariantMap queueRow(const Json &row)
{
    const QString status = asText(at(row, "status"));
    const QString lastError = asText(at(row, "last_error"));
    const QString documentNo = asText(at(row, "nav_document_no"));
    return {
        {QStringLiteral("id"), asText(at(row, "id"))},
        {QStringLiteral("tone"), statusTone(status)},
        {QStringLiteral("externalId"), asText(at(row, "external_id"))},
        {QStringLiteral("errorLine"), lastError.isEmpty() ? QString() : asText(at(row, "error_class")) + QStringLiteral(": ") + lastError},
        {QStringLiteral("documentLine"), documentNo.isEmpty() ? QString() : QStringLiteral("BC: ") + documentNo},
        {QStringLiteral("statusText"), status.toUpper()},
        {QStringLiteral("retryable"), status == u"dead"},
    };
}

QVariantList queueRows(const Json &reply)
{
    QVariantList out;
    const Json &rows = at(reply, "rows");
    if (!rows.is_array())
        return out;
    for (const Json &row : rows) {
        // The limit counts rows already added. An element that is not an object still takes one of
        // the 15 places, as a row built from an empty object.
        if (out.size() == 15)
            break;
        out.append(queueRow(row.is_object() ? row : Json::object()));
    }
    return out;
}

TestAnswer testAnswer(const Json &reply)
{
    const Json &ok = at(reply, "ok");
    TestAnswer answer;
    // A reply with "ok": 1 or "ok": "true" counts as a failed test.
    answer.ok = ok.is_boolean() && ok.get<bool>();
    if (answer.ok) {
        const Json &company = at(reply, "company");
        answer.message = t(QStringLiteral("Kết nối OK — Company: %1")).arg(company.is_null() ? QStringLiteral("?") : asText(company));
        return answer;
    }
    const Json &error = at(reply, "error");
    // The class follows the error in brackets: error "timeout" with class "network" reads "timeout
    // (network)".
    answer.message = (error.is_null() ? t(QStringLiteral("Không kết nối được")) : asText(error)) + QStringLiteral(" (") +
                     asText(at(reply, "error_class")) + u')';
    return answer;
}

// Stats of {"synced": 2, "dead": 1} read "Đã đẩy: 2 đồng bộ, 0 thử lại, 1 lỗi", the missing figure
// filled in as 0.
QString pushText(const Json &reply)
{
    const Json &stats = at(reply, "stats");
    return t(QStringLiteral("Đã đẩy: %1 đồng bộ, %2 thử lại, %3 lỗi"))
        .arg(erpCount(stats, "synced"))
        .arg(erpCount(stats, "retried"))
        .arg(erpCount(stats, "dead"));
}

} // namespace ErpConfig
