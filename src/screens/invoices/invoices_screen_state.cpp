/*
 * Keeps the list of sold bills and the expanded bill's detail in step with the server. Typing,
 * status chips, socket events and paging lead to load(), which fills m_loaded; rebuild() then
 * filters that into m_shown and the row model, so a new filter shows at once over the rows already
 * here. Tapping a row takes a second path, loadDetail(), and openBill() and openVat() work from
 * the reply it keeps. Each coroutine takes a ticket from its slot and checks it after waiting,
 * because a newer request may have taken over meanwhile.
 */
#include "invoices_screen_state.h"

#include "api_client.h"
#include "bill_viewer_dialog_state.h"
#include "invoices_rules.h"
#include "l10n.h"
#include "services/api/invoice_api.h"
#include "services/api/pos_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/module_launcher.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/debouncer.h"
#include "utils/json_read.h"
#include "vat_viewer_dialog_state.h"

#include <QHash>

#include <chrono>

namespace R = InvoicesRules;

namespace {

// Typing and socket events share this key, so they merge into one pending reload instead of
// queuing one each.
const QString kInvoicesReloadKey = QStringLiteral("invoices-reload");

// A reconnection counts as a change too, since events sent while the connection was down may not
// have arrived.
bool invoicesEventReloads(const QString &event)
{
    return event == u"invoice:issued" || event == u"payment:done" || event == u"order:updated"
           || event == u"retail:sale" || event == SocketService::kReconnected;
}

} // namespace

// Both socket and topBar may be null; without a socket the list is read again only through the
// calls made on this object.
InvoicesScreenState::InvoicesScreenState(ApiService &api, AppShell &shell, SocketService *socket,
                                         TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_socket(socket),
      m_topBar(topBar),
      m_rows({QByteArrayLiteral("orderId"), QByteArrayLiteral("billText"), QByteArrayLiteral("invoiceText"),
              QByteArrayLiteral("statusLabel"), QByteArrayLiteral("statusTone"), QByteArrayLiteral("returnBadge"),
              QByteArrayLiteral("subtitle"), QByteArrayLiteral("totalText"), QByteArrayLiteral("expanded")}),
      m_debouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(400), std::chrono::milliseconds(2000)))
{
    // As a child of this object the top bar is deleted with it.
    if (m_topBar)
        m_topBar->setParent(this);
    if (m_socket) {
        // The socket service can outlive this screen, so the listener holds a weak pointer and
        // does nothing once the screen is gone.
        const QPointer<InvoicesScreenState> self(this);
        m_listener = m_socket->addListener([self](const QString &event, const Json &) {
            if (self)
                self->onSocketEvent(event);
        });
    }
    // Row and detail texts are stored already translated, so a language change has to build them
    // again; the signals alone would make the view read the old strings.
    onLanguageChanged(this, [this] {
        emit titleChanged();
        emit filtersChanged();
        emit statusChanged();
        rebuild();
        // Built from the raw reply kept in m_detail, so no request is needed.
        if (m_detail)
            m_detailView = R::detailView(*m_detail);
        emit detailChanged();
    });
}

// Looked up at each call rather than stored, so titleChanged is enough to bring the new language's
// name.
QString InvoicesScreenState::title() const
{
    AppModule module;
    module.key = QStringLiteral("invoice");
    return ModuleLauncher::moduleLabel(module);
}

InvoicesScreenState::~InvoicesScreenState()
{
    detachSocket();
    m_debouncer->dispose();
}

// Runs from close() and again from the destructor; resetting the handle makes the second call do
// nothing. m_socket is a QPointer, so a service destroyed first is skipped.
void InvoicesScreenState::detachSocket()
{
    if (m_socket && m_listener)
        m_socket->removeListener(*m_listener);
    m_listener.reset();
}

// Clearing m_open is what stops later work: reload(), loadMore() and scheduleReload() return
// early, and a list reply still on its way is dropped in load().
void InvoicesScreenState::close()
{
    m_open = false;
    detachSocket();
    m_debouncer->dispose();
}

