/*
 * Keeps the data behind a list of purchase receipts or purchase returns: it loads the documents,
 * filters them locally and runs the actions offered on the expanded one. load() fills m_docs,
 * refilter() narrows that into m_filtered and the row model, and detail() reads the open document
 * from m_docs again each time. Only the search text goes to the server; status, time range and
 * creator work on what is already loaded. Deleting, cancelling, completing and paying go from
 * act() through sendPressed(), and success ends in actionDone(), which reloads. The coroutines
 * check a slot's ticket after waiting and before touching members, because a newer run may have
 * begun or the list may be gone.
 */
#include "purchase_doc_list_state.h"

#include "api_client.h"
#include "l10n.h"
#include "purchase_payment_dialog_state.h"
#include "screens/warehouse/kv_excel.h"
#include "screens/warehouse/kv_kit.h"
#include "services/api/purchase_api.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/screen_registry.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/kv_numbers.h"
#include "widgets/dialogs/tillora_date_range_dialog_state.h"

namespace {

// The same nine names are the keys of the row maps built in refilter(), so a field added to one
// belongs in the other too.
const QList<QByteArray> kRowRoles{"docId", "code", "timeText", "supplierText", "totalText", "vatText", "vatShown",
                                  "statusLabel", "statusColor"};

QString docText(const Json &object, const char *key) { return kvs(at(object, key)); }
double docNumber(const Json &object, const char *key) { return kvn(at(object, key)).toDouble(); }

// "Exception: " is how a failure's text may begin; it is never shown.
QString failureText(const QString &message)
{
    // Only a leading prefix is cut, and only once: "Exception: timeout" becomes "timeout", while
    // the same words further on in a message stay.
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

// The body of an action: the version of the document as shown, when it has one.
Json versionedBody(const Json &doc)
{
    // Starts as an empty object, so a document without a version still gives {} and not null.
    Json body = Json::object();
    if (const Json *version = findPresent(doc, "version"))
        body["version"] = *version;
    return body;
}

// The mode as text for the request openForm() hands out; any mode other than purchaseReturn reads
// as purchaseIn.
QString modeName(PurchaseDocMode mode)
{
    return mode == PurchaseDocMode::purchaseReturn ? QStringLiteral("purchaseReturn") : QStringLiteral("purchaseIn");
}

} // namespace

// Nothing is requested here; start() makes the first load. The ticked statuses begin with the
// defaults of the mode, and the clock begins as business time until setClock() replaces it.
PurchaseDocListState::PurchaseDocListState(ApiServicePurchaseApi &purchase, AppShell &shell, PurchaseDocMode mode,
                                           QVariantList warehouses, QString currentWarehouseId, QObject *parent)
    : QObject(parent),
      m_purchase(purchase),
      m_shell(shell),
      m_mode(mode),
      m_warehouses(std::move(warehouses)),
      m_currentWarehouseId(std::move(currentWarehouseId)),
      m_clock([] { return BusinessDateTime::now(); }),
      m_saveAsk(kvSaveDialog()),
      m_statuses(purchaseDefaultStatuses(mode)),
      m_rows(kRowRoles)
{
}

PurchaseDocListState::~PurchaseDocListState() = default;

// Refilters at once, because the time range is judged against the clock and the current rows were
// chosen by the old one.
void PurchaseDocListState::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refilter();
}

// Speaks only until the first load succeeds. Nothing here sets m_loaded back to false, so after
// that a failed reload leaves this text empty and the old rows in view.
QString PurchaseDocListState::errorMessage() const
{
    if (!m_error || m_loaded)
        return {};
    return t(QStringLiteral("Không tải được dữ liệu (%1)")).arg(*m_error);
}

// Only the first call loads; repeated calls do nothing. Use reload() to read the server again.
void PurchaseDocListState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load());
}

void PurchaseDocListState::reload() { launch(load()); }

