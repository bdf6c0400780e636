/*
 * Keeps the state behind a list of stock counts: the filters go to the server, the reply becomes
 * display-ready rows, and one count can be unfolded, then balanced, cancelled or opened in a form.
 * A filter change ends in reload, whose coroutine fills m_stocktakes and then m_rows, while
 * toggleExpand starts the read that fills m_detail. Both decisions and the draft form work on
 * m_detail, so they do nothing while it is empty. Coroutines outlive the call that launched them,
 * so after a wait they check a ticket, or a weak pointer for the form, before touching the page.
 */
#include "stocktake_page_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/warehouse_api.h"
#include "services/save_guard.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/kv_numbers.h"
#include "warehouse_screen_methods.h"
#include "stocktake_form_page_state.h"
#include "widgets/confirm_dialog_state.h"

#include <QPointer>

namespace {

// These names must match the keys of the maps built in rebuildRows; a new column needs an entry in
// both places.
const QList<QByteArray> kStocktakeRoles{"id",        "codeText", "createdText", "approvedText", "countedText",
                                        "deltaText", "deltaKind", "incText",    "decText",      "decKind",
                                        "status",    "statusLabel", "expanded"};

// A status outside these three is shown as the server sent it, untranslated.
QString stocktakeStatusLabel(const QString &status)
{
    if (status == u"draft")
        return t(QStringLiteral("Phiếu tạm"));
    if (status == u"approved")
        return t(QStringLiteral("Đã cân bằng kho"));
    if (status == u"cancelled")
        return t(QStringLiteral("Đã hủy"));
    return status;
}

// Only a value above zero gets a sign added here; zero and negative values are left to the
// formatter.
QString stocktakeSigned(double value) { return value > 0 ? QStringLiteral("+") + Fmt::int0(value) : Fmt::int0(value); }

// Judged on the raw number, not its formatted text: 3 gives "up", -3 "down" and 0 "zero".
QString stocktakeKind(double value) { return value > 0 ? QStringLiteral("up") : value < 0 ? QStringLiteral("down") : QStringLiteral("zero"); }

QString stocktakeCode(const Json &st)
{
    const QString code = kvs(at(st, "code"));
    return code.isEmpty() ? kvs(at(st, "id")) : code;
}

} // namespace

StocktakePageState::StocktakePageState(ApiServiceWarehouseApi &warehouse, ApiServiceDocumentsApi &documents,
                                                         AppShell &shell, QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_documents(documents), m_shell(shell), m_rows(kStocktakeRoles)
{
    // The getters translate when they are read, so a signal is enough for them. The rows hold
    // finished texts and have to be built again.
    onLanguageChanged(this, [this] {
        emit statusChanged();
        emit filtersChanged();
        emit detailChanged();
        rebuildRows();
    });
}

StocktakePageState::~StocktakePageState()
{
    // Cancelling makes the tickets held by waiting coroutines fail, so a reply that arrives later
    // returns before it reaches members that are gone. runForm has no slot and relies on its
    // QPointer instead.
    m_loadSlot.cancel();
    m_detailSlot.cancel();
    m_actSlot.cancel();
}

void StocktakePageState::setWarehouses(QList<Json> warehouses, QString currentId)
{
    m_warehouses = std::move(warehouses);
    m_currentId = std::move(currentId);
    emit filtersChanged();
}

QString StocktakePageState::errorMessage() const
{
    // After one successful load this stays empty even when a later reload fails; load leaves the
    // earlier rows in place in that case.
    if (!m_error || m_loaded)
        return {};
    return t(QStringLiteral("Không tải được phiếu kiểm kho (%1)")).arg(*m_error);
}

QVariantList StocktakePageState::statusOptions() const
{
    QVariantList out;
    for (const char *key : {"draft", "approved", "cancelled"}) {
        const QString status = QString::fromLatin1(key);
        out.append(QVariantMap{{QStringLiteral("key"), status},
                               {QStringLiteral("label"), stocktakeStatusLabel(status)},
                               {QStringLiteral("ticked"), m_statuses.contains(status)}});
    }
    return out;
}

QVariantList StocktakePageState::warehouseOptions() const
{
    // The empty id means no warehouse filter, which is also the starting value of
    // m_warehouseFilter.
    QVariantList out{QVariantMap{{QStringLiteral("id"), QString()},
                                 {QStringLiteral("name"), t(QStringLiteral("Tất cả"))},
                                 {QStringLiteral("selected"), m_warehouseFilter.isEmpty()}}};
    for (const Json &w : m_warehouses) {
        const QString id = kvs(at(w, "id"));
        // Without the isEmpty test, a warehouse lacking an id would show as selected together with
        // the "Tất cả" entry.
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("name"), kvs(at(w, "name"))},
                               {QStringLiteral("selected"), !m_warehouseFilter.isEmpty() && id == m_warehouseFilter}});
    }
    return out;
}

