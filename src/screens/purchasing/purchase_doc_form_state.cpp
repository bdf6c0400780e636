/*
 * Holds what a person edits on a purchase receipt or return, and fills it from the request and the
 * server. The constructor copies the request's header fields, start() loads suppliers and items,
 * and the first load to finish turns the document's saved lines into KvDocLine objects. m_lines
 * owns the lines while m_lineRows and m_rowIds refer to them by pointer, so adding and removing
 * have to keep all three in step. An edit of a quantity, cost or VAT drops the cached subtotal and
 * then tells the views. The request keys in m_writes are shared through pfWritesByDoc() with later
 * forms on the same document.
 */
#include "purchase_doc_form_state.h"
#include "purchase_doc_form_shared.h"

#include "api_client.h"
#include "screens/warehouse/kv_excel.h"
#include "screens/warehouse/kv_excel_empty_import_state.h"
#include "screens/warehouse/kv_item_search_field_state.h"
#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api/purchase_api.h"
#include "services/api/warehouse_api.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"

#include <QPointer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <qcoro/qcorosignal.h>

namespace {

// Counts up from 1 for the life of the process, so each form gets a number of its own. The
// increment has no lock, so forms must be made on one thread.
qint64 pfNextFormSerial()
{
    static qint64 serial = 0;
    return ++serial;
}

// What a load of the references reads: made where each reply was decoded (a worker, for a long one).
struct PfRefs {
    Json suppliers = Json::array();
    // Starts as an empty catalogue rather than null, because a load without a warehouse hands it
    // to the search field as it is.
    KvItems items = std::make_shared<KvItemCatalogue>();
    QHash<QString, qsizetype> itemAt;
};

// Each id's first place in the items.
QHash<QString, qsizetype> pfItemPlaces(const Json &items)
{
    QHash<QString, qsizetype> places;
    places.reserve(qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const QString id = pfText(items[i], "id");
        // Keeps the first place when an id repeats: ids a, b, a give a at 0 and b at 1.
        if (!places.contains(id))
            places.insert(id, qsizetype(i));
    }
    return places;
}

} // namespace

