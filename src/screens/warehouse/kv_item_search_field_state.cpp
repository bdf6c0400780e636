/*
 * Matches typed text and scanned codes against a shared item catalogue and hands the chosen item
 * to the form. Each change of the query or the catalogue goes through refreshResults(), which
 * rebuilds the listed rows and their indexes into the catalogue. Enter, a tap and a scan that
 * finds its item all end in pick(), which calls the form's action and empties the box. Scans that
 * come before the items wait in m_heldScans until setCatalogue() replays them.
 */
#include "kv_item_search_field_state.h"

#include "l10n.h"
#include "ui/app_messenger.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/search.h"

#include <utility>

namespace {

QString kvLowerText(const Json &object, const char *key) { return kvs(at(object, key)).toLower(); }

} // namespace

KvItemSearchFieldState::KvItemSearchFieldState(AppMessenger &messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger), m_results(this)
{
}

KvItemSearchFieldState::~KvItemSearchFieldState() { freeOffThread(std::move(m_catalogue)); }

namespace {
// What a search is matched against: the item's name, code, barcode and category, folded once.
QString kvFoldedItem(const Json &item)
{
    const QStringList fields{kvs(at(item, "name")), kvs(at(item, "code")), kvs(at(item, "barcode")),
                             kvs(at(item, "category"))};
    return foldSearchWhole(fields.join(u' '));
}
} // namespace

// The result is never null: a list that is not an array gives an empty catalogue. `items` and
// `folded` stay parallel, so an index found in one is valid in the other; an element that is not
// an object is left out of both.
std::shared_ptr<const KvItemCatalogue> KvItemCatalogue::of(Json &&list)
{
    auto made = std::make_shared<KvItemCatalogue>();
    if (!list.is_array())
        return made;
    made->folded.reserve(qsizetype(list.size()));
    for (Json &item : list) {
        if (!item.is_object())
            continue;
        // Folding comes before the move, which takes the item's contents away.
        made->folded.append(kvFoldedItem(item));
        made->items.push_back(std::move(item));
    }
    return made;
}

void KvItemSearchFieldState::setItems(const Json &items) { setCatalogue(KvItemCatalogue::of(Json(items))); }

void KvItemSearchFieldState::setCatalogue(KvItems catalogue)
{
    // A null catalogue becomes an empty one, so the other methods can dereference m_catalogue
    // without a check.
    if (!catalogue)
        catalogue = std::make_shared<KvItemCatalogue>();
    freeOffThread(std::exchange(m_catalogue, std::move(catalogue)));
    refreshResults();
    // Set before the replay, or scan() would hold the same codes again. The queue is emptied first
    // because a pick may call expectItems(), after which the remaining codes are held anew.
    m_itemsRead = true;
    const QStringList held = std::exchange(m_heldScans, {});
    for (const QString &code : held)
        scan(code);
}

void KvItemSearchFieldState::appendItem(const Json &item)
{
    if (item.is_object()) {
        // Every catalogue is made mutable (KvItemCatalogue::of, the empty ones here): grown in place
        // while this field is its only holder, copied only while another (a form, a task) shares it.
        auto grown = m_catalogue.use_count() == 1 ? std::const_pointer_cast<KvItemCatalogue>(m_catalogue)
                                                  : std::make_shared<KvItemCatalogue>(*m_catalogue);
        grown->items.push_back(item);
        grown->folded.append(kvFoldedItem(item));
        m_catalogue = std::move(grown);
    }
    // Runs setCatalogue() on the grown catalogue, which refreshes the listed rows and takes held
    // scans, even when `item` was not an object and nothing was added.
    keepItems();
}

void KvItemSearchFieldState::expectItems()
{
    // Codes already held stay in the queue; only the items and the listed rows go.
    freeOffThread(std::exchange(m_catalogue, std::make_shared<KvItemCatalogue>()));
    refreshResults();
    m_itemsRead = false;
}

void KvItemSearchFieldState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refreshResults();
}