// The new debouncer must not be null: scheduleReload(), close() and the destructor use it
// unchecked.
void InvoicesScreenState::setDebouncer(std::unique_ptr<Debouncer> debouncer)
{
    m_debouncer->dispose();
    m_debouncer = std::move(debouncer);
}

QString InvoicesScreenState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được hóa đơn (%1)")).arg(m_error);
}

// Until a first load succeeds, "error" needs both a failure text and no load running, so a retry
// turns the body back to "loading". After that the body depends on the filtered rows alone, and a
// failed reload leaves the list in place.
QString InvoicesScreenState::bodyView() const
{
    if (!m_everLoaded)
        return m_loading || m_error.isEmpty() ? QStringLiteral("loading") : QStringLiteral("error");
    return m_shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("content");
}

// Also hidden when the filter leaves no row, even if the server has further pages.
bool InvoicesScreenState::showMore() const { return m_hasMore && m_everLoaded && !m_shown.isEmpty(); }

QVariantList InvoicesScreenState::statusChips() const
{
    QVariantList out;
    for (const R::StatusChip &chip : R::statusChips())
        out.append(QVariantMap{{QStringLiteral("key"), chip.key},
                               {QStringLiteral("label"), t(chip.label)},
                               {QStringLiteral("selected"), chip.key == m_statusFilter}});
    return out;
}

// Counted over m_loaded, not m_shown, so the filter applied here does not change the figures until
// the server's reply replaces the rows.
QVariantList InvoicesScreenState::kpis() const { return R::kpis(m_loaded); }

// Only the first call loads, so a view that is built again does not start a second one.
void InvoicesScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load(false));
}

void InvoicesScreenState::reload()
{
    if (m_open)
        launch(load(false));
}

void InvoicesScreenState::loadMore()
{
    // One page at a time, and never while page 1 is being read again: the page to ask for is known
    // only once that list is there.
    if (!m_open || m_loadingMore || m_loading || !m_hasMore)
        return;
    launch(load(true));
}

// A key that is not among the chips is ignored. The rows at hand are filtered first, then page 1
// is read at once, without the debouncer, as a tap is a single action.
void InvoicesScreenState::chooseStatus(const QString &key)
{
    bool known = false;
    for (const R::StatusChip &chip : R::statusChips())
        known = known || chip.key == key;
    if (!known)
        return;
    m_statusFilter = key;
    emit filtersChanged();
    rebuild();
    reload();
}

// Each keystroke filters the loaded rows immediately, while the request waits for the debouncer.
void InvoicesScreenState::setQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    rebuild();
    scheduleReload();
}

void InvoicesScreenState::onSocketEvent(const QString &event)
{
    if (!m_open || !invoicesEventReloads(event))
        return;
    scheduleReload();
}

// With the 400 ms wait, calls at 0, 300 and 600 ms give one load at about 1000 ms; a steady stream
// still loads within 2 s. m_open is tested again when the wait ends, as the screen may have closed
// meanwhile.
void InvoicesScreenState::scheduleReload()
{
    if (!m_open)
        return;
    const QPointer<InvoicesScreenState> self(this);
    m_debouncer->call([self] {
        if (self && self->m_open)
            launch(self->load(false));
    }, kInvoicesReloadKey);
}

