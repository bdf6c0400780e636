#pragma once
// The e-invoice PDF, read straight from the document address the server gives (the provider's, not
// ours): a plain GET without our headers or retries. Only http(s) addresses are fetched, the whole read
// is bounded in time and in size, and only a body that is a PDF is kept.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

// A refused or failed read; `what` is the text to show.
class InvoicePdfError : public std::runtime_error
{
public:
    explicit InvoicePdfError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct InvoicePdfLimits {
    std::chrono::milliseconds timeout{20000};
    qint64 maxBytes = 20LL * 1024 * 1024;
};

// The PDF's bytes. Throws InvoicePdfError: "Tài liệu hóa đơn không phải PDF hợp lệ" (translated) for a
// reply that is not 2xx or not a PDF; "Đường dẫn tài liệu hóa đơn không hợp lệ" for an address that is
// not http(s); "Tài liệu hóa đơn quá lớn" past the cap; "Quá thời gian tải tài liệu hóa đơn" after the
// time-out; a network failure with its own text.
QCoro::Task<QByteArray> fetchInvoicePdf(QNetworkAccessManager &network, QString address, InvoicePdfLimits limits = {});