// Fetches the documents for the current query and rebuilds the rows from them. A load that is
// overtaken returns without loadFinished and leaves that signal to its successor. Only
// ApiException is handled here; any other exception leaves the coroutine.
QCoro::Task<> PurchaseDocListState::load()
{
    // A newer load (the next keystroke) makes this one's reply stale.
    const auto ticket = m_loadSlot.begin(this);
    m_error.reset();
    // Once something has loaded, the status stays Ready during a reload, so the rows need not give
    // way to a loading state on each keystroke.
    setStatus(m_loaded ? LoadStatus::Ready : LoadStatus::Loading);
    // setStatus() is silent when the status does not change, as in a reload, so the cleared error
    // needs a signal of its own.
    emit statusChanged();
    // A copy of its own, since m_query can change while the request runs.
    const QString query = m_query.trimmed();
    try {
        // A year of receipts: their records are made where the reply was decoded.
        struct Read {
            QList<Json> docs;
            Json summary = Json::object();
        };
        // The callbacks below fill this through a plain pointer, so the coroutine must hold the
        // owning pointer until the await is over.
        auto read = std::make_shared<Read>();
        // Returns arrive as a bare list without a summary, so in that mode the summary stays the
        // empty object from Read.
        if (isReturn()) {
            std::function<void(Json &&)> take = [into = read.get()](Json &&list) {
                into->docs = TilloraApiClient::objectsOf(std::move(list));
            };
            co_await m_purchase.readPurchaseReturns(query, std::move(take));
        } else {
            // Receipts arrive wrapped: the documents under "orders" and the debt figures under
            // "summary". A missing summary, or one that is not an object, leaves the empty object
            // in place.
            std::function<void(Json &&)> take = [into = read.get()](Json &&reply) {
                into->docs = TilloraApiClient::objectsUnder(reply, "orders");
                if (auto s = reply.find("summary"); s != reply.end() && s->is_object())
                    into->summary = std::move(*s);
            };
            co_await m_purchase.readPurchaseOrders(query, std::move(take));
        }
        // Comes before any member is written: a late reply must not replace the rows of a newer
        // query. The unwanted records, perhaps a year of them, are handed over and not destroyed
        // on this path.
        if (!ticket) {
            freeOffThread(std::move(read));
            co_return;
        }
        // The new documents go in and the old ones go out in one step. Every pointer obtained from
        // findDoc() before this line is invalid after it.
        freeOffThread(std::exchange(m_docs, std::move(read->docs)));
        m_summary = std::move(read->summary);
        m_loaded = true;
        setStatus(LoadStatus::Ready);
        emit summaryChanged();
        // m_expandedId survives a reload. The detailChanged sent by refilter() makes an open
        // detail read the new copy of its document, or come out empty when the document is no
        // longer there.
        refilter();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // Set before the signals below, so that whoever reads errorMessage() on statusChanged gets
        // this failure's text.
        m_error = failureText(e.message);
        // A failed later load keeps the rows on screen.
        setStatus(m_loaded ? LoadStatus::Ready : LoadStatus::Failed);
        emit statusChanged();
    }
    // Reached after success and after an API failure alike, so it says that the load has ended,
    // not that it worked.
    emit loadFinished();
}

void PurchaseDocListState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

// Each change of the text loads at once, without a delay; the ticket in load() sorts out replies
// that come back late. The text is kept as typed, and load() trims its own copy.
void PurchaseDocListState::setQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    launch(load());
}

void PurchaseDocListState::toggleFilters()
{
    m_showFilters = !m_showFilters;
    emit showFiltersChanged();
}

