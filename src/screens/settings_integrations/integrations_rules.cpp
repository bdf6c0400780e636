/*
 * Describes the partner channels and turns their stored JSON into what the settings pane shows,
 * and the person's input back into what is saved or tested. A fixed table of definitions drives
 * the rest: a channel's key or kind picks its text fields, defaults, switches, webhook address and
 * guide. On the way in, applyDefaults fills the gaps in a config and loadedFieldText gives the
 * starting text of each field; on the way out, channelForSave or configForTest lays the typed
 * texts over that config. Typed texts are looked up by textKey, from channel and field. The
 * functions keep no state beyond constant tables built on first use, so the caller owns every
 * config and text.
 */
#include "integrations_rules.h"

#include "l10n.h"
#include "services/api_service.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

namespace IntegrationRules {

namespace {

QString brand(const char *file) { return QStringLiteral("assets/brand/") + QString::fromUtf8(file); }

// Gives a shared null for a missing key or a config that is not an object, so callers can test the
// result without checking first. Otherwise the reference points into the config itself and must
// not outlive it.
const Json &valueAt(const Json &config, const QString &key)
{
    static const Json none;
    if (!config.is_object())
        return none;
    const auto it = config.find(sstr(key));
    return it == config.end() ? none : *it;
}

// A stored null counts as missing, so it gets the default as well.
bool absent(const Json &config, const char *key)
{
    const auto it = config.find(key);
    return it == config.end() || it->is_null();
}

// Fills only what is missing: a stored false or empty text is somebody's choice and stays. The
// config must already be an object, which applyDefaults makes sure of before its first call.
void setDefault(Json &config, const char *key, Json value)
{
    if (absent(config, key))
        config[key] = std::move(value);
}

} // namespace

// The table is built on the first call and never changes afterwards, so references and pointers
// into it stay valid while the program runs. Keys must be unique, because findDef stops at the
// first match, and they are also the names the other functions here branch on. Changing a key
// therefore means changing its branches, field list and hint too.
const QList<IntegrationDef> &integrationDefs()
{
    const auto def = [](const char *key, const char *emoji, const char *name, const char *description, const char *kind,
                        bool hasChannel, const char *logo) {
        IntegrationDef d;
        d.key = QString::fromUtf8(key);
        d.emoji = QString::fromUtf8(emoji);
        d.name = QString::fromUtf8(name);
        d.description = QString::fromUtf8(description);
        d.kind = QString::fromUtf8(kind);
        // A channel name, where there is one, equals the key. The entries for misa, erp and
        // static_qr pass false and leave it unset, which keeps channelForSave and configForTest
        // from writing a "channel" value for them.
        if (hasChannel)
            d.channel = d.key;
        if (logo)
            d.logo = brand(logo);
        return d;
    };
    static const QList<IntegrationDef> defs{
        def("misa", "🧾", "MISA", "Xuất hóa đơn điện tử, đồng bộ khách hàng và trạng thái hóa đơn.", "misa", false, "MISA.jpg"),
        def("erp", "🧩", "Business Central", "Đồng bộ bán hàng sang Microsoft Dynamics 365 Business Central.", "erp", false, nullptr),
        def("payos", "💳", "payOS",
            "Cổng thanh toán QR/thẻ payOS — tạo link thanh toán và nhận webhook xác nhận đã thanh toán.", "payos", true,
            "payoslogo.png"),
        def("vietqr", "🇻🇳", "VietQR API",
            "Sinh mã QR thanh toán động cho từng bill iPad/POS và sẵn sàng đối soát khi VietQR callback.", "vietqr", true,
            "vietqr.png"),
        def("static_qr", "🧾", "Mã QR tĩnh (đối soát tay)",
            "Ảnh QR cố định của cửa hàng, hiện trên màn khách catalogue khi chưa đấu nối được cổng thanh toán. Không tự đối soát.",
            "static_qr", false, nullptr),
        def("sepay", "🏦", "SePay — tự đối soát chuyển khoản",
            "Đường B: đọc biến động số dư ngân hàng, khi khách chuyển khoản/quét VietQR đúng nội dung bill thì tự đóng bill. Rẻ nhất cho chuyển khoản.",
            "bank_webhook", true, "sepay.webp"),
        def("casso", "🏦", "Casso — tự đối soát chuyển khoản",
            "Đường B (phương án thay thế SePay): đọc giao dịch ngân hàng và bắn webhook xác nhận tiền về theo nội dung bill.",
            "bank_webhook", true, "Casso.png"),
        def("grabmerchant", "🟢", "GrabMerchant / GrabFood",
            "Nhận đơn, đồng bộ menu, trạng thái món và tồn khả dụng cho kênh Grab.", "delivery", true, "grabmerchantlogo.webp"),
        def("shopeefood", "🟠", "Shopee Food", "Nhận đơn Shopee Food, quản lý xác nhận đơn và đồng bộ món bán online.",
            "delivery", true, "shopeefoodlogo.png"),
        def("befood", "🟡", "Be / beFood", "Chuẩn bị cấu hình merchant, store và webhook cho đơn từ Be.", "delivery", true,
            "befoodlogo.png"),
        def("grabmart", "🛒", "GrabMart", "Đồng bộ sản phẩm retail, tồn kho và đơn hàng mart.", "mart", true, "grabmartlogo.png"),
        def("website", "🌐", "Website / QR order", "Kênh đặt món từ website, QR bàn, landing page hoặc kiosk tự gọi món.",
            "website", true, "TilloraLogo.png"),
        def("haravan", "H", "Haravan",
            "Haravan: đồng bộ khách hàng, sản phẩm và tồn kho. Đơn hàng được quản lý trực tiếp trên Haravan.", "haravan", true,
            "Haravan.png"),
        def("shopee", "🛍️", "Shopee",
            "Shopee Open Platform: nhận đơn, đồng bộ hàng hóa và tồn kho. Cần Partner ID + Shop được ủy quyền.", "marketplace",
            true, "shopee.png"),
        def("tiktokshop", "🎵", "TikTok Shop",
            "TikTok Shop Partner: nhận đơn, đồng bộ hàng và tồn. Cần app được ủy quyền và shop cipher.", "marketplace", true,
            "tiktok.png"),
        def("lazada", "🛒", "Lazada",
            "Lazada Open Platform: nhận đơn và đồng bộ sản phẩm/tồn kho. Cần App Key/Secret và seller token.", "marketplace", true,
            "Lazada.png"),
        def("tiki", "🔷", "Tiki", "Tiki Integration: nhận đơn và đồng bộ hàng hóa/tồn. Cần Client ID/Secret của seller.",
            "marketplace", true, nullptr),
        def("facebook", "📘", "Facebook Messenger",
            "Nhận tin nhắn Trang qua Meta webhook (X-Hub-Signature-256). Cần Meta App, Page token và Advanced Access.", "social",
            true, "Facebook_Logo.png"),
        def("instagram", "📷", "Instagram",
            "Nhận tin nhắn Instagram Professional qua Meta webhook. Cần tài khoản Professional và Advanced Access.", "social", true,
            "Instagram_Glyph_Gradient.png"),
        def("zalooa", "💬", "Zalo OA", "Zalo Official Account OpenAPI + webhook. Cần OA App, access token và webhook secret được cấp.",
            "social", true, "Zalo_logo.png"),
    };
    return defs;
}

// Returns a pointer into the constant table, which the caller must not delete, or null for an
// unknown key. channelForSave accepts that null.
const IntegrationDef *findDef(const QString &key)
{
    for (const IntegrationDef &d : integrationDefs())
        if (d.key == key)
            return &d;
    return nullptr;
}

// Names the text fields of a channel, in table order. Saving and testing write typed text only for
// the names listed here, plus the note, so a field left out of its list is never written from the
// typed texts. An unknown key gives an empty list, as do erp and static_qr, which have no entry.
QStringList channelTextFields(const QString &key)
{
    static const QHash<QString, QStringList> fields = [] {
        // Names are parted by exactly one space: a doubled or trailing one would add a field with
        // an empty name.
        const auto split = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
        QHash<QString, QStringList> f;
        f.insert(QStringLiteral("misa"), split("apiBase taxCode companyName username password appId secretKey"));
        f.insert(QStringLiteral("payos"), split("clientId apiKey checksumKey apiBase returnUrl cancelUrl"));
        f.insert(QStringLiteral("vietqr"),
                 split("username password bankCode bankAccount userBankName terminalCode subTerminalCode serviceCode apiBase"));
        f.insert(QStringLiteral("sepay"), split("apiKey accountNumber bankCode"));
        f.insert(QStringLiteral("casso"), split("webhookSecret accountNumber"));
        f.insert(QStringLiteral("website"), split("publicUrl apiKey webhookSecret"));
        for (const char *k : {"grabmerchant", "shopeefood", "befood", "grabmart"})
            f.insert(QString::fromLatin1(k), split("merchantId storeId clientId clientSecret webhookSecret"));
        // The space before the closing quote matters, because adjacent literals are joined:
        // without it "verifyToken" and "locationId" would become one field name.
        f.insert(QStringLiteral("haravan"), split("shopDomain accessToken webhookSecret clientId clientSecret verifyToken "
                                                  "locationId apiBase defaultBranchId"));
        f.insert(QStringLiteral("shopee"), split("partnerId shopId secretKey accessToken refreshToken webhookSecret apiBase"));
        f.insert(QStringLiteral("tiktokshop"), split("appId serviceId shopId shopCipher secretKey accessToken refreshToken "
                                                     "webhookSecret apiBase"));
        f.insert(QStringLiteral("lazada"), split("appId sellerId secretKey accessToken refreshToken webhookSecret apiBase"));
        f.insert(QStringLiteral("tiki"), split("sellerId clientId clientSecret accessToken refreshToken webhookSecret apiBase"));
        f.insert(QStringLiteral("facebook"), split("appId pageId clientSecret accessToken verifyToken apiBase"));
        f.insert(QStringLiteral("instagram"), split("appId igUserId pageId clientSecret accessToken verifyToken apiBase"));
        f.insert(QStringLiteral("zalooa"), split("oaId appId secretKey accessToken refreshToken webhookSecret verifyToken apiBase"));
        return f;
    }();
    return fields.value(key);
}

// Decides from the name alone, matching anywhere and in either case: "apiKey", "checksumKey" and
// "clientSecret" are secrets, "clientId" and "appId" are not. The name given to a new field thus
// settles whether its mask is hidden on load and whether an empty text keeps the stored value on
// save.
bool isSecret(const QString &field)
{
    static const QRegularExpression secret(QStringLiteral("password|secret|apikey|checksum|token"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(field).hasMatch();
}

// Only the start of the trimmed text is tested, so a mask may carry visible characters at its end:
// "********1234" is a mask, while "****" is not.
bool isMaskedSecretValue(const QString &value)
{
    const QString v = value.trimmed();
    if (v.startsWith(QStringLiteral("********")))
        return true;
    // Four or more bullet characters at the start also make a mask; three do not.
    static const QRegularExpression bullets(QStringLiteral("^\u2022{4,}"));
    return bullets.match(v).hasMatch();
}

// Completes a config in place, so that the switches have a value to show for a channel that was
// never set up. Anything that is not an object is replaced by an empty one. Running it again
// changes nothing, since values already present are kept. Kinds without a branch, such as payos or
// marketplace, get only "enabled".
void applyDefaults(const IntegrationDef &def, Json &config)
{
    if (!config.is_object())
        config = Json::object();
    setDefault(config, "enabled", false);
    const QString &k = def.kind;
    if (def.key == u"misa") {
        setDefault(config, "autoIssue", false);
        setDefault(config, "syncInvoices", true);
        setDefault(config, "syncCustomers", true);
    } else if (def.key == u"haravan") {
        for (const char *key : {"syncOrders", "syncCustomers", "syncProducts", "syncInventory", "printOnReceive"})
            setDefault(config, key, true);
    } else if (def.key == u"website") {
        setDefault(config, "syncOrders", true);
        setDefault(config, "syncMenu", true);
        setDefault(config, "printOnReceive", true);
        setDefault(config, "orderMode", "manual_confirm");
    } else if (k == u"delivery" || k == u"mart") {
        // Delivery and mart differ in two places: mart syncs products and starts with inventory
        // sync on, delivery syncs the menu and starts with inventory sync off. The keys set here
        // match the switches togglesOf lists for each kind.
        const bool mart = k == u"mart";
        setDefault(config, "syncOrders", true);
        if (mart)
            setDefault(config, "syncProducts", true);
        else
            setDefault(config, "syncMenu", true);
        setDefault(config, "syncInventory", mart);
        setDefault(config, "autoAccept", false);
        setDefault(config, "printOnReceive", true);
        setDefault(config, "orderMode", "manual_confirm");
    }
}

// The text a field starts with after a load. The mask of a stored secret becomes an empty text,
// which channelForSave reads as "not changed". The mask test applies to secret fields only, so any
// other field shows its value even if it looks like a mask.
QString loadedFieldText(const QString &field, const Json &config)
{
    const QString text = asText(valueAt(config, field));
    return isSecret(field) && isMaskedSecretValue(text) ? QString() : text;
}

// Works on its own copy of the config, so keys it does not know, and switches already set in it,
// go out as they came. The texts must hold an entry for each non-secret field: a missing one reads
// as empty and would overwrite the stored value with "". The definition may be null, in which case
// no "channel" is written.
Json channelForSave(const IntegrationDef *def, const QString &key, Json config, const QHash<QString, QString> &texts)
{
    if (!config.is_object())
        config = Json::object();
    for (const QString &field : channelTextFields(key)) {
        // Trimmed before any test, so a secret of blanks only counts as nothing typed, and " ABC "
        // is saved as "ABC".
        const QString text = texts.value(textKey(key, field)).trimmed();
        if (isSecret(field)) {
            // Nothing typed, or the mask typed back: the stored secret stays as the server sent it.
            if (text.isEmpty() || isMaskedSecretValue(text))
                continue;
        }
        // An emptied non-secret field reaches this line and is stored as "", which is how a person
        // clears it. A secret cannot be cleared this way, because its empty text was skipped
        // above.
        config[sstr(field)] = sstr(text);
    }
    // Written for every key, even one without text fields, so the texts must carry the note too or
    // the stored one is blanked.
    config["note"] = sstr(texts.value(textKey(key, QStringLiteral("note"))).trimmed());
    if (def && def->kind != u"misa" && def->channel)
        config["channel"] = sstr(*def->channel);
    return config;
}

// Builds the config to try from an empty object rather than from a copy. Unlike channelForSave it
// puts every text field in, secrets included: an untouched secret goes out as "", where a save
// would leave the stored mask in place.
Json configForTest(const IntegrationDef &def, const Json &config, const QHash<QString, QString> &texts)
{
    Json out = Json::object();
    const Json &enabled = valueAt(config, QStringLiteral("enabled"));
    // A config that is missing, or has no "enabled" value, is tested as switched off.
    out["enabled"] = enabled.is_null() ? Json(false) : enabled;
    const QStringList fields = channelTextFields(def.key);
    for (const QString &field : fields) {
        QString text = texts.value(textKey(def.key, field)).trimmed();
        // A mask typed back means the stored secret, which the test asks for with an empty text.
        if (isSecret(field) && isMaskedSecretValue(text))
            text.clear();
        out[sstr(field)] = sstr(text);
    }
    out["note"] = sstr(texts.value(textKey(def.key, QStringLiteral("note"))).trimmed());
    if (config.is_object()) {
        // Carries over the remaining settings, such as autoIssue or orderMode. The text fields
        // must be skipped because the config still holds their loaded values: copying them would
        // replace what was just typed, and would put masks back where an empty text is meant.
        for (auto it = config.begin(); it != config.end(); ++it) {
            const QString k = qstr(it.key());
            if (k == u"enabled" || k == u"note" || fields.contains(k))
                continue;
            out[it.key()] = it.value();
        }
    }
    // Comes after the copy, so the channel name of the definition wins over one stored in the
    // config.
    if (def.kind != u"misa" && def.channel)
        out["channel"] = sstr(*def.channel);
    return out;
}

// Only a real boolean true counts as success. A reply that is not an object, or whose "ok" is
// missing, 1 or "true", is a failure. The type is checked first because reading another type as a
// bool would throw.
bool testSucceeded(const Json &reply)
{
    const Json &ok = valueAt(reply, QStringLiteral("ok"));
    return ok.is_boolean() && ok.get<bool>();
}

// Prefers the server's own words, shown as they came. A message that is neither text nor null is
// turned into text, and an empty or missing one falls back to a translated sentence chosen by the
// outcome.
QString testMessage(const Json &reply, bool ok)
{
    const Json &message = valueAt(reply, QStringLiteral("message"));
    if (message.is_string() && !message.get<std::string>().empty())
        return qstr(message.get<std::string>());
    if (!message.is_null() && !message.is_string())
        return asText(message);
    return t(ok ? QStringLiteral("Kết nối thành công!") : QStringLiteral("Kết nối thất bại."));
}

// Labels go by field name alone, so apiKey reads the same for payos, sepay and website. They are
// returned untranslated. No value means the field has no label here, as with bankAccount or
// serviceCode; prettyField can make a readable name from those.
std::optional<QString> knownFieldLabel(const QString &field)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("apiBase"), QStringLiteral("API Base URL")},
        {QStringLiteral("taxCode"), QStringLiteral("Mã số thuế")},
        {QStringLiteral("companyName"), QStringLiteral("Tên công ty")},
        {QStringLiteral("username"), QStringLiteral("Tài khoản / Username")},
        {QStringLiteral("password"), QStringLiteral("Mật khẩu / Token / Password")},
        {QStringLiteral("appId"), QStringLiteral("App ID")},
        {QStringLiteral("secretKey"), QStringLiteral("Secret Key")},
        {QStringLiteral("clientId"), QStringLiteral("Client ID (x-client-id)")},
        {QStringLiteral("apiKey"), QStringLiteral("API Key (x-api-key / Authorization)")},
        {QStringLiteral("checksumKey"), QStringLiteral("Checksum Key")},
        {QStringLiteral("returnUrl"), QStringLiteral("Return URL (Thành công)")},
        {QStringLiteral("cancelUrl"), QStringLiteral("Cancel URL (Hủy thanh toán)")},
        {QStringLiteral("webhookSecret"), QStringLiteral("Webhook Secret / Secure Token")},
        {QStringLiteral("verifyToken"), QStringLiteral("Webhook Verify Token")},
        {QStringLiteral("accessToken"), QStringLiteral("Access Token")},
        {QStringLiteral("refreshToken"), QStringLiteral("Refresh Token")},
        {QStringLiteral("partnerId"), QStringLiteral("Partner ID")},
        {QStringLiteral("shopId"), QStringLiteral("Shop ID")},
        {QStringLiteral("shopCipher"), QStringLiteral("Shop Cipher")},
        {QStringLiteral("sellerId"), QStringLiteral("Seller ID")},
        {QStringLiteral("pageId"), QStringLiteral("Page ID")},
        {QStringLiteral("igUserId"), QStringLiteral("Instagram User ID")},
        {QStringLiteral("oaId"), QStringLiteral("Zalo OA ID")},
        {QStringLiteral("locationId"), QStringLiteral("Haravan Location ID")},
        {QStringLiteral("shopDomain"), QStringLiteral("Shop Domain")},
        {QStringLiteral("defaultBranchId"), QStringLiteral("Chi nhánh mặc định")},
        {QStringLiteral("accountNumber"), QStringLiteral("Số tài khoản nhận tiền")},
        {QStringLiteral("bankCode"), QStringLiteral("Mã ngân hàng (VCB, MB, ACB...)")},
        {QStringLiteral("publicUrl"), QStringLiteral("Public URL (Website)")},
        {QStringLiteral("merchantId"), QStringLiteral("Merchant ID")},
        {QStringLiteral("storeId"), QStringLiteral("Store ID")},
        {QStringLiteral("clientSecret"), QStringLiteral("Client Secret")},
    };
    const auto it = labels.constFind(field);
    if (it == labels.constEnd())
        return std::nullopt;
    return *it;
}

