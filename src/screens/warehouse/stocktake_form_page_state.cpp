/*
 * Runs the stocktake form: loading a warehouse's items, building count lines, importing, saving
 * with or without balancing the stock, and closing. A load fills the search catalogue and a batch
 * table; picks, pasted rows, files and a draft's saved lines then become line objects that share
 * that table and pass their changes on to the form's totals. A draft's lines come in only after
 * its warehouse's items have loaded, and saving is refused until then. Work that waits checks a
 * slot ticket or a QPointer before touching the form again. Saving keeps the id and version last
 * returned, so a later press updates the same count.
 */
#include "stocktake_form_page_state.h"

#include "api_client.h"
#include "kv_excel.h"
#include "kv_excel_empty_import_state.h"
#include "kv_item_search_field_state.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"
#include "utils/zip_archive.h"
#include "warehouse_screen_methods.h"
#include "warehouse_stocktake_dialog_states.h"
#include "warehouse_stocktake_rules.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>
#include <QSet>

namespace {

// Only a value above zero gets a sign here; zero and negative values keep the text Fmt::int0 gives
// them.
QString stocktakeSignedText(double value)
{
    const QString text = Fmt::int0(value);
    return value > 0 ? QStringLiteral("+") + text : text;
}

QString stocktakeDeltaKind(double value) { return value > 0 ? QStringLiteral("up") : value < 0 ? QStringLiteral("down") : QStringLiteral("zero"); }

} // namespace

// ---- One line

WarehouseStocktakeLine::WarehouseStocktakeLine(const Json &item, QString stockType, std::optional<JsonNumber> counted,
                                               QString lot, QString exp, bool unknown,
                                               std::shared_ptr<const QHash<QString, double>> lotHeld, QObject *parent)
    : QObject(parent),
      m_line(item, std::move(stockType), counted.value_or(JsonNumber(0)), KvDocLineOptions{.lot = std::move(lot), .exp = std::move(exp)}),
      m_unknown(unknown), m_lotHeld(std::move(lotHeld))
{
    // The field shows the count so that it reads back as the same number when saved.
    m_line.qty()->setText(counted ? whStocktakeCountText(*counted) : QString());
    // Connected after the first setText, so filling in the starting count emits nothing. The
    // expiry field is left out because delta() does not read it.
    connect(m_line.qty(), &KvEditableText::textChanged, this, &WarehouseStocktakeLine::deltaChanged);
    // The batch decides what the count is compared with, so editing it changes the difference even
    // when the count stays the same.
    connect(m_line.lot(), &KvEditableText::textChanged, this, &WarehouseStocktakeLine::deltaChanged);
}

WarehouseStocktakeLine::~WarehouseStocktakeLine() = default;

QString WarehouseStocktakeLine::code() const
{
    // An item without a code is shown by its barcode.
    const QString code = kvs(at(item(), "code"));
    return code.isEmpty() ? kvs(at(item(), "barcode")) : code;
}

QString WarehouseStocktakeLine::unit() const { return kvs(at(item(), "unit")); }

QString WarehouseStocktakeLine::stockText() const { return m_unknown ? QStringLiteral("—") : Fmt::int0(m_line.stock().toDouble()); }

std::optional<double> WarehouseStocktakeLine::delta() const
{
    // A draft item missing from the warehouse has no stock to compare with, so it has no
    // difference at all, which the texts show as a dash and not as 0.
    if (m_unknown)
        return std::nullopt;
    // A batch of only spaces counts as no batch. With 10 of an item in stock and 4 of them in
    // batch A, a count of 5 is set against 4 when the line names A, and against 10 when it names
    // none.
    const bool batch = !m_line.lot()->text().trimmed().isEmpty();
    return whStocktakeDelta(m_line.qty()->text(), batch ? lotHeld() : stock());
}

double WarehouseStocktakeLine::lotHeld() const
{
    // A batch the table does not hold counts as 0 on hand, which is also the answer while no
    // batches have loaded yet.
    return m_lotHeld ? m_lotHeld->value(whStocktakeLotKey(kvs(at(item(), "id")), m_line.lot()->text()), 0) : 0;
}

QString WarehouseStocktakeLine::deltaText() const
{
    const auto d = delta();
    return d ? stocktakeSignedText(*d) : QStringLiteral("—");
}

QString WarehouseStocktakeLine::deltaKind() const
{
    const auto d = delta();
    return d ? stocktakeDeltaKind(*d) : QStringLiteral("none");
}

