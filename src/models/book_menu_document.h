#pragma once
// The picture-book document: every picture-book menu (food and beverage) and every retail catalogue
// book of the store, with their pages and their buttons (hotspots), read whole from the server and
// written back whole. The editor keeps one document and changes it in place through paths
// ("/books/2/hotspots/0/x"), so an edit is never made on a copy and lost; every key it does not use,
// at any level, goes back to the server as it came.
#include "utils/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace BookMenu {

enum class Kind { Fnb, Retail };

// "fnb" or "retail"; anything other than "retail" is the food kind.
Kind kindFromText(const QString &text);
QString kindText(Kind kind);
// "activeBookId" / "activeRetailBookId".
const char *activeKey(Kind kind);
// "enabled" / "retailEnabled".
const char *switchKey(Kind kind);
// "menu_item_id" / "sku_id".
const char *linkKey(Kind kind);

// The size a new book is made with, and the one a book without a usable size counts as.
inline constexpr double kPageWidth = 566.929016;
inline constexpr double kPageHeight = 850.394043;
// The fill of a button without a colour, or with one that is not six hexadecimal digits.
inline constexpr char kDefaultColor[] = "#0891b2";

// A value as text: a text as it is, a number as written, "" for null or absent.
QString textAt(const Json &object, const char *key);

// The book belongs to the retail kind: its "kind" is exactly "retail" (absent, "RETAIL" ... are food).
bool isRetailBook(const Json &book);

// "book_" / "hs_" followed by the milliseconds since 1970 in lower-case base 36.
QString makeId(const QString &prefix, qint64 msSinceEpoch);
// Local time as 2026-12-15T09:13:21.042 (no zone); Qt's clock has no microseconds to add.
QString localStamp(const QDateTime &local);

// The page size used for the layout: absent or not a number counts as the default, below 1 as 1.
double pageWidth(const Json &book);
double pageHeight(const Json &book);

// The page a button lies on: "page" rounded half away from zero, 0 when absent or not a number.
int hotspotPage(const Json &hotspot);
// The button's position as drawn and listed: 50 when absent; the stored value otherwise.
double hotspotCoordinate(const Json &hotspot, const char *key);
// The position in the page box: the coordinate clamped to 0 .. 100.
double drawnCoordinate(const Json &hotspot, const char *key);
double hotspotAngle(const Json &hotspot);
// Shown unless "enabled" is false.
bool hotspotEnabled(const Json &hotspot);

// The fill of a button: six hexadecimal digits with or without one "#" (blanks trimmed), else the default.
QColor parseColor(const QString &text);
// The address a page image loads from: "http..." and "data:" unchanged, any other joined to the server.
QString assetUrl(const QString &src, const QString &serverUrl);
// The image type of an uploaded page by its file name's ending; "image/jpeg" for anything else.
QString mimeOf(const QString &fileName);
// The part of a path after its last "/" or "\".
QString fileNameOf(const QString &path);
// A number typed into a field: a point or a comma as the decimal mark, blanks trimmed; none when it is
// not a number. An empty field is 0.
std::optional<double> parseTypedNumber(const QString &text);
// One decimal, with a point: 12.5, 0.0, 150.0.
QString oneDecimal(double value);

// The document as the editor holds it.
class Document
{
public:
    // An empty document: {"books": []}.
    Document();
    // A server reply: anything but an object is an empty document. "books", "pages" and "hotspots" that
    // are not arrays become empty arrays and their entries that are not objects are dropped; every
    // object entry stays as it is.
    explicit Document(Json reply);

    const Json &json() const { return m_doc; }

    // Indexes in "books" of the books of a kind, in document order.
    QList<int> booksOf(Kind kind) const;
    // The book the editor shows: the one of the kind whose id is `selectedId`, or with no id selected
    // (none or "") the kind's active id; else the first of the kind; -1 when the kind has none.
    int currentBook(Kind kind, const std::optional<QString> &selectedId) const;
    const Json &book(int index) const;
    QString bookId(int index) const;
    // "Menu" when absent.
    QString bookTitle(int index) const;
    int pageCount(int book) const;
    const Json &page(int book, int page) const;
    // Hotspot indexes of a book whose page is `page`, in document order.
    QList<int> hotspotsOnPage(int book, int page) const;
    // The first hotspot of the book with this id; -1 when none.
    int findHotspot(int book, const QString &id) const;
    const Json &hotspot(int book, int index) const;
    bool isOn(Kind kind) const;

    // Path-based edits of the held document: "/books/0/title", "/books/0/hotspots/2/x" ... A missing
    // array or object on the way is made.
    void set(const QString &path, Json value);
    // Appends to the array at the path (made when missing); gives the new entry's index.
    int append(const QString &path, Json value);
    // Removes the entries of the array at the path whose "id" equals `id`; gives how many went.
    int removeById(const QString &path, const QString &id);

    static QString bookPath(int book) { return QStringLiteral("/books/%1").arg(book); }
    static QString hotspotPath(int book, int hotspot) { return QStringLiteral("/books/%1/hotspots/%2").arg(book).arg(hotspot); }
    static QString pagePath(int book, int page) { return QStringLiteral("/books/%1/pages/%2").arg(book).arg(page); }

private:
    Json m_doc;
};

// A new book of the kind: id from the clock, the kind's title as given, the default page size, no
// pages for retail and the starter page "p_1" for food, no buttons, made and updated now.
Json newBook(Kind kind, const QString &title, const QDateTime &now);
// A new button on `page` at (x, y), linked to `linkId`, shown, in the default colour.
Json newHotspot(Kind kind, int page, double x, double y, const QString &linkId, const QDateTime &now);

} // namespace BookMenu
