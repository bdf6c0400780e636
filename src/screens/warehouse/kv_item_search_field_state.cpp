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

// What a search is matched against: the item's name, code, barcode and category, folded once.
QString kvFoldedItem(const Json &item)
{
    const QStringList fields{kvs(at(item, "name")), kvs(at(item, "code")), kvs(at(item, "barcode")),
                             kvs(at(item, "category"))};
    return foldSearchWhole(fields.join(u' '));
}

} // namespace

KvItemSearchFieldState::KvItemSearchFieldState(AppMessenger &messenger, QObject *parent)
    : QObject(parent), m_messenger(messenger), m_results(this)
{
}

KvItemSearchFieldState::~KvItemSearchFieldState()
{
    freeOffThread(std::move(m_items));
    freeOffThread(std::move(m_folded));
}

KvItemSearchFieldState::Prepared KvItemSearchFieldState::prepare(const Json &items)
{
    Prepared out;
    out.items = kvMapList(items);
    out.folded.reserve(qsizetype(out.items.size()));
    for (const Json &item : out.items)
        out.folded.append(kvFoldedItem(item));
    return out;
}

void KvItemSearchFieldState::setItems(const Json &items) { setItems(prepare(items)); }

void KvItemSearchFieldState::setItems(Prepared prepared)
{
    // The list replaced is freed off this thread: it may hold tens of thousands of items.
    freeOffThread(std::exchange(m_items, std::move(prepared.items)));
    freeOffThread(std::exchange(m_folded, std::move(prepared.folded)));
    itemsReady();
}

void KvItemSearchFieldState::appendItem(const Json &item)
{
    if (item.is_object()) {
        m_items.push_back(item);
        m_folded.append(kvFoldedItem(item));
    }
    itemsReady();
}

void KvItemSearchFieldState::keepItems() { itemsReady(); }

void KvItemSearchFieldState::itemsReady()
{
    refreshResults();
    m_itemsRead = true;
    const QStringList held = std::exchange(m_heldScans, {});
    for (const QString &code : held)
        scan(code);
}

void KvItemSearchFieldState::expectItems()
{
    m_items = Json::array();
    m_folded.clear();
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
    m_shown.clear();
    QList<KvItemResultListModel::Row> rows;
    const QString folded = foldSearch(m_query);
    if (!folded.isEmpty()) {
        for (qsizetype i = 0; i < qsizetype(m_items.size()) && m_shown.size() < kMaxResults; ++i) {
            if (!searchMatchesFolded(m_folded.at(i), folded))
                continue;
            const Json &item = m_items[size_t(i)];
            const QString code = kvs(at(item, "code"));
            m_shown.append(i);
            rows.append({code.isEmpty() ? kvs(at(item, "barcode")) : code, kvs(at(item, "name")),
                         Fmt::int0(kvn(at(item, "stock")).toDouble()), kvs(at(item, "unit"))});
        }
    }
    m_results.replaceAll(std::move(rows));
}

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
    Json copy = item;
    copy["_picked_unit"] = sstr(unitForCode(item, code));
    return copy;
}

void KvItemSearchFieldState::submit()
{
    const QString code = m_query.trimmed().toLower();
    if (code.isEmpty())
        return;
    if (const auto i = itemWithCode(m_items, code)) {
        pick(pickedCopy(m_items[size_t(*i)], code));
        return;
    }
    if (!m_shown.isEmpty())
        pick(m_items[size_t(m_shown.first())]);
}

void KvItemSearchFieldState::pickResult(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    pick(m_items[size_t(m_shown.at(row))]);
}

void KvItemSearchFieldState::scan(const QString &scanned)
{
    const QString code = scanned.trimmed().toLower();
    if (code.isEmpty())
        return;
    if (!m_itemsRead) {
        m_heldScans.append(scanned);
        return;
    }
    if (const auto i = itemWithCode(m_items, code)) {
        const Json &item = m_items[size_t(*i)];
        const QString name = kvs(at(item, "name"));
        pick(pickedCopy(item, code));
        AppBanner added;
        added.title = L10n::translate(QStringLiteral("Đã thêm")) + QStringLiteral(": ") + name;
        added.durationMs = kAddedMessageMs;
        m_messenger.show(std::move(added));
        return;
    }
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
    setQuery(QString());
}