// ---- The form

StocktakeFormPageState::StocktakeFormPageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents,
                                                         AppShell &shell, Args args, QObject *parent)
    : DialogState(parent), m_warehouse(warehouse), m_documents(documents), m_shell(shell),
      m_warehouses(std::move(args.warehouses)), m_existing(std::move(args.existing)), m_userName(std::move(args.userName)),
      m_search(std::make_unique<KvItemSearchFieldState>(shell.messenger())),
      m_emptyImport(std::make_unique<KvExcelEmptyImportState>(warehouse, shell.messenger(), KvTemplateKind::stocktake)),
      m_saveKey(std::make_shared<RequestKey>(QStringLiteral("st_"))),
      m_approveKey(std::make_shared<RequestKey>(QStringLiteral("sta_"))),
      m_archiveKey(std::make_unique<RequestKey>(QStringLiteral("stf_")))
{
    // A draft brings its own id and version, so its first save is already an update. Its lines
    // wait for the catalogue; m_prefillPending marks that and holds back saving.
    if (m_existing) {
        m_warehouseId = kvs(at(*m_existing, "warehouse_id"));
        m_note.setText(kvs(at(*m_existing, "note")));
        m_savedId = kvs(at(*m_existing, "id"));
        m_savedVersion = at(*m_existing, "version");
        m_savedCode = kvs(at(*m_existing, "code"));
        m_readLines = kvMapList(at(*m_existing, "lines"));
        m_prefillPending = true;
    } else {
        // The screen's current warehouse is taken only if it is in the list. Reading
        // args.currentId is still valid here, since the initialisers moved out only the other
        // members of args.
        for (const Json &w : std::as_const(m_warehouses)) {
            if (!args.currentId.isEmpty() && kvs(at(w, "id")) == args.currentId)
                m_warehouseId = args.currentId;
        }
        // Otherwise the first warehouse is chosen. With an empty list none is, and save() then
        // asks for one.
        if (!m_warehouseId && !m_warehouses.isEmpty())
            m_warehouseId = kvs(at(m_warehouses.first(), "id"));
    }
    // A picked item starts with its book stock as the count, without batch or expiry, so the
    // person only corrects what differs.
    m_search->setOnPick([this](const Json &item) {
        addLine(item, kvn(at(item, "stock")), QString(), QString());
    });
    // Taken after the warehouse and note are set, so these starting values do not make the form
    // dirty. A draft gets a new signature once its lines are filled in.
    m_initialSig = signature();
}

StocktakeFormPageState::~StocktakeFormPageState()
{
    // Coroutines may still be waiting on a reply or a dialog when the form goes. Cancelling their
    // tickets makes them return on resuming, before they use a member of the destroyed form.
    m_itemsSlot.cancel();
    m_saveSlot.cancel();
    m_importSlot.cancel();
    m_closeSlot.cancel();
}

DialogRequest<bool> StocktakeFormPageState::request(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents,
                                                        AppShell &shell, Args args)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The services and the shell are captured by reference and must outlive the request. The args
    // are copied, so the function does not use them up, and the new state has no parent, so the
    // caller must take ownership.
    out.makeState = [&warehouse, &documents, &shell, args]() -> DialogState * {
        return new StocktakeFormPageState(warehouse, documents, shell, args);
    };
    return out;
}

QVariantList StocktakeFormPageState::warehouseOptions() const
{
    QVariantList out;
    for (const Json &w : m_warehouses)
        out.append(QVariantMap{{QStringLiteral("id"), kvs(at(w, "id"))}, {QStringLiteral("name"), kvs(at(w, "name"))}});
    return out;
}

bool StocktakeFormPageState::isRetail() const
{
    // The answer decides both which list loadItems() reads and the stock type of newly added
    // lines. With no warehouse chosen, or an id that is not in the list, the form works as for a
    // retail warehouse.
    for (const Json &w : m_warehouses) {
        if (m_warehouseId && kvs(at(w, "id")) == *m_warehouseId)
            return kvs(at(w, "type")) == u"retail";
    }
    return true;
}

QVariantList StocktakeFormPageState::lines() const
{
    // The list holds plain pointers; the lines stay owned by m_lines. This is why removeLine()
    // delays deletion until the view has dropped its pointer.
    QVariantList out;
    for (const auto &line : m_lines)
        out.append(QVariant::fromValue<QObject *>(line.get()));
    return out;
}

