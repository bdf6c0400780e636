#include "purchase_doc_form_state.h"

#include "api_client.h"
#include "screens/warehouse/kv_excel.h"
#include "screens/warehouse/kv_excel_empty_import_state.h"
#include "screens/warehouse/kv_item_search_field_state.h"
#include "purchase_import_rules.h"
#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api/purchase_api.h"
#include "services/api/warehouse_api.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include "ui/launch.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"
#include "utils/signal_wait.h"

#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <QRegularExpression>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

const Json &pfKey(const Json &object, const char *key) { return at(object, key); }
QString pfText(const Json &object, const char *key) { return kvs(pfKey(object, key)); }
JsonNumber pfNum(const QString &text) { return kvParseNum(text).value_or(JsonNumber(0)); }
QString pfMessage(const ApiException &e)
{
    QString m = e.message;
    if (m.startsWith(QStringLiteral("Exception: ")))
        m = m.mid(11);
    return m;
}

// The prefilled line's number: a number as it is, numeric text parsed, anything else 0.
JsonNumber pfLineNumber(const Json &value)
{
    if (value.is_number())
        return kvn(value);
    return kvParseNum(kvs(value)).value_or(JsonNumber(0));
}

// The completion's body: the warehouse when the form has one, the version just saved.
Json pfCompletionBody(const std::optional<QString> &warehouseId, const Json &version)
{
    Json done = Json::object();
    if (warehouseId)
        done["warehouse_id"] = sstr(*warehouseId);
    if (!version.is_null())
        done["version"] = version;
    return done;
}

// What one completion key stands for: that document with that body.
Json pfCompletionKeyed(const QString &id, const Json &done)
{
    Json keyed = Json::object();
    keyed["id"] = sstr(id);
    keyed["body"] = done;
    return keyed;
}

// A line not saved yet is known by an id of the form's own until the server gives it one; unique in
// the program, so an earlier form's lines are never taken for this one's.
bool pfOwnRowId(const QString &id) { return id.startsWith(QLatin1Char('~')); }
QString pfNewRowId()
{
    static qint64 serial = 0;
    return QStringLiteral("~%1").arg(++serial);
}
qint64 pfNextFormSerial()
{
    static qint64 serial = 0;
    return ++serial;
}

// The body as the server takes it: the form's own line ids left out (the server makes the ids).
Json pfSendable(Json doc)
{
    if (Json *lines = doc.is_object() && doc.contains("lines") ? &doc["lines"] : nullptr; lines && lines->is_array()) {
        for (Json &line : *lines) {
            if (line.is_object() && pfOwnRowId(kvs(at(line, "id"))))
                line.erase("id");
        }
    }
    return doc;
}

// A document's content without the id and version that only say where it goes.
Json pfFields(Json doc)
{
    if (doc.is_object()) {
        doc.erase("id");
        doc.erase("version");
    }
    return doc;
}

} // namespace

// The writes of one purchase document: its draft's save and its completion, each under its request
// key. Kept by document (kind and id) while one is in doubt, so a form opened again on that document
// settles it first; the completion's content, to tell a correction made since.
struct PurchaseDocWrites {
    RequestKey save{QStringLiteral("pf_")};
    RequestKey complete{QStringLiteral("pc_")};
    Json completedFrom;
};

namespace {

QHash<QString, std::shared_ptr<PurchaseDocWrites>> &pfWritesByDoc()
{
    static QHash<QString, std::shared_ptr<PurchaseDocWrites>> writes;
    return writes;
}

bool pfUnmatched(const KvDocLine &line)
{
    const Json &flag = at(line.item(), "_unmatched");
    return flag.is_boolean() && flag.get<bool>();
}

struct PfPlanned {
    std::shared_ptr<PurchaseImportPlan> plan; // shared: a future's result is copied
    std::shared_ptr<std::unique_ptr<PurchaseLinesWatch>> watch;
    std::exception_ptr error;
};

// A long file's rows are read, looked up and made into lines on a worker thread; their inputs are
// connected to a watch and handed to `ui` there, so the form only takes the lines over.
QFuture<PfPlanned> pfPlanOffThread(std::shared_ptr<const KvSpreadsheetData> data, Json items, bool isReturn, QString stockType,
                                   QThread *ui)
{
    auto promise = std::make_shared<QPromise<PfPlanned>>();
    QFuture<PfPlanned> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, data = std::move(data), items = std::move(items), isReturn,
                                          stockType = std::move(stockType), ui] {
        PfPlanned result;
        try {
            result.plan = std::make_shared<PurchaseImportPlan>(
                purchasePlanImport(purchaseReadImportRows(*data, items), isReturn, stockType));
            auto watch = std::make_unique<PurchaseLinesWatch>();
            for (PurchaseImportGroup &group : result.plan->groups) {
                const KvDocLine *line = group.line.get();
                group.total = line->lineTotal().toDouble();
                group.unmatched = pfUnmatched(*line);
                for (KvEditableText *input : {line->qty(), line->cost()})
                    QObject::connect(input, &KvEditableText::textChanged, watch.get(), [seen = watch.get(), line] {
                        if (seen->edited)
                            seen->edited(line);
                    });
                for (KvEditableText *input : {line->qty(), line->cost(), line->lot(), line->mfg(), line->exp()})
                    input->moveToThread(ui);
            }
            watch->moveToThread(ui);
            result.watch = std::make_shared<std::unique_ptr<PurchaseLinesWatch>>(std::move(watch));
        } catch (...) {
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

QCoro::Task<> pfNothing() { co_return; }

// What the form did not take of a plan: its lines die here, on the thread their inputs belong to;
// the rest of the plan (a group per line, with its rows) on a worker.
void pfDropPlanned(PfPlanned &planned)
{
    if (planned.plan) {
        for (PurchaseImportGroup &group : planned.plan->groups)
            group.line.reset();
        freeOffThread(std::move(planned.plan));
    }
    if (planned.watch)
        planned.watch->reset();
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
        const JsonNumber vat = kvn(pfKey(m_existing, isReturn() ? "vat_refund" : "vat_amount"));
        if (vat.toDouble() > 0) {
            m_vatOn = true;
            m_vatText.setText(kvNumText(vat));
        }
        m_docId = pfText(m_existing, "id");
        m_code = pfText(m_existing, "code");
        m_version = pfKey(m_existing, "version");
    }
    if (!m_docId.isEmpty()) {
        // The document's keys: those of an earlier form on it, while one of its writes is in doubt.
        std::shared_ptr<PurchaseDocWrites> &held = pfWritesByDoc()[docKey()];
        if (!held)
            held = std::make_shared<PurchaseDocWrites>();
        m_writes = held;
        m_base = shapeOf(m_existing);
    } else {
        m_writes = std::make_shared<PurchaseDocWrites>();
    }
    m_emptyImport = new KvExcelEmptyImportState(warehouse, shell.messenger(),
                                                isReturn() ? KvTemplateKind::issue : KvTemplateKind::purchaseIn,
                                                kvSaveDialog(), this);
    m_search->setOnPick([this](const Json &item) { addItem(item); });
    for (KvEditableText *input : {&m_vatText})
        connect(input, &KvEditableText::textChanged, this, &PurchaseDocFormState::refreshTotals);
    m_savedSig = stateSig();
}

PurchaseDocFormState::~PurchaseDocFormState()
{
    if (!m_closed) {
        m_closed = true;
        emit finished(writesInDoubt());
    }
    // Settled: the next form on this document starts with keys of its own.
    if (!m_docId.isEmpty() && !writesInDoubt() && pfWritesByDoc().value(docKey()) == m_writes)
        pfWritesByDoc().remove(docKey());
}

bool PurchaseDocFormState::writesInDoubt() const { return m_writes->save.inDoubt() || m_writes->complete.inDoubt(); }

QString PurchaseDocFormState::docKey() const
{
    return (isReturn() ? QStringLiteral("return/") : QStringLiteral("receipt/")) + m_docId;
}

const QHash<QString, QString> &PurchaseDocFormState::fieldLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("supplier_id"), QStringLiteral("Nhà cung cấp")},
        {QStringLiteral("supplier_name_manual"), QStringLiteral("Tên nơi mua")},
        {QStringLiteral("warehouse_id"), QStringLiteral("Kho")},
        {QStringLiteral("note"), QStringLiteral("Ghi chú")},
        {QStringLiteral("vat_amount"), QStringLiteral("VAT nhập hàng")},
        {QStringLiteral("vat_refund"), QStringLiteral("VAT hoàn lại")},
        {QStringLiteral("invoice_no"), QStringLiteral("Số hóa đơn đầu vào")},
        {QStringLiteral("lines"), QStringLiteral("Dòng hàng")},
        {QStringLiteral("lines.item_id"), QStringLiteral("Mã hàng")},
        {QStringLiteral("lines.qty"), QStringLiteral("Số lượng")},
        {QStringLiteral("lines.unit_cost"), QStringLiteral("Đơn giá")},
        {QStringLiteral("lines.unit"), QStringLiteral("ĐVT")},
        {QStringLiteral("lines.uom"), QStringLiteral("ĐVT")},
        {QStringLiteral("lines.lot_no"), QStringLiteral("Lô")},
        {QStringLiteral("lines.mfg_date"), QStringLiteral("NSX")},
        {QStringLiteral("lines.expiry_date"), QStringLiteral("HSD")},
    };
    return labels;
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