// Makes words from a field name by putting a space before each capital and in place of each
// underscore: "userBankName" gives "User Bank Name", "bank_code" gives "Bank code". Capitals in a
// row are parted too, so "apiURL" gives "Api U R L".
QString prettyField(const QString &field)
{
    QString out;
    for (const QChar c : field) {
        if (c >= u'A' && c <= u'Z')
            out += u' ';
        out += c == u'_' ? QChar(u' ') : c;
    }
    out = out.trimmed();
    // A name of underscores only is empty after trimming. It is returned as it stands, since the
    // next step needs a first character to raise.
    if (out.isEmpty())
        return field;
    out[0] = out[0].toUpper();
    return out;
}

// Joins server address, path and branch. With the base "host/", the channel payos and the branch "
// 7 " the result is "host/api/payos/webhook?branch_id=7". It gives an address for every
// definition, even misa or erp, so whether to show one is for the caller to decide.
QString channelWebhookUrl(const IntegrationDef &def, const QString &baseUrl, const std::optional<QString> &branchId)
{
    QString path;
    // These four have a route of their own, named by their key, so renaming a key changes the
    // address already entered at the partner. The channels that fall through to the last branch
    // share one route, which carries no channel name.
    if (def.key == u"payos" || def.key == u"vietqr" || def.key == u"sepay" || def.key == u"casso")
        path = QStringLiteral("/api/") + def.key + QStringLiteral("/webhook");
    else if (def.key == u"haravan")
        path = QStringLiteral("/webhooks/haravan");
    else
        path = QStringLiteral("/api/online/webhook");
    QString base = baseUrl;
    // Each path begins with a slash, so all slashes at the end of the base go, not just one.
    while (base.endsWith(u'/'))
        base.chop(1);
    // No branch, an empty one and one of blanks all leave the query out. Any other is encoded, so
    // characters such as "&" cannot break the address.
    const QString branch = branchId ? branchId->trimmed() : QString();
    const QString query = branch.isEmpty() ? QString() : QStringLiteral("?branch_id=") + encodeQueryComponent(branch);
    return base + path + query;
}

