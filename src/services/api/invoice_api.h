#pragma once
// E-invoices: the paged list, an invoice's details, issuing one for a sale.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceInvoiceApi
{
public:
    explicit ApiServiceInvoiceApi(ApiService &api) : m_api(api) {}

    // 100 a page. `before` and `beforeId`, the last loaded row's `created_at` and `order_id`, ask for
    // the rows after it, so a bill paid between pages moves no row into the next one.
    QCoro::Task<Json> getInvoicePage(int page, QString search, QString status = {}, QString before = {},
                                     QString beforeId = {});
    QCoro::Task<Json> getInvoiceDetail(QString invoiceId);
    QCoro::Task<Json> issueInvoice(Json invoice);

private:
    ApiService &m_api;
};