QString PurchaseDocFormState::countLabel() const
{
    return t(QStringLiteral("Tổng tiền hàng (%1)")).arg(m_lines.size());
}

QString PurchaseDocFormState::subtotalText() const { return Fmt::money(subtotal()); }

QString PurchaseDocFormState::totalText() const
{
    const double vat = m_vatOn ? pfNum(m_vatText.text()).toDouble() : 0;
    return Fmt::money(subtotal() + vat);
}

bool PurchaseDocFormState::isRetailWh() const
{
    for (const Json &w : m_warehouses) {
        if (pfText(w, "id") == warehouseId())
            return pfText(w, "type") == u"retail";
    }
    return true;
}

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
    const std::optional<QString> warehouse = m_warehouseId;
    const bool retail = isRetailWh();
    try {
        auto partnersCall = m_contacts.getPartners(QStringLiteral("supplier"));
        const Json partners = co_await partnersCall;
        if (!ticket)
            co_return;
        Json items = Json::array();
        if (warehouse) {
            if (retail) {
                auto call = m_warehouse.getWarehouseSkus(*warehouse);
                items = co_await call;
            } else {
                auto call = m_warehouse.getInventory(*warehouse);
                items = co_await call;
            }
            if (!ticket)
                co_return;
        }
        m_suppliers = kvMapList(pfKey(partners, "partners"));
        m_items = kvMapList(items);
        m_search->setItems(m_items);
        emit suppliersChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        toast(pfMessage(e));
        m_search->setItems(m_items); // codes scanned meanwhile are answered, not held
    }
    setLoading(false);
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
    QList<const KvDocLine *> rows;
    for (const auto &line : m_lines)
        rows << line.get();
    m_lineRows.replaceAll(rows);
    emit linesChanged();
    refreshTotals();
}

std::unique_ptr<KvDocLine> PurchaseDocFormState::lineFrom(const Json &l) const
{
    const QString itemId = pfText(l, "item_id");
    Json item;
    for (const Json &candidate : m_items) {
        if (pfText(candidate, "id") == itemId) {
            item = candidate;
            break;
        }
    }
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

void PurchaseDocFormState::watchLine(const KvDocLine *line)
{
    for (KvEditableText *input : {line->qty(), line->cost()})
        connect(input, &KvEditableText::textChanged, this, [this, line] { lineEdited(line); });
}

void PurchaseDocFormState::appendLine(std::unique_ptr<KvDocLine> line)
{
    watchLine(line.get());
    m_lines.push_back(std::move(line));
}

void PurchaseDocFormState::lineEdited(const KvDocLine *line)
{
    refreshTotals();
    // An import tells the rows it changed once, when it is done.
    if (m_holdTotals)
        return;
    const int row = m_lineRows.indexOf(line);
    m_lineRows.updateRows(row, row, {PurchaseLineListModel::TotalRole});
}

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
    m_lineRows.append({m_lines.back().get()});
    emit linesChanged();
    refreshTotals();
}

void PurchaseDocFormState::selectUnit(int row, const QString &unit)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines[row]->selectUnit(unit);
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
    const qsizetype now = order.indexOf(m_lines[row]->selectedUnit());
    selectUnit(row, order.at((now + 1) % order.size()));
}

void PurchaseDocFormState::removeLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    // Out of the table first: its row lets go of the line's inputs before they die.
    m_lineRows.remove(row);
    m_rowIds.remove(m_lines[row].get());
    m_lines.erase(m_lines.begin() + row);
    emit linesChanged();
    refreshTotals();
}

void PurchaseDocFormState::refreshTotals()
{
    m_subtotal.reset();
    // An import rewrites thousands of inputs: the totals are told once, when it is done.
    if (!m_holdTotals)
        emit totalsChanged();
}

