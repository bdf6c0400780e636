/*
 * Sends each invoice operation as one HTTP call on the borrowed ApiService: a path with its query
 * or JSON body goes out, and the awaited reply passes through mapFrom before it is returned. Each
 * call also brings its own Vietnamese failure text. Nothing is kept here between calls, and the
 * ApiService must outlive the tasks that use it.
 */
#include "services/api/invoice_api.h"

#include "services/api_service.h"

QCoro::Task<Json> ApiServiceInvoiceApi::getInvoicePage(int page, QString search, QString status, QString before,
                                                       QString beforeId)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QStringLiteral("100")}};
    const QString q = search.trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    if (!status.isEmpty())
        query.append({QStringLiteral("status"), status});
    // The cursor goes out only as a pair: with one half missing neither is sent and the page
    // number alone decides.
    if (!before.isEmpty() && !beforeId.isEmpty()) {
        query.append({QStringLiteral("before"), before});
        query.append({QStringLiteral("before_id"), beforeId});
    }
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/invoices") + standardQuery(query),
                                                               QStringLiteral("Không tải được hóa đơn")));
}

QCoro::Task<Json> ApiServiceInvoiceApi::getInvoiceDetail(QString invoiceId)
{
    co_return TilloraApiClient::mapFrom(
        co_await m_api.getJson(QStringLiteral("/api/invoices/") + encodeComponent(invoiceId) + QStringLiteral("/detail"),
                               QStringLiteral("Không tải được chi tiết hóa đơn")));
}

QCoro::Task<Json> ApiServiceInvoiceApi::issueInvoice(Json invoice)
{
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/invoices/issue"),
                                                                std::move(invoice),
                                                                QStringLiteral("Không xuất được hóa đơn VAT")));
}
