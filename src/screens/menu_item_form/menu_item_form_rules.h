#pragma once
// The rules of the menu item form, apart from its state so each can be tested on its own: the
// starting station, how typed numbers are read (Vietnamese money and decimal forms; what cannot be
// read is refused, never sent as 0), the row keys of option groups and choices, the save body, the
// price guests see, and the picture's address, file name and type.
#include "models/management_models.h"
#include "utils/json.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace MenuItemFormRules {

inline constexpr qint64 kImageMaxBytes = 20LL * 1024 * 1024; // a file of exactly this size is taken
inline constexpr qint64 kDefaultSla = 10;
// The kiosk's languages, in the order the translations are kept and sent.
inline const QStringList kLanguages{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh"),
                                    QStringLiteral("ja"), QStringLiteral("ko")};

// --- stations and categories

// A station is active unless its "active" is the number 0.
bool stationActive(const Json &station);
// The item's station when an active station has that code (compared as text); else the first active
// station's code, else "kitchen". A new item passes "".
QString initialStation(const QString &itemStation, const QList<Json> &stations);
// "name" of the first station (active or not) whose code is `code`; the code itself when none.
QString stationLabel(const QList<Json> &stations, const QString &code);
QString categoryName(const QList<AdminCategory> &categories, const QString &id);
// The icon, a blank and the name, trimmed.
QString categoryLabel(const AdminCategory &category);

// --- typed values

// Splits at commas, trims, drops empty pieces.
QStringList parseList(const QString &text);
// A price: plain digits, or digits grouped by threes with ".", "," or blanks ("100.000", "1 250 000");
// blanks around ignored; "" is 0. None for anything else ("100.5", "12,5", "abc", "-1").
std::optional<qint64> readPrice(const QString &text);
// A decimal number with "," or "." as its decimal point ("8,5", "0.5", "12"); blanks around ignored.
// None for "" and for anything else (a thousands separator, two points, letters, a sign).
std::optional<double> readDecimal(const QString &text);
// A whole number of digits, blanks around ignored; "" is 0; none otherwise.
std::optional<qint64> readCount(const QString &text);
// The SLA minutes: a whole number, else 10.
qint64 readSla(const QString &text);
// The whole number a stored price or quantity is shown as; decimals kept when it has them.
QString numberText(const JsonNumber &value);

// The price guests pay: as typed when VAT is included, else price × (1 + VAT / 100) rounded half away
// from zero. What cannot be read counts as 0.
double shownPrice(const QString &priceText, const QString &vatText, bool priceIncludesVat);

// --- picture

// Unchanged when it begins with "http" or "data:"; else the server address, "/" unless the address
// begins with one, and the address. "" for a blank address.
QString absoluteImageUrl(const QString &address, const QString &serverUrl);
// The part after the last "/" or "\".
QString fileNameOf(const QString &path);
// By the lower-cased ending; ".heif" too is "image/heic"; anything else "image/jpeg".
QString mimeForFileName(const QString &fileName);

// --- translations

using Translations = QList<QPair<QString, MenuTranslation>>;
// The five languages in order, each from the given list (empty texts where missing); others dropped.
Translations copyTranslations(const Translations &given);
Json translationsJson(const Translations &translations);
// A reply or stored map {code: {name, description}} as the five languages (empty where missing).
Translations translationsFrom(const Json &map);

// --- option groups and recipe

struct ChoiceDraft {
    QString key;
    QString name;
    QString refItemId;
    // The option as the server holds it (null for one made in the form): it goes back as it came, every
    // key included, with only what the person changed laid on it.
    Json stored;
    bool isStored() const { return !stored.is_null(); }
};

struct GroupDraft {
    QString key;
    QString name;
    QString position = QStringLiteral("top");
    // A new group is a combo; a stored one keeps its mode.
    QString mode = QStringLiteral("combo");
    QString min = QStringLiteral("0");
    QString max = QStringLiteral("0");
    QList<ChoiceDraft> choices;
    Json stored; // as for ChoiceDraft, without its "options"
    bool isStored() const { return !stored.is_null(); }
};

struct RecipeDraft {
    QString ingredientId;
    QString qty;
    Json stored; // as for ChoiceDraft
};

// A choice goes to the server when it links an item or came with the item (a note or priced option
// links none and still goes back as it came).
bool choiceSent(const ChoiceDraft &choice);

// The rows the form opens with, from the item's "option_groups" and "recipe" as the server sent them.
QList<GroupDraft> groupsFrom(const Json &storedGroups);
QList<RecipeDraft> recipeFrom(const Json &storedRecipe);
// A stored quantity as the form shows it: plain decimals, no exponent (1e-7 is "0.0000001").
QString quantityText(const Json &qty);
// The price a choice row shows for an option that links no item: its "price", else its "sale_price".
double storedOptionPrice(const Json &option);

// New row keys: "g<n>" and "o<n>" from one counter shared by both kinds that only grows while the
// program runs, started past every stored key of that form and never equal to a key in use.
class RowKeys
{
public:
    // The keys of the rows loaded with the item.
    explicit RowKeys(const QList<GroupDraft> &loaded);
    QString nextGroupKey();
    QString nextChoiceKey();
    // Makes the next counter value larger than every "g<n>" / "o<n>" of `keys`.
    static void reserve(const QSet<QString> &keys);
    // Tests: the counter afresh, as at program start.
    static void resetCounter();

private:
    QString next(QChar prefix);
    QSet<QString> m_used;
};

// Refusals carry the text to show.
struct Refusal {
    QString message;
};
template<typename T>
using Read = std::variant<T, Refusal>;

// The "option_groups" of the body: named groups with at least one sent choice; min and max read as
// whole numbers ("" is 0), refused when they cannot be read. A stored group, option or recipe line
// goes back as it came with only the person's edits on it, so nothing the form does not show is lost
// and nothing the person did not type is read (and refused).
Read<Json> optionGroupsJson(const QList<GroupDraft> &groups);
// The "recipe": rows with an ingredient, the quantity read as a decimal (refused when it cannot be).
Read<Json> recipeJson(const QList<RecipeDraft> &rows);

// --- the save body

struct FormDraft {
    QString code, name, price, vatRate, emoji, sla, image, description, ingredients, allergens;
    bool priceIncludesVat = true;
    Translations translations;
    QString categoryId, station;
    bool hidden = false, availableDineIn = true, availableTakeaway = true, selfOrderHidden = false;
    QString schedMode, start, end, date;
    QStringList days;
    QList<RecipeDraft> recipe;
    QList<GroupDraft> groups;
};

// What the form refuses before it asks for a PIN: a missing name or category, then values that
// cannot be read. None when it may be saved.
std::optional<Refusal> refusalOf(const FormDraft &draft);
// The body in the server's key order, the PIN last; an update carries the version ("updated_at") it
// was made from ("" for an item never changed), so the server refuses it when the item changed since. The draft must pass refusalOf.
Json itemBody(const FormDraft &draft, const QString &pin, const std::optional<QString> &updatedAt = std::nullopt);
// The label (a source text) of a body key, for saying what another person changed.
QString fieldLabel(const QString &key);

} // namespace MenuItemFormRules