void PurchaseDocFormState::chooseWarehouse(const QString &id)
{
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

QString PurchaseDocFormState::normalizeDate(const QString &text)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = dmy.match(text);
    if (!m.hasMatch())
        return text;
    return m.captured(3) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + m.captured(1).rightJustified(2, QLatin1Char('0'));
}

QString PurchaseDocFormState::typedDate(const QString &stored)
{
    // The server keeps ISO dates; the cell is typed and read back as dd/mm/yyyy.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = iso.match(stored);
    if (!m.hasMatch())
        return stored;
    return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

Json PurchaseDocFormState::body() const { return pfSendable(withDocId(content())); }

Json PurchaseDocFormState::content() const
{
    Json lines = Json::array();
    for (const auto &line : m_lines) {
        const JsonNumber qty = pfNum(line->qty()->text());
        if (!(qty.toDouble() > 0))
            continue;
        Json l = Json::object();
        l["id"] = sstr(rowIdOf(line.get()));
        l["item_type"] = sstr(line->stockType());
        l["item_id"] = sstr(pfText(line->item(), "id"));
        l["name"] = sstr(line->name());
        l["unit"] = sstr(line->selectedUnit());
        l["uom"] = sstr(line->selectedUnit());
        l["qty"] = qty.toJson();
        l["unit_cost"] = pfNum(line->cost()->text()).toJson();
        if (!isReturn()) {
            if (const QString lot = line->lot()->text().trimmed(); !lot.isEmpty())
                l["lot_no"] = sstr(lot);
            if (const QString mfg = line->mfg()->text().trimmed(); !mfg.isEmpty())
                l["mfg_date"] = sstr(normalizeDate(mfg));
            if (const QString exp = line->exp()->text().trimmed(); !exp.isEmpty())
                l["expiry_date"] = sstr(normalizeDate(exp));
        }
        lines.push_back(std::move(l));
    }
    Json body = Json::object();
    body["supplier_id"] = m_supplierId ? Json(sstr(*m_supplierId)) : Json(nullptr);
    body["supplier_name_manual"] = m_supplierId ? std::string() : sstr(m_manualSupplier.text().trimmed());
    body["warehouse_id"] = m_warehouseId ? Json(sstr(*m_warehouseId)) : Json(nullptr);
    body["note"] = sstr(m_note.text().trimmed());
    body["lines"] = std::move(lines);
    const Json vat = m_vatOn ? pfNum(m_vatText.text()).toJson() : Json(0);
    if (isReturn()) {
        body["vat_refund"] = vat;
    } else {
        body["vat_amount"] = vat;
        body["invoice_no"] = sstr(m_invoiceNo.text().trimmed());
    }
    return body;
}

Json PurchaseDocFormState::withDocId(Json content) const
{
    Json body = Json::object();
    if (!m_docId.isEmpty())
        body["id"] = sstr(m_docId);
    for (auto it = content.begin(); it != content.end(); ++it)
        body[it.key()] = std::move(it.value());
    // The version the draft was read or last saved at: a second device's newer save is not undone.
    if (!m_docId.isEmpty() && !m_version.is_null())
        body["version"] = m_version;
    return body;
}

Json PurchaseDocFormState::shapeOf(const Json &doc) const
{
    Json lines = Json::array();
    for (const Json &l : kvMapList(pfKey(doc, "lines"))) {
        Json line = Json::object();
        line["id"] = sstr(pfText(l, "id"));
        line["item_type"] = sstr(pfText(l, "item_type"));
        line["item_id"] = sstr(pfText(l, "item_id"));
        line["name"] = sstr(pfText(l, "name"));
        line["unit"] = sstr(pfText(l, "unit"));
        line["uom"] = sstr(pfText(l, "unit"));
        line["qty"] = pfLineNumber(pfKey(l, "qty")).toJson();
        line["unit_cost"] = pfLineNumber(pfKey(l, "unit_cost")).toJson();
        if (!isReturn()) {
            for (const char *key : {"lot_no", "mfg_date", "expiry_date"}) {
                if (const QString value = pfText(l, key).trimmed(); !value.isEmpty())
                    line[key] = sstr(value);
            }
        }
        lines.push_back(std::move(line));
    }
    const QString supplier = pfText(doc, "supplier_id");
    const QString warehouse = pfText(doc, "warehouse_id");
    Json out = Json::object();
    out["supplier_id"] = supplier.isEmpty() ? Json(nullptr) : Json(sstr(supplier));
    out["supplier_name_manual"] = supplier.isEmpty() ? sstr(pfText(doc, "supplier_name").trimmed()) : std::string();
    out["warehouse_id"] = warehouse.isEmpty() ? Json(nullptr) : Json(sstr(warehouse));
    out["note"] = sstr(pfText(doc, "note").trimmed());
    out["lines"] = std::move(lines);
    if (isReturn()) {
        out["vat_refund"] = kvn(pfKey(doc, "vat_refund")).toJson();
    } else {
        out["vat_amount"] = kvn(pfKey(doc, "vat_amount")).toJson();
        out["invoice_no"] = sstr(pfText(doc, "invoice_no").trimmed());
    }
    return out;
}

QString PurchaseDocFormState::rowIdOf(const KvDocLine *line) const
{
    auto found = m_rowIds.constFind(line);
    if (found == m_rowIds.cend())
        found = m_rowIds.insert(line, pfNewRowId());
    return *found;
}

KvDocLine *PurchaseDocFormState::lineByRowId(const QString &id) const
{
    for (const auto &line : m_lines) {
        const auto found = m_rowIds.constFind(line.get());
        if (found != m_rowIds.cend() && *found == id)
            return line.get();
    }
    return nullptr;
}

void PurchaseDocFormState::takeLineIds(const Json &sentLines, const Json &gotLines)
{
    if (!sentLines.is_array() || !gotLines.is_array() || sentLines.size() != gotLines.size())
        return;
    QHash<QString, const KvDocLine *> byId;
    for (auto it = m_rowIds.cbegin(); it != m_rowIds.cend(); ++it)
        byId.insert(*it, it.key());
    for (size_t i = 0; i < sentLines.size(); ++i) {
        const QString sent = pfText(sentLines[i], "id");
        const QString got = pfText(gotLines[i], "id");
        if (!pfOwnRowId(sent) || got.isEmpty())
            continue;
        if (const KvDocLine *line = byId.value(sent))
            m_rowIds.insert(line, got);
    }
}

void PurchaseDocFormState::adoptSaved(const Json &reply)
{
    // Kept: a completion that fails now is retried on this draft, not on a new one.
    if (const QString id = pfText(reply, "id"); !id.isEmpty())
        m_docId = id;
    if (const QString code = pfText(reply, "code"); !code.isEmpty())
        m_code = code;
    m_version = pfKey(reply, "version");
    m_base = shapeOf(reply);
    if (!m_docId.isEmpty())
        pfWritesByDoc().insert(docKey(), m_writes);
}

KeyedWrite PurchaseDocFormState::saveWrite(Json content) const
{
    // Tagged with this form: an earlier form's write on the document is told from this one's.
    Json keyed = Json::object();
    keyed["form"] = m_serial;
    keyed["doc"] = withDocId(std::move(content));
    ApiServicePurchaseApi *api = &m_purchase;
    const bool returns = isReturn();
    return {std::move(keyed), [api, returns](Json body, QString key) {
                return api->saveDocument(returns, pfSendable(body["doc"]), std::move(key));
            }};
}

std::optional<KeyedWrite> PurchaseDocFormState::rebaseSave(const Json &earlier, const Json &reply)
{
    const Json &earlierDoc = at(earlier, "doc");
    const bool own = at(earlier, "form") == Json(m_serial);
    // What this person's edits are measured from: what this form sent then (its new lines under the
    // ids the server gave them), or, for an earlier form's save, what this one read.
    Json base = own ? pfFields(earlierDoc) : m_base;
    takeLineIds(at(earlierDoc, "lines"), at(reply, "lines"));
    if (own && at(base, "lines").size() == at(reply, "lines").size()) {
        for (size_t i = 0; i < base["lines"].size(); ++i)
            base["lines"][i]["id"] = at(at(reply, "lines")[i], "id");
    }
    const Json mine = content();
    adoptSaved(reply);
    Json merged = mine;
    if (base.is_object())
        merged = SaveMerge::apply(m_base, SaveMerge::diff(base, mine));
    if (!SaveMerge::diff(mine, merged).empty())
        takeIn(merged);
    return saveWrite(merged);
}

void PurchaseDocFormState::takeIn(const Json &merged)
{
    const Json now = content();
    const auto differs = [&](const char *key) { return !(at(now, key) == at(merged, key)); };
    if (differs("supplier_id") || differs("supplier_name_manual")) {
        const QString supplier = pfText(merged, "supplier_id");
        if (supplier.isEmpty()) {
            m_supplierId.reset();
            m_manualSupplier.setText(pfText(merged, "supplier_name_manual"));
        } else {
            m_supplierId = supplier;
        }
        emit suppliersChanged();
    }
    if (differs("note"))
        m_note.setText(pfText(merged, "note"));
    if (!isReturn() && differs("invoice_no"))
        m_invoiceNo.setText(pfText(merged, "invoice_no"));
    if (const char *vatKey = isReturn() ? "vat_refund" : "vat_amount"; differs(vatKey)) {
        const JsonNumber vat = kvn(pfKey(merged, vatKey));
        m_vatOn = vat.toDouble() > 0;
        if (m_vatOn)
            m_vatText.setText(kvNumText(vat));
    }
    if (differs("lines")) {
        // Line by line: a line this person and the other left alone stays as it is (its inputs, its
        // imported row); the others are made again from the merged document.
        QHash<QString, Json> shown;
        for (const Json &l : at(now, "lines"))
            shown.insert(pfText(l, "id"), l);
        std::vector<std::unique_ptr<KvDocLine>> old = std::move(m_lines);
        m_lines.clear();
        QHash<QString, size_t> oldById;
        for (size_t i = 0; i < old.size(); ++i)
            oldById.insert(rowIdOf(old[i].get()), i);
        for (const Json &l : kvMapList(at(merged, "lines"))) {
            const QString id = pfText(l, "id");
            const auto kept = oldById.constFind(id);
            if (kept != oldById.cend() && old[*kept] && shown.value(id) == l) {
                m_lines.push_back(std::move(old[*kept]));
                continue;
            }
            auto line = lineFrom(l);
            m_rowIds.insert(line.get(), id);
            watchLine(line.get());
            m_lines.push_back(std::move(line));
        }
        // Lines a save leaves out (no quantity yet) stay as typed.
        for (auto &line : old) {
            if (line && !shown.contains(rowIdOf(line.get())))
                m_lines.push_back(std::move(line));
        }
        QList<const KvDocLine *> rows;
        for (const auto &line : m_lines)
            rows << line.get();
        m_lineRows.replaceAll(rows);
        for (const auto &line : old) {
            if (line)
                m_rowIds.remove(line.get());
        }
        emit linesChanged();
    }
    if (differs("warehouse_id")) {
        const QString warehouse = pfText(merged, "warehouse_id");
        m_warehouseId = warehouse.isEmpty() ? std::nullopt : std::optional<QString>(warehouse);
        emit warehouseChanged();
    }
    refreshTotals();
}

void PurchaseDocFormState::mergeStale(const Json &current)
{
    const QString status = pfText(current, "status");
    m_version = pfKey(current, "version");
    if (!status.isEmpty() && status != u"draft") {
        // Completed or cancelled on another device: nothing more can be written to it.
        toast(t(QStringLiteral("Phiếu vừa được người khác chuyển sang \"%1\"; không sửa được nữa.")).arg(purchaseStatusLabel(m_mode, status)));
        return;
    }
    const Json fresh = shapeOf(current);
    const Json mine = content();
    const Json base = m_base.is_object() ? m_base : fresh;
    const auto changes = SaveMerge::diff(base, mine);
    const QStringList clash = SaveMerge::conflicts(base, fresh, changes);
    takeIn(SaveMerge::apply(fresh, changes));
    m_base = fresh;
    QString text = t(QStringLiteral("Phiếu vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm lưu lại."));
    if (!clash.isEmpty())
        text += QStringLiteral(" ") + t(QStringLiteral("Cả hai cùng sửa: %1")).arg(SaveMerge::inWords(clash, fieldLabels()).join(QStringLiteral(", ")));
    toast(text);
}

std::optional<QString> PurchaseDocFormState::checkFor(bool completing) const
{
    if (!m_supplierId && m_manualSupplier.text().trimmed().isEmpty())
        return t(QStringLiteral("Chọn nhà cung cấp hoặc nhập tên nơi mua"));
    if (completing) {
        int unmatched = 0;
        for (const auto &line : m_lines) {
            const Json &flag = pfKey(line->item(), "_unmatched");
            if (flag.is_boolean() && flag.get<bool>())
                ++unmatched;
        }
        if (unmatched > 0)
            return t(QStringLiteral("Còn %1 dòng CHƯA KHỚP MÃ — bấm \"Khớp mã\" trên từng dòng trước khi Hoàn thành")
                         .arg(unmatched));
        int odd = 0;
        const KvDocLine *first = nullptr;
        for (const auto &line : m_lines) {
            if (pfNum(line->qty()->text()).toDouble() > 0 && line->costWarning()) {
                if (!first)
                    first = line.get();
                ++odd;
            }
        }
        if (first) {
            return t(QStringLiteral("%1 dòng có đơn giá bất thường (vd \"%2\"): %3. Hãy soát lại cột giá / mã vạch trước khi Hoàn thành.")
                         .arg(odd)
                         .arg(first->name(), t(*first->costWarning())));
        }
    }
    if (at(body(), "lines").empty())
        return t(QStringLiteral("Thêm ít nhất một dòng hàng"));
    return std::nullopt;
}

void PurchaseDocFormState::saveDraft() { launch(saveAndClose(false)); }

void PurchaseDocFormState::complete() { launch(saveAndClose(true)); }

QCoro::Task<> PurchaseDocFormState::saveAndClose(bool completing)
{
    // A second press while the first runs does nothing.
    if (m_saving)
        co_return;
    QPointer<PurchaseDocFormState> self(this);
    if (m_importing) {
        // Pressed while a file is read into the lines: the save waits for them and sends the whole
        // list; the buttons wait meanwhile.
        setSaving(true);
        while (self && self->m_importing) {
            auto imported = firstSignalWithin(this, std::chrono::seconds(1), &PurchaseDocFormState::importingChanged);
            co_await imported;
        }
        if (!self)
            co_return;
        setSaving(false);
    }
    auto saving = save(completing);
    const bool saved = co_await saving;
    if (self && saved)
        close(true);
}

QCoro::Task<bool> PurchaseDocFormState::save(bool completing)
{
    if (m_saving)
        co_return false;
    if (const auto problem = checkFor(completing)) {
        toast(*problem);
        co_return false;
    }
    const auto ticket = m_saveSlot.begin(this);
    const QPointer<PurchaseDocFormState> self(this);
    // The document's keys outlive this form while its requests run.
    const std::shared_ptr<PurchaseDocWrites> writes = m_writes;
    setSaving(true);
    bool ok = false;
    try {
        bool completedEarlier = false;
        // A completion whose reply was lost is settled before anything else: the document may be
        // received already, and then nothing more can be written to it.
        if (writes->complete.inDoubt()) {
            auto settling = writes->complete.resolve();
            const std::optional<Json> landed = co_await settling;
            if (!ticket)
                co_return false;
            if (landed) {
                m_version = pfKey(*landed, "version");
                if (!completing || !SaveMerge::diff(writes->completedFrom, content()).empty()) {
                    const QString code = m_code.isEmpty() ? pfText(*landed, "code") : m_code;
                    toast(t(QStringLiteral("Phiếu %1 đã hoàn thành ở lần bấm trước (phản hồi bị mất), với số liệu lúc đó. Phần sửa sau đó không được gửi: phiếu đã hoàn thành không sửa được nữa."))
                              .arg(code),
                          false);
                }
                completedEarlier = true;
            }
        }
        if (!completedEarlier) {
            // A save whose reply was lost is repeated first, under its key; when it did land, this press
            // goes as an edit of the draft it made.
            const KeyedWrite now = saveWrite(content());
            auto sent = std::make_shared<Json>(now.body);
            auto saving = writes->save.write(now, [self, sent](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
                if (!self)
                    return std::nullopt;
                std::optional<KeyedWrite> next = self->rebaseSave(earlier, reply);
                if (next)
                    *sent = next->body;
                return next;
            });
            const WriteOutcome saved = co_await saving;
            if (!ticket)
                co_return false;
            takeLineIds(at(at(*sent, "doc"), "lines"), at(saved.reply, "lines"));
            adoptSaved(saved.reply);
            if (completing) {
                writes->completedFrom = content();
                ApiServicePurchaseApi *api = &m_purchase;
                const bool returns = isReturn();
                const KeyedWrite completion{pfCompletionKeyed(m_docId, pfCompletionBody(m_warehouseId, m_version)),
                                            [api, returns](Json keyed, QString key) {
                                                return api->actOnDocument(returns, kvs(keyed["id"]), QStringLiteral("complete"),
                                                                          keyed["body"], std::move(key));
                                            }};
                auto completingCall = writes->complete.write(completion, nullptr);
                const WriteOutcome done = co_await completingCall;
                if (!ticket)
                    co_return false;
                m_version = pfKey(done.reply, "version");
            }
        }
        ok = true;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return false;
        if (isStaleSave(e) && e.current.is_object())
            mergeStale(e.current);
        else if (outcomeUnknown(e))
            toast(t(QStringLiteral("Chưa rõ máy chủ đã lưu phiếu chưa (%1). Bấm lại: lần trước được gửi lại trước, phiếu không bị ghi hai lần."))
                      .arg(pfMessage(e)));
        else
            toast(pfMessage(e));
    }
    setSaving(false);
    emit saveFinished();
    co_return ok;
}

void PurchaseDocFormState::close(bool saved)
{
    if (m_closed)
        return;
    m_closed = true;
    // A write still in doubt may have landed: the caller reads the server again either way.
    emit finished(saved || writesInDoubt());
    if (m_shell.navigator().currentState() == this)
        m_shell.navigator().back();
}

void PurchaseDocFormState::leave()
{
    if (m_saving)
        return;
    if (!dirty()) {
        close(false);
        return;
    }
    launch(askLeave());
}

QCoro::Task<> PurchaseDocFormState::askLeave()
{
    const auto ticket = m_leaveSlot.begin(this);
    auto asking = m_shell.dialogs().ask(PurchaseLeaveDialogState::request());
    const std::optional<QString> choice = co_await asking;
    if (!ticket || !choice)
        co_return;
    if (*choice == u"discard") {
        close(false);
    } else if (*choice == u"draft") {
        auto saving = saveAndClose(false);
        co_await saving;
    }
}

QCoro::Task<bool> openPurchaseForm(AppShell &shell, QVariantMap request)
{
    if (!shell.navigator().open(QString(PurchaseDocFormState::kKey), request))
        co_return false;
    QPointer<PurchaseDocFormState> form = qobject_cast<PurchaseDocFormState *>(shell.navigator().currentState());
    if (!form)
        co_return false;
    const bool saved = co_await qCoro(form.data(), &PurchaseDocFormState::finished);
    co_return saved;
}

PurchaseLeaveDialogState::PurchaseLeaveDialogState(QObject *parent) : DialogState(parent) {}

DialogRequest<QString> PurchaseLeaveDialogState::request()
{
    return {QString(kKey), [] { return new PurchaseLeaveDialogState(); }};
}

void PurchaseLeaveDialogState::choose(const QString &choice) { finish(choice == u"stay" ? QVariant() : QVariant(choice)); }

void PurchaseDocFormState::importFile()
{
    if (m_importing)
        return;
    launch(pickAndImport());
}

QCoro::Task<> PurchaseDocFormState::pickAndImport()
{
    QPointer<PurchaseDocFormState> self(this);
    setImporting(true);
    const auto done = qScopeGuard([self] {
        if (self)
            self->setImporting(false);
    });
    std::optional<KvSpreadsheetData> picked;
    try {
        auto picking = kvPickSpreadsheetData();
        picked = co_await picking;
    } catch (const std::exception &e) {
        if (self)
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !picked)
        co_return;
    auto importing = runImport(std::move(*picked));
    co_await importing;
}

QCoro::Task<> PurchaseDocFormState::importData(KvSpreadsheetData data)
{
    if (m_importing)
        co_return;
    QPointer<PurchaseDocFormState> self(this);
    setImporting(true);
    const auto done = qScopeGuard([self] {
        if (self)
            self->setImporting(false);
    });
    auto importing = runImport(std::move(data));
    co_await importing;
}

QCoro::Task<> PurchaseDocFormState::runImport(KvSpreadsheetData data)
{
    QPointer<PurchaseDocFormState> self(this);
    try {
        purchaseCheckImportHeaders(data);
    } catch (const KvImportException &e) {
        toast(t(QStringLiteral("Không đọc được file: ")) + e.message);
        co_return;
    }
    // Ten thousand rows of texts take as long to free as to read: whoever lets go of them last, a
    // worker frees them. The archive needs only the file's bytes.
    std::shared_ptr<KvSpreadsheetData> shared(new KvSpreadsheetData(std::move(data)), [](KvSpreadsheetData *read) {
        freeOffThread(std::unique_ptr<KvSpreadsheetData>(read));
    });
    KvSpreadsheetData file;
    file.fileName = shared->fileName;
    file.bytes = shared->bytes;
    // Every row is read and checked, and the lines made, on a worker before the file is archived: a
    // file with a bad row adds nothing, and a long one never stalls the window.
    auto planning = pfPlanOffThread(std::move(shared), items(), isReturn(), stockType(), QThread::currentThread());
    auto planned = std::make_shared<PfPlanned>(co_await planning);
    planning = {}; // its copy of the plan, so that a worker frees the last one
    const auto drop = qScopeGuard([planned] { pfDropPlanned(*planned); });
    if (!self)
        co_return;
    if (planned->error) {
        try {
            std::rethrow_exception(planned->error);
        } catch (const KvImportException &e) {
            toast(t(QStringLiteral("Không đọc được file: ")) + e.message);
        } catch (const std::exception &e) {
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    auto outcome = std::make_shared<std::optional<std::pair<QString, bool>>>();
    try {
        const auto apply = [self, planned, outcome]() {
            if (self) {
                std::unique_ptr<PurchaseLinesWatch> watch = std::move(*planned->watch);
                *outcome = self->applyImportPlan(*planned->plan, std::move(watch));
            }
            return pfNothing();
        };
        auto archived = kvArchiveThenImport(m_documents, std::move(file), m_importedIds, apply,
                                            QStringLiteral("Kho — Nhập hàng"), &m_archiveKey);
        co_await archived;
    } catch (const ApiException &) {
        if (self)
            toast(t(QStringLiteral("Không lưu được file gốc vào Tài liệu — đã HỦY nhập. Thử lại.")));
        co_return;
    } catch (const std::exception &e) {
        if (self)
            toast(t(QStringLiteral("Không đọc được file: ")) + QString::fromUtf8(e.what()));
        co_return;
    }
    pfDropPlanned(*planned);
    if (!self)
        co_return;
    if (!*outcome) {
        toast(t(QStringLiteral("File này đã được nạp vào phiếu hiện tại.")), false);
        co_return;
    }
    auto revealing = revealRows();
    co_await revealing;
    if (!self)
        co_return;
    toast((*outcome)->first, (*outcome)->second);
}

QCoro::Task<> PurchaseDocFormState::revealRows()
{
    // A row the table makes costs the UI thread a few ms, more on a busy machine: one a frame until a
    // tall window's first screen is full, then the rest at once (rows out of sight cost nothing).
    constexpr int kRowsPerFrame = 1;
    constexpr int kFirstScreen = 24;
    QPointer<PurchaseDocFormState> self(this);
    while (m_lineRows.hiddenCount() > 0) {
        auto frame = QCoro::sleepFor(std::chrono::milliseconds(16));
        co_await frame;
        if (!self)
            co_return;
        m_lineRows.showMore(m_lineRows.count() + kRowsPerFrame < kFirstScreen ? kRowsPerFrame : m_lineRows.hiddenCount());
    }
}

std::pair<QString, bool> PurchaseDocFormState::applyImportPlan(PurchaseImportPlan &plan, std::unique_ptr<PurchaseLinesWatch> watch)
{
    // The new lines' edits reach the form through the watch, which lives as long as the form.
    watch->setParent(this);
    watch->edited = [this](const KvDocLine *line) { lineEdited(line); };
    watch.release();
    // Rows of a line the form has already merge into it (the first of its key), lines typed before
    // the file included; the others come as the worker made them. Looked up by key, not by a scan of
    // the lines for each row: a long file has thousands of lines.
    QHash<QString, std::pair<KvDocLine *, int>> firstOf;
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const KvDocLine &line = *m_lines[i];
        firstOf.insert(purchaseMergeKey(kvs(at(line.item(), "id")), line.lot()->text(), line.exp()->text()), {m_lines[i].get(), i});
    }
    int firstMerged = int(m_lines.size());
    int lastMerged = -1;
    QList<const KvDocLine *> added;
    std::vector<double> addedTotals;
    int addedUnmatched = 0;
    m_holdTotals = true;
    const auto release = qScopeGuard([this] { m_holdTotals = false; });
    for (PurchaseImportGroup &group : plan.groups) {
        if (!group.key.isEmpty()) {
            if (const auto found = firstOf.constFind(group.key); found != firstOf.cend()) {
                for (const auto &[qty, cost] : group.rows)
                    purchaseMergeRow(*found->first, qty, cost);
                firstMerged = std::min(firstMerged, found->second);
                lastMerged = std::max(lastMerged, found->second);
                continue;
            }
        }
        added << group.line.get();
        addedTotals.push_back(group.total);
        addedUnmatched += group.unmatched;
        m_lines.push_back(std::move(group.line));
    }
    m_holdTotals = false;
    m_lineRows.updateRows(firstMerged, lastMerged);
    // The new lines' totals were summed where they were made: only the lines the form had are read.
    double sum = 0;
    for (size_t i = 0; i < m_lines.size() - added.size(); ++i)
        sum += m_lines[i]->lineTotal().toDouble();
    for (const double total : addedTotals)
        sum += total;
    m_subtotal = sum;
    // Shown a few at a time by the import (revealRows), so the table makes its first screen over frames.
    m_lineRows.appendHidden(added);
    emit linesChanged();
    emit totalsChanged();
    // As the totals: the new lines' flags were read where they were made.
    int unmatched = addedUnmatched;
    for (size_t i = 0; i < m_lines.size() - added.size(); ++i)
        unmatched += pfUnmatched(*m_lines[i]);
    const int loaded = plan.loaded;
    if (unmatched == 0)
        return {t(QStringLiteral("Đã nạp %1 dòng từ file")).arg(loaded), false};
    return {t(QStringLiteral("Đã nạp %1 dòng — %2 dòng CHƯA KHỚP MÃ, bấm \"Khớp mã\" trên từng dòng")).arg(loaded).arg(unmatched),
            false};
}

void PurchaseDocFormState::matchLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()) || !pfUnmatched(*m_lines[row]))
        return;
    launch(resolveLine(m_lines[row].get()));
}