QString StocktakeFormPageState::totalCountedText() const
{
    double sum = 0;
    // A count that is blank or cannot be read adds 0. Unknown draft lines are included here,
    // although the difference total leaves them out.
    for (const auto &line : m_lines)
        sum += kvParseNum(line->counted()->text()).value_or(JsonNumber(0)).toDouble();
    return Fmt::int0(sum);
}

namespace {
// The total is worked out from all known lines together, with both the item's stock and the batch
// quantity of each, and not by adding up the delta() of single lines.
double stocktakeTotalDelta(const std::vector<std::unique_ptr<WarehouseStocktakeLine>> &lines)
{
    QList<WhStocktakeBookLine> book;
    for (const auto &line : lines) {
        // An unknown item has no book stock, so taking 0 for it would show its whole count as a
        // difference.
        if (!line->unknown())
            book.append({kvs(at(line->item(), "id")), line->counted()->text(), line->lot()->text(), line->stock(), line->lotHeld()});
    }
    return whStocktakeBookedTotal(book);
}
} // namespace

double StocktakeFormPageState::bookedTotal() const { return stocktakeTotalDelta(m_lines); }

QString StocktakeFormPageState::totalDeltaText() const { return stocktakeSignedText(stocktakeTotalDelta(m_lines)); }

QString StocktakeFormPageState::totalDeltaKind() const { return stocktakeDeltaKind(stocktakeTotalDelta(m_lines)); }

QString StocktakeFormPageState::signature() const
{
    // Works on the field texts as typed, in line order, and takes the same five values per line as
    // save() does. A field left out here could be edited and then lost on closing without a
    // question.
    QList<WhStocktakeLineText> texts;
    for (const auto &line : m_lines)
        texts.append({at(line->item(), "id"), line->stockType(), line->counted()->text(), line->lot()->text(), line->exp()->text()});
    return whStocktakeSignature(warehouseId(), m_note.text(), texts);
}

bool StocktakeFormPageState::dirty() const { return signature() != m_initialSig; }

void StocktakeFormPageState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

void StocktakeFormPageState::setSaving(bool on)
{
    if (on == m_saving)
        return;
    m_saving = on;
    emit savingChanged();
}

void StocktakeFormPageState::setImporting(bool on)
{
    if (on == m_importing)
        return;
    m_importing = on;
    emit importingChanged();
}

// ---- Items and lines

void StocktakeFormPageState::start()
{
    // Being shown again must not load again; later loads come from retryItems() or a change of
    // warehouse.
    if (m_started)
        return;
    m_started = true;
    launch(loadItems());
}

void StocktakeFormPageState::retryItems() { launch(loadItems()); }

namespace {
// A warehouse's items and batches, made ready where each reply was decoded.
struct StocktakeItemsLoad {
    KvItems items;
    QSet<QString> wanted;             // the draft's item ids, to find among the items
    QHash<QString, qsizetype> byId;   // where each of them is
    QHash<QString, double> lotHeld;   // per item and batch, the first batch's quantity on hand
};
} // namespace