// The table holds the source texts and translation happens on each call, so a table built once
// does not fix the language.
QString webhookHintText(const IntegrationDef &def)
{
    static const QHash<QString, QString> hints{
        {QStringLiteral("payos"),
         QStringLiteral("Dán URL này vào payOS Dashboard → Kênh thanh toán → Cấu hình Webhook. payOS sẽ gọi về đây khi khách "
                        "thanh toán xong.")},
        {QStringLiteral("vietqr"),
         QStringLiteral("Tự đóng bill bằng chính VietQR: nếu gói VietQR của bạn có callback, dán URL này vào mục đăng ký "
                        "callback của VietQR. Khi khách trả tiền, VietQR gọi về đây → hệ thống tự đóng đúng bill (khớp theo "
                        "nội dung TLRBILL+mã bill). Khi đó không cần SePay. VietQR thường gửi kèm Basic Auth = chính "
                        "username/password ở trên.")},
        {QStringLiteral("sepay"),
         QStringLiteral("Dán URL này vào SePay → Tích hợp → Cấu hình Webhooks. SePay gửi kèm header Authorization: Apikey "
                        "<API Key>. Khi tiền về khớp nội dung TLRBILL+mã bill và đủ tiền, hệ thống tự đóng bill + in hoá đơn.")},
        {QStringLiteral("casso"),
         QStringLiteral("Dán URL này vào Casso → Cấu hình Webhook. Casso gửi kèm header secure-token = secret bên dưới. Khi "
                        "tiền về khớp nội dung TLRBILL+mã bill và đủ tiền, hệ thống tự đóng bill + in hoá đơn.")},
        {QStringLiteral("haravan"),
         QStringLiteral("Webhook Haravan dùng URL /webhooks/haravan. Token và webhook secret chỉ lưu trên server, không đưa "
                        "xuống POS.")},
        {QStringLiteral("website"),
         QStringLiteral("Webhook nhận JSON có field channel=\"website\". Tắt kết nối này thì website/kênh bán hàng sẽ không "
                        "gửi đơn được.")},
    };
    const auto it = hints.constFind(def.key);
    if (it != hints.constEnd())
        return t(*it);
    // One template for every channel, so the tables can translate it.
    return t(QStringLiteral("Webhook hiện tại nhận JSON có field channel=\"%1\". Sau này khi có API chính thức, adapter "
                            "của từng bên sẽ đọc cùng cấu hình này."))
        .arg(def.key);
}