QCoro::Task<> PurchaseDocFormState::resolveLine(const KvDocLine *line)
{
    const auto ticket = m_matchSlot.begin(this);
    QPointer<PurchaseDocFormState> self(this);
    const QString rowId = rowIdOf(line);
    // An item made from a row whose reply was lost is settled first: when it did land it joins the form
    // and resolves its line, and is then among the items proposed here.
    if (m_newItemKey->inDoubt() && m_newItemSent) {
        const NewItemSent sent = *m_newItemSent;
        const std::shared_ptr<RequestKey> key = m_newItemKey;
        std::optional<Json> landed;
        try {
            auto settling = key->resolve();
            landed = co_await settling;
        } catch (const ApiException &e) {
            if (self)
                toast(t(QStringLiteral("Chưa rõ mặt hàng tạo từ dòng Excel trước đã được tạo chưa (%1). Bấm lại sau.")).arg(pfMessage(e)));
            co_return;
        }
        if (!self)
            co_return;
        m_newItemSent.reset();
        if (landed) {
            const Json item = landed->is_object() && at(*landed, "item").is_object() ? at(*landed, "item") : *landed;
            auto joining = itemCreated(item, sent.row, sent.retail);
            co_await joining;
            if (!self)
                co_return;
            toast(t(QStringLiteral("Mặt hàng \"%1\" đã được tạo ở lần bấm trước (phản hồi bị mất).")).arg(kvs(at(item, "name"))), false);
            if (const KvDocLine *made = lineByRowId(sent.rowId); made && pfUnmatched(*made))
                replaceLine(made, item);
            if (sent.rowId == rowId)
                co_return;
        }
        line = lineByRowId(rowId);
        if (!line || !pfUnmatched(*line))
            co_return;
    }
    Json row = at(line->item(), "_excel");
    if (!row.is_object()) {
        row = Json::object();
        row["name"] = sstr(line->name());
        row["code"] = sstr(kvs(at(line->item(), "code")));
    }
    auto asking = m_shell.dialogs().ask(PurchaseMatchDialogState::request(row, m_items));
    const std::optional<QString> choice = co_await asking;
    if (!self || !choice || *choice == u"__skip__")
        co_return;
    std::optional<Json> item;
    if (*choice == u"__new__") {
        auto creating = createFromRow(row, rowId);
        item = co_await creating;
    } else {
        for (const Json &candidate : m_items) {
            if (kvs(at(candidate, "id")) == *choice) {
                item = candidate;
                break;
            }
        }
    }
    if (!self || !item)
        co_return;
    // The line as it is now (deleted meanwhile: nothing to replace).
    if (const KvDocLine *now = lineByRowId(rowId))
        replaceLine(now, *item);
}