QVariantMap StocktakePageState::detail() const
{
    if (!m_detail || m_detailLoading)
        return {};
    const Json &st = *m_detail;
    // The row's status decides the buttons, as the list showed it.
    QString status = kvs(at(st, "status"));
    // When the current filters leave the unfolded count out of the list, no row matches and the
    // status of the loaded record stands.
    for (const Json &row : m_stocktakes) {
        if (m_expandedId && kvs(at(row, "id")) == *m_expandedId)
            status = kvs(at(row, "status"));
    }
    QString head = t(QStringLiteral("Kho")) + QStringLiteral(": ") + kvs(at(st, "warehouse_name"));
    const QString by = kvs(at(st, "created_by"));
    if (!by.isEmpty())
        head += QStringLiteral("  ·  ") + t(QStringLiteral("Người tạo")) + QStringLiteral(": ") + by;
    QVariantList lines;
    for (const Json &line : kvMapList(at(st, "lines"))) {
        const QString code = kvs(at(line, "item_code"));
        const QString lot = kvs(at(line, "lot_no"));
        const QString exp = kvs(at(line, "expiry_date"));
        QString expText = QStringLiteral("—");
        if (!exp.isEmpty())
            expText = BusinessDateTime::date(exp, exp);
        const double delta = kvn(at(line, "delta_qty")).toDouble();
        lines.append(QVariantMap{{QStringLiteral("code"), code.isEmpty() ? kvs(at(line, "barcode")) : code},
                                 {QStringLiteral("name"), kvs(at(line, "item_name"))},
                                 {QStringLiteral("lot"), lot.isEmpty() ? QStringLiteral("—") : lot},
                                 {QStringLiteral("exp"), expText},
                                 {QStringLiteral("expected"), Fmt::int0(kvn(at(line, "expected_qty")).toDouble())},
                                 {QStringLiteral("counted"), Fmt::int0(kvn(at(line, "counted_qty")).toDouble())},
                                 {QStringLiteral("delta"), stocktakeSigned(delta)},
                                 {QStringLiteral("deltaKind"), stocktakeKind(delta)}});
    }
    return {{QStringLiteral("id"), kvs(at(st, "id"))},
            {QStringLiteral("code"), stocktakeCode(st)},
            {QStringLiteral("status"), status},
            {QStringLiteral("statusLabel"), stocktakeStatusLabel(status)},
            {QStringLiteral("head"), head},
            {QStringLiteral("note"), kvs(at(st, "note"))},
            {QStringLiteral("draft"), status == u"draft"},
            {QStringLiteral("lines"), lines}};
}