PurchaseDocFormState::PurchaseDocFormState(ApiServicePurchaseApi &purchase, ApiServiceWarehouseApi &warehouse,
                                           ApiServiceContactsApi &contacts, ApiServiceDocumentsApi &documents,
                                           AppShell &shell, const QVariantMap &request, QObject *parent)
    : QObject(parent), m_purchase(purchase), m_warehouse(warehouse), m_contacts(contacts), m_documents(documents),
      m_shell(shell),
      m_mode(request.value(QStringLiteral("mode")).toString() == u"purchaseReturn" ? PurchaseDocMode::purchaseReturn
                                                                                  : PurchaseDocMode::purchaseIn),
      m_warehouses(kvMapList(fromVariant(request.value(QStringLiteral("warehouses"))))),
      m_existing(fromVariant(request.value(QStringLiteral("existing")))),
      m_search(new KvItemSearchFieldState(shell.messenger(), this)), m_lineRows(this), m_serial(pfNextFormSerial()),
      m_importedIds(std::make_shared<QSet<QString>>()),
      m_supplierKey(std::make_shared<RequestKey>(QStringLiteral("ps_"))),
      m_newItemKey(std::make_shared<RequestKey>(QStringLiteral("pi_")))
{
    // First in line, before any view's binding reads the totals again.
    if (!m_existing.is_object())
        m_existing = nullptr;
    // The choice of warehouse goes from most to least specific: the document's own, the caller's
    // current one if it is listed, then the first listed. The document's own is taken even when it
    // is not in the list, so opening a draft does not move it to another warehouse.
    const QString current = request.value(QStringLiteral("currentWarehouseId")).toString();
    const QString own = m_existing.is_object() ? pfText(m_existing, "warehouse_id") : QString();
    const auto listed = [&](const QString &id) {
        for (const Json &w : m_warehouses) {
            if (pfText(w, "id") == id)
                return true;
        }
        return false;
    };
    if (!own.isEmpty())
        m_warehouseId = own;
    else if (!current.isEmpty() && listed(current))
        m_warehouseId = current;
    else if (!m_warehouses.empty())
        m_warehouseId = pfText(m_warehouses.front(), "id");
    if (m_existing.is_object()) {
        const QString supplier = pfText(m_existing, "supplier_id");
        if (!supplier.isEmpty())
            m_supplierId = supplier;
        else // a market purchase's draft keeps the place it was bought from
            m_manualSupplier.setText(pfText(m_existing, "supplier_name").trimmed());
        m_note.setText(pfText(m_existing, "note"));
        m_invoiceNo.setText(pfText(m_existing, "invoice_no"));
        // A return and a receipt keep their VAT under different fields. An amount of zero or less
        // leaves the switch off and the text empty.
        const JsonNumber vat = kvn(pfKey(m_existing, isReturn() ? "vat_refund" : "vat_amount"));
        if (vat.toDouble() > 0) {
            m_vatOn = true;
            m_vatText.setText(kvNumText(vat));
        }
        // A prefill without an id still gives its fields and lines, but m_docId stays empty and
        // the form counts as a new document.
        m_docId = pfText(m_existing, "id");
        m_code = pfText(m_existing, "code");
        m_version = pfKey(m_existing, "version");
    }
    if (!m_docId.isEmpty()) {
        // The document's keys: those of an earlier form on it, while one of its writes is in doubt.
        std::shared_ptr<PurchaseDocWrites> &held = pfWritesByDoc()[docKey()];
        // The lookup with [] has just put an empty pointer in the hash if the document had none.
        // Since held is a reference to that entry, filling it here also registers the keys for
        // later forms.
        if (!held)
            held = std::make_shared<PurchaseDocWrites>();
        m_writes = held;
        m_base = shapeOf(m_existing);
    } else {
        // Without an id there is no document key to file these under, so they belong to this form
        // alone for now.
        m_writes = std::make_shared<PurchaseDocWrites>();
    }
    m_emptyImport = new KvExcelEmptyImportState(warehouse, shell.messenger(),
                                                isReturn() ? KvTemplateKind::issue : KvTemplateKind::purchaseIn,
                                                kvSaveDialog(), this);
    m_search->setOnPick([this](const Json &item) { addItem(item); });
    for (KvEditableText *input : {&m_vatText})
        connect(input, &KvEditableText::textChanged, this, &PurchaseDocFormState::refreshTotals);
    // A first signature, so dirty() has something to compare with before the references arrive.
    // loadRefs() takes it again after the prefill, as the added lines would otherwise count as the
    // person's changes.
    m_savedSig = stateSig();
}

// Whoever waits on finished gets an answer even when the form is destroyed without being closed:
// true while a write is in doubt, since the server may have changed, else false. The shared keys
// leave the hash only when they are settled and the entry still is this form's own; keys in doubt
// stay for the next form on the document.
PurchaseDocFormState::~PurchaseDocFormState()
{
    if (!m_closed) {
        m_closed = true;
        emit finished(writesInDoubt());
    }
    // Settled: the next form on this document starts with keys of its own.
    if (!m_docId.isEmpty() && !writesInDoubt() && pfWritesByDoc().value(docKey()) == m_writes)
        pfWritesByDoc().remove(docKey());
    freeOffThread(std::move(m_itemAt));
}

const Json &PurchaseDocFormState::items() const { return m_search->items(); }

bool PurchaseDocFormState::writesInDoubt() const { return m_writes->save.inDoubt() || m_writes->complete.inDoubt(); }

// The prefix keeps a return and a receipt apart should they have the same id. It needs a non-empty
// m_docId, or all new documents of one kind would share a key.
QString PurchaseDocFormState::docKey() const
{
    return (isReturn() ? QStringLiteral("return/") : QStringLiteral("receipt/")) + m_docId;
}

QString PurchaseDocFormState::title() const
{
    QString title = t(isReturn() ? QStringLiteral("Trả hàng nhập") : QStringLiteral("Nhập hàng"));
    if (m_existing.is_object() && !pfText(m_existing, "id").isEmpty() && !pfText(m_existing, "code").isEmpty())
        title += QLatin1Char(' ') + pfText(m_existing, "code");
    return title;
}