void KvItemSearchFieldState::refreshResults()
{
    // Old indexes are dropped first, as they may not fit a catalogue that has just been replaced.
    // An empty folded query lists nothing rather than the first items.
    m_shown.clear();
    QList<KvItemResultListModel::Row> rows;
    const QString folded = foldSearch(m_query);
    const Json &items = m_catalogue->items;
    if (!folded.isEmpty()) {
        for (qsizetype i = 0; i < qsizetype(items.size()) && m_shown.size() < kMaxResults; ++i) {
            if (!searchMatchesFolded(m_catalogue->folded.at(i), folded))
                continue;
            const Json &item = items[size_t(i)];
            const QString code = kvs(at(item, "code"));
            m_shown.append(i);
            rows.append({code.isEmpty() ? kvs(at(item, "barcode")) : code, kvs(at(item, "name")),
                         Fmt::int0(kvn(at(item, "stock")).toDouble()), kvs(at(item, "unit"))});
        }
    }
    m_results.replaceAll(std::move(rows));
}

// Each item is checked whole, its units included, before the next one, so an earlier item's unit
// barcode wins over a later item's own code.
std::optional<qsizetype> KvItemSearchFieldState::itemWithCode(const Json &items, const QString &code)
{
    if (!items.is_array())
        return std::nullopt;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        const Json &item = items[size_t(i)];
        if (kvLowerText(item, "barcode") == code || kvLowerText(item, "code") == code)
            return i;
        const Json &units = at(item, "units");
        if (!units.is_array())
            continue;
        for (const Json &u : units) {
            if (u.is_object() && kvLowerText(u, "barcode") == code)
                return i;
        }
    }
    return std::nullopt;
}

QString KvItemSearchFieldState::unitForCode(const Json &item, const QString &code)
{
    const Json &units = at(item, "units");
    if (units.is_array()) {
        for (const Json &u : units) {
            if (u.is_object() && kvLowerText(u, "barcode") == code)
                return kvs(at(u, "name"));
        }
    }
    return kvs(at(item, "unit"));
}

Json KvItemSearchFieldState::pickedCopy(const Json &item, const QString &code) const
{
    // The unit is written into a copy, since the catalogue is const and may be shared with the
    // form.
    Json copy = item;
    copy["_picked_unit"] = sstr(unitForCode(item, code));
    return copy;
}

void KvItemSearchFieldState::submit()
{
    const QString code = m_query.trimmed().toLower();
    if (code.isEmpty())
        return;
    // The second holder keeps `items` alive through the pick and makes appendItem() copy the
    // catalogue instead of growing it under the reference.
    const KvItems held = m_catalogue; // a pick may replace the items
    const Json &items = held->items;
    // An exact code goes before the first listed row: with A10 listed above A1, typing "a1" and
    // Enter picks A1.
    if (const auto i = itemWithCode(items, code)) {
        pick(pickedCopy(items[size_t(*i)], code));
        return;
    }
    if (!m_shown.isEmpty())
        pick(items[size_t(m_shown.first())]);
}

void KvItemSearchFieldState::pickResult(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // Rows map to items through m_shown: if the listed rows are items 4 and 9, row 1 picks item 9.
    const KvItems held = m_catalogue;
    pick(held->items[size_t(m_shown.at(row))]);
}

void KvItemSearchFieldState::scan(const QString &scanned)
{
    const QString code = scanned.trimmed().toLower();
    if (code.isEmpty())
        return;
    // Held as it was scanned; the replay passes it through scan() again, which trims and
    // lower-cases it then.
    if (!m_itemsRead) {
        m_heldScans.append(scanned);
        return;
    }
    const KvItems held = m_catalogue;
    if (const auto i = itemWithCode(held->items, code)) {
        const Json &item = held->items[size_t(*i)];
        const QString name = kvs(at(item, "name"));
        pick(pickedCopy(item, code));
        AppBanner added;
        added.title = L10n::translate(QStringLiteral("Đã thêm")) + QStringLiteral(": ") + name;
        added.durationMs = kAddedMessageMs;
        m_messenger.show(std::move(added));
        return;
    }
    // The unknown code stays in the box, so items that match it as search text are listed under
    // the message.
    setQuery(scanned.trimmed());
    AppBanner notFound;
    notFound.title = L10n::translate(QStringLiteral("Không thấy mã \"%1\" trong kho này")).arg(scanned);
    notFound.isError = true;
    m_messenger.show(std::move(notFound));
}

void KvItemSearchFieldState::pick(const Json &item)
{
    // The action may replace the items; it gets its own copy.
    const Json picked = item;
    if (m_onPick)
        m_onPick(picked);
    // Emptied after the action, which also clears the listed rows through setQuery().
    setQuery(QString());
}