// Reads page 1 (append false) and replaces the list, or reads the next page and merges it. The two
// kinds use separate slots, so a page-1 load can cancel an append without touching its own ticket.
// A failure changes only the error text and, before any success, the status.
QCoro::Task<> InvoicesScreenState::load(bool append)
{
    const auto ticket = (append ? m_appendSlot : m_reloadSlot).begin(this);
    if (append) {
        m_loadingMore = true;
    } else {
        // An append still under way belongs to the list this load replaces: its reply is dropped.
        m_appendSlot.cancel();
        // The cancelled append returns early and never clears its flag itself, so it is cleared
        // here; otherwise loadMore() would stay blocked.
        m_loadingMore = false;
        m_loading = true;
        // A reload over a list already shown keeps Ready, so the rows are not taken for a first
        // load.
        if (m_status != LoadStatus::Ready || !m_everLoaded)
            m_status = LoadStatus::Loading;
    }
    emit statusChanged();
    emit bodyChanged();
    const int page = append ? m_page + 1 : 1;
    // The next page starts after the last row loaded (its time and id), so a bill paid meanwhile,
    // which comes first, pushes no row into it; the page number stays for a server without cursors.
    QString before;
    QString beforeId;
    if (append && !m_loaded.isEmpty()) {
        // Taken from m_loaded, not m_shown: the last row received marks the place in the server's
        // list, even when the filter hides it.
        before = R::s(at(m_loaded.last(), "created_at"));
        beforeId = R::s(at(m_loaded.last(), "order_id"));
    }
    Json reply;
    std::optional<QString> failure;
    try {
        auto reading = m_api.invoice().getInvoicePage(page, m_query.trimmed(), m_statusFilter, before, beforeId);
        reply = co_await reading;
    } catch (const ApiException &e) {
        failure = R::withoutExceptionPrefix(e.message);
    }
    // When a newer load holds the slot, the loading flags are its own and must not be cleared
    // here. loadFinished is sent only if the ticket still holds, that is, when the screen was
    // closed.
    if (!ticket || !m_open) {
        if (ticket)
            emit loadFinished();
        co_return;
    }
    if (failure) {
        // Rows, page and flags stay; the first load's failure shows with its retry.
        m_error = *failure;
        if (!m_everLoaded)
            m_status = LoadStatus::Failed;
    } else {
        QList<Json> rows = R::objects(at(reply, "items"));
        if (append) {
            // A bill listed again (a server paging by number while bills were paid) replaces its row
            // rather than showing, and counting, twice.
            QHash<QString, qsizetype> loadedAt;
            // Maps each order id to its position before anything is appended. The positions stay
            // right through the loop, as rows are only replaced in place or added at the end.
            for (qsizetype i = 0; i < m_loaded.size(); ++i)
                loadedAt.insert(R::s(at(m_loaded[i], "order_id")), i);
            for (Json &row : rows) {
                const QString id = R::s(at(row, "order_id"));
                // A row without an id cannot be matched and is always appended; otherwise all such
                // rows would overwrite one another.
                const auto found = id.isEmpty() ? loadedAt.constEnd() : loadedAt.constFind(id);
                if (found != loadedAt.constEnd())
                    m_loaded[*found] = std::move(row);
                else
                    m_loaded.append(std::move(row));
            }
            // Raised only after a successful append, so a failed one asks for the same page again.
            m_page += 1;
        } else {
            m_loaded = std::move(rows);
            m_page = 1;
        }
        const Json &more = at(reply, "has_more");
        // An explicit has_more wins; otherwise the page count decides. With pages 3, page 1 gives
        // true and page 3 false; without a count pagesOf() gives 1, so there is no more.
        m_hasMore = more.is_boolean() ? more.get<bool>() : m_page < R::pagesOf(reply);
        m_error.clear();
        m_everLoaded = true;
        m_status = LoadStatus::Ready;
    }
    if (append)
        m_loadingMore = false;
    else
        m_loading = false;
    emit statusChanged();
    rebuild();
    // The expanded bill may have changed along with the list, so its detail is read again after a
    // page-1 load. An append leaves it alone.
    if (!failure && !append && !m_expandedId.isEmpty())
        fetchDetail();
    emit loadFinished();
}

void InvoicesScreenState::rebuild()
{
    // Must run after every change to m_loaded, the filter, the query or the expanded id, as
    // m_shown and the model are copies derived from them.
    m_shown = R::filtered(m_loaded, m_statusFilter, m_query);
    QList<QVariantMap> rows;
    rows.reserve(m_shown.size());
    // The test for an empty id keeps rows without an order id from showing as expanded while
    // nothing is.
    for (const Json &row : m_shown)
        rows.append(R::rowView(row, !m_expandedId.isEmpty() && R::s(at(row, "order_id")) == m_expandedId));
    m_rows.replaceAll(std::move(rows));
    emit bodyChanged();
}