QVariantList PurchaseDocFormState::warehouseOptions() const
{
    QVariantList out;
    for (const Json &w : m_warehouses)
        out.append(QVariantMap{{QStringLiteral("value"), pfText(w, "id")}, {QStringLiteral("label"), pfText(w, "name")}});
    return out;
}

QVariantList PurchaseDocFormState::supplierOptions() const
{
    // The manual purchase has an empty value, which chooseSupplier() turns back into no supplier
    // at all.
    QVariantList out{QVariantMap{{QStringLiteral("value"), QString()},
                                 {QStringLiteral("label"), t(QStringLiteral("— Mua chợ / nhập tên tay —"))}}};
    for (const Json &s : m_suppliers) {
        const QString company = pfText(s, "company");
        const QString name = pfText(s, "name");
        out.append(QVariantMap{{QStringLiteral("value"), pfText(s, "id")},
                               {QStringLiteral("label"), company.isEmpty() ? name : company + QStringLiteral(" · ") + name}});
    }
    return out;
}

QVariantList PurchaseDocFormState::lines() const
{
    QVariantList out;
    const QHash<int, QByteArray> roles = m_lineRows.roleNames();
    for (int row = 0; row < m_lineRows.rowCount(); ++row) {
        QVariantMap map;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            map.insert(QString::fromLatin1(it.value()), m_lineRows.data(m_lineRows.index(row), it.key()));
        out.append(map);
    }
    return out;
}

double PurchaseDocFormState::subtotal() const
{
    // Both totals and the count read it after every change: summed once per change.
    if (!m_subtotal) {
        double sum = 0;
        for (const auto &line : m_lines)
            sum += line->lineTotal().toDouble();
        m_subtotal = sum;
    }
    return *m_subtotal;
}

// The label's property is refreshed by totalsChanged, so code that adds or removes lines must call
// refreshTotals() even if the sum stays the same.
QString PurchaseDocFormState::countLabel() const
{
    return t(QStringLiteral("Tổng tiền hàng (%1)")).arg(m_lines.size());
}

QString PurchaseDocFormState::subtotalText() const { return Fmt::money(subtotal()); }

QString PurchaseDocFormState::totalText() const
{
    // The VAT is an amount, not a rate: a subtotal of 100000 with 8000 typed gives 108000. Text
    // that is not a number counts as 0, and typed text is ignored while the switch is off.
    const double vat = m_vatOn ? pfNum(m_vatText.text()).toDouble() : 0;
    return Fmt::money(subtotal() + vat);
}

bool PurchaseDocFormState::isRetailWh() const
{
    for (const Json &w : m_warehouses) {
        if (pfText(w, "id") == warehouseId())
            return pfText(w, "type") == u"retail";
    }
    // With no warehouse chosen, or one that is not in the list, the form acts as retail, and so
    // stockType() gives "sku".
    return true;
}

// Joins what the person can type into one string, which dirty() compares with the one kept in
// m_savedSig. The VAT text counts only while VAT is on, so an amount left behind a closed switch
// is no change. A control character separates the parts because typed text is unlikely to hold
// one.
QString PurchaseDocFormState::stateSig() const
{
    QStringList parts{warehouseId(), supplierId(), m_manualSupplier.text().trimmed(), m_note.text().trimmed(),
                      m_invoiceNo.text().trimmed(), m_vatOn ? m_vatText.text().trimmed() : QString()};
    for (const auto &line : m_lines) {
        parts << QStringList{pfText(line->item(), "id"), line->qty()->text(), line->cost()->text(), line->lot()->text(),
                             line->mfg()->text(), line->exp()->text()}
                     .join(QLatin1Char('|'));
    }
    return parts.join(QChar(0x0001));
}

bool PurchaseDocFormState::dirty() const { return stateSig() != m_savedSig; }

void PurchaseDocFormState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(loadRefs());
}

void PurchaseDocFormState::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    emit loadingChanged();
}

void PurchaseDocFormState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit savingChanged();
}