// Ticks or unticks one status and refilters. A call that would change nothing returns early and
// sends no signal.
void PurchaseDocListState::setStatusChecked(const QString &key, bool checked)
{
    if (checked) {
        if (m_statuses.contains(key))
            return;
        // Kept in the table's order.
        QStringList next;
        // With A, B and C in the table and only C ticked, ticking A gives A, C and not C, A. A key
        // that is not in the table is never added.
        for (const PurchaseStatusDef &s : purchaseStatuses(m_mode)) {
            if (s.key == key || m_statuses.contains(s.key))
                next << s.key;
        }
        m_statuses = next;
    } else {
        // The last ticked status cannot be unticked, because an empty selection would match no
        // document at all.
        if (!m_statuses.contains(key) || m_statuses.size() <= 1)
            return;
        m_statuses.removeAll(key);
    }
    refilter();
}

void PurchaseDocListState::chooseRange(const QString &key)
{
    // Handled before the equality check, so choosing "custom" again reopens the dialog and lets
    // the dates be changed. m_range does not move until dates have been picked.
    if (key == u"custom") {
        launch(pickCustomRange());
        return;
    }
    if (key == m_range)
        return;
    m_range = key;
    refilter();
}

QCoro::Task<> PurchaseDocListState::pickCustomRange()
{
    const auto ticket = m_pickSlot.begin(this);
    const QDate tomorrow = m_clock().date().addDays(1);
    auto asking = pickTilloraDateRange(m_shell, QDate(2024, 1, 1), tomorrow, m_customRange);
    const std::optional<PurchaseDateRange> picked = co_await asking;
    // A dialog closed without an answer leaves the earlier range and the earlier dates in force.
    if (!ticket || !picked)
        co_return;
    // Dates and key are both set before refilter(), which reads them together.
    m_customRange = picked;
    m_range = QStringLiteral("custom");
    refilter();
}

// An empty creator means everyone; it is the value of the first entry in creatorOptions().
void PurchaseDocListState::chooseCreator(const QString &creator)
{
    if (creator == m_creator)
        return;
    m_creator = creator;
    refilter();
}

// One document is open at a time: with A open, pressing B opens B, and pressing B again closes it.
void PurchaseDocListState::toggleRow(const QString &id)
{
    // The rows stay as they are (and the list where it was scrolled): only the detail changes.
    m_expandedId = m_expandedId == id ? QString() : id;
    emit detailChanged();
}

// Searches m_docs and not m_filtered, so an open detail stays available when a filter hides its
// row. Gives nullptr for an unknown id. The pointer holds only until the next load replaces
// m_docs, so code that waits must copy the document first, as act() does.
const Json *PurchaseDocListState::findDoc(const QString &id) const
{
    for (const Json &doc : m_docs) {
        if (docText(doc, "id") == id)
            return &doc;
    }
    return nullptr;
}

// Rebuilds m_filtered and the rows from m_docs without asking the server. A document must pass the
// status, time and creator tests together, and the order of m_docs is kept. Call it after changing
// anything those tests read.
void PurchaseDocListState::refilter()
{
    // Read once, so that every document is judged against the same moment even if midnight passes
    // during the loop.
    const QDateTime now = m_clock();
    m_filtered.clear();
    for (const Json &doc : m_docs) {
        if (!m_statuses.contains(docText(doc, "status")))
            continue;
        if (!purchaseInTimeRange(doc, m_range, m_customRange, now))
            continue;
        if (!m_creator.isEmpty() && docText(doc, "created_by") != m_creator)
            continue;
        m_filtered.append(doc);
    }
    // The two kinds of document keep their VAT under different keys.
    const char *vatKey = isReturn() ? "vat_refund" : "vat_amount";
    QList<QVariantMap> rows;
    rows.reserve(m_filtered.size());
    for (const Json &doc : m_filtered) {
        const QString id = docText(doc, "id");
        const QString code = docText(doc, "code");
        const QString supplier = docText(doc, "supplier_name");
        const QString status = docText(doc, "status");
        const double vat = docNumber(doc, vatKey);
        rows.append(QVariantMap{{QStringLiteral("docId"), id},
                     {QStringLiteral("code"), code.isEmpty() ? id : code},
                     {QStringLiteral("timeText"), kvDateTime(docText(doc, "created_at"))},
                     {QStringLiteral("supplierText"), supplier.isEmpty() ? QStringLiteral("— ") + t(QStringLiteral("Mua chợ")) : supplier},
                     {QStringLiteral("totalText"), Fmt::money(docNumber(doc, "total"))},
                     {QStringLiteral("vatText"), vat > 0 ? Fmt::money(vat) : QStringLiteral("---")},
                     {QStringLiteral("vatShown"), vat > 0},
                     {QStringLiteral("statusLabel"), purchaseStatusLabel(m_mode, status)},
                     {QStringLiteral("statusColor"), kvStatusColor(status)}});
    }
    // The whole model is replaced before the signals go out, so listeners already find the new
    // rows.
    m_rows.replaceAll(std::move(rows));
    emit filtersChanged();
    emit detailChanged();
}

