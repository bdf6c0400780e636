#include "warehouse_doc_form_page_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/zip_archive.h"
#include "warehouse_screen_methods.h"
#include "widgets/confirm_dialog_state.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <utility>

namespace {


QCoro::Task<> whDocNothing() { co_return; }

// Hears the edits of lines made on a worker; the form that takes the lines takes it as a child.
class WhDocLinesWatch : public QObject
{
public:
    std::function<void()> edited;
};

struct WhDocImportBuilt {
    std::shared_ptr<std::vector<std::unique_ptr<KvDocLine>>> lines;
    std::shared_ptr<std::unique_ptr<WhDocLinesWatch>> watch; // shared: a future's result is copied
    double baseQty = 0;
    std::exception_ptr error;
};

// The file's rows read against the items and made into lines on a worker; the lines' inputs are
// connected to a watch and handed to `ui` there, so the form only takes them over (ten thousand
// connections made on the window's thread stall it).
QFuture<WhDocImportBuilt> whDocImportOffThread(KvSpreadsheetData data, KvItems catalogue, QString stockType,
                                               QThread *ui)
{
    auto promise = std::make_shared<QPromise<WhDocImportBuilt>>();
    QFuture<WhDocImportBuilt> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, data = std::move(data), catalogue = std::move(catalogue),
                                          stockType = std::move(stockType), ui]() mutable {
        const Json &items = catalogue->items;
        WhDocImportBuilt built;
        try {
            const QList<WhDocImportRow> rows = whDocReadImport(data, items);
            auto lines = std::make_shared<std::vector<std::unique_ptr<KvDocLine>>>();
            lines->reserve(size_t(rows.size()));
            auto watch = std::make_unique<WhDocLinesWatch>();
            for (const WhDocImportRow &row : rows) {
                // The file counts base units.
                Json item = items.at(size_t(row.item));
                if (item.is_object())
                    item.erase("_picked_unit");
                KvDocLineOptions options;
                options.lot = row.lot;
                options.exp = row.exp;
                auto line = std::make_unique<KvDocLine>(item, stockType, row.qty, std::move(options));
                built.baseQty += line->baseQty().value_or(JsonNumber(0)).toDouble();
                for (KvEditableText *text : {line->qty(), line->lot()})
                    QObject::connect(text, &KvEditableText::textChanged, watch.get(), [seen = watch.get()] {
                        if (seen->edited)
                            seen->edited();
                    });
                for (KvEditableText *input : {line->qty(), line->cost(), line->lot(), line->mfg(), line->exp()})
                    input->moveToThread(ui);
                lines->push_back(std::move(line));
            }
            watch->moveToThread(ui);
            built.lines = std::move(lines);
            built.watch = std::make_shared<std::unique_ptr<WhDocLinesWatch>>(std::move(watch));
        } catch (...) {
            built.error = std::current_exception();
        }
        // The file's texts are freed here, not on the window's thread.
        data = {};
        catalogue.reset(); // the last holder frees the items here
        promise->addResult(std::move(built));
        promise->finish();
    });
    return future;
}

double whDocBaseQty(const KvDocLine &line)
{
    return line.baseQty().value_or(JsonNumber(0)).toDouble();
}

} // namespace

