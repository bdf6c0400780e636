/*
 * Drives the list of one kind of warehouse document, the detail of its unfolded row and the form
 * for a new one, and swaps the page when the warehouse screen's feature changes. A load fills
 * m_docs; the rows the view sees are derived from m_docs, the search text and the unfolded id by
 * rebuildRows. List and detail reads are coroutines with a request slot apiece, and after the wait
 * the ticket is tested before members are written. A saved form folds the open row and starts a
 * new load.
 */
#include "warehouse_doc_page_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "ui/language.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "warehouse_doc_form_page_state.h"
#include "warehouse_screen_methods.h"
#include "warehouse_screen_state.h"

#include <cmath>

namespace {

const QList<QByteArray> kWhDocRowRoles{"docId",        "codeText",  "timeText",  "fromText", "toText",
                                  "linesText", "valueText", "createdBy", "expanded"};

QString whDocDash(const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; }

} // namespace

WarehouseDocPageState::WarehouseDocPageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents,
                                             AppShell &shell, QString userName, WhDocType kind,
                                             QList<Json> warehouses, QString currentWarehouseId, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_documentsApi(documents), m_shell(shell),
      m_userName(std::move(userName)), m_kind(kind), m_warehouses(std::move(warehouses)),
      m_currentId(std::move(currentWarehouseId)), m_rows(kWhDocRowRoles)
{
    // The translated strings are built when read, so the signals are what makes the view fetch
    // them again in the new language.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit statusChanged();
        emit detailChanged();
    });
}

WarehouseDocPageState::~WarehouseDocPageState()
{
    m_loadSlot.cancel();
    m_detailSlot.cancel();
}

QString WarehouseDocPageState::errorMessage() const
{
    // After one successful load a failed reload gives no message here, because the earlier rows
    // are kept; errorText still carries the failure.
    if (!m_error || m_loaded)
        return {};
    return t(QStringLiteral("Không tải được phiếu (%1)")).arg(*m_error);
}

QString WarehouseDocPageState::title() const { return t(whDocTitle(m_kind)); }

QString WarehouseDocPageState::codeLabel() const { return t(whDocCodeLabel(m_kind)); }

QString WarehouseDocPageState::emptyHint() const
{
    return t(QStringLiteral("Bấm \"+ %1\" để tạo phiếu mới")).arg(title());
}

QString WarehouseDocPageState::detailNote() const
{
    if (!detailShown())
        return {};
    const QString note = kvs(at(*m_detail, "note"));
    // The reason stands in when the document has no note.
    return note.isEmpty() ? kvs(at(*m_detail, "reason")) : note;
}

QVariantList WarehouseDocPageState::detailLines() const
{
    QVariantList out;
    if (!detailShown())
        return out;
    for (const Json &line : whDocShownLines(*m_detail, m_kind)) {
        const QString expiry = kvs(at(line, "expiry_date"));
        // A missing or zero cost shows as a dash. The quantity loses its sign below, since the
        // lines kept for a transfer are the negative ones: -48 is shown as 48.
        const double cost = kvn(at(line, "unit_cost")).toDouble();
        out.append(QVariantMap{
            {QStringLiteral("name"), kvs(at(line, "item_name"))},
            {QStringLiteral("lot"), whDocDash(kvs(at(line, "lot_no")))},
            {QStringLiteral("expiry"), expiry.isEmpty() ? QStringLiteral("—") : BusinessDateTime::date(expiry, expiry)},
            {QStringLiteral("qty"), Fmt::int0(std::abs(kvn(at(line, "qty")).toDouble()))},
            {QStringLiteral("cost"), cost > 0 ? Fmt::money(cost) : QStringLiteral("—")},
        });
    }
    return out;
}

WarehouseDocFormPageState *WarehouseDocPageState::form() const { return m_form.data(); }

void WarehouseDocPageState::load() { launch(doLoad()); }

void WarehouseDocPageState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuildRows();
}