QVariantList PurchaseDocListState::statusOptions() const
{
    QVariantList out;
    for (const PurchaseStatusDef &s : purchaseStatuses(m_mode))
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("label"), t(s.label)},
                               {QStringLiteral("checked"), m_statuses.contains(s.key)}});
    return out;
}

QVariantList PurchaseDocListState::rangeOptions() const
{
    QString custom = t(QStringLiteral("Tùy chỉnh…"));
    // Once dates have been picked, the entry shows them, for example "01/03/2024 → 15/03/2024",
    // and keeps showing them while another range is selected.
    if (m_customRange)
        custom = m_customRange->first.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" → ")
                 + m_customRange->second.toString(QStringLiteral("dd/MM/yyyy"));
    const QList<std::pair<QString, QString>> ranges{{QStringLiteral("today"), t(QStringLiteral("Hôm nay"))},
                                                    {QStringLiteral("7d"), t(QStringLiteral("7 ngày qua"))},
                                                    {QStringLiteral("month"), t(QStringLiteral("Tháng này"))},
                                                    {QStringLiteral("all"), t(QStringLiteral("Tất cả"))},
                                                    {QStringLiteral("custom"), custom}};
    QVariantList out;
    for (const auto &[key, label] : ranges)
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("selected"), key == m_range}});
    return out;
}

QVariantList PurchaseDocListState::creatorOptions() const
{
    QVariantList out;
    out.append(QVariantMap{{QStringLiteral("value"), QString()},
                           {QStringLiteral("label"), t(QStringLiteral("Tất cả"))},
                           {QStringLiteral("selected"), m_creator.isEmpty()}});
    // Taken from all loaded documents and not from the filtered ones, so choosing one creator does
    // not remove the others from the choice.
    for (const QString &creator : purchaseCreators(m_docs))
        out.append(QVariantMap{{QStringLiteral("value"), creator},
                               {QStringLiteral("label"), creator},
                               {QStringLiteral("selected"), creator == m_creator}});
    return out;
}

// The figure comes from the summary of the last successful load, so the local filters do not
// change it. Returns never show a debt.
bool PurchaseDocListState::debtShown() const { return !isReturn() && docNumber(m_summary, "total_due") > 0; }

QString PurchaseDocListState::debtText() const
{
    if (!debtShown())
        return {};
    return t(QStringLiteral("Công nợ phải trả")) + QStringLiteral(": ") + Fmt::money(docNumber(m_summary, "total_due"));
}

QStringList PurchaseDocListState::debtSuppliers() const
{
    QStringList out;
    if (!debtShown())
        return out;
    for (const Json &s : kvMapList(at(m_summary, "suppliers"))) {
        // At most three suppliers, in the order they came: of five, the first three are named.
        if (out.size() == 3)
            break;
        out << docText(s, "supplier_name") + QStringLiteral(": ") + Fmt::money(docNumber(s, "due"));
    }
    return out;
}