void StocktakePageState::rebuildRows()
{
    // Every row is made anew even when only the unfolding changed, because "expanded" is stored in
    // the row itself.
    QList<QVariantMap> rows;
    for (const Json &st : m_stocktakes) {
        const QString id = kvs(at(st, "id"));
        const QString approved = kvs(at(st, "approved_at"));
        const double delta = kvn(at(st, "total_delta")).toDouble();
        // Decreases are expected as negative numbers: -4 is marked "down", while zero or more is
        // marked "zero".
        const double dec = kvn(at(st, "delta_dec")).toDouble();
        const QString status = kvs(at(st, "status"));
        rows.append({{QStringLiteral("id"), id},
                     {QStringLiteral("codeText"), stocktakeCode(st)},
                     {QStringLiteral("createdText"), kvDateTime(kvs(at(st, "created_at")))},
                     {QStringLiteral("approvedText"), approved.isEmpty() ? QStringLiteral("—") : kvDateTime(approved)},
                     {QStringLiteral("countedText"), Fmt::int0(kvn(at(st, "total_counted")).toDouble())},
                     {QStringLiteral("deltaText"), stocktakeSigned(delta)},
                     {QStringLiteral("deltaKind"), stocktakeKind(delta)},
                     {QStringLiteral("incText"), stocktakeSigned(kvn(at(st, "delta_inc")).toDouble())},
                     {QStringLiteral("decText"), Fmt::int0(dec)},
                     {QStringLiteral("decKind"), dec < 0 ? QStringLiteral("down") : QStringLiteral("zero")},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("statusLabel"), stocktakeStatusLabel(status)},
                     {QStringLiteral("expanded"), m_expandedId && *m_expandedId == id}});
    }
    m_rows.replaceAll(std::move(rows));
}

// ---- The list

void StocktakePageState::start()
{
    if (m_started)
        return;
    // Set before the load and not undone by a failure, so a retry has to go through reload.
    m_started = true;
    reload();
}

void StocktakePageState::reload() { launch(load()); }

QCoro::Task<> StocktakePageState::load()
{
    // Only the newest load is applied: a slow reply for an older filter never replaces a newer list.
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    m_error.reset();
    m_status = LoadStatus::Loading;
    emit statusChanged();
    try {
        // The filters are read at this moment, with statuses joined as "draft,approved". Only the
        // request gets the trimmed search; m_search keeps the text as typed.
        auto reading = m_warehouse.getStocktakes(m_search.trimmed(), m_statuses.join(QLatin1Char(',')), m_warehouseFilter);
        const Json listed = co_await reading;
        // A superseded load leaves m_loading alone and emits nothing, since the load that replaced
        // it still has to finish and report.
        if (!ticket)
            co_return;
        // The old list is dropped only once a reply is in hand, so a failed load keeps it.
        m_stocktakes.clear();
        for (const Json &st : kvMapList(listed))
            m_stocktakes.append(st);
        m_loaded = true;
        m_status = LoadStatus::Ready;
        rebuildRows();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_error = whCleanError(e.message);
        m_status = LoadStatus::Failed;
    }
    m_loading = false;
    emit statusChanged();
    emit loadFinished();
}

void StocktakePageState::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit filtersChanged();
    reload();
}

void StocktakePageState::tickStatus(const QString &status, bool ticked)
{
    // With draft and approved ticked, unticking approved leaves draft; unticking draft is then
    // ignored because the size is 1.
    if (ticked && !m_statuses.contains(status))
        m_statuses.append(status);
    else if (!ticked && m_statuses.size() > 1)
        m_statuses.removeAll(status);
    // Emitted even when the tick was refused, so the view can read the kept tick again.
    emit filtersChanged();
    reload();
}

void StocktakePageState::chooseWarehouse(const QString &id)
{
    m_warehouseFilter = id;
    emit filtersChanged();
    reload();
}

void StocktakePageState::toggleSidebar()
{
    m_sidebarShown = !m_sidebarShown;
    emit sidebarShownChanged();
}

// ---- The unfolded count

