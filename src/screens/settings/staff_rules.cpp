/*
 * Reads the loosely typed JSON of roles, accounts and the permission catalog, and applies the
 * rules for editing a staff account. initialRole and initialPerms give the values an editor opens
 * with, mergeDraft lays the edits over a newer copy of the account, userBody builds the request,
 * and accountHolds compares an account with such a request. The functions keep no state between
 * calls apart from constant tables built on first use. Missing or wrongly typed JSON mostly reads
 * as empty, so callers test for empty text or an empty list.
 */
#include "staff_rules.h"

#include "l10n.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace StaffRules {

namespace {

// An empty result stands for "no key"; the functions that collect keys skip such entries.
QString staffKeyOf(const Json &entry)
{
    if (!entry.is_object())
        return {};
    const auto it = entry.find("key");
    return it == entry.end() ? QString() : asText(*it);
}

// A missing field and an empty one read the same, so accountHolds treats them as equal.
QString staffFieldText(const Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it == map.end() ? QString() : asText(*it);
}

struct StaffGroupDef {
    const char *label;
    QList<const char *> keys;
    bool reports = false; // also every key beginning with "report."
};

// The order here is the order of the groups in groupCatalog's result, and the order of keys is
// that of the entries within a group, except in the reports group, which follows the catalog.
const QList<StaffGroupDef> &staffGroupDefs()
{
    static const QList<StaffGroupDef> defs = {
        // With the keys the server checks (pos.*, shift.*, cash.drawer, kds.*, warehouse.view/edit,
        // menu.edit, reports.view, settings.view/edit, "*"), each in the group of what it allows.
        {"Bán hàng",
         {"module.pos", "module.retail", "module.ipad", "sell", "pos.sell", "pay", "discount", "pos.discount",
          "pos.price", "refund", "void", "void.made", "table.move", "bill.split", "order.view", "order.confirm",
          "shift.open", "shift.close", "cash.drawer"}},
        {"Bếp & online", {"module.kds", "module.online", "kds", "kds.view", "kds.update", "online"}},
        {"Kho & thực đơn",
         {"module.inventory", "module.warehouse", "module.purchase", "menu.manage", "menu.edit", "inventory.adjust",
          "warehouse.view", "warehouse.edit", "warehouse.manage", "warehouse.item", "warehouse.receive",
          "warehouse.issue", "warehouse.transfer", "warehouse.stocktake", "warehouse.stocktake.balance",
          "warehouse.pricebook", "warehouse.create", "warehouse.delete", "settings.warehouse"}},
        {"Tài chính", {"module.accounting", "module.invoice", "module.expenses", "invoice"}},
        {"Báo cáo", {"reports", "reports.view", "audit.view"}, true},
        {"Danh bạ", {"module.contacts", "contacts.create", "contacts.edit", "contacts.delete"}},
        {"Cài đặt",
         {"*", "settings.manage", "settings.view", "settings.edit", "settings.users", "settings.perms",
          "settings.branches", "settings.warehouse",
          "settings.tables", "settings.menu", "settings.bookmenu", "settings.operations", "settings.invoices",
          "settings.einvoice", "settings.print", "settings.printers", "settings.devices", "settings.connections",
          "settings.integrations", "settings.sync", "settings.notification_sound", "settings.loyalty",
          "settings.promotions"}},
        {"Hệ thống & module",
         {"module.printing", "module.database", "module.crm", "module.sales", "module.subscriptions",
          "module.ecommerce", "module.manufacturing", "module.barcode", "module.fleet", "module.payment",
          "module.import_export", "module.project", "module.calendar", "module.discuss", "module.knowledge",
          "module.todo", "module.studio", "module.automation", "module.developer"}},
    };
    return defs;
}

const QHash<QString, QString> &builtInPermissionLabels()
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("sell"), QStringLiteral("Bán hàng, mở bàn, thêm món")},
        {QStringLiteral("pay"), QStringLiteral("Thanh toán bill")},
        {QStringLiteral("discount"), QStringLiteral("Giảm giá và voucher")},
        {QStringLiteral("refund"), QStringLiteral("Hoàn tiền và đổi trả")},
        {QStringLiteral("void"), QStringLiteral("Hủy bill / hủy món")},
        {QStringLiteral("void.made"), QStringLiteral("Xóa món đã chế biến")},
        {QStringLiteral("table.move"), QStringLiteral("Chuyển / gộp bàn")},
        {QStringLiteral("bill.split"), QStringLiteral("Tách bill")},
        {QStringLiteral("order.view"), QStringLiteral("Xem chi tiết đơn")},
        {QStringLiteral("order.confirm"), QStringLiteral("Xác nhận món từ khách")},
        {QStringLiteral("menu.manage"), QStringLiteral("Quản lý thực đơn")},
        {QStringLiteral("inventory.adjust"), QStringLiteral("Điều chỉnh tồn kho")},
        {QStringLiteral("warehouse.manage"), QStringLiteral("Quản lý kho")},
        {QStringLiteral("warehouse.item"), QStringLiteral("Thêm và sửa sản phẩm kho")},
        {QStringLiteral("warehouse.receive"), QStringLiteral("Nhập hàng vào kho")},
        {QStringLiteral("warehouse.issue"), QStringLiteral("Xuất kho và xuất dùng nội bộ")},
        {QStringLiteral("warehouse.transfer"), QStringLiteral("Chuyển hàng giữa các kho")},
        {QStringLiteral("warehouse.stocktake"), QStringLiteral("Tạo và sửa phiếu kiểm kho")},
        {QStringLiteral("warehouse.stocktake.balance"), QStringLiteral("Cân bằng tồn sau kiểm kho")},
        {QStringLiteral("warehouse.pricebook"), QStringLiteral("Thiết lập giá và bảng giá")},
        {QStringLiteral("warehouse.create"), QStringLiteral("Tạo và sửa kho hàng")},
        {QStringLiteral("warehouse.delete"), QStringLiteral("Xóa dữ liệu kho")},
        {QStringLiteral("invoice"), QStringLiteral("Xuất hóa đơn")},
        {QStringLiteral("online"), QStringLiteral("Xử lý đơn online")},
        {QStringLiteral("kds"), QStringLiteral("Màn hình bếp")},
        {QStringLiteral("reports"), QStringLiteral("Trung tâm báo cáo")},
        {QStringLiteral("audit.view"), QStringLiteral("Xem nhật ký hoạt động")},
        {QStringLiteral("*"), QStringLiteral("Toàn quyền (mọi quyền)")},
        {QStringLiteral("settings.manage"), QStringLiteral("Toàn quyền cài đặt")},
        {QStringLiteral("settings.users"), QStringLiteral("Quản lý nhân viên")},
        {QStringLiteral("settings.perms"), QStringLiteral("Quản lý quyền và vai trò")},
        {QStringLiteral("settings.branches"), QStringLiteral("Chi nhánh & phân vùng")},
        {QStringLiteral("settings.warehouse"), QStringLiteral("Kho & kênh bán")},
        {QStringLiteral("settings.tables"), QStringLiteral("Sơ đồ bàn")},
        {QStringLiteral("settings.menu"), QStringLiteral("Cấu hình menu")},
        {QStringLiteral("settings.operations"), QStringLiteral("Ca, thanh toán, vận hành")},
        {QStringLiteral("settings.invoices"), QStringLiteral("Hóa đơn")},
        {QStringLiteral("settings.einvoice"), QStringLiteral("Hóa đơn điện tử")},
        {QStringLiteral("settings.print"), QStringLiteral("Bill & tem nhãn")},
        {QStringLiteral("settings.printers"), QStringLiteral("Máy in")},
        {QStringLiteral("settings.devices"), QStringLiteral("Thiết bị khách")},
        {QStringLiteral("settings.connections"), QStringLiteral("Kết nối hệ thống")},
        {QStringLiteral("settings.integrations"), QStringLiteral("Liên kết dịch vụ")},
        {QStringLiteral("settings.sync"), QStringLiteral("Đồng bộ")},
        {QStringLiteral("settings.notification_sound"), QStringLiteral("Âm thanh thông báo")},
        {QStringLiteral("settings.loyalty"), QStringLiteral("Tích điểm khách hàng")},
        {QStringLiteral("settings.promotions"), QStringLiteral("Khuyến mại / voucher")},
    };
    return labels;
}

} // namespace