WarehouseDocFormPageState::WarehouseDocFormPageState(ApiServiceWarehouseApi &warehouse,
                                                     ApiServiceDocumentsApi &documents, AppShell &shell,
                                                     QString userName, WhDocType kind, QList<Json> warehouses,
                                                     QString currentWarehouseId, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_documents(documents), m_shell(shell),
      m_userName(std::move(userName)), m_kind(kind), m_warehouses(std::move(warehouses)),
      m_lineRows(m_lines), m_search(shell.messenger()), m_emptyImport(warehouse, shell.messenger(), KvTemplateKind::issue)
{
    connect(this, &WarehouseDocFormPageState::quantitiesChanged, this, [this] { m_lineRows.quantitiesChanged(); });
    const WhDocDefaults start = whDocDefaults(m_warehouses, currentWarehouseId, m_kind);
    m_from = start.from;
    m_to = start.to;
    m_search.setOnPick([this](const Json &item) { addLine(item, JsonNumber(1)); });
    connect(&m_note, &KvEditableText::textChanged, this, &WarehouseDocFormPageState::refreshDirty);
    onLanguageChanged(this, [this] { emit textsChanged(); });
    launch(loadItems());
    m_initialSig = signature();
    m_initialLineCount = m_lines.size();
}

WarehouseDocFormPageState::~WarehouseDocFormPageState()
{
    m_itemsSlot.cancel();
    m_saveSlot.cancel();
    m_leaveSlot.cancel();
    m_importSlot.cancel();
}

// ---- Texts

QString WarehouseDocFormPageState::title() const { return t(whDocTitle(m_kind)); }

QString WarehouseDocFormPageState::codeLabel() const { return t(whDocCodeLabel(m_kind)); }

QString WarehouseDocFormPageState::sourceLabel() const
{
    return t(transfer() ? QStringLiteral("Từ kho") : QStringLiteral("Kho xuất"));
}

QString WarehouseDocFormPageState::qtyHeader() const
{
    return t(transfer() ? QStringLiteral("SL chuyển") : QStringLiteral("SL xuất"));
}

QString WarehouseDocFormPageState::hintText() const
{
    return t(transfer() ? QStringLiteral("Hàng chuyển đi giữ nguyên lô/HSD ở kho đích.")
                        : QStringLiteral("Xuất cho cửa hàng tự dùng — trừ tồn theo lô gần hết hạn trước (FEFO)."));
}

QVariantList WarehouseDocFormPageState::sourceOptions() const
{
    QVariantList out;
    for (const Json &w : m_warehouses)
        out.append(QVariantMap{{QStringLiteral("id"), kvs(at(w, "id"))}, {QStringLiteral("name"), kvs(at(w, "name"))}});
    return out;
}

QVariantList WarehouseDocFormPageState::targetOptions() const
{
    QVariantList out;
    for (const QVariant &option : sourceOptions()) {
        if (option.toMap().value(QStringLiteral("id")).toString() != fromWarehouseId())
            out.append(option);
    }
    return out;
}

QVariantList WarehouseDocFormPageState::lines() const
{
    QVariantList out;
    for (const auto &line : m_lines) {
        out.append(QVariantMap{
            {QStringLiteral("code"), line->code()},
            {QStringLiteral("name"), line->name()},
            {QStringLiteral("unit"), line->selectedUnit()},
            {QStringLiteral("stockText"), Fmt::int0(line->stock().toDouble())},
            {QStringLiteral("qty"), QVariant::fromValue<QObject *>(line->qty())},
        });
    }
    return out;
}

QVariantList WarehouseDocFormPageState::overStock() const
{
    // Stock is kept in base units: a line of 5 cartons of 24 is 120 against it.
    QVariantList out;
    for (const auto &line : m_lines)
        out.append(whDocBaseQty(*line) > line->stock().toDouble());
    return out;
}

double WarehouseDocFormPageState::totalQty() const
{
    if (!m_totalQty) {
        double sum = 0;
        for (const auto &line : m_lines)
            sum += whDocBaseQty(*line);
        m_totalQty = sum;
    }
    return *m_totalQty;
}

QString WarehouseDocFormPageState::totalQtyText() const { return Fmt::int0(totalQty()); }

bool WarehouseDocFormPageState::retailSource() const { return whDocRetailSource(m_warehouses, m_from); }

QString WarehouseDocFormPageState::signature() const
{
    // Structured, so that no two different forms can give the same text.
    Json lines = Json::array();
    for (const auto &line : m_lines) {
        lines.push_back(Json::array({kvs(at(line->item(), "id")).toStdString(), line->qty()->text().toStdString(),
                                     line->lot()->text().toStdString()}));
    }
    const Json sig = Json::array({m_from ? Json(m_from->toStdString()) : Json(), m_to ? Json(m_to->toStdString()) : Json(),
                                  m_note.text().trimmed().toStdString(), lines});
    return QString::fromStdString(sig.dump());
}

// ---- Editing

void WarehouseDocFormPageState::chooseSource(const QString &id)
{
    if (sourceLocked() || m_saving || id == m_from)
        return;
    m_from = id;
    // The last source's items must not be offered for the new one while its own are read.
    m_search.expectItems();
    emit warehousesChanged();
    refreshDirty();
    launch(loadItems());
}

void WarehouseDocFormPageState::chooseTarget(const QString &id)
{
    if (m_saving || id == m_to)
        return;
    m_to = id;
    emit warehousesChanged();
    refreshDirty();
}

void WarehouseDocFormPageState::addLine(const Json &item, JsonNumber qty, KvDocLineOptions options)
{
    // A line added while a save is in doubt is a correction: the next press settles that save first.
    if (m_saving)
        return;
    auto line = std::make_unique<KvDocLine>(item, retailSource() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                            qty, std::move(options));
    for (KvEditableText *text : {line->qty(), line->lot()})
        connect(text, &KvEditableText::textChanged, this, &WarehouseDocFormPageState::lineEdited);
    m_lines.push_back(std::move(line));
    m_totalQty.reset();
    m_lineRows.appended();
    emit linesChanged();
    emit quantitiesChanged();
    refreshDirty();
}

void WarehouseDocFormPageState::removeLine(int index)
{
    if (index < 0 || size_t(index) >= m_lines.size() || m_saving)
        return;
    m_lineRows.removing(index);
    m_lines.erase(m_lines.begin() + index);
    m_totalQty.reset();
    m_lineRows.removed();
    emit linesChanged();
    emit quantitiesChanged();
    refreshDirty();
}

void WarehouseDocFormPageState::lineEdited()
{
    m_totalQty.reset();
    emit quantitiesChanged();
    refreshDirty();
}

void WarehouseDocFormPageState::refreshDirty()
{
    const bool now = dirty();
    if (now == m_dirty)
        return;
    m_dirty = now;
    emit dirtyChanged();
}

void WarehouseDocFormPageState::enterWhenLoaded(QStringList codes) { m_enterCodes = std::move(codes); }

void WarehouseDocFormPageState::toast(const QString &text, bool isError) { m_shell.messenger().toast(text, isError); }

// ---- Items

QCoro::Task<> WarehouseDocFormPageState::loadItems()
{
    if (!m_from) {
        m_search.setCatalogue(m_search.catalogue());
        co_return;
    }
    // A newer read (another source chosen) takes the slot: this one's reply is then dropped, so a
    // late catalogue of an earlier source never replaces the current one's.
    const auto ticket = m_itemsSlot.begin(this);
    QPointer<WarehouseDocFormPageState> self(this);
    const QString source = *m_from;
    m_loadingItems = true;
    emit loadingItemsChanged();
    // The items are made searchable where the reply was decoded.
    auto made = std::make_shared<KvItems>();
    ListTake take = [made](Json &&list) { *made = KvItemCatalogue::of(std::move(list)); };
    bool ok = true;
    try {
        auto reading = retailSource() ? m_warehouse.readWarehouseSkus(source, std::move(take))
                                      : m_warehouse.readInventory(std::optional<QString>(source), std::move(take));
        co_await reading;
    } catch (const ApiException &) {
        ok = false; // no message: the search just finds nothing
    }
    if (!ticket) {
        freeOffThread(std::move(*made));
        if (self)
            emit itemsFinished();
        co_return;
    }
    if (m_from == source)
        m_search.setCatalogue(ok && *made ? std::move(*made) : m_search.catalogue());
    else
        freeOffThread(std::move(*made));
    m_loadingItems = false;
    emit loadingItemsChanged();
    for (const QString &code : std::exchange(m_enterCodes, {})) {
        m_search.setQuery(code);
        m_search.submit();
    }
    emit itemsFinished();
}

// ---- Saving

std::optional<Json> WarehouseDocFormPageState::saveBody(QString *refusal) const
{
    const auto refuse = [refusal](const QString &text) -> std::optional<Json> {
        if (refusal)
            *refusal = text;
        return std::nullopt;
    };
    if (!m_from)
        return refuse(t(QStringLiteral("Chọn kho")));
    if (transfer() && (!m_to || *m_to == *m_from))
        return refuse(t(QStringLiteral("Kho đích phải khác kho nguồn")));
    Json lines = Json::array();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const KvDocLine &line = *m_lines[i];
        const auto typed = kvParseNum(line.qty()->text());
        if (!typed || typed->toDouble() <= 0)
            continue;
        // The server counts base units: a line in a pack unit goes as factor × quantity.
        const auto base = line.baseQty();
        if (!base) {
            return refuse(t(QStringLiteral("Dòng %1 (%2): không quy đổi được đơn vị \"%3\""))
                              .arg(i + 1)
                              .arg(line.name(), line.selectedUnit()));
        }
        Json row = Json::object();
        row["stock_type"] = line.stockType().toStdString();
        row["item_id"] = kvs(at(line.item(), "id")).toStdString();
        row["qty"] = base->toJson();
        lines.push_back(std::move(row));
    }
    if (lines.empty())
        return refuse(t(QStringLiteral("Thêm ít nhất một dòng hàng")));
    const std::string note = m_note.text().trimmed().toStdString();
    Json body = Json::object();
    if (transfer()) {
        body["from_warehouse_id"] = m_from->toStdString();
        body["to_warehouse_id"] = m_to->toStdString();
        body["note"] = note;
    } else {
        body["warehouse_id"] = m_from->toStdString();
        body["note"] = note;
        body["reason"] = note.empty() ? std::string("internal_use") : note;
    }
    body["lines"] = std::move(lines);
    return body;
}