// Builds everything the open document shows, afresh on each call. Gives an empty map when no
// document is open or the open one is not among those loaded.
QVariantMap PurchaseDocListState::detail() const
{
    const Json *found = m_expandedId.isEmpty() ? nullptr : findDoc(m_expandedId);
    if (!found)
        return {};
    const Json &doc = *found;
    const QString status = docText(doc, "status");
    const QString creator = docText(doc, "created_by");
    QVariantList lines;
    for (const Json &line : kvMapList(at(doc, "lines"))) {
        const QString lot = docText(line, "lot_no");
        const QString expiry = docText(line, "expiry_date");
        QString lotText;
        // Lot, expiry and quantity share one text: lot L1 without an expiry and with quantity 12
        // reads "L1 - SL: 12". A line with neither lot nor expiry gets an empty text, whatever its
        // quantity.
        if (!lot.isEmpty() || !expiry.isEmpty()) {
            lotText = lot;
            if (!expiry.isEmpty())
                lotText += QStringLiteral(" - ") + BusinessDateTime::date(expiry, expiry);
            lotText += QStringLiteral(" - ") + t(QStringLiteral("SL")) + QStringLiteral(": ") + Fmt::int0(docNumber(line, "qty"));
        }
        lines.append(QVariantMap{{QStringLiteral("itemId"), docText(line, "item_id")},
                                 {QStringLiteral("name"), docText(line, "name")},
                                 {QStringLiteral("lotText"), lotText},
                                 {QStringLiteral("qtyText"), Fmt::int0(docNumber(line, "qty"))},
                                 {QStringLiteral("receivedText"), Fmt::int0(docNumber(line, "received_qty"))},
                                 {QStringLiteral("costText"), Fmt::money(docNumber(line, "unit_cost"))},
                                 {QStringLiteral("totalText"), Fmt::money(docNumber(line, "line_total"))}});
    }
    const auto total = [](const QString &label, const QString &value, bool emphasis = false, bool warn = false) {
        return QVariantMap{{QStringLiteral("label"), t(label)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("emphasis"), emphasis},
                           {QStringLiteral("warn"), warn}};
    };
    QVariantList totals;
    totals << total(QStringLiteral("Tổng tiền hàng"), Fmt::money(docNumber(doc, "subtotal")));
    if (isReturn())
        totals << total(QStringLiteral("VAT hoàn lại"), Fmt::money(docNumber(doc, "vat_refund")));
    else
        totals << total(QStringLiteral("VAT nhập hàng"), Fmt::money(docNumber(doc, "vat_amount")));
    totals << total(QStringLiteral("Tổng cộng"), Fmt::money(docNumber(doc, "total")), true);
    const double due = docNumber(doc, "amount_due");
    // The refund line appears only once the return has reached the "returned" status.
    if (isReturn() && status == u"returned")
        totals << total(QStringLiteral("NCC đã hoàn trả"), Fmt::money(docNumber(doc, "refund_received")));
    // A receipt always shows what was paid and adds the debt only above zero: with 200 due there
    // are two lines here, with 0 due just the paid one.
    if (!isReturn()) {
        totals << total(QStringLiteral("Đã trả NCC"), Fmt::money(docNumber(doc, "amount_paid")));
        if (due > 0)
            totals << total(QStringLiteral("Còn nợ"), Fmt::money(due), false, true);
    }
    QVariantList actions;
    // act() checks a pressed key against this same call, so the arguments must stay alike in both
    // places or a button shown here would be ignored there.
    for (const PurchaseActionDef &a : purchaseActions(m_mode, status, isReturn() ? 0.0 : due))
        actions.append(QVariantMap{{QStringLiteral("key"), a.key},
                                   {QStringLiteral("label"), t(a.label)},
                                   {QStringLiteral("style"), a.style},
                                   {QStringLiteral("icon"), a.icon}});
    const QString code = docText(doc, "code");
    return {{QStringLiteral("id"), m_expandedId},
            {QStringLiteral("code"), code.isEmpty() ? m_expandedId : code},
            {QStringLiteral("statusLabel"), purchaseStatusLabel(m_mode, status)},
            {QStringLiteral("statusColor"), kvStatusColor(status)},
            {QStringLiteral("creatorText"), creator.isEmpty() ? QString() : t(QStringLiteral("Người tạo")) + QStringLiteral(": ") + creator},
            {QStringLiteral("note"), docText(doc, "note")},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("totals"), totals},
            {QStringLiteral("actions"), actions}};
}

