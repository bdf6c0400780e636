/*
 * Reads the menu-book JSON and edits it in place. The Document constructor first cleans the lists,
 * so later accessors can count on "books" being an array of objects; they work by index and give a
 * shared null value, -1, 0 or an empty list when nothing fits. Edits go through JSON pointers into
 * the same m_doc, so indexes and references taken before an append or a removal have to be looked
 * up again. The free functions turn stored fields or typed text into usable numbers, colours and
 * addresses, and build new books and buttons ready to be appended.
 */
#include "models/book_menu_document.h"

#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace BookMenu {

namespace {

const Json &bookMenuNull()
{
    // Static, because callers get a const reference that has to outlive the call.
    static const Json null;
    return null;
}

// A list read from the document: not an array counts as empty, entries that are not objects go.
void bookMenuKeepObjects(Json &holder, const char *key, bool makeWhenAbsent)
{
    // The holder must be an object. The constructor ensures this by cleaning "books" before it
    // goes into the single books.
    auto it = holder.find(key);
    if (it == holder.end()) {
        // Asked for only with "books", which later code reads with at() and would throw without.
        // Absent "pages" and "hotspots" stay absent, so nothing new is sent back to the server.
        if (makeWhenAbsent)
            holder[key] = Json::array();
        return;
    }
    if (!it->is_array()) {
        *it = Json::array();
        return;
    }
    // Entries keep their order but close up: of [{a}, 3, {b}] the second object ends at index 1.
    // Indexes used later therefore count the cleaned list, not the reply.
    Json kept = Json::array();
    for (Json &entry : *it) {
        if (entry.is_object())
            kept.push_back(std::move(entry));
    }
    *it = std::move(kept);
}

std::optional<double> bookMenuNumber(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    // A text such as "12" is not a number here, so the caller's default applies.
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    // Keeps infinities and NaN away from the rounding and clamping done by the callers.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

double bookMenuSize(const Json &book, const char *key, double fallback)
{
    return std::max(1.0, bookMenuNumber(book, key).value_or(fallback));
}

} // namespace

Kind kindFromText(const QString &text) { return text == QLatin1String("retail") ? Kind::Retail : Kind::Fnb; }

QString kindText(Kind kind) { return kind == Kind::Retail ? QStringLiteral("retail") : QStringLiteral("fnb"); }

const char *activeKey(Kind kind) { return kind == Kind::Retail ? "activeRetailBookId" : "activeBookId"; }

const char *switchKey(Kind kind) { return kind == Kind::Retail ? "retailEnabled" : "enabled"; }

const char *linkKey(Kind kind) { return kind == Kind::Retail ? "sku_id" : "menu_item_id"; }

QString textAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it == object.end() ? QString() : asText(*it);
}

bool isRetailBook(const Json &book)
{
    // An absent kind is the food kind.
    const QString kind = present(book, "kind") ? textAt(book, "kind") : QStringLiteral("fnb");
    return kind == QLatin1String("retail");
}

QString makeId(const QString &prefix, qint64 msSinceEpoch)
{
    // A time before 1970 counts as 0, so no minus sign gets into the id. With 36 milliseconds and
    // "hs_" the result is "hs_10".
    return prefix + QString::number(std::max<qint64>(0, msSinceEpoch), 36);
}

QString localStamp(const QDateTime &local)
{
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

double pageWidth(const Json &book) { return bookMenuSize(book, "pageWidth", kPageWidth); }

double pageHeight(const Json &book) { return bookMenuSize(book, "pageHeight", kPageHeight); }

int hotspotPage(const Json &hotspot)
{
    // std::round rounds halves away from zero.
    const double page = bookMenuNumber(hotspot, "page").value_or(0);
    // A stored 1.5 is page 2, while -0.5 becomes -1, which matches no page index.
    return int(std::round(page));
}

double hotspotCoordinate(const Json &hotspot, const char *key) { return bookMenuNumber(hotspot, key).value_or(50); }

double drawnCoordinate(const Json &hotspot, const char *key)
{
    // Only the drawn value is limited. A stored 120 is drawn at 100, but hotspotCoordinate still
    // reports 120 and the document keeps it.
    return std::clamp(hotspotCoordinate(hotspot, key), 0.0, 100.0);
}

double hotspotAngle(const Json &hotspot) { return bookMenuNumber(hotspot, "angle").value_or(0); }

bool hotspotEnabled(const Json &hotspot)
{
    const Json &v = at(hotspot, "enabled");
    // Only a JSON false hides the button; null, 0 or the text "false" leave it shown.
    return !(v.is_boolean() && !v.get<bool>());
}

QColor parseColor(const QString &text)
{
    QString hex = text;
    // Just the first "#" goes, so "##0891b2" still fails the check below and takes the default.
    // Trimming comes afterwards, so blanks on either side of the mark do no harm.
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    hex = hex.trimmed();
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHex.match(hex).hasMatch())
        return QColor(QString::fromLatin1(kDefaultColor));
    // The check above has made sure of six digits, so the conversion cannot fail. They fill the
    // red, green and blue bytes below an opaque alpha: "0891b2" gives 0xff0891b2.
    return QColor::fromRgb(QRgb(0xff000000u | hex.toUInt(nullptr, 16)));
}