void WarehouseDocFormPageState::save()
{
    if (m_saving)
        return;
    launch(doSave());
}

void WarehouseDocFormPageState::setSaving(bool on)
{
    if (on == m_saving)
        return;
    m_saving = on;
    emit savingChanged();
}

QCoro::Task<> WarehouseDocFormPageState::doSave()
{
    QString refusal;
    const std::optional<Json> made = saveBody(&refusal);
    if (!made && !m_pending) {
        toast(refusal, true);
        emit saveFinished();
        co_return;
    }
    const Json body = made.value_or(*m_pending);
    const auto ticket = m_saveSlot.begin(this);
    setSaving(true);
    ApiServiceWarehouseApi *warehouse = &m_warehouse;
    const bool isTransfer = transfer();
    KeyedWrite::Sender send = [warehouse, isTransfer](Json sent, QString key) -> QCoro::Task<Json> {
        if (isTransfer)
            co_return co_await warehouse->transferStock(std::move(sent), std::move(key));
        co_return co_await warehouse->issueInternalUse(std::move(sent), std::move(key));
    };
    const std::shared_ptr<RequestKey> key = m_saveKey;
    // Documents have no update route: after a press that landed, only a document of what is still
    // missing goes, and only when that is what the form asks for; otherwise the person is told what
    // landed and nothing more is sent.
    std::optional<WhDocRest> rest;
    bool repeated = false;
    QStringList codes;
    try {
        if (key->inDoubt() && m_pending) {
            // First the document in doubt, as it was and under its key: the server answers what it did.
            const Json earlier = *m_pending;
            std::optional<WriteOutcome> out;
            try {
                auto settling = key->write(KeyedWrite{earlier, send}, nullptr);
                out = co_await settling;
            } catch (const ApiException &) {
                if (key->inDoubt())
                    throw;
                // Refused: it moved nothing.
            }
            if (!ticket)
                co_return;
            if (out) {
                m_landed = whDocLanded(m_landed, earlier);
                m_landedBody = earlier;
                m_landedCodes << kvs(at(out->reply, "code"));
                repeated = earlier == body;
            }
            m_pending.reset();
        }
        Json now = body;
        if (m_landedBody && !repeated) {
            rest = whDocRest(m_landed, *m_landedBody, body);
            if (rest->rest)
                now = *rest->rest;
        }
        if (!repeated && (!rest || rest->rest)) {
            m_pending = now;
            auto writing = key->write(KeyedWrite{now, send}, nullptr);
            const WriteOutcome out = co_await writing;
            if (!ticket)
                co_return;
            m_pending.reset();
            codes << kvs(at(out.reply, "code"));
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        if (!key->inDoubt())
            m_pending.reset();
        setSaving(false);
        emit savingChanged();
        QString message = whCleanError(e.message);
        if (key->inDoubt())
            message += QStringLiteral("\n") + t(QStringLiteral("Chưa rõ phiếu đã lưu chưa: bấm lại để gửi lại đúng phiếu này."));
        toast(message, true);
        emit saveFinished();
        co_return;
    }
    if (!ticket)
        co_return;
    if (rest) {
        const QString landed = m_landedCodes.join(QStringLiteral(", "));
        if (rest->rest)
            toast(t(QStringLiteral("Phiếu %1 đã lưu ở lần bấm trước; vừa lập thêm phiếu %2 cho phần còn thiếu.")).arg(landed, codes.join(QStringLiteral(", "))), false);
        else if (!rest->sameWarehouses || rest->asksLess)
            toast(t(QStringLiteral("Phiếu %1 đã lưu ở lần bấm trước; phần sửa không gửi thêm vì phiếu đã ghi sổ. Cần chỉnh thì lập phiếu mới.")).arg(landed), true);
        else
            toast(t(QStringLiteral("Phiếu %1 đã lưu ở lần bấm trước với đủ số lượng này; không gửi thêm.")).arg(landed), false);
    }
    emit saveFinished();
    // Saving stays on: the form is closing.
    emit closed(true);
}

// ---- Leaving

void WarehouseDocFormPageState::leave()
{
    if (m_saving)
        return;
    launch(askLeave(false));
}

void WarehouseDocFormPageState::leaveForWindowClose()
{
    if (m_saving)
        return;
    launch(askLeave(true));
}

QCoro::Task<> WarehouseDocFormPageState::askLeave(bool forWindow)
{
    const auto ticket = m_leaveSlot.begin(this);
    if (dirty()) {
        auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Thoát mà không lưu?")), t(QStringLiteral("Phiếu đang nhập dở sẽ MẤT nếu thoát bây giờ.")),
            t(QStringLiteral("Thoát, bỏ phiếu")), t(QStringLiteral("Ở lại")), true));
        const std::optional<bool> sure = co_await asked;
        if (!ticket || !sure || !*sure || m_saving)
            co_return;
    }
    m_leaveAgreed = true;
    // The window's close goes on first: the form's view is gone once it closes.
    if (forWindow)
        emit windowCloseApproved();
    // A save in doubt may have been carried out: the list reads it back as after a save.
    emit closed(m_pending.has_value());
}

