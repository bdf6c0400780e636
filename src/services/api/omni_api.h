#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceOmniApi
{
public:
    explicit ApiServiceOmniApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