void PurchaseDocFormState::setImporting(bool on)
{
    if (m_importing == on)
        return;
    m_importing = on;
    emit importingChanged();
}

QString PurchaseDocFormState::stockType() const { return isRetailWh() ? QStringLiteral("sku") : QStringLiteral("inventory"); }

void PurchaseDocFormState::toast(const QString &message, bool error) { m_shell.messenger().toast(message, error); }

QCoro::Task<> PurchaseDocFormState::loadRefs()
{
    // A newer load (another warehouse chosen meanwhile) takes the ticket: this reply is dropped.
    const auto ticket = m_refsSlot.begin(this);
    setLoading(true);
    // Copied before the first wait, as is the retail flag: chooseWarehouse() can change the member
    // while this load is suspended, and the request must use one consistent pair.
    const std::optional<QString> warehouse = m_warehouseId;
    const bool retail = isRetailWh();
    // A warehouse holds tens of thousands of items: they are shaped, folded for the search and indexed
    // where they were read, and what this load lets go of (a reply dropped, the lists replaced) is
    // freed off this thread.
    auto refs = std::make_shared<PfRefs>();
    // Runs on every way out of the coroutine. After a successful load the swaps below have put the
    // replaced suppliers and index into refs, so it is the old lists that are freed here; after a
    // dropped one it is the new.
    const auto drop = qScopeGuard([refs] { freeOffThread(std::move(*refs)); });
    try {
        std::function<void(Json &&)> takePartners = [refs](Json &&reply) {
            refs->suppliers = kvMapList(pfKey(reply, "partners"));
        };
        auto partnersCall = m_contacts.readPartners(QStringLiteral("supplier"), QString(), false, std::move(takePartners));
        co_await partnersCall;
        // Checked after each wait and before any member is touched, so an outdated load leaves the
        // lists, the loading flag and the prefill to the newer one.
        if (!ticket)
            co_return;
        if (warehouse) {
            ListTake takeItems = [refs](Json &&list) {
                refs->items = KvItemCatalogue::of(std::move(list));
                refs->itemAt = pfItemPlaces(refs->items->items);
            };
            if (retail) {
                auto call = m_warehouse.readWarehouseSkus(*warehouse, std::move(takeItems));
                co_await call;
            } else {
                auto call = m_warehouse.readInventory(warehouse, std::move(takeItems));
                co_await call;
            }
            if (!ticket)
                co_return;
        }
        // Reached only when both replies are in. If the items fail after the suppliers came,
        // neither is taken and the earlier lists stay.
        std::swap(m_suppliers, refs->suppliers);
        // The index holds positions in the search field's items, so it must change together with
        // the catalogue set next, with no wait between. An index from another catalogue would give
        // lines the wrong item or read past its end.
        std::swap(m_itemAt, refs->itemAt);
        m_search->setCatalogue(std::move(refs->items));
        emit suppliersChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        toast(pfMessage(e));
        m_search->keepItems(); // codes scanned meanwhile are answered, not held
    }
    setLoading(false);
    // Done after the first load that keeps its ticket, even a failed one, so a document still
    // shows its lines when the references could not be read. The flag stops a later warehouse
    // change from adding the lines again. It follows the swaps because lineFrom() looks items up
    // in the index.
    if (!m_prefilled) {
        m_prefilled = true;
        prefill();
        m_savedSig = stateSig();
    }
    emit loadFinished();
}

void PurchaseDocFormState::prefill()
{
    if (!m_existing.is_object())
        return;
    const Json &lines = pfKey(m_existing, "lines");
    if (!lines.is_array())
        return;
    for (const Json &l : lines) {
        if (l.is_object())
            appendLine(lineFrom(l));
    }
    // The table gets all rows in one call, rather than an insertion for each line.
    QList<const KvDocLine *> rows;
    for (const auto &line : m_lines)
        rows << line.get();
    m_lineRows.replaceAll(rows);
    emit linesChanged();
    refreshTotals();
}

