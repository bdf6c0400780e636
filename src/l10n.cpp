/*
 * Turns Vietnamese source texts into English or Chinese for the user interface. A text is first
 * looked up whole in a table merged from the language's JSON resources, and on a miss the known
 * phrases inside it are replaced one after another. The current language, its revision counter,
 * the notifier and the list of QML engines sit in one shared state. Changing the language fires
 * the notifier, which re-evaluates the bindings that called t(). That works only for engines
 * already registered through create(), since t() looks for a running binding in those alone.
 */
#include "l10n.h"

#include "utils/json.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

// Bindings that call L10n.t() read no property, so t() registers the dependency itself the way the
// engine does for a property read; public API has no such hook.
#include <private/qqmlengine_p.h>
#include <private/qqmljavascriptexpression_p.h>
#include <private/qqmlnotifier_p.h>

namespace {

// The Vietnamese column is what gets searched for; the other two are its replacements, picked by
// language in buildPhrases.
struct PhraseRow
{
    const char16_t *vi;
    const char16_t *en;
    const char16_t *zh;
};

// Applied in this order, each to the result of the ones before: a phrase that contains another
// phrase of the list comes first ("Tạo món mới" before "Tạo món", "Từ:" before "Từ").
constexpr PhraseRow kPhrases[] = {
    {u"Không tải được", u"Could not load", u"无法加载"},
    {u"Không tải thêm được", u"Could not load more", u"无法加载更多"},
    {u"Không lưu được", u"Could not save", u"无法保存"},
    {u"Không mở được", u"Could not open", u"无法打开"},
    {u"Không gửi được", u"Could not send", u"无法发送"},
    {u"Không in được", u"Could not print", u"无法打印"},
    {u"Không chuyển được", u"Could not move", u"无法转移"},
    {u"Không gộp được", u"Could not merge", u"无法合并"},
    {u"Không tách được", u"Could not split", u"无法拆分"},
    {u"Không hủy được", u"Could not cancel", u"无法取消"},
    {u"Không tìm thấy", u"Could not find", u"未找到"},
    {u"Đã thanh toán, nhưng chưa in được", u"Paid, but could not print", u"已付款，但打印失败"},
    {u"Đã chuyển bàn", u"Moved table", u"已换桌"},
    {u"Đã gộp bàn", u"Merged table", u"已合并桌台"},
    {u"Đã hủy món", u"Canceled item", u"已取消菜品"},
    {u"Đã gửi", u"Sent", u"已发送"},
    {u"Đã tạo nhóm", u"Created group", u"已创建分组"},
    {u"Cập nhật nhân viên", u"Update employee", u"更新员工"},
    {u"Cập nhật tài khoản", u"Update account", u"更新账户"},
    {u"Cập nhật danh mục", u"Update category", u"更新分类"},
    {u"Cập nhật món", u"Update item", u"更新菜品"},
    {u"Cập nhật bàn", u"Update table", u"更新桌台"},
    {u"Cập nhật kho", u"Update warehouse", u"更新仓库"},
    {u"Cập nhật quyền mặc định vai trò", u"Update default permissions for role", u"更新角色默认权限"},
    {u"Tạo tài khoản", u"Create account", u"创建账户"},
    {u"Tạo danh mục", u"Create category", u"创建分类"},
    {u"Tạo món mới", u"Create new item", u"创建新菜品"},
    {u"Tạo món", u"Create item", u"创建菜品"},
    {u"Tạo bàn", u"Create table", u"创建桌台"},
    {u"Tạo kho", u"Create warehouse", u"创建仓库"},
    {u"Tách bill bàn", u"Split bill for table", u"拆分桌台账单"},
    {u"Chuyển bàn", u"Move table", u"换桌"},
    {u"Gộp bàn", u"Merge table", u"合并桌台"},
    {u"Chuyển tới", u"Send to", u"转到"},
    {u"Chuyển đến", u"Move to", u"移动到"},
    {u"Khách bàn", u"Table guest", u"桌台顾客"},
    {u"đang gọi", u"is calling", u"来电中"},
    {u"đang dùng", u"in use", u"使用中"},
    {u"đăng nhập vào hệ thống", u"logged in to the system", u"登录系统"},
    {u"đăng xuất khỏi hệ thống", u"logged out of the system", u"退出系统"},
    {u"vừa kết nối vào hệ thống", u"connected to the system", u"已连接到系统"},
    {u"lệnh in lại hóa đơn", u"receipt reprint jobs", u"账单重打任务"},
    {u"chi nhánh", u"branches", u"分店"},
    {u"dòng", u"rows", u"行"},
    {u"bảng", u"tables", u"桌"},
    {u"hàng", u"rows", u"行"},
    {u"ngày", u"days", u"天"},
    {u"giây", u"seconds", u"秒"},
    {u"trễ", u"late", u"延迟"},
    {u"món", u"items", u"项"},
    {u"bàn", u"tables", u"桌"},
    {u"chỗ", u"seats", u"位"},
    {u"Từ:", u"From:", u"从："},
    {u"Đến:", u"To:", u"到："},
    {u"Từ", u"From", u"从"},
    {u"Đến", u"To", u"到"},
    {u"Tháng", u"Month", u"月"},
    {u"Quý", u"Quarter", u"季度"},
    {u"Năm", u"Year", u"年"},
    {u"lúc", u"at", u"于"},
    {u"giảm", u"discount", u"折扣"},
    {u"Tối thiểu", u"Minimum", u"最低"},
    {u"Tồn", u"Stock", u"库存"},
    {u"Số lượng", u"Quantity", u"数量"},
    {u"Hiện tại", u"Current", u"当前"},
    {u"Server lỗi", u"Server error", u"服务器错误"},
    {u"Thiết bị & POS đang hoạt động", u"Active devices & POS", u"设备和POS运行中"},
    {u"người có ghi đè", u"users with overrides", u"有覆盖设置的用户"},
    {u"ghi đè", u"overrides", u"覆盖"},
    {u"Âm:", u"Sound:", u"声音："},
    {u"Bàn", u"Table", u"桌台"},
    {u"HĐ", u"Invoice", u"发票"},
    {u"Lỗi", u"Error", u"错误"},
};

// Vietnamese is the source language and has no tables: exactFor and phrasesFor treat whatever is
// not Zh as English, so translate returns before calling them for Vi.
enum class Lang { Vi, En, Zh };

struct State
{
    Lang lang = Lang::Vi;
    int revision = 0;
    // t() ties running bindings to this notifier, and setLocale fires it.
    QQmlNotifier changed;
    // Guarded pointers, because an engine may be destroyed before this state; its entry then reads
    // as null.
    QList<QPointer<QQmlEngine>> engines;
};

State &state()
{
    static State s;
    return s;
}

// Builds the whole-text table from the resource folder named by the language. A missing folder
// gives an empty table, and translation then rests on the phrases alone.
QHash<QString, QString> loadExact(const QString &lang)
{
    QHash<QString, QString> table;
    QDir dir(QStringLiteral(":/assets/i18n/") + lang);
    QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Areas merge in name order, later files winning; the core area goes last so that its rows,
    // the fixed ones among them, are never overridden by another area.
    if (files.removeOne(QStringLiteral("core.json")))
        files.append(QStringLiteral("core.json"));
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        // An unreadable file costs only its own rows; the remaining files still load.
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcI18n, "L10n: cannot read %s", qPrintable(file.fileName()));
            continue;
        }
        const Json doc = parseJson(file.readAll());
        if (!doc.is_object()) {
            qCWarning(lcI18n, "L10n: %s is not a JSON object", qPrintable(file.fileName()));
            continue;
        }
        table.reserve(table.size() + int(doc.size()));
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // Only string values at the top level count; nested objects, numbers and nulls are
            // passed over.
            if (!it.value().is_string())
                continue;
            const QString value = qstr(it.value().get<std::string>());
            // An empty value counts as missing, so it never hides another area's entry.
            if (value.isEmpty())
                continue;
            // Insert replaces an earlier value for the same key, which is what makes the file
            // order decide the winner.
            table.insert(qstr(it.key()), value);
        }
    }
    return table;
}

