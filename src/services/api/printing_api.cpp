/*
 * Sends print, order-confirmation and bank-transfer calls through the shared ApiService and
 * reduces each reply to a list, an object or nothing. The one path with several steps is the
 * receipt check after a payment: it waits, reads the job list, picks the receipt job of the bill
 * and sends it to print unless its status is already settled. Reading the job list and matching a
 * job are static and work on plain Json, so they need no client.
 */
#include "services/api/printing_api.h"

#include "l10n.h"
#include "services/api_service.h"
#include "utils/json_read.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

#include <chrono>

using Ms = TilloraApiClient::Ms;
using namespace std::chrono_literals;

namespace {

// Used both on a listed job and on the reply to a print call. "printing" counts as settled because
// sending such a job again could give a second copy; an empty or unknown status does not count.
bool isSettledStatus(const QString &status)
{
    return status == QLatin1String("queued") || status == QLatin1String("printed")
        || status == QLatin1String("printing");
}

// Letters of every script count, accented Vietnamese ones included; a space, "#" or "-" ends a
// token.
bool isTokenChar(QChar c) { return c.isLetterOrNumber(); }

// True when needle occurs in text with no letter or digit right before or after it.
bool containsToken(const QString &text, const QString &needle)
{
    // An empty bill number gets here when only the order is known. indexOf finds an empty string
    // in any text, so without this test a title could match by accident.
    if (needle.isEmpty())
        return false;
    // A rejected hit does not end the search. For "12" in "Bill 120 / 12", the hit at 5 fails
    // because "0" follows it, and the hit at 11 ends the text and is accepted.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        // The edge tests come first, since at() must not be called with an index outside the text.
        const bool startOk = at == 0 || !isTokenChar(text.at(at - 1));
        const bool endOk = end == text.size() || !isTokenChar(text.at(end));
        if (startOk && endOk)
            return true;
    }
    return false;
}

QString withoutExceptionPrefix(QString message)
{
    // "Exception: " is 11 characters long, the count removed below. Only its first occurrence
    // goes, and a message without it is returned unchanged.
    const qsizetype at = message.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        message.remove(at, 11);
    return message;
}

} // namespace

Json ApiServicePrintingApi::jobsFromReply(const Json &reply)
{
    // Accepts a bare array or an object with a "jobs" array. Any other shape gives an empty array,
    // so callers can loop without checking.
    if (reply.is_array())
        return reply;
    if (reply.is_object()) {
        const auto it = reply.find("jobs");
        if (it != reply.end() && it->is_array())
            return *it;
    }
    return Json::array();
}

std::optional<Json> ApiServicePrintingApi::findReceiptJob(const Json &jobs, const QString &billNo,
                                                          const QString &orderId)
{
    if (!jobs.is_array())
        return std::nullopt;
    // These point into `jobs`, which outlives the call; the job handed back is a copy.
    QList<const Json *> receipts;
    for (const Json &job : jobs) {
        if (job.is_object() && textOf(job, {"type"}) == QLatin1String("receipt"))
            receipts.append(&job);
    }
    // The payload names its bill exactly: the only safe match.
    for (const Json *job : receipts) {
        // A payload that is missing or not an object becomes an empty one, so the job can still be
        // found by its title below.
        const auto p = job->find("payload");
        const Json payload = p != job->end() && p->is_object() ? *p : Json::object();
        const QString jobBill = textOf(payload, {"bill_no", "number"});
        const QString jobOrder = textOf(payload, {"order_id", "id"});
        // Either id is enough. The empty tests keep an id that was not given from matching a
        // payload whose own text is empty.
        if ((!billNo.isEmpty() && jobBill == billNo) || (!orderId.isEmpty() && jobOrder == orderId))
            return *job;
    }
    // A title only as a fallback, and only on the whole bill number: bill "12" must not print "120".
    for (const Json *job : receipts) {
        // Runs only once no payload has matched, so an exact match late in the list wins over a
        // title early in it.
        if (containsToken(textOf(*job, {"title"}), billNo))
            return *job;
    }
    return std::nullopt;
}

QCoro::Task<Json> ApiServicePrintingApi::getPrintJobs()
{
    co_return jobsFromReply(co_await m_api.getJson(QStringLiteral("/api/print/jobs?limit=50"),
                                                   QStringLiteral("Không tải được lệnh in"), Ms(3000)));
}

QCoro::Task<void> ApiServicePrintingApi::reprintJob(QString jobId)
{
    co_await m_api.postJson(QStringLiteral("/api/print/jobs/") + encodeComponent(jobId) + QStringLiteral("/reprint"), nullptr,
                            QStringLiteral("Không in lại được"));
}

QCoro::Task<Json> ApiServicePrintingApi::printJobNow(QString jobId)
{
    // Allows 20 s where the job list gets 3 s. Unlike reprintJob, it hands the reply back, and
    // forcePrintReceiptJob reads the status and error from it.
    co_return TilloraApiClient::mapFrom(
        co_await m_api.postJson(QStringLiteral("/api/print/jobs/") + encodeComponent(jobId) + QStringLiteral("/print"), nullptr,
                                QStringLiteral("Không gửi được lệnh in"), Ms(20000)));
}

