/*
 * Downloads an e-invoice document into memory and hands back its bytes only if they pass as a PDF.
 * The address is checked first, then one GET runs under a timer and a size watch, either of which
 * aborts the reply. An abort also ends the wait, so the flags they set are read first, before
 * status, size and content are judged.
 */
#include "invoice_pdf_fetch.h"

#include "invoices_rules.h"
#include "l10n.h"
#include "services/receipt_print_tracker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

QCoro::Task<QByteArray> fetchInvoicePdf(QNetworkAccessManager &network, QString address, InvoicePdfLimits limits)
{
    // Files, resources and other schemes are never read: the address comes from outside.
    if (!InvoicesRules::isWebAddress(address))
        throw InvoicePdfError(t(QStringLiteral("Đường dẫn tài liệu hóa đơn không hợp lệ")));
    QNetworkRequest request{QUrl(address.trimmed(), QUrl::StrictMode)};
    // A redirect may only stay on the web and never go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Qt asks that a reply not be deleted directly while its signals may be running, so the owner
    // hands it to the event loop on every exit, throws included.
    const auto deleteLater = [](QNetworkReply *r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(network.get(request), deleteLater);
    QPointer<QNetworkReply> watched(reply.get());

    // The whole read is bounded: the transfer time-out counts only silence.
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, watched] {
        timedOut = true;
        if (watched)
            watched->abort();
    });
    timer.start(limits.timeout);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&tooLarge, watched, limits](qint64 received, qint64 total) {
        // `total` is -1 when the server announces no length; then only the bytes received so far
        // can trip the cap.
        if (received > limits.maxBytes || total > limits.maxBytes) {
            tooLarge = true;
            if (watched)
                watched->abort();
        }
    });
    co_await reply.get();
    timer.stop();
    if (timedOut)
        throw InvoicePdfError(t(QStringLiteral("Quá thời gian tải tài liệu hóa đơn")));
    if (tooLarge)
        throw InvoicePdfError(t(QStringLiteral("Tài liệu hóa đơn quá lớn")));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // One byte past the cap is enough to tell a body that fits exactly from one that is too long.
    const QByteArray bytes = reply->read(limits.maxBytes + 1);
    // Status 0 means no HTTP answer came, so the network's own text is shown. A 404 also sets an
    // error but has a status, and falls through to the "not a PDF" message below.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw InvoicePdfError(reply->errorString());
    if (bytes.size() > limits.maxBytes)
        throw InvoicePdfError(t(QStringLiteral("Tài liệu hóa đơn quá lớn")));
    if (status < 200 || status > 299 || !isPrintablePdf(bytes))
        throw InvoicePdfError(t(QStringLiteral("Tài liệu hóa đơn không phải PDF hợp lệ")));
    co_return bytes;
}
