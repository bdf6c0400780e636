#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceInvoiceApi
{
public:
    explicit ApiServiceInvoiceApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
