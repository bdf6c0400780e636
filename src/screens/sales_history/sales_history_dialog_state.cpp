/*
 * Drives the bill history dialog: a paged, searchable list, the receipt of the selected bill, and
 * printing, copying, refunding and VAT invoicing of that bill. load() fills the list, settles the
 * selection and then reads its receipt; the getters derive what is shown from m_selected and
 * m_receipt. Each kind of request has its own slot, and a coroutine checks its ticket after
 * waiting, so a late reply changes nothing. Refunds and invoices carry the ids and receipt taken
 * at the start and compare them with the screen before they act. stop() cancels all slots when the
 * dialog finishes.
 */
#include "sales_history_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "providers/auth_provider.h"
#include "refund_reason_dialog_state.h"
#include "sales_history_rules.h"
#include "services/api/invoice_api.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "vat_invoice_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/sales/return_dialog_state.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

using R = SalesHistoryRules;

namespace {

Q_LOGGING_CATEGORY(lcSalesHistory, "tillora.sales_history")

// The receipt's printable text; a failed request counts as no text (the card is drawn instead).
QCoro::Task<QString> salesHistoryTextOrEmpty(ApiServicePosApi &pos, QString orderId)
{
    // Caught here so that loadReceipt() can await the text without losing the receipt; an error
    // other than ApiException still passes through.
    try {
        auto asking = pos.getOrderReceiptText(orderId);
        QString text = co_await asking;
        co_return text;
    } catch (const ApiException &) {
        co_return QString();
    }
}

// The identity of a receipt: what was typed is kept while the same bill is shown again.
QString salesHistoryReceiptKey(const Json &receipt)
{
    // The line break keeps the two ids apart: "1" with "23" and "12" with "3" would otherwise give
    // the same key.
    return R::s(at(receipt, "order_id")) + u'\n' + R::s(at(receipt, "id"));
}

} // namespace

// The debouncer reads its clock and timers from m_hooks, because the parameter has been moved from
// by then; m_hooks must therefore stay declared before m_searchDebouncer. The body fills in the
// hooks left empty, except onOpenReturnTab and onChanged, which stay optional and are tested
// before use.
SalesHistoryDialogState::SalesHistoryDialogState(ApiService &api, AuthProvider &session, AppShell &shell,
                                                 SalesHistoryHooks hooks, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_session(session),
      m_shell(shell),
      m_hooks(std::move(hooks)),
      m_bills(new SalesHistoryListModel(this)),
      // No upper bound: the list reloads only once typing pauses.
      m_searchDebouncer(kSearchDelay, std::chrono::hours(24), m_hooks.clock, m_hooks.timers)
{
    if (!m_hooks.copyText) {
        m_hooks.copyText = [](const QString &text) {
            // Under a plain QCoreApplication there is no clipboard, so the copy does nothing.
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                app->clipboard()->setText(text);
        };
    }
    if (!m_hooks.openUrl)
        m_hooks.openUrl = [](const QUrl &url) { return Machine::defaultHandler().open(url); };
    if (!m_hooks.showReturnDialog) {
        m_hooks.showReturnDialog = [&api, &shell](QString orderId, QList<Json> lines,
                                                 std::optional<QString> pin) -> QCoro::Task<bool> {
            Json billLines = Json::array();
            for (const Json &line : lines)
                billLines.push_back(line);
            auto asking = showReturnDialog(shell, api.retail(), orderId, billLines, pin.value_or(QString()));
            const std::optional<bool> returned = co_await asking;
            // A return dialog closed without an answer counts as nothing returned.
            co_return returned.value_or(false);
        };
    }
    connect(this, &DialogState::finished, this, [this] { stop(); });
    // The getters translate on each read, so signalling is enough for them; the list model holds
    // made texts and must refresh them.
    onLanguageChanged(this, [this] {
        m_bills->refreshTexts();
        emit channelsChanged();
        emit listStateChanged();
        emit receiptChanged();
    });
}

SalesHistoryDialogState::~SalesHistoryDialogState() { m_searchDebouncer.dispose(); }

DialogRequest<bool> SalesHistoryDialogState::request(ApiService &api, AuthProvider &session, AppShell &shell,
                                                     SalesHistoryHooks hooks)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The services are captured by reference and must outlive the request, while the hooks are
    // copied. start() runs inside the factory, so the first page is already being asked for when
    // the host receives the state.
    out.makeState = [&api, &session, &shell, hooks]() -> DialogState * {
        auto *state = new SalesHistoryDialogState(api, session, shell, hooks);
        state->start();
        return state;
    };
    return out;
}

