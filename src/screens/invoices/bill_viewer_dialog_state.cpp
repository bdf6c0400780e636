/*
 * Backs the bill viewer dialog and its reprint button. `request` packs the arguments into a
 * factory that builds the state later, and the constructor strips the receipt's control tokens
 * once, so the view reads ready text. `reprint` lets a single run through and starts `runReprint`,
 * which sends the order, reports by toast and then lowers the `m_reprinting` flag that `reprint`
 * tests.
 */
#include "bill_viewer_dialog_state.h"

#include "api_client.h"
#include "invoices_rules.h"
#include "l10n.h"
#include "services/api/pos_api.h"
#include "services/launch.h"
#include "services/receipt_print_tracker.h"
#include "ui/app_messenger.h"

BillViewerDialogState::BillViewerDialogState(ApiServicePosApi &pos, AppMessenger &messenger, QString orderId,
                                             QString title, QString returnBadge, QString receiptText, QObject *parent)
    : DialogState(parent),
      m_pos(pos),
      m_messenger(messenger),
      m_orderId(std::move(orderId)),
      m_title(std::move(title)),
      m_returnBadge(std::move(returnBadge)),
      m_text(stripReceiptControlTokens(receiptText))
{
}

DialogRequest<bool> BillViewerDialogState::request(ApiServicePosApi &pos, AppMessenger &messenger, QString orderId,
                                                   QString title, QString returnBadge, QString receiptText)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The strings are copied into the factory, but `pos` and `messenger` are held by reference, so
    // both must outlive the request and the state it makes.
    out.makeState = [&pos, &messenger, orderId, title, returnBadge, receiptText]() -> DialogState * {
        return new BillViewerDialogState(pos, messenger, orderId, title, returnBadge, receiptText);
    };
    return out;
}

QString BillViewerDialogState::emptyText() const { return t(QStringLiteral("Không tải được nội dung bill")); }

void BillViewerDialogState::reprint()
{
    // One reprint at a time: a second press while the first is under way prints nothing more.
    if (m_reprinting || m_orderId.isEmpty())
        return;
    m_reprinting = true;
    emit reprintingChanged();
    launch(runReprint());
}

QCoro::Task<> BillViewerDialogState::runReprint()
{
    const auto ticket = m_slot.begin(this);
    // The body serves only to obtain the request key; the call below is given the order id and
    // that key.
    Json body = Json::object();
    body["order_id"] = sstr(m_orderId);
    const QString key = m_key.forSend(body);
    try {
        auto sending = m_pos.printOrderReceipt(m_orderId, key);
        const Json jobs = co_await sending;
        if (!ticket)
            co_return;
        m_key.answered();
        // A reply that is not an array counts as no jobs and still reports success, only without a
        // number; an array of two says 2.
        const qsizetype count = jobs.is_array() ? qsizetype(jobs.size()) : 0;
        if (count == 0)
            m_messenger.toast(t(QStringLiteral("Đã gửi lệnh in lại hóa đơn")));
        else
            m_messenger.toast(t(QStringLiteral("Đã gửi %1 lệnh in lại hóa đơn")).arg(count));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // A lost reply keeps the key: pressing again repeats that very request, never a second print.
        m_key.settle(e);
        m_messenger.toast(t(QStringLiteral("Không gửi được lệnh in lại hóa đơn: %1")).arg(InvoicesRules::withoutExceptionPrefix(e.message)),
                          true);
    }
    m_reprinting = false;
    emit reprintingChanged();
    emit reprintFinished();
}