// Gives a heading and bullets for payos, vietqr, sepay and casso; for other channels both stay
// empty. Plain lines are collected in src and translated together at the end.
Guide guideOf(const IntegrationDef &def)
{
    Guide g;
    QStringList src;
    if (def.key == u"payos") {
        g.heading = t(QStringLiteral("Đường dẫn API payOS (soạn sẵn để nối sau)"));
        src = {QStringLiteral("Tạo link thanh toán: POST /v2/payment-requests"),
               QStringLiteral("Lấy thông tin đơn: GET /v2/payment-requests/{id}"),
               QStringLiteral("Huỷ link thanh toán: POST /v2/payment-requests/{id}/cancel"),
               QStringLiteral("Đăng ký webhook: POST /confirm-webhook"),
               QStringLiteral("Header bắt buộc mọi request: x-client-id + x-api-key"),
               QStringLiteral("Xác thực dữ liệu webhook: ký HMAC-SHA256 bằng Checksum Key rồi so với field signature")};
    } else if (def.key == u"vietqr") {
        g.heading = t(QStringLiteral("Luồng VietQR API đang dùng"));
        src = {QStringLiteral("Lấy token: POST /token_generate"), QStringLiteral("Tạo QR động: POST /qr/generate-customer"),
               QStringLiteral("iPad sẽ gửi order hiện tại lên backend, backend tạo content/orderId riêng cho bill rồi trả QR về "
                              "màn hình phụ."),
               QStringLiteral("Nếu credential chưa đủ hoặc API lỗi, hệ thống vẫn dùng QR public từ thông tin ngân hàng để không "
                              "đứng bill.")};
    } else if (def.key == u"sepay" || def.key == u"casso") {
        g.heading = t(QStringLiteral("Cách hoạt động (Đường B — tự đối soát)"));
        // Goes straight into the bullets rather than src, because src is appended last and this
        // line has to come before the one with the channel's name. The final order is this line,
        // the named line, then the two from src: four bullets.
        for (const QString &s : QStringList{
                 QStringLiteral("Khách quét QR VietQR và chuyển khoản kèm nội dung TLRBILL+mã bill (sinh tự động trên màn thanh "
                                "toán).")})
            g.bullets << t(s);
        // The name is translated apart from the sentence, so sepay and casso share one sentence in
        // the translation tables.
        g.bullets << t(def.name) + u' ' + t(QStringLiteral("phát hiện tiền về tài khoản → gọi Webhook URL ở trên."));
        src = {QStringLiteral("Hệ thống khớp đúng bill theo nội dung; đủ tiền thì tự đóng bill, in hoá đơn, đẩy realtime cho "
                              "POS/iPad."),
               QStringLiteral("Giao dịch không khớp / chưa đủ tiền được ghi vào nhật ký để đối soát thủ công.")};
    }
    for (const QString &s : src)
        g.bullets << t(s);
    return g;
}