QCoro::Task<Json> ApiServicePrintingApi::getPrinters(bool live)
{
    QList<std::pair<QString, QString>> query;
    // "live" is left out, not sent as 0, when it is not wanted. A live read also gets 8 s instead
    // of 3 s.
    if (live)
        query.append({QStringLiteral("live"), QStringLiteral("1")});
    query.append({QStringLiteral("lang"), L10n::locale()});
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/print/printers") + standardQuery(query),
                                                                QStringLiteral("Không tải được máy in"),
                                                                live ? Ms(8000) : Ms(3000)));
}

QCoro::Task<void> ApiServicePrintingApi::testPrinter(QString printerId, QString requestKey)
{
    QString path = QStringLiteral("/api/print/printers/") + encodeComponent(printerId) + QStringLiteral("/test");
    // Without a key this is a plain post, so a repeated call is simply another request.
    if (requestKey.isEmpty())
        co_await m_api.postJson(std::move(path), nullptr, QStringLiteral("Không in thử được"));
    else
        co_await m_api.writeKeyed(QStringLiteral("POST"), std::move(path), nullptr, std::move(requestKey),
                                  QStringLiteral("Không in thử được"));
}

QCoro::Task<Json> ApiServicePrintingApi::receiptPrintStatus(QString paymentId)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/payments/") + encodeComponent(paymentId) + QStringLiteral("/print-status"),
                               QStringLiteral("Không đọc được trạng thái in hóa đơn"), Ms(3000)));
}

QCoro::Task<std::optional<QString>> ApiServicePrintingApi::forcePrintReceiptJob(QString billNo, QString orderId)
{
    // Trimmed first, so an id made only of spaces counts as missing and cannot reach the matching.
    billNo = billNo.trimmed();
    orderId = orderId.trimmed();
    if (billNo.isEmpty() && orderId.isEmpty())
        co_return t(QStringLiteral("Thiếu mã bill để tìm lệnh in"));

    // The server files the receipt job just after the payment reply. The client may go meanwhile (the
    // end of the run, a test's client): then nothing more is asked.
    const QPointer<ApiService> alive(&m_api);
    co_await QCoro::sleepFor(receiptJobWait);
    // `alive` sits in the coroutine's own frame, so it can be read even when the client is gone.
    // It has to be tested before m_api is used again.
    if (!alive)
        co_return std::nullopt;

    // Stands outside the try below: a failed read of the jobs is thrown to the caller, while a
    // failed print becomes a text for the user.
    const std::optional<Json> job = findReceiptJob(co_await getPrintJobs(), billNo, orderId);
    if (!job)
        co_return t(QStringLiteral("Không thấy lệnh in bill vừa thanh toán"));
    if (isSettledStatus(textOf(*job, {"status"})))
        co_return std::nullopt;
    // The id is needed only from here on, so a settled job without one is still a success.
    const QString jobId = textOf(*job, {"id"});
    if (jobId.isEmpty())
        co_return t(QStringLiteral("Lệnh in thiếu ID"));

    Json reply;
    QString failure;
    try {
        reply = co_await printJobNow(jobId);
    } catch (const ApiException &e) {
        // The error becomes the answer, and the null reply marks that the print call threw.
        failure = withoutExceptionPrefix(e.message);
        reply = nullptr;
    } catch (const std::exception &e) {
        failure = withoutExceptionPrefix(QString::fromUtf8(e.what()));
        reply = nullptr;
    }
    if (reply.is_null())
        co_return failure;
    if (isSettledStatus(textOf(reply, {"status"})))
        co_return std::nullopt;
    // An "error" key holding null counts as no error, and the general text below is used instead.
    const auto error = reply.find("error");
    if (error != reply.end() && !error->is_null())
        co_return jsonValueText(*error);
    co_return t(QStringLiteral("Chưa in được bill"));
}

QCoro::Task<Json> ApiServicePrintingApi::getPendingConfirmations()
{
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/orders/pending-confirmation"),
                                                                QStringLiteral("Không thể tải danh sách món chờ xác nhận")));
}

QCoro::Task<void> ApiServicePrintingApi::confirmPendingOrder(QString orderId, QStringList itemIds)
{
    const Json body = {{"item_ids", textArray(itemIds)}};
    co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/confirm"), body,
                            QStringLiteral("Không thể xác nhận món ăn"));
}

QCoro::Task<void> ApiServicePrintingApi::rejectPendingOrder(QString orderId, QStringList itemIds, QString reason)
{
    Json body = Json::object();
    body["item_ids"] = textArray(itemIds);
    body["reason"] = sstr(reason);
    co_await m_api.postJson(QStringLiteral("/api/orders/") + encodeComponent(orderId) + QStringLiteral("/reject"), body,
                            QStringLiteral("Không thể từ chối món ăn"));
}

QCoro::Task<Json> ApiServicePrintingApi::getBankTransactions()
{
    // %2C is an encoded comma: one request asks for both the unmatched and the underpaid
    // transfers, with a window of 240 minutes.
    const Json reply =
        co_await m_api.getJson(QStringLiteral("/api/payments/bank-transactions?status=unmatched%2Cunderpaid&minutes=240"),
                               QStringLiteral("Không tải được giao dịch ngân hàng"));
    // A reply without a "transactions" array gives an empty list, which a caller cannot tell from
    // having no transfers.
    if (reply.is_object()) {
        const auto it = reply.find("transactions");
        if (it != reply.end() && it->is_array())
            co_return *it;
    }
    co_return Json::array();
}