// ---- Spreadsheet import

void WarehouseDocFormPageState::importFile()
{
    if (m_importing || m_saving || m_pending)
        return;
    launch(doImport(std::nullopt));
}

void WarehouseDocFormPageState::importData(KvSpreadsheetData data)
{
    if (m_importing || m_saving || m_pending)
        return;
    launch(doImport(std::move(data)));
}

QCoro::Task<> WarehouseDocFormPageState::doImport(std::optional<KvSpreadsheetData> given)
{
    const auto ticket = m_importSlot.begin(this);
    QPointer<WarehouseDocFormPageState> self(this);
    m_importing = true;
    emit importingChanged();
    std::optional<QString> failure;
    try {
        std::optional<KvSpreadsheetData> data = std::move(given);
        if (!data) {
            auto picking = kvPickSpreadsheetData();
            data = co_await picking;
        }
        if (data && ticket) {
            KvSpreadsheetData file;
            file.fileName = data->fileName;
            file.bytes = data->bytes;
            const int blankRows = data->blankRows;
            // Every row is read and checked, and the lines made, on a worker before the file is
            // archived: a file with a bad row adds nothing, and a long one never stalls the window.
            auto reading = whDocImportOffThread(std::move(*data), m_search.catalogue(),
                                                retailSource() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                                QThread::currentThread());
            WhDocImportBuilt built = co_await reading;
            reading = {};
            if (built.error)
                std::rethrow_exception(built.error);
            if (ticket) {
                auto lines = built.lines;
                auto watch = built.watch;
                const double baseQty = built.baseQty;
                std::function<QCoro::Task<>()> import = [self, lines, watch, baseQty, blankRows]() {
                    if (self)
                        self->addImportedLines(std::move(*lines), std::move(*watch), baseQty, blankRows);
                    return whDocNothing();
                };
                auto archiving = kvArchiveThenImport(m_documents, std::move(file), m_importedIds, std::move(import),
                                                     QStringLiteral("Kho — Xuất kho"), &m_archiveKey);
                co_await archiving;
            }
        }
    } catch (const KvImportException &e) {
        failure = e.message;
    } catch (const SpreadsheetFileError &e) {
        failure = e.message();
    } catch (const ApiException &e) {
        failure = whCleanError(e.message);
    }
    if (!ticket)
        co_return;
    if (failure)
        toast(t(QStringLiteral("Không đọc được file")) + QStringLiteral(": ") + *failure, true);
    m_importing = false;
    emit importingChanged();
    emit importFinished();
}