// An empty key means that no action is running.
void PurchaseDocListState::setActing(const QString &key)
{
    if (key == m_actingKey)
        return;
    m_actingKey = key;
    emit actingChanged();
}

// Starts the action behind a button of the open document. Without an open document, or with a key
// the document does not offer in its present status, nothing happens.
void PurchaseDocListState::act(const QString &key)
{
    // One action at a time: a second press while one runs is no second request.
    if (acting())
        return;
    const Json *found = m_expandedId.isEmpty() ? nullptr : findDoc(m_expandedId);
    if (!found)
        return;
    // The document as shown now: what the action acts on, whatever a reload brings meanwhile.
    const Json doc = *found;
    const QString status = docText(doc, "status");
    bool offered = false;
    for (const PurchaseActionDef &a : purchaseActions(m_mode, status, isReturn() ? 0.0 : docNumber(doc, "amount_due")))
        offered = offered || a.key == key;
    if (!offered)
        return;
    if (key == u"open") {
        // Opening a form does not set the acting key, so it does not hold back other actions the
        // way a request does.
        launch(openForm(doc, m_mode));
    } else if (key == u"return") {
        // A return starts from the receipt's received lines; when no return can be made from them,
        // the user is told and no form opens.
        const std::optional<Json> prefilled = purchaseReturnFromReceipt(doc);
        if (!prefilled) {
            m_shell.messenger().toast(t(QStringLiteral("Phiếu này chưa có dòng hàng đã nhận để trả")), true);
            return;
        }
        launch(openForm(*prefilled, PurchaseDocMode::purchaseReturn));
    } else if (key == u"pay" || key == u"payDebt") {
        launch(pay(doc));
    } else {
        launch(runAction(key, doc));
    }
}

// The common end of a successful change: closes the detail and reads the server again. An empty
// message gives no toast, which openForm() uses after a saved form.
void PurchaseDocListState::actionDone(const QString &message)
{
    if (!message.isEmpty())
        m_shell.messenger().toast(message);
    m_expandedId.clear();
    emit detailChanged();
    launch(load());
}

// Key and document are taken by value, because the coroutine goes on after act() has returned and
// its locals are gone.
QCoro::Task<> PurchaseDocListState::runAction(QString key, Json doc)
{
    const auto ticket = m_actSlot.begin(this);
    setActing(key);
    // Any key other than "delete" and "cancel" is sent as "complete", so a new kind of action
    // needs its own case here or in act().
    const QString verb = key == u"delete" ? QStringLiteral("delete")
                         : key == u"cancel" ? QStringLiteral("cancel")
                                            : QStringLiteral("complete");
    const QString id = docText(doc, "id");
    QString success; // the source text: said in the language of the moment
    if (verb == u"delete")
        success = QStringLiteral("Đã xóa phiếu");
    else if (verb == u"cancel")
        success = QStringLiteral("Đã hủy phiếu");
    else
        success = isReturn() ? QStringLiteral("Đã trả hàng NCC") : QStringLiteral("Đã nhập hàng vào kho");
    // Copied out so that the lambda captures nothing of this list, which may be closed while the
    // request runs. The API object is captured by reference and must outlive the request.
    const bool returns = isReturn();
    ApiServicePurchaseApi &purchase = m_purchase;
    auto sending = sendPressed(ticket, doc, verb, versionedBody(doc),
                               [&purchase, returns, id, verb](Json body, QString requestKey) {
                                   return purchase.actOnDocument(returns, id, verb, std::move(body), std::move(requestKey));
                               },
                               success);
    co_await sending;
    if (!ticket)
        co_return;
    // Also sent after an API failure, since sendPressed() handles that exception itself.
    emit actionFinished();
}