// Turns one saved line into an editable one, using the warehouse's item where its id is found.
// Otherwise it builds an item from the line's own name and unit, so a line whose item is not in
// this warehouse's list is kept rather than lost.
std::unique_ptr<KvDocLine> PurchaseDocFormState::lineFrom(const Json &l) const
{
    const QString itemId = pfText(l, "item_id");
    Json item;
    if (const auto place = m_itemAt.constFind(itemId); place != m_itemAt.cend())
        item = items()[size_t(*place)];
    if (item.is_null()) {
        item = Json{{"id", sstr(itemId)}, {"name", sstr(pfText(l, "name"))}, {"unit", sstr(pfText(l, "unit"))},
                    {"code", ""}, {"barcode", ""}, {"stock", 0}};
        // A line saved without an item (a draft's unmatched row) must be matched again before
        // the document can be completed.
        if (itemId.isEmpty()) {
            item["_unmatched"] = true;
            item["_excel"] = Json{{"name", sstr(pfText(l, "name"))}, {"code", ""}};
        }
    }
    KvDocLine::Options options;
    options.initialCost = pfLineNumber(pfKey(l, "unit_cost"));
    options.initialUnit = pfText(l, "unit");
    options.lot = pfText(l, "lot_no");
    options.mfg = typedDate(pfText(l, "mfg_date"));
    options.exp = typedDate(pfText(l, "expiry_date"));
    auto line = std::make_unique<KvDocLine>(item, pfText(l, "item_type"), pfLineNumber(pfKey(l, "qty")), options);
    // The line's id on the server, so two people's edits of the draft merge line by line.
    if (const QString id = pfText(l, "id"); !id.isEmpty())
        m_rowIds.insert(line.get(), id);
    return line;
}

// The lambda keeps a bare pointer to the line. That holds because the senders are the line's own
// inputs, whose connections end when they are destroyed.
void PurchaseDocFormState::watchLine(const KvDocLine *line)
{
    for (KvEditableText *input : {line->qty(), line->cost()})
        connect(input, &KvEditableText::textChanged, this, [this, line] { lineEdited(line); });
}

// Changes m_lines only. The caller must still add the row to m_lineRows and emit linesChanged and
// the totals, which lets prefill() do so once for many lines.
void PurchaseDocFormState::appendLine(std::unique_ptr<KvDocLine> line)
{
    watchLine(line.get());
    m_lines.push_back(std::move(line));
}

// The cached subtotal is dropped before the check for a running import, so the sum is right when
// it is next read even though no signal was sent.
void PurchaseDocFormState::lineEdited(const KvDocLine *line)
{
    refreshTotals();
    // An import tells the rows it changed once, when it is done.
    if (m_holdTotals)
        return;
    const int row = m_lineRows.indexOf(line);
    // Only the total is announced. The quantity and cost cells hold the text being typed and need
    // no refresh from the model.
    m_lineRows.updateRows(row, row, {PurchaseLineListModel::TotalRole});
}

// Each pick adds a new line with quantity 1, even when the item already has one; nothing is merged
// here.
void PurchaseDocFormState::addItem(const Json &item)
{
    const QString picked = pfText(item, "_picked_unit");
    KvDocLine::Options options;
    // Picked by a pack's code: the line starts in the pack with the pack's cost, never with the cost
    // of one base unit.
    const bool pack = !picked.isEmpty() && picked != pfText(item, "unit");
    if (!pack)
        options.initialCost = kvn(pfKey(item, "cost"));
    auto line = std::make_unique<KvDocLine>(item, isRetailWh() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                            JsonNumber(1), options);
    if (pack && line->cost()->text().isEmpty()) {
        // The pack lists no cost of its own: its factor times the base cost.
        if (const auto factor = line->unitFactor())
            line->cost()->setText(kvNumText(kvn(pfKey(item, "cost")).toDouble() * factor->toDouble()));
    }
    appendLine(std::move(line));
    // Read back from m_lines because the local pointer was emptied by the move.
    m_lineRows.append({m_lines.back().get()});
    emit linesChanged();
    refreshTotals();
}

void PurchaseDocFormState::selectUnit(int row, const QString &unit)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines[row]->selectUnit(unit);
    // The whole row is refreshed, not just its total, since another unit can change several cells.
    m_lineRows.updateRows(row, row);
    emit linesChanged();
    refreshTotals();
}