// Ends when the dialog does; the answer itself is dropped, since changes are reported through the
// onChanged hook.
QCoro::Task<> SalesHistoryDialogState::show(AppShell &shell, ApiService &api, AuthProvider &session,
                                            SalesHistoryHooks hooks)
{
    auto asking = shell.dialogs().ask(request(api, session, shell, std::move(hooks)));
    co_await asking;
}

void SalesHistoryDialogState::stop()
{
    // Read by a search callback that still fires and by refundBill(), which must not cancel a
    // dialog that its own hook has already closed.
    m_closed = true;
    m_searchDebouncer.cancelAll();
    m_listSlot.cancel();
    m_receiptSlot.cancel();
    m_printSlot.cancel();
    m_refundSlot.cancel();
    m_invoiceSlot.cancel();
}

void SalesHistoryDialogState::start(const QString &selectId)
{
    if (!selectId.isEmpty()) {
        // The stub row carries nothing but the id, which is all load() needs to find the bill. If
        // the first page does not hold it, the first row is selected instead.
        Json stub = Json::object();
        stub["id"] = sstr(selectId);
        m_selected = stub;
    }
    launch(load());
}

// ---- What the dialog shows

QString SalesHistoryDialogState::listError() const
{
    return m_listError.isEmpty() ? QString() : t(QStringLiteral("Không tải được lịch sử (%1)")).arg(m_listError);
}

QVariantList SalesHistoryDialogState::channels() const { return R::channels(); }

QString SalesHistoryDialogState::channelKey() const
{
    // An index outside the list falls through to an empty key.
    return R::channels().value(m_channelIndex).toMap().value(QStringLiteral("key")).toString();
}

QString SalesHistoryDialogState::selectedId() const { return m_selected ? R::s(at(*m_selected, "id")) : QString(); }

// Gives -1 without a selection, and also when the selected bill is not among the loaded rows, as
// with the stub from start() before the first reply.
int SalesHistoryDialogState::selectedRow() const
{
    const QString id = selectedId();
    if (id.isEmpty())
        return -1;
    const QList<Json> &rows = m_bills->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (R::s(at(rows[i], "id")) == id)
            return i;
    }
    return -1;
}

QString SalesHistoryDialogState::receiptError() const
{
    return m_receiptError.isEmpty() ? QString()
                                    : t(QStringLiteral("Không tải được chi tiết hóa đơn (%1)")).arg(m_receiptError);
}

QVariantMap SalesHistoryDialogState::card() const { return m_receipt ? R::card(*m_receipt) : QVariantMap(); }

QString SalesHistoryDialogState::headerNumber() const
{
    if (!m_receipt)
        return {};
    // The bill number wins when the receipt has one; "number" is the fallback. A bill_no of 1024
    // shows as "#1024".
    return u'#' + R::s(present(*m_receipt, "bill_no") ? at(*m_receipt, "bill_no") : at(*m_receipt, "number"));
}

QString SalesHistoryDialogState::statusLabel() const
{
    return m_receipt ? R::statusLabel(R::s(at(*m_receipt, "status"))) : QString();
}

bool SalesHistoryDialogState::statusVoid() const { return m_receipt && R::isVoid(*m_receipt); }

bool SalesHistoryDialogState::locked() const { return m_receipt && at(*m_receipt, "locked") == Json(true); }

bool SalesHistoryDialogState::invoiced() const { return m_receipt && at(*m_receipt, "invoice").is_object(); }

QStringList SalesHistoryDialogState::references() const
{
    QStringList out;
    if (!m_receipt)
        return out;
    for (const Json &entry : R::list(at(*m_receipt, "payment_reconciliation")))
        out << R::s(at(entry, "reference"));
    return out;
}

bool SalesHistoryDialogState::canRefund() const
{
    // A partly returned bill can still be refunded; a FULL return ends that.
    return m_receipt && R::s(at(*m_receipt, "status")) == QLatin1String("paid")
           && R::returnStatus(*m_receipt) != QLatin1String("FULL") && m_session.hasPermission(QStringLiteral("refund"));
}

