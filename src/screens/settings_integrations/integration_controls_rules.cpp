/*
 * Turns stored configuration and server replies into the texts, indexes, rows and save bodies the
 * channel controls need, without keeping state or calling the server. Values are read tolerantly:
 * a missing or oddly typed one becomes an index of -1, a zero count or a fallback text instead of
 * an error. What is written back keeps the keys it was not asked to change.
 */
#include "integration_controls_rules.h"

#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "utils/json.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

namespace IntegrationControls {

namespace {

// A count that is not a JSON number shows as "0", even when it is text such as "12".
QString controlsCount(const Json &value) { return QString::number(value.is_number() ? asInt(value) : 0); }

} // namespace

const QList<MisaChoice> &misaChoices()
{
    // Built once, on the first call, so the returned reference stays valid for the whole run.
    // Labels and hints stay source text and are translated by the caller at each read. The first
    // text of each option is what the configuration stores: renaming one makes configurations
    // already saved with it match no option.
    static const QList<MisaChoice> choices{
        {"environment",
         QStringLiteral("Môi trường"),
         {{QStringLiteral("sandbox"), QStringLiteral("Sandbox / Thử nghiệm")},
          {QStringLiteral("production"), QStringLiteral("Production / Chính thức")}},
         QStringLiteral("Để trống Địa chỉ API thì hệ thống tự dùng đúng máy chủ của môi trường đã chọn.")},
        {"integrationType",
         QStringLiteral("Loại API MISA"),
         {{QStringLiteral("MISA_API_V3"), QStringLiteral("meInvoice API v3")},
          {QStringLiteral("UNCONFIRMED"), QStringLiteral("Chưa xác nhận")}},
         {}},
        {"invoiceType",
         QStringLiteral("Loại nghiệp vụ hóa đơn"),
         {{QStringLiteral("CASH_REGISTER"), QStringLiteral("Hóa đơn khởi tạo từ máy tính tiền")},
          {QStringLiteral("VAT"), QStringLiteral("Hóa đơn GTGT")},
          {QStringLiteral("SALES"), QStringLiteral("Hóa đơn bán hàng")}},
         QStringLiteral("Phải khớp với đăng ký của doanh nghiệp với cơ quan thuế.")},
        {"taxMethod",
         QStringLiteral("Phương pháp tính thuế"),
         {{QStringLiteral("CREDIT_METHOD"), QStringLiteral("Khấu trừ")},
          {QStringLiteral("DIRECT_METHOD"), QStringLiteral("Trực tiếp")},
          {QStringLiteral("UNCONFIRMED"), QStringLiteral("Chưa xác nhận")}},
         QStringLiteral("Kế toán phải xác nhận trước khi phát hành hóa đơn thật.")},
        {"roundingPolicy",
         QStringLiteral("Quy tắc làm tròn"),
         {{QStringLiteral("PER_INVOICE"), QStringLiteral("Làm tròn theo hóa đơn")},
          {QStringLiteral("PER_LINE"), QStringLiteral("Làm tròn theo từng dòng")},
          {QStringLiteral("UNCONFIRMED"), QStringLiteral("Chưa xác nhận")}},
         {}},
    };
    return choices;
}

int misaChoiceIndex(const MisaChoice &choice, const Json &config)
{
    const Json &value = at(config, choice.key);
    // A null value selects nothing. Otherwise the position in the options is the answer: a
    // taxMethod of "DIRECT_METHOD" gives 1, and a text outside the list gives -1.
    if (value.is_null())
        return -1;
    const QString text = asText(value);
    for (int i = 0; i < choice.options.size(); ++i)
        if (choice.options.at(i).value == text)
            return i;
    return -1;
}

QString invoiceCodeTypeText(const Json &config)
{
    const QString type = asText(at(config, "invoiceCodeType"));
    if (type == u"WITHOUT_CODE")
        return t(QStringLiteral("Không có mã CQT"));
    if (type == u"WITH_CODE")
        return t(QStringLiteral("Có mã CQT"));
    // Any other value lands here, a missing one included. The text points to the connection test
    // because the test's reply is what fills invoiceCodeType in.
    return t(QStringLiteral("Chưa xác định — bấm Kiểm tra kết nối"));
}

QString templateValue(const Json &tpl) { return asText(at(tpl, "id")); }

QString templateLabel(const Json &tpl)
{
    return asText(at(tpl, "name")) + QStringLiteral(" · ") + asText(at(tpl, "series"));
}

int templateIndex(const Json &templates, const QString &templateId)
{
    // An empty id is turned away before the search, since a template without an id also reads as
    // "" and would otherwise match.
    if (!templates.is_array() || templateId.isEmpty())
        return -1;
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templateValue(templates[i]) == templateId)
            return int(i);
    return -1;
}