void PurchaseDocFormState::cycleUnit(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    // The line lists its chosen unit first; the cycle keeps the item's own order so every unit comes round.
    const Json &item = m_lines[row]->item();
    // Base unit first, then the packs by name, without repeats. An empty base unit is taken out
    // afterwards, and with fewer than two names left there is nothing to cycle.
    QStringList order{kvs(at(item, "unit"))};
    if (const Json &units = at(item, "units"); units.is_array()) {
        for (const Json &u : units) {
            const QString name = kvs(at(u, "name"));
            if (!name.isEmpty() && !order.contains(name))
                order << name;
        }
    }
    order.removeAll(QString());
    if (order.size() < 2)
        return;
    // With three units, place 2 goes to (2 + 1) % 3 = 0, the base unit. A unit missing from the
    // list gives -1, which also leads to 0.
    const qsizetype now = order.indexOf(m_lines[row]->selectedUnit());
    selectUnit(row, order.at((now + 1) % order.size()));
}

void PurchaseDocFormState::removeLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    // Out of the table first: its row lets go of the line's inputs before they die.
    m_lineRows.remove(row);
    // Must go before the line is freed: the map is keyed by address, and a later line made at the
    // same address would take over this one's server id.
    m_rowIds.remove(m_lines[row].get());
    m_lines.erase(m_lines.begin() + row);
    emit linesChanged();
    refreshTotals();
}

void PurchaseDocFormState::refreshTotals()
{
    // Reset before the signal, because bindings read the total again while it is being emitted.
    m_subtotal.reset();
    // An import rewrites thousands of inputs: the totals are told once, when it is done.
    if (!m_holdTotals)
        emit totalsChanged();
}

void PurchaseDocFormState::chooseWarehouse(const QString &id)
{
    // Refused while there are lines, as their items belong to the warehouse they were picked from,
    // and during an import, which is matching rows against the present items.
    if (!m_lines.empty() || m_importing || id == warehouseId())
        return;
    m_warehouseId = id;
    emit warehouseChanged();
    launch(loadRefs());
}

void PurchaseDocFormState::chooseSupplier(const QString &id)
{
    if (id.isEmpty())
        m_supplierId.reset();
    else
        m_supplierId = id;
    emit suppliersChanged();
}

void PurchaseDocFormState::setVatOn(bool on)
{
    if (m_vatOn == on)
        return;
    m_vatOn = on;
    refreshTotals();
}

// For example 5/3/2026 becomes 2026-03-05. Only the shape is checked, not the calendar, so
// 31/02/2026 becomes 2026-02-31; text of another shape comes back as typed.
QString PurchaseDocFormState::normalizeDate(const QString &text)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = dmy.match(text);
    if (!m.hasMatch())
        return text;
    return m.captured(3) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + m.captured(1).rightJustified(2, QLatin1Char('0'));
}

// For example 2026-03-05 becomes 05/03/2026. A value with a time after the date does not match and
// is shown as stored.
QString PurchaseDocFormState::typedDate(const QString &stored)
{
    // The server keeps ISO dates; the cell is typed and read back as dd/mm/yyyy.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = iso.match(stored);
    if (!m.hasMatch())
        return stored;
    return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

// Gives false when the page could not be opened or the page now on top is not this form. The
// request is taken by value so that it outlives the caller's own copy while the coroutine waits.
QCoro::Task<bool> openPurchaseForm(AppShell &shell, QVariantMap request)
{
    if (!shell.navigator().open(QString(PurchaseDocFormState::kKey), request))
        co_return false;
    QPointer<PurchaseDocFormState> form = qobject_cast<PurchaseDocFormState *>(shell.navigator().currentState());
    if (!form)
        co_return false;
    // Ends with the signal's own argument. The form's destructor emits finished too if nothing did
    // before, so the caller is not left waiting when the page is simply torn down.
    const bool saved = co_await qCoro(form.data(), &PurchaseDocFormState::finished);
    co_return saved;
}