void StocktakePageState::toggleExpand(const QString &id)
{
    if (m_expandedId && *m_expandedId == id) {
        // The cancelled read returns without clearing its loading flag, which is why that is done
        // here.
        m_detailSlot.cancel();
        m_expandedId.reset();
        m_detailLoading = false;
        emit detailChanged();
        rebuildRows();
        return;
    }
    m_expandedId = id;
    // Emptied before the new read starts, so approve, cancel and openDraft cannot act on the
    // previously unfolded count while this one loads.
    m_detail.reset();
    m_detailLoading = true;
    emit detailChanged();
    rebuildRows();
    launch(loadDetail(id));
}

QCoro::Task<> StocktakePageState::loadDetail(QString id)
{
    const auto ticket = m_detailSlot.begin(this);
    try {
        auto reading = m_warehouse.getStocktake(id);
        const Json st = co_await reading;
        // The id is tested as well as the ticket because a finished decision or a saved form
        // clears m_expandedId without cancelling this slot.
        if (!ticket || !m_expandedId || *m_expandedId != id)
            co_return;
        m_detail = st;
        m_detailLoading = false;
        emit detailChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The count stays unfolded with an empty detail; folding and unfolding it again repeats
        // the read.
        m_detailLoading = false;
        emit detailChanged();
        m_shell.messenger().toast(whCleanError(e.message), true);
    }
    emit detailFinished();
}

// ---- Decisions

void StocktakePageState::setActing(bool on)
{
    if (on == m_acting)
        return;
    m_acting = on;
    emit actingChanged();
}

void StocktakePageState::approve()
{
    // decide dereferences m_detail straight away, so it must be checked here. The coroutine runs
    // up to its first wait inside this call, so m_acting is already set when a second press comes.
    if (!m_acting && m_detail)
        launch(decide(true));
}

void StocktakePageState::cancel()
{
    if (!m_acting && m_detail)
        launch(decide(false));
}