// Keeps the rows in the order of kPhrases, since translate uses one index for both this list and
// phraseMasks.
QList<QPair<QString, QString>> buildPhrases(bool chinese)
{
    QList<QPair<QString, QString>> list;
    list.reserve(int(std::size(kPhrases)));
    for (const PhraseRow &row : kPhrases)
        list.append({QString::fromUtf16(row.vi), QString::fromUtf16(chinese ? row.zh : row.en)});
    return list;
}

// Each language's tables are read the first time that language shows a text: side by side in one
// scope, the first English text also read every Chinese file.
const QHash<QString, QString> &exactFor(Lang lang)
{
    if (lang == Lang::Zh) {
        static const QHash<QString, QString> zh = loadExact(QStringLiteral("zh"));
        return zh;
    }
    static const QHash<QString, QString> en = loadExact(QStringLiteral("en"));
    return en;
}

const QList<QPair<QString, QString>> &phrasesFor(Lang lang)
{
    if (lang == Lang::Zh) {
        static const QList<QPair<QString, QString>> zh = buildPhrases(true);
        return zh;
    }
    static const QList<QPair<QString, QString>> en = buildPhrases(false);
    return en;
}

// A 64-bit signature of the characters of a text: a phrase whose characters are not all in the
// text cannot occur in it, which lets a miss skip most of the list without scanning.
quint64 charMask(QStringView text)
{
    // Characters 64 code units apart share a bit, for example 'a' (97) and '!' (33) both set bit
    // 33. A shared bit can only let a phrase through to the real search, never rule out one that
    // occurs.
    quint64 mask = 0;
    for (QChar c : text)
        mask |= quint64(1) << (c.unicode() & 63);
    return mask;
}