// Tapping the expanded row again collapses it. The old detail is cleared and its request cancelled
// before the new one starts, so one bill's detail never stands under another.
void InvoicesScreenState::tapRow(const QString &orderId)
{
    m_expandedId = orderId == m_expandedId ? QString() : orderId;
    m_detail.reset();
    m_detailView.clear();
    m_detailError.clear();
    m_detailStatus = LoadStatus::Idle;
    m_detailSlot.cancel();
    rebuild();
    if (!m_expandedId.isEmpty())
        fetchDetail();
    emit detailChanged();
}

void InvoicesScreenState::retryDetail()
{
    if (!m_expandedId.isEmpty())
        fetchDetail();
}

void InvoicesScreenState::fetchDetail() { launch(loadDetail(m_expandedId)); }

// The id is taken by value: the coroutine keeps its own copy, which still names the requested bill
// after m_expandedId has changed.
QCoro::Task<> InvoicesScreenState::loadDetail(QString orderId)
{
    const auto ticket = m_detailSlot.begin(this);
    // A repeated request keeps the pane as it is until its reply.
    if (!m_detail) {
        m_detailStatus = LoadStatus::Loading;
        m_detailError.clear();
        emit detailChanged();
    }
    Json reply;
    std::optional<QString> failure;
    try {
        auto reading = m_api.invoice().getInvoiceDetail(orderId);
        reply = co_await reading;
    } catch (const ApiException &e) {
        failure = R::withoutExceptionPrefix(e.message);
    }
    // A reply for a row that is no longer the expanded one is dropped.
    if (!ticket || orderId != m_expandedId)
        co_return;
    if (failure) {
        // A failed refresh keeps the detail already shown; the error appears only when there is
        // none.
        if (!m_detail) {
            m_detailStatus = LoadStatus::Failed;
            m_detailError = *failure;
        }
    } else {
        m_detail = reply;
        m_detailView = R::detailView(reply);
        m_detailStatus = LoadStatus::Ready;
        m_detailError.clear();
    }
    emit detailChanged();
    emit detailFinished();
}

// The flag stays set until the viewer closes, so a second tap cannot open a second one.
void InvoicesScreenState::openBill()
{
    if (m_openingBill || m_expandedId.isEmpty() || !m_detail)
        return;
    m_openingBill = true;
    emit openingChanged();
    launch(runOpenBill(m_expandedId, *m_detail));
}

// Works on its own copies of the id and detail, so collapsing the row or a newer reply does not
// change the bill being opened.
QCoro::Task<> InvoicesScreenState::runOpenBill(QString orderId, Json detail)
{
    const auto ticket = m_billSlot.begin(this);
    QString text;
    try {
        auto reading = m_api.pos().getOrderReceiptText(orderId);
        text = co_await reading;
    } catch (const ApiException &) {
        text.clear(); // the viewer says it could not be read
    }
    if (!ticket || !m_open)
        co_return;
    const Json &bill = R::obj(at(detail, "bill"));
    // A bill without a code is titled by its order id.
    const QString code = present(bill, "bill_code") ? R::s(at(bill, "bill_code")) : orderId;
    auto asked = m_shell.dialogs().ask(BillViewerDialogState::request(
        m_api.pos(), m_shell.messenger(), orderId, QStringLiteral("Bill ") + code, R::returnBadge(R::s(at(bill, "return_status"))), text));
    co_await asked;
    if (!ticket)
        co_return;
    m_openingBill = false;
    emit openingChanged();
    emit viewerClosed();
}

// m_openingVat is not exposed to the view, so it changes without a signal; it only blocks a second
// viewer.
void InvoicesScreenState::openVat()
{
    if (m_openingVat || !m_detail || !R::offersVat(*m_detail))
        return;
    m_openingVat = true;
    launch(runOpenVat(R::obj(at(*m_detail, "bill"))));
}

QCoro::Task<> InvoicesScreenState::runOpenVat(Json bill)
{
    const auto ticket = m_vatSlot.begin(this);
    auto asked = m_shell.dialogs().ask(VatViewerDialogState::request(m_shell.messenger(), R::vatTitle(bill),
                                                                     R::s(at(bill, "pdf_url")), R::s(at(bill, "lookup_url")),
                                                                     R::s(at(bill, "invoice_no"))));
    co_await asked;
    if (!ticket)
        co_return;
    m_openingVat = false;
    emit viewerClosed();
}