QCoro::Task<> StocktakePageState::decide(bool approve)
{
    // The count shown when the button was pressed, whatever unfolds meanwhile.
    const QString id = kvs(at(*m_detail, "id"));
    // Copied before any wait, since m_detail can be replaced or reset while the question or the
    // request is open.
    const Json version = at(*m_detail, "version");
    const auto ticket = m_actSlot.begin(this);
    setActing(true);
    if (approve) {
        auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
            t(QStringLiteral("Cân bằng kho")),
            t(QStringLiteral("Tồn kho sẽ được điều chỉnh theo số lượng thực tế trên phiếu. Thao tác này không hoàn tác được.")),
            t(QStringLiteral("Cân bằng kho")), t(QStringLiteral("Hủy"))));
        const std::optional<bool> sure = co_await asked;
        if (!ticket)
            co_return;
        // A dialog closed without an answer counts as a no. m_acting was on during the question,
        // so it is released here.
        if (!sure || !*sure) {
            setActing(false);
            emit actionFinished();
            co_return;
        }
    }
    // The decision carries the version of the count shown, so nobody balances or cancels counts they
    // did not see; through the count's own key, so one whose answer was lost is sent again first, and
    // once that one landed nothing more can be decided.
    ApiServiceWarehouseApi *warehouse = &m_warehouse;
    Json decision = Json::object();
    decision["action"] = approve ? "approve" : "cancel";
    decision["version"] = version;
    // Action and version are taken from the body being sent, not from the button just pressed, so
    // a kept approval still goes to the approve route when the new press is a cancel. Capturing
    // the service and id instead of the page keeps the sender independent of the page's lifetime.
    KeyedWrite now{decision, [warehouse, id](Json sent, QString key) -> QCoro::Task<Json> {
                       if (at(sent, "action") == "approve")
                           co_return co_await warehouse->approveStocktake(id, at(sent, "version"), std::move(key));
                       co_return co_await warehouse->cancelStocktake(id, at(sent, "version"), std::move(key));
                   }};
    // This copy of the pointer keeps the key alive through the wait even if the page and its hash
    // are destroyed.
    const std::shared_ptr<RequestKey> key = decisionKey(id);
    QString failure;
    bool unknown = false;
    bool stale = false;
    std::optional<Json> current;
    WriteOutcome outcome;
    try {
        auto sending = key->write(now, [](const Json &, const Json &) { return std::optional<KeyedWrite>(); });
        outcome = co_await sending;
    } catch (const ApiException &e) {
        failure = whCleanError(e.message);
        unknown = outcomeUnknown(e);
        stale = isStaleSave(e);
        if (e.current.is_object())
            current = e.current;
    }
    if (!ticket)
        co_return;
    setActing(false);
    if (!failure.isEmpty()) {
        // If the count is no longer a draft, the server's own message is shown instead, as
        // pressing again would not help.
        if (stale && current && kvs(at(*current, "status")) == u"draft") {
            // Changed on another device since it was shown: the count as it is now, to look at again.
            failure = t(QStringLiteral("Phiếu kiểm vừa được sửa ở máy khác nên chưa quyết định. Đã hiện số đếm mới; xem lại rồi bấm lần nữa."));
        }
        m_shell.messenger().toast(failure, true);
        // Another count may have been unfolded during the request, so the fresh record is taken
        // only for the same id. The next press then carries its version.
        if (current && m_detail && kvs(at(*m_detail, "id")) == id) {
            m_detail = *current;
            emit detailChanged();
        }
        // A plain refusal changes nothing in the list; an unknown outcome or a newer record means
        // it may be out of date.
        if (unknown || current)
            reload();
    } else {
        const QString landed = kvs(at(outcome.reply, "status"));
        QString text = approve ? t(QStringLiteral("Đã cân bằng kho")) : t(QStringLiteral("Đã hủy phiếu kiểm"));
        // The text follows the status the server reports, not the button: a cancel pressed after a
        // balance that had landed says the stock was balanced.
        if (outcome.earlierLanded)
            text = landed == u"approved" ? t(QStringLiteral("Phiếu kiểm đã được cân bằng kho ở lần bấm trước."))
                                         : t(QStringLiteral("Phiếu kiểm đã được hủy ở lần bấm trước."));
        m_shell.messenger().toast(text, false);
        // The rows lose their unfolded mark when the reload below rebuilds them.
        m_expandedId.reset();
        m_detail.reset();
        emit detailChanged();
        reload();
    }
    emit actionFinished();
}

std::shared_ptr<RequestKey> StocktakePageState::decisionKey(const QString &id)
{
    // Looking up a new id inserts an empty pointer, filled just below. Later presses on that count
    // must get the same object, or a lost answer could not be matched to its request.
    std::shared_ptr<RequestKey> &key = m_decisionKeys[id];
    if (!key)
        key = std::make_shared<RequestKey>(QStringLiteral("std_"));
    return key;
}

// ---- The form

void StocktakePageState::openNew()
{
    if (!m_formOpen)
        launch(runForm(std::nullopt));
}

void StocktakePageState::openDraft()
{
    if (!m_formOpen && m_detail)
        launch(runForm(*m_detail));
}

QCoro::Task<> StocktakePageState::runForm(std::optional<Json> existing)
{
    // The form may outlast the page, so its existence is checked before m_formOpen is touched.
    QPointer<StocktakePageState> self(this);
    m_formOpen = true;
    StocktakeFormPageState::Args args{m_warehouses, m_currentId, std::move(existing), m_userName};
    auto asked = m_shell.dialogs().ask(StocktakeFormPageState::request(m_warehouse, m_documents, m_shell, std::move(args)));
    const std::optional<bool> saved = co_await asked;
    if (!self)
        co_return;
    m_formOpen = false;
    // Closing without an answer is treated like not saving: the unfolded count and the list stay
    // as they are.
    const bool ok = saved && *saved;
    if (ok) {
        m_expandedId.reset();
        m_detail.reset();
        emit detailChanged();
        reload();
    }
    emit formClosed(ok);
}
