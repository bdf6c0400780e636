#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceSelfOrderApi
{
public:
    explicit ApiServiceSelfOrderApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