bool SalesHistoryDialogState::canIssueInvoice() const
{
    // Stricter than canRefund(): the bill must have no return at all, not even a partial one, and
    // no invoice yet.
    return m_receipt && R::s(at(*m_receipt, "status")) == QLatin1String("paid")
           && R::returnStatus(*m_receipt) == QLatin1String("NONE") && !at(*m_receipt, "invoice").is_object()
           && m_session.hasPermission(QStringLiteral("invoice"));
}

QString SalesHistoryDialogState::lookupUrl() const
{
    return m_receipt ? R::s(at(R::map(at(*m_receipt, "invoice")), "lookup_url")) : QString();
}

QString SalesHistoryDialogState::orderId() const
{
    // Falls back to the selected row's id while no receipt is loaded, so printing does not have to
    // wait for one.
    const QString fromReceipt = m_receipt ? R::s(at(*m_receipt, "order_id")) : QString();
    return fromReceipt.isEmpty() ? selectedId() : fromReceipt;
}

// ---- The list

void SalesHistoryDialogState::reload() { launch(load()); }

void SalesHistoryDialogState::retryList() { launch(load(false, false)); }

void SalesHistoryDialogState::loadMore()
{
    // A next page during a reload would be numbered from a list about to be replaced, so both
    // flags block it.
    if (m_loadingMore || m_loading || !m_hasMore)
        return;
    launch(load(true));
}

void SalesHistoryDialogState::chooseChannel(int index)
{
    const int count = int(R::channels().size());
    // An index out of range means the first channel: with 4 channels, both -1 and 4 become 0.
    m_channelIndex = index >= 0 && index < count ? index : 0;
    emit channelsChanged();
    // The load below already sends the current search text, so a pending search would only repeat
    // it.
    m_searchDebouncer.cancelAll();
    launch(load(false, false));
}

void SalesHistoryDialogState::editSearch(const QString &text)
{
    if (text == m_search)
        return;
    // Stored at once, not when the pause ends: a reload started meanwhile by another action
    // already searches for the new text.
    m_search = text;
    emit searchTextChanged();
    QPointer<SalesHistoryDialogState> self(this);
    // The timer may fire after the dialog has closed or been destroyed, hence the guarded pointer
    // and the m_closed test.
    m_searchDebouncer.call([self] {
        if (self && !self->m_closed)
            launch(self->load(false, false));
    });
}

void SalesHistoryDialogState::submitSearch()
{
    m_searchDebouncer.cancelAll();
    launch(load(false, false));
}

void SalesHistoryDialogState::select(int row)
{
    if (row < 0 || row >= m_bills->rows().size())
        return;
    // Must come before loadReceipt(), which takes its id from the new selection. The previous
    // receipt stays in m_receipt until the reply arrives.
    setSelected(m_bills->rows().at(row));
    launch(loadReceipt(selectedId()));
}

void SalesHistoryDialogState::retryReceipt() { launch(loadReceipt(selectedId())); }

void SalesHistoryDialogState::setSelected(std::optional<Json> row)
{
    // Set before the model is told, because selectedId() reads m_selected.
    m_selected = std::move(row);
    m_bills->setSelectedId(selectedId());
    emit selectionChanged();
}

void SalesHistoryDialogState::clearReceipt()
{
    // Cancelled first, or a reply on its way would bring the cleared receipt back. The cancelled
    // read no longer resets m_receiptLoading, so that is done here.
    m_receiptSlot.cancel();
    m_receipt.reset();
    m_receiptText.clear();
    m_receiptError.clear();
    m_receiptLoading = false;
    emit receiptChanged();
}