QString entryKey(const Json &entry) { return staffKeyOf(entry); }

QStringList stringList(const Json &value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        const QString text = asText(element);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Elements that are no objects are dropped silently, so positions in the result may differ from
// those in the array.
QList<Json> mapEntries(const Json &value)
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

RolePermMap rolePermMap(const Json &roles)
{
    RolePermMap out;
    for (const Json &role : mapEntries(roles)) {
        const QString key = staffKeyOf(role);
        if (key.isEmpty())
            continue;
        PermSet perms;
        if (const auto it = role.find("perms"); it != role.end()) {
            for (const QString &p : stringList(*it))
                perms.insert(p);
        }
        // A role without "perms" is still entered, with an empty set.
        out.insert(key, perms);
    }
    return out;
}

// An unknown key comes back unchanged, and the overload below takes "unchanged" to mean "not built
// in". A built-in label must therefore differ from its key.
QString roleLabel(const QString &key)
{
    if (key == QLatin1String("owner"))
        return QStringLiteral("Admin");
    if (key == QLatin1String("manager"))
        return t(QStringLiteral("Quản lý"));
    if (key == QLatin1String("cashier"))
        return t(QStringLiteral("Thu ngân"));
    if (key == QLatin1String("kitchen"))
        return t(QStringLiteral("Bếp"));
    if (key == QLatin1String("warehouse"))
        return t(QStringLiteral("Thủ kho"));
    if (key == QLatin1String("admin"))
        return t(QStringLiteral("Quản trị"));
    if (key == QLatin1String("waiter"))
        return t(QStringLiteral("Phục vụ"));
    return key;
}

// The built-in name wins over a label in `roles`. For a key such as "barista" the first role with
// that key gives its label; without a label or a matching role the key itself is shown.
QString roleLabel(const QString &key, const QList<Json> &roles)
{
    const QString known = roleLabel(key);
    if (known != key)
        return known;
    // A role of the store's own: the label it was given.
    for (const Json &role : roles) {
        if (staffKeyOf(role) == key) {
            const QString label = staffFieldText(role, "label");
            return label.isEmpty() ? key : label;
        }
    }
    return key;
}

// The other way round from roleLabel: the entry's own label comes first, even for a built-in role,
// and the fallback is the bare key.
QString roleCardLabel(const Json &role)
{
    const QString label = staffFieldText(role, "label");
    return label.isEmpty() ? staffKeyOf(role) : label;
}

// Only a JSON true counts; 1 or "true" does not, unlike the fields read through asFlag.
bool isCustomRole(const Json &role)
{
    if (!role.is_object())
        return false;
    const auto it = role.find("custom");
    return it != role.end() && it->is_boolean() && it->get<bool>();
}

QStringList roleKeys(const QList<Json> &roles)
{
    QStringList out;
    for (const Json &role : roles) {
        const QString key = staffKeyOf(role);
        if (!key.isEmpty())
            out << key;
    }
    return out;
}

// The account's stored role is added at the end when the list lacks it, so the current value can
// still be shown and chosen. With owner and cashier listed and "waiter" stored, there are three
// choices, the last labelled by roleLabel.
QList<RoleChoice> roleChoices(const QList<Json> &roles, const QString &storedRole)
{
    QList<RoleChoice> out;
    for (const Json &role : roles) {
        const QString key = staffKeyOf(role);
        if (!key.isEmpty())
            out.append({key, roleCardLabel(role)});
    }
    const bool listed = std::any_of(out.cbegin(), out.cend(), [&](const RoleChoice &c) { return c.key == storedRole; });
    if (!storedRole.isEmpty() && !listed)
        out.append({storedRole, roleLabel(storedRole)});
    return out;
}

// A stored role is kept even if `keys` lacks it, matching the extra entry of roleChoices.
// Otherwise "cashier" is preferred, also when there are no keys at all; {"owner", "kitchen"} gives
// "owner".
QString initialRole(const QStringList &keys, const QString &storedRole)
{
    if (!storedRole.isEmpty())
        return storedRole;
    if (keys.isEmpty() || keys.contains(QStringLiteral("cashier")))
        return QStringLiteral("cashier");
    return keys.first();
}

QStringList catalogKeys(const QList<Json> &catalog)
{
    QStringList out;
    for (const Json &entry : catalog) {
        const QString key = staffKeyOf(entry);
        if (!key.isEmpty())
            out << key;
    }
    return out;
}

PermSet initialPerms(const std::optional<Json> &account, const QString &role, const QList<Json> &catalog,
                     const RolePermMap &rolePerms)
{
    // Checked before the account: an owner has the whole catalog, whatever rights are stored.
    // userBody applies the same rule when sending.
    if (role == QLatin1String("owner")) {
        const QStringList keys = catalogKeys(catalog);
        return PermSet(keys.cbegin(), keys.cend());
    }
    if (account && account->is_object()) {
        const auto it = account->find("perms");
        const QStringList own = it == account->end() ? QStringList() : stringList(*it);
        // An account with rights of its own opens with them, even none: its role's defaults would
        // hand back what a manager took away on the next save.
        const auto custom = account->find("customized");
        // An empty list without the "customized" flag is not taken as a choice and falls through
        // to the role's defaults.
        if (!own.isEmpty() || (custom != account->end() && asFlag(*custom)))
            return PermSet(own.cbegin(), own.cend());
    }
    // A role missing from the map gives an empty set.
    return rolePerms.value(role);
}

// Equal sets give equal lists whatever order the set iterates in; accountHolds compares through
// this, and userBody gets a repeatable request from it.
QStringList sorted(const PermSet &perms)
{
    QStringList out(perms.cbegin(), perms.cend());
    // QString's operator< compares UTF-16 code units.
    std::sort(out.begin(), out.end());
    return out;
}

// Separates a clear "off" from a value that says nothing. What asFlag accepts is On; of the rest
// only false, a numeric zero and the string "0" are Off. A null or an object that asFlag rejects
// is Unknown, so that the caller need not mistake it for a switched-off account.
ActiveRead readActive(const Json &value)
{
    if (asFlag(value))
        return ActiveRead::On;
    switch (value.type()) {
    case Json::value_t::boolean:
        return ActiveRead::Off;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return value.get<double>() == 0.0 ? ActiveRead::Off : ActiveRead::Unknown;
    case Json::value_t::string:
        return value.get_ref<const std::string &>() == "0" ? ActiveRead::Off : ActiveRead::Unknown;
    default:
        return ActiveRead::Unknown;
    }
}

// Exactly four ASCII digits. The trim serves the check alone; `pin` itself is left as given.
bool newPinValid(const QString &pin)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(pin.trimmed()).hasMatch();
}