// The switches of a channel, in display order, with untranslated labels. Each key needs a default
// in applyDefaults, or the switch has no stored value to start from. Channels without a branch,
// such as payos or the marketplaces, have none.
QList<Toggle> togglesOf(const IntegrationDef &def)
{
    const auto row = [](const char *key, const char *label) {
        // Labels hold Vietnamese letters and must be read as UTF-8; reading them as Latin-1, which
        // is enough for the plain ASCII keys, would garble them.
        return Toggle{QString::fromLatin1(key), QString::fromUtf8(label)};
    };
    if (def.key == u"misa")
        return {row("autoIssue", "Tự phát hành hóa đơn sau thanh toán"), row("syncInvoices", "Đồng bộ trạng thái hóa đơn"),
                row("syncCustomers", "Đồng bộ thông tin khách hàng")};
    // applyDefaults also sets printOnReceive for haravan, but no switch is offered for it, so a
    // save passes its value on unchanged.
    if (def.key == u"haravan")
        return {row("syncOrders", "Đồng bộ đơn hàng và gửi thông báo khách mua tại POS"),
                row("syncCustomers", "Đồng bộ thông tin khách hàng"), row("syncProducts", "Đồng bộ sản phẩm"),
                row("syncInventory", "Đồng bộ tồn kho")};
    if (def.key == u"website")
        return {row("syncOrders", "Nhận và đồng bộ đơn hàng"), row("syncMenu", "Đồng bộ menu"),
                row("printOnReceive", "Tự in khi có đơn mới")};
    if (def.kind == u"delivery")
        return {row("syncOrders", "Nhận và đồng bộ đơn hàng"), row("syncMenu", "Đồng bộ menu"),
                row("syncInventory", "Đồng bộ tồn kho"), row("autoAccept", "Tự nhận đơn hợp lệ"),
                row("printOnReceive", "Tự in khi có đơn mới")};
    if (def.kind == u"mart")
        return {row("syncOrders", "Nhận và đồng bộ đơn hàng"), row("syncProducts", "Đồng bộ sản phẩm"),
                row("syncInventory", "Đồng bộ tồn kho"), row("autoAccept", "Tự nhận đơn hợp lệ"),
                row("printOnReceive", "Tự in khi có đơn mới")};
    return {};
}

// Marketplace channels have the choice as well, although applyDefaults gives them no orderMode:
// theirs stays unset until one is stored or chosen. Website, delivery and mart start from
// "manual_confirm".
bool hasOrderMode(const IntegrationDef &def)
{
    return def.key == u"website" || def.kind == u"delivery" || def.kind == u"mart" || def.kind == u"marketplace";
}

} // namespace IntegrationRules