// With append the next page goes below the rows shown and the selection stays; otherwise page 1
// replaces them. keepSelection then looks for the selected bill among the new rows, and without it
// the first row is taken.
QCoro::Task<> SalesHistoryDialogState::load(bool append, bool keepSelection)
{
    const auto ticket = m_listSlot.begin(this);
    if (append) {
        m_loadingMore = true;
    } else {
        m_loading = true;
        m_page = 1;
    }
    m_listError.clear();
    emit listStateChanged();
    // m_page moves only after a reply. With 2 pages shown, page 3 is asked for; if that fails
    // m_page is still 2 and the next try asks for page 3 again.
    const int page = append ? m_page + 1 : 1;
    try {
        auto asking = m_api.pos().getOrderHistory(channelKey(), page, m_search);
        const Json reply = co_await asking;
        if (!ticket)
            co_return;
        const QList<Json> rows = R::list(reply);
        const QString keepId = keepSelection ? selectedId() : QString();
        std::optional<Json> selection;
        if (append) {
            selection = m_selected;
        } else if (!rows.isEmpty()) {
            // The first row is the default and the kept bill overrides it. With B kept, rows A, B,
            // C select B; rows A, C select A. An empty page leaves no selection.
            selection = rows.first();
            for (const Json &row : rows) {
                if (!keepId.isEmpty() && R::s(at(row, "id")) == keepId) {
                    selection = row;
                    break;
                }
            }
        }
        if (append) {
            m_bills->append(rows);
            m_page += 1;
        } else {
            m_bills->replaceAll(rows);
            m_page = 1;
        }
        // A full page suggests another one. When the total is an exact multiple of kPageSize, one
        // more request returns no rows and ends the paging.
        m_hasMore = rows.size() == kPageSize;
        // Both flags are cleared whichever kind of load this was: it may have replaced one of the
        // other kind, whose own reset is skipped once its ticket is gone.
        m_loading = false;
        m_loadingMore = false;
        emit listStateChanged();
        // A next page leaves the view where the user scrolled to.
        if (!append)
            setSelected(selection);
        // No selection is left when the first page came back empty; the old bill's receipt must go
        // too, or its actions would stay available.
        if (m_selected) {
            auto reading = loadReceipt(selectedId());
            co_await reading;
        } else {
            clearReceipt();
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The rows, selection and receipt stay as they were. A receipt that fails to load does not
        // end here, because loadReceipt() turns its ApiException into m_receiptError.
        m_listError = R::withoutExceptionPrefix(e.message);
        m_loading = false;
        m_loadingMore = false;
        emit listStateChanged();
    }
}

QCoro::Task<> SalesHistoryDialogState::loadReceipt(QString orderId)
{
    // Returns before taking a ticket, so an empty id does not disturb a read in progress.
    if (orderId.isEmpty())
        co_return;
    const auto ticket = m_receiptSlot.begin(this);
    m_receiptLoading = true;
    m_receiptError.clear();
    emit receiptChanged();
    // Both requests go out at once; the text's failure only means no paper.
    auto textTask = salesHistoryTextOrEmpty(m_api.pos(), orderId);
    auto receiptTask = m_api.pos().getOrderReceipt(orderId);
    std::optional<Json> receipt;
    QString failure;
    // Errors are held back until the text request has ended too, so neither task is abandoned
    // halfway. An ApiException becomes a message to show; anything else is thrown again
    // afterwards.
    std::exception_ptr unexpected;
    try {
        receipt = co_await receiptTask;
    } catch (const ApiException &e) {
        failure = R::withoutExceptionPrefix(e.message);
    } catch (...) {
        unexpected = std::current_exception();
    }
    const QString text = co_await textTask;
    if (unexpected)
        std::rethrow_exception(unexpected);
    if (!ticket)
        co_return;
    m_receiptLoading = false;
    if (!receipt) {
        // Without a receipt the refund and invoice checks fail, so no action can fall on the bill
        // shown before.
        m_receipt.reset();
        m_receiptText.clear();
        m_receiptError = failure;
        emit receiptChanged();
        co_return;
    }
    const QString key = salesHistoryReceiptKey(*receipt);
    // Reading the same bill again, for example after a list reload, leaves the typed reason and
    // invoice fields alone.
    if (key != m_draftBill) {
        // Another bill: the forms start from its data again.
        m_draftBill = key;
        m_refundReason = t(QStringLiteral("Trả hàng / hoàn hàng"));
        const Json customer = R::map(at(*receipt, "customer"));
        m_invoiceDraft.clear();
        for (const QString &field : VatInvoiceDialogState::customerKeys())
            m_invoiceDraft.insert(field, R::s(at(customer, sstr(field).c_str())));
    }
    m_receipt = std::move(receipt);
    m_receiptText = text;
    emit receiptChanged();
}

// ---- Actions

void SalesHistoryDialogState::toast(const QString &text, bool isError) { m_shell.messenger().toast(text, isError); }

void SalesHistoryDialogState::setPrinting(bool printing)
{
    if (printing == m_printing)
        return;
    m_printing = printing;
    emit printingChanged();
}

void SalesHistoryDialogState::setRefunding(bool refunding)
{
    if (refunding == m_refunding)
        return;
    m_refunding = refunding;
    emit refundingChanged();
}

// Three outcomes: an empty string when the bill is not locked, the PIN when one was given, and no
// value when the prompt gave none. Callers stop on the last and go on with the first two.
QCoro::Task<std::optional<QString>> SalesHistoryDialogState::pinIfLocked(Json receipt)
{
    if (at(receipt, "locked") != Json(true)) {
        // This optional does hold a value, an empty string; returning an empty optional here would
        // read as a refusal.
        std::optional<QString> none = QString();
        co_return none;
    }
    auto asking = requestManagerPin(m_shell, t(QStringLiteral("Bill đã KẾT CA — cần PIN Quản lý/Admin để xác nhận thay đổi.")));
    std::optional<QString> pin = co_await asking;
    co_return pin;
}

void SalesHistoryDialogState::printReceipt()
{
    if (m_printing)
        return;
    launch(runPrint());
}

QCoro::Task<> SalesHistoryDialogState::runPrint()
{
    // Tested before the printing flag is raised, so leaving early cannot keep the button busy.
    const QString id = orderId();
    if (id.isEmpty())
        co_return;
    const auto ticket = m_printSlot.begin(this);
    setPrinting(true);
    try {
        auto asking = m_api.pos().printOrderReceipt(id);
        const Json jobs = co_await asking;
        if (!ticket)
            co_return;
        // A reply that is not a list, or is an empty one, gets the message without a number; a
        // list of 2 jobs is reported as 2.
        const qsizetype count = jobs.is_array() ? qsizetype(jobs.size()) : 0;
        if (count == 0)
            toast(t(QStringLiteral("Đã gửi lệnh in lại hóa đơn")));
        else
            toast(t(QStringLiteral("Đã gửi %1 lệnh in lại hóa đơn")).arg(count));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        toast(R::withoutExceptionPrefix(e.message), true);
    }
    setPrinting(false);
}

void SalesHistoryDialogState::copyReceipt()
{
    if (!m_receipt)
        return;
    m_hooks.copyText(R::receiptText(*m_receipt));
    toast(t(QStringLiteral("Đã copy nội dung hóa đơn")));
}

void SalesHistoryDialogState::copyReference(const QString &reference)
{
    m_hooks.copyText(reference);
    toast(QStringLiteral("Đã copy mã đối soát"));
}

void SalesHistoryDialogState::openLookup()
{
    const QString address = lookupUrl().trimmed();
    if (address.isEmpty())
        return;
    // The address comes from the server: only a web page is handed to the system, never a file or
    // another program's scheme.
    if (!R::isWebAddress(address)) {
        qCWarning(lcSalesHistory) << "Refused to open a lookup address that is not a web page";
        return;
    }
    // Strict parsing makes a malformed address an invalid QUrl instead of a repaired guess.
    if (!m_hooks.openUrl(QUrl(address, QUrl::StrictMode)))
        qCDebug(lcSalesHistory) << "Failed to open URL:" << address;
}

void SalesHistoryDialogState::refund()
{
    // One at a time, from the tap on: a second tap neither opens a second reason dialog nor closes it.
    if (m_refunding || !canRefund() || !m_receipt)
        return;
    setRefunding(true);
    // Bound to the bill shown at the tap: a reload meanwhile may select another one.
    launch(runRefund(orderId(), selectedId(), *m_receipt));
}

bool SalesHistoryDialogState::stillShows(const QString &id, const QString &selection)
{
    // Both ids are needed: select() changes the selection at once while the old receipt stays
    // until the new one arrives. After moving from A to B, orderId() may still give A, but
    // selectedId() already gives B.
    if (m_receipt && orderId() == id && selectedId() == selection)
        return true;
    toast(t(QStringLiteral("Hóa đơn đang chọn đã thay đổi; không thực hiện. Hãy chọn lại hóa đơn và thử lại.")), true);
    return false;
}

// The arguments are copies, since the coroutine outlives the call and m_receipt may be replaced
// while the dialog is open.
QCoro::Task<> SalesHistoryDialogState::runRefund(QString id, QString selection, Json receipt)
{
    const auto ticket = m_refundSlot.begin(this);
    const double total = R::n(at(receipt, "total"));
    auto asking = m_shell.dialogs().ask(RefundReasonDialogState::request(m_refundReason, total));
    const std::optional<QString> reason = co_await asking;
    if (!ticket)
        co_return;
    if (!reason) {
        setRefunding(false);
        co_return;
    }
    // Kept even if the refund fails later, so the next attempt on this bill opens with it;
    // loadReceipt() resets it for another bill.
    m_refundReason = *reason;
    QString sent = reason->trimmed();
    if (sent.isEmpty())
        sent = t(QStringLiteral("Trả hàng / hoàn trả"));
    auto refunding = refundBill(id, selection, receipt, sent);
    co_await refunding;
}

// Refunds the shown bill with a reason already known, skipping the reason dialog. It raises
// m_refunding itself, as refund() does before runRefund().
QCoro::Task<> SalesHistoryDialogState::deleteBill(QString reason)
{
    if (m_refunding || !m_receipt)
        co_return;
    setRefunding(true);
    auto refunding = refundBill(orderId(), selectedId(), *m_receipt, reason);
    co_await refunding;
}

// Expects m_refunding to be set by the caller and clears it on every exit where its ticket still
// holds. Retail bills go to a return of their lines; other channels have the paid bill deleted on
// the server.
QCoro::Task<> SalesHistoryDialogState::refundBill(QString id, QString selection, Json receipt, QString reason)
{
    const auto ticket = m_refundSlot.begin(this);
    if (id.isEmpty() || !stillShows(id, selection)) {
        setRefunding(false);
        co_return;
    }
    auto asking = pinIfLocked(receipt);
    const std::optional<QString> pin = co_await asking;
    if (!ticket)
        co_return;
    // Compared a second time because the list may have reloaded or another bill been picked while
    // the PIN prompt was open.
    if (!pin || !stillShows(id, selection)) {
        setRefunding(false);
        co_return;
    }
    if (R::s(at(receipt, "channel")) == QLatin1String("retail")) {
        const QList<Json> lines = R::list(at(receipt, "items"));
        if (m_hooks.onOpenReturnTab) {
            // Released before the hook runs, because the hook may close this dialog; m_closed then
            // tells whether cancel() is still needed.
            setRefunding(false);
            m_hooks.onOpenReturnTab(id, lines);
            if (!m_closed)
                cancel();
            co_return;
        }
        bool returned = false;
        if (m_hooks.showReturnDialog) {
            // An empty PIN means none was asked for, and the hook receives that as no value.
            std::optional<QString> given;
            if (!pin->isEmpty())
                given = *pin;
            auto returning = m_hooks.showReturnDialog(id, lines, given);
            returned = co_await returning;
            if (!ticket)
                co_return;
        }
        setRefunding(false);
        if (!returned)
            co_return;
        if (m_hooks.onChanged)
            m_hooks.onChanged();
        // Dropped so that the reload starts from the first row instead of the bill just returned.
        setSelected(std::nullopt);
        clearReceipt();
        auto reloading = load(false, false);
        co_await reloading;
        co_return;
    }
    // One key per bill until the server has answered: a retry after a lost reply is recognised.
    if (!m_refundKeys.contains(id))
        m_refundKeys.insert(id, R::refundKey(QDateTime::currentMSecsSinceEpoch() * 1000));
    const QString key = m_refundKeys.value(id);
    try {
        auto sending = m_api.pos().deletePaidBill(id, *pin, reason, key);
        co_await sending;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // Offline or timed out, the server may have done the refund, so the key stays and a retry
        // sends the same one. Any other error is an answer, and the next attempt gets a new key.
        if (!e.offline && !e.timeout)
            m_refundKeys.remove(id);
        setRefunding(false);
        toast(R::withoutExceptionPrefix(e.message), true);
        co_return;
    }
    m_refundKeys.remove(id);
    setRefunding(false);
    toast(QStringLiteral("Đã xử lý; dữ liệu vẫn được lưu trong nhật ký database."));
    if (m_hooks.onChanged)
        m_hooks.onChanged();
    setSelected(std::nullopt);
    clearReceipt();
    auto reloading = load(false, false);
    co_await reloading;
}

void SalesHistoryDialogState::issueInvoice()
{
    if (m_invoicing || !canIssueInvoice() || !m_receipt)
        return;
    // Raised before the form opens, so a second tap does not open another one.
    m_invoicing = true;
    launch(runInvoice(orderId(), selectedId(), *m_receipt));
}

QCoro::Task<> SalesHistoryDialogState::runInvoice(QString id, QString selection, Json receipt)
{
    const auto ticket = m_invoiceSlot.begin(this);
    // What is typed stays with this bill, also when the dialog is cancelled.
    QPointer<SalesHistoryDialogState> self(this);
    DialogRequest<QVariantMap> request = VatInvoiceDialogState::request(m_api, m_invoiceDraft);
    // Taken out before makeState is replaced; the new factory calls this copy, not itself.
    auto make = request.makeState;
    request.makeState = [self, make]() -> DialogState * {
        auto *form = static_cast<VatInvoiceDialogState *>(make());
        // The form is the context object, so the connection ends with it. Each edit is saved at
        // once, which is why a cancelled form keeps its text.
        QObject::connect(form, &VatInvoiceDialogState::fieldsChanged, form, [self, form] {
            if (self)
                self->m_invoiceDraft = form->draft();
        });
        return form;
    };
    auto asking = m_shell.dialogs().ask(std::move(request));
    const std::optional<QVariantMap> customer = co_await asking;
    if (!ticket)
        co_return;
    if (customer) {
        auto issuing = invoiceBill(id, selection, receipt, *customer);
        co_await issuing;
        // invoiceBill() took a newer ticket from the same slot, so the pointer is what tells
        // whether the flag below can still be written.
        if (!self)
            co_return;
    }
    m_invoicing = false;
}

// Issues the invoice for a customer already known, without the form; invoiceBill() does the same
// checks either way.
QCoro::Task<> SalesHistoryDialogState::issueInvoiceFor(QVariantMap customer)
{
    if (!m_receipt)
        co_return;
    auto issuing = invoiceBill(orderId(), selectedId(), *m_receipt, customer);
    co_await issuing;
}

QCoro::Task<> SalesHistoryDialogState::invoiceBill(QString id, QString selection, Json receipt, QVariantMap customer)
{
    // Checked before the ticket is taken, so a refused call does not replace an invoice in
    // progress.
    if (id.isEmpty() || !stillShows(id, selection))
        co_return;
    const auto ticket = m_invoiceSlot.begin(this);
    auto asking = pinIfLocked(receipt);
    const std::optional<QString> pin = co_await asking;
    if (!ticket || !pin || !stillShows(id, selection))
        co_return;
    Json buyer = Json::object();
    // Each customer key is sent, with an empty string for one that was not filled in.
    for (const QString &key : VatInvoiceDialogState::customerKeys())
        buyer[sstr(key)] = sstr(customer.value(key).toString());
    Json body = Json::object();
    body["order_id"] = sstr(id);
    body["customer"] = buyer;
    // Sent only for a locked bill whose PIN was entered.
    if (!pin->isEmpty())
        body["security_pin"] = sstr(*pin);
    try {
        auto sending = m_api.invoice().issueInvoice(body);
        const Json reply = co_await sending;
        if (!ticket)
            co_return;
        const QString number = R::s(at(reply, "invoice_no"));
        toast(number.isEmpty() ? QStringLiteral("Đã xuất hóa đơn VAT") : QStringLiteral("Đã xuất hóa đơn VAT ") + number);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        toast(R::withoutExceptionPrefix(e.message), true);
        co_return;
    }
    if (m_hooks.onChanged)
        m_hooks.onChanged();
    // Unlike after a refund, the selection is kept, so the invoiced bill stays selected if it is
    // on the first page.
    auto reloading = load();
    co_await reloading;
    if (!ticket)
        co_return;
    auto reading = loadReceipt(id);
    co_await reading;
}