// A three-way merge: only what was changed between `opened` and `edited` is applied to `fresh`, so
// rights granted or withdrawn elsewhere meanwhile are kept. Opened {a, b}, edited {b, c}, fresh
// {a, b, d}: c is added, a is removed, and the result is {b, c, d}.
PermSet mergePerms(const PermSet &opened, const PermSet &edited, const PermSet &fresh)
{
    PermSet out = fresh;
    for (const QString &p : edited) {
        if (!opened.contains(p))
            out.insert(p);
    }
    for (const QString &p : opened) {
        if (!edited.contains(p))
            out.remove(p);
    }
    return out;
}

UserDraft mergeDraft(const UserDraft &opened, const UserDraft &edited, const Json &fresh)
{
    // Starting from the edited draft carries over what is not merged below: the username, the pin,
    // and the rights when the role was changed here.
    UserDraft out = edited;
    // A field changed here keeps the edit, even if `fresh` changed it too; an untouched one takes
    // the fresh value. If only the name was edited and the avatar was replaced elsewhere, both
    // changes survive.
    const auto pick = [&fresh](const QString &mine, const QString &was, const char *key) {
        return mine != was ? mine : staffFieldText(fresh, key);
    };
    out.name = pick(edited.name, opened.name, "name");
    out.avatar = pick(edited.avatar, opened.avatar, "avatar");
    out.role = pick(edited.role, opened.role, "role");
    out.lang = pick(edited.lang, opened.lang, "lang");
    // Not switched here: not sent, so the server keeps whatever it holds now.
    if (edited.active == opened.active)
        out.active = std::nullopt;
    // With the role untouched, out.role is the fresh one, so the rights start from the fresh
    // account as well. After a role change here the edited rights stand as a whole; merging would
    // mix in rights held under the former role.
    if (edited.role == opened.role) {
        const auto it = fresh.find("perms");
        const QStringList held = it == fresh.end() ? QStringList() : stringList(*it);
        out.perms = mergePerms(opened.perms, edited.perms, PermSet(held.cbegin(), held.cend()));
    }
    return out;
}