void WarehouseDocFormPageState::addImportedLines(std::vector<std::unique_ptr<KvDocLine>> lines,
                                                 std::unique_ptr<QObject> watch, double baseQty, int blankRows)
{
    // A save in doubt is settled before anything is added (as addLine).
    if (m_saving)
        return;
    const int loaded = int(lines.size());
    static_cast<WhDocLinesWatch *>(watch.get())->edited = [this] { lineEdited(); };
    watch.release()->setParent(this);
    // The lines the form had, summed before the new ones join; the new ones were summed where made.
    const double total = totalQty() + baseQty;
    m_lines.reserve(m_lines.size() + lines.size());
    for (auto &line : lines)
        m_lines.push_back(std::move(line));
    m_totalQty = total;
    // One change for the whole file; its rows come into the table over frames (revealRows).
    emit linesChanged();
    emit quantitiesChanged();
    refreshDirty();
    QString text = t(QStringLiteral("Đã nạp %1 dòng từ file")).arg(loaded);
    if (blankRows > 0)
        text += t(QStringLiteral(" (bỏ qua %1 dòng trống)")).arg(blankRows);
    toast(text, false);
    launch(revealRows());
}

QCoro::Task<> WarehouseDocFormPageState::revealRows()
{
    // A row the table makes costs the UI thread a few ms, more on a busy machine: one a frame until a
    // tall window's first screen is full, then the rest at once (rows out of sight cost nothing).
    constexpr int kFirstScreen = 24;
    QPointer<WarehouseDocFormPageState> self(this);
    while (m_lineRows.hiddenCount() > 0) {
        auto frame = QCoro::sleepFor(std::chrono::milliseconds(16));
        co_await frame;
        if (!self)
            co_return;
        m_lineRows.showMore(m_lineRows.rowCount() + 1 < kFirstScreen ? 1 : m_lineRows.hiddenCount());
    }
}
