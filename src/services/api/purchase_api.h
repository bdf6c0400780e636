#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServicePurchaseApi
{
public:
    explicit ApiServicePurchaseApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