// The request for saving an account. Two keys depend on the draft: "active" is left out when it
// has no value, and "pin" when it is empty. "security_pin" is sent in every case, even if empty.
Json userBody(const UserDraft &draft, const QList<Json> &catalog, const QString &securityPin)
{
    Json body = Json::object();
    body["name"] = sstr(draft.name);
    body["username"] = sstr(draft.username);
    body["avatar"] = sstr(draft.avatar);
    body["role"] = sstr(draft.role);
    body["lang"] = sstr(draft.lang);
    if (draft.active)
        body["active"] = *draft.active;
    QStringList perms;
    // The draft's own rights are ignored for an owner, so a role switched to owner sends the full
    // catalog without the draft having to be refilled.
    if (draft.role == QLatin1String("owner")) {
        const QStringList keys = catalogKeys(catalog);
        perms = sorted(PermSet(keys.cbegin(), keys.cend()));
    } else {
        perms = sorted(draft.perms);
    }
    Json list = Json::array();
    for (const QString &p : perms)
        list.push_back(sstr(p));
    body["perms"] = std::move(list);
    if (!draft.pin.isEmpty())
        body["pin"] = sstr(draft.pin);
    body["security_pin"] = sstr(securityPin);
    return body;
}

// Tells whether an account already has the values of a body made by userBody. The two pins are not
// compared, so a true result says nothing about a pin change.
bool accountHolds(const Json &account, const Json &sent)
{
    if (!account.is_object() || !sent.is_object())
        return false;
    for (const char *key : {"name", "username", "avatar", "role", "lang"}) {
        if (staffFieldText(account, key) != staffFieldText(sent, key))
            return false;
    }
    // Compared only if it was sent; then an account without the field does not match. The sent
    // value must be a JSON boolean, as userBody writes it, because get<bool> throws on other
    // types.
    if (sent.contains("active")) {
        const auto it = account.find("active");
        if (it == account.end() || asFlag(*it) != sent.at("active").get<bool>())
            return false;
    }
    const auto own = account.find("perms");
    const QStringList held = own == account.end() ? QStringList() : stringList(*own);
    const QStringList wanted = stringList(sent.contains("perms") ? sent.at("perms") : Json::array());
    // Compared as sets: order and repeated entries make no difference, and a missing list equals
    // an empty one.
    return sorted(PermSet(held.cbegin(), held.cend())) == sorted(PermSet(wanted.cbegin(), wanted.cend()));
}