QCoro::Task<> PurchaseDocListState::pay(Json doc)
{
    const auto ticket = m_actSlot.begin(this);
    // Set before the dialog opens, so no second action can start while the user is still typing
    // the payment.
    setActing(QStringLiteral("pay"));
    auto asking = m_shell.dialogs().ask(PurchasePaymentDialogState::request(kvNumText(kvn(at(doc, "amount_due")))));
    const std::optional<QVariantMap> answer = co_await asking;
    if (!ticket)
        co_return;
    // Stays empty both when the dialog gives no answer and when the answer makes no valid payment
    // body; in either case nothing is sent.
    std::optional<Json> body;
    if (answer)
        body = purchasePaymentBody(answer->value(QStringLiteral("amount")).toString(),
                                   answer->value(QStringLiteral("source")).toString(),
                                   answer->value(QStringLiteral("method")).toString(),
                                   answer->value(QStringLiteral("note")).toString());
    if (body) {
        // The version is that of the document when the button was pressed, not of one that a
        // reload brought while the dialog was open.
        if (const Json *version = findPresent(doc, "version"))
            (*body)["version"] = *version;
        const QString id = docText(doc, "id");
        ApiServicePurchaseApi &purchase = m_purchase;
        auto sending = sendPressed(ticket, doc, QStringLiteral("pay"), std::move(*body),
                                   [&purchase, id](Json payment, QString requestKey) {
                                       return purchase.payPurchase(id, std::move(payment), std::move(requestKey));
                                   },
                                   QStringLiteral("Đã ghi thanh toán"));
        co_await sending;
        if (!ticket)
            co_return;
    } else {
        // sendPressed() clears the acting key itself; on this path it never ran, so the key is
        // cleared here, or every later action would be refused.
        setActing({});
    }
    emit actionFinished();
}

// Sends one change under the shared request key and deals with its outcome, API failures included.
// The success text is passed untranslated, because it is stored with the press and may be shown by
// a later one.
QCoro::Task<> PurchaseDocListState::sendPressed(RequestSlot::Ticket ticket, Json doc, QString verb, Json body, SendAction send,
                                                QString success)
{
    // The press as the key knows it: which document, as shown, and what it does. Two presses alike are
    // one request; any other waits until the one whose reply was lost is settled.
    const QString docKey = (isReturn() ? QStringLiteral("return/") : QStringLiteral("receipt/")) + docText(doc, "id");
    const Json shown = at(doc, "version");
    Json pressed = Json::object();
    pressed["doc"] = sstr(docKey);
    pressed["verb"] = sstr(verb);
    pressed["done"] = sstr(success);
    pressed["body"] = std::move(body);
    // Only the "body" part is passed to the send function; doc, verb and done serve to recognise
    // the press and describe it.
    KeyedWrite now{std::move(pressed), [send](Json keyed, QString key) { return send(keyed["body"], std::move(key)); }};
    // An earlier press of another document is nothing to this one; one of this document counts as done
    // for this press only when the person saw what it left (the version it moved to).
    auto heldBack = std::make_shared<std::optional<QString>>();
    const auto rebase = [now, docKey, shown, heldBack](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
        if (kvs(at(earlier, "doc")) != docKey)
            return now;
        // Suppose the earlier press left version 5. A press made on version 5 goes ahead, because
        // the user saw that result; one made on version 4 is held back. A version missing on
        // either side also holds it back.
        const Json &moved = at(reply, "version");
        if (!moved.is_null() && !shown.is_null() && moved == shown)
            return now;
        *heldBack = kvs(at(earlier, "done"));
        return std::nullopt;
    };
    // The key outlives this list while its request runs.
    const std::shared_ptr<RequestKey> key = m_actionKey;
    try {
        auto writing = key->write(now, rebase);
        co_await writing;
        // A closed list owns nothing any more: its members are gone with it.
        if (!ticket)
            co_return;
        setActing({});
        // write() returns normally in both cases, so this value alone tells a held-back press from
        // one that was sent.
        if (*heldBack) {
            // What landed was the earlier press; this one was made on a copy from before it.
            actionDone(t(QStringLiteral("Lần bấm trước đã được thực hiện (%1). Thao tác vừa chọn chưa được gửi: xem lại phiếu rồi làm tiếp."))
                           .arg(t(**heldBack)));
            co_return;
        }
        actionDone(t(success));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setActing({});
        m_shell.messenger().toast(failureText(e.message), true);
        // A lost reply or a document changed meanwhile: the list reads the server again and the detail
        // stays open on what it finds. The next press first settles the one in doubt, under its key.
        if (outcomeUnknown(e) || isStaleSave(e))
            launch(load());
    }
}