void WarehouseDocPageState::toggleExpand(const QString &id)
{
    // A second call with the same id folds the row and cancels its read, so a late reply has
    // nothing to fill.
    if (m_expandedId == id) {
        m_expandedId.reset();
        m_detailLoading = false;
        m_detailSlot.cancel();
        emit expandedChanged();
        emit detailChanged();
        rebuildRows();
        return;
    }
    m_expandedId = id;
    // The previous document's detail goes before the signals, otherwise the newly unfolded row
    // would show another document's lines until its own reply arrives.
    m_detail.reset();
    m_detailLoading = true;
    emit expandedChanged();
    emit detailChanged();
    rebuildRows();
    launch(readDetail(id));
}

void WarehouseDocPageState::openForm()
{
    // One form at a time: a second call leaves the open form and what was typed in it alone.
    if (m_form)
        return;
    m_form = new WarehouseDocFormPageState(m_warehouse, m_documentsApi, m_shell, m_userName, m_kind, m_warehouses,
                                           m_currentId, this);
    connect(m_form.data(), &WarehouseDocFormPageState::closed, this, &WarehouseDocPageState::formClosed);
    emit formChanged();
}

void WarehouseDocPageState::setContext(QList<Json> warehouses, QString currentWarehouseId)
{
    // The new list and current warehouse reach the next form; a form already open keeps what it
    // was made with.
    m_warehouses = std::move(warehouses);
    m_currentId = std::move(currentWarehouseId);
    // The stored codes are taken out before the call, so they are entered once. If the list is
    // still empty, presetForm stores them again.
    if (!m_presetCodes.isEmpty())
        presetForm(std::exchange(m_presetCodes, {}));
}

void WarehouseDocPageState::presetForm(QStringList codes)
{
    // A form made now would have no warehouses to choose from, so the codes wait for setContext to
    // bring a list.
    if (m_warehouses.isEmpty()) {
        m_presetCodes = std::move(codes);
        return;
    }
    openForm();
    if (m_form)
        m_form->enterWhenLoaded(std::move(codes));
}

void WarehouseDocPageState::formClosed(bool saved)
{
    // The view lets go of the form first; the form goes after it.
    if (QObject *closed = std::exchange(m_form, nullptr)) {
        // m_form is already null here, so a view that reads form() on this signal gets null while
        // the old object still exists.
        emit formChanged();
        // The form is the sender of the signal being handled, so its deletion waits for the event
        // loop.
        closed->deleteLater();
    }
    // A form closed without saving leaves the list and the unfolded row as they were.
    if (!saved)
        return;
    // The detail on screen was read before the save, so it is dropped along with a read still
    // under way.
    m_expandedId.reset();
    m_detail.reset();
    m_detailLoading = false;
    m_detailSlot.cancel();
    emit expandedChanged();
    emit detailChanged();
    load();
}