// A non-empty id decides alone and the username is ignored. Without an id the username is matched
// regardless of case. Give at least one of them: with both empty, a record that has no username
// would match. The result is a copy of the first match.
std::optional<Json> findAccount(const Json &users, const QString &id, const QString &username)
{
    for (const Json &user : mapEntries(users)) {
        if (!id.isEmpty() ? staffFieldText(user, "id") == id
                          : staffFieldText(user, "username").compare(username, Qt::CaseInsensitive) == 0)
            return user;
    }
    return std::nullopt;
}

// Sorts the catalog into the groups of staffGroupDefs and collects what none of them took in a
// last group, so that no entry with an unfamiliar key is lost from view. Groups without entries
// are left out.
QList<PermissionGroup> groupCatalog(const QList<Json> &catalog)
{
    // If a key occurs twice, the later entry replaces the earlier one here, so a group filled by
    // lookup gets that one.
    QHash<QString, Json> byKey;
    for (const Json &entry : catalog)
        byKey.insert(staffKeyOf(entry), entry);
    QSet<QString> taken;
    QList<PermissionGroup> out;
    for (const StaffGroupDef &def : staffGroupDefs()) {
        PermissionGroup group;
        group.label = QString::fromUtf8(def.label);
        if (def.reports) {
            QStringList listed;
            for (const char *k : def.keys)
                listed << QString::fromLatin1(k);
            for (const Json &entry : catalog) {
                const QString key = staffKeyOf(entry);
                // The dot matters: "report.sales" belongs here by its prefix, while
                // "reports.export" neither has the prefix nor is listed and ends in the last
                // group.
                if (listed.contains(key) || key.startsWith(QLatin1String("report."))) {
                    group.entries.append(entry);
                    taken.insert(key);
                }
            }
        } else {
            // `taken` is not consulted here, so a key listed under two groups, such as
            // "settings.warehouse", appears in both.
            for (const char *k : def.keys) {
                const QString key = QString::fromLatin1(k);
                if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
                    group.entries.append(*it);
                    taken.insert(key);
                }
            }
        }
        if (!group.entries.isEmpty())
            out.append(std::move(group));
    }
    // Stable, so entries of one key keep the catalog's order.
    std::multimap<QString, Json> rest;
    // Runs after all groups are filled, since `taken` is complete only then. Entries without a key
    // are kept too and sort first.
    for (const Json &entry : catalog) {
        const QString key = staffKeyOf(entry);
        if (!taken.contains(key))
            rest.emplace(key, entry);
    }
    if (!rest.empty()) {
        PermissionGroup other;
        other.label = QStringLiteral("Khác");
        for (const auto &[key, entry] : rest)
            other.entries.append(entry);
        out.append(std::move(other));
    }
    return out;
}