QCoro::Task<> StocktakeFormPageState::loadItems()
{
    // Each load takes a ticket, and one whose ticket is no longer valid leaves without changing
    // the catalogue, the batches or the error text.
    const auto ticket = m_itemsSlot.begin(this);
    if (!m_warehouseId) {
        // Giving the search its own catalogue back ends its waiting for items, as after a failed
        // load.
        m_search->setCatalogue(m_search->catalogue());
        emit itemsFinished();
        co_return;
    }
    const QString id = *m_warehouseId;
    m_loadingItems = true;
    m_itemsError.clear();
    emit itemsChanged();
    auto load = std::make_shared<StocktakeItemsLoad>();
    // The ids are collected only while a draft still waits for its lines. Otherwise the set stays
    // empty and the index loop below stops before its first item.
    if (m_prefillPending && m_existing) {
        for (const Json &line : kvMapList(at(*m_existing, "lines")))
            load->wanted.insert(kvs(at(line, "item_id")));
    }
    // The two callbacks work through this bare pointer and never through the form, since they run
    // where the reply is decoded. The shared pointer in this coroutine keeps the target alive
    // while the reads are awaited.
    StocktakeItemsLoad *into = load.get();
    ListTake takeItems = [into](Json &&list) {
        into->items = KvItemCatalogue::of(std::move(list));
        const Json &items = into->items->items;
        for (qsizetype i = 0; i < qsizetype(items.size()) && !into->wanted.isEmpty(); ++i) {
            const QString itemId = kvs(at(items[size_t(i)], "id"));
            // If an id occurs twice among the items, the later position replaces the earlier one.
            if (into->wanted.contains(itemId))
                into->byId.insert(itemId, i);
        }
    };
    // The batches, for the differences of batch lines.
    ListTake takeLots = [into](Json &&list) {
        for (const Json &lot : list) {
            if (!lot.is_object())
                continue;
            const QString key = whStocktakeLotKey(kvs(at(lot, "item_id")), kvs(at(lot, "lot_no")));
            // The first row for an item and batch wins: rows of 4 and then 6 under the same key
            // leave 4, not 10.
            if (!into->lotHeld.contains(key))
                into->lotHeld.insert(key, whN(at(lot, "qty_on_hand")));
        }
    };
    try {
        // The kind of warehouse picks the source: SKUs for a retail one, inventory items for the
        // others.
        auto reading = isRetail() ? m_warehouse.readWarehouseSkus(id, std::move(takeItems))
                                  : m_warehouse.readInventory(std::optional<QString>(id), std::move(takeItems));
        co_await reading;
        if (!ticket) {
            freeOffThread(std::move(load));
            co_return;
        }
        // The batches are read only after the items have arrived, and nothing is put into the form
        // until both are in. A failure of either read therefore leaves the earlier catalogue and
        // batch table as they were.
        auto lotsReading = m_warehouse.readLots(id, std::move(takeLots));
        co_await lotsReading;
        if (!ticket) {
            freeOffThread(std::move(load));
            co_return;
        }
        // The lines share the one table: it is swapped whole, and the old one freed off this thread.
        m_lotHeld->swap(load->lotHeld);
        // Swapping the table changes no field, so the lines would not notice it; each must be told
        // to work out its difference again.
        for (const auto &line : m_lines)
            emit line->deltaChanged();
        // Must come before prefill(), which uses the positions in byId to index the search's
        // items. Against the earlier catalogue they would point at wrong items or past the end.
        m_search->setCatalogue(std::move(load->items));
        m_loadingItems = false;
        emit itemsChanged();
        if (m_prefillPending && m_existing) {
            // Cleared only on this successful path. After a failed load it stays set, so saving
            // remains blocked and a retry still fills the draft.
            m_prefillPending = false;
            prefill(*m_existing, load->byId);
            // The filled-in lines are the draft as it was saved, so they become the new starting
            // point and do not count as the person's changes.
            m_initialSig = signature();
        }
        freeOffThread(std::move(load));
    } catch (const ApiException &e) {
        // A failure of an outdated load is not reported, because its warehouse may no longer be
        // the one shown.
        if (!ticket)
            co_return;
        m_loadingItems = false;
        m_itemsError = whCleanError(e.message);
        emit itemsChanged();
        toast(m_itemsError, true);
        m_search->setCatalogue(m_search->catalogue()); // codes scanned meanwhile are answered, not held
    }
    emit itemsFinished();
}

void StocktakeFormPageState::prefill(const Json &detail, const QHash<QString, qsizetype> &byId)
{
    for (const Json &line : kvMapList(at(detail, "lines"))) {
        const QString itemId = kvs(at(line, "item_id"));
        const Json &countedValue = at(line, "counted_qty");
        std::optional<JsonNumber> counted = JsonNumber::fromJson(countedValue);
        // A count that does not read as a JSON number is tried as text, so "12.5" gives 12.5; text
        // that is no number gives 0.
        if (!counted) {
            bool ok = false;
            const double parsed = kvs(countedValue).toDouble(&ok);
            counted = ok ? JsonNumber(parsed) : JsonNumber(0);
        }
        const auto found = byId.constFind(itemId);
        Json item;
        // byId was built from this draft's item ids, so an id missing from it is not among the
        // warehouse's items.
        bool unknown = found == byId.cend();
        if (!unknown) {
            item = m_search->items()[size_t(*found)];
        } else {
            // Kept as saved: its count is never dropped; the server names it if it refuses the item.
            item = Json::object();
            item["id"] = at(line, "item_id");
            item["code"] = at(line, "item_code");
            item["barcode"] = at(line, "barcode");
            item["name"] = at(line, "item_name");
            item["unit"] = at(line, "unit");
        }
        // The stock type comes from the saved line, not from the warehouse's kind as for new
        // lines, so a draft keeps what it was saved with.
        auto made = std::make_unique<WarehouseStocktakeLine>(item, kvs(at(line, "item_type")), counted, kvs(at(line, "lot_no")),
                                                             kvs(at(line, "expiry_date")), unknown, m_lotHeld);
        connect(made.get(), &WarehouseStocktakeLine::deltaChanged, this, &StocktakeFormPageState::totalsChanged);
        m_lines.push_back(std::move(made));
    }
    // Sent once after the whole loop, so the view does not rebuild its table for every line of the
    // draft.
    emit linesChanged();
    emit totalsChanged();
}