QCoro::Task<> WarehouseDocPageState::doLoad()
{
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    m_status = LoadStatus::Loading;
    m_error.reset();
    emit statusChanged();
    // The records are made where the reply was decoded.
    auto records = std::make_shared<QList<Json>>();
    // The callback and this coroutine share ownership of the list, so it stays alive for whichever
    // of them finishes last.
    ListTake take = [records](Json &&list) { *records = TilloraApiClient::objectsOf(std::move(list)); };
    try {
        auto reading = m_warehouse.readWarehouseDocuments(whDocTypeValue(m_kind), QString(), std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        // Without a valid ticket this load has been superseded or the page is gone, so it leaves
        // without touching a member.
        if (!ticket)
            co_return;
        m_error = whCleanError(e.message);
        m_loading = false;
        m_status = LoadStatus::Failed;
        emit statusChanged();
        emit loadFinished();
        co_return;
    }
    if (!ticket) {
        freeOffThread(std::move(*records));
        co_return;
    }
    // The list replaced is freed off this thread.
    freeOffThread(std::exchange(m_docs, std::move(*records)));
    m_loading = false;
    // This stays true from the first success on; a later failure changes m_status but not m_loaded
    // or m_docs.
    m_loaded = true;
    m_status = LoadStatus::Ready;
    // The rows are rebuilt before the signals, so a listener on loadFinished finds the new list in
    // place.
    rebuildRows();
    emit statusChanged();
    emit loadFinished();
}

QCoro::Task<> WarehouseDocPageState::readDetail(QString id)
{
    const auto ticket = m_detailSlot.begin(this);
    // An invalid ticket can mean a newer read or a destroyed page. The guarded pointer tells them
    // apart, and the signal is sent just in the first case.
    QPointer<WarehouseDocPageState> self(this);
    try {
        auto reading = m_warehouse.getWarehouseDocument(id);
        Json reply = co_await reading;
        // Another row unfolded meanwhile: this reply is dropped.
        if (!ticket) {
            if (self)
                emit detailFinished();
            co_return;
        }
        // The reply is applied while its document is still the unfolded one; otherwise it is left
        // unused.
        if (m_expandedId == id) {
            m_detail = std::move(reply);
            m_detailLoading = false;
            emit detailChanged();
        }
    } catch (const ApiException &) {
        // The row stays unfolded with its spinner; folding and unfolding it again retries.
        if (!ticket) {
            if (self)
                emit detailFinished();
            co_return;
        }
        if (m_expandedId == id) {
            m_detailLoading = false;
            emit detailChanged();
        }
    }
    emit detailFinished();
}

void WarehouseDocPageState::rebuildRows()
{
    // Filtering works on the records already held, so a new search text costs no request.
    QList<QVariantMap> rows;
    for (const Json &doc : std::as_const(m_docs)) {
        if (!whDocMatches(doc, m_query))
            continue;
        const QString id = kvs(at(doc, "id"));
        const QString code = kvs(at(doc, "code"));
        const double value = whDocValue(doc, m_kind);
        rows.append(QVariantMap{
            {QStringLiteral("docId"), id},
            {QStringLiteral("codeText"), code.isEmpty() ? id : code},
            {QStringLiteral("timeText"), kvDateTime(kvs(at(doc, "created_at")))},
            {QStringLiteral("fromText"), kvs(at(doc, "warehouse_name"))},
            {QStringLiteral("toText"), kvs(at(doc, "to_warehouse_name"))},
            {QStringLiteral("linesText"), QString::number(whDocLineCount(doc, m_kind))},
            {QStringLiteral("valueText"), value > 0 ? Fmt::money(value) : QStringLiteral("—")},
            {QStringLiteral("createdBy"), whDocDash(kvs(at(doc, "created_by")))},
            {QStringLiteral("expanded"), m_expandedId == id},
        });
    }
    // The expanded flag is part of the row data, which is why folding and unfolding also go
    // through this rebuild.
    m_rows.replaceAll(std::move(rows));
}

// ---- The warehouse screen's side: its body shows the page of the transfer and internal features.

void WarehouseScreenState::setDocPageMaker(DocPageMaker maker)
{
    m_docPageMaker = std::move(maker);
    // The feature may have been chosen before the maker was installed, so the page is brought in
    // line at once.
    syncDocPage();
}

WarehouseDocPageState *WarehouseScreenState::docPage() const { return static_cast<WarehouseDocPageState *>(m_docPage); }

void WarehouseScreenState::syncDocPage()
{
    // For the other features this stays empty, which removes the current page below and makes no
    // new one.
    std::optional<WhDocType> kind;
    if (m_feature == WhFeature::transfer)
        kind = WhDocType::transfer;
    else if (m_feature == WhFeature::internal)
        kind = WhDocType::internalUse;
    auto *page = docPage();
    // The same kind keeps its page, and with it the loaded list, the search text and the unfolded
    // row.
    if (page && kind && page->kind() == *kind) {
        page->setContext(m_warehouses, m_currentId);
        return;
    }
    // Another kind is a new page with its own first load; no search text carries over. The old page
    // goes once its view has let go of it.
    QObject *old = std::exchange(m_docPage, nullptr);
    // Without the warehouse list (not read yet, or refused) the page still lists the documents; its
    // form gets the list once it is there.
    if (kind && m_docPageMaker) {
        page = m_docPageMaker(*kind, m_warehouses, m_currentId);
        if (page) {
            page->setParent(this);
            m_docPage = page;
            // The load starts after the page has its parent and is stored, so docPage() already
            // returns it while the first status signals go out.
            page->load();
        }
    }
    // No signal when there was no page before and there is none now.
    if (old || m_docPage)
        emit featureChanged();
    if (old)
        old->deleteLater();
}