void PurchaseDocListState::createNew() { launch(openForm(std::nullopt, m_mode)); }

// Opens the form for a new document when existing is empty, or filled from the given one. The mode
// is separate from the list's own, because a receipt list also opens return forms.
QCoro::Task<> PurchaseDocListState::openForm(std::optional<Json> existing, PurchaseDocMode mode)
{
    const auto ticket = m_formSlot.begin(this);
    QVariantMap request{{QStringLiteral("mode"), modeName(mode)},
                        {QStringLiteral("warehouses"), m_warehouses},
                        {QStringLiteral("currentWarehouseId"), m_currentWarehouseId},
                        {QStringLiteral("existing"), existing ? toVariant(*existing) : QVariant()}};
    // Sent whether or not an opener is set, and before the request is moved into the opener below.
    emit formRequested(request);
    if (!m_formOpener) {
        // The form is its own page; until it is registered the way in says so, as for a module not
        // built yet.
        const QString label = t(mode == PurchaseDocMode::purchaseReturn ? QStringLiteral("Trả hàng nhập") : QStringLiteral("Nhập hàng"));
        m_shell.navigator().open(QStringLiteral("module-placeholder"),
                                 {{QStringLiteral("label"), label}, {QStringLiteral("icon"), QStringLiteral("📥")}});
        co_return;
    }
    auto opening = m_formOpener(std::move(request));
    const bool saved = co_await opening;
    // A form closed without saving leaves the list and its open detail untouched.
    if (!ticket || !saved)
        co_return;
    actionDone({});
}

void PurchaseDocListState::exportList()
{
    // Exports what the filters let through, so this can be empty although documents are loaded.
    if (m_filtered.isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Không có dữ liệu để xuất")), true);
        return;
    }
    launch(exportRows());
}

QCoro::Task<> PurchaseDocListState::exportRows()
{
    const auto ticket = m_exportSlot.begin(this);
    // Rows and count are fixed before the wait, so filtering while the file is written changes
    // neither the file nor the number in the message.
    const QList<QStringList> rows = purchaseExportRows(m_mode, m_filtered);
    const int count = int(rows.size());
    try {
        auto writing = kvExportXlsx(purchaseExportFileName(m_mode), purchaseExportHeaders(m_mode), rows, m_saveAsk);
        const std::optional<QString> saved = co_await writing;
        if (!ticket)
            co_return;
        // Without a path there is no toast, yet exportFinished still follows.
        if (saved)
            m_shell.messenger().toast(t(QStringLiteral("Đã xuất %1 phiếu vào %2")).arg(count).arg(*saved));
    } catch (const std::exception &e) {
        // A full disk or a locked file: said, and the app goes on.
        if (!ticket)
            co_return;
        m_shell.messenger().toast(t(QStringLiteral("Không xuất được file: %1")).arg(QString::fromUtf8(e.what())), true);
    }
    emit exportFinished();
}