void StocktakeFormPageState::addLine(const Json &item, std::optional<JsonNumber> counted, QString lot, QString exp, bool unknown)
{
    // Lines are not merged: picking the same item twice gives two lines, which lets each carry its
    // own batch and expiry.
    auto made = std::make_unique<WarehouseStocktakeLine>(item, isRetail() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                                         counted, std::move(lot), std::move(exp), unknown, m_lotHeld);
    connect(made.get(), &WarehouseStocktakeLine::deltaChanged, this, &StocktakeFormPageState::totalsChanged);
    m_lines.push_back(std::move(made));
    emit linesChanged();
    emit totalsChanged();
}

void StocktakeFormPageState::chooseWarehouse(const QString &id)
{
    // Lines belong to the items of one warehouse, so the choice is fixed once there is a line or
    // the form holds a draft. Choosing the same warehouse again does not reload it.
    if (warehouseLocked() || (m_warehouseId && *m_warehouseId == id))
        return;
    m_warehouseId = id;
    // Nothing of the other warehouse's items can be added while this one's load.
    m_search->expectItems();
    emit warehouseChanged();
    // The new id must be set before this, because loadItems() reads it as it starts.
    launch(loadItems());
}

void StocktakeFormPageState::removeLine(int index)
{
    if (index < 0 || size_t(index) >= m_lines.size())
        return;
    // The view lets go of the line first; the line goes once the event loop comes back.
    std::unique_ptr<WarehouseStocktakeLine> gone = std::move(m_lines[size_t(index)]);
    // The slot was emptied by the move above, so erasing it destroys no line; `gone` still owns it
    // while the signals run.
    m_lines.erase(m_lines.begin() + index);
    emit linesChanged();
    emit totalsChanged();
    // Ownership is released first; if `gone` kept it, the line would be destroyed at the end of
    // this function and again by deleteLater.
    gone.release()->deleteLater();
}

// ---- Imports

void StocktakeFormPageState::importFromPaste()
{
    // Rows are matched against the loaded items, so a paste during loading would report good codes
    // as not found.
    if (!m_loadingItems)
        launch(doPaste());
}

QCoro::Task<> StocktakeFormPageState::doPaste()
{
    const auto ticket = m_importSlot.begin(this);
    auto asked = m_shell.dialogs().ask(WarehouseStocktakePasteDialogState::request());
    const std::optional<QString> text = co_await asked;
    // No text means the dialog was left without a table, and the form stays as it is.
    if (!ticket || !text)
        co_return;
    applyPaste(*text);
}

void StocktakeFormPageState::applyPaste(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    addImported(whStocktakeSplitPaste(text));
}

void StocktakeFormPageState::addImported(const QList<QStringList> &rows)
{
    // Imported rows are added after the existing lines. Rows whose item is not found add nothing
    // and are named in the message.
    const WhStocktakeImport found = whStocktakeApplyRows(rows, m_search->items());
    const QString stockType = isRetail() ? QStringLiteral("sku") : QStringLiteral("inventory");
    for (const WhStocktakeImportLine &line : found.lines) {
        auto made = std::make_unique<WarehouseStocktakeLine>(line.item, stockType, line.qty, line.lot, line.exp, false, m_lotHeld);
        connect(made.get(), &WarehouseStocktakeLine::deltaChanged, this, &StocktakeFormPageState::totalsChanged);
        m_lines.push_back(std::move(made));
    }
    emit linesChanged();
    emit totalsChanged();
    // The message is shown as an error as soon as one row was not found, even though the found
    // rows have been added.
    toast(whStocktakeImportMessage(int(found.lines.size()), found.notFound), !found.notFound.isEmpty());
}

void StocktakeFormPageState::importFromFile()
{
    if (!m_loadingItems && !m_importing)
        launch(readThenImport(std::nullopt, QString()));
}

void StocktakeFormPageState::importFileBytes(QByteArray bytes, QString fileName)
{
    // Unlike importFromFile(), this does not check for a running load, so the caller must see to
    // it that the items are in.
    launch(readThenImport(std::move(bytes), std::move(fileName)));
}

