/*
 * Turns loosely typed server JSON into values the settings screens can show, and builds the JSON
 * bodies their saves send. The functions hold no state beyond a few constant tables, so they can
 * be called in any order. Readers check a value's type before using it and fall back to an empty
 * or default result rather than fail. For a slideshow picture, checkDataUrl splits the picked file
 * into type and content, uploadName derives a file name from that type, and saveBody writes the
 * resulting list of addresses.
 */
#include "settings_branches_rules.h"

#include "utils/settings_value_utils.h"

#include <QRegularExpression>

#include <algorithm>

namespace BranchRules {

bool moduleOn(const Json &branch, const char *key)
{
    if (!branch.is_object())
        return true;
    const auto modules = branch.find("sales_modules");
    if (modules == branch.end() || !modules->is_object())
        return true;
    const auto value = modules->find(key);
    // Anything but a real boolean false leaves the module on: a missing key, null, 0 or the text
    // "false" all give true.
    return value == modules->end() || !(value->is_boolean() && !value->get<bool>());
}

QString field(const Json &branch, const char *key)
{
    if (!branch.is_object())
        return {};
    const auto it = branch.find(key);
    return it == branch.end() ? QString() : asText(*it);
}

QString titleLine(const Json &branch)
{
    return field(branch, "name") + QStringLiteral("  ·  ") + field(branch, "code");
}

QList<Json> branchEntries(const Json &list)
{
    QList<Json> out;
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

Json branchBody(const BranchDraft &draft)
{
    Json body = Json::object();
    body["name"] = sstr(draft.name.trimmed());
    body["code"] = sstr(draft.code.trimmed());
    body["address"] = sstr(draft.address.trimmed());
    body["address_detail"] = sstr(draft.addressDetail.trimmed());
    body["address_ward"] = sstr(draft.addressWard.trimmed());
    body["address_province"] = sstr(draft.addressProvince.trimmed());
    body["ward_code"] = sstr(draft.wardCode.trimmed());
    body["province_code"] = sstr(draft.provinceCode.trimmed());
    if (draft.active)
        body["active"] = *draft.active;
    // All three switches are written, the true ones too, because moduleOn reads an absent key as
    // on and a false must therefore be explicit.
    Json modules = Json::object();
    modules["fnb"] = draft.fnb;
    modules["retail"] = draft.retail;
    modules["kds"] = draft.kds;
    body["sales_modules"] = std::move(modules);
    return body;
}

} // namespace BranchRules

namespace DevicePinRules {

const QStringList &weakPins()
{
    static const QStringList pins{
        QStringLiteral("0000"), QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
        QStringLiteral("4444"), QStringLiteral("5555"), QStringLiteral("6666"), QStringLiteral("7777"),
        QStringLiteral("8888"), QStringLiteral("9999"), QStringLiteral("0123"), QStringLiteral("1234"),
        QStringLiteral("2345"), QStringLiteral("3456"), QStringLiteral("4567"), QStringLiteral("5678"),
        QStringLiteral("6789"), QStringLiteral("4321"), QStringLiteral("1212"), QStringLiteral("2580"),
    };
    return pins;
}

Check check(const QString &typed)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // Trimming comes before the pattern, so " 1357 " is Ok, "258" is NotFourDigits, and "2580" has
    // the right form but is then found in the list and is Weak.
    const QString pin = typed.trimmed();
    if (!fourDigits.match(pin).hasMatch())
        return Check::NotFourDigits;
    return weakPins().contains(pin) ? Check::Weak : Check::Ok;
}

bool pinSet(const Json &settings)
{
    if (!settings.is_object())
        return false;
    // A flag that is false, absent or not a boolean does not settle the answer; the PIN text below
    // still can.
    if (const auto flag = settings.find("ipad_staff_pin_set"); flag != settings.end() && flag->is_boolean()
        && flag->get<bool>())
        return true;
    const auto pin = settings.find("ipad_staff_pin");
    return pin != settings.end() && !asText(*pin).isEmpty();
}

bool defaultWarning(const Json &settings)
{
    if (!settings.is_object())
        return false;
    const auto it = settings.find("ipad_pin_is_default");
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

} // namespace DevicePinRules

namespace CustomerDisplayRules {

std::optional<SlideShow> readSlideShow(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    SlideShow show;
    // No range is applied here: a stored 500 is kept as 500, and the limits come in when
    // secondsChoiceIndex looks for a matching choice.
    if (const auto seconds = value.find("secondsPerImage"); seconds != value.end() && seconds->is_number())
        show.secondsPerImage = asInt(*seconds);
    if (const auto images = value.find("images"); images != value.end() && images->is_array()) {
        for (const Json &image : *images) {
            const QString address = asText(image);
            if (!address.isEmpty())
                show.images.append(address);
        }
    }
    return show;
}

const QList<int> &secondsChoices()
{
    static const QList<int> choices{15, 20, 25, 30};
    return choices;
}

int secondsChoiceIndex(qint64 seconds)
{
    // Clamping before the cast keeps the value within int. 20 gives index 1; 200 becomes 120,
    // which is not in the list, and gives -1.
    const qint64 clamped = std::clamp<qint64>(seconds, 5, 120);
    return int(secondsChoices().indexOf(int(clamped)));
}

AdUpload checkDataUrl(const QString &dataUrl)
{
    AdUpload out;
    // Videos pass this first gate on purpose of the result: they reach the type check below and
    // get a spoken refusal, while other content is dropped silently.
    if (!dataUrl.startsWith(QLatin1String("data:image/")) && !dataUrl.startsWith(QLatin1String("data:video/"))) {
        out.ignored = true;
        return out;
    }
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    // After the prefix check a comma cannot stand before position 11, so what this catches in
    // practice is a missing comma, where indexOf gives -1.
    if (comma <= 5) {
        out.error = QStringLiteral("Dữ liệu ảnh không hợp lệ");
        return out;
    }
    // For "data:image/png;base64,AAAA" the comma is at 21, so this takes "image/png;base64", and
    // cutting at the semicolon leaves "image/png".
    QString mime = dataUrl.mid(5, comma - 5);
    if (const qsizetype semicolon = mime.indexOf(QLatin1Char(';')); semicolon >= 0)
        mime.truncate(semicolon);
    if (!mime.startsWith(QLatin1String("image/"))) {
        out.error = QStringLiteral("Hiện chỉ hỗ trợ ảnh cho màn hình phụ");
        return out;
    }
    out.mimeType = mime;
    out.base64 = dataUrl.mid(comma + 1);
    return out;
}

// "image/png" at 1700000000000 gives "customer-display-1700000000000.png". Without a slash
// lastIndexOf gives -1, so the whole type becomes the ending.
QString uploadName(const QString &mimeType, qint64 msecsSinceEpoch)
{
    return QStringLiteral("customer-display-") + QString::number(msecsSinceEpoch) + QLatin1Char('.')
        + mimeType.mid(mimeType.lastIndexOf(QLatin1Char('/')) + 1);
}

ThumbKind thumbKind(const QString &address)
{
    const QString lower = address.toLower();
    if (lower.startsWith(QLatin1String("data:video/")) || lower.endsWith(QLatin1String(".mp4"))
        || lower.endsWith(QLatin1String(".mov")) || lower.endsWith(QLatin1String(".avi"))
        || lower.endsWith(QLatin1String(".mkv")))
        return ThumbKind::Video;
    if (address.startsWith(QLatin1String("data:image/")))
        return ThumbKind::DataImage;
    return ThumbKind::Remote;
}

QString thumbSource(const QString &address, const QString &serverUrl)
{
    switch (thumbKind(address)) {
    case ThumbKind::Video:
        return {};
    case ThumbKind::DataImage:
        return address;
    case ThumbKind::Remote:
        break;
    }
    if (address.startsWith(QLatin1Char('/'))) {
        // Trailing slashes are removed because the address brings its own: a server text ending in
        // "//" and "/ads/a.png" join with a single slash.
        QString base = serverUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base + address;
    }
    return address;
}

Json saveBody(qint64 secondsPerImage, const QStringList &images)
{
    Json display = Json::object();
    display["enabled"] = true;
    display["secondsPerImage"] = secondsPerImage;
    // Starting from an array makes an empty slideshow go out as [] and not as null.
    Json list = Json::array();
    for (const QString &image : images)
        list.push_back(sstr(image));
    display["images"] = std::move(list);
    Json body = Json::object();
    body["customer_display"] = std::move(display);
    return body;
}

} // namespace CustomerDisplayRules
