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

    QCoro::Task<Json> getInvoicePage(int page, QString search, QString status = {}); // 100 a page
    QCoro::Task<Json> getInvoiceDetail(QString invoiceId);
    QCoro::Task<Json> issueInvoice(Json invoice);

private:
    ApiService &m_api;
};