// Built from the Vietnamese column, so one list serves both target languages.
const QList<quint64> &phraseMasks()
{
    static const QList<quint64> masks = [] {
        QList<quint64> list;
        for (const PhraseRow &row : kPhrases)
            list.append(charMask(QStringView(row.vi)));
        return list;
    }();
    return masks;
}

// The match is exact and case-sensitive: "EN", "en-US" and an empty code all give Vietnamese.
Lang langOf(const QString &code)
{
    if (code == QLatin1String("en"))
        return Lang::En;
    if (code == QLatin1String("zh"))
        return Lang::Zh;
    return Lang::Vi;
}

} // namespace

L10n *L10n::instance()
{
    static L10n *self = new L10n;
    return self;
}

L10n *L10n::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    L10n *self = instance();
    // The one object is shared by all engines, so no engine's garbage collector may delete it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    auto &engines = state().engines;
    // Drops the entries of engines destroyed since the last call.
    engines.removeAll(nullptr);
    if (qmlEngine && !engines.contains(qmlEngine))
        engines.append(qmlEngine);
    return self;
}

// An exact hit is returned as it stands, without phrase replacement. Otherwise the phrases run in
// list order over the growing result: with English and no exact entry, "Từ: 3 bàn" becomes "Từ: 3
// tables" and then "From: 3 tables". Matching is case-sensitive, so "Bàn" and "bàn" need rows of
// their own.
QString L10n::translate(const QString &source)
{
    const Lang lang = state().lang;
    if (lang == Lang::Vi)
        return source;
    const QHash<QString, QString> &exact = exactFor(lang);
    const auto hit = exact.constFind(source);
    if (hit != exact.constEnd())
        return hit.value();
    QString result = source;
    quint64 mask = charMask(result);
    const QList<quint64> &masks = phraseMasks();
    const auto &phrases = phrasesFor(lang);
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        // The mask test is the cheap filter; contains() gives the real answer when all the
        // phrase's bits are present.
        if ((masks[i] & mask) != masks[i] || !result.contains(phrases[i].first))
            continue;
        result.replace(phrases[i].first, phrases[i].second);
        // The replacement may bring in characters the old mask lacks, and a later phrase using
        // them would be skipped.
        mask = charMask(result);
    }
    return result == source ? source : result;
}

// Reduces any code to one of the three supported ones, so "fr" comes back as "vi".
QString L10n::clean(const QString &code)
{
    switch (langOf(code)) {
    case Lang::En:
        return QStringLiteral("en");
    case Lang::Zh:
        return QStringLiteral("zh");
    case Lang::Vi:
        break;
    }
    return QStringLiteral("vi");
}

void L10n::setLocale(const QString &code)
{
    const Lang next = langOf(code);
    // Compares languages, not codes: going from "vi" to an unknown code changes nothing and
    // notifies nobody.
    if (next == state().lang)
        return;
    // Language and revision are set before the notification, because the bindings it wakes call
    // t() again and must see the new language.
    state().lang = next;
    ++state().revision;
    state().changed.notify();
    emit instance()->localeChanged();
}

QString L10n::locale()
{
    switch (state().lang) {
    case Lang::En:
        return QStringLiteral("en");
    case Lang::Zh:
        return QStringLiteral("zh");
    case Lang::Vi:
        break;
    }
    return QStringLiteral("vi");
}

// Starts at 0 and rises by one with each real change of language.
int L10n::revision() { return state().revision; }

QString L10n::t(const QString &source) const
{
    // Inside a binding being evaluated: make it depend on the language.
    for (const QPointer<QQmlEngine> &engine : std::as_const(state().engines)) {
        if (!engine)
            continue;
        // The capture exists only while that engine evaluates an expression that tracks its
        // dependencies; at other times t() simply translates.
        if (QQmlPropertyCapture *capture = QQmlEnginePrivate::get(engine)->propertyCapture)
            capture->captureProperty(&state().changed);
    }
    return translate(source);
}

// Any code but "zh", "vi" included, gives the English table, unlike clean(). The first request for
// a language reads its files.
const QHash<QString, QString> &L10n::exactTable(const QString &lang)
{
    return exactFor(lang == QLatin1String("zh") ? Lang::Zh : Lang::En);
}

// Pairs of Vietnamese phrase and replacement, in the order translate applies them.
const QList<QPair<QString, QString>> &L10n::phraseList(const QString &lang)
{
    return phrasesFor(lang == QLatin1String("zh") ? Lang::Zh : Lang::En);
}