QString assetUrl(const QString &src, const QString &serverUrl)
{
    // The test for "http" covers "https" as well.
    if (src.startsWith(QLatin1String("http")) || src.startsWith(QLatin1String("data:")))
        return src;
    // A slash is added only when the source lacks one, so serverUrl is expected to come without
    // one at its end.
    return serverUrl + (src.startsWith(QLatin1Char('/')) ? src : QLatin1Char('/') + src);
}

QString mimeOf(const QString &fileName)
{
    // ".tif" and ".tiff" both need an entry, since a name ending in ".tiff" does not end in
    // ".tif".
    static const std::pair<const char *, const char *> endings[] = {
        {".png", "image/png"},   {".webp", "image/webp"}, {".gif", "image/gif"},   {".bmp", "image/bmp"},
        {".tif", "image/tiff"},  {".tiff", "image/tiff"}, {".heic", "image/heic"}, {".heif", "image/heif"},
    };
    const QString lower = fileName.toLower();
    for (const auto &[ending, type] : endings) {
        if (lower.endsWith(QLatin1String(ending)))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("image/jpeg");
}

QString fileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when a separator is missing. The larger value is thus the last
    // separator of either sort, and with none the cut + 1 below is 0 and keeps the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

std::optional<double> parseTypedNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A run of digits too long for a double passes the pattern and is caught here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString oneDecimal(double value)
{
    QString s = QString::number(value, 'f', 1);
    // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped.
    return s == QLatin1String("-0.0") ? QStringLiteral("0.0") : s;
}

// ---- Document

Document::Document() : m_doc(Json::object()) { m_doc["books"] = Json::array(); }

Document::Document(Json reply) : m_doc(reply.is_object() ? std::move(reply) : Json::object())
{
    // "books" goes first, because the loop below treats its entries as objects.
    bookMenuKeepObjects(m_doc, "books", true);
    for (Json &book : m_doc["books"]) {
        bookMenuKeepObjects(book, "pages", false);
        bookMenuKeepObjects(book, "hotspots", false);
    }
}

QList<int> Document::booksOf(Kind kind) const
{
    QList<int> out;
    const Json &books = m_doc.at("books");
    for (int i = 0; i < int(books.size()); ++i) {
        // The indexes count books of both kinds: for food, retail, food the food list is 0, 2.
        // They can go straight into book() and bookPath().
        if (isRetailBook(books[size_t(i)]) == (kind == Kind::Retail))
            out.append(i);
    }
    return out;
}

int Document::currentBook(Kind kind, const std::optional<QString> &selectedId) const
{
    const QList<int> books = booksOf(kind);
    if (books.isEmpty())
        return -1;
    // The active id is used only when no id is selected. A selected id that is not found leads to
    // the first book of the kind, not to the active one.
    const QString wanted = selectedId && !selectedId->isEmpty() ? *selectedId : textAt(m_doc, activeKey(kind));
    for (int i : books) {
        if (bookId(i) == wanted)
            return i;
    }
    return books.first();
}

const Json &Document::book(int index) const
{
    const Json &books = m_doc.at("books");
    // The reference points into m_doc, so an edit that moves or replaces the list makes it
    // invalid.
    return index >= 0 && index < int(books.size()) ? books[size_t(index)] : bookMenuNull();
}

QString Document::bookId(int index) const { return textAt(book(index), "id"); }

QString Document::bookTitle(int index) const
{
    return present(book(index), "title") ? textAt(book(index), "title") : QStringLiteral("Menu");
}

int Document::pageCount(int index) const
{
    const Json &pages = at(book(index), "pages");
    return pages.is_array() ? int(pages.size()) : 0;
}

const Json &Document::page(int bookIndex, int pageIndex) const
{
    const Json &pages = at(book(bookIndex), "pages");
    return pages.is_array() && pageIndex >= 0 && pageIndex < int(pages.size()) ? pages[size_t(pageIndex)] : bookMenuNull();
}

QList<int> Document::hotspotsOnPage(int bookIndex, int pageIndex) const
{
    QList<int> out;
    const Json &hotspots = at(book(bookIndex), "hotspots");
    if (!hotspots.is_array())
        return out;
    for (int i = 0; i < int(hotspots.size()); ++i) {
        if (hotspotPage(hotspots[size_t(i)]) == pageIndex)
            out.append(i);
    }
    return out;
}

int Document::findHotspot(int bookIndex, const QString &id) const
{
    const Json &hotspots = at(book(bookIndex), "hotspots");
    // A hotspot without an id reads as "", so an empty search id would otherwise match the first
    // such hotspot.
    if (!hotspots.is_array() || id.isEmpty())
        return -1;
    for (int i = 0; i < int(hotspots.size()); ++i) {
        if (textAt(hotspots[size_t(i)], "id") == id)
            return i;
    }
    return -1;
}

const Json &Document::hotspot(int bookIndex, int index) const
{
    const Json &hotspots = at(book(bookIndex), "hotspots");
    return hotspots.is_array() && index >= 0 && index < int(hotspots.size()) ? hotspots[size_t(index)] : bookMenuNull();
}

bool Document::isOn(Kind kind) const
{
    const Json &v = at(m_doc, switchKey(kind));
    // The kinds differ when the switch is absent or not a boolean: retail needs an explicit true,
    // food is on until an explicit false.
    if (kind == Kind::Retail)
        return v.is_boolean() && v.get<bool>();
    return !(v.is_boolean() && !v.get<bool>());
}

// The path must start with "/". An index past the end of an array pads it with nulls, so callers
// should pass indexes that exist.
void Document::set(const QString &path, Json value) { m_doc[Json::json_pointer(sstr(path))] = std::move(value); }

int Document::append(const QString &path, Json value)
{
    // Creates a null at a missing path. Whatever is there that is not an array is replaced by an
    // empty one before the push.
    Json &list = m_doc[Json::json_pointer(sstr(path))];
    if (!list.is_array())
        list = Json::array();
    list.push_back(std::move(value));
    return int(list.size()) - 1;
}

int Document::removeById(const QString &path, const QString &id)
{
    const Json::json_pointer pointer(sstr(path));
    // Checked first because the non-const operator[] would create the missing path, and a removal
    // that finds nothing must leave the document unchanged.
    if (!m_doc.contains(pointer))
        return 0;
    Json &list = m_doc[pointer];
    if (!list.is_array())
        return 0;
    const auto before = list.size();
    Json kept = Json::array();
    for (Json &entry : list) {
        // Entries sharing the id all go, and those behind them move down.
        if (textAt(entry, "id") != id)
            kept.push_back(std::move(entry));
    }
    list = std::move(kept);
    return int(before - list.size());
}

Json newBook(Kind kind, const QString &title, const QDateTime &now)
{
    // One clock value serves the id and both stamps, so a new book's created and updated times are
    // equal.
    const QString stamp = localStamp(now);
    Json book = Json::object();
    book["id"] = sstr(makeId(QStringLiteral("book_"), now.toMSecsSinceEpoch()));
    book["kind"] = sstr(kindText(kind));
    book["title"] = sstr(title);
    book["pageWidth"] = kPageWidth;
    book["pageHeight"] = kPageHeight;
    Json pages = Json::array();
    // Retail still gets a "pages" key, holding an empty array.
    if (kind == Kind::Fnb) {
        Json starter = Json::object();
        starter["id"] = "p_1";
        // A server path, which assetUrl joins to the server address.
        starter["src"] = "/assets/menu-book/01.webp";
        starter["label"] = "Trang 1";
        pages.push_back(std::move(starter));
    }
    book["pages"] = std::move(pages);
    book["hotspots"] = Json::array();
    book["created_at"] = sstr(stamp);
    book["updated_at"] = sstr(stamp);
    return book;
}

Json newHotspot(Kind kind, int page, double x, double y, const QString &linkId, const QDateTime &now)
{
    Json hs = Json::object();
    hs["id"] = sstr(makeId(QStringLiteral("hs_"), now.toMSecsSinceEpoch()));
    hs["page"] = page;
    // Stored as given; clamping is left to drawnCoordinate.
    hs["x"] = x;
    hs["y"] = y;
    hs["angle"] = 0;
    hs[linkKey(kind)] = sstr(linkId);
    hs["label"] = "";
    hs["enabled"] = true;
    hs["color"] = kDefaultColor;
    return hs;
}

} // namespace BookMenu