QCoro::Task<std::optional<Json>> PurchaseDocFormState::createFromRow(Json row, QString rowId)
{
    QPointer<PurchaseDocFormState> self(this);
    const bool retail = isRetailWh();
    ApiServiceWarehouseApi *warehouse = &m_warehouse;
    // The same row again is the same request: a lost reply then a retry makes one item.
    const KeyedWrite create{purchaseNewItemBody(row, warehouseId()), [warehouse, retail](Json body, QString key) {
                                return retail ? warehouse->createSku(std::move(body), std::move(key))
                                              : warehouse->createInventoryItem(std::move(body), std::move(key));
                            }};
    m_newItemSent = NewItemSent{rowId, row, retail};
    const std::shared_ptr<RequestKey> key = m_newItemKey;
    Json item;
    try {
        auto creating = key->write(create, nullptr);
        const WriteOutcome made = co_await creating;
        item = made.reply.is_object() && at(made.reply, "item").is_object() ? at(made.reply, "item") : made.reply;
    } catch (const ApiException &e) {
        if (self) {
            if (outcomeUnknown(e))
                toast(t(QStringLiteral("Chưa rõ mặt hàng đã được tạo chưa (%1). Bấm \"Khớp mã\" lại: lần trước được gửi lại trước, không tạo trùng.")).arg(pfMessage(e)));
            else
                toast(pfMessage(e));
        }
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    m_newItemSent.reset();
    auto joining = itemCreated(item, row, retail);
    co_await joining;
    co_return item;
}

QCoro::Task<> PurchaseDocFormState::itemCreated(Json item, Json row, bool retail)
{
    QPointer<PurchaseDocFormState> self(this);
    // The item exists on the server from here: it joins the form and resolves the line whatever
    // becomes of its prices, so a second "new" never makes it twice.
    m_items.push_back(item);
    m_search->setItems(m_items);
    if (!retail)
        co_return;
    QStringList failedBooks;
    try {
        auto listing = m_warehouse.getPriceBooks();
        const Json books = co_await listing;
        if (!self)
            co_return;
        for (const Json &book : kvMapList(books)) {
            const QString bookId = kvs(at(book, "id"));
            if (bookId.isEmpty() || bookId == u"default")
                continue;
            const QString priceKey = QStringLiteral("price_book:") + purchaseMatchText(kvs(at(book, "name")));
            const auto price = kvParseNum(kvs(at(row, priceKey.toStdString().c_str())));
            if (!price || price->toDouble() < 0)
                continue;
            try {
                // A new item has no price in any book yet: the entry's version is 0.
                auto setting = m_warehouse.setPriceBookEntry(bookId, qint64(std::llround(price->toDouble())), kvs(at(item, "id")), Json(0));
                co_await setting;
            } catch (const ApiException &) {
                failedBooks << kvs(at(book, "name"));
            }
            if (!self)
                co_return;
        }
    } catch (const ApiException &e) {
        failedBooks << pfMessage(e);
    }
    if (!self)
        co_return;
    if (!failedBooks.isEmpty())
        toast(t(QStringLiteral("Đã tạo hàng hóa nhưng chưa lưu được giá của bảng giá: %1")).arg(failedBooks.join(QStringLiteral(", "))));
}

void PurchaseDocFormState::replaceLine(const KvDocLine *old, const Json &item)
{
    for (size_t row = 0; row < m_lines.size(); ++row) {
        auto &line = m_lines[row];
        if (line.get() != old)
            continue;
        KvDocLine::Options options;
        options.initialCost = pfNum(old->cost()->text());
        options.lot = old->lot()->text();
        options.mfg = old->mfg()->text();
        options.exp = old->exp()->text();
        Json plain = item;
        plain.erase("_picked_unit");
        auto fresh = std::make_unique<KvDocLine>(plain, isRetailWh() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                                 pfNum(old->qty()->text()), options);
        watchLine(fresh.get());
        // The same row of the document: it keeps its id.
        m_rowIds.insert(fresh.get(), rowIdOf(old));
        m_rowIds.remove(old);
        // The old line lives until its row has let go of its inputs.
        const std::unique_ptr<KvDocLine> before = std::exchange(line, std::move(fresh));
        m_lineRows.replace(int(row), line.get());
        emit linesChanged();
        refreshTotals();
        return;
    }
}

PurchaseMatchDialogState::PurchaseMatchDialogState(QString rowTitle, QVariantList options, QObject *parent)
    : DialogState(parent), m_rowTitle(std::move(rowTitle)), m_options(std::move(options))
{
}

DialogRequest<QString> PurchaseMatchDialogState::request(const Json &row, const Json &items)
{
    const QString code = kvs(at(row, "code")).isEmpty() ? kvs(at(row, "barcode")) : kvs(at(row, "code"));
    const QString name = kvs(at(row, "name"));
    QVariantList options;
    for (int i : purchaseMatchCandidates(items, name)) {
        const Json &item = items[i];
        options.append(QVariantMap{{QStringLiteral("value"), kvs(at(item, "id"))},
                                   {QStringLiteral("label"), kvs(at(item, "code")) + QStringLiteral(" — ") + kvs(at(item, "name"))}});
    }
    if (!name.trimmed().isEmpty())
        options.append(QVariantMap{{QStringLiteral("value"), QStringLiteral("__new__")},
                                   {QStringLiteral("label"), t(QStringLiteral("Tạo mặt hàng mới từ dòng Excel"))}});
    options.append(QVariantMap{{QStringLiteral("value"), QStringLiteral("__skip__")},
                               {QStringLiteral("label"), t(QStringLiteral("Bỏ qua dòng này"))}});
    const QString title = code + QStringLiteral(" — ") + name;
    return {QString(kKey), [title, options] { return new PurchaseMatchDialogState(title, options); }};
}

void PurchaseMatchDialogState::choose(const QString &value)
{
    if (value == m_chosen)
        return;
    m_chosen = value;
    emit chosenChanged();
}

void PurchaseMatchDialogState::confirm()
{
    if (!m_chosen.isEmpty())
        finish(m_chosen);
}

void PurchaseDocFormState::quickCreateSupplier() { launch(createSupplier()); }

QCoro::Task<> PurchaseDocFormState::createSupplier()
{
    const auto ticket = m_supplierSlot.begin(this);
    AppMessenger &messenger = m_shell.messenger();
    const std::shared_ptr<RequestKey> key = m_supplierKey;
    const auto chosen = [this](const Json &reply, const QString &name) {
        const Json partner = at(reply, "partner").is_object() ? at(reply, "partner") : reply;
        m_suppliers.insert(m_suppliers.begin(), partner);
        m_supplierId = kvs(at(partner, "id"));
        emit suppliersChanged();
        toast(t(QStringLiteral("Đã thêm NCC \"%1\"")).arg(name.isEmpty() ? kvs(at(partner, "name")) : name), false);
    };
    // A supplier whose reply was lost is settled before the dialog asks again: when it did land, it is
    // the one chosen, and nothing is asked.
    if (key->inDoubt()) {
        std::optional<Json> landed;
        try {
            auto settling = key->resolve();
            landed = co_await settling;
        } catch (const ApiException &e) {
            messenger.toast(pfMessage(e), true);
            co_return;
        }
        if (!ticket)
            co_return;
        if (landed) {
            chosen(*landed, {});
            co_return;
        }
    }
    auto asking = m_shell.dialogs().ask(PurchaseSupplierDialogState::request());
    const std::optional<QVariantMap> typed = co_await asking;
    if (!ticket || !typed)
        co_return;
    const QString name = typed->value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty()) {
        toast(t(QStringLiteral("Tên NCC không được trống")));
        co_return;
    }
    Json body = Json::object();
    body["name"] = sstr(name);
    body["phone"] = sstr(typed->value(QStringLiteral("phone")).toString().trimmed());
    body["company"] = sstr(typed->value(QStringLiteral("company")).toString().trimmed());
    body["partner_type"] = "supplier";
    ApiServiceContactsApi *contacts = &m_contacts;
    const KeyedWrite create{std::move(body), [contacts](Json partner, QString k) { return contacts->upsertPartner(std::move(partner), std::move(k)); }};
    try {
        auto call = key->write(create, nullptr);
        const WriteOutcome made = co_await call;
        if (!ticket)
            co_return;
        chosen(made.reply, name);
    } catch (const ApiException &e) {
        // Said even when the form has closed meanwhile: the person asked for it.
        messenger.toast(outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ nhà cung cấp đã được thêm chưa (%1). Bấm thêm lại: lần trước được gửi lại trước, không tạo trùng.")).arg(pfMessage(e))
                                          : pfMessage(e),
                        true);
    }
}

PurchaseSupplierDialogState::PurchaseSupplierDialogState(QObject *parent) : DialogState(parent) {}

DialogRequest<QVariantMap> PurchaseSupplierDialogState::request()
{
    return {QString(kKey), [] { return new PurchaseSupplierDialogState(); }};
}

void PurchaseSupplierDialogState::confirm()
{
    finish(QVariantMap{{QStringLiteral("name"), m_name.text()},
                       {QStringLiteral("phone"), m_phone.text()},
                       {QStringLiteral("company"), m_company.text()}});
}