QCoro::Task<> StocktakeFormPageState::readThenImport(std::optional<QByteArray> bytes, QString fileName)
{
    // The slot ticket is taken only in importData(), so this guard covers the time the file dialog
    // is open or the file is being read.
    QPointer<StocktakeFormPageState> self(this);
    std::optional<KvSpreadsheetData> data;
    QString failure;
    try {
        if (bytes) {
            auto reading = kvReadSpreadsheet(std::move(*bytes), std::move(fileName));
            data = co_await reading;
        } else {
            // Nothing when the person cancels the file dialog.
            auto picking = kvPickSpreadsheetData();
            data = co_await picking;
        }
    } catch (const KvImportException &e) {
        failure = e.message;
    } catch (const std::exception &e) {
        // Failures are kept as text and not shown here, because the form may be gone; it is
        // touched only after the check of `self`.
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        fileFailed(failure);
    // After a failure or a cancelled file dialog there is no data, so the import ends here. A
    // cancelled one shows no message.
    if (data)
        co_await importData(std::move(*data));
    else
        emit importFinished();
}

void StocktakeFormPageState::fileFailed(const QString &message)
{
    toast(t(QStringLiteral("Không đọc được file")) + QStringLiteral(": ") + whCleanError(message), true);
}

QCoro::Task<> StocktakeFormPageState::importData(KvSpreadsheetData data)
{
    const auto ticket = m_importSlot.begin(this);
    setImporting(true);
    QString failure;
    try {
        // The columns and every count are checked before the file is archived or a line added.
        const QList<QStringList> rows = whStocktakeFileRows(data);
        // The rows are read before the data is moved away below and are copied into the callback.
        // The callback reaches the form through this guard, since it may run after the form has
        // closed.
        QPointer<StocktakeFormPageState> self(this);
        auto archived = kvArchiveThenImport(
            m_documents, std::move(data), m_importedFileIds,
            [self, rows]() -> QCoro::Task<> {
                if (self)
                    self->addImported(rows);
                co_return;
            },
            QString(kSourceScreen), m_archiveKey.get());
        co_await archived;
    } catch (const KvImportException &e) {
        failure = e.message;
    } catch (const ApiException &e) {
        failure = e.message;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Without a valid ticket the form may no longer exist, so neither the importing flag nor the
    // message is touched.
    if (!ticket)
        co_return;
    setImporting(false);
    if (!failure.isEmpty())
        fileFailed(failure);
    emit importFinished();
}

// ---- Saving

void StocktakeFormPageState::saveDraft() { launch(save(false)); }

void StocktakeFormPageState::complete() { launch(save(true)); }

QCoro::Task<> StocktakeFormPageState::save(bool complete)
{
    // There is no wait between this check and setSaving(true), so two quick presses cannot both
    // get through.
    if (m_saving)
        co_return;
    if (!m_warehouseId || m_warehouseId->isEmpty()) {
        toast(t(QStringLiteral("Chọn kho kiểm")), true);
        co_return;
    }
    if (m_prefillPending) {
        // The draft's lines are not in yet: saving now would replace them with nothing.
        toast(t(QStringLiteral("Chưa tải được hàng hóa của phiếu tạm, chưa lưu được. Bấm Thử lại.")), true);
        co_return;
    }
    QList<WhStocktakeLineText> texts;
    for (const auto &line : m_lines)
        texts.append({at(line->item(), "id"), line->stockType(), line->counted()->text(), line->lot()->text(), line->exp()->text()});
    const Json lines = whStocktakeBodyLines(texts);
    if (lines.empty()) {
        toast(t(QStringLiteral("Thêm ít nhất một dòng kiểm và nhập SL thực tế")), true);
        co_return;
    }
    const auto ticket = m_saveSlot.begin(this);
    // Set before the question is asked, so neither another save nor closing the form can start
    // while it is open.
    setSaving(true);
    // Balancing asks once, with what it books; a press that settles an earlier balance does not.
    if (complete && !(m_approveKey->inDoubt() && m_pendingApprove)) {
        auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Hoàn thành phiếu kiểm")),
            t(QStringLiteral("Lưu phiếu và cân bằng kho: tồn kho thay đổi tổng cộng %1. Thao tác này không hoàn tác được."))
                .arg(totalDeltaText()),
            t(QStringLiteral("Hoàn thành")), t(QStringLiteral("Hủy"))));
        const std::optional<bool> sure = co_await asked;
        if (!ticket)
            co_return;
        // Dismissing the question counts as a no. Nothing has been sent by then, so only the
        // saving flag is put back.
        if (!sure || !*sure) {
            setSaving(false);
            emit saveFinished();
            co_return;
        }
    }
    // Holds no id or version, so the same body serves a create and an update and can be compared
    // with m_savedBody later.
    Json body = Json::object();
    body["warehouse_id"] = m_warehouseId->toStdString();
    body["note"] = m_note.text().trimmed().toStdString();
    body["lines"] = lines;

    // The senders hold the service and not the form, because a write may still run, or be sent
    // again, when the press that made it is over.
    ApiServiceWarehouseApi *warehouse = &m_warehouse;
    KeyedWrite::Sender saveSend = [warehouse](Json sent, QString key) -> QCoro::Task<Json> {
        co_return co_await warehouse->saveStocktake(std::move(sent), std::move(key));
    };
    // The count as an update of the saved draft, at the version it was left.
    const auto update = [body, saveSend](const QString &id, const Json &version) {
        Json sent = Json::object();
        sent["id"] = id.toStdString();
        sent["version"] = version;
        for (const auto &[k, v] : body.items())
            sent[k] = v;
        return KeyedWrite{sent, saveSend};
    };
    // Copies of the shared pointers keep both keys alive in this coroutine even if the form is
    // destroyed during a write.
    const std::shared_ptr<RequestKey> saveKey = m_saveKey;
    const std::shared_ptr<RequestKey> approveKey = m_approveKey;
    // What a save that landed left on the server, taken in by the form once the press is over.
    const auto landed = std::make_shared<std::optional<Json>>();
    QString failure;
    bool done = false;
    bool approvedEarlier = false;
    // Writes to the form's members, so it is called only after a ticket check. The adopted lines
    // become the base for telling later which lines someone else changed.
    const auto adopt = [this](const Json &reply) {
        m_savedId = kvs(at(reply, "id"));
        m_savedVersion = at(reply, "version");
        m_savedCode = kvs(at(reply, "code"));
        m_readLines = kvMapList(at(reply, "lines"));
        m_savedOnce = true;
        emit savedChanged();
    };
    try {
        // A balance whose answer was lost goes again first, as it was and under its key: once it landed
        // the count is final and nothing more is sent.
        if (approveKey->inDoubt() && m_pendingApprove) {
            std::optional<WriteOutcome> out;
            try {
                auto settling = approveKey->write(*m_pendingApprove, nullptr);
                out = co_await settling;
            } catch (const ApiException &) {
                // Still in doubt means the balance may yet have landed, so the press stops and
                // keeps it pending. A clear refusal is swallowed: nothing was booked, and this
                // press goes on with a normal save.
                if (approveKey->inDoubt())
                    throw;
            }
            if (!ticket)
                co_return;
            m_pendingApprove.reset();
            if (out) {
                adopt(out->reply);
                done = true;
                // If a count was saved as 5, the answer to its balance was lost and the person
                // then typed 6, the balance stands at 5. The bodies differ, so the person is told
                // that the later edit was not written.
                approvedEarlier = m_savedBody != body;
            }
        }
        if (!done) {
            // The save: one whose reply was lost is sent again first; if it landed, this press updates
            // the draft it made, at the version it left.
            KeyedWrite now = m_savedId.isEmpty() ? KeyedWrite{body, saveSend} : update(m_savedId, m_savedVersion);
            // Called when the earlier save turns out to have landed. If that was a create that
            // left id 12 at version 1, this press becomes an update of 12 at version 1, not a
            // second create. The reply goes into `landed`, not into the form, which may be gone.
            auto rebase = [landed, update](const Json &, const Json &reply) -> std::optional<KeyedWrite> {
                *landed = reply;
                return update(kvs(at(reply, "id")), at(reply, "version"));
            };
            std::optional<ApiException> refused;
            Json reply;
            try {
                auto sending = saveKey->write(std::move(now), rebase);
                const WriteOutcome out = co_await sending;
                reply = out.reply;
            } catch (const ApiException &e) {
                // Held back and not handled at once, so that a create that landed is adopted
                // before the error leaves this block; otherwise the next press would create the
                // count again.
                refused = e;
            }
            if (!ticket)
                co_return;
            // A create that landed is this form's draft, whatever became of the correction after it.
            if (*landed)
                adopt(**landed);
            if (refused)
                throw *refused;
            // Adopted before the approval is sent: the approval needs this id and version, and if
            // it fails, the next press updates this count.
            adopt(reply);
            m_savedBody = body;
            if (complete) {
                Json decision = Json::object();
                decision["action"] = "approve";
                decision["version"] = m_savedVersion;
                const QString id = m_savedId;
                // The version is taken from the stored decision, so sending it again carries the
                // version that was decided on, whatever m_savedVersion holds by then.
                KeyedWrite approve{decision, [warehouse, id](Json sent, QString key) -> QCoro::Task<Json> {
                                       co_return co_await warehouse->approveStocktake(id, at(sent, "version"), std::move(key));
                                   }};
                // Stored before the wait, so that it is there for the next press if the answer
                // gets lost.
                m_pendingApprove = approve;
                auto approving = approveKey->write(approve, nullptr);
                const WriteOutcome out = co_await approving;
                if (!ticket)
                    co_return;
                m_pendingApprove.reset();
                adopt(out.reply);
            }
            done = true;
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // After a clear refusal the balance is dropped, and the next press to complete asks for
        // confirmation again. One still in doubt is kept to be sent again first.
        if (!approveKey->inDoubt())
            m_pendingApprove.reset();
        failure = whCleanError(e.message);
        // Only a copy that is still a draft can be written over. For other states the version is
        // not moved forward and the server's message is shown.
        if (isStaleSave(e) && kvs(at(e.current, "status")) == u"draft") {
            // Another save since this form read the count: say which lines it changed, keep these
            // counts, and let the next press save them onto the newer copy.
            const QStringList changed = whStocktakeChangedLines(m_readLines, at(e.current, "lines"));
            // Taking the newer version lets the next press pass the version check. The comparison
            // above had to come first, because the next line replaces the lines it compares with.
            m_savedVersion = at(e.current, "version");
            m_readLines = kvMapList(at(e.current, "lines"));
            if (changed.isEmpty()) {
                failure = t(QStringLiteral("Phiếu kiểm đã được lưu ở máy khác sau khi bạn mở. Số đếm của bạn vẫn còn; bấm lưu lần nữa để ghi lên bản mới."));
            } else {
                // At most five names are shown: seven changed lines give five names and an
                // ellipsis.
                QString names = changed.mid(0, 5).join(QStringLiteral(", "));
                if (changed.size() > 5)
                    names += QStringLiteral("…");
                failure = t(QStringLiteral("Phiếu kiểm đã được lưu ở máy khác sau khi bạn mở, đổi các dòng: %1. Số đếm của bạn vẫn còn; bấm lưu lần nữa để ghi lên bản mới.")).arg(names);
            }
        }
    }
    if (!ticket)
        co_return;
    setSaving(false);
    emit saveFinished();
    if (!failure.isEmpty()) {
        toast(failure, true);
        // The form stays open with its counts, so the person can press again.
        co_return;
    }
    if (approvedEarlier)
        toast(t(QStringLiteral("Phiếu kiểm đã được cân bằng kho ở lần bấm trước; phần sửa sau đó không ghi được vì phiếu đã khóa.")), true);
    finish(true);
}

// ---- Leaving

void StocktakeFormPageState::confirm() { requestClose(); }

void StocktakeFormPageState::requestClose()
{
    // Also ignored while the leave question is open, so pressing Escape repeatedly does not stack
    // up questions.
    if (!m_saving && !m_closing)
        launch(doClose());
}

QCoro::Task<> StocktakeFormPageState::doClose()
{
    const auto ticket = m_closeSlot.begin(this);
    if (!dirty()) {
        // True tells the caller that something was saved, even if this last step changed nothing;
        // an empty value means there is no result.
        finish(m_savedOnce ? QVariant(true) : QVariant());
        co_return;
    }
    m_closing = true;
    auto asked = m_shell.dialogs().ask(WarehouseStocktakeLeaveDialogState::request());
    const std::optional<QString> choice = co_await asked;
    if (!ticket)
        co_return;
    // Reset before the answer is looked at, so that a dismissed question leaves a form that can be
    // closed again.
    m_closing = false;
    if (!choice)
        co_return;
    // Discarding drops only the edits since the last save. A draft already on the server stays
    // there, so the result is still true in that case.
    if (*choice == u"discard")
        finish(m_savedOnce ? QVariant(true) : QVariant());
    else if (*choice == u"save")
        co_await save(false);
}