QString templateNote(const Json &config)
{
    const QString id = asText(at(config, "templateId"));
    // An id can be stored while no list is held, so the note names the id in use instead of saying
    // that there is no template.
    if (!id.isEmpty())
        return t(QStringLiteral("Đang dùng mẫu")) + u' ' + id + QStringLiteral(" · ") +
               t(QStringLiteral("bấm \"Kiểm tra kết nối\" để tải lại danh sách"));
    return t(QStringLiteral("Chưa có mẫu hóa đơn. Bấm \"Kiểm tra kết nối\" để tải danh sách mẫu từ MISA."));
}

QString staticQrImageUrl(const QString &stored, const QString &serverUrl)
{
    QString base = serverUrl;
    if (base.endsWith(u'/'))
        base.chop(1);
    return StaffRules::assetUrl(stored, base);
}

bool bankQrOn(const Json &payment)
{
    const Json &value = at(payment, "bankQrEnabled");
    // Only the JSON boolean false turns it off: null, 0 and the text "false" all leave it on.
    return !(value.is_boolean() && !value.get<bool>());
}

Json paymentSaveBody(const Json &settings, const Json &patch)
{
    const Json &ops = at(settings, "operations_config");
    // Works on copies, so the caller's settings stay as read. An operations_config or payment that
    // is not an object is replaced by an empty one, which lets the patch go in either way.
    Json opsCopy = ops.is_object() ? ops : Json::object();
    const Json &payment = at(opsCopy, "payment");
    Json paymentCopy = payment.is_object() ? payment : Json::object();
    // The patch is laid over one level deep: a key in it replaces the stored value whole, a nested
    // object included, and a null is stored as null instead of removing the key. Patching {"a": 1,
    // "b": 2} with {"b": 3} gives {"a": 1, "b": 3}.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        paymentCopy[it.key()] = it.value();
    opsCopy["payment"] = std::move(paymentCopy);
    Json body = Json::object();
    body["operations_config"] = std::move(opsCopy);
    return body;
}

QString uploadFileName(const QString &path) { return StaffRules::fileNameOf(path); }

QString uploadMimeType(const QString &fileName) { return StaffRules::mimeForFileName(fileName); }

QVariantMap haravanSessionRow(const Json &session)
{
    const qint64 failed = at(session, "failed").is_number() ? asInt(at(session, "failed")) : 0;
    const qint64 pending = at(session, "pending").is_number() ? asInt(at(session, "pending")) : 0;
    const QString direction = asText(at(session, "direction"));
    // Every direction but "outbound" is titled as received, a missing one included.
    const QString title = t(direction == u"outbound" ? QStringLiteral("Gửi lên Haravan") : QStringLiteral("Nhận từ Haravan")) +
                          QStringLiteral(" • ") + controlsCount(at(session, "total"));
    // A failure outranks waiting records: 2 failed and 5 pending give the "error" icon and a
    // failed text counting 2, 0 and 5 give "pending" with no failed text, and 0 and 0 give "done".
    return {
        {QStringLiteral("id"), asText(at(session, "id"))},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), asText(at(session, "started_at")) + u'\n' + asText(at(session, "topics"))},
        {QStringLiteral("icon"), failed >= 1 ? QStringLiteral("error") : pending >= 1 ? QStringLiteral("pending") : QStringLiteral("done")},
        {QStringLiteral("failedText"), failed >= 1 ? t(QStringLiteral("%1 lỗi")).arg(failed) : QString()},
    };
}

QVariantMap haravanDetailRow(const Json &detail)
{
    QString subtitle = asText(at(detail, "external_id"));
    const Json &error = at(detail, "error_message");
    // The second line is added only when there is an error, so a record without one keeps a
    // single-line subtitle.
    if (!error.is_null())
        subtitle += u'\n' + asText(error);
    return {
        {QStringLiteral("title"), asText(at(detail, "topic")) + QStringLiteral(" • ") + asText(at(detail, "status"))},
        {QStringLiteral("subtitle"), subtitle},
    };
}

QString haravanSyncDoneText(const Json &reply)
{
    return t(QStringLiteral("Đồng bộ Haravan hoàn tất: %1 bản ghi")).arg(controlsCount(at(reply, "queued")));
}

} // namespace IntegrationControls
