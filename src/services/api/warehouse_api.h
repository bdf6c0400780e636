#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceWarehouseApi
{
public:
    explicit ApiServiceWarehouseApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
