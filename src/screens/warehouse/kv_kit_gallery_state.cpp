/*
 * Reads one warehouse's items into a search field and turns each item picked there into an
 * editable document line. start() keeps the codes and the query and launches load(), which fills
 * the search and then plays the codes through it, so a pick comes back through the callback into
 * addLine(). Line maps and totals are worked out from m_lines whenever they are read, and
 * linesChanged tells the view to read them again. The filter methods only keep the choices and
 * signal them.
 */
#include "kv_kit_gallery_state.h"

#include "services/api/warehouse_api.h"
#include "api_client.h"
#include "services/launch.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"

#include <utility>

KvKitGalleryState::KvKitGalleryState(ApiServiceWarehouseApi &warehouse, AppMessenger &messenger,
                                     QString warehouseId, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_warehouseId(std::move(warehouseId)), m_search(messenger)
{
    m_search.setOnPick([this](const Json &item) { addLine(item); });
}

KvKitGalleryState::~KvKitGalleryState() = default;

void KvKitGalleryState::start(QStringList enterCodes, QString query)
{
    m_enterCodes = std::move(enterCodes);
    m_query = std::move(query);
    reload();
}

void KvKitGalleryState::reload() { launch(load()); }

QCoro::Task<> KvKitGalleryState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setStatus(LoadStatus::Loading);
    // The items are made searchable where the reply was decoded.
    auto made = std::make_shared<KvItems>();
    // The callback holds its own share of the box, so it has somewhere to write even if this
    // coroutine has ended.
    ListTake take = [made](Json &&list) { *made = KvItemCatalogue::of(std::move(list)); };
    try {
        auto reading = m_warehouse.readWarehouseSkus(m_warehouseId, std::move(take));
        co_await reading;
        // Checked before any member is touched: a load that has been replaced drops its items and
        // leaves status and search to the newer one.
        if (!ticket) {
            freeOffThread(std::move(*made));
            co_return;
        }
        m_search.setCatalogue(std::move(*made));
        // An earlier failure's text stays through Loading and is emptied before Ready is
        // announced.
        setErrorText(QString());
        setStatus(LoadStatus::Ready);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The prefix is 11 characters long, so "Exception: Timeout" is shown as "Timeout".
        QString message = e.message;
        if (message.startsWith(QLatin1String("Exception: ")))
            message.remove(0, 11);
        setErrorText(message);
        setStatus(LoadStatus::Failed);
        m_search.setCatalogue(m_search.catalogue()); // codes scanned meanwhile are answered, not held
        co_return;
    }
    // Reached only after a successful read: a failed one returns above with codes and query still
    // kept, so the next reload() enters them.
    for (const QString &code : std::as_const(m_enterCodes)) {
        m_search.setQuery(code);
        m_search.submit();
    }
    m_enterCodes.clear();
    // The exchange empties m_query, so a later reload does not type it again.
    if (!m_query.isEmpty())
        m_search.setQuery(std::exchange(m_query, QString()));
}

void KvKitGalleryState::addLine(const Json &item)
{
    auto line = std::make_unique<KvDocLine>(item, QStringLiteral("sku"), JsonNumber(1));
    // Typing in either field changes the totals, so both pass on as linesChanged.
    for (KvEditableText *text : {line->qty(), line->cost()})
        connect(text, &KvEditableText::textChanged, this, &KvKitGalleryState::linesChanged);
    m_lines.push_back(std::move(line));
    emit linesChanged();
}

QVariantList KvKitGalleryState::lines() const
{
    QVariantList out;
    for (const auto &line : m_lines) {
        const auto factor = line->unitFactor();
        const auto base = line->baseQty();
        const QString baseUnit = kvs(at(line->item(), "unit"));
        QString baseText;
        // Shown only when the unit differs from the base unit: factor 12 with base quantity 24
        // gives "= 24" and the base unit, factor 1 gives "".
        if (factor && factor->toDouble() != 1 && base)
            baseText = QStringLiteral("= %1 %2").arg(kvNumText(*base), baseUnit);
        out.append(QVariantMap{
            {QStringLiteral("code"), line->code()},
            {QStringLiteral("name"), line->name()},
            {QStringLiteral("unit"), line->selectedUnit()},
            {QStringLiteral("units"), line->availableUnits()},
            {QStringLiteral("qty"), QVariant::fromValue<QObject *>(line->qty())},
            {QStringLiteral("cost"), QVariant::fromValue<QObject *>(line->cost())},
            {QStringLiteral("total"), Fmt::money(line->lineTotal().toDouble())},
            {QStringLiteral("base"), baseText},
            {QStringLiteral("warning"), line->costWarning().value_or(QString())},
        });
    }
    return out;
}

QString KvKitGalleryState::totalQtyText() const
{
    double sum = 0;
    // Base quantities are summed so that lines in different units add up; a line without one
    // counts as 0.
    for (const auto &line : m_lines)
        sum += line->baseQty().value_or(JsonNumber(0)).toDouble();
    return kvNumText(sum);
}

QString KvKitGalleryState::totalText() const
{
    double sum = 0;
    for (const auto &line : m_lines)
        sum += line->lineTotal().toDouble();
    return Fmt::money(sum);
}

void KvKitGalleryState::chooseStatus(const QString &status)
{
    if (status == m_statusFilter)
        return;
    m_statusFilter = status;
    emit filtersChanged();
}

void KvKitGalleryState::tickKind(const QString &kind, bool ticked)
{
    // Returns when the list already agrees, which also keeps a kind from being listed twice.
    if (ticked == m_kindFilter.contains(kind))
        return;
    if (ticked)
        m_kindFilter.append(kind);
    else
        m_kindFilter.removeAll(kind);
    emit filtersChanged();
}

void KvKitGalleryState::clearFilters()
{
    m_statusFilter = QStringLiteral("all");
    m_kindFilter.clear();
    emit filtersChanged();
}

void KvKitGalleryState::toggleFilters()
{
    m_filtersVisible = !m_filtersVisible;
    emit filtersVisibleChanged();
}

void KvKitGalleryState::selectUnit(int line, const QString &unit)
{
    if (line < 0 || size_t(line) >= m_lines.size())
        return;
    m_lines[size_t(line)]->selectUnit(unit);
    emit linesChanged();
}

void KvKitGalleryState::removeLine(int line)
{
    if (line < 0 || size_t(line) >= m_lines.size())
        return;
    // Destroys the line with its qty and cost objects, and later lines move down by one index.
    m_lines.erase(m_lines.begin() + line);
    emit linesChanged();
}

void KvKitGalleryState::setStatus(LoadStatus::Value status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void KvKitGalleryState::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