// The built-in text wins over the catalog's label, which serves keys the table does not know; the
// key is the last resort. The text is returned without t(), unlike most names from roleLabel.
QString permissionLabel(const Json &entry)
{
    const QString key = staffKeyOf(entry);
    if (const auto it = builtInPermissionLabels().constFind(key); it != builtInPermissionLabels().constEnd())
        return *it;
    const QString label = staffFieldText(entry, "label");
    return label.isEmpty() ? key : label;
}

QString fileNameOf(const QString &path)
{
    // Both separators count, whatever the platform. With neither found, cut is -1 and mid(0)
    // returns the whole text; a path ending in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Goes by the ending alone, ignoring case; the content is not looked at. Anything not in the list,
// .jpg and names without an ending included, is reported as JPEG.
QString mimeForFileName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    static const QList<std::pair<const char *, const char *>> endings = {
        {".png", "image/png"},   {".webp", "image/webp"}, {".gif", "image/gif"},   {".bmp", "image/bmp"},
        {".tif", "image/tiff"},  {".tiff", "image/tiff"}, {".heic", "image/heic"}, {".heif", "image/heif"},
    };
    for (const auto &[ending, mime] : endings) {
        if (lower.endsWith(QLatin1String(ending)))
            return QString::fromLatin1(mime);
    }
    return QStringLiteral("image/jpeg");
}

// Absolute http and https references pass through; others are joined to `baseUrl` with one slash,
// provided the base has none at its end. "img/a.png" and "/img/a.png" give the same address. An
// empty reference stays empty rather than becoming the bare base.
QString assetUrl(const QString &reference, const QString &baseUrl)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        return {};
    if (ref.startsWith(QLatin1String("http://")) || ref.startsWith(QLatin1String("https://")))
        return ref;
    return ref.startsWith(QLatin1Char('/')) ? baseUrl + ref : baseUrl + QLatin1Char('/') + ref;
}

QString avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two code units.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

// Removes the prefix only at the very start and only once: "Exception: timeout" becomes "timeout",
// while a message with the word further in is left alone.
QString failureText(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace StaffRules
